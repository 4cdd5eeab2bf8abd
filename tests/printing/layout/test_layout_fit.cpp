// The shipped layouts printed with the real font metrics and every text at
// the full width its field stores, in Polish letters: no two texts overlap
// and no text crosses a line of the printout.
#include "core/Util.h"
#include "documents/sales/TDocument.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metrics.h"
#include "printing/layout/DocumentPrint.h"
#include "printing/layout/Paper.h"
#include "printing/layout/StandardLayouts.h"
#include "tests/documents/SettingsScope.h"
#include "tests/printing/PrintQString.h"
#include "support/TempDataFolder.h"
#include "support/TextClashes.h"

#include <gtest/gtest.h>

namespace {

class FullWidthPrintTest : public DataFolderTest, public ::testing::WithParamInterface<StandardLayout> {
protected:
    SettingsScope settings;
    // Keys of the rows SetUp inserts, which the test links to the document.
    int customer = 0;
    int operatorNo = 0;
    int corrected = 0;

    // Runs a query and returns column K of its first row.
    int lastKey(const QString& sql)
    {
        db::Query q(folder.db());
        q.add(sql);
        q.open();
        return q.asInt("K");
    }

    void SetUp() override
    {
        db::Database& database = folder.db();
        WriteStandardLayouts(database);
        // One series per layout, numbered 10 + base, with KsztaltDok = base, so the test can reach
        // each layout through NumerStylNo.
        for (const StandardLayout& layout : StandardLayouts()) {
            db::Query q(database);
            q.add("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                  "values (:No, 'Seria', 2, '<NR>', :Base)");
            q.setParam("No", 10 + layout.base);
            q.setParam("Base", layout.base);
            q.exec();
        }

        customer = InsertWidestCustomer(database);

        db::Query o(database);
        o.add("insert into Operator (Nazwisko, Imie, Aktywny) values (:N, :I, 'T')");
        o.setParam("N", PolishText(30));
        o.setParam("I", PolishText(20));
        o.exec();
        operatorNo = lastKey("select max(UserNo) as K from Operator");

        // This invoice is the document that correction layouts print as the one being corrected.
        db::Query d(database);
        d.add("insert into FAKTURA (NumerStr, PlatnikNo, OdbiorcaNo, DataWyst) values (:S, :P, :P, '2026-03-02')");
        d.setParam("S", PolishText(20));
        d.setParam("P", customer);
        d.exec();
        corrected = lastKey("select max(DocumentNo) as K from FAKTURA");

        FillWidestCompany(*::Setup);
        // PlatnoscForma = 0 in the test selects this widest payment form.
        settings->PaymentForms = QStringList{PolishText(30)};
        settings->Duplikat = true;
    }
};

} // namespace

void PrintTo(const StandardLayout& layout, std::ostream* os) { *os << layout.title.toStdString(); }

namespace {

// Test names allow no spaces, so they are removed. Only "ą" and "ę" are mapped to plain letters.
std::string LayoutName(const ::testing::TestParamInfo<StandardLayout>& info)
{
    QString name = info.param.title;
    name.replace(QLatin1Char(' '), QString());
    name.replace(QString::fromUtf8("ą"), QStringLiteral("a"));
    name.replace(QString::fromUtf8("ę"), QStringLiteral("e"));
    return name.toStdString();
}

} // namespace

TEST_P(FullWidthPrintTest, NoTextOverlapsAnotherOrCrossesALine)
{
    const StandardLayout& layout = GetParam();
    TDocument doc;
    doc.NumerStylNo = 10 + layout.base;
    doc.NumerStr = PolishText(20);
    doc.Waluta = QStringLiteral("PLN");
    doc.PlatnikNo = customer;
    doc.OdbiorcaNo = customer;
    doc.OperatorNo = operatorNo;
    doc.WystBankNazwa = PolishText(50);
    doc.WystRachunek = PolishText(99);
    doc.ZamowienieZnak = PolishText(30);
    doc.ZamowienieData = QDate(2026, 3, 1);
    doc.DataWyst = QDate(2026, 3, 2);
    doc.DataSprz = QDate(2026, 3, 2);
    doc.PlatnoscForma = 0;
    doc.Info = QStringList{PolishText(100), PolishText(100), PolishText(100), PolishText(100)};
    doc.Korekta = layout.correction;
    doc.KorektaNo = corrected;
    for (int i = 0; i < 3; ++i) {
        TSpecItem line;
        line.Nazwa = {PolishText(100), PolishText(100)};
        line.Symbol = PolishText(30);
        line.Indeks = PolishText(10);
        line.Sww = PolishText(20);
        line.jm = PolishText(10);
        // Each line worth 999 999 999,99 net: the totals pass a billion.
        line.Ilosc = 1.5;
        line.Cena = 666666666.66;
        line.VATst = QStringLiteral("23");
        doc.AddItem(line);
    }

    report::Canvas canvas(report::realMetrics());
    canvas.setMargins(20, 10, 10, 10);
    canvas.beginPage();
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), true);

    // All texts of all pages are collected into one list. Joining on '|' and splitting again also
    // breaks up any text that contains '|'.
    const QStringList all = [&] {
        QStringList texts;
        for (const auto& page : canvas.recording().pages)
            for (const report::TextOp* t : page.texts())
                texts << t->text;
        return texts.join(QLatin1Char('|'));
    }().split(QLatin1Char('|'));
    // The buyer's name is there, whole, however it was wrapped.
    EXPECT_TRUE(all.join(QLatin1Char(' ')).simplified().contains(PolishText(100).simplified().left(60)));
    // Amounts whole, however small they had to be made.
    for (const double amount : {doc.TotalNet(), doc.TotalVAT(), doc.TotalGross()})
        EXPECT_TRUE(all.contains(FormatMoney(amount).trimmed())) << FormatMoney(amount).toStdString();
    // The overlap and line-crossing check uses the canvas's real metrics, so it measures what
    // would actually print.
    ExpectNoClashes(canvas.recording(), canvas.metrics());
}

INSTANTIATE_TEST_SUITE_P(Shipped, FullWidthPrintTest, ::testing::ValuesIn(StandardLayouts()), LayoutName);

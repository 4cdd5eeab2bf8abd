// The shipped layouts printed with the real font metrics and every text at
// the full width its field stores, in Polish letters: no two texts overlap
// and no text crosses a line of the printout.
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

#include <QRectF>
#include <gtest/gtest.h>

namespace {

constexpr double kTolerance = 0.02;   // mm

// Polish words with blanks, exactly n characters: the longest text a field of
// width n holds.
QString full(int n)
{
    const QString words = QString::fromUtf8("Źdźbło Łąkowa Gęślą Żółć Brzęczyszczykiewicz ");
    QString s;
    while (s.size() < n)
        s += words;
    s.truncate(n);
    if (s.endsWith(QLatin1Char(' ')))
        s[n - 1] = QChar(0x015A);   // Ś
    return s;
}

struct Box {
    QRectF rect;
    QString text;
};

// Where each text of a page lies, from its baseline, alignment and font.
QList<Box> textBoxes(const report::Page& page, const report::TextMetrics& metrics)
{
    QList<Box> boxes;
    for (const report::TextOp* t : page.texts()) {
        if (t->text.trimmed().isEmpty())
            continue;
        const double w = metrics.width(t->font, t->text);
        const double left = t->align == report::Align::Right    ? t->x - w
                            : t->align == report::Align::Center ? t->x - w / 2
                                                                : t->x;
        const double top = t->y - metrics.ascent(t->font);
        boxes.append({QRectF(left, top, w, metrics.ascent(t->font) + metrics.descent(t->font)), t->text});
    }
    return boxes;
}

bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF i = a.intersected(b);
    return i.width() > kTolerance && i.height() > kTolerance;
}

// A horizontal or vertical line through the inside of the box.
bool crosses(const QLineF& l, const QRectF& r)
{
    const QRectF inner = r.adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance);
    if (qFuzzyCompare(l.y1(), l.y2()))
        return l.y1() > inner.top() && l.y1() < inner.bottom() && std::max(l.x1(), l.x2()) > inner.left()
               && std::min(l.x1(), l.x2()) < inner.right();
    if (qFuzzyCompare(l.x1(), l.x2()))
        return l.x1() > inner.left() && l.x1() < inner.right() && std::max(l.y1(), l.y2()) > inner.top()
               && std::min(l.y1(), l.y2()) < inner.bottom();
    return false;
}

void expectNoClashes(const report::Recording& recording, const report::TextMetrics& metrics)
{
    for (int p = 0; p < recording.pageCount(); ++p) {
        const report::Page& page = recording.pages.at(size_t(p));
        const QList<Box> boxes = textBoxes(page, metrics);
        for (int i = 0; i < boxes.size(); ++i) {
            for (int j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i].rect, boxes[j].rect))
                    << "page " << p + 1 << ": \"" << boxes[i].text.toStdString() << "\" over \""
                    << boxes[j].text.toStdString() << "\"";
            for (const report::LineOp* l : page.lines())
                EXPECT_FALSE(crosses(QLineF(l->from, l->to), boxes[i].rect))
                    << "page " << p + 1 << ": a line through \"" << boxes[i].text.toStdString() << "\"";
        }
    }
}

class FullWidthPrintTest : public DataFolderTest, public ::testing::WithParamInterface<StandardLayout> {
protected:
    SettingsScope settings;
    int customer = 0;
    int operatorNo = 0;
    int corrected = 0;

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
        for (const StandardLayout& layout : StandardLayouts()) {
            db::Query q(database);
            q.add("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                  "values (:No, 'Seria', 2, '<NR>', :Base)");
            q.setParam("No", 10 + layout.base);
            q.setParam("Base", layout.base);
            q.exec();
        }

        // Every text field of the customer as wide as it is stored.
        QStringList names, params;
        QVariantList values;
        for (const db::FieldDef& f : db::Schema::require("FIRMY").fields) {
            if (f.type != db::FieldType::Alpha || f.size <= 1)
                continue;
            names << f.name;
            params << ":" + f.name;
            values << full(f.size);
        }
        db::Query c(database);
        c.add("insert into FIRMY (" + names.join(", ") + ", Aktywny) values (" + params.join(", ") + ", 'T')");
        for (int i = 0; i < names.size(); ++i)
            c.setParam(names[i], values[i]);
        c.exec();
        customer = lastKey("select max(Kod_fi) as K from FIRMY");

        db::Query o(database);
        o.add("insert into Operator (Nazwisko, Imie, Aktywny) values (:N, :I, 'T')");
        o.setParam("N", full(30));
        o.setParam("I", full(20));
        o.exec();
        operatorNo = lastKey("select max(UserNo) as K from Operator");

        db::Query d(database);
        d.add("insert into FAKTURA (NumerStr, PlatnikNo, OdbiorcaNo, DataWyst) values (:S, :P, :P, '2026-03-02')");
        d.setParam("S", full(20));
        d.setParam("P", customer);
        d.exec();
        corrected = lastKey("select max(DocumentNo) as K from FAKTURA");

        settings->Company = full(100);
        settings->Street = full(63);
        settings->Zip = full(6);
        settings->PostOffice = full(54);
        settings->NIP = full(16);
        settings->HeaderCityText = full(40);
        settings->PaymentForms = QStringList{full(30)};
        settings->Duplikat = true;
    }
};

} // namespace

void PrintTo(const StandardLayout& layout, std::ostream* os) { *os << layout.title.toStdString(); }

namespace {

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
    doc.NumerStr = full(20);
    doc.Waluta = QStringLiteral("PLN");
    doc.PlatnikNo = customer;
    doc.OdbiorcaNo = customer;
    doc.OperatorNo = operatorNo;
    doc.WystBankNazwa = full(50);
    doc.WystRachunek = full(99);
    doc.ZamowienieZnak = full(30);
    doc.ZamowienieData = QDate(2026, 3, 1);
    doc.DataWyst = QDate(2026, 3, 2);
    doc.DataSprz = QDate(2026, 3, 2);
    doc.PlatnoscForma = 0;
    doc.Info = QStringList{full(100), full(100), full(100), full(100)};
    doc.Korekta = layout.correction;
    doc.KorektaNo = corrected;
    for (int i = 0; i < 3; ++i) {
        TSpecItem line;
        line.Nazwa = {full(100), full(100)};
        line.Symbol = full(30);
        line.Indeks = full(10);
        line.Sww = full(20);
        line.jm = full(10);
        line.Ilosc = 1.5;
        line.Cena = 1234.56;
        line.VATst = QStringLiteral("23");
        doc.AddItem(line);
    }

    report::Canvas canvas(report::realMetrics());
    canvas.setMargins(20, 10, 10, 10);
    canvas.beginPage();
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), true);

    const QStringList all = [&] {
        QStringList texts;
        for (const auto& page : canvas.recording().pages)
            for (const report::TextOp* t : page.texts())
                texts << t->text;
        return texts.join(QLatin1Char('|'));
    }().split(QLatin1Char('|'));
    // The buyer's name is there, whole, however it was wrapped.
    EXPECT_TRUE(all.join(QLatin1Char(' ')).simplified().contains(full(100).simplified().left(60)));
    expectNoClashes(canvas.recording(), canvas.metrics());
}

INSTANTIATE_TEST_SUITE_P(Shipped, FullWidthPrintTest, ::testing::ValuesIn(StandardLayouts()), LayoutName);

// Every tabular printout with the widest values its fields hold, in Polish
// letters, and amounts up to the largest the program takes on a line
// (999 999 999,99) with sums of many such lines, laid out with the real font
// metrics: no text overlaps another and no line of the printout runs through
// a text. (The invoice's item table and VAT block: the layouts' own test.)
// With QWIL_WIDEST_PDFS set to a folder, each printout is also left there
// as a PDF to look at.
#include "core/Util.h"
#include "payments/cashdesk/CashReportPrint.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/transfers/PrzelewSummary.h"
#include "platform/report/Playback.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/SalesVatReport.h"

#include "tests/printing/reports/SummaryFixture.h"
#include "support/TextClashes.h"

#include <QDir>
#include <QRegularExpression>

namespace {

constexpr double kLargestAmount = 999999999.99;

class WidestPrintouts : public SummaryFixture
{
protected:
    WidestPrintouts()
    {
        rs.setMetrics(report::realMetrics());
        RegisterSalesVatReport();
        RegisterDocListReports();
        RegisterSalesReports();
        FillWidestCompany(*::Setup);
        setup->Imie = PolishText(20);
        setup->Nazwisko = PolishText(30);
        widest = InsertWidestCustomer(folder.db(), 4);
        addDocuments();
    }
    ~WidestPrintouts() override
    {
        for (int kind = 2; kind <= 8; ++kind)
            RegisterReportKind(kind, nullptr);
    }

    // March 2026, every rate, in złoty and in euro, net and gross prices, a
    // correction that takes almost everything back: enough rows for pages.
    void addDocuments()
    {
        const std::vector<SaleLine> lines = {
            {index.constData(), symbol.constData(), kLargestAmount, 1, "23"},
            {index.constData(), symbol.constData(), 80999.99, 12345.678, "8", 12.34},
            {index.constData(), symbol.constData(), kLargestAmount, 1, "5"},
            {index.constData(), symbol.constData(), kLargestAmount, 1, "0"},
            {index.constData(), symbol.constData(), kLargestAmount, 1, "zw"},
        };
        int first = 0;
        for (int i = 0; i < 40; ++i) {
            const int no = ++lastNo;
            StoreSale({.no = no, .numer = no, .numerStr = PolishText(20), .date = QDate(2026, 3, 1 + i % 28),
                       .payer = widest, .receiver = widest, .dataSprz = QDate(2026, 3, 1 + i % 28),
                       .platnoscData = QDate(2026, 12, 31), .paid = i % 3 == 0, .platnoscForma = 1,
                       .cenyNetto = i % 2 == 0, .waluta = i % 4 < 2 ? QStringLiteral("EUR") : QString()},
                      lines);
            if (first == 0)
                first = no;
        }
        const int no = ++lastNo;
        StoreSale({.no = no, .numer = no, .numerStr = PolishText(20), .date = QDate(2026, 3, 30), .payer = widest,
                   .receiver = widest, .dataSprz = QDate(2026, 3, 30), .platnoscData = QDate(2026, 3, 30),
                   .korektaNo = first, .cenyNetto = true},
                  {{index.constData(), symbol.constData(), 0.01, 1, "23"}});
    }

    void check(const report::Recording& rec, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        ASSERT_GE(rec.pageCount(), 1);
        ExpectNoClashes(rec, *report::realMetrics());
        const QString folder = qEnvironmentVariable("QWIL_WIDEST_PDFS");
        if (!folder.isEmpty())
            report::writePdf(rec, QDir(folder).filePath(name + QStringLiteral(".pdf")), *report::realMetrics());
    }

    // A printout that breaks its own pages, run on the real metrics.
    template <class Printout>
    static report::Recording run(Printout& printout)
    {
        report::Canvas canvas(report::realMetrics());
        printout.BeforePrint(canvas);
        canvas.beginPage();
        for (int guard = 0; printout.PrintPage(canvas) && guard < 50; ++guard)
            canvas.newPage();
        return canvas.takeRecording();
    }

    // Every text printed, its no-break spaces as plain ones.
    static QStringList texts(const report::Recording& rec)
    {
        QStringList out;
        for (const report::Page& p : rec.pages)
            for (const report::TextOp* t : p.texts())
                out << plain(t->text);
        return out;
    }

    const QByteArray index = PolishText(10).toUtf8();
    const QByteArray symbol = PolishText(30).toUtf8();
    int widest = 0;
};

} // namespace

TEST_F(WidestPrintouts, RegisterWithEuroRowsDocumentListAndSummaries)
{
    SetSalesVatRequest({2026, 3, {}});
    const report::Recording& reg = print(2);
    check(reg, QStringLiteral("rejestr-vat"));
    // The euro VAT cells whole, their currency after them.
    static const QRegularExpression euroAmount(QStringLiteral("^-?\\d{1,3}( \\d{3})*,\\d\\d EUR$"));
    int euroCells = 0;
    for (const QString& t : texts(reg))
        if (t.endsWith(QStringLiteral(" EUR")) && t.at(0).isDigit()) {
            EXPECT_TRUE(euroAmount.match(t).hasMatch()) << t.toStdString();
            ++euroCells;
        }
    EXPECT_GE(euroCells, 20);

    const report::Recording& list = print(3);
    check(list, QStringLiteral("lista-dokumentow"));
    // The number whole beside its row number.
    EXPECT_GE(texts(list).count(plain(PolishText(20))), 20);

    SummaryRequest byDay;
    byDay.Period.byDay = true;
    check(print(4, byDay), QStringLiteral("sprzedaz-dni"));
    check(print(4), QStringLiteral("sprzedaz-miesiace"));
    for (int kind = 5; kind <= 8; ++kind)
        check(print(kind), QStringLiteral("zestawienie-%1").arg(kind));
}

TEST_F(WidestPrintouts, CashReport)
{
    InsertOpeningBalance(folder.db(), -kLargestAmount);
    for (int i = 1; i <= 40; ++i) {
        const double amount = i == 1 ? 0.01 : kLargestAmount;
        SqlHelpers::exec(QStringLiteral("insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, "
                                        "RaportNo, RaportPozNo) values (:n, :d, :kp, :s, :k, :c, -1, -1)"),
                         {{"n", i}, {"d", QDate(2026, 3, 10)}, {"kp", i % 3 ? "T" : "F"},
                          {"s", PolishText(i % 2 ? 30 : 12)}, {"k", amount}, {"c", widest}});
        SqlHelpers::exec(QStringLiteral("insert into KasaSpec (Numer, PozycjaNo, Opis, Kwota) values (:n, 1, :o, :k)"),
                         {{"n", i}, {"o", PolishText(200)}, {"k", amount}});
    }
    ASSERT_GE(BuildCashReports(folder.db(), PolishText(30)), 1);
    CashReportPrint printout(LoadCashReport(folder.db(), 1));
    const report::Recording rec = run(printout);
    check(rec, QStringLiteral("raport-kasowy"));
    EXPECT_TRUE(texts(rec).contains(plain(FormatMoney(kLargestAmount))));
}

TEST_F(WidestPrintouts, TransferList)
{
    QList<double> amounts;
    for (int i = 0; i < 70; ++i)
        amounts << (i % 7 ? kLargestAmount : 0.01);
    PrzelewSummary summary(amounts, PolishText(50), QStringLiteral("12 1234 5678 9012 3456 7890 1234 5678 9012"));
    const report::Recording rec = run(summary);
    check(rec, QStringLiteral("zestawienie-przelewow"));
    EXPECT_TRUE(texts(rec).contains(plain(FormatMoney(kLargestAmount)) + QStringLiteral(" zł")));
}

// The VAT sales register as printed: its title, column titles, position
// blocks and the page sums, read from the recording of a run.
#include "printing/DoReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/SalesVatReport.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"

#include "tests/printing/reports/SalesVatFixture.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/ReportToFile.h"

#include "platform/ui/PolishFormat.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Fixture whose settings text supplies the header lines (company, street, zip and post office) and
// 10 mm margins on all four sides; those margins set the bounds that the real-font test checks
// against.
class SalesVatReportTest : public SalesVatFixture
{
protected:
    SalesVatReportTest()
        : SalesVatFixture(QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=0\n"
                                         "[User]\nCompany=Firma Łódź\nStreet=ul. Żółta 1\nZip=90-001\nPostOffice=Łódź\n[Global]\n"
                                         "PrintMarginLeft=10\nPrintMarginTop=10\nPrintMarginRight=10\n"
                                         "PrintMarginBottom=10\n"))
    {
        // Every test starts on the fake metrics; only the real-font test swaps in realMetrics()
        // before printing.
        rs.setMetrics(std::make_shared<FakeMetrics>());
        // A provider that returns an empty pointer means no printer is there, so every run must go
        // to the file named through NextReportToFile.
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        RegisterSalesVatReport();
    }
    ~SalesVatReportTest() override
    {
        // Clears report kind 2, the kind that print() hands to DoReport, and the printer provider,
        // so later tests start without either.
        RegisterReportKind(2, nullptr);
        ReportSystem::setPrinterProvider(nullptr);
    }

    // Prints March 2024 to a PDF file and returns the recording.
    const Recording& print(const QList<int>& series = {})
    {
        // Every run asks for March 2024 of the given series, and an empty list is passed on as it
        // stands. All runs write the same file in dir, which the real-font test copies out.
        SetSalesVatRequest({2024, 3, series});
        const QString file = dir.filePath(QStringLiteral("rejestr.pdf"));
        NextReportToFile(file);
        // EXPECT is used rather than ASSERT because gtest allows ASSERT only in functions
        // returning void; a failed run is marked and its recording is still returned.
        EXPECT_TRUE(DoReport(nullptr, 2, rs));
        return rs.lastRecording();
    }

    // Returns the first text op, in the page's order, whose whole text equals the given one, or
    // nullptr when none does; a partial match does not count.
    static const TextOp* find(const Page& p, const QString& text)
    {
        for (const TextOp* t : p.texts())
            if (t->text == text)
                return t;
        return nullptr;
    }
    // The texts on the baseline of `anchor`, left to right, after it.
    static QStringList rowAfter(const Page& p, const TextOp* anchor)
    {
        // Keeps texts within 0.01 mm of the anchor's baseline and strictly to its right, so the
        // anchor and anything left of it are excluded; sorting by x and trimming make padding
        // around amounts irrelevant.
        std::vector<const TextOp*> row;
        for (const TextOp* t : p.texts())
            if (qAbs(t->y - anchor->y) < 0.01 && t->x > anchor->x)
                row.push_back(t);
        std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x < b->x; });
        QStringList out;
        for (const TextOp* t : row)
            out << t->text.trimmed();
        return out;
    }

    // Fixes today's date, which the header prints as "Data sporządzenia: 02.04.2024".
    FixedClock clock{QDate(2024, 4, 2)};
    QTemporaryDir dir;
    ReportSystem rs;
    MessageRecorder boxes;
};

TEST_F(SalesVatReportTest, TitleAndColumnTitlesFollowTheMonthsRates)
{
    // One document with four rates. Its row must read 100 and 22,00 at 22%, 50 and 3,50 at 7%, 10
    // at 0% and 5 exempt, giving gross 190,50 and VAT 22 + 3,50 = 25,50.
    addDoc({QDate(2024, 3, 5), {{"22", 100}, {"7", 50}, {"0", 10}, {"zw", 5}}});
    const Recording& rec = print();
    ASSERT_EQ(rec.pageCount(), 1);
    const Page& p = rec.pages[0];
    EXPECT_TRUE(p.landscape);
    for (const char* text : {"Firma Łódź", "Data sporządzenia: 02.04.2024", "ul. Żółta 1", "Miesiąc : marzec 2024",
                             "90-001 Łódź", "Rejestr sprzedaży VAT za marzec 2024", "Sprzedaż wg stawek VAT", "Poz",
                             "Dane dokumentu", "Dane kontrahenta", "22%", "7%", "0%", "sprzedaż", "zwolniona",
                             "od VAT", "Wartość", "Należny", "rej.", "brutto"})
        EXPECT_NE(find(p, QString::fromUtf8(text)), nullptr) << text;
    // The row of the document: its rate amounts, gross and VAT in column order.
    const TextOp* no = find(p, QStringLiteral("FV 1/2024"));
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(rowAfter(p, no), (QStringList{"Alfa sp. z o.o.", "100,00", "22,00", "50,00", "3,50", "10,00", "5,00",
                                            "190,50", "25,50"}));
    // 22% stands over its two cells (95 to 145 mm), 7% over the next two.
    const TextOp* t22 = find(p, QStringLiteral("22%"));
    const TextOp* t7 = find(p, QStringLiteral("7%"));
    ASSERT_TRUE(t22 && t7);
    // Each rate heading must sit inside its pair of cells: 22% between 95 and 145 mm, and 7% in
    // the next 50 mm, from 145 to 195.
    EXPECT_GT(t22->x, 95);
    EXPECT_LT(t22->x, 145);
    EXPECT_GT(t7->x, 145);
    EXPECT_LT(t7->x, 195);
}

TEST_F(SalesVatReportTest, ExemptAloneHasNoRateHeadingAndEightRatesNarrowTheColumns)
{
    // With only an exempt amount the month has no rate, so the rate heading is absent while the
    // exempt column stays.
    addDoc({QDate(2024, 3, 5), {{"zw", 5}}});
    {
        // The block confines the first run's page to its own checks before the register is printed
        // again.
        const Page& p = print().pages[0];
        EXPECT_EQ(find(p, QStringLiteral("Sprzedaż wg stawek VAT")), nullptr);
        EXPECT_NE(find(p, QStringLiteral("zwolniona")), nullptr);
    }
    // The second document adds eight rates, so the reprint holds both documents and eight rate
    // headings beside the exempt column.
    addDoc({QDate(2024, 3, 6), {{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 1}, {"8", 1}}});
    const Page& p = print().pages[0];
    // 19 amount columns would need 560 mm: each gets (277 - 85) / 19 mm.
    const double a = (277.0 - 85) / 19;
    const TextOp* first = find(p, QStringLiteral("8%"));
    const TextOp* second = find(p, QStringLiteral("7%"));
    ASSERT_TRUE(first && second);
    // 8% comes before 7%, and neighbouring rate headings are two cells apart, about 20,21 mm.
    EXPECT_NEAR(second->x - first->x, 2 * a, 0.01);
}

TEST_F(SalesVatReportTest, AWrappedCustomerNameMakesASixLineBlockWithItsBottomLineUnderTheLast)
{
    // Firm 1 gets a name long enough to wrap, which pushes the NIP line down to the sixth line of
    // the block.
    SqlHelpers::exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = :n WHERE Kod_fi = 1"),
                     {{"n", QStringLiteral("Przedsiębiorstwo Handlowo Usługowe Wielobranżowe Import Eksport")}});
    addDoc({QDate(2024, 3, 5), {{"23", 10}}});
    const Page& p = print().pages[0];
    const TextOp* no = find(p, QStringLiteral("FV 1/2024"));
    const TextOp* nip = find(p, QStringLiteral("NIP: 525-000-11-22"));
    ASSERT_TRUE(no && nip);
    EXPECT_NEAR(nip->y - no->y, 5 * 4.0, 0.01);   // line 6 of the block, 4 mm lines
    EXPECT_NE(find(p, QStringLiteral("Data płatn: 05.03.2024")), nullptr);
    // The block's bottom line lies under line 6, none under line 4.
    auto horizontalAt = [&](double y) {
        // Looks only for a horizontal line within 0.01 mm of y that starts left of 20 mm, near the
        // 10 mm left margin.
        for (const LineOp* l : p.lines())
            if (qAbs(l->from.y() - l->to.y()) < 0.01 && qAbs(l->from.y() - y) < 0.01 && l->from.x() < 20)
                return true;
        return false;
    };
    // top1 is derived from the number's baseline; the bottom rule must be 6 × 4 = 24 mm below it,
    // and a four-line block would have put it at 16 mm.
    const double top1 = no->y - 0.3 * 8;
    EXPECT_TRUE(horizontalAt(top1 + 6 * 4.0));
    EXPECT_FALSE(horizontalAt(top1 + 4 * 4.0));
}

TEST_F(SalesVatReportTest, PageSumsAddUpOverThreePages)
{
    // 1,00 x 1,3 at 23% gross: each row prints 1,06 net, 0,24 VAT.
    for (int i = 0; i < 20; ++i)
        addDoc({QDate(2024, 3, 1 + i), {{"23", 1.00, 1.3}}, false});
    // Twenty documents, one for each day from March 1 to 20, are enough to run onto three pages.
    const Recording& rec = print();
    ASSERT_EQ(rec.pageCount(), 3);
    // The first page carries nothing over, so its "Z przeniesienia" row reads four zeros.
    QStringList carried = {"0,00", "0,00", "0,00", "0,00"};
    int positions = 0;
    for (const Page& p : rec.pages) {
        const TextOp* c = find(p, QStringLiteral("Z przeniesienia"));
        const TextOp* s = find(p, QStringLiteral("Suma strony"));
        const TextOp* t = find(p, QStringLiteral("Suma razem"));
        ASSERT_TRUE(c && s && t);
        EXPECT_EQ(rowAfter(p, c), carried);
        int onPage = 0;
        // Counts the position rows on this page by their document numbers, each of which begins
        // "FV ".
        for (const TextOp* x : p.texts())
            onPage += x->text.startsWith(QLatin1String("FV ")) ? 1 : 0;
        positions += onPage;
        const QStringList page = rowAfter(p, s);
        const double rowNet = 1.06, rowVat = 0.24, rowGross = 1.30;
        // Page sums are this page's row count times the per-row amounts; for example, 7 rows give
        // 7 × 1,06 = 7,42 net and 7 × 0,24 = 1,68 VAT.
        EXPECT_EQ(page, (QStringList{ui::format12_2n(onPage * rowNet).trimmed(),
                                     ui::format12_2n(onPage * rowVat).trimmed(),
                                     ui::format12_2n(onPage * rowGross).trimmed(),
                                     ui::format12_2n(onPage * rowVat).trimmed()}));
        // The "Suma razem" row must equal all positions so far times the row amounts, and the next
        // page must show it as carried over.
        carried = rowAfter(p, t);
        EXPECT_EQ(carried, (QStringList{ui::format12_2n(positions * rowNet).trimmed(),
                                        ui::format12_2n(positions * rowVat).trimmed(),
                                        ui::format12_2n(positions * rowGross).trimmed(),
                                        ui::format12_2n(positions * rowVat).trimmed()}));
    }
    // All twenty rows appear, each once, across the three pages.
    EXPECT_EQ(positions, 20);
    // Position numbers run through the register.
    EXPECT_NE(find(rec.pages[2], QStringLiteral("20")), nullptr);
}

TEST_F(SalesVatReportTest, ASampleMonthWithRealFontsStaysInsideThePage)
{
    SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, "
                                    "Adr_poczta, VAT_NIP) VALUES (2, 'ŻUK', 'Zakład Usługowo-Handlowy \"Żuraw\" "
                                    "Grzegorz Brzęczyszczykiewicz', 'ul.', 'Świętokrzyska 12/4', '25-001', 'Kielce', "
                                    "'657-123-45-67')"));
    // base is the February document's id; the March document dated the 18th passes it back in.
    const int base = addDoc({QDate(2024, 2, 26), {{"23", 1200}, {"8", 50}}, true, 0, 1, 2});
    // Fourteen documents, each with three rates and an exempt amount, fill the month beyond one
    // page.
    for (int i = 0; i < 14; ++i)
        addDoc({QDate(2024, 3, 1 + i), {{"23", 120.5 + i, 2}, {"8", 19.99, 3}, {"5", 7.35, 4}, {"zw", 30}},
                i % 2 == 0, 0, 1, 1 + i % 2});
    addDoc({QDate(2024, 3, 18), {{"23", 1000}}, true, base, 1, 2});
    addDoc({QDate(2024, 3, 19), {{"0", 2500}}, true, 0, 1, 1, false, "EUR"});
    // Real font metrics are used here, so the measured widths match the text in the PDF.
    rs.setMetrics(realMetrics());
    const Recording& rec = print();
    ASSERT_GE(rec.pageCount(), 2);
    for (const Page& p : rec.pages)
        for (const TextOp* t : p.texts()) {
            // Each text, with its macros resolved for page 1 of the total, must start at or after
            // the 10 mm left margin and end by 287 mm (297 less the 10 mm right margin), with 0.01
            // mm allowed for rounding.
            const double left = resolvedLeft(*t, *rs.metrics(), 1, rec.pageCount());
            const double width = rs.metrics()->width(t->font, resolveMacros(t->text, 1, rec.pageCount()));
            EXPECT_GE(left, 10 - 0.01) << t->text.toStdString();
            EXPECT_LE(left + width, 287 + 0.01) << t->text.toStdString();
        }
    // When QWIL_SAMPLE_REGISTER names a path, the PDF is copied there; any old file is removed
    // first because QFile::copy does not overwrite.
    const QString out = qEnvironmentVariable("QWIL_SAMPLE_REGISTER");
    if (!out.isEmpty()) {
        QFile::remove(out);
        QFile::copy(dir.filePath(QStringLiteral("rejestr.pdf")), out);
    }
}

} // namespace

// The KP/KW printout read from the canvas recording, laid out with fake
// metrics (an 8-point line is 4 mm high, a character 1.6 mm wide) on A4 with
// margins of 10 mm.
#include "tests/payments/cashdesk/KasaFixture.h"

#include "platform/report/Canvas.h"

#include <QString>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Drives the printout the way the report system does: before-print, a first page, then a new page
// each time ReportPrintPage returns true, then after-print. The guard fails the test after 101
// further pages instead of looping forever.
report::Recording print(TKasaDok& dok)
{
    report::Canvas canvas(std::make_shared<report::FakeMetrics>());
    dok.ReportBeforePrint(canvas);
    canvas.beginPage();
    for (int guard = 0; dok.ReportPrintPage(canvas); ++guard) {
        if (guard > 100) {
            ADD_FAILURE() << "the printout does not end";
            break;
        }
        canvas.newPage();
    }
    dok.ReportAfterPrint(canvas);
    return canvas.takeRecording();
}

// Only an exact text match counts, so "KP" does not match "Nr. KP 1/2026".
std::vector<const report::TextOp*> textsEqual(const report::Page& page, const QString& text)
{
    std::vector<const report::TextOp*> out;
    for (const report::TextOp* t : page.texts())
        if (t->text == text)
            out.push_back(t);
    return out;
}

// Counts matches over all pages; with two copies, a text printed once per copy counts 2.
int countText(const report::Recording& rec, const QString& text)
{
    int n = 0;
    for (const report::Page& p : rec.pages)
        n += int(textsEqual(p, text).size());
    return n;
}

// Only dashed lines are returned; the cut line between two copies on one sheet is drawn dashed.
std::vector<const report::LineOp*> dashed(const report::Page& page)
{
    std::vector<const report::LineOp*> out;
    for (const report::LineOp* l : page.lines())
        if (l->pen.style == Qt::DashLine)
            out.push_back(l);
    return out;
}

// Tops of the shaded title bands (35 mm wide at ML + 95), one per copy.
std::vector<double> titleBandTops(const report::Page& page)
{
    // Every filled shape at left 105 mm and 35 mm wide counts as part of a title band.
    std::vector<double> all;
    for (const report::ShapeOp* s : page.shapes())
        if (s->filled && qFuzzyCompare(s->rect.left(), 105.0) && qFuzzyCompare(s->rect.width(), 35.0))
            all.push_back(s->rect.top());
    // After sorting, a top within 20 mm of the last kept top is treated as the same band, so each
    // copy yields one top even if its band is drawn from several shapes.
    std::sort(all.begin(), all.end());
    std::vector<double> out;
    for (double top : all)
        if (out.empty() || top > out.back() + 20)
            out.push_back(top);
    return out;
}

// Absolute tolerance for millimetre coordinates, where qFuzzyCompare is relative and fails near
// zero.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

} // namespace

class KasaPrint : public KasaTest {
protected:
    void SetUp() override
    {
        KasaTest::SetUp();
        // A header city, so the printout shows it before the date.
        settings->HeaderCityText = u"Łódź"_s;
    }
    void fillDoc(TKasaDok& dok, bool isKP, const QList<TKasaSpec>& lines)
    {
        fill(dok, isKP, isKP ? buyer : supplier, lines);
        // Names with Polish letters, which must print unchanged.
        dok.CustomerName = isKP ? u"Zakład Usług Różnych"_s : u"Hurtownia Łódź S.A."_s;
    }
};

// One item makes each copy fit in half of A4, so both share a sheet. The cut line runs across the
// full 210 mm width at 297 / 2 = 148.5. The second copy starts the 10 mm margin below it, at
// 158.5.
TEST_F(KasaPrint, OneLineReceiptPutsBothCopiesOnOneSheetWithACutLine)
{
    TKasaDok dok;
    fillDoc(dok, true, {line({u"Wpłata za towar"_s}, 123.45)});
    SaveKasaDokInTransaction(dok);
    const report::Recording rec = print(dok);

    ASSERT_EQ(rec.pageCount(), 1);
    const report::Page& page = rec.pages[0];
    const auto cut = dashed(page);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]->from, QPointF(0, 148.5));
    EXPECT_EQ(cut[0]->to, QPointF(210, 148.5));
    EXPECT_EQ(cut[0]->pen.color, QColor(Qt::black));
    // The first copy at the top margin, the second the margin's distance below the cut.
    const std::vector<double> tops = titleBandTops(page);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_DOUBLE_EQ(tops[0], 10);
    EXPECT_DOUBLE_EQ(tops[1], 158.5);

    // Each text appears exactly twice, once per copy. A receipt shows "otrzymałem:" and not
    // "wypłaciłem:".
    for (const char* text : {"Dowód wpłaty", "KP", "od kogo:", "Razem", "Nr. KP 1/2026", "Pieczęć",
                             "Łódź,", "dn. 10.03.2026", "Wpłata za towar", "Zakład Usług Różnych", "Słownie:",
                             "sto dwadzieścia trzy zł czterdzieści pięć gr", "otrzymałem:", "Anna Kasjer"})
        EXPECT_EQ(countText(rec, QString::fromUtf8(text)), 2) << text;
    EXPECT_EQ(countText(rec, u"wypłaciłem:"_s), 0);
    // Four times: in each of the two copies, the item's amount and the total are both 123,45.
    EXPECT_EQ(countText(rec, u"123,45 zł"_s), 4);   // the item and the total of each copy

    // "Winien" before "Ma" on a receipt.
    EXPECT_LT(textsEqual(page, u"Winien"_s)[0]->x, textsEqual(page, u"Ma"_s)[0]->x);

    // The item's frame: 106 mm at the left margin, two lines high (61 to 69
    // in the first copy), with no rule between its two lines.
    std::set<double> rules;
    for (const report::LineOp* l : page.lines())
        if (near(l->from.y(), l->to.y()) && near(l->from.x(), 10) && near(l->to.x(), 116) && l->from.y() < 100)
            rules.insert(l->from.y());
    EXPECT_TRUE(rules.count(61.0)) << "top of the item";
    EXPECT_TRUE(rules.count(69.0)) << "bottom of the item";
    EXPECT_FALSE(rules.count(65.0)) << "a rule inside the item";
    EXPECT_DOUBLE_EQ(textsEqual(page, u"Wpłata za towar"_s)[0]->y, 61 + 2.4);   // first line's baseline

    // Nothing past the margins.
    for (const report::TextOp* t : page.texts()) {
        EXPECT_GE(t->x, 10.0) << t->text.toStdString();
        EXPECT_LE(t->y, 287.0) << t->text.toStdString();
    }
}

// An unsaved KW with 40 + 2.5 = 42,50. It prints both signature labels with "wypłaciłem:" on the
// left, and puts "Ma" left of "Winien". Report fields of -1 print an empty value after their
// labels, while 5 and 2 print as given.
TEST_F(KasaPrint, PaymentTextsAndTheReportNumbers)
{
    struct Case { int raportNo, raportPozNo; const char* nr; const char* poz; };
    const Case cases[] = {{-1, -1, "nr: ", "poz.: "}, {5, 2, "nr: 5", "poz.: 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        TKasaDok dok;
        fillDoc(dok, false, {line({u"Zakup"_s}, 40), line({u"Transport"_s}, 2.5)});
        dok.RaportNo = c.raportNo;
        dok.RaportPozNo = c.raportPozNo;
        const report::Recording rec = print(dok);
        ASSERT_EQ(rec.pageCount(), 1);
        const report::Page& page = rec.pages[0];
        EXPECT_EQ(countText(rec, u"Kasa wypłaci"_s), 2);
        EXPECT_EQ(countText(rec, u"KW"_s), 2);
        EXPECT_EQ(countText(rec, u"komu:"_s), 2);
        EXPECT_EQ(countText(rec, u"od kogo:"_s), 0);
        EXPECT_EQ(countText(rec, u"wypłaciłem:"_s), 2);
        EXPECT_EQ(countText(rec, u"otrzymałem:"_s), 2);
        EXPECT_LT(textsEqual(page, u"wypłaciłem:"_s)[0]->x, textsEqual(page, u"otrzymałem:"_s)[0]->x);
        EXPECT_LT(textsEqual(page, u"Ma"_s)[0]->x, textsEqual(page, u"Winien"_s)[0]->x);
        EXPECT_EQ(countText(rec, QString::fromUtf8(c.nr)), 2);
        EXPECT_EQ(countText(rec, QString::fromUtf8(c.poz)), 2);
        // Never saved: the number is left empty.
        EXPECT_EQ(countText(rec, u"Nr. "_s), 2);
        EXPECT_EQ(countText(rec, u"42,50 zł"_s), 2);
        EXPECT_EQ(countText(rec, u"czterdzieści dwa zł pięćdziesiąt gr"_s), 2);
    }
}

TEST_F(KasaPrint, AFirstCopyEndingBelowTheLimitSendsTheSecondToPageTwo)
{
    // Twelve one-line items end the first copy at 137 mm, below 148.5 - 10 - 10.
    QList<TKasaSpec> lines;
    for (int i = 1; i <= 12; ++i)
        lines << line({u"Pozycja %1"_s.arg(i)}, i);
    TKasaDok dok;
    fillDoc(dok, true, lines);
    const report::Recording rec = print(dok);
    // The second copy does not fit in what remains of the first sheet, so each copy gets a page of
    // its own, starts at the top margin and has no cut line.
    ASSERT_EQ(rec.pageCount(), 2);
    for (const report::Page& page : rec.pages) {
        EXPECT_EQ(titleBandTops(page), std::vector<double>({10.0}));
        EXPECT_EQ(textsEqual(page, u"Razem"_s).size(), 1u);
        EXPECT_EQ(textsEqual(page, u"Pozycja 12"_s).size(), 1u);
        EXPECT_TRUE(dashed(page).empty());
    }
}

TEST_F(KasaPrint, ALongDocumentRunsOnOverPagesAndEndsWithOneTotal)
{
    // 200 items of 1 zł, plus a 0.5 zł item of 80 description lines (320 mm at 4 mm a line). That
    // is taller than the 277 mm between the margins, so it must be split. The total is 200,50.
    QList<TKasaSpec> lines;
    for (int i = 1; i <= 200; ++i)
        lines << line({u"Pozycja %1"_s.arg(i)}, 1);
    // One item taller than a page is split at the page's end.
    QStringList tall;
    for (int i = 1; i <= 80; ++i)
        tall << u"wiersz %1"_s.arg(i);
    lines.insert(100, line(tall, 0.5));
    TKasaDok dok;
    fillDoc(dok, true, lines);
    const report::Recording rec = print(dok);
    // Each copy spans at least two pages, so there are at least four.
    ASSERT_GE(rec.pageCount(), 4);

    EXPECT_EQ(countText(rec, u"Razem"_s), 2);
    EXPECT_EQ(countText(rec, u"200,50 zł"_s), 2);   // the total, once a copy
    EXPECT_EQ(countText(rec, u"Dowód wpłaty"_s), 2);
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(countText(rec, u"Pozycja %1"_s.arg(i)), 2) << i;
    for (int i = 1; i <= 80; ++i)
        ASSERT_EQ(countText(rec, u"wiersz %1"_s.arg(i)), 2) << i;

    int copy = 0;
    for (const report::Page& page : rec.pages) {
        // Every page with items has the table head; nothing runs past the bottom margin.
        if (!textsEqual(page, u"Pozycja 200"_s).empty() || !textsEqual(page, u"Pozycja 1"_s).empty()
            || !textsEqual(page, u"Pozycja 150"_s).empty()) {
            EXPECT_EQ(textsEqual(page, u"za"_s).size(), 1u);
        }
        for (const report::TextOp* t : page.texts())
            ASSERT_LE(t->y, 287.0) << t->text.toStdString();
        for (const report::LineOp* l : page.lines())
            ASSERT_LE(std::max(l->from.y(), l->to.y()), 287.0 + 1e-6);
        // The total comes after the last item of its copy.
        const auto total = textsEqual(page, u"Razem"_s);
        const auto last = textsEqual(page, u"Pozycja 200"_s);
        // Each page with a total marks the end of one copy; where the last item shares that page,
        // it lies above the total.
        if (!total.empty()) {
            ++copy;
            if (!last.empty()) {
                EXPECT_LT(last[0]->y, total[0]->y);
            }
        }
    }
    EXPECT_EQ(copy, 2);
}

TEST(KasaWords, TotalInWords)
{
    struct Case { double total; const char* words; };
    const Case cases[] = {
        {123.45, "sto dwadzieścia trzy zł czterdzieści pięć gr"},
        {0.1 + 0.2, "zero zł trzydzieści gr"},
        {-12.3, "minus dwanaście zł trzydzieści gr"},
        {0, "zero zł zero gr"},
    };
    // 0.1 + 0.2 is 0.30000000000000004 in doubles and still reads as thirty grosz. A negative sum
    // is prefixed with "minus", and zero spells out both parts.
    for (const Case& c : cases)
        EXPECT_EQ(KasaAmountInWords(c.total), QString::fromUtf8(c.words)) << c.total;
}

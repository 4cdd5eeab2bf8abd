// The shared page routines on the recording canvas with fake metrics
// (a character is 0.2 x size mm wide, ascent 0.3 x size, a line 0.5 x size).
#include "core/ReportPages.h"
#include "platform/ui/Clock.h"

#include "support/SetupScope.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Fixture for the page routines: a settings scope for the margins, a canvas recording onto the
// fake metrics, and helpers that read back the texts of the last recorded page.
struct ReportPagesTest : ::testing::Test
{
    SetupScope setup;
    Canvas c{std::make_shared<FakeMetrics>()};
    // Fixing the clock makes the title block's creation date 07.03.2024, so its text and its width
    // are known in advance.
    void SetUp() override { ui::Clock::setFixed(QDate(2024, 3, 7)); }
    void TearDown() override { ui::Clock::reset(); }
    // Reads the last page, so after newPage calls the checks look at the page just started.
    const Page& page() const { return c.recording().pages.back(); }
    QStringList texts() const
    {
        QStringList out;
        for (const TextOp* t : page().texts())
            out << t->text;
        return out;
    }
    // Returns the first text equal to s, or null when the page has none, which is why callers
    // assert non-null before reading it.
    const TextOp* text(const QString& s) const
    {
        for (const TextOp* t : page().texts())
            if (t->text == s)
                return t;
        return nullptr;
    }
};

} // namespace

TEST_F(ReportPagesTest, PageSetUpTakesTheSettingsMargins)
{
    SetupPortraitPage(c);
    EXPECT_DOUBLE_EQ(c.sectionWidth(), 190);
    SetupLandscapePage(c);
    EXPECT_DOUBLE_EQ(c.sectionWidth(), 277);
    EXPECT_EQ(c.orientation(), Orientation::Landscape);
    setup->PrintMarginLeft = 25;
    setup->PrintMarginTop = 15;
    SetupPortraitPage(c);
    // A left margin of 25 narrows the portrait section by 15 mm, from 190 to 175, and a top margin
    // of 15 moves the first line top to 15.
    EXPECT_DOUBLE_EQ(c.sectionWidth(), 175);
    EXPECT_DOUBLE_EQ(c.lineTop(), 15);
}

TEST_F(ReportPagesTest, TitleBlockPlacesDateTitleAndPairs)
{
    SetupPortraitPage(c);
    c.beginPage();
    const QString longValue(60, QLatin1Char('W'));
    PrintReportTitle(c, QStringLiteral("Rejestr"), QStringLiteral("Okres:"), longValue,
                     QString(), QStringLiteral("pominięta"), QStringLiteral(" "), QString());
    const TextOp* date = text(QStringLiteral("Data sporządzenia: 07.03.2024"));
    ASSERT_NE(date, nullptr);
    // The 29-character date at size 8 is 29 x 1.6 = 46.4 mm wide and ends 1.27 mm inside the right
    // edge at 200.
    EXPECT_DOUBLE_EQ(date->x, 200 - 1.27 - 29 * 1.6);       // right-aligned to the right margin
    // The first line top is the margin of 10, and the size-8 ascent is 0.3 x 8 = 2.4, giving 12.4.
    EXPECT_DOUBLE_EQ(date->y, 12.4);
    const TextOp* title = text(QStringLiteral("Rejestr"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font.bold);
    EXPECT_DOUBLE_EQ(title->font.size, 10);
    // Seven characters at size 10 take 14 mm, so centring on the middle at 105 puts the start at
    // 98.
    EXPECT_DOUBLE_EQ(title->x, 105 - 7);                       // centred on the section
    // The title line starts at 14, one 4 mm size-8 line below the date, and the size-10 ascent
    // adds 3.
    EXPECT_DOUBLE_EQ(title->y, 14 + 3);
    const TextOp* label = text(QStringLiteral("Okres:"));
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->x, 11.27);
    // The label starts the following line at 18 in size 8, so its baseline is 18 + 2.4.
    EXPECT_DOUBLE_EQ(label->y, 18 + 2.4);
    EXPECT_FALSE(label->font.bold);
    // 50 mm less both margins holds 47 characters of the smallest size.
    const TextOp* value = text(QString(47, QLatin1Char('W')));
    ASSERT_NE(value, nullptr);
    // The value cell starts 30 mm right of the label column, at 40, with the same 1.27 mm inset.
    EXPECT_DOUBLE_EQ(value->x, 41.27);
    EXPECT_DOUBLE_EQ(value->font.size, report::kSmallestFittedSize);
    // A pair without a label is skipped; a blank label still takes a line.
    EXPECT_FALSE(texts().contains(QStringLiteral("pominięta")));
    ASSERT_NE(text(QStringLiteral(" ")), nullptr);
    EXPECT_DOUBLE_EQ(text(QStringLiteral(" "))->y, 22 + 2.4);
    EXPECT_DOUBLE_EQ(c.lineTop(), 22 + 2 * 4);                 // two new lines close the block
    EXPECT_TRUE(c.tabs().empty());
}

TEST_F(ReportPagesTest, TitleBlockWithoutTitleLeavesItsLineEmpty)
{
    SetupPortraitPage(c);
    c.beginPage();
    PrintReportTitle(c, QString(), QStringLiteral("Typ:"), QString());
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Data sporządzenia: 07.03.2024"), QStringLiteral("Typ:")}));
    // Without a title the title line still advances, so the label lands on the line at 18 and the
    // block ends at 18 + 2 x 4 = 26.
    EXPECT_DOUBLE_EQ(text(QStringLiteral("Typ:"))->y, 18 + 2.4);
    EXPECT_DOUBLE_EQ(c.lineTop(), 26);
}

TEST_F(ReportPagesTest, FooterSitsOnTheLastLineWithPageOfCount)
{
    SetupPortraitPage(c);
    c.beginPage();
    // Three pages in all; the footer goes on the last one, which page() reads.
    c.newPage();
    c.newPage();
    PrintReportFooter(c);
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->text, QStringLiteral("DRUK: Quillmere faktur ver 2.0 - program QWIL"));
    EXPECT_DOUBLE_EQ(t[0]->x, 11.27);
    // A size-7 line is 0.5 x 7 = 3.5 mm high with ascent 2.1, so the last line begins 3.5 mm above
    // the bottom edge at 287.
    EXPECT_DOUBLE_EQ(t[0]->y, 287 - 3.5 + 2.1);                // 7 pt on the last line
    EXPECT_DOUBLE_EQ(t[0]->font.size, 7);
    // The page text holds macros that resolveMacros fills in with the page number and the count,
    // here 2 and 3.
    EXPECT_EQ(resolveMacros(t[1]->text, 2, 3), QStringLiteral("Strona: 2 z 3"));
    // Right-aligned like the date: 13 characters at size 7 are 13 x 1.4 = 18.2 mm wide.
    EXPECT_DOUBLE_EQ(resolvedLeft(*t[1], c.metrics(), 2, 3), 200 - 1.27 - 13 * 1.4);
    // A rule along the top of both cells.
    const auto l = page().lines();
    ASSERT_EQ(l.size(), 2u);
    // The rule lies on the top of the footer line, 287 - 3.5 = 283.5, and spans 10 to 200 in two
    // segments, one per cell.
    EXPECT_EQ(l[0]->from, QPointF(10, 283.5));
    EXPECT_EQ(l[1]->to, QPointF(200, 283.5));
}

TEST_F(ReportPagesTest, FooterMarksFirstAndLastPage)
{
    const struct { bool first, last; const char* mark; } cases[] = {
        {true, true, " (ostatnia)"}, {true, false, " (pierwsza)"}, {false, true, " (ostatnia)"}, {false, false, ""}};
    for (const auto& k : cases) {
        // Each case uses a fresh canvas, so only one page and one footer are recorded.
        Canvas canvas(std::make_shared<FakeMetrics>());
        canvas.beginPage();
        PrintPageFooter(canvas, QStringLiteral("T"), k.first, k.last);
        const QString s = resolveMacros(canvas.recording().pages[0].texts().back()->text, 1, 1);
        EXPECT_EQ(s, QStringLiteral("Strona: 1 z 1") + QString::fromUtf8(k.mark))
            << "first " << k.first << ", last " << k.last;
    }
}

TEST_F(ReportPagesTest, CharactersAreCentredOnePerBox)
{
    c.beginPage();
    c.setFont(QStringLiteral("Arial CE"), 10);                 // 2 mm a character, ascent 3, descent 1
    double x = 0, y = 0;
    // The box is 4 mm wide at x 10, so x becomes 10 + (4 - 2) / 2 = 11; y is the baseline that
    // puts the 4 mm tall character in the middle of the 6 mm box.
    CenterCharInBox(c, x, y, QStringLiteral("Ż"), 10, 20, 4, 6);
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_DOUBLE_EQ(y, 24);                                   // 20 + (6 + 4) / 2 - 1
    // The last argument is the gap between boxes, so the second box starts at 10 + 4 + 1 = 15 and
    // its centred character at 16.
    PrintCharsInBoxes(c, QStringLiteral("Ał"), 10, 20, 4, 6, 1);
    // An empty text records nothing, which keeps the page at two texts.
    PrintCharsInBoxes(c, QString(), 10, 20, 4, 6, 1);
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1]->text, QStringLiteral("ł"));
    EXPECT_DOUBLE_EQ(t[1]->x, 16);
    EXPECT_DOUBLE_EQ(t[1]->y, 24);
}

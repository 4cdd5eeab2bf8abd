// The report canvas records what a report draws; fake metrics make every
// position computable by hand (8 pt: 1.6 mm a character, ascent 2.4, line 4).
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"

#include "support/NamedCase.h"
#include "support/TextClashes.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

struct CanvasTest : ::testing::Test
{
    Canvas c{std::make_shared<FakeMetrics>()};
    void SetUp() override
    {
        c.setMargins(10, 10, 10, 10);
        c.setFont(QStringLiteral("Arial CE"), 8);
        c.beginPage();
    }
    const Page& page() const { return c.recording().pages.back(); }
};

} // namespace

TEST_F(CanvasTest, PrintableSectionFollowsOrientationAndStrips)
{
    EXPECT_DOUBLE_EQ(c.sectionWidth(), 190);
    c.setOrientation(Orientation::Landscape);
    EXPECT_DOUBLE_EQ(c.sectionWidth(), 277);
    EXPECT_DOUBLE_EQ(c.sectionBottom(), 200);
    // A printer's strips turn with the paper.
    c.setUnprintable(QMarginsF(4, 3, 5, 6));
    EXPECT_DOUBLE_EQ(c.leftWaste(), 3);
    EXPECT_DOUBLE_EQ(c.rightWaste(), 6);
    c.setOrientation(Orientation::Portrait);
    EXPECT_DOUBLE_EQ(c.leftWaste(), 4);
    c.setMargins(100, 10, 110, 10);
    EXPECT_FALSE(c.hasPrintableArea());
}

TEST_F(CanvasTest, LinesLeftCountsTheCurrentLineUntilTheSectionEnds)
{
    EXPECT_EQ(c.linesLeft(), 69);            // (287 - 10) / 4 = 69.25
    c.gotoFooter();
    EXPECT_DOUBLE_EQ(c.lineTop(), 283);
    EXPECT_EQ(c.linesLeft(), 1);
    c.newLine();
    EXPECT_EQ(c.linesLeft(), 0);
    c.newLine();
    EXPECT_EQ(c.linesLeft(), 0);              // below the section, never negative
}

TEST_F(CanvasTest, FittedTextIsPlacedByAlignmentInsideTheCellMargins)
{
    // Margin 5 hundredths = 1.27 mm; the inner width of a 10 mm cell is 7.46 mm.
    c.setTab(20, Align::Left, 10, 5);
    c.setTab(-1, Align::Right, 10, 5);
    c.setTab(-1, Align::Center, 10, 5);
    c.printFitted(QStringLiteral("ABCD"));
    c.printFitted(QStringLiteral("Łódź"));
    c.printFitted(QStringLiteral("xy"));
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0]->x, 21.27);
    EXPECT_DOUBLE_EQ(t[0]->y, 12.4);         // line top 10 + ascent 2.4
    EXPECT_DOUBLE_EQ(t[1]->x, 40 - 1.27 - 6.4);
    EXPECT_DOUBLE_EQ(t[2]->x, 45 - 1.6);
    for (const TextOp* op : t)
        EXPECT_EQ(op->font.size, 8);
    EXPECT_TRUE(page().lines().empty());      // cells without sides draw nothing
}

namespace {

// A text too wide for a right-aligned cell whose inner width is 7.46 mm (a
// character of size s is 0.2 s mm wide): what is printed and at what size.
struct WideCellCase
{
    const char* name;
    const char* text;
    const char* printed;
    double size;
};
NAMED_CASE_PRINTS_ITS_NAME(WideCellCase)

const WideCellCase kWideCells[] = {
    {"fits as it is", "ABCD", "ABCD", 8},
    {"a little too wide goes down by half points", "ABCDE", "ABCDE", 7},
    {"Polish letters measured like any", "Łąkowa", "Łąkowa", 6},
    {"padding blanks go before the size", "     1,5", "1,5", 8},
    {"padded amount then smaller", "   12 345,67", "12 345,67", 4},
    {"a text is cut only below the smallest size", "Brzęczyszczykiewicz", "Brzęczy", 5},
    {"an amount is never cut", "1 234 567 890,12", "1 234 567 890,12", 2},
    {"nor an amount with its currency", "36 556,66 EUR", "36 556,66 EUR", 2.5},
    {"nor a date", "01.03.2026 - 31.03.2026", "01.03.2026 - 31.03.2026", 1.5},
};

class WideCell : public ::testing::TestWithParam<WideCellCase>
{
};

} // namespace

TEST_P(WideCell, IsMadeSmallerThenCutButNeverRunsIntoItsNeighbour)
{
    const WideCellCase& k = GetParam();
    // Printed fitted and as a tab-separated cell alike.
    for (const bool tabbed : {false, true}) {
        Canvas c{std::make_shared<FakeMetrics>()};
        c.setMargins(10, 10, 10, 10);
        c.setFont(QStringLiteral("Arial CE"), 8);
        c.beginPage();
        c.setTab(30, Align::Right, 10, 5);
        c.setTab(-1, Align::Left, 10, 5);
        if (tabbed)
            c.print(QLatin1Char('\t') + QString::fromUtf8(k.text) + QStringLiteral("\tX"));
        else {
            c.printFitted(QString::fromUtf8(k.text));
            c.printFitted(QStringLiteral("X"));
        }
        const auto t = c.recording().pages.back().texts();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0]->text, QString::fromUtf8(k.printed)) << (tabbed ? "tabbed" : "fitted");
        EXPECT_DOUBLE_EQ(t[0]->font.size, k.size) << (tabbed ? "tabbed" : "fitted");
        const double width = FakeMetrics().width(t[0]->font, t[0]->text);
        EXPECT_NEAR(t[0]->x + width, 40 - 1.27, 1e-9);
        EXPECT_GE(t[0]->x, 30 + 1.27 - 1e-9);
        // The line keeps its baseline and the next cell its font.
        EXPECT_DOUBLE_EQ(t[0]->y, 12.4);
        EXPECT_EQ(t[1]->font.size, 8);
        EXPECT_EQ(c.font().size, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, WideCell, ::testing::ValuesIn(kWideCells), CaseTestName<WideCellCase>);

TEST_F(CanvasTest, ATabbedTextTakesTheRoomOfEmptyNeighboursNoLineClosesOff)
{
    // A left-aligned text of 24 characters (38.4 mm) goes on over the two
    // empty cells after it, up to the line of the fourth: 30 mm at 6 pt.
    c.setTab(10, Align::Left, 10, 0);
    c.setTab(-1, Align::Left, 10, 0);
    c.setTab(-1, Align::Left, 10, 0);
    c.setTab(-1, Align::Left, 10, 0, SideLeft);
    c.println(QStringLiteral("\tABCDEFGHIJKLMNOPQRSTUVWX\t\t\t"));
    // A right-aligned one of 15 (24 mm) over the empty cell before it, not
    // over the one holding "X": 20 mm at 6.5 pt.
    c.clearTabs();
    c.setTab(10, Align::Left, 10, 0);
    c.setTab(-1, Align::Right, 10, 0);
    c.setTab(-1, Align::Right, 10, 0);
    c.println(QStringLiteral("\tX\t\tABCDEFGHIJKLMNO"));
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->text, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
    EXPECT_DOUBLE_EQ(t[0]->font.size, 6);
    EXPECT_DOUBLE_EQ(t[0]->x, 10);
    EXPECT_EQ(t[2]->text, QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_DOUBLE_EQ(t[2]->font.size, 6.5);
    EXPECT_DOUBLE_EQ(t[2]->x, 40 - 15 * 1.3);
}

namespace {

// A left-aligned text in a 10 mm cell at 10 mm, empty cells of 10 mm after
// it, and a right-aligned text in the 10 mm cell after them; no margins, no
// lines. Both texts may take the empty cells, each empty cell goes to one.
struct SharedRoomCase
{
    const char* name;
    int emptyCells;
    const char* left;
    const char* right;
    const char* leftPrinted;
    double leftSize;
    const char* rightPrinted;
    double rightSize;
};
NAMED_CASE_PRINTS_ITS_NAME(SharedRoomCase)

const SharedRoomCase kSharedRooms[] = {
    // 16 mm each at 8 pt: the left one takes the cell, the right one goes down to 5 pt (10 mm).
    {"both want the one empty cell", 1, "ABCDEFGHIJ", "KLMNOPQRST", "ABCDEFGHIJ", 8, "KLMNOPQRST", 5},
    {"the left fits its own cell", 1, "ABCDE", "KLMNOPQRST", "ABCDE", 8, "KLMNOPQRST", 8},
    {"one empty cell for each", 2, "ABCDEFGHIJ", "KLMNOPQRST", "ABCDEFGHIJ", 8, "KLMNOPQRST", 8},
    {"a figure left without room is made smaller, never cut", 1, "ABCDEFGHIJ", "1 234 567,89", "ABCDEFGHIJ", 8,
     "1 234 567,89", 4},
    // 30 characters do not fit 20 mm even at 5 pt: cut there; the right one is cut to its own cell.
    {"the left needs more than there is", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", "KLMNOPQRSTUVWXY",
     "ABCDEFGHIJKLMNOPQRST", 5, "KLMNOPQRST", 5},
};

class SharedRoom : public ::testing::TestWithParam<SharedRoomCase>
{
};

} // namespace

TEST_P(SharedRoom, EmptyCellGoesToOneTextAndTheTwoNeverOverlap)
{
    const SharedRoomCase& k = GetParam();
    auto metrics = std::make_shared<FakeMetrics>();
    Canvas c{metrics};
    c.setMargins(10, 10, 10, 10);
    c.setFont(QStringLiteral("Arial CE"), 8);
    c.beginPage();
    c.setTab(10, Align::Left, 10, 0);
    for (int i = 0; i < k.emptyCells; ++i)
        c.setTab(-1, Align::Left, 10, 0);
    c.setTab(-1, Align::Right, 10, 0);
    c.println(QLatin1Char('\t') + QString::fromUtf8(k.left) + QString(k.emptyCells + 1, QLatin1Char('\t'))
              + QString::fromUtf8(k.right));

    const auto t = c.recording().pages.back().texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->text, QString::fromUtf8(k.leftPrinted));
    EXPECT_DOUBLE_EQ(t[0]->font.size, k.leftSize);
    EXPECT_DOUBLE_EQ(t[0]->x, 10);
    EXPECT_EQ(t[1]->text, QString::fromUtf8(k.rightPrinted));
    EXPECT_DOUBLE_EQ(t[1]->font.size, k.rightSize);
    // The right one still ends at its cell's right edge.
    EXPECT_NEAR(t[1]->x + metrics->width(t[1]->font, t[1]->text), 10 + 10 * (k.emptyCells + 2), 1e-9);
    ExpectNoClashes(c.recording(), *metrics);
}

INSTANTIATE_TEST_SUITE_P(Canvas, SharedRoom, ::testing::ValuesIn(kSharedRooms), CaseTestName<SharedRoomCase>);

// A line between the two texts' cells parts the empty cells: each text keeps
// the ones on its side.
TEST_F(CanvasTest, ALineBetweenEmptyCellsPartsTheirRoom)
{
    c.setTab(10, Align::Left, 10, 0);
    c.setTab(-1, Align::Left, 10, 0);
    c.setTab(-1, Align::Left, 10, 0, SideLeft);
    c.setTab(-1, Align::Right, 10, 0);
    c.println(QStringLiteral("\tABCDEFGHIJ\t\t\tKLMNOPQRST"));
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0]->font.size, 8);
    EXPECT_DOUBLE_EQ(t[1]->font.size, 8);
    ExpectNoClashes(c.recording(), *c.metricsPtr());
}

TEST(Figure, IsDigitsWithSeparatorsSignsAndACurrency)
{
    for (const char* figure : {"1 234,56", "   -12,00", "--- 1 000 000,00 ---", "36 556,66 EUR", "12,50 zł",
                               "23%", "01.03.2026", "    7", "1\u00A0234,56", "(5)"})
        EXPECT_TRUE(isFigure(QString::fromUtf8(figure))) << figure;
    for (const char* text : {"", "   ", "FV 1/2024", "EUR", "Razem:", "zw", "12 ABCD", "Nr 12", "12a"})
        EXPECT_FALSE(isFigure(QString::fromUtf8(text))) << text;
}

TEST_F(CanvasTest, TabLinesDrawCellsAndLeaveTextUncut)
{
    c.setPen(Qt::black, Qt::SolidLine, 1);
    c.setTab(10, Align::Left, 40, 2, AllSides, 0);
    c.setTab(-1, Align::Center, 5, 2, SideLeft | SideRight, 0);
    c.println(QStringLiteral("\tNazwisko bardzo długie ponad komórkę\t:"));
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->text, QStringLiteral("Nazwisko bardzo długie ponad komórkę"));
    EXPECT_DOUBLE_EQ(t[0]->x, 10 + 0.508);
    EXPECT_DOUBLE_EQ(t[1]->x, 52.5 - 0.8);
    // Four sides of the first cell, two of the second, one line high.
    const auto l = page().lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0]->from, QPointF(10, 10));
    EXPECT_EQ(l[0]->to, QPointF(10, 14));
    EXPECT_EQ(l[5]->from, QPointF(55, 10));
    EXPECT_DOUBLE_EQ(c.lineTop(), 14);         // println moved down one line
    EXPECT_EQ(c.tabIndex(), 0);
}

TEST_F(CanvasTest, TabOverridesSidesAndShadeAndCellsCanBeSavedAndRestored)
{
    c.setPen(Qt::black, Qt::SolidLine, 3);
    c.setTab(10, Align::Center, 20, 5, AllSides, 5);
    c.saveTabs();
    c.clearTabs();
    c.setTab(50, Align::Left, 30, 5, NoSides, 0);
    ASSERT_TRUE(c.restoreTabs());
    EXPECT_EQ(c.tabs().size(), 1u);
    EXPECT_DOUBLE_EQ(c.tabs()[0].left, 10);
    EXPECT_FALSE(c.restoreTabs());

    c.tab(SideMode::Thin, SideMode::None, SideMode::Own, SideMode::None, 50);
    const auto l = page().lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0]->pen.width, 0.254);      // forced width 1
    EXPECT_DOUBLE_EQ(l[1]->pen.width, 3 * 0.254);  // the cell's own top with the pen
    EXPECT_EQ(l[1]->from, QPointF(10, 10));
    EXPECT_EQ(l[1]->to, QPointF(30, 10));
    const auto s = page().shapes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->brush.color, QColor::fromRgbF(0.5, 0.5, 0.5));  // 50 % of black
    EXPECT_EQ(c.tab(), nullptr);                   // no cell left on the line
    c.resetTab();
    c.tab();
    EXPECT_EQ(page().shapes().back()->brush.color.red(), 242);     // own 5 %
}

TEST_F(CanvasTest, BlockWrapsAtWordsAndBreaksLongWords)
{
    // 20 mm is 12 characters of 8 pt.
    const QString text = QStringLiteral("Zażółć gęślą jaźń\nABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(c.wrapText(text, 20), (QStringList{QStringLiteral("Zażółć gęślą"), QStringLiteral("jaźń"),
                                                 QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("MNOPQRSTU")}));
    EXPECT_EQ(c.blockLineCount(text, 20), 4);
    EXPECT_EQ(c.blockLineCount(QString(), 20), 0);
    c.printBlock(text, 30, 50);
    const auto t = page().texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_DOUBLE_EQ(t[3]->y, 10 + 3 * 4 + 2.4);
    EXPECT_DOUBLE_EQ(c.lineTop(), 26);
}

TEST_F(CanvasTest, PageMacrosAreFilledInAtPlayback)
{
    c.setTab(10, Align::Right, 190, 0);
    c.printFitted(QStringLiteral("Strona: ") + Canvas::pageNumberMacro() + QStringLiteral(" z ")
                  + Canvas::pageCountMacro());
    c.newPage();
    c.newPage();
    const TextOp& t = *c.recording().pages[0].texts()[0];
    EXPECT_EQ(resolveMacros(t.text, 2, 3), QStringLiteral("Strona: 2 z 3"));
    // Right-aligned at 200 after the numbers are known: 13 characters.
    FakeMetrics m;
    EXPECT_DOUBLE_EQ(resolvedLeft(t, m, 2, 3), 200 - 13 * 1.6);
    EXPECT_DOUBLE_EQ(resolvedLeft(t, m, 12, 30), 200 - 15 * 1.6);
    EXPECT_EQ(c.currentPage(), 3);
}

TEST_F(CanvasTest, StatusTextFillsPageAndArguments)
{
    QString seen;
    c.onStatus = [&](const QString& s) { seen = s; };
    c.setStatusArgs(QStringLiteral("Kowalski"), QStringLiteral("karta"));
    c.setStatusFormat(QStringLiteral("Wydruk strony %p: %0 (%1)"));
    EXPECT_EQ(seen, QStringLiteral("Wydruk strony 1: Kowalski (karta)"));
    c.newPage();
    EXPECT_EQ(seen, QStringLiteral("Wydruk strony 2: Kowalski (karta)"));
}

TEST(Playback, PngShowsShapesBarsAndTextAtTheirPlace)
{
    Canvas c(realMetrics());
    c.setPaperSize(QSizeF(50, 30));
    c.beginPage();
    c.setBrush(Qt::red);
    c.fillRect(5, 5, 15, 15);
    c.bar(20, 5, 1, 10);
    c.setFont(QStringLiteral("Arial"), 20);
    c.printXY(30, 20, QStringLiteral("Ż"));
    const QImage img = renderPage(c.recording(), 0, *realMetrics(), 254);   // 10 dots a mm
    ASSERT_EQ(img.size(), QSize(500, 300));
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(205, 100), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(225, 100), QColor(Qt::white));
    int dark = 0;                                  // the letter lands right of x 30 mm
    for (int y = 100; y < 200; ++y)
        for (int x = 300; x < 450; ++x)
            dark += img.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 200);
}

TEST(Playback, PdfIsWrittenWholeOrNotAtAll)
{
    Canvas c(realMetrics());
    c.beginPage();
    c.printXY(20, 20, QStringLiteral("Zażółć"));
    QTemporaryDir dir;
    const QString good = dir.filePath("a.pdf");
    QString error;
    ASSERT_TRUE(writePdf(c.recording(), good, *realMetrics(), &error)) << error.toStdString();
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    const QString bad = dir.filePath("missing/a.pdf");
    EXPECT_FALSE(writePdf(c.recording(), bad, *realMetrics(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nie można zapisać")));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(RealMetricsTest, WidthsAddUpToWhatTheFontDraws)
{
    // The metrics add the characters' advances; the drawing font does not
    // kern, so a whole text shaped at once must come out the same.
    const QString text = QStringLiteral("Zażółć gęślą jaźń AV Wa To 1 234,56 zł");
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(47244);                 // 1200 dpi
    device.setDotsPerMeterY(47244);
    for (const bool bold : {false, true}) {
        FontSpec f{QStringLiteral("Arial CE"), 10};
        f.bold = bold;
        const double shaped = QFontMetricsF(qfontFor(f), &device).horizontalAdvance(text) * 25.4 / 1200;
        EXPECT_NEAR(realMetrics()->width(f, text), shaped, 0.02) << "bold " << bold;
    }
    EXPECT_EQ(fontFamilyFor(QStringLiteral("Times New Roman CE")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(fontFamilyFor(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
}

TEST(Playback, RightAlignedTextEndsAtItsAnchorAtAnyResolution)
{
    // Glyph advances rounded to a coarse device's pixels would make a long
    // text millimetres wider or narrower than laid out.
    Canvas c(realMetrics());
    c.setPaperSize(QSizeF(160, 20));
    c.beginPage();
    c.setFont(QStringLiteral("Arial"), 9);
    c.setYPos(12);
    c.printRight(QStringLiteral("Sprzedaż towarów i usług: 1 234 567,89 zł, Łódź"), 150);
    for (const double dpi : {72.0, 100.0, 300.0}) {
        const QImage img = renderPage(c.recording(), 0, *realMetrics(), dpi);
        int right = -1, left = img.width();
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (img.pixelColor(x, y).lightness() < 160) {
                    right = std::max(right, x);
                    left = std::min(left, x);
                }
        const double mmPerDot = 25.4 / dpi;
        EXPECT_NEAR(right * mmPerDot, 150, 0.8) << dpi << " dpi";
        const double width = realMetrics()->width(c.font(), QStringLiteral("Sprzedaż towarów i usług: 1 234 567,89 zł, Łódź"));
        EXPECT_NEAR(left * mmPerDot, 150 - width, 0.8) << dpi << " dpi";
    }
}

TEST(Playback, JoinLinesMergesOnlyRunsThatTouchOnOneLine)
{
    struct Case
    {
        const char* name;
        std::vector<QLineF> in;
        std::vector<QLineF> out;   // in the order joinLines gives them
    };
    const Case cases[] = {
        {"shared cell edge drawn twice", {QLineF(20, 0, 20, 4), QLineF(20, 0, 20, 4)}, {QLineF(20, 0, 20, 4)}},
        {"column edge over three text lines",
         {QLineF(5, 8, 5, 12), QLineF(5, 0, 5, 4), QLineF(5, 4, 5, 8)},
         {QLineF(5, 0, 5, 12)}},
        {"bottom edges of adjacent cells, one drawn backwards",
         {QLineF(0, 4, 10, 4), QLineF(25, 4, 10, 4)},
         {QLineF(0, 4, 25, 4)}},
        {"overlap", {QLineF(0, 1, 10, 1), QLineF(3, 1, 6, 1), QLineF(8, 1, 12, 1)}, {QLineF(0, 1, 12, 1)}},
        {"gap stays a gap", {QLineF(0, 1, 10, 1), QLineF(10.5, 1, 12, 1)},
         {QLineF(0, 1, 10, 1), QLineF(10.5, 1, 12, 1)}},
        {"parallel lines stay apart", {QLineF(0, 1, 10, 1), QLineF(0, 2, 10, 2)},
         {QLineF(0, 1, 10, 1), QLineF(0, 2, 10, 2)}},
        {"a horizontal and a vertical line through one point",
         {QLineF(0, 5, 10, 5), QLineF(5, 0, 5, 5)},
         {QLineF(0, 5, 10, 5), QLineF(5, 0, 5, 5)}},
        {"slanted lines and dots as they are",
         {QLineF(0, 0, 10, 10), QLineF(3, 3, 3, 3), QLineF(0, 0, 10, 10)},
         {QLineF(0, 0, 10, 10), QLineF(3, 3, 3, 3), QLineF(0, 0, 10, 10)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinLines(c.in), c.out) << c.name;
}

TEST(Playback, PaddedTextAndJoinedFramesDrawAsRecorded)
{
    // What the back end leaves out or joins must not show: a padded amount
    // ends where the bare one does, a frame drawn cell by cell looks like
    // one drawn whole, and an inverting line drawn twice still cancels.
    auto draw = [](bool padded) {
        Canvas c(realMetrics());
        c.setPaperSize(QSizeF(60, 30));
        c.setMargins(5, 5, 5, 5);
        c.beginPage();
        c.setFont(QStringLiteral("Arial CE"), 10);
        c.setPenWidth(1);
        if (padded) {
            c.setTab(5, Align::Right, 25, 2, AllSides);
            c.setTab(-1, Align::Right, 25, 2, AllSides);
            c.println(QStringLiteral("\t     12,50  \t  7,00"));
            c.setTab(5, Align::Right, 25, 2, AllSides);
            c.setTab(-1, Align::Right, 25, 2, AllSides);
            c.println(QStringLiteral("\t\t"));
            c.setPen(Qt::red, Qt::SolidLine, 10, true);
            c.line(5, 20, 55, 20);
            c.line(5, 20, 55, 20);
        } else {
            const double h = c.lineHeight(), m = 2 * Canvas::kHundredth;
            c.frameRect(5, 5, 55, 5 + 2 * h);
            c.line(30, 5, 30, 5 + 2 * h);
            c.line(5, 5 + h, 55, 5 + h);
            c.printRight(QStringLiteral("12,50"), 30 - m - c.textWidth(QStringLiteral("  ")));
            c.printRight(QStringLiteral("7,00"), 55 - m);
        }
        return renderPage(c.recording(), 0, *realMetrics(), 300);
    };
    const QImage padded = draw(true), bare = draw(false);
    ASSERT_EQ(padded.size(), bare.size());
    int differing = 0;
    for (int y = 0; y < padded.height(); ++y)
        for (int x = 0; x < padded.width(); ++x)
            differing += qAbs(padded.pixelColor(x, y).lightness() - bare.pixelColor(x, y).lightness()) > 64;
    EXPECT_LE(differing, 20);   // antialiased corners only
}

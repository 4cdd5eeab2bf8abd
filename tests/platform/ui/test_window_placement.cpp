// Where windows open: inside the available area, centred or clear of the
// main window at the screen's top-left.
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Screen
{
    const char* name;
    QRect available;
    QRect main;   // the main window's frame at the area's top-left
};

// Two screens the program must serve; the second has a panel at its top and
// stands right of the first, so that an area not at the origin is met too.
const Screen kScreens[] = {
    {"1024x768", QRect(0, 0, 1024, 768), QRect(0, 0, 640, 118)},
    {"1600x1000", QRect(1024, 30, 1600, 970), QRect(1024, 30, 640, 118)},
};

// Frames of the program's windows (client size with a title bar and edges),
// and two larger than any of them.
const QSize kFrames[] = {{824, 550}, {764, 490}, {884, 670}, {984, 730}, {864, 570}, {564, 430},
                         {644, 450}, {320, 200}, {1100, 700}, {1700, 1100}};

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x'
           + std::to_string(r.height());
}

TEST(WindowPlacement, BesideTheMainWindowEveryWindowIsOnTheScreenAndClearOfTheMainWindow)
{
    for (const Screen& s : kScreens)
        for (const QSize frame : kFrames) {
            SCOPED_TRACE(std::string(s.name) + " frame " + std::to_string(frame.width()) + "x"
                         + std::to_string(frame.height()));
            const QSize minimum(300, 200);
            const QRect r = ui::BesideMainIn(frame, s.available, s.main, minimum);
            EXPECT_TRUE(s.available.contains(r)) << Text(r);
            EXPECT_FALSE(r.intersects(s.main)) << Text(r);
            EXPECT_LE(r.width(), frame.width());
            EXPECT_LE(r.height(), frame.height());
            EXPECT_GE(r.width(), minimum.width());
            EXPECT_GE(r.height(), minimum.height());
            // Kept whole whenever it fits below or beside.
            const bool fitsBelow = frame.height() <= s.available.bottom() - s.main.bottom()
                                   && frame.width() <= s.available.width();
            const bool fitsRight = frame.width() <= s.available.right() - s.main.right()
                                   && frame.height() <= s.available.height();
            if (fitsBelow || fitsRight) {
                EXPECT_EQ(r.size(), frame);
            }
        }
}

TEST(WindowPlacement, BelowTheMainWindowFirstThenToItsRight)
{
    const QRect area(0, 0, 1024, 768);
    const QRect main(0, 0, 640, 118);
    // Fits below: right under the main window, at its left edge.
    EXPECT_EQ(ui::BesideMainIn({764, 490}, area, main), QRect(0, 118, 764, 490));
    // Too tall for below, fits right of it: at the main window's top.
    EXPECT_EQ(ui::BesideMainIn({380, 700}, area, main), QRect(640, 0, 380, 700));
    // Fits neither: made lower to fit below (more of it stays than on the right).
    EXPECT_EQ(ui::BesideMainIn({884, 670}, area, main), QRect(0, 118, 884, 650));
    // A main window moved right: the window below it is pushed back inside.
    EXPECT_EQ(ui::BesideMainIn({764, 490}, area, QRect(500, 0, 400, 100)), QRect(260, 100, 764, 490));
}

TEST(WindowPlacement, AWindowThatCannotShrinkEnoughStaysInsideTheScreen)
{
    const QRect area(1024, 30, 1600, 970);
    const QRect main(1024, 30, 640, 118);
    // Its minimum is taller than the room below and wider than the room beside:
    // whole, inside the screen, as low as the screen lets it.
    const QRect r = ui::BesideMainIn({1200, 950}, area, main, {1000, 900});
    EXPECT_EQ(r, QRect(1024, 50, 1200, 950));
    // A minimum larger than the screen: it starts at the area's corner.
    const QRect huge = ui::CentredIn({2000, 1200}, area, {1800, 1100});
    EXPECT_EQ(huge.topLeft(), area.topLeft());
}

TEST(WindowPlacement, CentredInTheAvailableArea)
{
    for (const Screen& s : kScreens)
        for (const QSize frame : kFrames) {
            SCOPED_TRACE(std::string(s.name) + " frame " + std::to_string(frame.width()) + "x"
                         + std::to_string(frame.height()));
            const QRect r = ui::CentredIn(frame, s.available);
            EXPECT_TRUE(s.available.contains(r)) << Text(r);
            EXPECT_LE(std::abs(r.center().x() - s.available.center().x()), 1) << Text(r);
            EXPECT_LE(std::abs(r.center().y() - s.available.center().y()), 1) << Text(r);
            EXPECT_EQ(r.size(), frame.boundedTo(s.available.size()));
        }
}

// A dialog nobody placed: centred over the window that asks (or the area),
// inside the area, and moved off the main window as little as it takes.
TEST(WindowPlacement, OverTheWindowThatAsksButNeverOverTheMainWindow)
{
    const QRect area(0, 0, 1024, 768);
    const QRect main(0, 0, 467, 106);
    struct Case
    {
        const char* what;
        QSize frame;
        QRect over;
        QRect expected;
    };
    const Case cases[] = {
        {"the main window asks: the screen's centre", {377, 163}, area, QRect(323, 302, 377, 163)},
        {"over an editor below the main window", {310, 235}, QRect(0, 106, 882, 662), QRect(286, 319, 310, 235)},
        {"over a window at the screen's edge: kept inside", {400, 300}, QRect(824, 600, 200, 168),
         QRect(624, 468, 400, 300)},
        {"centred it would cover the main window: moved below it", {300, 200}, QRect(0, 0, 467, 200),
         QRect(83, 106, 300, 200)},
        {"too tall for below: moved right of it", {300, 700}, area, QRect(467, 34, 300, 700)},
        {"too large for either: beside the main window, made smaller", {1000, 700}, area, QRect(0, 106, 1000, 662)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = ui::OverIn(c.frame, area, c.over, main);
        EXPECT_EQ(Text(r), Text(c.expected));
        EXPECT_TRUE(area.contains(r)) << Text(r);
        EXPECT_FALSE(r.intersects(main)) << Text(r);
    }
}

// The help asked for from a dialog: beside the main window and beside the
// dialog, in the side that shows the most of it; where no side holds half of
// it, in the largest side made smaller; where none holds a quarter of it, at
// that size in the corner that covers the least of the dialog.
TEST(WindowPlacement, BesideTheMainWindowLeavingTheWindowThatAsksInSight)
{
    const QRect area(0, 0, 1024, 768);
    const QRect main(0, 0, 467, 106);
    const QSize help(960, 680);
    struct Case
    {
        const char* what;
        QRect keep;
        QRect expected;
    };
    const Case cases[] = {
        {"a low dialog at the left: below it, lower", QRect(0, 106, 384, 158), QRect(0, 264, 960, 504)},
        {"a tall dialog at the left: to its right, narrower", QRect(0, 106, 384, 500), QRect(384, 106, 640, 662)},
        {"a wide low dialog: below it, lower", QRect(0, 106, 900, 200), QRect(0, 306, 960, 462)},
        {"a dialog at the right: to its left", QRect(600, 300, 424, 300), QRect(0, 106, 600, 662)},
        {"a dialog in the middle, no side holds half: to its right, narrower", QRect(150, 180, 600, 480),
         QRect(750, 0, 274, 680)},
        {"a dialog below the main window: above it right of the main window, lower", QRect(200, 200, 624, 450),
         QRect(467, 0, 557, 200)},
        {"no side holds a quarter: a quarter in the corner covering the least", QRect(100, 150, 824, 530),
         QRect(784, 598, 240, 170)},
        {"a dialog filling the screen: a quarter at its top right", QRect(0, 106, 1024, 662),
         QRect(784, 106, 240, 170)},
        {"no dialog beside the main window: as any window", QRect(500, 0, 300, 100), QRect(0, 106, 960, 662)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = ui::BesideMainClearOfIn(help, area, main, c.keep);
        EXPECT_EQ(Text(r), Text(c.expected));
        EXPECT_TRUE(area.contains(r)) << Text(r);
        EXPECT_FALSE(r.intersects(main)) << Text(r);
        EXPECT_FALSE(r.contains(c.keep)) << "covers the dialog whole";
    }
}

TEST(WindowPlacement, TheTitleDecidesTheWidthOfANarrowDialog)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Wprowadzanie nowego hasła"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("x"), &dialog));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::FitTitle(dialog);
    dialog.adjustSize();
    EXPECT_GE(dialog.width(), ui::TitleWidth(dialog.windowTitle()));

    // A longer title needs more; the measure grows with the text.
    EXPECT_GT(ui::TitleWidth(QStringLiteral("Filtr dokumentów kasowych")), ui::TitleWidth(QStringLiteral("Kasa")));
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    EXPECT_GT(ui::TitleWidth(QStringLiteral("Bilans otwarcia")),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("Bilans otwarcia")));
}

} // namespace

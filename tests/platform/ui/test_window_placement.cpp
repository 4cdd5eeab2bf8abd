// Where windows open: inside the available area, centred or clear of the
// main window at the screen's top-left.
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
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

// ---- the help beside the window that asks ----

// A dialog as the program makes them: its buttons in a row at its bottom
// right, its fields in rows at its left.
ui::InSight DialogWithin(const QRect& frame)
{
    ui::InSight d{frame, {}, {}, {}};
    const QRect inside = frame.adjusted(8, 30, -8, -8);
    for (int i = 0; i < 2; ++i)
        d.buttons.push_back(QRect(inside.right() - 80 * (i + 1) - 6 * i + 1, inside.bottom() - 25, 80, 26));
    for (int y = inside.top(); y + 24 < inside.bottom() - 34; y += 32)
        d.fields.push_back(QRect(inside.left(), y, inside.width() * 2 / 3, 24));
    return d;
}

qint64 Covered(const QRect& r, const std::vector<QRect>& parts)
{
    qint64 sum = 0;
    for (const QRect& p : parts) {
        const QRect i = r.intersected(p);
        sum += i.isEmpty() ? 0 : qint64(i.width()) * i.height();
    }
    return sum;
}

// Whether a window of this size could stand somewhere inside the area, clear
// of the main window and not over the dialog whole, and clear of what
// `clearOf` names; tried at every few pixels and at the area's far edges.
bool SomePlace(QSize size, const QRect& area, const QRect& main, const ui::InSight& dialog,
               const std::function<bool(const QRect&)>& clearOf)
{
    std::vector<int> xs, ys;
    for (int x = area.left(); x + size.width() - 1 <= area.right(); x += 4)
        xs.push_back(x);
    for (int y = area.top(); y + size.height() - 1 <= area.bottom(); y += 4)
        ys.push_back(y);
    xs.push_back(area.right() - size.width() + 1);
    ys.push_back(area.bottom() - size.height() + 1);
    for (int x : xs)
        for (int y : ys) {
            const QRect r(QPoint(x, y), size);
            if (area.contains(r) && !r.intersects(main) && !r.contains(dialog.frame) && clearOf(r))
                return true;
        }
    return false;
}

struct HelpScreen
{
    const char* name;
    QRect area;
};
const HelpScreen kHelpScreens[] = {
    {"1024x768", QRect(0, 0, 1024, 768)},
    {"1600x1000 with a panel", QRect(1024, 30, 1600, 970)},
    {"1280x800", QRect(0, 0, 1280, 800)},
};

// Where the user may have moved the main window (its frame's size).
struct MainAt
{
    const char* name;
    std::function<QRect(const QRect& area, QSize size)> at;
};
const MainAt kMainAt[] = {
    {"top left", [](const QRect& a, QSize s) { return QRect(a.topLeft(), s); }},
    {"bottom left", [](const QRect& a, QSize s) { return QRect(QPoint(a.left(), a.bottom() - s.height() + 1), s); }},
    {"top right", [](const QRect& a, QSize s) { return QRect(QPoint(a.right() - s.width() + 1, a.top()), s); }},
    {"bottom right",
     [](const QRect& a, QSize s) { return QRect(a.bottomRight() - QPoint(s.width() - 1, s.height() - 1), s); }},
    {"middle", [](const QRect& a, QSize s) { return QRect(a.center() - QPoint(s.width() / 2, s.height() / 2), s); }},
    {"tall at the left", [](const QRect& a, QSize) { return QRect(a.left(), a.top(), 300, a.height()); }},
};

// Dialogs of the program's sizes (frames), each where the program opens it:
// beside the main window, centred on the screen, or over another window.
struct DialogAt
{
    const char* name;
    QSize size;
};
const DialogAt kDialogs[] = {
    {"printer set-up", {400, 190}}, {"line editor", {600, 340}}, {"settings", {640, 560}},
    {"document editor", {882, 662}}, {"small box", {320, 150}}, {"nearly the screen", {1000, 740}},
};

TEST(WindowPlacement, TheHelpIsReadableOnTheScreenNeverOverTheDialogWholeAndClearOfItWhereItCanBe)
{
    const QSize help(976, 710);
    const QSize readable(430, 320);
    const QSize mainSize(640, 118);
    int cases = 0, clear = 0;
    for (const HelpScreen& screen : kHelpScreens)
        for (const MainAt& m : kMainAt)
            for (const DialogAt& d : kDialogs) {
                const QRect area = screen.area;
                const QRect main = m.at(area, mainSize);
                for (const QRect& frame : {ui::BesideMainIn(d.size, area, main), ui::CentredIn(d.size, area),
                                           ui::OverIn(d.size, area, area, main)}) {
                    ASSERT_TRUE(area.contains(frame)) << d.name << " at " << Text(frame);
                    SCOPED_TRACE(std::string(screen.name) + ", main window " + m.name + " at " + Text(main) + ", "
                                 + d.name + " at " + Text(frame));
                    ++cases;
                    const ui::InSight dialog = DialogWithin(frame);
                    const QRect r = ui::BesideMainClearOfIn(help, area, main, dialog, readable);
                    EXPECT_TRUE(area.contains(r)) << Text(r);
                    EXPECT_FALSE(r.intersects(main)) << Text(r);
                    EXPECT_GE(r.width(), readable.width()) << Text(r);
                    EXPECT_GE(r.height(), readable.height()) << Text(r);
                    EXPECT_LE(r.width(), help.width()) << Text(r);
                    EXPECT_LE(r.height(), help.height()) << Text(r);
                    EXPECT_FALSE(r.contains(frame)) << Text(r) << " over the dialog whole";
                    const auto clearOfDialog = [&](const QRect& p) { return !p.intersects(frame); };
                    const auto clearOfButtons = [&](const QRect& p) { return Covered(p, dialog.buttons) == 0; };
                    if (SomePlace(readable, area, main, dialog, clearOfDialog)) {
                        EXPECT_FALSE(r.intersects(frame)) << Text(r) << " over the dialog, though it need not be";
                    }
                    if (SomePlace(readable, area, main, dialog, clearOfButtons)) {
                        EXPECT_EQ(Covered(r, dialog.buttons), 0) << Text(r) << " over the dialog's buttons";
                    }
                    clear += !r.intersects(frame);
                }
            }
    // The table holds both kinds: helps clear of their dialogs and helps
    // that must cover part of one.
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, cases);
}

// Wherever the user moved the main window, a window opened beside it stays
// on the screen clear of it, whole wherever some place holds it whole.
TEST(WindowPlacement, BesideAMainWindowMovedAnywhereEveryWindowIsOnTheScreenAndClearOfIt)
{
    const QSize minimum(300, 150);
    for (const HelpScreen& screen : kHelpScreens)
        for (const MainAt& m : kMainAt)
            for (const DialogAt& d : kDialogs) {
                const QRect area = screen.area;
                const QRect main = m.at(area, QSize(640, 118));
                SCOPED_TRACE(std::string(screen.name) + ", main window " + m.name + ", " + d.name);
                const QRect r = ui::BesideMainIn(d.size, area, main, minimum);
                EXPECT_TRUE(area.contains(r)) << Text(r);
                EXPECT_FALSE(r.intersects(main)) << Text(r);
                EXPECT_GE(r.width(), minimum.width()) << Text(r);
                EXPECT_GE(r.height(), minimum.height()) << Text(r);
                if (SomePlace(d.size, area, main, {}, [](const QRect&) { return true; })) {
                    EXPECT_EQ(r.size(), d.size) << Text(r) << ", though it fits whole";
                }
            }
}

// Where there is room clear of the dialog, the help takes as much of its
// size as the room holds, beside the dialog.
TEST(WindowPlacement, TheHelpTakesTheRoomThatShowsMostOfIt)
{
    const QRect area(0, 0, 1600, 1000);
    const QRect main(0, 0, 640, 118);
    const QSize help(976, 710);
    // A small dialog below the main window: the help whole.
    const QRect small(0, 118, 400, 190);
    const QRect r = ui::BesideMainClearOfIn(help, area, main, DialogWithin(small), {430, 320});
    EXPECT_EQ(r.size(), help);
    EXPECT_FALSE(r.intersects(small));
    EXPECT_FALSE(r.intersects(main));
    // Touching the dialog or the main window, not somewhere far off.
    EXPECT_TRUE(r.adjusted(-1, -1, 1, 1).intersects(small) || r.adjusted(-1, -1, 1, 1).intersects(main)) << Text(r);
}

// An editor as the program makes it: its header fields with their labels at
// the top, the grid of lines below them with two lines in it, the totals
// and the buttons at the bottom. The grid's empty rows are no field.
struct Editor
{
    ui::InSight in;
    QRect emptyRows;
};

// With payerLabels the right half of its header shows the payer in labels
// and two buttons at its top right, and holds no field.
Editor EditorWithin(const QRect& frame, bool payerLabels = false)
{
    Editor e{{frame, {}, {}, {}}, {}};
    const QRect inside = frame.adjusted(8, 30, -8, -8);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            const int x = inside.left() + column * inside.width() / 2;
            const int y = inside.top() + row * 32;
            e.in.texts.emplace_back(x, y + 4, 90, 16);
            if (column == 0 || !payerLabels)
                e.in.fields.emplace_back(x + 100, y, inside.width() / 2 - 120, 24);
        }
    if (payerLabels)
        for (int i = 0; i < 2; ++i)
            e.in.buttons.emplace_back(inside.right() - 96 * (i + 1) + 1, frame.top() + 2, 90, 26);
    const QRect grid(inside.left(), inside.top() + 110, inside.width(), inside.height() - 220);
    const int used = 24 + 2 * 24;   // the header and two lines
    e.in.fields.emplace_back(grid.topLeft(), QSize(grid.width(), used));
    e.emptyRows = grid.adjusted(0, used, 0, 0);
    for (int row = 0; row < 2; ++row) {
        const int y = grid.bottom() + 12 + row * 32;
        e.in.texts.emplace_back(inside.left(), y + 4, 90, 16);
        e.in.fields.emplace_back(inside.left() + 100, y, 200, 24);
    }
    for (int i = 0; i < 4; ++i)
        e.in.buttons.emplace_back(inside.right() - 96 * (i + 1) + 1, inside.bottom() - 25, 90, 26);
    return e;
}

// Beside an editor that leaves no room clear of it, the help takes the
// grid's empty rows, as large as they hold it, hiding none of the editor's
// buttons, fields and labels.
TEST(WindowPlacement, TheHelpGrowsOverTheEmptyRowsOfAGrid)
{
    struct Case
    {
        const char* name;
        QRect area, main, editor;
        bool payerLabels = false;
    };
    const Case cases[] = {
        {"1600x1000, the editor maximised", QRect(0, 30, 1600, 970), QRect(0, 30, 640, 118), QRect(0, 30, 1600, 970)},
        {"1280x1024, the editor below the main window", QRect(0, 0, 1280, 1024), QRect(0, 0, 640, 118),
         QRect(0, 118, 1280, 906)},
        {"1600x1000, the main window at the bottom", QRect(0, 30, 1600, 970), QRect(0, 882, 640, 118),
         QRect(0, 30, 1600, 852)},
        // Room right of the main window for part of the help over labels only:
        // taking it would cover less of the editor, but leave the help small.
        {"1600x1000, the editor maximised below the main window, its payer in labels", QRect(0, 0, 1600, 1000),
         QRect(0, 0, 467, 106), QRect(0, 106, 1600, 894), true},
    };
    const QSize help(976, 710);
    const QSize readable(430, 320);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Editor e = EditorWithin(c.editor, c.payerLabels);
        const QRect r = ui::BesideMainClearOfIn(help, c.area, c.main, e.in, readable);
        EXPECT_TRUE(c.area.contains(r)) << Text(r);
        EXPECT_FALSE(r.intersects(c.main)) << Text(r);
        for (const std::vector<QRect>* parts : {&e.in.buttons, &e.in.fields, &e.in.texts})
            for (const QRect& p : *parts)
                EXPECT_FALSE(r.intersects(p)) << Text(r) << " over " << Text(p);
        // At least as large as the help the empty rows hold: a page.
        const QSize inEmptyRows = help.boundedTo(e.emptyRows.size());
        EXPECT_GE(qint64(r.width()) * r.height(), qint64(inEmptyRows.width()) * inEmptyRows.height())
            << Text(r) << ", the empty rows at " << Text(e.emptyRows);
        EXPECT_GT(r.width(), readable.width()) << Text(r);
        EXPECT_GT(r.height(), readable.height()) << Text(r);
    }
}

// How the help sees a window: its buttons, its fields, a grid down to its
// last row in sight that holds something, and its labels.
TEST(WindowPlacement, AGridIsAFieldDownToItsLastRowThatHoldsSomething)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Nabywca:"), &dialog);
    auto* name = new QLineEdit(&dialog);
    auto* grid = new QTableWidget(30, 3, &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{label, name, grid, ok})
        layout->addWidget(w);
    dialog.resize(500, 600);
    dialog.show();
    QCoreApplication::processEvents();
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const int gridTop = grid->mapToGlobal(QPoint(0, 0)).y();
    const int rowsTop = grid->viewport()->mapToGlobal(QPoint(0, 0)).y();
    const auto bottomOfRow = [&](int row) { return rowsTop + grid->rowViewportPosition(row) + grid->rowHeight(row) - 1; };
    const auto gridField = [&]() -> QRect {
        const ui::InSight in = ui::InSightOf(dialog);
        for (const QRect& f : in.fields)
            if (f.top() == gridTop)
                return f;
        return {};
    };

    const ui::InSight in = ui::InSightOf(dialog);
    EXPECT_EQ(in.buttons, std::vector<QRect>{global(ok)});
    EXPECT_EQ(in.texts, std::vector<QRect>{global(label)});
    ASSERT_EQ(in.fields.size(), 2u);
    EXPECT_EQ(in.fields.front(), global(name));
    struct Case
    {
        const char* name;
        std::vector<int> filled;   // rows with a value
        int bottom;                // where the field ends
        bool all = false;          // every row has a value
    };
    const Case cases[] = {
        {"no line: the header only", {}, rowsTop - 1},
        {"two lines", {0, 1}, bottomOfRow(1)},
        {"a value further down, the rows between empty", {0, 6}, bottomOfRow(6)},
        {"every row holds a value: the whole grid", {}, global(grid).bottom(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->clearContents();
        std::vector<int> filled = c.filled;
        if (c.all)
            for (int row = 0; row < grid->rowCount(); ++row)
                filled.push_back(row);
        for (int row : filled)
            grid->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Towar %1").arg(row)));
        const QRect field = gridField();
        EXPECT_EQ(field.left(), global(grid).left());
        EXPECT_EQ(field.width(), grid->width());
        EXPECT_EQ(field.bottom(), c.bottom) << Text(field);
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

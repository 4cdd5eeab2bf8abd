// Placing the help beside a window that asks for it, as F1 does on the GUI
// thread: a window of 10 to 320 fields filling the screen below the main
// window, so that no place is clear of it and every field counts. Prints the
// time of one placement beside the bare placement beside the main window
// (which looks at no field), on the small and the large screen, for fields
// in aligned columns and for fields whose edges all differ.
//
//   bench_help_placement [--runs N]
#include "platform/ui/WindowPlacement.h"

#include "BenchRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Screen
{
    const char* name;
    QRect area;
    QRect main;
};

// The asking window below the main window, its fields in columns of rows
// and its buttons in a row at its bottom right; staggered, each column a few
// pixels lower than the one before, so that no two fields share an edge.
ui::InSight Asker(const Screen& s, int fields, bool staggered)
{
    const QRect frame(s.area.left(), s.main.bottom() + 1, s.area.width(), s.area.bottom() - s.main.bottom());
    ui::InSight in{frame, {}, {}, {}};
    const QRect inside = frame.adjusted(8, 30, -8, -48);
    const int rows = std::max(1, inside.height() / 30);
    const int columns = std::max(1, (fields + rows - 1) / rows);
    const int width = inside.width() / columns;
    for (int i = 0; i < fields; ++i) {
        const int column = i / rows, row = i % rows;
        const int y = inside.top() + row * 30 + (staggered ? column * 3 % 29 : 0);
        in.fields.emplace_back(inside.left() + column * width, y, std::max(8, width - 8 - (staggered ? row % 5 : 0)),
                               22);
        in.texts.emplace_back(inside.left() + column * width, y - 8, width / 2, 8);
    }
    for (int i = 0; i < 6; ++i)
        in.buttons.emplace_back(frame.right() - 8 - 86 * (i + 1), frame.bottom() - 36, 80, 26);
    return in;
}

template <class F>
double MedianMs(int runs, F&& place)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        place();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return Median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchIntOption(app.arguments(), QStringLiteral("--runs"), 9);
    const Screen screens[] = {
        {"1024x768", QRect(0, 0, 1024, 768), QRect(0, 0, 640, 118)},
        {"1600x1000", QRect(0, 30, 1600, 970), QRect(0, 30, 640, 118)},
    };
    const QSize help(976, 710), readable(430, 320);
    std::printf("%-10s %-10s %7s %14s %14s\n", "screen", "fields", "count", "beside (ms)", "clear of (ms)");
    for (const Screen& s : screens)
        for (const bool staggered : {false, true})
            for (const int n : {0, 10, 40, 160, 320}) {
                const ui::InSight asker = Asker(s, n, staggered);
                volatile int sink = 0;
                const double bare = MedianMs(runs, [&] { sink = sink + ui::BesideMainIn(help, s.area, s.main, readable).x(); });
                const double clear = MedianMs(runs, [&] {
                    sink = sink + ui::BesideMainClearOfIn(help, s.area, s.main, asker, readable).x();
                });
                std::printf("%-10s %-10s %7d %14.3f %14.3f\n", s.name, staggered ? "staggered" : "aligned", n, bare,
                            clear);
            }
    return 0;
}

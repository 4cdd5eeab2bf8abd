// The report canvas on a long report: 1 000 landscape A4 pages of 40 rows of
// ten boxed cells. Prints the time to record the pages with the real font
// metrics and to write them as a PDF, beside the same pages drawn straight on
// QPdfWriter (each page's lines in one call) in the same run.
//
//   bench_report_canvas [--pages N] [--runs N]
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"

#include "BenchRun.h"
#include "PdfRuns.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace report;

namespace {

// Each page holds 40 rows of 10 cells, so one page is 400 texts and, in the bare drawing, 1 200
// border lines.
constexpr int kRows = 40;
constexpr int kCells = 10;
constexpr double kCellWidth = 27.7;        // ten cells over 277 mm
constexpr double kMargin = 5 * Canvas::kHundredth;

// Gives each cell a text that varies with page, row and cell. Cell 0 gets a number running across
// pages (page 2, row 3 gives 84), cell 1 gets a name with Polish letters, and the rest get an
// amount with two decimals (page 0, row 0, cell 2 gives "1002,22").
QString CellText(int page, int row, int cell)
{
    if (cell == 0)
        return QString::number(page * kRows + row + 1);
    if (cell == 1)
        return QStringLiteral("Łódź-%1").arg(row);
    return QStringLiteral("%1,%2").arg(1000 + page * 7 + row * 13 + cell).arg(cell * 11 % 100, 2, 10, QLatin1Char('0'));
}

// Records the pages on a landscape canvas with 10 mm margins. The first page is begun and each
// later one started with newPage. The ten tabs are set afresh on every page, cell 1 left-aligned
// and the rest right-aligned, boxed on left, right and bottom.
Recording RecordPages(int pages)
{
    Canvas c(realMetrics());
    c.setOrientation(Orientation::Landscape);
    c.setMargins(10, 10, 10, 10);
    c.setFont(QStringLiteral("Arial CE"), 8);
    for (int p = 0; p < pages; ++p) {
        if (p == 0)
            c.beginPage();
        else
            c.newPage();
        c.clearTabs();
        for (int i = 0; i < kCells; ++i)
            c.setTab(-1, i == 1 ? Align::Left : Align::Right, kCellWidth, 5, SideLeft | SideRight | SideBottom);
        for (int r = 0; r < kRows; ++r) {
            for (int i = 0; i < kCells; ++i)
                c.printFitted(CellText(p, r, i));
            c.newLine();
        }
    }
    return c.takeRecording();
}

// The bare drawing: texts one by one, each page's lines in one call.
void BarePdf(const QString& path, int pages)
{
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&pdf);
    const QFont f = qfontFor(FontSpec{QStringLiteral("Arial CE"), 8});
    p.setFont(f);
    const QFontMetricsF fm(f, &pdf);
    // k turns millimetres into device units at 1200 dpi, so 1 mm is about 47.24 units. The last
    // cell's right edge at 10 + 10 × 27.7 = 287 mm lands 10 mm short of the 297 mm page width.
    const double k = 1200 / 25.4;
    const double lh = realMetrics()->lineHeight(FontSpec{QStringLiteral("Arial CE"), 8});
    const double asc = realMetrics()->ascent(FontSpec{QStringLiteral("Arial CE"), 8});
    QPen pen(Qt::black, Canvas::kHundredth * k);
    std::vector<QLineF> lines;
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0)
            pdf.newPage();
        lines.clear();
        for (int r = 0; r < kRows; ++r) {
            const double top = 10 + r * lh;
            for (int i = 0; i < kCells; ++i) {
                const double x1 = 10 + i * kCellWidth, x2 = x1 + kCellWidth;
                lines.emplace_back(x1 * k, top * k, x1 * k, (top + lh) * k);
                lines.emplace_back(x2 * k, top * k, x2 * k, (top + lh) * k);
                lines.emplace_back(x1 * k, (top + lh) * k, x2 * k, (top + lh) * k);
                const QString s = CellText(pg, r, i);
                // Cell 1 starts kMargin right of its left edge, and the others end kMargin left of
                // their right edge; the text width is turned back from device units into
                // millimetres by dividing by k.
                const double x = i == 1 ? x1 + kMargin : x2 - kMargin - fm.horizontalAdvance(s) / k;
                p.drawText(QPointF(x * k, (top + asc) * k), s);
            }
        }
        // A page's border lines are gathered while its texts are drawn, then drawn with one pen in
        // one call. The list is cleared per page, so each call holds only that page's 1 200 lines.
        p.setPen(pen);
        p.drawLines(lines.data(), int(lines.size()));
    }
    p.end();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pages = BenchIntOption(args, QStringLiteral("--pages"), 1000);
    const int runs = BenchIntOption(args, QStringLiteral("--runs"), 3);
    QTemporaryDir dir;
    PdfRunTimes t;
    QString error;
    // When TimePdfRuns returns false, its error text is printed and the program exits with 1.
    if (!TimePdfRuns(
            runs, dir.path(), [pages] { return RecordPages(pages); },
            [pages](const Recording&, const QString& path) { BarePdf(path, pages); }, t, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d landscape pages of %d rows x %d cells, median of %d runs\n", pages, kRows, kCells, runs);
    std::printf("record with real metrics : %7.3f s\n", t.record);
    std::printf("play back to PDF         : %7.3f s  (%lld bytes)\n", t.pdf, t.pdfBytes);
    std::printf("bare QPdfWriter drawing  : %7.3f s  (%lld bytes)\n", t.bare, t.bareBytes);
    std::printf("PDF output / bare        : %7.2fx\n", t.pdf / t.bare);
    std::printf("record + PDF / bare      : %7.2fx\n", (t.record + t.pdf) / t.bare);
    return 0;
}

// A long report keeps its finished pages in a temporary file: the pages read
// back must be the pages recorded, step for step and pixel for pixel.
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "platform/report/ReportSystem.h"

#include "support/MessageRecorder.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// The fill is needed because a new QImage's pixels are uninitialised; Record calls Logo once per
// recording, and leftover bytes would make the image hash in Dump and the rendered pages differ
// between the two recordings.
QImage Logo()
{
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setBrush(QColor(200, 30, 30, 160));
    p.drawEllipse(2, 2, 36, 16);
    return img;
}

// Twelve pages of a table report with every kind of drawing step: framed and
// shaded cells, fitted and aligned texts, page numbers and the page count,
// turned and coloured text, dashed and inverting pens, shapes, bars and a
// picture; the orientation changes half-way.
Recording Record(size_t spillAfter)
{
    // Both recordings use the same metrics and the same steps, so any difference between them can
    // only come from the pages going through the file.
    Canvas c(realMetrics());
    // With SIZE_MAX the pages stay in memory; with 0 the test expects every finished page to be
    // written out, leaving only the last one in memory.
    c.setSpillAfter(spillAfter);
    c.setMargins(15, 15, 15, 15);
    const QImage logo = Logo();
    for (int page = 1; page <= 12; ++page) {
        // The orientation changes between page 6 and page 7, so the recording holds pages of both
        // orientations, and Dump writes each page's size and landscape flag.
        if (page == 7)
            c.setOrientation(Orientation::Landscape);
        if (page == 1)
            c.beginPage();
        else
            c.newPage();
        c.setFont(QStringLiteral("Arial CE"), 12);
        c.setBold(true);
        c.printCenter(QStringLiteral("Sprzedaż wg towarów — zażółć gęślą jaźń"), c.pageWidth() / 2);
        c.newLine();
        c.image(QRectF(c.sectionLeft(), c.sectionTop(), 20, 10), logo);
        c.setFont(QStringLiteral("Times New Roman"), 8);
        c.clearTabs();
        // The last argument is 15 only on pages 3, 6, 9 and 12 and 0 on all others, so
        // neighbouring pages differ and a page read back in the wrong place would show.
        c.setTab(-1, Align::Left, 60, 5, AllSides, page % 3 ? 0 : 15);
        c.setTab(-1, Align::Right, 30, 5, SideLeft | SideRight | SideBottom);
        c.setTab(-1, Align::Center, 25, 5, AllSides, 30);
        // Stops after 20 rows or as soon as no more than two lines are left, whichever comes
        // first.
        for (int row = 0; row < 20 && c.linesLeft() > 2; ++row) {
            c.printFitted(QStringLiteral("Towar numer %1 z bardzo długą nazwą, której nie zmieści komórka").arg(row));
            // The cents are zero-padded to two digits, so page 3, row 5 prints "\t305,05 zł".
            c.print(QStringLiteral("\t%1,%2 zł").arg(page * 100 + row).arg(row % 100, 2, 10, QChar('0')));
            // The last argument alternates between 50 and 0 from row to row.
            c.tab(SideMode::Thin, SideMode::None, SideMode::Own, SideMode::Thin, row % 2 ? 50 : 0);
            c.newLine();
        }
        c.setPen(Qt::blue, Qt::DashLine, 2);
        c.line(c.sectionLeft(), c.lineTop(), c.sectionRight(), c.lineTop());
        // The fourth argument, true, is the pen flag that Dump writes as xorMode.
        c.setPen(Qt::black, Qt::SolidLine, 1, true);
        c.lines({QLineF(20, 200, 60, 200), QLineF(60, 200, 90, 200), QLineF(40, 190, 40, 210)});
        c.setPen(Qt::darkGreen, Qt::SolidLine, 3);
        c.setBrush(QColor(250, 240, 200));
        c.roundRect(100, 180, 140, 195, 3, 2);
        c.ellipse(150, 180, 170, 195);
        c.setBrush(Qt::gray, Qt::Dense4Pattern);
        c.rectangle(175, 180, 190, 195);
        c.frameRect(20, 215, 60, 225);
        // Bars start at x = 100, 100.66, …, 105.94 and are 0.33, 0.66 or 0.99 wide; the fractions
        // must come back bit for bit, which the 17-digit Dump checks.
        for (int b = 0; b < 10; ++b)
            c.bar(100 + b * 0.66, 215, 0.33 * (1 + b % 3), 10);
        c.setFontColor(Qt::red);
        c.setFontRotation(90);
        c.printXY(12, 150, QStringLiteral("Kopia"));
        // Rotation and colour are reset so that the footer text does not inherit them.
        c.setFontRotation(0);
        c.setFontColor(Qt::black);
        c.gotoFooter();
        c.setUnderline(page % 2 == 0);
        c.printRight(QStringLiteral("Strona ") + Canvas::pageNumberMacro() + QStringLiteral(" z ")
                         + Canvas::pageCountMacro(),
                     c.sectionRight());
    }
    return c.takeRecording();
}

// Every field of every step, at full precision.
QString Dump(const Page& p)
{
    QString s;
    QTextStream out(&s);
    // Seventeen significant digits are enough for a double to round-trip exactly, so a coordinate
    // changed by even the last bit shows up in the text.
    out.setRealNumberPrecision(17);
    // Shared by line and shape steps, so both compare their pens field by field.
    auto pen = [&](const PenSpec& ps) {
        out << ps.color.name(QColor::HexArgb) << ' ' << int(ps.style) << ' ' << ps.width << ' ' << ps.xorMode;
    };
    out << p.size.width() << 'x' << p.size.height() << ' ' << p.landscape << '\n';
    for (const Op& op : p.ops) {
        // Four alternatives are written out; any other alternative of Op writes only its newline,
        // so it is counted but its fields are not compared.
        if (const auto* t = std::get_if<TextOp>(&op)) {
            const FontSpec& f = t->font;
            out << "T " << t->x << ' ' << t->y << ' ' << int(t->align) << ' ' << t->text << " | " << f.name << ' '
                << f.size << f.bold << f.italic << f.underline << f.strikeOut << ' ' << f.color.name(QColor::HexArgb)
                << ' ' << f.rotation;
        } else if (const auto* l = std::get_if<LineOp>(&op)) {
            out << "L " << l->from.x() << ' ' << l->from.y() << ' ' << l->to.x() << ' ' << l->to.y() << ' ';
            pen(l->pen);
        } else if (const auto* sh = std::get_if<ShapeOp>(&op)) {
            out << "S " << sh->kind << ' ' << sh->rect.x() << ' ' << sh->rect.y() << ' ' << sh->rect.width() << ' '
                << sh->rect.height() << ' ' << sh->rx << ' ' << sh->ry << ' ' << sh->framed << ' ';
            pen(sh->pen);
            out << ' ' << sh->filled << ' ' << sh->brush.color.name(QColor::HexArgb) << ' ' << int(sh->brush.style);
        } else if (const auto* i = std::get_if<ImageOp>(&op)) {
            // The picture is compared by its size, its format and a hash of its bytes.
            out << "I " << i->rect.x() << ' ' << i->rect.y() << ' ' << i->rect.width() << ' ' << i->rect.height()
                << ' ' << i->image.size().width() << 'x' << i->image.size().height() << ' ' << int(i->image.format())
                << ' ' << qHash(QByteArrayView(i->image.constBits(), i->image.sizeInBytes()));
        }
        out << '\n';
    }
    return s;
}

} // namespace

TEST(RecordingSpill, PagesReadBackAreThePagesRecorded)
{
    // The first recording is the reference; the second is identical except that it is written to
    // the file.
    const Recording whole = Record(SIZE_MAX);
    const Recording spilled = Record(0);
    ASSERT_FALSE(whole.pages.spilled());
    ASSERT_TRUE(spilled.pages.spilled());
    // Only the page recorded last stays in memory.
    EXPECT_EQ(spilled.pages.pagesInMemory(), 1u);
    ASSERT_EQ(whole.pageCount(), 12);
    ASSERT_EQ(spilled.pageCount(), 12);

    // Last page first: pages read back out of order and evicted again come back the same.
    for (int i = 11; i >= 0; --i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(Dump(spilled.pages[i]), Dump(whole.pages[i]));
    }
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i + 1);
        // Both recordings are rendered at 96 dpi and compared pixel for pixel.
        const QImage a = renderPage(whole, i, *realMetrics(), 96);
        const QImage b = renderPage(spilled, i, *realMetrics(), 96);
        // Guards the comparison that follows, since two null images would also compare equal.
        ASSERT_FALSE(a.isNull());
        EXPECT_TRUE(a == b);
    }
    // A copy reads the same file; walking it goes through every page.
    const Recording copy = spilled;
    int n = 0;
    for (const Page& p : copy.pages)
        EXPECT_EQ(Dump(p), Dump(whole.pages[n++]));
    EXPECT_EQ(n, 12);
    EXPECT_FALSE(copy.pages.readFailed());
    // Valid indexes are 0 to 11, so 12 is one past the end.
    EXPECT_THROW(copy.pages.at(12), std::out_of_range);
}

// The run driver spills a long report, and its PDF holds every page.
TEST(RecordingSpill, LongRunGoesToTheFileAndPrintsWhole)
{
    QTemporaryDir dir;
    MessageRecorder boxes;
    // The provider hands out no printer, so output goes only to the PDF file; it is reset after
    // the run so later tests do not get it.
    ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
    ReportSystem rs;
    rs.setMetrics(std::make_shared<FakeMetrics>());
    rs.allowSetup = false;
    rs.defaultDest = Destination::File;
    rs.outputFileName = dir.filePath(QStringLiteral("long.pdf"));
    const int pages = 40;
    // Integer division: each page records a twentieth of kSpillAfterOps lines, so the 40 pages
    // together come to about twice that count.
    const int linesPerPage = int(kSpillAfterOps / 20);
    rs.onPrint = [&](Canvas& c) {
        for (int p = 0; p < pages; ++p) {
            if (p > 0)
                c.newPage();
            for (int i = 0; i < linesPerPage; ++i)
                c.line(20, 20 + i * 0.05, 190, 20 + i * 0.05);
            c.printXY(20, 280, Canvas::pageNumberMacro());
        }
    };
    ASSERT_TRUE(rs.execute());
    ReportSystem::setPrinterProvider(nullptr);
    const Recording& rec = rs.lastRecording();
    EXPECT_EQ(rec.pageCount(), pages);
    EXPECT_TRUE(rec.pages.spilled());
    EXPECT_EQ(rec.pages.pagesInMemory(), 1u);
    // Page 20 is read back from the file and must still hold all its lines.
    EXPECT_EQ(rec.pages[pages / 2].lines().size(), size_t(linesPerPage));
    EXPECT_GT(QFileInfo(rs.outputFileName).size(), 0);
    // On failure, the texts of any message boxes shown are printed, one per line.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(QChar(10)).toStdString();
}

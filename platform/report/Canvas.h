#pragma once
// The report canvas: millimetres from the top-left corner of the whole page,
// y down. Every drawing call is recorded into pages (see Recording.h); text is
// laid out with the injected metrics.
//
// Lines: the current line has a top (`lineTop`) and the height of the
// current font; its baseline is the top plus the font's ascent. Cells (tab
// stops) of the current line are defined before it is printed.
#include "platform/report/Recording.h"

#include <QMarginsF>
#include <QPageSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace report {

enum class Orientation { Portrait, Landscape };

// Drawing steps a report run keeps in memory (some 20 MB) before its pages
// go to a temporary file.
inline constexpr size_t kSpillAfterOps = 100000;

// Lines around a cell.
enum Side : unsigned { NoSides = 0, SideLeft = 1, SideRight = 2, SideTop = 4, SideBottom = 8,
                       AllSides = 15 };

// A text that does not fit its cell or box is printed smaller, by half
// points down to this size, and only then cut from its end.
inline constexpr double kSmallestFittedSize = 5;

// Whether a text is a figure: an amount, a count, a rate or a date, digits
// with their separators and signs, perhaps a currency after them. Cutting a
// figure would print another value, so a figure is made as small as it must
// be instead.
bool isFigure(const QString& text);

// How one side of a cell is drawn by `tab` with overrides.
enum class SideMode { Own, None, Thin };

struct Cell
{
    double left = 0;               // absolute position in mm
    double width = 0;
    Align align = Align::Left;
    double margin = 0;             // inner text margin, mm
    unsigned sides = NoSides;
    int shade = 0;                 // percent of the brush colour
};

class Canvas
{
public:
    explicit Canvas(std::shared_ptr<TextMetrics> metrics);

    const TextMetrics& metrics() const { return *m_metrics; }
    std::shared_ptr<TextMetrics> metricsPtr() const { return m_metrics; }

    // ---- page set-up (takes effect on the next page started) ----
    // The paper in portrait, in mm (A4 unless a printer says otherwise).
    void setPaperSize(const QSizeF& portraitMm);
    QSizeF paperSize() const { return m_paper; }
    // The strips at the edges the printer cannot print on (portrait sense).
    void setUnprintable(const QMarginsF& portraitMm);
    void setOrientation(Orientation o);
    Orientation orientation() const { return m_orientation; }
    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_margins.left(); }
    double marginTop() const { return m_margins.top(); }
    double marginRight() const { return m_margins.right(); }
    double marginBottom() const { return m_margins.bottom(); }
    // The whole page in the current orientation.
    double pageWidth() const;
    double pageHeight() const;
    // The unprintable strips at the left and right edge in the current orientation.
    double leftWaste() const;
    double rightWaste() const;
    double topWaste() const;
    double bottomWaste() const;
    // The printable section: the page less the margins.
    double sectionLeft() const { return marginLeft(); }
    double sectionRight() const { return pageWidth() - marginRight(); }
    double sectionTop() const { return marginTop(); }
    double sectionBottom() const { return pageHeight() - marginBottom(); }
    double sectionWidth() const { return sectionRight() - sectionLeft(); }
    // Whether the margins leave a printable area at all.
    bool hasPrintableArea() const;

    // ---- fonts ----
    // Setting the name and size switches bold (and the other styles) off.
    void setFont(const QString& name, double size);
    void setBold(bool on) { m_font.bold = on; }
    void setItalic(bool on) { m_font.italic = on; }
    void setUnderline(bool on) { m_font.underline = on; }
    void setStrikeOut(bool on) { m_font.strikeOut = on; }
    void setFontColor(const QColor& c) { m_font.color = c; }
    void setFontRotation(int degrees);   // 0, 90 or 180
    const FontSpec& font() const { return m_font; }
    void setFontSpec(const FontSpec& f) { m_font = f; }
    double textWidth(const QString& text) const;
    double fontAscent() const;
    double fontDescent() const;
    double lineHeight() const;

    // ---- pens and brushes ----
    // Width in hundredths of an inch; 0 is the thinnest line of the device.
    void setPen(const QColor& color, Qt::PenStyle style, int widthHundredths, bool xorMode = false);
    void setPenWidth(int widthHundredths);
    void setPenThinnest() { m_pen.width = 0; }
    void doublePenWidth() { m_pen.width = m_pen.width > 0 ? 2 * m_pen.width : 2 * kHundredth; }
    void setPenColor(const QColor& c) { m_pen.color = c; }
    void setPenStyle(Qt::PenStyle s) { m_pen.style = s; }
    const PenSpec& pen() const { return m_pen; }
    void setPenSpec(const PenSpec& p) { m_pen = p; }
    void setBrush(const QColor& color, Qt::BrushStyle style = Qt::SolidPattern);
    const BrushSpec& brush() const { return m_brush; }
    void setBrushSpec(const BrushSpec& b) { m_brush = b; }

    // ---- cells ----
    void clearTabs();
    // A cell at `left` (mm, absolute), or right after the previous cell when
    // left is negative. Margin in hundredths of an inch.
    void setTab(double left, Align align, double width, double marginHundredths,
                unsigned sides = NoSides, int shade = 0);
    const std::vector<Cell>& tabs() const { return m_tabs; }
    void saveTabs();
    // Restores the cells last saved; false when nothing is saved.
    bool restoreTabs();
    // Back to the first cell of the same line.
    void resetTab() { m_tabIndex = 0; }
    int tabIndex() const { return m_tabIndex; }
    // Moves to the next cell drawing its lines and shade; each side either the
    // cell's own, none, or a line of width 1; the shade the cell's or the given one.
    // Returns the cell, or nothing when the line has no cells left.
    const Cell* tab(SideMode left = SideMode::Own, SideMode right = SideMode::Own,
                    SideMode top = SideMode::Own, SideMode bottom = SideMode::Own,
                    std::optional<int> shade = std::nullopt);

    // ---- text ----
    // A text in a cell keeps to the cell's inner width as printBetween
    // places it, whichever of these two prints it.
    // Prints a text in the next cell.
    void printFitted(const QString& text);
    // Prints text from the current position; every tab character moves to the
    // next cell (drawing it) and the text after it takes the cell's alignment.
    // A text too wide for its cell may take the room of the cells next to it
    // that this text leaves empty, where no line stands between them: after
    // it when it is left-aligned, before it when right-aligned. An empty cell
    // lends its room to one text only: between a left- and a right-aligned
    // text the left one takes the cells it needs, the right one the rest.
    void print(const QString& text);
    // A text on `baseline` placed between x1 and x2 by its alignment. One
    // that is wider loses its padding blanks; then its font goes down by half
    // points, as far as kSmallestFittedSize, and below that size it is cut
    // from its end, except a figure, which goes on getting smaller until it
    // fits. The current font is kept. Returns the size the text took.
    double printBetween(const QString& text, double x1, double x2, double baseline, Align align);
    // print() followed by newLine().
    void println(const QString& text = QString());
    // A text with its baseline at (x, y), left end at x.
    void printXY(double x, double y, const QString& text);
    // Left end, centre or right end at x, on the current line's baseline.
    void printLeft(const QString& text, double x);
    void printCenter(const QString& text, double x);
    void printRight(const QString& text, double x);
    // Text wrapped at word boundaries between x1 and x2, from the current
    // line down; the lines that do not fit stay on the same page (callers
    // check blockLineCount against linesLeft first).
    void printBlock(const QString& text, double x1, double x2);
    int blockLineCount(const QString& text, double width) const;
    QStringList wrapText(const QString& text, double width) const;
    // The longest start of text that fits `width` (cut character by character).
    QString fitText(const QString& text, double width) const;

    // ---- position ----
    double xPos() const { return m_x; }
    void setXPos(double x) { m_x = x; }
    double lineTop() const { return m_lineTop; }
    void setLineTop(double y) { m_lineTop = y; }
    // The baseline of the current line.
    double yPos() const { return m_lineTop + fontAscent(); }
    void setYPos(double baseline) { m_lineTop = baseline - fontAscent(); }
    void newLine();
    void newLines(int n) { for (int i = 0; i < n; ++i) newLine(); }
    // Whole lines of the current height between the current line and the
    // bottom of the section, counting the current line.
    int linesLeft() const;
    // Moves to the last line of the section (the page footer's line).
    void gotoFooter();
    void home();

    // ---- shapes (mm; drawn with the current pen and brush) ----
    void line(double x1, double y1, double x2, double y2);
    void lines(const std::vector<QLineF>& ls);
    void rectangle(double x1, double y1, double x2, double y2);   // framed and filled
    void frameRect(double x1, double y1, double x2, double y2);   // pen only
    void fillRect(double x1, double y1, double x2, double y2);    // brush only
    void roundRect(double x1, double y1, double x2, double y2, double rx, double ry);
    void ellipse(double x1, double y1, double x2, double y2);
    void image(const QRectF& rect, const QImage& img);
    // A bar of a bar code: a filled black rectangle without outline.
    void bar(double x, double y, double width, double height);

    // ---- pages ----
    // Starts the first page if none is started yet (the run driver does it).
    void beginPage();
    void newPage();
    int currentPage() const { return m_recording.pageCount(); }
    // Markers filled in at playback.
    static QString pageNumberMacro() { return kPageNumberMacro; }
    static QString pageCountMacro() { return kPageCountMacro; }

    // ---- status ----
    // A format with %p (the page), %0 and %1 (the status arguments).
    void setStatusFormat(const QString& format) { m_statusFormat = format; emitStatus(); }
    void setStatusArgs(const QString& a0, const QString& a1 = QString()) { m_status0 = a0; m_status1 = a1; }
    QString statusText() const;
    // Called whenever the status text may have changed (the status window).
    std::function<void(const QString&)> onStatus;

    // Once the pages recorded hold more than `ops` drawing steps, every
    // finished page goes to a temporary file (see PageList::spill). Off unless set.
    void setSpillAfter(size_t ops) { m_spillAfter = ops; }

    const Recording& recording() const { return m_recording; }
    Recording takeRecording();
    // Ops recorded on the current page (0 before a page is started).
    size_t opsOnPage() const;

    static constexpr double kHundredth = 0.254;   // mm in a hundredth of an inch

private:
    Page& page();
    void addText(double x, double y, const QString& text, Align align);
    void addText(double x, double y, const QString& text, Align align, double width);
    void drawCellFrame(const Cell& c, unsigned sides, int shade);
    void printInCell(const Cell& c, const QString& text);
    void printInCell(const Cell& c, const QString& text, double x1, double x2);
    void emitStatus() const;

    std::shared_ptr<TextMetrics> m_metrics;
    QSizeF m_paper{210, 297};
    QMarginsF m_waste;
    Orientation m_orientation = Orientation::Portrait;
    QMarginsF m_margins;
    FontSpec m_font;
    PenSpec m_pen;
    BrushSpec m_brush;
    std::vector<Cell> m_tabs;
    std::vector<std::vector<Cell>> m_savedTabs;
    int m_tabIndex = 0;
    double m_x = 0;
    double m_lineTop = 0;
    QString m_statusFormat;
    QString m_status0, m_status1;
    Recording m_recording;
    size_t m_spillAfter = SIZE_MAX;
    size_t m_opsRecorded = 0;          // on the pages before the current one
};

} // namespace report

/*
 * Records report drawing into a list of pages instead of painting: each call appends a text, line,
 * shape or image op to the current page, and page() starts a page on first use. The position is a
 * line top plus an x, with cells used one per tab() call and reset by newLine, home and
 * gotoFooter. Text too wide for its room is shrunk and cut by printBetween, and print() lets it
 * borrow empty neighbouring cells. Widths come from the injected TextMetrics.
 */
#include "platform/report/Canvas.h"
#include "platform/report/Tolerance.h"
#include "platform/report/TextWrap.h"

#include <QRegularExpression>
#include <cmath>

namespace report {

Canvas::Canvas(std::shared_ptr<TextMetrics> metrics) : m_metrics(std::move(metrics)) {}

// ---- page set-up ----

void Canvas::setPaperSize(const QSizeF& portraitMm) { m_paper = portraitMm; }
void Canvas::setUnprintable(const QMarginsF& portraitMm) { m_waste = portraitMm; }
void Canvas::setOrientation(Orientation o) { m_orientation = o; }

void Canvas::setMargins(double left, double top, double right, double bottom)
{
    m_margins = QMarginsF(left, top, right, bottom);
}

double Canvas::pageWidth() const
{
    return m_orientation == Orientation::Portrait ? m_paper.width() : m_paper.height();
}

double Canvas::pageHeight() const
{
    return m_orientation == Orientation::Portrait ? m_paper.height() : m_paper.width();
}

// A landscape page is the portrait one turned a quarter counter-clockwise:
// its left edge is the portrait's top.
double Canvas::leftWaste() const
{
    return m_orientation == Orientation::Portrait ? m_waste.left() : m_waste.top();
}
double Canvas::rightWaste() const
{
    return m_orientation == Orientation::Portrait ? m_waste.right() : m_waste.bottom();
}
double Canvas::topWaste() const
{
    return m_orientation == Orientation::Portrait ? m_waste.top() : m_waste.right();
}
double Canvas::bottomWaste() const
{
    return m_orientation == Orientation::Portrait ? m_waste.bottom() : m_waste.left();
}

bool Canvas::hasPrintableArea() const
{
    // Half a millimetre is the least width and height counted as printable; margins that overlap
    // or leave less make this false.
    return sectionRight() - sectionLeft() > 0.5 && sectionBottom() - sectionTop() > 0.5;
}

// ---- fonts ----

void Canvas::setFont(const QString& name, double size)
{
    // Only colour and rotation survive a font change; every other FontSpec field returns to its
    // default, which is how bold and the other styles go off.
    const QColor color = m_font.color;
    const int rotation = m_font.rotation;
    m_font = FontSpec{};
    m_font.name = name;
    m_font.size = size;
    m_font.color = color;
    m_font.rotation = rotation;
}

void Canvas::setFontRotation(int degrees)
{
    // Folds any angle into 0..359, negatives too: -90 gives ((-90 % 360) + 360) % 360 = 270, and
    // 450 gives 90.
    m_font.rotation = ((degrees % 360) + 360) % 360;
}

double Canvas::textWidth(const QString& text) const { return m_metrics->width(m_font, text); }
double Canvas::fontAscent() const { return m_metrics->ascent(m_font); }
double Canvas::fontDescent() const { return m_metrics->descent(m_font); }
double Canvas::lineHeight() const { return m_metrics->lineHeight(m_font); }

// ---- pens and brushes ----

void Canvas::setPen(const QColor& color, Qt::PenStyle style, int widthHundredths, bool xorMode)
{
    m_pen.color = color;
    m_pen.style = style;
    m_pen.width = widthHundredths * kHundredth;
    m_pen.xorMode = xorMode;
}

void Canvas::setPenWidth(int widthHundredths) { m_pen.width = widthHundredths * kHundredth; }

void Canvas::setBrush(const QColor& color, Qt::BrushStyle style)
{
    m_brush.color = color;
    m_brush.style = style;
}

// ---- cells ----

void Canvas::clearTabs()
{
    m_tabs.clear();
    m_tabIndex = 0;
}

void Canvas::setTab(double left, Align align, double width, double marginHundredths, unsigned sides, int shade)
{
    Cell c;
    // A negative left chains the cell to the right edge of the last one, or to the section's left
    // edge for the first cell.
    if (left < 0)
        c.left = m_tabs.empty() ? sectionLeft() : m_tabs.back().left + m_tabs.back().width;
    else
        c.left = left;
    c.width = width;
    c.align = align;
    c.margin = marginHundredths * kHundredth;
    c.sides = sides;
    c.shade = shade;
    m_tabs.push_back(c);
}

void Canvas::saveTabs() { m_savedTabs.push_back(m_tabs); }

bool Canvas::restoreTabs()
{
    if (m_savedTabs.empty())
        return false;
    m_tabs = std::move(m_savedTabs.back());
    m_savedTabs.pop_back();
    m_tabIndex = 0;
    return true;
}

const Cell* Canvas::tab(SideMode left, SideMode right, SideMode top, SideMode bottom, std::optional<int> shade)
{
    if (m_tabIndex >= int(m_tabs.size()))
        return nullptr;
    const Cell& c = m_tabs[m_tabIndex++];
    const int sh = shade.value_or(c.shade);
    const double y1 = m_lineTop, y2 = m_lineTop + lineHeight();
    const double x1 = c.left, x2 = c.left + c.width;
    if (sh > 0) {
        // The shade mixes the brush colour with white: 30 % of a pure red brush gives each channel
        // 1 - 0.3 + 0.3·c, so red 1, green and blue 0.7.
        const double p = std::clamp(sh, 0, 100) / 100.0;
        const QColor b = m_brush.color;
        ShapeOp s;
        s.kind = ShapeOp::Rect;
        s.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        s.framed = false;
        s.filled = true;
        s.brush.color = QColor::fromRgbF(1 - p + p * b.redF(), 1 - p + p * b.greenF(), 1 - p + p * b.blueF());
        page().ops.emplace_back(std::move(s));
    }
    const struct { SideMode mode; unsigned flag; QLineF l; } sides[] = {
        {left, SideLeft, QLineF(x1, y1, x1, y2)},
        {right, SideRight, QLineF(x2, y1, x2, y2)},
        {top, SideTop, QLineF(x1, y1, x2, y1)},
        {bottom, SideBottom, QLineF(x1, y2, x2, y2)},
    };
    for (const auto& s : sides) {
        // None skips a side, Own draws it only where the cell's sides flags have it, and Thin
        // always draws it one hundredth of an inch wide.
        if (s.mode == SideMode::None || (s.mode == SideMode::Own && !(c.sides & s.flag)))
            continue;
        PenSpec p = m_pen;
        if (s.mode == SideMode::Thin)
            p.width = kHundredth;
        page().ops.emplace_back(LineOp{s.l.p1(), s.l.p2(), p});
    }
    m_x = x2;
    return &c;
}

// ---- text ----

QString Canvas::fitText(const QString& text, double width) const
{
    if (textWidth(text) <= width + 1e-9)
        return text;
    // Cut from the end; a binary search finds the same length as cutting one
    // character at a time, because widths only grow with the length.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // lo always fits and hi bounds the answer; rounding mid up keeps lo = mid from looping
        // when hi = lo + 1.
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(text.left(mid)) <= width + 1e-9)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

void Canvas::addText(double x, double y, const QString& text, Align align)
{
    // Width is measured only where the position must be shifted; left-aligned and rotated texts
    // are anchored at x as they are.
    const bool placed = align == Align::Left || m_font.rotation != 0;
    addText(x, y, text, align, placed ? 0 : textWidth(text));
}

void Canvas::addText(double x, double y, const QString& text, Align align, double width)
{
    if (text.isEmpty())
        return;
    TextOp t;
    t.y = y;
    t.text = text;
    t.font = m_font;
    const bool macros = text.contains(kPageNumberMacro) || text.contains(kPageCountMacro);
    // Texts with page macros or rotation carry their alignment in the op, anchored at x; others
    // get their left end here, e.g. right-aligned at x = 100 with width 30 starts at 70.
    if (align == Align::Left || macros || m_font.rotation != 0) {
        t.x = x;
        t.align = align;
    } else {
        t.x = align == Align::Right ? x - width : x - width / 2;
    }
    page().ops.emplace_back(std::move(t));
}

// Matches a digit among blanks (no-break too), plus and minus signs (also U+2212), dots, commas,
// colons, slashes, percent signs and brackets, optionally followed by "zł" or three capitals; "1
// 234,56 EUR" matches, "12a" does not.
bool isFigure(const QString& text)
{
    // Digits among separators, signs and brackets ("--- 1 234,56 ---"), a
    // currency code or "zł" after them.
    static const QRegularExpression figure(
        QString::fromUtf8("^[\\s\\x{00A0}+\\-\\x{2212}.,:/%()]*\\d[\\d\\s\\x{00A0}+\\-\\x{2212}.,:/%()]*"
                          "(?:(?:zł|[A-Z]{3})[\\s\\x{00A0}\\-]*)?$"));
    return figure.match(text).hasMatch();
}

double Canvas::printBetween(const QString& text, double x1, double x2, double baseline, Align align)
{
    const FontSpec full = m_font;
    const double anchor = align == Align::Left ? x1 : align == Align::Right ? x2 : (x1 + x2) / 2;
    // The page macros are filled in at playback: their width is not known here.
    if (text.isEmpty() || text.contains(kPageNumberMacro) || text.contains(kPageCountMacro) || m_font.rotation != 0) {
        addText(anchor, baseline, text, align);
        return full.size;
    }
    const double room = std::max(0.0, x2 - x1);
    QString s = text;
    double w = textWidth(s);
    // kSlack lets a text overrun its room a little; past that, padding blanks go first, and only
    // then does the size shrink.
    if (w > room + kSlack) {
        s = text.trimmed();
        w = textWidth(s);
    }
    if (w > room + kSlack && !s.isEmpty()) {
        const bool figure = isFigure(s);
        FontSpec f = full;
        const auto fitsAt = [&](double size) {
            f.size = size;
            return m_metrics->width(f, s) <= room + kSlack;
        };
        // Widths grow about in proportion to the size: start where the
        // proportion points and settle on the largest half point that fits.
        constexpr double kStep = 0.5;
        // The first guess scales the size by room/w, rounded down to a half point: 10 pt text 50
        // mm wide in 40 mm gives floor(2·10·40/50)/2 = 8, kept between 0.5 and half a point under
        // full.
        double size = std::clamp(std::floor(2 * full.size * room / w) / 2, kStep, std::max(kStep, full.size - kStep));
        // Step down until it fits or hits half a point, then up while the next half point fits and
        // stays below full, so non-proportional metrics still end on the largest fitting size.
        while (size > kStep && !fitsAt(size))
            size -= kStep;
        while (size + kStep < full.size && fitsAt(size + kStep))
            size += kStep;
        // A non-figure stops at kSmallestFittedSize (or its own smaller size) and is cut by
        // fitText instead; a figure keeps the size found, down to half a point.
        if (!figure)
            size = std::max(size, std::min(full.size, kSmallestFittedSize));
        f.size = size;
        // The fitted font is set only for the measuring and addText below; full is restored
        // afterwards and the size used is returned.
        m_font = f;
        if (!figure)
            s = fitText(s, room);
        w = textWidth(s);
    }
    addText(anchor, baseline, s, align, w);
    const double size = m_font.size;
    m_font = full;
    return size;
}

void Canvas::printInCell(const Cell& c, const QString& text, double x1, double x2)
{
    printBetween(text, x1, x2, yPos(), c.align);
    // x moves to the cell's right edge, not the text's end; with borrowed room the text may reach
    // past it.
    m_x = c.left + c.width;
}

void Canvas::printInCell(const Cell& c, const QString& text)
{
    printInCell(c, text, c.left + c.margin, c.left + c.width - c.margin);
}

void Canvas::printFitted(const QString& text)
{
    if (const Cell* c = tab())
        printInCell(*c, text);
    else
        printLeft(text, m_x);
}

void Canvas::print(const QString& text)
{
    // parts[0] is the text before the first tab and goes left-aligned from the current x; each
    // later part takes the next cell.
    const QStringList parts = text.split(QLatin1Char('\t'));
    const int n = int(parts.size());
    // parts[p] for p >= 1 goes into the cell first + p - 1.
    const int first = m_tabIndex;
    const auto hasCell = [&](int p) { return p >= 1 && first + p - 1 < int(m_tabs.size()); };
    const auto cellOf = [&](int p) -> const Cell& { return m_tabs[size_t(first + p - 1)]; };
    const auto innerLeft = [&](int p) { return cellOf(p).left + cellOf(p).margin; };
    const auto innerRight = [&](int p) { return cellOf(p).left + cellOf(p).width - cellOf(p).margin; };
    // Whether the cells of parts p and p + 1 touch with no line between them.
    const auto open = [&](int p) {
        const Cell& l = cellOf(p);
        const Cell& r = cellOf(p + 1);
        // Two cells count as open only when neither flags a line on the shared side and they touch
        // within 1e-6 mm.
        return !(l.sides & SideRight) && !(r.sides & SideLeft) && std::abs(l.left + l.width - r.left) < 1e-6;
    };
    const auto emptyAndOpen = [&](int p, int towards) {
        return hasCell(p) && parts[p].isEmpty() && open(std::min(p, towards));
    };
    const auto fits = [&](const QString& s, double x1, double x2) {
        // Either form counts, as printBetween drops padding blanks before it shrinks anything.
        return textWidth(s) <= x2 - x1 + kSlack || textWidth(s.trimmed()) <= x2 - x1 + kSlack;
    };

    // Cells this line leaves empty and no line closes off lend their room: a
    // left-aligned text may go on over the empty cells after it, a
    // right-aligned one over the empty cells before it. Each empty cell goes
    // to one text at most: where both claim the same cells, the left text
    // takes those it needs and the right one what is left.
    std::vector<double> x1(size_t(std::max(n, 1))), x2(size_t(std::max(n, 1)));
    std::vector<bool> lent(size_t(std::max(n, 1)), false);
    // Each part starts with its own cell's inner room; the loops stop at the first part with no
    // cell.
    for (int p = 1; p < n && hasCell(p); ++p) {
        x1[size_t(p)] = innerLeft(p);
        x2[size_t(p)] = innerRight(p);
    }
    for (int p = 1; p < n && hasCell(p); ++p) {
        if (parts[p].isEmpty() || cellOf(p).align != Align::Left)
            continue;
        // end runs past the empty open cells after p; "\tTotal amount\t\t\t42" splits into "",
        // "Total amount", "", "" and "42", so with open cells end stops at 4 for part 1.
        int end = p + 1;
        while (end < n && emptyAndOpen(end, end - 1))
            ++end;
        int last = end - 1;   // the last cell lent
        // With a right-aligned text after the empty run, the left text takes only the cells it
        // needs: if "Total amount" fits across cells 1 and 2, cell 3 stays free for "42".
        const bool shared = end > p + 1 && end < n && hasCell(end) && !parts[end].isEmpty()
                            && cellOf(end).align == Align::Right && open(end - 1);
        if (shared) {
            last = p;
            while (last < end - 1 && !fits(parts[p], x1[size_t(p)], innerRight(last)))
                ++last;
        }
        x2[size_t(p)] = innerRight(last);
        for (int q = p + 1; q <= last; ++q)
            lent[size_t(q)] = true;
    }
    for (int p = 1; p < n && hasCell(p); ++p) {
        if (parts[p].isEmpty() || cellOf(p).align != Align::Right)
            continue;
        int from = p;
        // A right-aligned text reaches left over empty open cells not yet lent; in the example
        // "42" gains cell 3 and stops at the lent cell 2.
        while (from - 1 >= 1 && !lent[size_t(from - 1)] && emptyAndOpen(from - 1, from))
            --from;
        x1[size_t(p)] = innerLeft(from);
    }

    // tab() walks the same cells in order and draws their lines, so part i gets x1[i]..x2[i];
    // parts past the last cell print from the current x.
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            if (const Cell* c = tab()) {
                printInCell(*c, parts[i], x1[size_t(i)], x2[size_t(i)]);
                continue;
            }
        }
        printLeft(parts[i], m_x);
    }
}

void Canvas::println(const QString& text)
{
    print(text);
    newLine();
}

void Canvas::printXY(double x, double y, const QString& text) { addText(x, y, text, Align::Left); }

void Canvas::printLeft(const QString& text, double x)
{
    addText(x, yPos(), text, Align::Left);
    // x moves to the text's end; printCenter moves it to the right end of the centred text,
    // printRight leaves it at x.
    m_x = x + textWidth(text);
}

void Canvas::printCenter(const QString& text, double x)
{
    addText(x, yPos(), text, Align::Center);
    m_x = x + textWidth(text) / 2;
}

void Canvas::printRight(const QString& text, double x)
{
    addText(x, yPos(), text, Align::Right);
    m_x = x;
}

QStringList Canvas::wrapText(const QString& text, double width) const
{
    return WrapText(text, width, [this](const QString& s) { return textWidth(s); });
}

int Canvas::blockLineCount(const QString& text, double width) const
{
    return text.isEmpty() ? 0 : int(wrapText(text, width).size());
}

void Canvas::printBlock(const QString& text, double x1, double x2)
{
    // Each wrapped line is followed by newLine, so the position ends below the block; no page is
    // started.
    if (text.isEmpty())
        return;
    const QStringList ls = wrapText(text, x2 - x1);
    for (const QString& l : ls) {
        addText(x1, yPos(), l, Align::Left);
        newLine();
    }
}

// ---- position ----

void Canvas::newLine()
{
    // Steps by the current font's height, so a font change before newLine changes the spacing.
    m_lineTop += lineHeight();
    m_x = sectionLeft();
    m_tabIndex = 0;
}

int Canvas::linesLeft() const
{
    const double lh = lineHeight();
    if (lh <= 0)
        return 0;
    const double n = std::floor((sectionBottom() - m_lineTop) / lh + 1e-9);
    return n > 0 ? int(n) : 0;
}

void Canvas::gotoFooter()
{
    m_lineTop = sectionBottom() - lineHeight();
    m_x = sectionLeft();
    m_tabIndex = 0;
}

void Canvas::home()
{
    m_lineTop = sectionTop();
    m_x = sectionLeft();
    m_tabIndex = 0;
}

// ---- shapes ----

void Canvas::line(double x1, double y1, double x2, double y2)
{
    page().ops.emplace_back(LineOp{QPointF(x1, y1), QPointF(x2, y2), m_pen});
}

void Canvas::lines(const std::vector<QLineF>& ls)
{
    for (const QLineF& l : ls)
        page().ops.emplace_back(LineOp{l.p1(), l.p2(), m_pen});
}

static QRectF normalRect(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
}

void Canvas::rectangle(double x1, double y1, double x2, double y2)
{
    ShapeOp s;
    s.rect = normalRect(x1, y1, x2, y2);
    s.pen = m_pen;
    s.filled = m_brush.style != Qt::NoBrush;
    s.brush = m_brush;
    page().ops.emplace_back(std::move(s));
}

void Canvas::frameRect(double x1, double y1, double x2, double y2)
{
    ShapeOp s;
    s.rect = normalRect(x1, y1, x2, y2);
    s.pen = m_pen;
    page().ops.emplace_back(std::move(s));
}

void Canvas::fillRect(double x1, double y1, double x2, double y2)
{
    ShapeOp s;
    s.rect = normalRect(x1, y1, x2, y2);
    s.framed = false;
    s.filled = true;
    s.brush = m_brush;
    page().ops.emplace_back(std::move(s));
}

void Canvas::roundRect(double x1, double y1, double x2, double y2, double rx, double ry)
{
    ShapeOp s;
    s.kind = ShapeOp::RoundRect;
    s.rect = normalRect(x1, y1, x2, y2);
    s.rx = rx;
    s.ry = ry;
    s.pen = m_pen;
    s.filled = m_brush.style != Qt::NoBrush;
    s.brush = m_brush;
    page().ops.emplace_back(std::move(s));
}

void Canvas::ellipse(double x1, double y1, double x2, double y2)
{
    ShapeOp s;
    s.kind = ShapeOp::Ellipse;
    s.rect = normalRect(x1, y1, x2, y2);
    s.pen = m_pen;
    s.filled = m_brush.style != Qt::NoBrush;
    s.brush = m_brush;
    page().ops.emplace_back(std::move(s));
}

void Canvas::image(const QRectF& rect, const QImage& img)
{
    if (img.isNull())
        return;
    page().ops.emplace_back(ImageOp{rect, img});
}

void Canvas::bar(double x, double y, double width, double height)
{
    ShapeOp s;
    // Unlike the other shapes, bar takes a corner plus width and height, and is solid black
    // whatever the brush.
    s.rect = QRectF(x, y, width, height);
    s.framed = false;
    s.filled = true;
    s.brush = BrushSpec{Qt::black, Qt::SolidPattern};
    page().ops.emplace_back(std::move(s));
}

// ---- pages ----

Page& Canvas::page()
{
    if (m_recording.pages.empty())
        beginPage();
    return m_recording.pages.back();
}

void Canvas::beginPage()
{
    Page p;
    p.size = QSizeF(pageWidth(), pageHeight());
    p.landscape = m_orientation == Orientation::Landscape;
    // Pages of a report look alike: room for as many ops as the last one
    // saves growing the list op by op.
    if (!m_recording.pages.empty()) {
        // The previous page is finished, so its ops join the running count; past the spill limit
        // the page list spills once per recording.
        const size_t last = m_recording.pages.back().ops.size();
        p.ops.reserve(last + 16);
        m_opsRecorded += last;
        if (m_opsRecorded > m_spillAfter && !m_recording.pages.spilled())
            m_recording.pages.spill();
    }
    m_recording.pages.push_back(std::move(p));
    // Each new page starts at the section's top-left and reports its number through onStatus.
    home();
    emitStatus();
}

void Canvas::newPage() { beginPage(); }

size_t Canvas::opsOnPage() const
{
    return m_recording.pages.empty() ? 0 : m_recording.pages.back().ops.size();
}

Recording Canvas::takeRecording()
{
    Recording r = std::move(m_recording);
    m_recording = Recording{};
    m_opsRecorded = 0;
    return r;
}

// ---- status ----

QString Canvas::statusText() const
{
    QString s = m_statusFormat;
    // %p becomes the number of pages so far, which is the current page; %0 and %1 then take the
    // stored arguments, in that order.
    s.replace(QLatin1String("%p"), QString::number(currentPage()));
    s.replace(QLatin1String("%0"), m_status0);
    s.replace(QLatin1String("%1"), m_status1);
    return s;
}

void Canvas::emitStatus() const
{
    if (onStatus)
        onStatus(statusText());
}

} // namespace report

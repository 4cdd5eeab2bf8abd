#include "platform/report/Playback.h"
#include "platform/report/Tolerance.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <tuple>

namespace report {

std::vector<QLineF> joinLines(std::vector<QLineF> ls)
{
    struct Span { bool vertical; double at, from, to; };
    std::vector<Span> spans;
    std::vector<QLineF> out;
    spans.reserve(ls.size());
    for (const QLineF& l : ls) {
        if (l.y1() == l.y2() && l.x1() != l.x2())
            spans.push_back({false, l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
        else if (l.x1() == l.x2() && l.y1() != l.y2())
            spans.push_back({true, l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
        else
            out.push_back(l);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return std::tie(a.vertical, a.at, a.from) < std::tie(b.vertical, b.at, b.from);
    });
    constexpr double kTouch = 1e-6;   // far below a dot of any device
    for (size_t i = 0; i < spans.size();) {
        Span s = spans[i++];
        while (i < spans.size() && spans[i].vertical == s.vertical && spans[i].at == s.at
               && spans[i].from <= s.to + kTouch) {
            s.to = std::max(s.to, spans[i].to);
            ++i;
        }
        out.push_back(s.vertical ? QLineF(s.at, s.from, s.at, s.to) : QLineF(s.from, s.at, s.to, s.at));
    }
    return out;
}

namespace {

class Player
{
public:
    // Everything is drawn in units of the measuring resolution, scaled to the
    // device: glyph advances are then the ones the layout was measured with,
    // whatever the device's resolution.
    Player(QPainter& p, const TextMetrics& m, double dpi, QPointF origin)
        : m_p(p), m_m(m), m_k(kMeasureDpi / kMmPerInch), m_origin(origin),
          m_fontScale(double(kMeasureDpi) / p.device()->logicalDpiY())
    {
        m_p.scale(dpi / kMeasureDpi, dpi / kMeasureDpi);
    }

    QPointF pt(QPointF mm) const { return (mm - m_origin) * m_k; }
    QRectF rect(const QRectF& mm) const { return QRectF(pt(mm.topLeft()), mm.size() * m_k); }

    QPen qpen(const PenSpec& s) const
    {
        QPen pen(s.color, s.width * m_k, s.style, Qt::SquareCap, Qt::MiterJoin);
        if (s.width <= 0)
            pen.setWidth(0);
        return pen;
    }

    void setPen(const PenSpec& s)
    {
        if (m_havePen && s == m_pen)
            return;
        m_p.setPen(qpen(s));
        m_p.setCompositionMode(s.xorMode ? QPainter::RasterOp_SourceXorDestination
                                         : QPainter::CompositionMode_SourceOver);
        m_pen = s;
        m_havePen = true;
    }

    // Lines are gathered and drawn in one call per pen; a text never hides a
    // line, so only a filled shape or picture makes them go out first.
    void queue(const LineOp& l)
    {
        for (auto& [pen, ls] : m_pending)
            if (pen == l.pen) {
                ls.push_back(QLineF(pt(l.from), pt(l.to)));
                return;
            }
        m_pending.push_back({l.pen, {QLineF(pt(l.from), pt(l.to))}});
    }

    void flushLines()
    {
        for (auto& [pen, ls] : m_pending) {
            // Cell frames draw every shared edge twice and a column's edge
            // once per line; drawn as one line each they look the same and
            // make a much shorter page for a file or printer. Not for dashes
            // (their pattern restarts) nor for inverting pens.
            if (pen.style == Qt::SolidLine && !pen.xorMode)
                ls = joinLines(std::move(ls));
            setPen(pen);
            m_p.drawLines(ls.data(), int(ls.size()));
        }
        m_pending.clear();
    }

    void text(const TextOp& t, int pageNo, int count)
    {
        if (!m_haveFont || !(t.font.sameFace(m_font) && t.font.underline == m_font.underline
                             && t.font.strikeOut == m_font.strikeOut)) {
            QFont f = qfontFor(t.font);
            f.setPointSizeF(t.font.size * m_fontScale);
            m_p.setFont(f);
            m_font = t.font;
            m_haveFont = true;
        }
        QString s = resolveMacros(t.text, pageNo, count);
        const QColor c = t.font.color;
        if (!m_havePen || m_pen.color != c || m_pen.xorMode) {
            PenSpec ps;
            ps.color = c;
            setPen(ps);
        }
        if (t.font.rotation == 0) {
            double x = t.align == Align::Left ? t.x : resolvedLeft(t, m_m, pageNo, count);
            // Amounts come padded with spaces; blank glyphs only lengthen a
            // file or printer page. Under- and struck-out text shows them.
            if (!t.font.underline && !t.font.strikeOut) {
                qsizetype lead = 0, end = s.size();
                while (lead < end && s[lead] == QLatin1Char(' '))
                    ++lead;
                while (end > lead && s[end - 1] == QLatin1Char(' '))
                    --end;
                if (lead == end)
                    return;
                if (lead > 0)
                    x += m_m.width(t.font, s.left(lead));
                if (lead > 0 || end < s.size())
                    s = s.mid(lead, end - lead);
            }
            m_p.drawText(pt(QPointF(x, t.y)), s);
            return;
        }
        double dx = 0;
        if (t.align != Align::Left) {
            const double w = m_m.width(t.font, s);
            dx = t.align == Align::Right ? -w : -w / 2;
        }
        m_p.save();
        m_p.translate(pt(QPointF(t.x, t.y)));
        m_p.rotate(-t.font.rotation);
        m_p.drawText(QPointF(dx * m_k, 0), s);
        m_p.restore();
    }

    void shape(const ShapeOp& s)
    {
        flushLines();
        if (s.framed)
            setPen(s.pen);
        else {
            m_p.setPen(Qt::NoPen);
            m_havePen = false;
        }
        m_p.setBrush(s.filled ? QBrush(s.brush.color, s.brush.style) : QBrush(Qt::NoBrush));
        const QRectF r = rect(s.rect);
        switch (s.kind) {
        case ShapeOp::Rect: m_p.drawRect(r); break;
        case ShapeOp::RoundRect: m_p.drawRoundedRect(r, s.rx * m_k, s.ry * m_k); break;
        case ShapeOp::Ellipse: m_p.drawEllipse(r); break;
        }
        m_p.setBrush(Qt::NoBrush);
    }

    void image(const ImageOp& i)
    {
        flushLines();
        m_p.drawImage(rect(i.rect), i.image);
    }

    void play(const Page& page, int pageNo, int count)
    {
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
        m_p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const Op& op : page.ops) {
            if (const auto* t = std::get_if<TextOp>(&op))
                text(*t, pageNo, count);
            else if (const auto* l = std::get_if<LineOp>(&op))
                queue(*l);
            else if (const auto* s = std::get_if<ShapeOp>(&op))
                shape(*s);
            else if (const auto* i = std::get_if<ImageOp>(&op))
                image(*i);
        }
        flushLines();
    }

private:
    QPainter& m_p;
    const TextMetrics& m_m;
    double m_k;
    QPointF m_origin;
    double m_fontScale;
    PenSpec m_pen;
    bool m_havePen = false;
    FontSpec m_font;
    bool m_haveFont = false;
    std::vector<std::pair<PenSpec, std::vector<QLineF>>> m_pending;
};

QPageLayout layoutOf(const Page& page)
{
    const QSizeF portrait = page.landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The PDF and printer engines take a buffer of megabytes for every page and
// free it again; by default glibc hands each back to the system and the next
// page faults it in anew, which costs more than drawing the page. Freed
// memory is kept for reuse instead (once, for the whole program).
void keepFreedMemory()
{
#if defined(__GLIBC__)
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

// The printer set to a page: size, orientation and the whole paper as the
// painter's area. Not by a page layout: its standard mode would switch full
// page off again, and a printer with hardware margins then moves everything
// by them. Full page goes last; the painter's origin is then the paper's.
QPointF setPrinterPage(QPrinter& printer, const Page& page)
{
    const QSizeF portrait = page.landscape ? page.size.transposed() : page.size;
    printer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setFullPage(true);
    // Should a printer keep a margin all the same, the pages go back by it.
    return printer.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

void playPage(QPainter& painter, const Page& page, int pageNo, int pageCount,
              const TextMetrics& metrics, double dpi, QPointF originMm)
{
    painter.save();
    Player(painter, metrics, dpi, originMm).play(page, pageNo, pageCount);
    painter.restore();
}

bool writePdf(const Recording& rec, const QString& path, const TextMetrics& metrics,
              QString* error, const QString& title)
{
    keepFreedMemory();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Nie można zapisać pliku \"%1\".\r%2").arg(path, file.errorString()));
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setCreator(QStringLiteral("QWIL"));
        if (!title.isEmpty())
            pdf.setTitle(title);
        if (!rec.pages.empty())
            pdf.setPageLayout(layoutOf(rec.pages.front()));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            setError(error, QStringLiteral("Nie można utworzyć pliku PDF \"%1\".").arg(path));
            return false;
        }
        const int count = rec.pageCount();
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                pdf.setPageLayout(layoutOf(rec.pages[i]));
                pdf.newPage();
            }
            playPage(painter, rec.pages[i], i + 1, count, metrics, pdf.resolution());
        }
        painter.end();
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("Nie można zapisać pliku \"%1\".\r%2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QImage renderPage(const Recording& rec, int index, const TextMetrics& metrics, double dpi)
{
    if (index < 0 || index >= rec.pageCount())
        return {};
    const Page& page = rec.pages[index];
    const double k = dpi / kMmPerInch;
    QImage img(QSize(int(std::lround(page.size.width() * k)), int(std::lround(page.size.height() * k))),
               QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / kMmPerInch * 1000.0));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter painter(&img);
    playPage(painter, page, index + 1, rec.pageCount(), metrics, dpi);
    painter.end();
    return img;
}

bool writePng(const Recording& rec, int index, const QString& path, const TextMetrics& metrics,
              double dpi, QString* error)
{
    const QImage img = renderPage(rec, index, metrics, dpi);
    QSaveFile file(path);
    if (img.isNull() || !file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG") || !file.commit()) {
        setError(error, QStringLiteral("Nie można zapisać pliku \"%1\".").arg(path));
        return false;
    }
    return true;
}

bool printRecording(const Recording& rec, QPrinter& printer, const TextMetrics& metrics,
                    QString* error, int from, int to)
{
    const int count = rec.pageCount();
    if (from < 1)
        from = 1;
    if (to < 1 || to > count)
        to = count;
    if (from > to) {
        setError(error, QStringLiteral("Brak stron do wydrukowania."));
        return false;
    }
    keepFreedMemory();
    QPointF origin = setPrinterPage(printer, rec.pages[from - 1]);
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, QStringLiteral("Nie można rozpocząć wydruku na drukarce \"%1\".").arg(printer.printerName()));
        return false;
    }
    const double dpi = printer.resolution();
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            origin = setPrinterPage(printer, rec.pages[i - 1]);
            if (!printer.newPage()) {
                painter.end();
                setError(error, QStringLiteral("Drukarka \"%1\" przerwała wydruk.").arg(printer.printerName()));
                return false;
            }
        }
        playPage(painter, rec.pages[i - 1], i, count, metrics, dpi, origin);
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        setError(error, QStringLiteral("Drukarka \"%1\" zgłosiła błąd wydruku.").arg(printer.printerName()));
        return false;
    }
    return true;
}

} // namespace report

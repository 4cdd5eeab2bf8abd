/*
 * Maps report font names to installed Liberation families and measures text in millimetres at the
 * fixed resolution kMeasureDpi, on a 1×1 image device that no screen or printer affects.
 * RealMetrics keeps one Face per name, size, bold and italic in a hash, and remembers the last one
 * so that runs of the same font skip building the key. Each Face caches per-character advances, so
 * width() adds up cached values. It shapes the whole string only for surrogates and combining
 * marks. One shared instance serves the program.
 */
#include "platform/report/Metrics.h"
#include "platform/report/Tolerance.h"

#include <QFontMetricsF>
#include <QImage>

#include <array>

namespace report {


QString fontFamilyFor(const QString& name)
{
    const QString n = name.trimmed().toLower();
    // "Times New Roman" starts with "times" and goes to Serif; "MS Sans Serif" contains "serif"
    // but also "sans", so it falls through to Sans.
    if (n.startsWith(QLatin1String("times")) || (n.contains(QLatin1String("serif")) && !n.contains(QLatin1String("sans"))))
        return QStringLiteral("Liberation Serif");
    if (n.startsWith(QLatin1String("courier")) || n.contains(QLatin1String("mono")))
        return QStringLiteral("Liberation Mono");
    // Arial, Arial CE, MS Sans Serif and anything unknown.
    return QStringLiteral("Liberation Sans");
}

QFont qfontFor(const FontSpec& spec)
{
    QFont f(fontFamilyFor(spec.name));
    f.setPointSizeF(spec.size);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Without kerning a text is as wide as its characters' advances, which
    // the metrics add up from a table instead of shaping every text.
    f.setKerning(false);
    return f;
}

struct RealMetrics::Face
{
    explicit Face(const QFont& f, const QPaintDevice* d) : fm(f, d)
    {
        // -1 marks a slot not yet measured; advance() takes only values >= 0 as cached.
        latin.fill(-1);
    }
    QFontMetricsF fm;
    std::array<double, 0x250> latin;      // Latin letters with the Polish ones
    QHash<char16_t, double> others;
    double advance(QChar c)
    {
        const char16_t u = c.unicode();
        // Code points below 0x250 use the array slot; any higher one, e.g. U+20AC, goes through
        // the hash.
        double* slot = u < latin.size() ? &latin[u] : nullptr;
        if (slot && *slot >= 0)
            return *slot;
        if (!slot) {
            const auto it = others.constFind(u);
            if (it != others.constEnd())
                return *it;
        }
        const double a = fm.horizontalAdvance(c);
        if (slot)
            *slot = a;
        else
            others.insert(u, a);
        return a;
    }
};

static const QImage& measureDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // Dots per metre are dots per millimetre times 1000, rounded, because QImage stores
        // resolution only per metre.
        const int dpm = qRound(kMeasureDpi / kMmPerInch * 1000.0);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

RealMetrics::RealMetrics() = default;
RealMetrics::~RealMetrics() = default;

const RealMetrics::Face& RealMetrics::face(const FontSpec& f) const
{
    // The key and the check cover only name, size, bold and italic, so specs that differ only in
    // underline, strike-out, colour or rotation share one Face.
    if (m_last && m_lastSpec.sameFace(f))
        return *m_last;
    const QString key = f.name + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|')
                        + QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-');
    auto it = m_faces.find(key);
    if (it == m_faces.end())
        it = m_faces.insert(key, std::make_shared<Face>(qfontFor(f), &measureDevice()));
    // The pointer stays valid across later inserts because each Face lives in its own shared_ptr,
    // and the hash never removes one.
    m_last = it->get();
    m_lastSpec = f;
    return *m_last;
}

static double toMm(double px) { return px * kMmPerInch / kMeasureDpi; }

double RealMetrics::width(const FontSpec& f, const QString& text) const
{
    // The cast lets advance() fill its cache, since face() hands out a const Face.
    auto& fc = const_cast<Face&>(face(f));
    double w = 0;
    for (const QChar c : text) {
        // Surrogate pairs and combining marks need the shaper.
        if (c.isSurrogate() || c.isMark())
            return toMm(fc.fm.horizontalAdvance(text));
        // Advances are summed in device pixels and converted once at the end, so there is a single
        // rounding step.
        w += fc.advance(c);
    }
    return toMm(w);
}

double RealMetrics::ascent(const FontSpec& f) const { return toMm(face(f).fm.ascent()); }
double RealMetrics::descent(const FontSpec& f) const { return toMm(face(f).fm.descent()); }
double RealMetrics::lineHeight(const FontSpec& f) const { return toMm(face(f).fm.lineSpacing()); }

std::shared_ptr<TextMetrics> realMetrics()
{
    static const std::shared_ptr<TextMetrics> m = std::make_shared<RealMetrics>();
    return m;
}

} // namespace report

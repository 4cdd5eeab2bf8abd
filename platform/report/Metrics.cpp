#include "platform/report/Metrics.h"

#include <QFontMetricsF>
#include <QImage>

namespace report {

namespace {
// The resolution text is measured at; fine enough that rounding to device
// pixels never shows.
constexpr int kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;
}

QString fontFamilyFor(const QString& name)
{
    const QString n = name.trimmed().toLower();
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
    return f;
}

struct RealMetrics::Face
{
    explicit Face(const QFont& f, const QPaintDevice* d) : fm(f, d) {}
    QFontMetricsF fm;
    QHash<QString, double> widths;   // reports repeat the same texts a lot
};

static const QImage& measureDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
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
    if (m_last && m_lastSpec.sameFace(f))
        return *m_last;
    const QString key = f.name + QLatin1Char('|') + QString::number(f.size) + QLatin1Char('|')
                        + QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-');
    auto it = m_faces.find(key);
    if (it == m_faces.end())
        it = m_faces.insert(key, std::make_shared<Face>(qfontFor(f), &measureDevice()));
    m_last = it->get();
    m_lastSpec = f;
    return *m_last;
}

static double toMm(double px) { return px * kMmPerInch / kMeasureDpi; }

double RealMetrics::width(const FontSpec& f, const QString& text) const
{
    auto& fc = const_cast<Face&>(face(f));
    if (text.size() > 64)
        return toMm(fc.fm.horizontalAdvance(text));
    auto it = fc.widths.constFind(text);
    if (it != fc.widths.constEnd())
        return *it;
    const double w = toMm(fc.fm.horizontalAdvance(text));
    if (fc.widths.size() < 20000)
        fc.widths.insert(text, w);
    return w;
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

#pragma once
// Fonts of the report canvas and the text metrics that lay text out on it.
// Every length is in millimetres; font sizes are in points.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <memory>

namespace report {

struct FontSpec
{
    QString name = QStringLiteral("Arial CE");   // the name the report asked for
    double size = 10;                            // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    int rotation = 0;                            // 0, 90 or 180 degrees, counter-clockwise

    bool sameFace(const FontSpec& o) const
    {
        return name == o.name && size == o.size && bold == o.bold && italic == o.italic;
    }
    bool operator==(const FontSpec&) const = default;
};

// The installed family that stands for a font name of the reports and
// layouts: the Windows names map to the metric-compatible Liberation fonts.
QString fontFamilyFor(const QString& name);

// A QFont of `spec` sized in points, unhinted so that its advances scale
// linearly with the resolution it is drawn at.
QFont qfontFor(const FontSpec& spec);

// Where the canvas measures text. Both the layout and every back end use the
// same metrics, so a page looks the same in the preview, on paper and in a file.
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    virtual double width(const FontSpec& f, const QString& text) const = 0;
    virtual double ascent(const FontSpec& f) const = 0;
    virtual double descent(const FontSpec& f) const = 0;
    // The distance from one line's top to the next line's top.
    virtual double lineHeight(const FontSpec& f) const = 0;
};

// Fixed metrics for tests, chosen so that positions are computed by hand:
// every character is 0.2 x size mm wide, the ascent is 0.3 x size, the descent
// 0.1 x size and a line 0.5 x size mm high (8 pt: 1.6 mm a character, 4 mm a line).
class FakeMetrics : public TextMetrics
{
public:
    double width(const FontSpec& f, const QString& text) const override { return 0.2 * f.size * text.size(); }
    double ascent(const FontSpec& f) const override { return 0.3 * f.size; }
    double descent(const FontSpec& f) const override { return 0.1 * f.size; }
    double lineHeight(const FontSpec& f) const override { return 0.5 * f.size; }
};

// Metrics of the real fonts, measured at a fixed high resolution independent
// of any screen or printer.
class RealMetrics : public TextMetrics
{
public:
    RealMetrics();
    ~RealMetrics() override;
    double width(const FontSpec& f, const QString& text) const override;
    double ascent(const FontSpec& f) const override;
    double descent(const FontSpec& f) const override;
    double lineHeight(const FontSpec& f) const override;

private:
    struct Face;
    const Face& face(const FontSpec& f) const;
    mutable QHash<QString, std::shared_ptr<Face>> m_faces;
    mutable const Face* m_last = nullptr;
    mutable FontSpec m_lastSpec;
};

// The metrics the program draws with (one shared instance).
std::shared_ptr<TextMetrics> realMetrics();

} // namespace report

/*
 * Converts the layout's stored style values to Qt ones and back, and opens the pickers for fonts
 * and colours. A colour holds red in its low byte, then green and blue; when its top bit is set,
 * the low byte instead indexes a fixed table of system colours. Pen and brush styles map to Qt
 * styles, with the solid and unmatched values becoming the solid forms. Fonts pass through
 * report::qfontFor for drawing and for the picker, and ChooseLayoutFont writes back only what the
 * user can change.
 */
#include "printing/layout/LayoutStyle.h"

#include "platform/report/Metrics.h"
#include "platform/ui/Pickers.h"

#include <array>

namespace {

// The classic scheme's colours, by system colour index (0x80000000 + index).
constexpr std::array<QRgb, 25> kSystemColors = {
    0xFFC0C0C0, // scroll bar
    0xFF008080, // background
    0xFF000080, // active caption
    0xFF808080, // inactive caption
    0xFFC0C0C0, // menu
    0xFFFFFFFF, // window
    0xFF000000, // window frame
    0xFF000000, // menu text
    0xFF000000, // window text
    0xFFFFFFFF, // caption text
    0xFFC0C0C0, // active border
    0xFFC0C0C0, // inactive border
    0xFF808080, // application workspace
    0xFF000080, // highlight
    0xFFFFFFFF, // highlight text
    0xFFC0C0C0, // button face
    0xFF808080, // button shadow
    0xFF808080, // grey text
    0xFF000000, // button text
    0xFFC0C0C0, // inactive caption text
    0xFFFFFFFF, // button highlight
    0xFF000000, // 3-D dark shadow
    0xFFDFDFDF, // 3-D light
    0xFF000000, // info text
    0xFFFFFFE1, // info background
};

} // namespace

QColor ColorToQColor(TColor color)
{
    if (color & 0x80000000u) {
        // Only the low byte is the index; 0x80000005 gives white, and an index past 24 gives
        // black.
        const quint32 index = color & 0xFFu;
        return QColor::fromRgb(index < kSystemColors.size() ? kSystemColors[index] : 0xFF000000);
    }
    // 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ColorFromQColor(const QColor& color)
{
    // Alpha is dropped and the top bit is never set, so a picked colour always comes back as plain
    // RGB.
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

Qt::PenStyle penStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psSolid:
    // psInsideFrame has no Qt style and is drawn as a solid line.
    case psInsideFrame: break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle brushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsSolid: break;
    }
    return Qt::SolidPattern;
}

TLayoutFont DefaultLayoutFont()
{
    TLayoutFont font;
    font.Name = QStringLiteral("Arial CE");
    font.Size = 8;
    return font;
}

QFont ScreenFont(const TLayoutFont& f)
{
    report::FontSpec spec;
    spec.name = f.Name;
    spec.size = f.Size;
    spec.bold = f.Bold;
    spec.italic = f.Italic;
    spec.underline = f.Underline;
    spec.strikeOut = f.StrikeOut;
    QFont font = report::qfontFor(spec);
    // Underline and strike-out are set again on the QFont so the result carries them whatever
    // qfontFor made of them.
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

bool ChooseLayoutFont(TLayoutFont& font, QWidget* parent)
{
    const QFont shown = ScreenFont(font);
    QFont chosen = shown;
    if (!ui::Pickers::font(chosen, parent))
        return false;
    // The name changes only when the user picks another family, so a stored name the screen
    // substituted is kept otherwise.
    if (chosen.family() != shown.family())
        font.Name = chosen.family();
    // pointSize is -1 for a font sized in pixels; then the stored size is kept.
    if (chosen.pointSize() > 0)
        font.Size = chosen.pointSize();
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.Underline = chosen.underline();
    font.StrikeOut = chosen.strikeOut();
    return true;
}

bool ChooseLayoutColor(TColor& color, QWidget* parent)
{
    QColor chosen = ColorToQColor(color);
    if (!ui::Pickers::color(chosen, parent))
        return false;
    // A system colour comes back as its RGB value, so its index is not kept.
    color = ColorFromQColor(chosen);
    return true;
}

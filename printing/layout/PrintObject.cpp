// Printing one layout object on the report canvas, in millimetres.
#include "printing/layout/Paper.h"
#include "printing/layout/PrintedObject.h"

#include "documents/sales/TValueList.h"
#include "platform/report/Canvas.h"
#include "platform/report/TextWrap.h"

#include <algorithm>
#include <cmath>

namespace {

// Paper has no raster operations: black and white draw in their colour,
// no-op draws nothing and every other mode draws the pen's colour.
void applyPen(report::Canvas& report, const TLayoutPen& pen)
{
    QColor color = ColorToQColor(pen.Color);
    Qt::PenStyle style = penStyle(pen.Style);
    if (pen.Mode == pmBlack)
        color = Qt::black;
    else if (pen.Mode == pmWhite)
        color = Qt::white;
    else if (pen.Mode == pmNop)
        style = Qt::NoPen;
    report.setPen(color, style, pen.Width);
}

} // namespace

// The object's rectangle on paper and the measures the drawing steps share.
struct TPrintedObject::Box {
    // L, T, W and H are the object's rectangle in mm; M is its shorter side, pm the pen width in
    // mm, and round says whether the frame is a round rectangle.
    double L, T, W, H, M, pm;
    bool round;
};

// Rotate180 turns the text upside down; PrintOn mirrors its positions to match.
void TPrintedObject::ApplyReportFont(report::Canvas& report, const TLayoutFont& font) const
{
    report.setFont(font.Name, font.Size);
    report.setBold(font.Bold);
    report.setItalic(font.Italic);
    report.setUnderline(font.Underline);
    report.setStrikeOut(font.StrikeOut);
    report.setFontColor(ColorToQColor(font.Color));
    report.setFontRotation(Rotate180 ? 180 : 0);
}

void TPrintedObject::DrawOutline(report::Canvas& report, const Box& b) const
{
    // A round frame ignores the side bits and draws the whole outline.
    if (b.round) {
        // The corner ellipse is M/4 wide and high: its radius is M/8.
        report.roundRect(b.L, b.T, b.L + b.W, b.T + b.H, b.M / 8, b.M / 8);
        return;
    }
    const int borders = Frame.BorderType;
    if (borders & btTop)
        report.line(b.L, b.T, b.L + b.W, b.T);
    if (borders & btLeft)
        report.line(b.L, b.T, b.L, b.T + b.H);
    if (borders & btBottom)
        report.line(b.L, b.T + b.H, b.L + b.W, b.T + b.H);
    if (borders & btRight)
        report.line(b.L + b.W, b.T, b.L + b.W, b.T + b.H);
}

// FitLines calls the lambda again whenever it changes the size, so lines are rewrapped at each
// size; the smallest size it can pick is kSmallestFittedSize. A blank source line stays as one
// empty line.
QStringList TPrintedObject::FittedLines(report::Canvas& report, double wrapWidth, double room) const
{
    const auto measure = [&report](const QString& s) { return report.textWidth(s); };
    return report::FitLines(report, report::kSmallestFittedSize, room, [&] {
        QStringList lines;
        for (const QString& line : BodyText->Text)
            lines << (line.isEmpty() ? QStringList{QString()} : report::WrapText(line, wrapWidth, measure));
        return lines;
    });
}

void TPrintedObject::PrintOn(report::Canvas& report)
{
    const bool textKind = m_kind == otText || m_kind == otLabeledText || m_kind == otCalculated;
    const bool labelled = m_kind == otLabeledText || m_kind == otCalculated;
    if ((m_kind == otPicture && !Picture) || (textKind && !BodyText) || (labelled && !LabelText))
        return;
    // A calculated object takes its text from the value list each time it prints; with no list it
    // gets no text and is skipped below.
    if (m_kind == otCalculated)
        BodyText->Text = ValueList ? QStringList{ValueList->GetValue(FunctionIndex)} : QStringList();
    // Empty text skips the object entirely, frame and fill included.
    if (textKind && (BodyText->Text.isEmpty() || (BodyText->Text.size() == 1 && BodyText->Text[0].isEmpty())))
        return;

    Box b;
    b.L = m_left;
    // PrintOffsetY moves every object of the page down together, so the footer can follow the
    // summary.
    b.T = m_top + (m_page ? m_page->PrintOffsetY : 0);
    b.W = m_width;
    b.H = m_height;
    b.M = std::min(b.W, b.H);
    const int p = Frame.Pen.Width;
    // The pen width is in hundredths of an inch; kHundredth turns it into mm for the insets.
    b.pm = p * report::Canvas::kHundredth;
    b.round = Frame.BorderType & btRoundRect;
    const double D = Rotate180 ? -1 : 1;
    // The text stays half a millimetre inside the frame line.
    const double m = b.pm + 0.5;

    applyPen(report, Frame.Pen);
    report.setBrush(ColorToQColor(Frame.Brush.Color),
                    Frame.Transparent ? Qt::NoBrush : brushStyle(Frame.Brush.Style));
    if (b.round) {
        DrawOutline(report, b);
    } else {
        // The fill comes before the sides so it does not cover them.
        if (report.brush().style != Qt::NoBrush)
            report.fillRect(b.L, b.T, b.L + b.W, b.T + b.H);
        DrawOutline(report, b);
    }
    const QRectF inner(b.L + b.pm, b.T + b.pm, b.W - 2 * b.pm, b.H - 2 * b.pm);

    if (m_kind == otEmpty || m_kind == otPage)
        return;
    if (m_kind == otPicture) {
        if (Picture->Empty || Picture->Picture.isNull())
            return;
        report.image(inner, Picture->Picture);
        // The outline is drawn again with no brush, over the image's edges.
        report.setBrush(report.brush().color, Qt::NoBrush);
        DrawOutline(report, b);
        return;
    }
    if (m_kind == otCalculated && BarCode) {
        // Vector bars: the symbol scans at any printer resolution.
        TBarcode local;
        local.Typ = bcCode39;
        local.ShowText = bcoCode;
        // The page's generator keeps the page's bar-code type; without a page the object uses a
        // local Code 39.
        TBarcode& generator = m_page ? m_page->Barcode : local;
        generator.Height = PixelHeight();
        generator.Left = 0;
        generator.Top = 0;
        generator.Text = BodyText->Text.value(0);
        generator.DrawInto(report, inner, PixelsPerMM);
        return;
    }

    // In a round rectangle the text keeps clear of the corners from the left
    // edge on, the label included.
    const double XM = b.round ? b.pm + b.M / 16 + 0.5 : m;
    QString label;
    double LW = XM;
    double LA = 0;
    if (labelled) {
        ApplyReportFont(report, LabelText->Font);
        label = LabelText->Text;
        if (!label.isEmpty())
            label += QStringLiteral(": ");
        LW = XM + report.textWidth(label);
        LA = report.fontAscent();
    }
    // The text wraps in the width right of the label, less the right-hand inset.
    const double wrapWidth = (b.W - LW) - m;
    ApplyReportFont(report, BodyText->Font);
    // The room the lines have between the frame's edges, as taBottom places them.
    const double room = b.H - 2 * b.pm - b.M / 16 - std::max(0.0, LA - report.fontAscent());
    const QStringList lines = FittedLines(report, wrapWidth, room);
    const double LH = report.lineHeight();
    const double TH = lines.size() * LH;
    const double BA = report.fontAscent();
    const double YM = b.round ? b.M / 16 + BA : BA;

    // Rotated text starts at the bottom-right corner, and D = -1 makes every later step move up
    // and left.
    double X = Rotate180 ? b.L + b.W - XM : b.L + XM;
    double Y = Rotate180 ? b.T + b.H - YM : b.T + YM;
    switch (AlignmentVer) {
    case taTop:
        Y += b.pm * D;
        // A label with a taller ascent pushes the shared baseline down, so its top stays inside
        // the frame.
        if (LA > BA)
            Y += (LA - BA) * D;
        break;
    case taCenterVer:
        Y += (b.H - TH) * D / 2;
        break;
    case taBottom:
        Y += (b.H - b.pm - TH - b.M / 16) * D;
        break;
    }
    if (labelled) {
        const report::FontSpec body = report.font();
        ApplyReportFont(report, LabelText->Font);
        report.printXY(X, Y, label);
        report.setFontSpec(body);
    }
    const double X0 = Rotate180 ? b.L + b.W - LW : b.L + LW;
    for (const QString& line : lines) {
        const double TW = report.textWidth(line);
        switch (AlignmentHor) {
        case taLeft:
            X = X0;
            break;
        case taCenterHor:
            X = X0 + ((b.W - LW) / 2 - TW / 2) * D;
            break;
        case taRight:
            // Right alignment keeps twice the margin from the far edge, measured from the left
            // side when rotated.
            X = Rotate180 ? b.L + 2 * m + TW : b.L + b.W - 2 * m - TW;
            break;
        }
        report.printXY(X, Y, line);
        Y += LH * D;
    }
    // The frame is drawn again over the text, with no brush, so overflowing glyphs do not cover
    // it.
    report.setBrush(report.brush().color, Qt::NoBrush);
    DrawOutline(report, b);
}

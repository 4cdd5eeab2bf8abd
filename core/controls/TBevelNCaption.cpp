/*
 * Draws a bevel in one of seven shapes from the palette's light and dark colours, swapped between
 * raised and lowered style. An optional caption is written over the top edge on a filled
 * background. With a caption, BevelTop lowers the top edge so the line runs through the text,
 * CaptionRect gives the caption's box, and paintEvent combines the two. Every setter schedules a
 * repaint.
 */
#include "core/controls/TBevelNCaption.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

TBevelNCaption::TBevelNCaption(QWidget* parent)
    : QWidget(parent)
{
    resize(50, 50);
}

void TBevelNCaption::SetShape(TBevelShape shape)
{
    // An unchanged value skips the repaint; SetCaption and SetColor repaint every time.
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void TBevelNCaption::SetStyle(TBevelStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void TBevelNCaption::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

QColor TBevelNCaption::Color() const
{
    // An invalid colour, the default, stands for the palette's window colour, so the caption's box
    // matches the background until SetColor is called.
    return m_color.isValid() ? m_color : palette().color(QPalette::Window);
}

void TBevelNCaption::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

int TBevelNCaption::BevelTop() const
{
    if (m_caption.isEmpty())
        return 1;
    // When pointSize is not positive, the rounded fractional size is used. A 9 pt font gives a top
    // of 9 / 2 = 4 by integer division.
    const int points = font().pointSize() > 0 ? font().pointSize()
                                               : qRound(font().pointSizeF());
    return points / 2;
}

QRect TBevelNCaption::CaptionRect() const
{
    if (m_caption.isEmpty())
        return {};
    const QFontMetrics fm(font());
    // The width is capped at the widget's width less 16, leaving 8 pixels on each side, and longer
    // captions are cut. The second QPoint is inclusive, hence the -1.
    const int w = std::min(fm.horizontalAdvance(m_caption), width() - 16);
    return QRect(QPoint(8, 0), QPoint(8 + w - 1, fm.height() - 1));
}

void TBevelNCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Raised draws the top-left edges light and the bottom-right dark; lowered swaps them.
    const QColor c1 = m_style == bsRaised ? light : dark;
    const QColor c2 = m_style == bsRaised ? dark : light;
    const int t = BevelTop();
    const int w = width();
    const int h = height();

    // One rectangle with its top-left edges in one colour and bottom-right in the other.
    auto box = [&p](int x1, int y1, int x2, int y2, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(x1, y1, x2 - 1, y1);
        p.drawLine(x1, y1, x1, y2 - 1);
        p.setPen(bottomRight);
        p.drawLine(x2, y1, x2, y2);
        p.drawLine(x1, y2, x2, y2);
    };

    switch (m_shape) {
    case bsBox:
        box(0, t, w - 1, h - 1, c1, c2);
        break;
    case bsFrame:
        // Two boxes one pixel apart, the first with swapped colours, give the etched double line.
        box(1, t, w - 1, h - 1, c2, c1);
        box(0, t - 1, w - 2, h - 2, c1, c1);
        break;
    case bsTopLine:
        p.setPen(c1);
        // The two lines sit at t - 1 and t, so they pass through the caption. Without a caption t
        // is 1, so they fall at rows 0 and 1.
        p.drawLine(0, t - 1, w - 1, t - 1);
        p.setPen(c2);
        p.drawLine(0, t, w - 1, t);
        break;
    case bsBottomLine:
        p.setPen(c1);
        p.drawLine(0, h - 2, w - 1, h - 2);
        p.setPen(c2);
        p.drawLine(0, h - 1, w - 1, h - 1);
        break;
    case bsLeftLine:
        p.setPen(c1);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(c2);
        p.drawLine(1, 0, 1, h - 1);
        break;
    case bsRightLine:
        p.setPen(c1);
        p.drawLine(w - 2, 0, w - 2, h - 1);
        p.setPen(c2);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        break;
    case bsSpacer:
        break;
    }

    if (!m_caption.isEmpty()) {
        const QRect r = CaptionRect();
        // Filled first so the bevel line under the caption doesn't show through the text.
        p.fillRect(r, Color());
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QFontMetrics fm(font());
        // Written from the top of the rectangle, raised by the font's internal leading.
        const int leading = std::max(fm.height() - QFontInfo(font()).pixelSize(), 0);
        p.drawText(r.translated(0, -leading), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_caption);
    }
}

/*
 * Paints a boxed progress gauge. BoxLayout divides the current size into equal boxes, Percent and
 * LitBoxes turn the progress into a number of lit boxes, and BoxRect places each box. paintEvent
 * fills those boxes on an off-screen pixmap, then draws the pixmap inside a one-pixel sunken
 * frame.
 */
#include "core/controls/TWin95Gauge.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

TWin95Gauge::TWin95Gauge(QWidget* parent)
    : QWidget(parent)
{
    resize(104, 23);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWin95Gauge::SetProgress(int value)
{
    // The upper bound is never below the lower one, as std::clamp requires. repaint() draws at
    // once, so the gauge updates even during a long loop that does not return to the event loop.
    m_progress = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    repaint();
}

void TWin95Gauge::SetMinValue(int value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    if (m_maxValue < value)
        m_maxValue = value;
    update();
}

void TWin95Gauge::SetMaxValue(int value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    if (m_minValue > value)
        m_minValue = value;
    update();
}

void TWin95Gauge::SetBoxColor(const QColor& color)
{
    if (color == m_boxColor)
        return;
    m_boxColor = color;
    update();
}

QColor TWin95Gauge::Color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::Window);
}

void TWin95Gauge::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

TWin95Gauge::Layout TWin95Gauge::BoxLayout() const
{
    Layout l;
    // For example, at 104×23 the boxes are 20 tall and 10 wide: 10 boxes fill 100 of the 100
    // pixels inside the 4-pixel border, so pad is 0. At width 110 there are 10 boxes, rest is 6
    // and pad is 3, which centres the boxes.
    const int h = std::max(height(), 6);
    l.boxH = h - 3;
    l.boxW = l.boxH / 2;
    l.boxCount = std::max((width() - 4) / l.boxW, 3);
    const int rest = width() - l.boxCount * l.boxW - 4;
    l.pad = rest - rest / 2;
    return l;
}

int TWin95Gauge::Percent() const
{
    if (m_maxValue == m_minValue)
        return 0;
    return (m_progress - m_minValue) * 100 / (m_maxValue - m_minValue);
}

int TWin95Gauge::LitBoxes() const
{
    const Layout l = BoxLayout();
    return std::min(l.boxCount * Percent() / 100, l.boxCount);
}

QRect TWin95Gauge::BoxRect(int index) const
{
    // Box positions are worked out inside the frame; the frame adds one pixel.
    const Layout l = BoxLayout();
    const int left = 1 + l.pad + index * l.boxW;
    return QRect(QPoint(left + 1, 2), QPoint(left + l.boxW - 1, l.boxH));
}

void TWin95Gauge::paintEvent(QPaintEvent*)
{
    if (height() < 6)
        resize(width(), 6);

    // The pixmap covers the area inside the frame. It is drawn at (1,1), which is why box
    // rectangles are shifted by -1,-1. When the gauge is disabled, the boxes are drawn in the
    // background colour and vanish.
    QPixmap bitmap(std::max(width() - 2, 1), std::max(height() - 2, 1));
    bitmap.fill(Color());
    {
        QPainter b(&bitmap);
        const QColor box = isEnabled() ? m_boxColor : Color();
        const int lit = LitBoxes();
        for (int i = 0; i < lit; ++i)
            b.fillRect(BoxRect(i).translated(-1, -1), box);
    }

    QPainter p(this);
    p.drawPixmap(1, 1, bitmap);
    const QRect r = rect();
    // The dark top and left lines with the light bottom and right lines give the sunken frame.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

/*
 * Paints a row of tabs along the widget's bottom edge and switches between them by mouse or arrow
 * keys. Geometry works out one tab's font, text and rectangle from its index and the running left
 * edge; updateTabRects and DrawTab both step through the tabs with it, so click rectangles and
 * painting agree. A click asks OnTabChange before SetTabIndex, which announces the change through
 * tabIndexChanged.
 */
#include "core/controls/TNiceTab.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kBlack(0, 0, 0);
} // namespace

TNiceTab::TNiceTab(QWidget* parent)
    : QWidget(parent)
{
    resize(240, 30);
    setFocusPolicy(Qt::NoFocus);
}

void TNiceTab::SetTabs(const QStringList& tabs)
{
    m_tabs = tabs;
    m_rects.clear();
    m_tabIndex = -1;   // so that index 0 is taken (and announced) below
    // An empty list leaves index 0, which names no tab, and nothing is announced.
    if (m_tabs.isEmpty())
        m_tabIndex = 0;
    else
        SetTabIndex(0);
    updateTabRects();
    repaint();
}

void TNiceTab::SetTabIndex(int index)
{
    // Out-of-range indices are ignored, so the arrow keys stop at the first and last tab instead
    // of wrapping.
    if (index == m_tabIndex || index < 0 || index >= m_tabs.size())
        return;
    m_tabIndex = index;
    updateTabRects();
    update();
    emit tabIndexChanged(index);
}

void TNiceTab::SetTabActiveBold(bool bold)
{
    m_tabActiveBold = bold;
    updateTabRects();
    update();
}

void TNiceTab::SetShowAccelChar(bool show)
{
    m_showAccelChar = show;
    update();
}

void TNiceTab::SetTabStop(bool tabStop)
{
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}

void TNiceTab::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

QRect TNiceTab::TabRect(int index) const
{
    return index >= 0 && index < m_rects.size() ? m_rects[index] : QRect();
}

TNiceTab::TabGeometry TNiceTab::Geometry(int index, int x) const
{
    TabGeometry g;
    const bool active = index == m_tabIndex;
    const bool afterActive = index == m_tabIndex + 1;
    g.font = font();
    if (active && m_tabActiveBold)
        g.font.setBold(true);
    const QFontMetrics fm(g.font);
    // An empty caption is drawn as five spaces so the tab still has a width to click.
    g.text = m_tabs[index].isEmpty() ? QString(5, ' ') : m_tabs[index];
    g.textHeight = fm.height();
    // Every '&' is left out of the measured width, so "&File" is measured as "File", plus 11
    // pixels.
    g.width = fm.horizontalAdvance(QString(g.text).remove('&')) + 11;
    // The active tab is 2 pixels taller, reaches the bottom edge and widens 2 pixels each side;
    // the tab after it starts 2 pixels further right. E.g. with height 30, text height 13 and x
    // 50, an inactive tab spans top 11 to bottom 29 from left 50, an active one top 9 to bottom 30
    // from left 48.
    const int h = g.textHeight + 6 + (active ? 2 : 0);
    g.left = active ? x - 2 : (afterActive ? x + 2 : x);
    g.right = x + g.width + (active ? 2 : 0);
    g.top = height() - h;
    g.bottom = active ? height() : height() - 1;
    return g;
}

// Clicks are tested against the rectangles as they stand now, painted or not yet.
void TNiceTab::updateTabRects()
{
    m_rects.clear();
    // Tabs start 2 pixels in, and each next one starts one pixel past the previous tab's width,
    // the same step DrawTab returns.
    int x = 2;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const TabGeometry g = Geometry(i, x);
        QRect r;
        r.setCoords(g.left, g.top, g.right, g.bottom);
        m_rects.append(r);
        x += g.width + 1;
    }
}

int TNiceTab::DrawTab(QPainter& p, int index, bool active, int x, bool afterActive)
{
    const TabGeometry g = Geometry(index, x);
    const int left = g.left, right = g.right, top = g.top, bottom = g.bottom, w = g.width;
    p.setFont(g.font);

    const QColor fill = m_color.isValid() ? m_color : palette().color(backgroundRole());
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), fill);

    // Text centred on one line, its bottom just above the tab's lower edge.
    const int textBottom = height() - 3 - (active ? 1 : 0);
    const QRect textRect(QPoint(x, textBottom - g.textHeight), QPoint(x + w - 1, textBottom - 1));
    p.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine
                      | (m_showAccelChar ? Qt::TextShowMnemonic : 0);
    p.drawText(textRect, flags, g.text);

    // White top and left edges, then grey and black right edges; a tab right after the active one
    // gets no left edge, and its top line starts at its own left.
    p.setPen(kWhite);
    p.drawLine(afterActive ? left : left + 2, top, right - 3, top);
    if (!afterActive) {
        p.drawPoint(left + 1, top + 1);
        p.drawLine(left, top + 2, left, bottom - 1);
    }
    p.setPen(kGrey);
    p.drawLine(right - 2, top + 1, right - 2, bottom - 1);
    p.setPen(kBlack);
    p.drawPoint(right - 2, top + 1);
    p.drawLine(right - 1, top + 2, right - 1, bottom - 1);

    if (active && hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = QRect(QPoint(left + 2, top + 2), QPoint(right - 3, bottom - 3));
        opt.backgroundColor = fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }

    QRect r;
    r.setCoords(left, top, right, bottom);
    // Only indices already listed are refreshed; paintEvent rebuilds the list first when its size
    // differs from the tab count.
    if (index < m_rects.size())
        m_rects[index] = r;
    return x + w + 1;
}

void TNiceTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color.isValid() ? m_color : palette().color(backgroundRole()));
    p.setPen(kWhite);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    if (m_rects.size() != m_tabs.size())
        updateTabRects();
    int x = 2;
    for (int i = 0; i < m_tabs.size(); ++i)
        x = DrawTab(p, i, i == m_tabIndex, x, i == m_tabIndex + 1);
}

void TNiceTab::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Rebuilt before testing so that a click right after a tab, index or font change hits the
        // current layout.
        updateTabRects();
        int candidate = -1;
        // The active tab overlaps its left neighbour by 2 pixels, so the last rectangle containing
        // the point wins and a click in that strip picks the active tab.
        for (int i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].contains(event->position().toPoint()))
                candidate = i;
        if (candidate >= 0 && candidate != m_tabIndex) {
            bool allow = true;
            if (OnTabChange)
                OnTabChange(candidate, allow);
            if (allow)
                SetTabIndex(candidate);
        }
        // clicked is emitted on every left release, whether or not it hit a tab and whether or not
        // the change was allowed.
        if (TabStop())
            setFocus(Qt::MouseFocusReason);
        emit clicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void TNiceTab::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void TNiceTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        SetTabIndex(m_tabIndex - 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        SetTabIndex(m_tabIndex + 1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TNiceTab::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void TNiceTab::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

/*
 * Turns a push button into a drop-down: a mouse press or the space bar opens a menu built from the
 * items, and the chosen entry's index is stored and reported through OnChange. With no items the
 * button acts as a plain push button.
 */
#include "core/controls/TListBitBtn.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

TListBitBtn::TListBitBtn(QWidget* parent)
    : QPushButton(parent)
{
}

void TListBitBtn::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    // The base press runs first so the button shows pressed, and the menu opens on the press
    // itself, not on the release.
    if (!m_items.isEmpty()) {
        event->accept();
        DropDown();
    }
}

void TListBitBtn::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !m_items.isEmpty()) {
        if (!event->isAutoRepeat()) {
            setDown(true);
            DropDown();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// The space bar only opens the menu; letting the release through would also
// click the button.
void TListBitBtn::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !m_items.isEmpty()) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void TListBitBtn::DropDown()
{
    QMenu menu(this);
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(m_items[i]);
        // Each action carries its index in Items, so separators still count: with items A, -, B,
        // choosing B stores 2.
        a->setData(i);
        if (m_itemChecked && i == m_itemIndex) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    m_menu = &menu;
    QAction* chosen = menu.exec(mapToGlobal(rect().bottomLeft()));
    m_menu = nullptr;
    // The menu took the mouse; the button would otherwise stay pressed.
    setDown(false);
    if (!chosen)
        return;
    m_itemIndex = chosen->data().toInt();
    if (OnChange)
        OnChange(this);
}

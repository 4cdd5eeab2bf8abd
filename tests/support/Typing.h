#pragma once
// Drives a window as a user does: the window is active, a click lands on a
// cell, and each key goes to whatever widget has the focus when it is pressed.
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWidget>

inline bool ActivateWindow(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline void ClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

inline void TypeAtFocus(const QString& text)
{
    for (const QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode())
                            : c == u' '                              ? Qt::Key_Space
                                                                    : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, key, QString(c), Qt::NoModifier);
    }
}

// A key such as Enter; what it sets going (an editor commits queued) is done
// before the user's next action.
inline void PressAtFocus(Qt::Key key)
{
    if (QWidget* target = QApplication::focusWidget())
        QTest::keyClick(target, key);
    QApplication::processEvents();
}

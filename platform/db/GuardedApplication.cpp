#include "platform/db/GuardedApplication.h"

#include "platform/db/GuardedRun.h"

#include <QWidget>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Every event is delivered here, so this is the one place that sees
        // what a handler let through; the box belongs to the active window.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        ShowCurrentError(parent);
    }
    return false;
}

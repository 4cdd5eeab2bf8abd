#include "platform/ui/BringToFront.h"

#include <QWidget>

namespace ui {

void BringToFront(QWidget* window)
{
    // raise() and activateWindow() leave a minimised window on the task bar.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui

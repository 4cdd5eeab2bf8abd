#include "core/controls/FormBuild.h"

#include "platform/ui/Help.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

void CentreOnScreen(QWidget& window)
{
    window.adjustSize();
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.move(screen->availableGeometry().center() - window.rect().center());
}

void OpenHelpOnClick(QAbstractButton* button, int context)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [context] { ui::Help::context(context); });
}

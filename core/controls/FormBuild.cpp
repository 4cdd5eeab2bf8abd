#include "core/controls/FormBuild.h"

#include "platform/ui/Help.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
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
    ui::Help::hideWithoutFile(button);
}

QPushButton* NewOkButton(QDialog* dialog)
{
    auto* b = named(new QPushButton(QStringLiteral("OK"), dialog), "btnOK");
    b->setDefault(true);
    return b;
}

QPushButton* NewCancelButton(QDialog* dialog)
{
    auto* b = named(new QPushButton(QStringLiteral("Anuluj"), dialog), "btnCancel");
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

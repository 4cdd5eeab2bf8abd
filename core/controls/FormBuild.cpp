/*
 * Helpers that create and wire the common pieces of windows built in code. They make OK, Cancel
 * and help buttons with fixed object names, a help link with an F1 fallback, date fields that may
 * stay empty, tool-bar buttons and upper-casing line edits, and they centre a dialog after sizing
 * it. The helpers that create widgets return them already parented, for the caller to lay out.
 */
#include "core/controls/FormBuild.h"

#include "core/controls/TDateEdit.h"
#include "platform/ui/Help.h"
#include "platform/ui/WindowPlacement.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

void CentreOnScreen(QWidget& window)
{
    // Sized first so the placement centres the dialog's final size, not its size before layout.
    window.adjustSize();
    ui::Place(window, ui::Placement::Centred);
}

void OpenHelpOnClick(QAbstractButton* button, int context)
{
    // The button is the connection's context object, so the lambda is dropped together with the
    // button; the context number is captured by value.
    QObject::connect(button, &QAbstractButton::clicked, button, [context] { ui::Help::context(context); });
    ui::Help::hideWithoutFile(button);
    // F1 opens the same page, unless the window names its own.
    QWidget* window = button->window();
    // A window keeps the first context given to it. With help buttons for 10 and then 20, F1 opens
    // 10. A button that is itself a window is skipped.
    if (window != button && !window->property("helpContext").isValid())
        window->setProperty("helpContext", context);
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
    // OK gets no connection here, only default status; the dialog connects it itself.
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QDialogButtonBox* NewOkCancelHelpBox(QDialog* dialog, int helpContext)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = buttons->addButton(QStringLiteral("Pomoc"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    OpenHelpOnClick(help, helpContext);
    // The help-role button emits neither accepted nor rejected, so it opens help without closing
    // the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

TDateEdit* NewEmptyDateField(QWidget* parent, const char* name)
{
    auto* d = new TDateEdit(parent, TDateEdit::Empty::Allowed);
    d->setObjectName(QLatin1String(name));
    return d;
}

QDate DateOrNull(const TDateEdit* field)
{
    // Empty text reads as a null date because setDate stores QDate() for an empty or invalid
    // value.
    return field->date();
}

QToolButton* NewToolButton(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                           QStyle::StandardPixmap icon)
{
    auto* b = named(new QToolButton(bar), name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

void UpperCaseWhileTyping(QLineEdit* field, std::function<void()> changed)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, changed](const QString& text) {
        // setText would move the cursor to the end, so the position is saved and restored.
        // textEdited is not emitted by setText, so the handler does not run again on its own
        // change.
        const int pos = field->cursorPosition();
        field->setText(text.toUpper());
        field->setCursorPosition(pos);
        if (changed)
            changed();
    });
}

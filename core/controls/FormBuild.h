#pragma once
// Small helpers for windows that build their controls in code.
#include <QLabel>
#include <QString>

class QAbstractButton;
class QDate;
class TDateEdit;
class QLineEdit;
class QToolBar;
class QToolButton;
#include <QStyle>
#include <functional>
class QDialog;
class QDialogButtonBox;
class QPushButton;

// Gives a control its objectName (the name tests and stored values find it by).
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A label whose mnemonic moves the focus to buddy.
inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Sizes a dialog to its contents and puts it in the middle of its screen
// (the parent's screen when it has a parent), not over the small main window.
void CentreOnScreen(QWidget& window);

// A click on button opens the help page with this context number, and so does
// F1 in the button's window; without the help collection the button is hidden.
void OpenHelpOnClick(QAbstractButton* button, int context);

// "OK" (btnOK), the dialog's default button; what it runs is the dialog's own.
QPushButton* NewOkButton(QDialog* dialog);
// "Anuluj" (btnCancel): closes the dialog rejected.
QPushButton* NewCancelButton(QDialog* dialog);
// "OK" (OKBtn) accepting the dialog, "Anuluj" (CancelBtn) rejecting it and
// "Pomoc" (btnHelp) opening the help page of this context.
QDialogButtonBox* NewOkCancelHelpBox(QDialog* dialog, int helpContext);

// A date field that may stay empty.
TDateEdit* NewEmptyDateField(QWidget* parent, const char* name);
// Its date, or a null date while it is empty.
QDate DateOrNull(const TDateEdit* field);

// A button of a window's tool bar: icon above its text, the hint as tooltip.
QToolButton* NewToolButton(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                           QStyle::StandardPixmap icon);

// A mask field typed in upper case; changed runs after each edit.
void UpperCaseWhileTyping(QLineEdit* field, std::function<void()> changed);

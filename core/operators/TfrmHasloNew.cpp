/*
 * Builds the password-change dialog and runs it for one operator. Execute records the operator
 * number, clears the three edits and runs the dialog modally. It copies the new password out only
 * when the dialog was accepted. The OK button leads to okClicked, which accepts only when two
 * checks pass: the old password must verify against the stored one, taken from the caller's
 * override or the Operator row, and the new password must equal its confirmation. The edits are
 * cleared before each run, after it and again on destruction.
 */
#include "core/operators/TfrmHasloNew.h"

#include "core/operators/PasswordHash.h"
#include "core/controls/FormBuild.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    // All three edits share one limit, so a confirmation can never hold more than the new password
    // it has to match.
    e->setMaxLength(TfrmHasloNew::MaxPasswordLength);
    return e;
}

} // namespace

TfrmHasloNew::TfrmHasloNew(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHasloNew"));
    setWindowTitle(QStringLiteral("Wprowadzanie nowego hasła"));
    setProperty("helpContext", kHelpContext);

    edtStare = PasswordEdit(this, "edtStare");
    edtNowe = PasswordEdit(this, "edtNowe");
    edtPotwierdzenie = PasswordEdit(this, "edtPotwierdzenie");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Stare hasło:"), this), 0, 0);
    grid->addWidget(edtStare, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nowe hasło:"), this), 1, 0);
    grid->addWidget(edtNowe, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Potwierdzenie:"), this), 2, 0);
    grid->addWidget(edtPotwierdzenie, 2, 1);

    btnOK = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    // Only OK is connected here; it closes the dialog through accept in okClicked and only when
    // both checks pass.
    connect(btnOK, &QPushButton::clicked, this, &TfrmHasloNew::okClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmHasloNew::~TfrmHasloNew()
{
    // Nothing typed outlives the dialog in its edits.
    edtStare->clear();
    edtNowe->clear();
    edtPotwierdzenie->clear();
}

int TfrmHasloNew::Execute(int userNo, QString& newPassword)
{
    userNo_ = userNo;
    // Clearing before each run means a reused dialog never shows the texts from a previous call.
    edtStare->clear();
    edtNowe->clear();
    edtPotwierdzenie->clear();
    edtStare->setFocus();
    // Blocks until okClicked accepts or the dialog is rejected; the result is passed back
    // unchanged.
    const int result = exec();
    if (result == QDialog::Accepted)
        newPassword = edtNowe->text();
    // Cleared after the password has been copied out, so the hidden dialog holds no typed text
    // between runs.
    edtStare->clear();
    edtNowe->clear();
    edtPotwierdzenie->clear();
    return result;
}

void TfrmHasloNew::okClicked()
{
    db::Query count(QStringLiteral("SELECT count(*) AS N FROM Operator"));
    count.open();
    // When the Operator table has no rows, the old password is not checked at all and only the
    // confirmation below decides.
    if (count.asInt(QStringLiteral("N")) > 0) {
        QString stored;
        // An override set through setStoredPassword takes priority over the table, even when it
        // holds an empty string.
        if (storedOverride_) {
            stored = *storedOverride_;
        } else {
            // A row not posted yet has no password: the old one must be empty.
            db::Query q(QStringLiteral("SELECT Haslo FROM Operator WHERE UserNo = :UserNo"));
            q.setParam(QStringLiteral("UserNo"), userNo_);
            q.open();
            if (!q.isEmpty())
                stored = q.asString(QStringLiteral("Haslo"));
        }
        // On a mismatch the dialog stays open with everything still typed, so the user can correct
        // only the old password.
        if (!VerifyPassword(edtStare->text(), stored)) {
            ui::MessageBox::warning(QStringLiteral(
                "Podane stare hasło użytkownika jest nieprawidłowe.\r"
                "Spróbuj jeszcze raz wpisać poprawnie hasło lub skontaktuj się z administratorem systemu\r"
                "w celu uzyskania pomocy."), ui::MessageBox::Button::Ok, QString(), this);
            return;
        }
    }
    // Checked with no operator too: a mistyped new password would lock him out.
    if (edtNowe->text() != edtPotwierdzenie->text()) {
        ui::MessageBox::warning(QStringLiteral(
            "Podane hasło użytkownika jest różne od jego potwierdzenia.\r"
            "Spróbuj jeszcze raz wpisać poprawnie hasło lub skontaktuj się z administratorem systemu\r"
            "w celu uzyskania pomocy."), ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    // Ends exec in Execute with QDialog::Accepted, and Execute then reads edtNowe.
    accept();
}

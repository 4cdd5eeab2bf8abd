/*
 * The login dialog: an operator combo filled by SQL with the active operators, a password field
 * and the OK, Cancel and Help buttons. Prepare ties the form to the operator table and loads the
 * list. okClicked finds the chosen operator again in that table, checks that he is still active
 * and that his password matches, turns a clear password into a hash, remembers his number and
 * accepts. Execute wraps Prepare and the modal run and clears the password afterwards.
 */
#include "core/operators/TLoginForm.h"

#include "core/operators/PasswordHash.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StoredValues.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Wejście do systemu"));
    setProperty("helpContext", kHelpContext);

    cboOperator = new TSQLComboBox(this);
    cboOperator->setObjectName(QStringLiteral("cboOperator"));
    // These names must match the IdKonta and UserNo columns of OperatorListSql.
    cboOperator->SetNameFieldView(QStringLiteral("IdKonta"));
    cboOperator->SetNameKeyField(QStringLiteral("UserNo"));
    cboOperator->setMinimumWidth(220);

    edtHaslo = new QLineEdit(this);
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtHaslo->setEchoMode(QLineEdit::Password);
    edtHaslo->setMaxLength(10);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Operator:"), cboOperator);
    form->addRow(QStringLiteral("Hasło:"), edtHaslo);

    btnOK = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    btnHelp = new QPushButton(QStringLiteral("Pomoc"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(btnOK, &QPushButton::clicked, this, &TLoginForm::okClicked);
    OpenHelpOnClick(btnHelp, kHelpContext);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TLoginForm::~TLoginForm() = default;

// In SQLite, joining a NULL with || gives NULL, so coalesce keeps the row's name: with Imie NULL
// and Nazwisko "Nowak" the entry reads " Nowak".
QStringList TLoginForm::OperatorListSql()
{
    // An operator without a first name or surname is listed all the same.
    return {
        QStringLiteral("SELECT coalesce(Imie, '') || ' ' || coalesce(Nazwisko, '') AS IdKonta, UserNo"),
        QStringLiteral("FROM Operator"),
        QStringLiteral("WHERE Aktywny = :Aktywny"),
        QStringLiteral("ORDER BY UserNo"),
    };
}

void TLoginForm::Prepare(db::Table& table)
{
    table_ = &table;
    if (!table.isOpen())
        table.open();
    cboOperator->SetDatabaseName(table.database().name());
    cboOperator->SetSQL(OperatorListSql());
    // 'T' is the same active flag that okClicked checks again on the table row.
    cboOperator->SetParam(QStringLiteral("Aktywny"), QStringLiteral("T"));
    cboOperator->LoadItems();
    edtHaslo->clear();
    // Only the first Prepare on this form picks the last operator; later calls on the same form
    // skip it.
    if (firstShow_) {
        firstShow_ = false;
        selectLastOperator();
    }
    // On the screen's middle, not over the small main window at its corner.
    CentreOnScreen(*this);
    // When an operator is already chosen, typing can start on the password at once.
    if (cboOperator->currentIndex() >= 0)
        edtHaslo->setFocus();
    else
        cboOperator->setFocus();
}

int TLoginForm::Execute(db::Table& table)
{
    Prepare(table);
    const int result = exec();
    // The typed password is cleared after the dialog closes, whether it was accepted or cancelled.
    edtHaslo->clear();
    return result;
}

bool TLoginForm::Login(db::Table& operators, QWidget* parent)
{
    // Each call builds a fresh form, so firstShow_ is true and the last operator is preselected.
    TLoginForm form(parent);
    return form.Execute(operators) == QDialog::Accepted;
}

void TLoginForm::selectLastOperator()
{
    // 0 is both the default and "no stored login"; then the first listed operator is chosen, or
    // none when the list is empty.
    const int last = ui::StoredValues(StoredSection()).readInt(StoredValue(), 0);
    if (last > 0)
        cboOperator->SetKeyFieldValue(last);   // nothing selected when he is not listed
    else if (cboOperator->count() > 0)
        cboOperator->setCurrentIndex(0);
}

void TLoginForm::okClicked()
{
    const int userNo = cboOperator->KeyFieldValue();
    // Short-circuiting makes locate run only for a real key and a bound table. locate moves the
    // table's current row, which is what leaves the logged-in operator's row current after
    // Accepted.
    bool ok = userNo > 0 && table_ && table_->locate(QStringLiteral("UserNo"), userNo);
    // He may have been made inactive since the list was read.
    ok = ok && table_->asString(QStringLiteral("Aktywny")) == QLatin1String("T");
    // When ok is false, the stored text is never used, because !ok ends the test below before
    // VerifyPassword runs.
    const QString stored = ok ? table_->asString(QStringLiteral("Haslo")) : QString();
    // The same message is shown for an unknown or inactive operator and for a wrong password.
    if (!ok || !VerifyPassword(edtHaslo->text(), stored)) {
        ui::MessageBox::warning(QStringLiteral(
            "Podany identyfikator użytkownika lub hasło jest nieprawidłowe.\r"
            "Spróbuj jeszcze raz wpisać poprawny identyfikator i hasło\r"
            "lub skontaktuj się z administratorem systemu w celu uzyskania pomocy."),
            ui::MessageBox::Button::Ok, QString(), this);
        edtHaslo->selectAll();
        edtHaslo->setFocus();
        return;
    }
    // The typed text matched the clear stored text, so hashing it gives the hash of the stored
    // password. The refresh lets the table show the new Haslo.
    if (!IsPasswordHash(stored)) {
        // A password kept in the clear from older data is replaced by its hash now.
        db::Query update(table_->database());
        update.setSql(QStringLiteral("UPDATE Operator SET Haslo = :Haslo WHERE UserNo = :UserNo"));
        update.setParam(QStringLiteral("Haslo"), HashPassword(edtHaslo->text()));
        update.setParam(QStringLiteral("UserNo"), userNo);
        update.exec();
        table_->refresh();
    }
    edtHaslo->clear();
    ui::StoredValues values(StoredSection());
    values.writeInt(StoredValue(), userNo);
    // sync writes the value out now instead of leaving it buffered.
    values.sync();
    accept();
}

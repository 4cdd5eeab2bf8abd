#pragma once
// Asks for an operator's old password, the new one and its confirmation.
// The new password is handed back to the caller, which stores only its hash.
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

class TfrmHasloNew : public QDialog
{
    Q_OBJECT
public:
    // The width of a password.
    static constexpr int MaxPasswordLength = 10;
    // Its page: the password change in the operators' help.
    static constexpr int kHelpContext = 10803;

    explicit TfrmHasloNew(QWidget* parent = nullptr);
    ~TfrmHasloNew() override;

    // Runs the dialog for the operator `userNo`. On OK (the result is
    // QDialog::Accepted) `newPassword` holds the new password, possibly empty.
    // The old password is checked against that operator's stored password;
    // while the operator table holds no row there is nothing to check.
    int Execute(int userNo, QString& newPassword);

    // The stored password to check the old one against, when the caller holds
    // a newer one than the table (a row being edited); unset reads the table.
    void setStoredPassword(const std::optional<QString>& stored) { storedOverride_ = stored; }

    QLineEdit* edtStare = nullptr;
    QLineEdit* edtNowe = nullptr;
    QLineEdit* edtPotwierdzenie = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void okClicked();

    int userNo_ = 0;
    std::optional<QString> storedOverride_;
};

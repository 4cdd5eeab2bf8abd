#pragma once
// The login: an active operator picked by name and his password.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class TSQLComboBox;
namespace db { class Table; }

class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 10801;
    explicit TLoginForm(QWidget* parent = nullptr);
    ~TLoginForm() override;

    // Opens `table` (the main window's operator table) when it is closed,
    // lists the active operators and shows the window modally. Returns
    // QDialog::Accepted or QDialog::Rejected; after Accepted the logged-in
    // operator's row is the table's current row.
    int Execute(db::Table& table);
    // Everything Execute does before showing the window: the list is loaded
    // and, the first time, the operator of the last login is selected.
    void Prepare(db::Table& table);

    // For the main window's first activation: true when someone logged in.
    static bool Login(db::Table& operators, QWidget* parent = nullptr);

    // The statement of the operator list; the flag is bound as :Aktywny.
    static QStringList OperatorListSql();

    // Where the last successful login is remembered.
    static QString StoredSection() { return QStringLiteral("LastLogin"); }
    static QString StoredValue() { return QStringLiteral("UserCode"); }

    TSQLComboBox* cboOperator = nullptr;
    QLineEdit* edtHaslo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void okClicked();
    void selectLastOperator();

    db::Table* table_ = nullptr;
    bool firstShow_ = true;
};

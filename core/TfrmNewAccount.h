#pragma once
// Asks for the number of a new account of one own bank.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNewAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewAccount(QWidget* parent = nullptr);

    // Shows the bank's name in the caption; true when closed with "Zapisz",
    // number is then the text as typed.
    bool Execute(const QString& bankName, QString& number);

    QLabel* lblNumer = nullptr;
    QLineEdit* edtNumer = nullptr;
    QPushButton* btnZapisz = nullptr;
    QPushButton* btnAnuluj = nullptr;
};

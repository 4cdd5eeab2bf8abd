#pragma once
// Asks for the name of a new own bank.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNowyBank : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNowyBank(QWidget* parent = nullptr);

    // True when closed with "Zapisz"; name is then the text as typed.
    bool Execute(QString& name);

    QLabel* lblNazwa = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QPushButton* btnZapisz = nullptr;
    QPushButton* btnAnuluj = nullptr;
};

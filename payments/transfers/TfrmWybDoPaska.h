#pragma once
// The own bank and account a summary list of marked transfers is made for.
#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

class TfrmWybDoPaska : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWybDoPaska(QWidget* parent = nullptr);

    QComboBox* cbBank = nullptr;
    QComboBox* cbRachunek = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnZamknij = nullptr;

    QString Bank() const;
    QString Account() const;
    // Run by OK after the dialog closed, with the chosen bank and account.
    std::function<void(const QString& bank, const QString& account)> OnOK;
};

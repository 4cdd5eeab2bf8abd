#pragma once
// Asks for the number of a new account of one own bank.
#include "core/controls/TTextPromptDialog.h"

class TfrmNewAccount : public TTextPromptDialog
{
    Q_OBJECT
public:
    explicit TfrmNewAccount(QWidget* parent = nullptr);

    // Shows the bank's name in the caption; true when closed with "Zapisz",
    // number is then the text as typed.
    bool Execute(const QString& bankName, QString& number);

    QLabel* lblNumer = nullptr;
    QLineEdit* edtNumer = nullptr;
};

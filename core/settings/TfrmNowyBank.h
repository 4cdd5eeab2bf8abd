#pragma once
// Asks for the name of a new own bank.
#include "core/controls/TTextPromptDialog.h"

class TfrmNowyBank : public TTextPromptDialog
{
    Q_OBJECT
public:
    explicit TfrmNowyBank(QWidget* parent = nullptr);

    // True when closed with "Zapisz"; name is then the text as typed.
    bool Execute(QString& name);

    QLabel* lblNazwa = nullptr;
    QLineEdit* edtNazwa = nullptr;
};

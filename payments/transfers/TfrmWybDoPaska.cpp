/*
 * A dialog offering the own banks and accounts, starting from the setup's bank and account, that
 * hands the chosen pair to OnOK when OK is pressed; choosing another bank refills the account list
 * for it.
 */
#include "payments/transfers/TfrmWybDoPaska.h"

#include "core/settings/TConfigForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/FormBuild.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWybDoPaska::TfrmWybDoPaska(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWybDoPaska"));
    setWindowTitle(QStringLiteral("Wybierz bank i numer konta"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbBank = named(new QComboBox(this), "cbBank");
    cbRachunek = named(new QComboBox(this), "cbRachunek");
    // Both lists are editable, so Bank() and Account() return whatever text stands in them, listed
    // or typed.
    for (QComboBox* c : {cbBank, cbRachunek}) {
        c->setEditable(true);
        c->setMinimumWidth(260);
    }
    form->addRow(QStringLiteral("Bank:"), cbBank);
    form->addRow(QStringLiteral("Nr r-ku:"), cbRachunek);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnOK = NewOkButton(this);
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnZamknij);
    layout->addLayout(buttons);

    // With no Setup, empty strings go in as the starting bank and account.
    TConfigForm::FillOwnBankLists(cbBank, cbRachunek, Setup ? Setup->Bank : QString(),
                                  Setup ? Setup->Account : QString());
    // activated fires only on the user's choice, so the filling above does not trigger this
    // refill.
    connect(cbBank, &QComboBox::activated, this,
            [this](int index) { TConfigForm::FillOwnAccounts(cbRachunek, cbBank->itemText(index)); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        accept();
        // An unset OnOK leaves OK as a plain accept.
        if (OnOK)
            OnOK(Bank(), Account());
    });
}

QString TfrmWybDoPaska::Bank() const { return cbBank->currentText(); }
QString TfrmWybDoPaska::Account() const { return cbRachunek->currentText(); }

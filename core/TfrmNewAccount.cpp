/*
 * Builds a fixed-size modal dialog that asks for one line of text, the new account's number, with
 * Zapisz and Anuluj buttons. Execute puts the bank's name in the caption, clears the field, runs
 * the dialog and hands the text back only when the dialog was accepted.
 */
#include "core/TfrmNewAccount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Nowy rachunek");
}

TfrmNewAccount::TfrmNewAccount(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewAccount"));
    setWindowTitle(kCaption);

    lblNumer = new QLabel(QStringLiteral("Numer rachunku"), this);
    lblNumer->setObjectName(QStringLiteral("lblNumer"));
    edtNumer = new QLineEdit(this);
    edtNumer->setObjectName(QStringLiteral("edtNumer"));
    edtNumer->setMinimumWidth(340);
    lblNumer->setBuddy(edtNumer);

    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    btnZapisz->setObjectName(QStringLiteral("btnZapisz"));
    // Enter in the number field presses Zapisz and so accepts the dialog.
    btnZapisz->setDefault(true);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    connect(btnZapisz, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnZapisz);
    buttons->addWidget(btnAnuluj);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNumer);
    layout->addWidget(edtNumer);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Locks the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TfrmNewAccount::Execute(const QString& bankName, QString& number)
{
    // The caption is rebuilt from kCaption on each call, so one bank's name never stays in the
    // next caption.
    setWindowTitle(kCaption + QStringLiteral(" [") + bankName + QStringLiteral("]"));
    edtNumer->clear();
    edtNumer->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The text is returned unchecked, empty included; on Anuluj or Escape, number keeps whatever
    // it held.
    number = edtNumer->text();
    return true;
}

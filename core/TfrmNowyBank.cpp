/*
 * Builds a fixed-size modal dialog that asks for a new bank's name, with Zapisz and Anuluj
 * buttons. Execute clears the field, runs the dialog and hands the typed text back only when the
 * dialog was accepted.
 */
#include "core/TfrmNowyBank.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNowyBank::TfrmNowyBank(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNowyBank"));
    setWindowTitle(QStringLiteral("Nowy bank"));

    lblNazwa = new QLabel(QStringLiteral("Nazwa banku"), this);
    lblNazwa->setObjectName(QStringLiteral("lblNazwa"));
    edtNazwa = new QLineEdit(this);
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMinimumWidth(300);
    lblNazwa->setBuddy(edtNazwa);

    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    btnZapisz->setObjectName(QStringLiteral("btnZapisz"));
    // Enter in the name field presses Zapisz, which accepts the dialog.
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
    layout->addWidget(lblNazwa);
    layout->addWidget(edtNazwa);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TfrmNowyBank::Execute(QString& name)
{
    // Clearing the field first lets one dialog be run again without the previous name showing.
    edtNazwa->clear();
    edtNazwa->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The text is returned unchecked, empty included; on Anuluj or Escape, name is left untouched.
    name = edtNazwa->text();
    return true;
}

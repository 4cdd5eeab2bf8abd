/*
 * Sets up a one-field text prompt for a bank name, and Execute returns the base dialog's Prompt
 * result with the typed name.
 */
#include "core/settings/TfrmNowyBank.h"

TfrmNowyBank::TfrmNowyBank(QWidget* parent)
    : TTextPromptDialog(QStringLiteral("Nowy bank"), QStringLiteral("Nazwa banku"), {"lblNazwa", "edtNazwa"}, 300,
                        parent)
{
    setObjectName(QStringLiteral("frmNowyBank"));
    lblNazwa = m_label;
    edtNazwa = m_edit;
}

bool TfrmNowyBank::Execute(QString& name)
{
    return Prompt(name);
}

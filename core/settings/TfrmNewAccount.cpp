/*
 * Sets up a one-field text prompt for an account number and, on each Execute, puts the bank's name
 * in brackets after the fixed caption, e.g. "Nowy rachunek [X]", before prompting.
 */
#include "core/settings/TfrmNewAccount.h"

namespace {
const QString kCaption = QStringLiteral("Nowy rachunek");
}

TfrmNewAccount::TfrmNewAccount(QWidget* parent)
    : TTextPromptDialog(kCaption, QStringLiteral("Numer rachunku"), {"lblNumer", "edtNumer"}, 340, parent)
{
    setObjectName(QStringLiteral("frmNewAccount"));
    lblNumer = m_label;
    edtNumer = m_edit;
}

bool TfrmNewAccount::Execute(const QString& bankName, QString& number)
{
    // The caption is rebuilt from the constant each time, so repeated calls never stack brackets.
    setWindowTitle(kCaption + QStringLiteral(" [") + bankName + QStringLiteral("]"));
    return Prompt(number);
}

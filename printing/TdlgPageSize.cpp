/*
 * Builds a small dialog that edits a page's width and height in millimetres, with two decimals,
 * from 0.01 up. It also has OK, Anuluj and Pomoc buttons. SetSize fills the fields before exec,
 * and WidthMM and HeightMM read them back afterwards. The dialog keeps no other state.
 */
#include "printing/TdlgPageSize.h"

#include "core/controls/FormBuild.h"
#include "printing/DialogParts.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

TdlgPageSize::TdlgPageSize(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgPageSize"));
    auto* form = new QFormLayout(this);
    NedtWidth = MillimetreEdit(this, "NedtWidth", 0.01);
    NedtHeight = MillimetreEdit(this, "NedtHeight", 0.01);
    form->addRow(QStringLiteral("Szerokość (mm)"), NedtWidth);
    form->addRow(QStringLiteral("Wysokość (mm)"), NedtHeight);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = buttons->addButton(QStringLiteral("Pomoc"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    // The help button has the help role, which emits neither accepted nor rejected, so the dialog
    // stays open.
    OpenHelpOnClick(help, HelpContextId);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void TdlgPageSize::SetSize(double widthMM, double heightMM)
{
    // A value outside the edit's range is clamped by the spin box.
    NedtWidth->setValue(widthMM);
    NedtHeight->setValue(heightMM);
}

double TdlgPageSize::WidthMM() const
{
    return NedtWidth->value();
}

double TdlgPageSize::HeightMM() const
{
    return NedtHeight->value();
}

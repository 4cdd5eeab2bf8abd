/*
 * Edits a page's width and height in millimetres with two spin boxes. Callers seed them with
 * SetSize, run the dialog, and read WidthMM and HeightMM only after it is accepted.
 */
#include "printing/designer/TdlgPageSize.h"

#include "core/controls/FormBuild.h"
#include "printing/designer/DialogParts.h"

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
    form->addRow(NewOkCancelHelpBox(this, HelpContextId));
}

void TdlgPageSize::SetSize(double widthMM, double heightMM)
{
    // QDoubleSpinBox::setValue clamps to the box's range, so a size outside the range
    // MillimetreEdit sets comes back clamped when read.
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

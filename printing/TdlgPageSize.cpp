#include "printing/TdlgPageSize.h"

#include "core/controls/FormBuild.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace {

QDoubleSpinBox* SizeEdit(QWidget* parent, const char* name)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setDecimals(2);
    // A page needs some size: zero or less is refused by the edit itself.
    e->setRange(0.01, 10000.0);
    e->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    return e;
}

} // namespace

TdlgPageSize::TdlgPageSize(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgPageSize"));
    auto* form = new QFormLayout(this);
    NedtWidth = SizeEdit(this, "NedtWidth");
    NedtHeight = SizeEdit(this, "NedtHeight");
    form->addRow(QStringLiteral("Szerokość (mm)"), NedtWidth);
    form->addRow(QStringLiteral("Wysokość (mm)"), NedtHeight);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    auto* help = buttons->addButton(QStringLiteral("Pomoc"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    OpenHelpOnClick(help, HelpContextId);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void TdlgPageSize::SetSize(double widthMM, double heightMM)
{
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

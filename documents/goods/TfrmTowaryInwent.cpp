/*
 * Builds the stock-correction dialog: a level edit seeded with the level passed in, and a checkbox
 * that asks for the stock card records to be deleted. On OK it checks the number fields and asks a
 * Yes/Cancel question whose text mentions the lost delivery history when the box is checked. It
 * then hands the typed level and the checkbox state to RecordStockTaking inside GuardedRun. The
 * dialog closes only when that run succeeds.
 */
#include "documents/goods/TfrmTowaryInwent.h"

#include "core/controls/TNumEditAlign.h"
#include "documents/goods/Goods.h"
#include "documents/goods/StockAndPrices.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using Btn = ui::MessageBox::Button;

TfrmTowaryInwent::TfrmTowaryInwent(int towarNo, double currentLevel, QWidget* parent)
    : TStockDialog(towarNo, "frmTowaryInwent", QStringLiteral("Korekta stanu magazynowego"), parent)
{
    auto* grid = new QGridLayout;
    edtStan = new TNumEditAlign(this);
    edtStan->setObjectName(QStringLiteral("edtStan"));
    // The caller's current level is the starting value, so pressing OK without typing writes the
    // same level back.
    edtStan->SetValue(currentLevel);
    auto* l = new QLabel(QStringLiteral("Stan magazynowy:"), this);
    l->setBuddy(edtStan);
    grid->addWidget(l, 0, 0);
    grid->addWidget(edtStan, 0, 1);
    chkUsun = new QCheckBox(QStringLiteral("Usuń zapisy z karty magazynowej"), this);
    chkUsun->setObjectName(QStringLiteral("chkUsun"));
    grid->addWidget(chkUsun, 1, 0, 1, 2);
    Root()->addLayout(grid);
    AddButtons();
}

double TfrmTowaryInwent::Level() const
{
    // TypedValue() is read, so a level still being typed counts without leaving the edit first.
    return edtStan->TypedValue();
}

QString TfrmTowaryInwent::Question() const
{
    QString q = QStringLiteral("Czy zmienić stan karty magazynowej ?");
    // "\r" breaks the message line; the second line is added only while the box is checked.
    if (chkUsun->isChecked())
        q += QStringLiteral("\r(usuwając historię dostaw)");
    return q;
}

void TfrmTowaryInwent::OkClicked()
{
    if (!TNumEditAlign::CheckNumbers(this))
        return;
    // Anything other than Yes, including closing the box, leaves the dialog open.
    if (ui::MessageBox::confirmation(Question(), Btn::Yes | Btn::Cancel, QString(), this) != Btn::Yes)
        return;
    const double level = Level();
    const bool clear = chkUsun->isChecked();
    // The level and the flag are read before the run and captured by value, so the write uses
    // exactly what was confirmed.
    if (GuardedRun(this, [this, level, clear] { RecordStockTaking(m_towarNo, level, clear); }))
        accept();
}

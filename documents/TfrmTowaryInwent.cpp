/*
 * A dialog that sets the stock level of one goods, optionally deleting its stock card first. The
 * constructor shows the current level in edtStan. OkClicked asks Question(), reads Level(), and
 * runs RecordStockTaking through GuardedRun, closing the dialog only when that returns true. Help
 * context 112 serves both the window's property and the Pomoc button.
 */
#include "documents/TfrmTowaryInwent.h"

#include "core/controls/TNumEditAlign.h"
#include "documents/Goods.h"
#include "documents/TFirmyForm.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Btn = ui::MessageBox::Button;

TfrmTowaryInwent::TfrmTowaryInwent(int towarNo, double currentLevel, QWidget* parent)
    : QDialog(parent), m_towarNo(towarNo)
{
    setObjectName(QStringLiteral("frmTowaryInwent"));
    setWindowTitle(QStringLiteral("Korekta stanu magazynowego"));
    setProperty("helpContext", 112);

    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edtStan = new TNumEditAlign(this);
    edtStan->setObjectName(QStringLiteral("edtStan"));
    edtStan->SetValue(currentLevel);
    auto* l = new QLabel(QStringLiteral("Stan magazynowy:"), this);
    l->setBuddy(edtStan);
    grid->addWidget(l, 0, 0);
    grid->addWidget(edtStan, 0, 1);
    chkUsun = new QCheckBox(QStringLiteral("Usuń zapisy z karty magazynowej"), this);
    chkUsun->setObjectName(QStringLiteral("chkUsun"));
    grid->addWidget(chkUsun, 1, 0, 1, 2);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Pomoc"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* b : {btnOK, btnCancel, btnHelp}) {
        // Auto-default is off for every button and only OK is default, so Enter in the level field
        // presses OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnOK->setDefault(true);
    root->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmTowaryInwent::OkClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ui::Help::context(112); });
}

double TfrmTowaryInwent::Level() const
{
    double level = 0;
    // Reads what is typed even before the edit is left; text that does not parse falls back to the
    // edit's stored Value().
    if (!TNumEditAlign::ParseTyped(edtStan->text(), &level))
        level = edtStan->Value();
    return level;
}

QString TfrmTowaryInwent::Question() const
{
    QString q = QStringLiteral("Czy zmienić stan karty magazynowej ?");
    if (chkUsun->isChecked())
        q += QStringLiteral("\r(usuwając historię dostaw)");
    return q;
}

void TfrmTowaryInwent::OkClicked()
{
    // Cancel, or closing the message, leaves the dialog open with nothing written.
    if (ui::MessageBox::confirmation(Question(), Btn::Yes | Btn::Cancel, QString(), this) != Btn::Yes)
        return;
    // The level and checkbox are read before the run, so the lambda works on copies of them.
    const double level = Level();
    const bool clear = chkUsun->isChecked();
    // When GuardedRun returns false, the dialog stays open with the typed values kept.
    if (GuardedRun(this, [this, level, clear] { RecordStockTaking(m_towarNo, level, clear); }))
        accept();
}

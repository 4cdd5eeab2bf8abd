/*
 * Base of the goods stock dialogs: the constructor names the dialog and opens an empty vertical
 * layout; the subclass adds its controls to Root() and then calls AddButtons, whose "&OK" calls
 * the subclass's OkClicked.
 */
#include "documents/goods/StockDialog.h"

#include "core/controls/FormBuild.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 112;
}

TStockDialog::TStockDialog(int towarNo, const char* name, const QString& caption, QWidget* parent)
    : QDialog(parent), m_towarNo(towarNo)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    // The same help context is passed to the "Pomoc" button in AddButtons.
    setProperty("helpContext", kHelpContext);
    m_root = new QVBoxLayout(this);
}

void TStockDialog::AddButtons()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Pomoc"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Only "&OK" is made default, so Enter anywhere in the dialog presses OK and not a focused
    // Anuluj or Pomoc.
    for (QPushButton* b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnOK->setDefault(true);
    m_root->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TStockDialog::OkClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OpenHelpOnClick(btnHelp, kHelpContext);
}

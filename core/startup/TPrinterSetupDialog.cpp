#include "core/startup/TPrinterSetupDialog.h"

#include "platform/report/PrintService.h"
#include "platform/ui/WindowPlacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPrinterSetupDialog::TPrinterSetupDialog(const report::PrintService& service, const QString& current,
                                         QWidget* parent)
    : QDialog(parent), m_service(service)
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("Ustawienia drukarki"));
    setProperty("helpContext", kHelpContext);

    auto* group = new QGroupBox(QStringLiteral("Drukarka"), this);
    cboDrukarka = new QComboBox(group);
    cboDrukarka->setObjectName(QStringLiteral("cboDrukarka"));
    cboDrukarka->setMinimumContentsLength(32);
    lblStan = new QLabel(group);
    lblStan->setObjectName(QStringLiteral("lblStan"));
    lblStan->setWordWrap(true);
    auto* form = new QFormLayout(group);
    auto* nameLabel = new QLabel(QStringLiteral("&Nazwa:"), group);
    nameLabel->setBuddy(cboDrukarka);
    form->addRow(nameLabel, cboDrukarka);
    form->addRow(QStringLiteral("Stan:"), lblStan);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    const QStringList choices = Choices(service);
    cboDrukarka->addItems(choices);
    int index = static_cast<int>(choices.indexOf(current));
    if (index < 0)
        index = static_cast<int>(choices.indexOf(service.defaultPrinterName()));
    cboDrukarka->setCurrentIndex(index < 0 ? 0 : index);
    const auto showState = [this] {
        lblStan->setText(StateText(m_service, PrinterName()));
        FitState();
    };
    connect(cboDrukarka, &QComboBox::currentIndexChanged, this, showState);
    showState();
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
}

void TPrinterSetupDialog::FitState()
{
    // A window's layout sets its least size without the height a wrapped
    // text needs at the width it has: the dialog fits it by hand.
    QLayout* l = layout();
    // Not sized yet: it takes its layout's size as it shows.
    if (!l || (!isVisible() && !testAttribute(Qt::WA_Resized)))
        return;
    // The group's layout learns of the new text first, then passes it up.
    QCoreApplication::sendPostedEvents(lblStan->parentWidget(), QEvent::LayoutRequest);
    l->activate();
    const int need = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalMinimumSize().height();
    // As high as this state needs: a shorter one after a longer leaves no
    // blank lines under it.
    if (height() != need)
        resize(width(), need);
}

QStringList TPrinterSetupDialog::Choices(const report::PrintService& service)
{
    return service.printerNames() << report::pdfPrinterName();
}

QString TPrinterSetupDialog::StateText(const report::PrintService& service, const QString& name)
{
    return report::printerStateText(service, name);
}

QString TPrinterSetupDialog::PrinterName() const
{
    return cboDrukarka->currentText();
}

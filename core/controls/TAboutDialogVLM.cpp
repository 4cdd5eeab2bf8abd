/*
 * Builds the about window and fills it from a component that holds its texts and help numbers.
 * TAboutDialogVLM keeps the values the main window sets. Execute makes a fresh window for each
 * run, copies the values in through Prepare, centres it and runs it modally, so changes to the
 * component show on the next run. The window answers F1 with its own help context and shows the
 * vendor button only when a vendor context is set.
 */
#include "core/controls/TAboutDialogVLM.h"

#include "core/controls/FormBuild.h"
#include "platform/ui/Help.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TAboutDialogVLMFm::TAboutDialogVLMFm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TAboutDialogVLMFm");
    // Removes the title bar's "?" button; help comes through F1 in keyPressEvent instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName("ProgramIcon");
    QIcon icon = QApplication::windowIcon();
    // Without an application icon a standard style icon is shown, so the place is never blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    ProgramIcon->setAlignment(Qt::AlignTop);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(true);
        // Plain text, so product, user or company names with tag-like characters are shown
        // literally.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    ProductName = label("ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    // The product name is bold and 25% above the base size; the rights notice below is set 10%
    // smaller.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    ProductName->setFont(bold);
    Version = label("Version");
    Copyright = label("Copyright");
    Comments = label("Comments");
    RightsNotice = label("RightsNotice");
    RightsNotice->setText(
        "Ostrzeżenie: ten program jest chroniony prawem autorskim. Nieuprawnione kopiowanie "
        "lub rozpowszechnianie programu albo jego części jest zabronione.");
    QFont small = RightsNotice->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    RightsNotice->setFont(small);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    SystemBt = new QPushButton("About system...", this);
    SystemBt->setObjectName("SystemBt");
    // Nothing in this file shows this button again.
    SystemBt->hide();
    VendorBt = new QPushButton("About vendor...", this);
    VendorBt->setObjectName("VendorBt");
    // Hidden until Prepare decides, for each run, whether it appears.
    VendorBt->hide();
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addWidget(Copyright);
    texts->addSpacing(6);
    texts->addWidget(Comments);
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SystemBt);
    buttons->addWidget(VendorBt);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addWidget(RightsNotice);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

void TAboutDialogVLMFm::keyPressEvent(QKeyEvent* event)
{
    // Only a non-zero context opens help; with 0, F1 goes to QDialog's usual handling.
    if (event->key() == Qt::Key_F1 && HelpContext != 0) {
        ui::Help::context(HelpContext);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TAboutDialogVLM::TAboutDialogVLM(QObject* parent)
    : QObject(parent)
{
}

void TAboutDialogVLM::Prepare(TAboutDialogVLMFm& window) const
{
    window.setWindowTitle(Caption);
    window.ProductName->setText(Product);
    window.Version->setText(RealVersion);
    window.Copyright->setText(Copyright);
    window.Comments->setText(Description);
    window.HelpContext = HelpContext;
    // OpenHelpOnClick can hide the button again, so the visibility set here is not final.
    window.VendorBt->setVisible(FirmHelpCtx != 0);
    if (FirmHelpCtx != 0)
        OpenHelpOnClick(window.VendorBt, FirmHelpCtx);   // hidden again without a help file
}

bool TAboutDialogVLM::Execute(QWidget* parent)
{
    // A new window for each run, destroyed when Execute returns, so nothing from an earlier run
    // lingers.
    TAboutDialogVLMFm window(parent);
    Prepare(window);
    CentreOnScreen(window);
    return window.exec() == QDialog::Accepted;
}

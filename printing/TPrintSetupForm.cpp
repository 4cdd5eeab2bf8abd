/*
 * Builds the print set-up dialog in code: four radio buttons with ids 0 to 3 for the copy mode, a
 * duplicate check box, and OK and Anuluj buttons. The constructor preloads both choices from the
 * document settings. OK writes them back to the shared settings object and accepts. Anuluj rejects
 * and leaves the settings as they were.
 */
#include "printing/TPrintSetupForm.h"

#include "core/startup/TSetup.h"
#include "documents/sales/TSpecItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPrintSetupForm::TPrintSetupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintSetupForm"));
    setWindowTitle(QString::fromUtf8("Ustalenie parametrów wydruku"));
    auto* root = new QVBoxLayout(this);
    PrintAS = new QGroupBox(QStringLiteral("Dokument drukuj jako"), this);
    PrintAS->setObjectName(QStringLiteral("PrintAS"));
    auto* items = new QVBoxLayout(PrintAS);
    PrintASItems = new QButtonGroup(this);
    const QStringList captions = {QString::fromUtf8("&Oryginał"), QStringLiteral("&Kopia"),
                                  QString::fromUtf8("O&ryginał/Kopia"), QString::fromUtf8("Oryginał+Ko&pia")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], PrintAS);
        button->setObjectName(QStringLiteral("PrintAS%1").arg(i));
        // A button's id is its index, which is the value kept in PrintDocAs.
        PrintASItems->addButton(button, i);
        items->addWidget(button);
    }
    root->addWidget(PrintAS);
    DuplikatCB = new QCheckBox(QStringLiteral("Duplikat dokumentu"), this);
    DuplikatCB->setObjectName(QStringLiteral("DuplikatCB"));
    root->addWidget(DuplikatCB);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    root->addWidget(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    const TSetup& settings = DocumentSettings();
    // A PrintDocAs outside 0 to 3 finds no button, so none starts checked.
    if (QAbstractButton* b = PrintASItems->button(settings.PrintDocAs))
        b->setChecked(true);
    DuplikatCB->setChecked(settings.Duplikat);
}

void TPrintSetupForm::OKBtnClick()
{
    DocumentSettings();   // makes the settings object when start-up has not
    // The write goes through the global Setup, not the const reference, so the settings change in
    // memory.
    TSetup& settings = *Setup;
    // With no button checked, checkedId is -1 and the stored mode is kept.
    if (PrintASItems->checkedId() >= 0)
        settings.PrintDocAs = PrintASItems->checkedId();
    settings.Duplikat = DuplikatCB->isChecked();
    accept();
}

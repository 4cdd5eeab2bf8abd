/*
 * Holds the program's single save dialog: the user picks one of three ways to save a sales
 * document and a numbering series for it. The first TSaveAsForm built registers itself in the
 * global SaveAsForm, and Dialog() asks the start-up to build it when none exists. Each Execute
 * runs Prepare, which writes the captions, checks a default answer and runs that answer's click
 * handler to preset the series. Prepare then locks answers for a Korekta and lets the document
 * kind override the series. After a modal exec the caller gets the answer and the chosen series
 * key. btnZapiszClick keeps the window open until the number is kept or a series is chosen.
 */
#include "documents/sales/TSaveAsForm.h"
#include "core/controls/FormBuild.h"

#include "core/startup/Startup.h"
#include "core/startup/TSetup.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

// Set by the first TSaveAsForm constructed and cleared by that one's destructor; Dialog() and
// other code reach the dialog only through it.
TSaveAsForm* SaveAsForm = nullptr;

// The start-up is asked to make the form only while none is registered. The result can still be
// null, so callers must check it.
TSaveAsForm* TSaveAsForm::Dialog()
{
    if (!SaveAsForm)
        TStartup::EnsureCurrentForm(QStringLiteral("SaveAsForm"));
    return SaveAsForm;
}

namespace {

// Every preset series is read from the settings behind the global Setup, which must be set before
// Prepare or any click handler runs.
const TSetup& saveSettings()
{
    return *Setup;
}

} // namespace

TSaveAsForm::TSaveAsForm(QWidget* parent) : QDialog(parent)
{
    // Only the first instance becomes the program's dialog; a later one still works but cannot be
    // reached through SaveAsForm.
    if (!SaveAsForm)
        SaveAsForm = this;
    setObjectName(QStringLiteral("SaveAsForm"));
    setWindowTitle(QStringLiteral("Potwierdzenie"));
    setProperty("helpContext", kHelpContext);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    lblZapisacJako = named(new QLabel(QString::fromUtf8("Zapisać jako:"), this), "lblZapisacJako");
    QFont bold = lblZapisacJako->font();
    bold.setBold(true);
    lblZapisacJako->setFont(bold);
    layout->addWidget(lblZapisacJako);

    auto* answers = new QVBoxLayout;
    answers->setContentsMargins(12, 0, 0, 0);
    RadioButton1 = named(new QRadioButton(this), "RadioButton1");
    RadioButton2 = named(new QRadioButton(this), "RadioButton2");
    RadioButton3 = named(new QRadioButton(this), "RadioButton3");
    // The group makes the three answers exclusive. The buttons are made without captions because
    // Prepare writes them again for each document.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) {
        group->addButton(b);
        answers->addWidget(b);
    }
    layout->addLayout(answers);
    // clicked is emitted for user clicks but not for setChecked, so Prepare calls the matching
    // handler itself after checking an answer.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });

    layout->addSpacing(4);
    lblStylNo = named(new QLabel(QString::fromUtf8("Ciąg numeracji"), this), "lblStylNo");
    cboStylNo = named(new TSQLComboBox(this), "cboStylNo");
    // The list comes from NumeracjaStyl, shows Nazwa and is keyed by NumerStylNo. Prepare reloads
    // it on every run, so series added in the meantime appear.
    cboStylNo->SetSQL({QStringLiteral("select * from NumeracjaStyl")});
    cboStylNo->SetNameFieldView(QStringLiteral("Nazwa"));
    cboStylNo->SetNameKeyField(QStringLiteral("NumerStylNo"));
    cboStylNo->setMinimumWidth(280);
    lblStylNo->setBuddy(cboStylNo);
    // The series is hidden for some answers; its place stays, so the window
    // keeps its size while the user picks.
    for (QWidget* w : {static_cast<QWidget*>(lblStylNo), static_cast<QWidget*>(cboStylNo)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    layout->addWidget(lblStylNo);
    layout->addWidget(cboStylNo);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnZapisz = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("&Zapisz"), this),
                      "btnZapisz");
    btnAnuluj = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Anuluj"), this),
                      "btnAnuluj");
    btnPomoc = named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("&Pomoc"), this),
                     "btnPomoc");
    // As the default button it takes Enter, so Enter also goes through the series check in
    // btnZapiszClick.
    btnZapisz->setDefault(true);
    buttons->addWidget(btnZapisz);
    buttons->addWidget(btnAnuluj);
    buttons->addWidget(btnPomoc);
    layout->addLayout(buttons);
    connect(btnZapisz, &QPushButton::clicked, this, [this] { btnZapiszClick(); });
    // Anuluj, Escape or closing the window rejects the dialog; Execute then returns -1 and leaves
    // numerStylNo untouched.
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    OpenHelpOnClick(btnPomoc, kHelpContext);
}

TSaveAsForm::~TSaveAsForm()
{
    // Clearing only when this is the registered instance keeps Dialog() from handing out a
    // destroyed window.
    if (SaveAsForm == this)
        SaveAsForm = nullptr;
}

void TSaveAsForm::ShowSeries(bool visible)
{
    lblStylNo->setVisible(visible);
    cboStylNo->setVisible(visible);
}

void TSaveAsForm::PresetSeries(int numerStylNo)
{
    // A series that does not exist (or -1, none) leaves the list without a selection.
    cboStylNo->SetKeyFieldValue(numerStylNo < 0 ? -1 : numerStylNo);
}

// The order of the steps matters: first the captions, then the default answer is checked and its
// handler presets the series, then a Korekta locks answers, and last the document kind may
// override the series. m_isUserType is false for new documents, so within RadioButton3Click only a
// saved user-kind document is steered to the user series.
void TSaveAsForm::Prepare(bool isNew, bool isProForma, bool isVAT, bool isUserType, bool isKorekta)
{
    m_isNewOrProForma = isNew || isProForma;
    m_isVAT = isVAT;
    m_isUserType = isUserType && !isNew;
    const TSetup& s = saveSettings();

    cboStylNo->LoadItems();
    ShowSeries(true);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        b->setEnabled(true);

    if (m_isNewOrProForma) {
        RadioButton1->setText(QStringLiteral("Tymczasowy - ProForma"));
        RadioButton2->setText(QStringLiteral("Numerowany - Dokument"));
        RadioButton3->setText(s.UserDocName);
    } else {
        RadioButton1->setText(QStringLiteral("Poprawki do dokumentu"));
        RadioButton2->setText(QStringLiteral("Dokument korygujący"));
        RadioButton3->setText(QStringLiteral("Kolejny, nowy dokument"));
    }

    // Every run starts from the preset of the answer checked first, also when
    // that answer is still checked from the previous run.
    if (m_isNewOrProForma) {
        RadioButton2->setChecked(true);
        RadioButton2Click();
    } else {
        RadioButton1->setChecked(true);
        RadioButton1Click();
    }

    // This runs after the check above. For a new or ProForma Korekta the second answer therefore
    // stays checked even though it can no longer be clicked.
    if (isKorekta) {
        RadioButton2->setEnabled(false);
        RadioButton3->setEnabled(false);
    }

    // The series preset by the kind of the document, later rules winning.
    // A saved ProForma opens on "Numerowany - Dokument", whose own preset
    // (the invoice or bill series) stands: numbering an invoice in the
    // ProForma series is never what the user wants.
    int preset = cboStylNo->KeyFieldValue();
    // Later tests overwrite earlier ones. Example: a new VAT Korekta of the user kind passes all
    // three tests and ends on DomCiagDokUzytk. A saved ProForma passes none and keeps the key that
    // RadioButton2Click selected.
    if (isNew)
        preset = isVAT ? s.DomCiagFakturyVat : s.DomCiagRachunki;
    if (isKorekta)
        preset = isVAT ? s.DomCiagKorektyVat : s.DomCiagKorektyRach;
    if (isUserType)
        preset = s.DomCiagDokUzytk;
    PresetSeries(preset);
}

int TSaveAsForm::Execute(bool isNew, bool isProForma, bool isVAT, bool isUserType, bool isKorekta, int& numerStylNo)
{
    Prepare(isNew, isProForma, isVAT, isUserType, isKorekta);
    if (exec() != QDialog::Accepted)
        return -1;
    // This is read after exec, so it is the series on screen when the window closed, even when the
    // first answer had hidden the list.
    numerStylNo = cboStylNo->KeyFieldValue();
    return Choice();
}

int TSaveAsForm::Choice() const
{
    // The third answer is tested first. When none is checked the result is 0, the same as for the
    // first answer.
    if (RadioButton3->isChecked())
        return 2;
    if (RadioButton2->isChecked())
        return 1;
    return 0;
}

// On new or ProForma documents this answer is the temporary save and presets the ProForma series.
// On saved documents it keeps the number, so the list is hidden and btnZapiszClick asks for no
// series.
void TSaveAsForm::RadioButton1Click()
{
    // Every handler shows the series first, which undoes the hiding done by the first answer on a
    // saved document.
    ShowSeries(true);
    if (m_isNewOrProForma)
        PresetSeries(saveSettings().DomCiagProForma);
    else
        ShowSeries(false);
}

void TSaveAsForm::RadioButton2Click()
{
    ShowSeries(true);
    const TSetup& s = saveSettings();
    // Example: a saved invoice with m_isVAT set gets DomCiagKorektyVat, and a new bill with
    // m_isVAT clear gets DomCiagRachunki.
    if (m_isNewOrProForma)
        PresetSeries(m_isVAT ? s.DomCiagFakturyVat : s.DomCiagRachunki);
    else
        PresetSeries(m_isVAT ? s.DomCiagKorektyVat : s.DomCiagKorektyRach);
}

void TSaveAsForm::RadioButton3Click()
{
    ShowSeries(true);
    const TSetup& s = saveSettings();
    // A new document of the user kind, also from a saved one of that kind,
    // is numbered in the user kind's series.
    if (m_isNewOrProForma || m_isUserType)
        PresetSeries(s.DomCiagDokUzytk);
    else
        PresetSeries(m_isVAT ? s.DomCiagFakturyVat : s.DomCiagRachunki);
}

void TSaveAsForm::btnZapiszClick()
{
    const bool keepsNumber = RadioButton1->isChecked() && !m_isNewOrProForma;
    // A series counts as chosen only with a row selected and a key of 0 or more. A preset of -1,
    // or a key missing from the list, blocks saving until the user picks a series.
    if (keepsNumber || (cboStylNo->currentIndex() >= 0 && cboStylNo->KeyFieldValue() >= 0)) {
        accept();
        return;
    }
    ui::MessageBox::information(QString::fromUtf8("Proszę określić ciąg numeracji"), ui::MessageBox::Button::Ok,
                                QString(), this);
}

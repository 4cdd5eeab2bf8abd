/*
 * Builds the five-page settings dialog and moves values between its controls and the global Setup.
 * The constructor builds the pages and loads the pick lists, the bank lists and the history lists.
 * It then reloads Setup from the file and fills the controls. Most controls are tied to Setup
 * members by the Binding tables, which SetControlsFromSetup runs one way and CopyControlsToSetup
 * the other. Bank and account changes go through OwnBanks and are written at once, while
 * everything else is saved only by OK. FillOwnBankLists and FillOwnAccounts fill combo boxes
 * outside this dialog from the same file.
 */
#include "core/settings/TConfigForm.h"

#include "core/settings/ConfigValues.h"
#include "core/settings/OwnBanks.h"
#include "core/startup/TSetup.h"
#include "core/settings/TfrmNewAccount.h"
#include "core/settings/TfrmNowyBank.h"
#include "core/controls/FormBuild.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QAbstractButton>
#include <QTextCursor>

#include <type_traits>

// Called after a successful save and before the dialog closes; while it is empty, nothing is
// called.
std::function<void()> TConfigForm::AfterSave;

namespace {

// A maxLength of 0 or less leaves the edit's default limit in place.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setAlignment(Qt::AlignRight);
    s->setMinimumWidth(70);
    return s;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

TNumEditAlign* Number(QWidget* parent, const char* name)
{
    auto* e = new TNumEditAlign(parent);
    e->setObjectName(QLatin1String(name));
    e->SetEntryRequired(floatingpointvalue);
    e->SetDisplayFormat(QStringLiteral(",0.0;-,0.0"));
    e->setMaximumWidth(90);
    return e;
}

TSQLComboBox* SeriesList(QWidget* parent, const char* name)
{
    auto* c = new TSQLComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // The list shows Nazwa and reports NumerStylNo as its key, and the key is what Exchange stores
    // in Setup.
    c->SetSQL({QStringLiteral("select NumerStylNo, Nazwa from NumeracjaStyl")});
    c->SetNameFieldView(QStringLiteral("Nazwa"));
    c->SetNameKeyField(QStringLiteral("NumerStylNo"));
    c->setMinimumWidth(220);
    return c;
}

QToolButton* SmallButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

QLabel* Label(QWidget* parent, const QString& caption, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(caption, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A page of the dialog; its tab follows the pages built before it.
QWidget* NewPage(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    // The page is created without a parent; addTab reparents it into the tab widget and appends
    // its tab after the earlier ones.
    tabs->addTab(page, caption);
    return page;
}

// Captions beside their controls, `perRow` pairs a row from `row` on, each
// pair in two columns.
void AddPairs(QGridLayout* grid, QWidget* parent, const QList<QPair<QString, QWidget*>>& pairs, int perRow,
              int row = 0)
{
    for (int i = 0; i < pairs.size(); ++i) {
        // Pair i goes to row row + i / perRow, at column (i % perRow) * 2. For example, with
        // perRow 2 and row 3, pair 2 lands at row 4, columns 0 and 1.
        const int column = i % perRow * 2;
        grid->addWidget(Label(parent, pairs.at(i).first, pairs.at(i).second), row + i / perRow, column);
        grid->addWidget(pairs.at(i).second, row + i / perRow, column + 1);
    }
}

// Left, right, top and bottom margins, two a row.
void AddMargins(QGroupBox* box, QWidget* left, QWidget* right, QWidget* top, QWidget* bottom)
{
    auto* grid = new QGridLayout(box);
    AddPairs(grid, box,
             {{QStringLiteral("Lewy:"), left}, {QStringLiteral("Prawy:"), right}, {QStringLiteral("Górny:"), top},
              {QStringLiteral("Dolny:"), bottom}},
             2);
    // Column 4, right after the two pairs, takes the spare width, so the fields stay at their own
    // size on the left.
    grid->setColumnStretch(4, 1);
}

// The numbered extra fields ("Pole 1 :", ...), one a row.
void AddNumberedFields(QGroupBox* box, const QList<QLineEdit*>& edits)
{
    QList<QPair<QString, QWidget*>> pairs;
    for (QLineEdit* e : edits)
        pairs.append({QStringLiteral("Pole %1 :").arg(pairs.size() + 1), e});
    AddPairs(new QGridLayout(box), box, pairs, 1);
}

// The text of a numeric edit: what is typed while it has the focus (the edit
// takes it only when the focus leaves), else its value.
double NumValue(const TNumEditAlign* e)
{
    double v = e->Value();
    // A focused edit may hold text it has not taken yet; reading only Value would save the old
    // number when OK is pressed with the focus still in the edit.
    if (e->hasFocus()) {
        double typed = 0;
        // Text that does not parse leaves v at the value the edit last took.
        if (TNumEditAlign::ParseTyped(e->text(), &typed))
            v = typed;
    }
    return v;
}

// One control and the member of the settings it shows, one way or the other.
void Exchange(bool toSetup, QLineEdit* e, QString& member, int width = -1)
{
    // Toward the controls the member is shown whole. Toward Setup a width cuts the text; for
    // example, width 20 keeps the first 20 characters, and -1 keeps all of them.
    if (!toSetup)
        e->setText(member);
    else
        member = width < 0 ? e->text() : e->text().left(width);
}

void Exchange(bool toSetup, QCheckBox* c, bool& member)
{
    if (toSetup)
        member = c->isChecked();
    else
        c->setChecked(member);
}

void Exchange(bool toSetup, QSpinBox* sp, int& member)
{
    if (toSetup)
        member = sp->value();
    else
        sp->setValue(member);
}

void Exchange(bool toSetup, TNumEditAlign* n, double& member)
{
    if (toSetup)
        member = NumValue(n);
    else
        n->SetValue(member);
}

void Exchange(bool toSetup, TSQLComboBox* c, int& member)
{
    if (toSetup)
        member = c->KeyFieldValue();
    else
        c->SetKeyFieldValue(member);
}

// The controls that show one member of the settings each, by kind.
template <class Control, class Value>
struct Binding
{
    // Member pointers let one table entry name both the form's control and Setup's member;
    // ExchangeAll applies them to one form and one TSetup.
    Control* TConfigForm::*control;
    Value TSetup::*member;
    int width = -1;   // texts: stored cut to this many characters
};

// The widths here equal the maxLength those edits get in BuildExtraPage, so the cut only matters
// for text set by other means.
const Binding<QLineEdit, QString> kTexts[] = {
    {&TConfigForm::edtCompany, &TSetup::Company},
    {&TConfigForm::edtStreet, &TSetup::Street},
    {&TConfigForm::edtZip, &TSetup::Zip},
    {&TConfigForm::edtPostOffice, &TSetup::PostOffice},
    {&TConfigForm::edtPhone, &TSetup::Phone},
    {&TConfigForm::edtFax, &TSetup::Fax},
    {&TConfigForm::edtNIP, &TSetup::NIP},
    {&TConfigForm::edtRegon, &TSetup::Regon},
    {&TConfigForm::edtHeaderCityText, &TSetup::HeaderCityText, 40},
    {&TConfigForm::edtFirmaUser1, &TSetup::FirmaUser1, 20},
    {&TConfigForm::edtFirmaUser2, &TSetup::FirmaUser2, 20},
    {&TConfigForm::edtDocUser1, &TSetup::DocUser1, 20},
    {&TConfigForm::edtDocUser2, &TSetup::DocUser2, 20},
    {&TConfigForm::edtDocUser3, &TSetup::DocUser3, 20},
    {&TConfigForm::edtDocUser4, &TSetup::DocUser4, 20},
    {&TConfigForm::edtDocUser5, &TSetup::DocUser5, 20},
    {&TConfigForm::edtUserDocName, &TSetup::UserDocName, 20},
};

const Binding<QCheckBox, bool> kSwitches[] = {
    {&TConfigForm::chkVAT, &TSetup::VAT},
    {&TConfigForm::chkPrzZageszcz, &TSetup::PrzZageszcz},
    {&TConfigForm::chkPrzelewDrukujDate, &TSetup::PrzelewDrukujDate},
    {&TConfigForm::chkCheckMagazyn, &TSetup::CheckMagazyn},
    {&TConfigForm::chkZapisujInfoORabacie, &TSetup::ZapisujInfoORabacie},
    {&TConfigForm::chkNoBackupRem, &TSetup::NoBackupRem},
    {&TConfigForm::chkMaxPrintPreview, &TSetup::MaxPrintPreview},
    {&TConfigForm::chkZaokraglajNettoJednWal, &TSetup::ZaokraglajNettoJednWal},
    {&TConfigForm::chkZaokraglajNettoJednZBrutto, &TSetup::ZaokraglajNettoJednZBrutto},
    {&TConfigForm::chkSumVATPoz, &TSetup::SumVATPoz},
    {&TConfigForm::chkFirmaAutoSave, &TSetup::FirmaAutoSave},
};

// QSpinBox clamps values outside its range when they are shown. For example, a stored
// DefaultPayDays of 400 shows as 365 and is saved back as 365.
const Binding<QSpinBox, int> kCounts[] = {
    {&TConfigForm::spnPayDays, &TSetup::DefaultPayDays},
    {&TConfigForm::spnIleKopii, &TSetup::IleKopii},
    {&TConfigForm::spnHeaderShade, &TSetup::HeaderShade},
    {&TConfigForm::spnPrintMarginLeft, &TSetup::PrintMarginLeft},
    {&TConfigForm::spnPrintMarginRight, &TSetup::PrintMarginRight},
    {&TConfigForm::spnPrintMarginTop, &TSetup::PrintMarginTop},
    {&TConfigForm::spnPrintMarginBottom, &TSetup::PrintMarginBottom},
    {&TConfigForm::spnPrintSpecMarginLeft, &TSetup::PrintSpecMarginLeft},
};

const Binding<TNumEditAlign, double> kNumbers[] = {
    {&TConfigForm::nedPrzelewMarginLeft, &TSetup::PrzelewMarginLeft},
    {&TConfigForm::nedPrzelewMarginRight, &TSetup::PrzelewMarginRight},
    {&TConfigForm::nedPrzelewMarginTop, &TSetup::PrzelewMarginTop},
    {&TConfigForm::nedPrzelewMarginBottom, &TSetup::PrzelewMarginBottom},
    {&TConfigForm::nedPrzelew_dX, &TSetup::Przelew_dX},
    {&TConfigForm::nedPrzelew_dY, &TSetup::Przelew_dY},
};

// Each list's key field is the member's value: WalutaNo for the currency and NumerStylNo for every
// series.
const Binding<TSQLComboBox, int> kKeys[] = {
    {&TConfigForm::cboWaluta, &TSetup::DefaultWaluta},
    {&TConfigForm::cboDomCiagProForma, &TSetup::DomCiagProForma},
    {&TConfigForm::cboDomCiagFakturyVat, &TSetup::DomCiagFakturyVat},
    {&TConfigForm::cboDomCiagRachunki, &TSetup::DomCiagRachunki},
    {&TConfigForm::cboDomCiagKorektyVat, &TSetup::DomCiagKorektyVat},
    {&TConfigForm::cboDomCiagKorektyRach, &TSetup::DomCiagKorektyRach},
    {&TConfigForm::cboDomCiagDokUzytk, &TSetup::DomCiagDokUzytk},
    {&TConfigForm::cboDomCiagKP, &TSetup::DomCiagKP},
    {&TConfigForm::cboDomCiagKW, &TSetup::DomCiagKW},
};

template <class Control, class Value, std::size_t N>
void ExchangeAll(TConfigForm& form, TSetup& s, bool toSetup, const Binding<Control, Value> (&table)[N])
{
    // if constexpr picks the overload with a width only for text edits; the other kinds have no
    // width to pass, and the Exchange call would not compile for them.
    for (const Binding<Control, Value>& b : table) {
        if constexpr (std::is_same_v<Control, QLineEdit>)
            Exchange(toSetup, form.*b.control, s.*b.member, b.width);
        else
            Exchange(toSetup, form.*b.control, s.*b.member);
    }
}

} // namespace

// ---------------------------------------------------------------------------

TConfigForm::TConfigForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("Konfiguracja parametrów użytkowych"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    pcConfig = new QTabWidget(this);
    pcConfig->setObjectName(QStringLiteral("pcConfig"));
    // Every page's tab stays in sight.
    pcConfig->setUsesScrollButtons(false);
    // The pages are built in tab order, and PageHelpContext maps the tab index through kPageHelp
    // in that same order.
    BuildUserPage();
    BuildBasicPage();
    BuildTransferPage();
    BuildExtraPage();
    BuildSeriesPage();

    btnHelp = new QPushButton(QStringLiteral("&Pomoc"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnOK = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    // Help follows the page shown now, the same way F1 does in keyPressEvent.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ui::Help::context(HelpContext()); });
    ui::Help::hideWithoutFile(btnHelp);
    connect(btnOK, &QPushButton::clicked, this, &TConfigForm::OkClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcConfig);
    layout->addLayout(buttons);

    // 1. The pick lists over the data folder.
    for (TSQLComboBox* c : {cboWaluta, cboDomCiagProForma, cboDomCiagFakturyVat, cboDomCiagRachunki,
                            cboDomCiagKorektyVat, cboDomCiagKorektyRach, cboDomCiagDokUzytk, cboDomCiagKP,
                            cboDomCiagKW})
        c->LoadItems();

    // 2. The bank lists, on the settings file itself.
    m_ini = std::make_unique<IniFile>(Setup->IniFile->FileName());
    // OwnBanks works on m_ini, a second IniFile opened by the settings file's name, so bank
    // changes reach the file whether or not OK is pressed later.
    m_banks = std::make_unique<OwnBanks>(*m_ini);
    LoadBanks();

    // 3. The history lists.
    for (THistoryComboBox* c : {cboPlatnosc, cboVAT}) {
        c->SetIniFileName(Setup->IniFile->FileName());
        c->LoadHistory();
    }

    // 4. The settings as the file holds them now.
    Setup->Load();
    // Controls are filled only after every list is loaded, because positions and keys can only be
    // selected in lists that already hold their entries.
    SetControlsFromSetup();
    // The dialog always opens on the first page.
    pcConfig->setCurrentIndex(0);
}

TConfigForm::~TConfigForm() = default;

// The form lives on the stack for one exec; the result is QDialog::Accepted only when OkClicked
// has saved.
int TConfigForm::ShowModalDialog(QWidget* parent)
{
    TConfigForm form(parent);
    return form.exec();
}

// ---- pages ----------------------------------------------------------------

void TConfigForm::BuildUserPage()
{
    tsUzytkownik = NewPage(pcConfig, "tsUzytkownik", QStringLiteral("&Użytkownik"));
    QWidget* p = tsUzytkownik;

    edtCompany = Edit(p, "edtCompany");
    edtStreet = Edit(p, "edtStreet");
    edtZip = Edit(p, "edtZip");
    edtZip->setMaximumWidth(80);
    edtPostOffice = Edit(p, "edtPostOffice");
    edtPhone = Edit(p, "edtPhone");
    edtFax = Edit(p, "edtFax");
    edtNIP = Edit(p, "edtNIP");
    edtRegon = Edit(p, "edtRegon");
    chkVAT = Check(p, "chkVAT", QStringLiteral("Firma jest"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(Label(p, QStringLiteral("Nazwa:"), edtCompany), 0, 0);
    // Name and street span columns 1 to 3, above the two pairs a row that AddPairs places below.
    grid->addWidget(edtCompany, 0, 1, 1, 3);
    grid->addWidget(Label(p, QStringLiteral("Ulica:"), edtStreet), 1, 0);
    grid->addWidget(edtStreet, 1, 1, 1, 3);
    auto* post = new QHBoxLayout;
    post->addWidget(edtZip);
    post->addWidget(edtPostOffice, 1);
    grid->addWidget(Label(p, QStringLiteral("Poczta:"), edtZip), 2, 0);
    grid->addLayout(post, 2, 1, 1, 3);
    // The pairs start at row 3, after name, street and post: Tel. and Fax go on row 3, NIP and
    // Regon on row 4, and row 5 is left for the VAT switch.
    AddPairs(grid, p,
             {{QStringLiteral("Tel.:"), edtPhone}, {QStringLiteral("Fax:"), edtFax}, {QStringLiteral("NIP:"), edtNIP},
              {QStringLiteral("Regon:"), edtRegon}},
             2, 3);
    auto* vat = new QHBoxLayout;
    vat->setSpacing(4);
    vat->addWidget(chkVAT);
    // This label finishes the check box's caption, so the two read as one sentence.
    vat->addWidget(Label(p, QStringLiteral("płatnikiem podatku VAT")));
    vat->addStretch();
    grid->addLayout(vat, 5, 1, 1, 3);

    auto* banks = new QGroupBox(QStringLiteral("Rachunki bankowe"), p);
    banks->setObjectName(QStringLiteral("gbRachunki"));
    cboBank = new QComboBox(banks);
    cboBank->setObjectName(QStringLiteral("cboBank"));
    // The width comes from a minimum of 30 characters rather than from the longest entry, so a
    // long account number does not widen the dialog.
    cboBank->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboBank->setMinimumContentsLength(30);
    btnAddBank = SmallButton(banks, "btnAddBank", QStringLiteral("Dodaj"), QStringLiteral("Dodaje nowy bank"));
    btnDelBank = SmallButton(banks, "btnDelBank", QStringLiteral("Usuń"),
                             QStringLiteral("Usuwa bank wraz z jego rachunkami"));
    cboAccount = new QComboBox(banks);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboAccount->setMinimumContentsLength(30);
    btnAddAccount = SmallButton(banks, "btnAddAccount", QStringLiteral("Dodaj"),
                                QStringLiteral("Dodaje nowy rachunek wybranego banku"));
    btnDelAccount = SmallButton(banks, "btnDelAccount", QStringLiteral("Usuń"),
                                QStringLiteral("Usuwa wybrany rachunek"));
    btnSetDefault = new QPushButton(QStringLiteral("Ustaw jako domyślny"), banks);
    btnSetDefault->setObjectName(QStringLiteral("btnSetDefault"));

    auto* bg = new QGridLayout(banks);
    bg->setColumnStretch(1, 1);
    bg->addWidget(Label(banks, QStringLiteral("Bank:"), cboBank), 0, 0);
    bg->addWidget(cboBank, 0, 1);
    bg->addWidget(btnAddBank, 0, 2);
    bg->addWidget(btnDelBank, 0, 3);
    bg->addWidget(Label(banks, QStringLiteral("Nr r-ku:"), cboAccount), 1, 0);
    bg->addWidget(cboAccount, 1, 1);
    bg->addWidget(btnAddAccount, 1, 2);
    bg->addWidget(btnDelAccount, 1, 3);
    auto* def = new QHBoxLayout;
    def->addStretch();
    def->addWidget(btnSetDefault);
    bg->addLayout(def, 2, 0, 1, 4);

    // While LoadBanks fills or selects, index changes are ignored, so its selection of the stored
    // account is not replaced by the bank's first account.
    connect(cboBank, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_loadingBanks)
            BankChosen();
    });
    connect(btnAddBank, &QToolButton::clicked, this, &TConfigForm::AddBank);
    connect(btnDelBank, &QToolButton::clicked, this, &TConfigForm::DelBank);
    connect(btnAddAccount, &QToolButton::clicked, this, &TConfigForm::AddAccount);
    connect(btnDelAccount, &QToolButton::clicked, this, &TConfigForm::DelAccount);
    connect(btnSetDefault, &QPushButton::clicked, this, &TConfigForm::SetDefaultClicked);

    auto* layout = new QVBoxLayout(p);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(banks);
    layout->addStretch();
}

void TConfigForm::BuildBasicPage()
{
    tsPodstawowe = NewPage(pcConfig, "tsPodstawowe", QStringLiteral("&Podstawowe"));
    QWidget* p = tsPodstawowe;

    auto* payment = new QGroupBox(QStringLiteral(" Płatność "), p);
    payment->setObjectName(QStringLiteral("gbPlatnosc"));
    cboPlatnosc = new THistoryComboBox(payment);
    cboPlatnosc->setObjectName(QStringLiteral("cboPlatnosc"));
    // Only a position in the list is stored, so a typed form would be lost.
    cboPlatnosc->setEditable(false);
    // Platnosc and VATst are among the names IsProgramSection reserves, so no bank can take over
    // these history sections.
    cboPlatnosc->SetIniSection(QStringLiteral("Platnosc"));
    cboPlatnosc->SetMaxHistoryLength(20);
    cboPlatnosc->setMinimumWidth(160);
    // The payment term runs from 0 to 365 days.
    spnPayDays = Spin(payment, "spnPayDays", 0, 365);
    auto* pg = new QGridLayout(payment);
    pg->setColumnStretch(1, 1);
    pg->addWidget(Label(payment, QStringLiteral("&Forma:"), cboPlatnosc), 0, 0);
    pg->addWidget(cboPlatnosc, 0, 1);
    pg->addWidget(Label(payment, QStringLiteral("&Ilość dni:"), spnPayDays), 1, 0);
    pg->addWidget(spnPayDays, 1, 1, Qt::AlignLeft);

    cboWaluta = new TSQLComboBox(p);
    cboWaluta->setObjectName(QStringLiteral("cboWaluta"));
    // The shown text is the currency Symbol, renamed Nazwa, and CopyControlsToSetup keeps its
    // first four characters as DefWalutaStr.
    cboWaluta->SetSQL({QStringLiteral("select Symbol as Nazwa, WalutaNo"), QStringLiteral("from Waluta"),
                       QStringLiteral("order by Nazwa")});
    cboWaluta->SetNameFieldView(QStringLiteral("Nazwa"));
    cboWaluta->SetNameKeyField(QStringLiteral("WalutaNo"));
    cboVAT = new THistoryComboBox(p);
    cboVAT->setObjectName(QStringLiteral("cboVAT"));
    cboVAT->SetIniSection(QStringLiteral("VATst"));
    cboVAT->SetMaxHistoryLength(20);
    auto* defaults = new QGridLayout;
    defaults->setColumnStretch(1, 1);
    AddPairs(defaults, p, {{QStringLiteral("Waluta:"), cboWaluta}, {QStringLiteral("Stawka VAT:"), cboVAT}}, 1);

    auto* printAs = new QGroupBox(QStringLiteral(" Dokument drukuj jako "), p);
    printAs->setObjectName(QStringLiteral("gbPrintDocAs"));
    rbOryginal = Radio(printAs, "rbOryginal", QStringLiteral("&Oryginał"));
    rbKopia = Radio(printAs, "rbKopia", QStringLiteral("&Kopia"));
    rbOryginalKopia = Radio(printAs, "rbOryginalKopia", QStringLiteral("O&ryginał/Kopia"));
    rbOryginalKopie = Radio(printAs, "rbOryginalKopie", QStringLiteral("Oryginał+Ko&pia"));
    // The button ids 0 to 3 are the values kept in Setup->PrintDocAs.
    rgPrintDocAs = new QButtonGroup(this);
    rgPrintDocAs->setObjectName(QStringLiteral("rgPrintDocAs"));
    rgPrintDocAs->addButton(rbOryginal, 0);
    rgPrintDocAs->addButton(rbKopia, 1);
    rgPrintDocAs->addButton(rbOryginalKopia, 2);
    rgPrintDocAs->addButton(rbOryginalKopie, 3);
    spnIleKopii = Spin(printAs, "spnIleKopii", 1, 99);
    // The copies box keeps its space when hidden, so the group does not reflow as the last choice
    // is toggled.
    QSizePolicy keep = spnIleKopii->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    spnIleKopii->setSizePolicy(keep);
    auto* pa = new QGridLayout(printAs);
    pa->addWidget(rbOryginal, 0, 0);
    pa->addWidget(rbKopia, 1, 0);
    pa->addWidget(rbOryginalKopia, 2, 0);
    pa->addWidget(rbOryginalKopie, 3, 0);
    pa->addWidget(spnIleKopii, 3, 1);
    pa->setColumnStretch(2, 1);
    // idToggled fires both for the button turned off and for the one turned on; only the second
    // updates the copies box.
    connect(rgPrintDocAs, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            PrintDocAsChosen();
    });

    memGlobalComment = new QPlainTextEdit(p);
    memGlobalComment->setObjectName(QStringLiteral("memGlobalComment"));
    memGlobalComment->setTabChangesFocus(true);
    connect(memGlobalComment, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters, a line break counting as two.
        const QString text = memGlobalComment->toPlainText();
        const QString cut = ConfigValues::FitMemo(text);
        // Comparing lengths is enough, because FitMemo only ever removes characters from the end.
        if (cut.size() == text.size())
            return;
        // setPlainText would fire textChanged and re-enter this handler; the blocker prevents
        // that. For example, pasting 300 plain characters keeps the first 255, and the cursor goes
        // to the end.
        const QSignalBlocker block(memGlobalComment);
        memGlobalComment->setPlainText(cut);
        memGlobalComment->moveCursor(QTextCursor::End);
    });

    cboVATUPRStyle = new QComboBox(p);
    cboVATUPRStyle->setObjectName(QStringLiteral("cboVATUPRStyle"));
    cboVATUPRStyle->addItems({QStringLiteral("Wspólna numeracja dokumentów"),
                              QStringLiteral("Osobno dokumenty definiowane"),
                              QStringLiteral("Osobno korekty"),
                              QStringLiteral("Osobno faktury VAT i rachunki")});
    // The list stays hidden and outside any layout, but its position still goes to and from
    // Setup->VATUPRStyle.
    cboVATUPRStyle->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(payment);
    left->addLayout(defaults);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(printAs, 1, Qt::AlignTop);

    auto* layout = new QVBoxLayout(p);
    layout->addLayout(top);
    layout->addWidget(Label(p, QStringLiteral("&Uwagi ogólne:"), memGlobalComment));
    layout->addWidget(memGlobalComment, 1);
}

void TConfigForm::BuildTransferPage()
{
    tsPrzelewy = NewPage(pcConfig, "tsPrzelewy", QStringLiteral("Przelewy"));
    QWidget* p = tsPrzelewy;

    cboTypPrzelewu = new QComboBox(p);
    cboTypPrzelewu->setObjectName(QStringLiteral("cboTypPrzelewu"));
    // The entry positions 0 to 2 are the values kept in Setup->TypPrzelewu.
    cboTypPrzelewu->addItems({QStringLiteral("Przelew z ramkami"), QStringLiteral("Na szablonie"),
                              QStringLiteral("Na szablonie nowego typu")});
    chkPrzZageszcz = Check(p, "chkPrzZageszcz", QStringLiteral("Zagęszczaj napisy na szablonach"));
    chkPrzelewDrukujDate = Check(p, "chkPrzelewDrukujDate", QStringLiteral("Drukuj datę na przelewie"));

    auto* margins = new QGroupBox(QStringLiteral(" Marginesy [mm] "), p);
    margins->setObjectName(QStringLiteral("gbPrzelewMarginesy"));
    nedPrzelewMarginLeft = Number(margins, "nedPrzelewMarginLeft");
    nedPrzelewMarginRight = Number(margins, "nedPrzelewMarginRight");
    nedPrzelewMarginTop = Number(margins, "nedPrzelewMarginTop");
    nedPrzelewMarginBottom = Number(margins, "nedPrzelewMarginBottom");
    AddMargins(margins, nedPrzelewMarginLeft, nedPrzelewMarginRight, nedPrzelewMarginTop, nedPrzelewMarginBottom);

    auto* shift = new QGroupBox(QStringLiteral(" Przesunięcie "), p);
    shift->setObjectName(QStringLiteral("gbPrzesuniecie"));
    nedPrzelew_dX = Number(shift, "nedPrzelew_dX");
    nedPrzelew_dY = Number(shift, "nedPrzelew_dY");
    auto* sg = new QGridLayout(shift);
    AddPairs(sg, shift, {{QStringLiteral("Poziome:"), nedPrzelew_dX}, {QStringLiteral("Pionowe:"), nedPrzelew_dY}}, 2);
    sg->setColumnStretch(4, 1);

    auto* kind = new QHBoxLayout;
    kind->addWidget(cboTypPrzelewu);
    kind->addStretch();

    auto* layout = new QVBoxLayout(p);
    layout->addLayout(kind);
    layout->addWidget(chkPrzZageszcz);
    layout->addWidget(chkPrzelewDrukujDate);
    layout->addSpacing(6);
    layout->addWidget(margins);
    layout->addWidget(shift);
    layout->addStretch();
}

void TConfigForm::BuildExtraPage()
{
    tsDodatkowe = NewPage(pcConfig, "tsDodatkowe", QStringLiteral("&Dodatkowe"));
    QWidget* p = tsDodatkowe;

    // Left column: texts.
    auto* city = new QGroupBox(QStringLiteral(" Miejscowość "), p);
    city->setObjectName(QStringLiteral("gbMiejscowosc"));
    // Edits with a width in kTexts get the same limit here, so what is typed is all that is
    // stored.
    edtHeaderCityText = Edit(city, "edtHeaderCityText", 40);
    (new QVBoxLayout(city))->addWidget(edtHeaderCityText);

    auto* firma = new QGroupBox(QStringLiteral(" Pola dod. kontrahentów "), p);
    firma->setObjectName(QStringLiteral("gbPolaFirmy"));
    edtFirmaUser1 = Edit(firma, "edtFirmaUser1", 20);
    edtFirmaUser2 = Edit(firma, "edtFirmaUser2", 20);
    AddNumberedFields(firma, {edtFirmaUser1, edtFirmaUser2});

    auto* doc = new QGroupBox(QStringLiteral(" Pola dodatkowe dokumentu "), p);
    doc->setObjectName(QStringLiteral("gbPolaDokumentu"));
    edtDocUser1 = Edit(doc, "edtDocUser1", 20);
    edtDocUser2 = Edit(doc, "edtDocUser2", 20);
    edtDocUser3 = Edit(doc, "edtDocUser3", 20);
    edtDocUser4 = Edit(doc, "edtDocUser4", 20);
    edtDocUser5 = Edit(doc, "edtDocUser5", 20);
    AddNumberedFields(doc, {edtDocUser1, edtDocUser2, edtDocUser3, edtDocUser4, edtDocUser5});

    auto* userDoc = new QGroupBox(QStringLiteral(" Dokument definiowany "), p);
    userDoc->setObjectName(QStringLiteral("gbDokumentDefiniowany"));
    edtUserDocName = Edit(userDoc, "edtUserDocName", 20);
    (new QVBoxLayout(userDoc))->addWidget(edtUserDocName);
    // editingFinished fires on Enter or when the focus leaves, so the series caption changes
    // before anything is saved.
    connect(edtUserDocName, &QLineEdit::editingFinished, this,
            [this] { lblDomCiagDokUzytk->setText(edtUserDocName->text()); });

    auto* left = new QVBoxLayout;
    left->addWidget(city);
    left->addWidget(firma);
    left->addWidget(doc);
    left->addWidget(userDoc);
    left->addStretch();

    // Right column: print settings and switches.
    spnHeaderShade = Spin(p, "spnHeaderShade", 0, 100);
    auto* shade = new QHBoxLayout;
    shade->addWidget(Label(p, QStringLiteral("Stopień szarości nagłówków:"), spnHeaderShade));
    shade->addWidget(spnHeaderShade);
    shade->addWidget(Label(p, QStringLiteral("%")));
    shade->addStretch();

    auto* margins = new QGroupBox(QStringLiteral(" Marginesy wydruku "), p);
    margins->setObjectName(QStringLiteral("gbMarginesyWydruku"));
    // Margins in either direction up to 999 are allowed; stored values beyond that come back
    // clamped.
    spnPrintMarginLeft = Spin(margins, "spnPrintMarginLeft", -999, 999);
    spnPrintMarginRight = Spin(margins, "spnPrintMarginRight", -999, 999);
    spnPrintMarginTop = Spin(margins, "spnPrintMarginTop", -999, 999);
    spnPrintMarginBottom = Spin(margins, "spnPrintMarginBottom", -999, 999);
    AddMargins(margins, spnPrintMarginLeft, spnPrintMarginRight, spnPrintMarginTop, spnPrintMarginBottom);

    spnPrintSpecMarginLeft = Spin(p, "spnPrintSpecMarginLeft", -999, 999);
    auto* spec = new QHBoxLayout;
    spec->addWidget(Label(p, QStringLiteral("Lewy margines wydruku\nspecyfikacji"), spnPrintSpecMarginLeft));
    spec->addWidget(spnPrintSpecMarginLeft);
    spec->addStretch();

    chkCheckMagazyn = Check(p, "chkCheckMagazyn", QStringLiteral("Kontrola towaru z magazynem"));

    auto* prices = new QGroupBox(p);
    prices->setObjectName(QStringLiteral("gbCeny"));
    rbCenyNetto = Radio(prices, "rbCenyNetto", QStringLiteral("Ceny netto"));
    rbCenyBrutto = Radio(prices, "rbCenyBrutto", QStringLiteral("Ceny brutto"));
    // Each radio pair has its own group box, and radio buttons are exclusive only among siblings,
    // so price and discount are chosen independently.
    auto* pl = new QHBoxLayout(prices);
    pl->addWidget(rbCenyNetto);
    pl->addWidget(rbCenyBrutto);
    pl->addStretch();

    auto* discount = new QGroupBox(p);
    discount->setObjectName(QStringLiteral("gbRabat"));
    rbRabatOdCeny = Radio(discount, "rbRabatOdCeny", QStringLiteral("Rabat od ceny"));
    rbRabatOdWartosci = Radio(discount, "rbRabatOdWartosci", QStringLiteral("Rabat od wartości"));
    auto* dl = new QHBoxLayout(discount);
    dl->addWidget(rbRabatOdCeny);
    dl->addWidget(rbRabatOdWartosci);
    dl->addStretch();

    chkZapisujInfoORabacie = Check(p, "chkZapisujInfoORabacie",
                                   QStringLiteral("Zapisuj dodatkową informację o rabacie"));
    chkNoBackupRem = Check(p, "chkNoBackupRem", QStringLiteral("Nie przypominaj o kopii"));
    chkMaxPrintPreview = Check(p, "chkMaxPrintPreview", QStringLiteral("Maksymalizuj okna podglądu wydruku"));
    chkZaokraglajNettoJednWal = Check(p, "chkZaokraglajNettoJednWal",
                                      QStringLiteral("Zaokrąglaj cenę wyliczoną z kursu walut"));
    chkZaokraglajNettoJednZBrutto = Check(p, "chkZaokraglajNettoJednZBrutto",
                                          QStringLiteral("Zaokrąglaj cenę netto wyliczoną z brutto"));
    chkSumVATPoz = Check(p, "chkSumVATPoz", QStringLiteral("VAT od pozycji"));
    chkFirmaAutoSave = Check(p, "chkFirmaAutoSave", QStringLiteral("\"Auto zapis\" danych kontrahenta"));

    auto* right = new QVBoxLayout;
    right->addLayout(shade);
    right->addWidget(margins);
    right->addLayout(spec);
    right->addWidget(chkCheckMagazyn);
    right->addWidget(prices);
    right->addWidget(discount);
    for (QCheckBox* c : {chkZapisujInfoORabacie, chkNoBackupRem, chkMaxPrintPreview, chkZaokraglajNettoJednWal,
                         chkZaokraglajNettoJednZBrutto, chkSumVATPoz, chkFirmaAutoSave})
        right->addWidget(c);
    right->addStretch();

    auto* layout = new QHBoxLayout(p);
    layout->addLayout(left, 1);
    layout->addSpacing(8);
    layout->addLayout(right, 1);
}

void TConfigForm::BuildSeriesPage()
{
    tsCiagi = NewPage(pcConfig, "tsCiagi", QStringLiteral("Domyślne Ciągi Numeracji"));
    QWidget* p = tsCiagi;

    auto* group = new QGroupBox(QStringLiteral("  Domyślne ciągi numeracji  "), p);
    group->setObjectName(QStringLiteral("gbDomyslneCiagi"));
    cboDomCiagProForma = SeriesList(group, "cboDomCiagProForma");
    cboDomCiagFakturyVat = SeriesList(group, "cboDomCiagFakturyVat");
    cboDomCiagRachunki = SeriesList(group, "cboDomCiagRachunki");
    cboDomCiagKorektyVat = SeriesList(group, "cboDomCiagKorektyVat");
    cboDomCiagKorektyRach = SeriesList(group, "cboDomCiagKorektyRach");
    cboDomCiagDokUzytk = SeriesList(group, "cboDomCiagDokUzytk");
    cboDomCiagKP = SeriesList(group, "cboDomCiagKP");
    cboDomCiagKW = SeriesList(group, "cboDomCiagKW");
    // KP and KW are loaded and exchanged with Setup like the other series, but are kept hidden and
    // out of the grid.
    cboDomCiagKP->hide();
    cboDomCiagKW->hide();
    // The caption starts empty; SetControlsFromSetup and the name edit on the extra page fill it
    // in.
    lblDomCiagDokUzytk = Label(group, QString(), cboDomCiagDokUzytk);
    lblDomCiagDokUzytk->setObjectName(QStringLiteral("lblDomCiagDokUzytk"));

    auto* grid = new QGridLayout(group);
    AddPairs(grid, group,
             {{QStringLiteral("Pro Forma"), cboDomCiagProForma}, {QStringLiteral("Faktury VAT"), cboDomCiagFakturyVat},
              {QStringLiteral("Rachunki"), cboDomCiagRachunki},
              {QStringLiteral("Korekty faktur VAT"), cboDomCiagKorektyVat},
              {QStringLiteral("Korekty rachunków"), cboDomCiagKorektyRach}},
             1);
    // The user-named kind's caption follows its name on the page before.
    grid->addWidget(lblDomCiagDokUzytk, 5, 0);
    // Row 5 follows the five pairs that AddPairs placed at rows 0 to 4.
    grid->addWidget(cboDomCiagDokUzytk, 5, 1);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(p);
    layout->addWidget(group);
    layout->addStretch();
}

// ---- settings <-> controls -------------------------------------------------

void TConfigForm::ExchangeSetup(TSetup& s, bool toSetup)
{
    // One pass per table; toSetup decides whether the controls or the TSetup members are written.
    ExchangeAll(*this, s, toSetup, kTexts);
    ExchangeAll(*this, s, toSetup, kSwitches);
    ExchangeAll(*this, s, toSetup, kCounts);
    ExchangeAll(*this, s, toSetup, kNumbers);
    ExchangeAll(*this, s, toSetup, kKeys);
}

void TConfigForm::SetControlsFromSetup()
{
    TSetup& s = *Setup;
    ExchangeSetup(s, false);
    // A stored position outside the list shows no entry rather than a wrong one. For example, 5
    // with three history entries gives -1.
    cboPlatnosc->setCurrentIndex(ConfigValues::ShownIndex(s.DefaultPayment, cboPlatnosc->count()));
    // The stored rate must match a history entry exactly, case included.
    const int vat = cboVAT->findText(s.DefaultVAT, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cboVAT->setCurrentIndex(vat);
    if (vat < 0)
        // A rate missing from the list is still the rate in force: keep it.
        cboVAT->setEditText(s.DefaultVAT);
    // A PrintDocAs outside 0 to 3 has no button, so the buttons are left as they are.
    if (QAbstractButton* b = rgPrintDocAs->button(s.PrintDocAs))
        b->setChecked(true);
    // Called directly because setChecked on a button that is already checked emits no toggle, and
    // the copies box must still match.
    PrintDocAsChosen();
    // Stored CR LF breaks become plain breaks; the textChanged handler then trims a stored text
    // that would exceed the limit.
    memGlobalComment->setPlainText(ConfigValues::SetupToMemo(s.GlobalComment));
    // A stored style outside the four entries shows no entry, and CopyControlsToSetup then keeps
    // the old value.
    cboVATUPRStyle->setCurrentIndex(ConfigValues::ShownIndex(s.VATUPRStyle, cboVATUPRStyle->count()));

    cboTypPrzelewu->setCurrentIndex(ConfigValues::ShownIndex(s.TypPrzelewu, cboTypPrzelewu->count()));
    (s.CenyNetto ? rbCenyNetto : rbCenyBrutto)->setChecked(true);
    (s.RabatOdCeny ? rbRabatOdCeny : rbRabatOdWartosci)->setChecked(true);
    // Set from Setup here as well, since the name edit's editingFinished does not fire when the
    // text is set in code.
    lblDomCiagDokUzytk->setText(s.UserDocName);
}

void TConfigForm::CopyControlsToSetup()
{
    TSetup& s = *Setup;
    ExchangeSetup(s, true);
    // A -1 position, meaning nothing chosen, is stored as it is.
    s.DefaultPayment = cboPlatnosc->currentIndex();
    // Only a chosen entry counts; without one the stored currency text becomes empty.
    s.DefWalutaStr = cboWaluta->currentIndex() >= 0 ? cboWaluta->currentText().left(4) : QString();
    // The rate text, typed or chosen, is cut to four characters.
    s.DefaultVAT = cboVAT->currentText().left(4);
    // A choice among fixed entries that was never made leaves the member as it was.
    if (rgPrintDocAs->checkedId() >= 0)
        s.PrintDocAs = rgPrintDocAs->checkedId();
    // Converted back to CR LF and cut to kCommentMax; this repeats the limit that FitMemo keeps
    // while typing.
    s.GlobalComment = ConfigValues::MemoToSetup(memGlobalComment->toPlainText()).left(ConfigValues::kCommentMax);
    // An unchosen style, -1, leaves the stored one unchanged.
    if (cboVATUPRStyle->currentIndex() >= 0)
        s.VATUPRStyle = cboVATUPRStyle->currentIndex();

    if (cboTypPrzelewu->currentIndex() >= 0)
        s.TypPrzelewu = cboTypPrzelewu->currentIndex();
    // SetControlsFromSetup checks one button of each pair, so these booleans mirror the pairs.
    s.CenyNetto = rbCenyNetto->isChecked();
    s.RabatOdCeny = rbRabatOdCeny->isChecked();
}

void TConfigForm::PrintDocAsChosen()
{
    // The number of copies applies only to the original-plus-copies choice.
    spnIleKopii->setVisible(rbOryginalKopie->isChecked());
}

void TConfigForm::OkClicked()
{
    // When CheckNumbers returns false, the dialog stays open without asking anything.
    if (!TNumEditAlign::CheckNumbers(this))
        return;
    // Declining leaves Setup and the file as they were, although bank changes are already written.
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy zapisać dane do plików konfiguracyjnych ?"), QString(),
                                  this))
        return;
    // The controls reach Setup only after the user confirms, and Save follows at once.
    CopyControlsToSetup();
    Setup->Save();
    if (AfterSave)
        AfterSave();
    accept();
}

int TConfigForm::HelpContext() const
{
    // Uses the current tab index: index 2 gives kHelpDialog, and an index outside the pages, -1
    // included, falls back to it as well.
    return ConfigValues::PageHelpContext(pcConfig->currentIndex());
}

void TConfigForm::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F1 opens help; Shift+F1 and every other key go to QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ui::Help::context(HelpContext());
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- bank lists --------------------------------------------------------------

QStringList TConfigForm::ReadBanks(const IniFile& ini)
{
    // Kept as a static wrapper; it reads through whatever IniFile it is given, not m_ini.
    return OwnBanks::ReadBanks(ini);
}

QStringList TConfigForm::ReadAccounts(const IniFile& ini, const QString& bankName)
{
    return OwnBanks::ReadAccounts(ini, bankName);
}

namespace {
// The bank whose accounts an account list holds, kept on the list itself.
const char* const kListedBank = "ownBankListed";
} // namespace

// Fills a bank list and an account list from a fresh IniFile over the settings file and selects
// the first of equal names. When either name is not listed, nothing is selected and the given
// texts are put into the edit fields.
void TConfigForm::FillOwnBankLists(QComboBox* banks, QComboBox* accounts, const QString& bank,
                                   const QString& account)
{
    banks->clear();
    accounts->clear();
    // Set even when the bank is not listed, so FillOwnAccounts called with that same bank will
    // treat the list as already filled.
    accounts->setProperty(kListedBank, bank);
    OwnBanks::Selection found;
    if (Setup && Setup->IniFile)
        found = OwnBanks::Locate(IniFile(Setup->IniFile->FileName()), bank, account, OwnBanks::Pick::First);
    banks->addItems(found.banks);
    if (found.bank >= 0) {
        banks->setCurrentIndex(found.bank);
        accounts->addItems(found.accounts);
        accounts->setProperty(kListedBank, found.banks.at(found.bank));
        if (found.matched()) {
            accounts->setCurrentIndex(found.account);
            return;
        }
    }
    // Reached when the bank or the account is missing. A listed bank with an unknown account keeps
    // that bank's accounts in the list, but neither list has a selection.
    banks->setCurrentIndex(-1);
    banks->setEditText(bank);
    accounts->setCurrentIndex(-1);
    accounts->setEditText(account);
}

bool TConfigForm::FillOwnAccounts(QComboBox* accounts, const QString& bank)
{
    // Enter in the bank field chooses the bank shown again: the account stays.
    const QVariant listed = accounts->property(kListedBank);
    // An invalid property means the list was never filled by these helpers, so it is refilled.
    if (listed.isValid() && listed.toString() == bank)
        return false;
    accounts->clear();
    accounts->setProperty(kListedBank, bank);
    if (Setup && Setup->IniFile)
        accounts->addItems(OwnBanks::ReadAccounts(IniFile(Setup->IniFile->FileName()), bank));
    // The first account is selected, or none when the bank has none; returning true tells the
    // caller the list was refilled.
    accounts->setCurrentIndex(accounts->count() > 0 ? 0 : -1);
    return true;
}

bool TConfigForm::IsProgramSection(const QString& name)
{
    return OwnBanks::IsProgramSection(name);
}

QString TConfigForm::CheckNewBankName(const QString& name, const QStringList& banks)
{
    return OwnBanks::CheckNewBankName(name, banks);
}

QString TConfigForm::CheckNewAccountNumber(const QString& number)
{
    return OwnBanks::CheckNewAccountNumber(number);
}

void TConfigForm::LoadBanks()
{
    m_loadingBanks = true;
    // The guard resets m_loadingBanks on every return, the early one included.
    struct Done { bool& flag; ~Done() { flag = false; } } done{m_loadingBanks};

    cboBank->clear();
    cboAccount->clear();
    // This may write to the file: a default that is no longer listed is cleared in the file and in
    // Setup.
    const OwnBanks::Selection found = m_banks->KeepDefault(Setup->Bank, Setup->Account);
    cboBank->addItems(found.banks);
    // Selections start cleared and are restored only for a default found in both lists.
    cboBank->setCurrentIndex(-1);
    // When the default's bank is listed but its account is not, that bank's accounts are shown
    // with none selected.
    cboAccount->addItems(found.accounts);
    cboAccount->setCurrentIndex(-1);
    if (!found.matched())
        return;
    // Done while m_loadingBanks is true, so BankChosen does not refill the account list, which
    // already belongs to this bank.
    cboBank->setCurrentIndex(found.bank);
    cboAccount->setCurrentIndex(found.account);
}

void TConfigForm::RenumberBanks()
{
    m_banks->RenumberBanks();
}

void TConfigForm::RenumberAccounts(const QString& bankName)
{
    m_banks->RenumberAccounts(bankName);
}

void TConfigForm::BankChosen()
{
    // The list is emptied first, so an unselected bank leaves no accounts of the previous bank
    // behind.
    cboAccount->clear();
    if (cboBank->currentIndex() < 0)
        return;
    // Read through m_ini, which already holds any changes OwnBanks has just written.
    cboAccount->addItems(OwnBanks::ReadAccounts(*m_ini, cboBank->currentText()));
    cboAccount->setCurrentIndex(cboAccount->count() > 0 ? 0 : -1);
}

void TConfigForm::SetDefaultClicked()
{
    // Both lists need a selected entry.
    if (cboBank->currentIndex() < 0 || cboAccount->currentIndex() < 0) {
        ui::MessageBox::information(QStringLiteral("Proszę określić bank oraz numer rachunku"),
                                    ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    const QString bank = cboBank->currentText();
    const QString account = cboAccount->currentText();
    // Written to the file and to Setup at once, whether the dialog later ends with OK or Cancel.
    SetDefaultAccount(bank, account);
    ui::MessageBox::information(QStringLiteral("Domyślny rachunek bankowy:\n\r") + bank + QStringLiteral("\n\r")
                                    + account,
                                ui::MessageBox::Button::Ok, QString(), this);
}

// Shows why a typed name or number was refused.
bool TConfigForm::Added(bool written, const QString& refusal)
{
    // A blank text was not written and brings no message, because its refusal is empty.
    if (!refusal.isEmpty())
        ui::MessageBox::warning(refusal, ui::MessageBox::Button::Ok, QString(), this);
    return written;
}

void TConfigForm::AddBank()
{
    QString name;
    {
        // The dialog is scoped, so it is destroyed before the lists are reloaded.
        TfrmNowyBank dialog(this);
        if (!dialog.Execute(name))
            return;
    }
    QString refusal;
    if (!Added(m_banks->AddBank(name, &refusal), refusal))
        return;
    // LoadBanks reselects the stored default, and SelectOwnAccount then moves to the new bank.
    LoadBanks();
    SelectOwnAccount(name, QString());
}

void TConfigForm::AddAccount()
{
    // Without a selected bank there is nothing to add an account to.
    if (cboBank->currentIndex() < 0)
        return;
    const QString bank = cboBank->currentText();
    QString number;
    {
        TfrmNewAccount dialog(this);
        if (!dialog.Execute(bank, number))
            return;
    }
    QString refusal;
    if (!Added(m_banks->AddAccount(bank, number, &refusal), refusal))
        return;
    LoadBanks();
    // The account list is reloaded with the rest, so the new number can be found and selected in
    // it.
    SelectOwnAccount(bank, number);
}

// What was just added is what the user works on next: it is selected, the
// stored default stays as it was.
void TConfigForm::SelectOwnAccount(const QString& bank, const QString& account)
{
    // The INI file gives its values back trimmed.
    const int b = cboBank->findText(bank.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A bank that is not found, for example one refused or written under another form, leaves the
    // reloaded selection as it is.
    if (b < 0)
        return;
    // A different index triggers BankChosen, which lists the bank's accounts; when the bank is
    // already current, LoadBanks has listed them.
    if (cboBank->currentIndex() != b)
        cboBank->setCurrentIndex(b);   // lists the bank's accounts
    // An empty account, as for a new bank, leaves the selection BankChosen made; findText gives -1
    // for a missing number, which clears the selection.
    if (!account.isEmpty())
        cboAccount->setCurrentIndex(cboAccount->findText(account.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TConfigForm::DelBank()
{
    // Only a bank chosen from the list can be removed.
    if (cboBank->currentIndex() < 0)
        return;
    const QString bank = cboBank->currentText();
    if (!ui::MessageBox::askYesNo(bank + QStringLiteral("\n\r")
                                      + QStringLiteral("Czy usunąć ten bank wraz z jego wszystkimi rachunkami?"),
                                  QString(), this))
        return;
    // Removes the bank's name and, unless it is a program section, its section, then renumbers;
    // KeepDefault in LoadBanks clears the default if it named this bank.
    m_banks->RemoveBank(bank);
    LoadBanks();
}

void TConfigForm::DelAccount()
{
    // A bank and an account must both be selected.
    if (cboBank->currentIndex() < 0 || cboAccount->currentIndex() < 0)
        return;
    const QString bank = cboBank->currentText();
    const QString account = cboAccount->currentText();
    if (!ui::MessageBox::askYesNo(bank + QStringLiteral("\n\r") + account + QStringLiteral("\n\r")
                                      + QStringLiteral("Czy usunąć ten rachunek ?"),
                                  QString(), this))
        return;
    // If the default named this account, LoadBanks clears it, unless an equal number is still
    // listed under the bank.
    m_banks->RemoveAccount(bank, account);
    LoadBanks();
}

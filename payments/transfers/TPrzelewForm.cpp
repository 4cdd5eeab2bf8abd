/*
 * A modal dialog for entering, saving and printing one bank transfer order or cash-deposit slip.
 * The constructor builds the widgets and wires their signals. PrepareNew or PrepareEdit fills the
 * fields, and NewTransfer or EditTransfer then runs the dialog, whose showEvent reads the print
 * settings and fills the debtor's bank lists. While m_loading is set, filling the fields from code
 * does not count as a change; otherwise any edit reveals the save button. SaveTransfer stores a
 * PrzelewDoc, and PrintTransfer copies the fields into the TPrzelew printer and can then mark the
 * stored document as printed.
 */
#include "payments/transfers/TPrzelewForm.h"

#include "core/ReportPages.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "documents/customers/Customers.h"
#include "documents/customers/TFirmyForm.h"
#include "payments/transfers/TransferTexts.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Global pointer to a form instance; the destructor clears it only when it still points to the
// form being destroyed.
TPrzelewForm* PrzelewForm = nullptr;

namespace {

using Btn = ui::MessageBox::Button;

// Stored-values section and key under which the copies choice is kept between runs.
const QString kFormSection = QStringLiteral("Przelew");
const QString kCopies = QStringLiteral("IloscBlankietow");
// Placeholder shown in every creditor field of a new document until a customer is picked.
const QString kUnknown = QStringLiteral("?");

// Strips CR and LF without putting anything in their place, so "Długa\r\n5" becomes "Długa5";
// database fields then fit single-line edits.
QString oneLine(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// Returns the text shown in the editable combo, whether it was picked from the list or typed.
QString bankText(const QComboBox* c)
{
    return c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex()) ? c->itemText(c->currentIndex())
                                                                                        : c->currentText();
}

} // namespace

TPrzelewForm::TPrzelewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrzelewForm"));
    setWindowTitle(QStringLiteral("Polecenie przelewu"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    setProperty("helpContext", 28);
    auto* top = new QVBoxLayout(this);
    // Tight enough to fit, frame and all, below the main window on a 1024 x 768 screen.
    top->setSpacing(4);

    auto* kind = new QHBoxLayout;
    // Both radio buttons share the dialog as parent, so Qt makes them exclusive.
    rbnPrzelew = named(new QRadioButton(QStringLiteral("Polecenie przelewu"), this), "rbnPrzelew");
    rbnWplata = named(new QRadioButton(QStringLiteral("Wpłata gotówkowa"), this), "rbnWplata");
    rbnPrzelew->setChecked(true);
    cbTypPrzelewu = named(new QComboBox(this), "cbTypPrzelewu");
    cbTypPrzelewu->addItems(PrzelewTypeNames());
    cbZageszczaj = named(new QCheckBox(QStringLiteral("Zagęszczaj napisy na szablonach"), this), "cbZageszczaj");
    cbDrukujDate = named(new QCheckBox(QStringLiteral("Drukuj datę"), this), "cbDrukujDate");
    cbIleOdcinkow = named(new QComboBox(this), "cbIleOdcinkow");
    cbIleOdcinkow->addItems(PrzelewCopiesNames());
    for (QWidget* w : std::initializer_list<QWidget*>{rbnPrzelew, rbnWplata, cbTypPrzelewu, cbZageszczaj,
                                                      cbDrukujDate, cbIleOdcinkow})
        kind->addWidget(w);
    top->addLayout(kind);
    lblUwaga = named(new QLabel(QStringLiteral("UWAGA: Ze względu na narzucony format blankietów przelewu/wpłaty "
                                               "ilość znaków w \npolach nie może przekraczać wartości podanych w "
                                               "nawiasach."),
                                this),
                     "lblUwaga");
    top->addWidget(lblUwaga);

    // Collects every "(N)" character-limit label in lblLimits, so ApplyTypeRules can show or hide
    // them together.
    auto limit = [this](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        lblLimits << l;
        return l;
    };
    // Builds one party's group box. Bank and account widgets are passed in because the debtor uses
    // editable combos and the creditor uses line edits. Object names come from the prefix, e.g.
    // "Dluznik" gives "edtDluznikNazwa".
    auto party = [&](const QString& title, QLineEdit*& name, QLineEdit*& a1, QLineEdit*& a2, QWidget* bank,
                     QWidget* account, QPushButton*& pick, const char* prefix) {
        auto* box = new QGroupBox(title, this);
        auto* g = new QGridLayout(box);
        name = named(new QLineEdit(box), (std::string("edt") + prefix + "Nazwa").c_str());
        a1 = named(new QLineEdit(box), (std::string("edt") + prefix + "Adres1").c_str());
        a2 = named(new QLineEdit(box), (std::string("edt") + prefix + "Adres2").c_str());
        pick = named(new QPushButton(QStringLiteral("&Kartoteka"), box), (std::string("btn") + prefix + "Kartoteka").c_str());
        pick->setToolTip(QStringLiteral("Wywołuje kartotekę kontrahentów"));
        g->addWidget(new QLabel(QStringLiteral("Nazwa:"), box), 0, 0);
        g->addWidget(name, 0, 1);
        g->addWidget(limit("(27)"), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Adres:"), box), 1, 0);
        g->addWidget(a1, 1, 1);
        g->addWidget(a2, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Bank:"), box), 3, 0);
        g->addWidget(bank, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Nr r-ku:"), box), 4, 0);
        g->addWidget(account, 4, 1);
        g->addWidget(limit("(26)"), 4, 2);
        g->addWidget(pick, 5, 1, Qt::AlignRight);
        top->addWidget(box);
    };
    cbDluznikBank = named(new QComboBox(this), "cbDluznikBank");
    cbDluznikRachunek = named(new QComboBox(this), "cbDluznikRachunek");
    // Editable, so a typed bank or account is kept as well as one chosen from the own-bank lists.
    for (QComboBox* c : {cbDluznikBank, cbDluznikRachunek})
        c->setEditable(true);
    party(QStringLiteral(" Dłużnik "), edtDluznikNazwa, edtDluznikAdres1, edtDluznikAdres2, cbDluznikBank,
          cbDluznikRachunek, btnDluznikKartoteka, "Dluznik");
    edtWierzycielBank = named(new QLineEdit(this), "edtWierzycielBank");
    edtWierzycielRachunek = named(new QLineEdit(this), "edtWierzycielRachunek");
    party(QStringLiteral(" Wierzyciel "), edtWierzycielNazwa, edtWierzycielAdres1, edtWierzycielAdres2,
          edtWierzycielBank, edtWierzycielRachunek, btnWierzycielKartoteka, "Wierzyciel");

    auto* titleBox = new QGroupBox(QStringLiteral(" Tytułem "), this);
    auto* tl = new QHBoxLayout(titleBox);
    memTytulem = named(new QPlainTextEdit(titleBox), "memTytulem");
    // Four lines of the title; the box does not grow with the window.
    memTytulem->setFixedHeight(memTytulem->fontMetrics().lineSpacing() * 4 + 12);
    titleBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tl->addWidget(memTytulem);
    tl->addWidget(limit("(33)"));
    top->addWidget(titleBox);

    auto* bottom = new QHBoxLayout;
    dtpData = named(new TDateEdit(this, TDateEdit::Empty::Allowed), "dtpData");
    dtpData->SetCaption(QStringLiteral("Data"));
    edtKwota = named(new QLineEdit(this), "edtKwota");
    edtKwota->setAlignment(Qt::AlignRight);
    bottom->addWidget(new QLabel(QStringLiteral("Data: "), this));
    bottom->addWidget(dtpData);
    bottom->addWidget(new QLabel(QStringLiteral("Kwota: "), this));
    bottom->addWidget(edtKwota);
    bottom->addStretch();
    btnDrukuj = named(new QPushButton(QStringLiteral("D&rukuj"), this), "btnDrukuj");
    btnZapisz = named(new QPushButton(QStringLiteral("Za&pisz"), this), "btnZapisz");
    auto* menu = new QMenu(btnZapisz);
    miNowyDokument = named(menu->addAction(QStringLiteral("Nowy dokument")), "miNowyDokument");
    miPoprawki = named(menu->addAction(QStringLiteral("Poprawki")), "miPoprawki");
    btnZapisz->setMenu(menu);
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    // Enter in a field presses no button: neither the customer pick nor a save or print unasked.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    bottom->addWidget(btnDrukuj);
    bottom->addWidget(btnZapisz);
    bottom->addWidget(btnZamknij);
    top->addLayout(bottom);

    // The dialog owns the report system; Przelew1 prints through it with PLN and light shading.
    ReportPrinter = new report::ReportSystem(this);
    ReportPrinter->setObjectName(QStringLiteral("ReportPrinter"));
    Przelew1.ReportSystem = ReportPrinter;
    Przelew1.Currency = QStringLiteral("PLN");
    Przelew1.FullPrint = true;
    Przelew1.Shading = 40;

    // The stored copies choice is used as the combo index, clamped to the four combo entries 0..4;
    // it is written back when the dialog finishes.
    cbIleOdcinkow->setCurrentIndex(std::clamp(ui::StoredValues(kFormSection).readInt(kCopies, 0), 0, 4));

    // toggled fires when this button turns on and when it turns off, so one connection keeps the
    // title in step with both choices.
    connect(rbnPrzelew, &QRadioButton::toggled, this, [this](bool on) {
        setWindowTitle(on ? rbnPrzelew->text() : rbnWplata->text());
        SetChanged();
    });
    connect(cbTypPrzelewu, &QComboBox::currentIndexChanged, this, [this] { ApplyTypeRules(); });
    connect(cbZageszczaj, &QCheckBox::toggled, this, [this] { ApplyTypeRules(); });
    for (QLineEdit* e : {edtDluznikNazwa, edtDluznikAdres1, edtDluznikAdres2, edtWierzycielNazwa,
                         edtWierzycielAdres1, edtWierzycielAdres2, edtWierzycielBank, edtWierzycielRachunek, edtKwota})
        connect(e, &QLineEdit::textEdited, this, [this] { SetChanged(); });
    // The title box is cut to what a form can print. The QSignalBlocker stops setPlainText from
    // re-entering this handler. The cursor is moved to the end because setPlainText resets it.
    connect(memTytulem, &QPlainTextEdit::textChanged, this, [this] {
        // The box takes what a form can print; typing or pasting more is cut.
        const QString text = memTytulem->toPlainText();
        const QString limited = PrzelewTitleLimited(text);
        if (limited != text) {
            const QSignalBlocker block(memTytulem);
            memTytulem->setPlainText(limited);
            memTytulem->moveCursor(QTextCursor::End);
        }
        SetChanged();
    });
    connect(dtpData, &TDateEdit::dateChanged, this, [this] { SetChanged(); });
    connect(cbDluznikRachunek, &QComboBox::editTextChanged, this, [this] { SetChanged(); });
    connect(cbDluznikBank, &QComboBox::editTextChanged, this, [this] { SetChanged(); });
    // Reacts only to a user's pick, not to filling from code. It is ignored while loading, with an
    // empty list, or in free-text mode (debtor is a customer). It refills the account list for the
    // chosen own bank and counts as a change only when FillOwnAccounts reports one.
    connect(cbDluznikBank, &QComboBox::activated, this, [this](int index) {
        if (m_loading || cbDluznikBank->count() == 0 || cbDluznikBank->property("freeText").toBool())
            return;
        if (TConfigForm::FillOwnAccounts(cbDluznikRachunek, cbDluznikBank->itemText(index)))
            SetChanged();
    });
    connect(miNowyDokument, &QAction::triggered, this, [this] { SaveAs(true); });
    connect(miPoprawki, &QAction::triggered, this, [this] { SaveAs(false); });
    connect(btnDrukuj, &QPushButton::clicked, this, [this] { PrintTransfer(); });
    connect(btnZamknij, &QPushButton::clicked, this, [this] { close(); });
    connect(btnDluznikKartoteka, &QPushButton::clicked, this, [this] { PickDebtor(); });
    connect(btnWierzycielKartoteka, &QPushButton::clicked, this, [this] { PickCreditor(); });
    // Runs however the dialog ends, saving the copies choice and telling listeners.
    connect(this, &QDialog::finished, this, [this] {
        ui::StoredValues(kFormSection).writeInt(kCopies, cbIleOdcinkow->currentIndex());
        emit closedAfterChange();
    });
}

TPrzelewForm::~TPrzelewForm()
{
    if (PrzelewForm == this)
        PrzelewForm = nullptr;
}

// Index 0 is the drawn form; indexes 1 and 2 are pre-printed templates. Density applies only to
// templates. The limit notice and labels show only on a template without density, e.g. index 2
// with density off shows them and index 0 hides them.
void TPrzelewForm::ApplyTypeRules()
{
    const bool onTemplate = cbTypPrzelewu->currentIndex() > 0;
    cbZageszczaj->setEnabled(onTemplate);
    const bool notice = onTemplate && !cbZageszczaj->isChecked();
    lblUwaga->setVisible(notice);
    for (QLabel* l : lblLimits)
        l->setVisible(notice);
}

// Ignored while fields are filled from code. Because showEvent hides the save button, it reappears
// only after the first real edit.
void TPrzelewForm::SetChanged()
{
    if (m_loading)
        return;
    btnZapisz->setEnabled(true);
    btnZapisz->setVisible(true);
}

// True when the debtor is a customer. The lists are emptied, and the freeText property later
// steers LoadBanks and the bank combo's activated handler.
void TPrzelewForm::SetDebtorFree(bool free)
{
    // A customer's bank and account are free text, not the own banks' lists.
    for (QComboBox* c : {cbDluznikBank, cbDluznikRachunek}) {
        if (free)
            c->clear();
        c->setProperty("freeText", free);
    }
}

// Saves and restores m_loading instead of clearing it, so a call made inside another filling step
// (showEvent, PickDebtor) does not end that step early.
void TPrzelewForm::LoadBanks()
{
    const bool keep = m_loading;
    m_loading = true;
    // In free-text mode the held debtor bank and account are shown as typed text; otherwise the
    // own-bank lists are filled with them preselected.
    if (cbDluznikBank->property("freeText").toBool()) {
        cbDluznikBank->clear();
        cbDluznikRachunek->clear();
        cbDluznikBank->setEditText(DebtorBank);
        cbDluznikRachunek->setEditText(DebtorAccount);
    } else {
        TConfigForm::FillOwnBankLists(cbDluznikBank, cbDluznikRachunek, DebtorBank, DebtorAccount);
    }
    m_loading = keep;
}

// A CreditorNo of -1 means no creditor is chosen, and SaveTransfer refuses it. A DebtorNo of 0
// means the own company from Setup, whose bank and account go to the own-bank lists. Without Setup
// the debtor fields stay empty.
void TPrzelewForm::PrepareNew()
{
    m_loading = true;
    NewMode = true;
    Doc = PrzelewDoc();
    rbnPrzelew->setChecked(true);
    setWindowTitle(rbnPrzelew->text());
    CreditorNo = -1;
    DebtorNo = 0;
    SetDebtorFree(false);
    const TSetup* s = Setup;
    edtDluznikNazwa->setText(s ? s->Company : QString());
    edtDluznikAdres1->setText(s ? s->Street : QString());
    edtDluznikAdres2->setText(s ? s->Zip + QLatin1Char(' ') + s->PostOffice : QString());
    DebtorBank = s ? s->Bank : QString();
    DebtorAccount = s ? s->Account : QString();
    for (QLineEdit* e : {edtWierzycielNazwa, edtWierzycielAdres1, edtWierzycielAdres2, edtWierzycielBank,
                         edtWierzycielRachunek})
        e->setText(kUnknown);
    memTytulem->setPlainText(QStringLiteral("Zapłata za fakturę nr: "));
    dtpData->setDate(ui::Clock::today());
    edtKwota->setText(FormatMoney(0).trimmed());
    // Nothing worth saving yet; SetChanged enables the button after the first edit.
    btnZapisz->setEnabled(false);
    // The bank lists are not filled here; showEvent does that from DebtorBank and DebtorAccount
    // when exec shows the dialog.
    m_loading = false;
}

// Reads one customer by Kod_fi. Address parts are joined with a space, e.g. prefix "ul." and
// street "Długa 5" give "ul. Długa 5". A debtor's bank and account are only held here until
// LoadBanks shows them.
void TPrzelewForm::ShowCustomer(int kodFi, bool creditor)
{
    db::Query q;
    q.add(QStringLiteral("SELECT * FROM Firmy"));
    q.add(QStringLiteral("WHERE Kod_fi=:KontrahNo"));
    q.setParam(QStringLiteral("KontrahNo"), kodFi);
    q.open();
    // When the customer is not found, a creditor's field values stay as they were, but CreditorNo
    // turns to -1. A debtor is left entirely unchanged.
    if (q.isEmpty()) {
        // A customer gone from the file leaves no party: the save asks for one.
        if (creditor)
            CreditorNo = -1;
        return;
    }
    const QString name = oneLine(q.asString(QStringLiteral("Adr_nazwa")));
    const QString a1 = oneLine(q.asString(QStringLiteral("Adr_prefix")) + QLatin1Char(' ')
                               + q.asString(QStringLiteral("Adr_ulica")));
    const QString a2 = oneLine(q.asString(QStringLiteral("Adr_kod")) + QLatin1Char(' ')
                               + q.asString(QStringLiteral("Adr_poczta")));
    if (creditor) {
        CreditorNo = kodFi;
        edtWierzycielNazwa->setText(name);
        edtWierzycielAdres1->setText(a1);
        edtWierzycielAdres2->setText(a2);
        edtWierzycielBank->setText(q.asString(QStringLiteral("Bank_nazwa")));
        edtWierzycielRachunek->setText(q.asString(QStringLiteral("Bank_konto")));
    } else {
        DebtorNo = kodFi;
        edtDluznikNazwa->setText(name);
        edtDluznikAdres1->setText(a1);
        edtDluznikAdres2->setText(a2);
        DebtorBank = q.asString(QStringLiteral("Bank_nazwa"));
        DebtorAccount = q.asString(QStringLiteral("Bank_konto"));
        SetDebtorFree(true);
    }
}

// Loads the document before touching the form, so a missing key leaves the form as it was and
// shows a warning. PrepareNew then clears everything, and m_loading is set again because
// PrepareNew clears it at its end.
bool TPrzelewForm::PrepareEdit(int przelewNo)
{
    PrzelewDoc d;
    if (!LoadPrzelew(db::Database::main(), przelewNo, d)) {
        ui::MessageBox::warning(QStringLiteral("Nie ma przelewu o kluczu %1.").arg(przelewNo));
        return false;
    }
    PrepareNew();
    m_loading = true;
    Doc = d;
    // Reset first, so a creditor missing from the customer file leaves -1 and the save asks for a
    // creditor.
    CreditorNo = -1;
    ShowCustomer(d.WierzycielNo, true);
    if (d.DluznikNo != 0) {
        ShowCustomer(d.DluznikNo, false);
    } else {
        DebtorNo = 0;
        DebtorBank = d.DluzBankNazwa;
        DebtorAccount = d.DluzRachunek;
    }
    // Setting both buttons fires the toggled handler, but SetChanged returns early while loading.
    rbnPrzelew->setChecked(d.Przelew);
    rbnWplata->setChecked(!d.Przelew);
    setWindowTitle(d.Przelew ? rbnPrzelew->text() : rbnWplata->text());
    memTytulem->setPlainText(d.Tytulem.join(QLatin1Char('\n')));
    dtpData->setDate(d.DataWystawienia);
    edtKwota->setText(FormatMoney(d.Kwota).trimmed());
    // An edited document is updated on save unless "Nowy dokument" asks for a copy.
    NewMode = false;
    btnZapisz->setEnabled(true);
    m_loading = false;
    return true;
}

void TPrzelewForm::NewTransfer()
{
    PrepareNew();
    exec();
}

// Returns false, without showing the dialog, when the document cannot be loaded.
bool TPrzelewForm::EditTransfer(int przelewNo)
{
    if (!PrepareEdit(przelewNo))
        return false;
    exec();
    return true;
}

// On each show this takes the current rights from the main window and the print settings from
// Setup, with the type clamped to 0..2. It also fills the bank lists and hides the save button,
// all while loading so none of it counts as a change.
void TPrzelewForm::showEvent(QShowEvent* e)
{
    m_loading = true;
    if (MainForm)
        Rights = MainForm->Rights;
    if (const TSetup* s = Setup) {
        cbTypPrzelewu->setCurrentIndex(std::clamp(s->TypPrzelewu, 0, 2));
        cbZageszczaj->setChecked(s->PrzZageszcz);
        cbDrukujDate->setChecked(s->PrzelewDrukujDate);
    }
    ApplyTypeRules();
    LoadBanks();
    btnZapisz->setVisible(false);
    m_loading = false;
    QDialog::showEvent(e);
}

// Non-breaking spaces are removed before parsing. On failure it shows an error, puts focus on the
// amount field and returns false.
bool TPrzelewForm::ReadAmount(double* value)
{
    QString text = edtKwota->text();
    text.remove(QChar(0x00A0));
    if (!ui::readTypedNumber(text, value)) {
        ui::MessageBox::error(ui::notANumberMessage(), Btn::Ok, QString(), this);
        edtKwota->setFocus();
        return false;
    }
    return true;
}

// "Nowy dokument" (asNew) forces an insert of a new record. "Poprawki" keeps the current mode, so
// a document that was never saved is still inserted.
bool TPrzelewForm::SaveAs(bool asNew)
{
    if (asNew)
        NewMode = true;
    return SaveTransfer();
}

bool TPrzelewForm::SaveTransfer()
{
    // The PRWY right is checked first, and nothing else is validated when it is lacking.
    if (!TOperForm::HasRight(QStringLiteral("PRWY"), Rights, false))
        return false;
    if (CreditorNo == -1) {
        ui::MessageBox::error(QStringLiteral("Nie podano wierzyciela."), Btn::Ok, QString(), this);
        return false;
    }
    double amount = 0;
    if (!ReadAmount(&amount))
        return false;
    // Starts from Doc, so stored fields the form does not show (such as PrzelewNo) carry over.
    PrzelewDoc d = Doc;
    d.Przelew = rbnPrzelew->isChecked();
    d.DluzBankNazwa = bankText(cbDluznikBank);
    d.DluzRachunek = bankText(cbDluznikRachunek);
    d.WierzycielNo = CreditorNo;
    d.DluznikNo = DebtorNo;
    d.DataWystawienia = dtpData->date();
    d.Kwota = amount;
    d.Tytulem = PrzelewTitleLines(memTytulem->toPlainText());
    try {
        SavePrzelew(db::Database::main(), d, NewMode);
    } catch (...) {
        ui::MessageBox::error(QStringLiteral("Nie można zapisać \r\nnowego przelewu."), Btn::Ok, QString(), this);
        btnZapisz->setVisible(true);
        return false;
    }
    // From here on saves update this record; the amount is shown again in the stored format.
    Doc = d;
    NewMode = false;
    edtKwota->setText(FormatMoney(d.Kwota).trimmed());
    btnZapisz->setVisible(false);
    return true;
}

// The creditor's two address lines are joined with a space into ClientName_2. The creditor's
// account is split into check digits, bank number and the rest. A null date makes TPrzelew print
// none. An unreadable amount becomes 0, though PrintTransfer checks it first. The type and copies
// settings are passed as combo indexes.
void TPrzelewForm::FillPrinter(TPrzelew& p) const
{
    p.Przelew = rbnPrzelew->isChecked();
    p.ClientName = edtWierzycielNazwa->text();
    p.ClientName_2 = edtWierzycielAdres1->text() + QLatin1Char(' ') + edtWierzycielAdres2->text();
    QString lk, bank, rest;
    TMainForm::SplitAccountNumber(edtWierzycielRachunek->text(), lk, bank, rest);
    p.Lk = lk;
    p.ClientBankNumber = bank;
    p.ClientAccountNumber = rest;
    p.Info = PrzelewTitleLines(memTytulem->toPlainText());
    p.SenderName = edtDluznikNazwa->text();
    p.SenderName_2 = edtDluznikAdres1->text() + QLatin1Char(' ') + edtDluznikAdres2->text();
    p.SenderAccountNumber = PrzelewAccountForBoxes(cbDluznikRachunek->currentText());
    p.Date = cbDrukujDate->isChecked() ? dtpData->date() : QDate();
    double amount = 0;
    QString text = edtKwota->text();
    text.remove(QChar(0x00A0));
    p.Value = ui::readTypedNumber(text, &amount) ? amount : 0;
    p.TypPrzelewu = cbTypPrzelewu->currentIndex();
    p.Zageszczanie = cbZageszczaj->isChecked();
    p.Pojedyncze = cbIleOdcinkow->currentIndex();
    p.Przelew_dX = Setup ? Setup->Przelew_dX : 0;
    p.Przelew_dY = Setup ? Setup->Przelew_dY : 0;
}

void TPrzelewForm::PrintTransfer()
{
    double amount = 0;
    // A bad amount stops the print before anything is set up.
    if (!ReadAmount(&amount))
        return;
    FillPrinter(Przelew1);
    UsePreviewSwitch(*ReportPrinter);
    ReportPrinter->allowPrintFromPreview = true;
    ReportPrinter->allowDestPrinter = true;
    ReportPrinter->allowDestFile = true;
    ReportPrinter->documentTitle = windowTitle();
    UseSettingsPrinter();
    bool printed = false;
    // printed stays false when Execute reports nothing printed or GuardedRun catches a failure.
    GuardedRun(this, [this, &printed] { printed = Przelew1.Execute(this); });
    // Marking is offered only for a stored document, found by Doc.PrzelewNo, and never while
    // NewMode is set.
    if (!printed || NewMode)
        return;
    if (ui::MessageBox::confirmation(QStringLiteral("Czy zaznaczyć przelew jako wydrukowany?"), Btn::Yes | Btn::No,
                                     QString(), this)
        != Btn::Yes)
        return;
    try {
        MarkPrzelewPrinted(db::Database::main(), Doc.PrzelewNo);
    } catch (...) {
        ui::MessageBox::error(QStringLiteral("Nie można ustawić \r\nznacznika: \"wydrukowany\"."), Btn::Ok,
                              QString(), this);
    }
}

// Does nothing when no customer window is available. The pick is filtered by ffDostawcy and starts
// at the current creditor; a code above 0 means a customer was chosen.
void TPrzelewForm::PickCreditor()
{
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    GuardedRun(this, [this, firmy] {
        const int kodFi = firmy->PickFiltered(ffDostawcy, CreditorNo);
        if (kodFi > 0) {
            ShowCustomer(kodFi, true);
            SetChanged();
        }
    });
}

// Like PickCreditor but filtered by ffOdbiorcy. ShowCustomer switches the debtor to free text, and
// LoadBanks then puts the customer's bank and account into the combos.
void TPrzelewForm::PickDebtor()
{
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    GuardedRun(this, [this, firmy] {
        const int kodFi = firmy->PickFiltered(ffOdbiorcy, DebtorNo);
        if (kodFi > 0) {
            ShowCustomer(kodFi, false);
            LoadBanks();
            SetChanged();
        }
    });
}

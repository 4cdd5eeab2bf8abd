/*
 * Edits one cash document held in an owned TKasaDok: either a new receipt (KP) or payment (KW) set
 * up by PrepareNewDocument, or a stored one loaded by LoadDocument. The code fills the window's
 * fields with the m_loading flag set, so their change handlers stay quiet. Each real change goes
 * through SetModified, which decides whether Za&pisz or &Drukuj is shown. Line commands change the
 * document and then redraw the grid with RefreshLines. Saving runs SaveKasaDokInTransaction.
 * Printing binds the document to the window's report system for one run and may then offer to
 * save.
 */
#include "payments/cashdesk/TfrmDokKasowy.h"
#include "payments/cashdesk/KasaColours.h"

#include "core/DbUtil.h"
#include "core/ReportPages.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "documents/customers/Customers.h"
#include "documents/sales/TDocListForm.h"
#include "documents/customers/TFirmyForm.h"
#include "payments/cashdesk/InvoicePayment.h"
#include "payments/cashdesk/TfrmKasaSpecEdit.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Btn = ui::MessageBox::Button;

// Makes a named tool button with a caption and a hint, parented to the dialog. The customer picker
// and the four line buttons are made this way.
QToolButton* lineButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

// The document is bound to the main database, with Kasa as its header table and KasaSpec as its
// lines table, before any control exists. Every later load, save and print works on those tables.
TfrmDokKasowy::TfrmDokKasowy(QWidget* parent) : QDialog(parent), m_dok(std::make_unique<TKasaDok>())
{
    setObjectName(QStringLiteral("frmDokKasowy"));
    m_dok->DatabaseName = db::Database::mainName();
    m_dok->HeaderTable = QStringLiteral("Kasa");
    m_dok->LinesTable = QStringLiteral("KasaSpec");
    Report = new report::ReportSystem(this);
    Report->setObjectName(QStringLiteral("ReportPrinter"));
    BuildWindow();
}

TfrmDokKasowy::~TfrmDokKasowy() = default;

void TfrmDokKasowy::BuildWindow()
{
    // The dialog starts with the general help context. ShowKind later replaces it with the KP or
    // KW context.
    setWindowTitle(QStringLiteral("Nowy dokument kasowy"));
    setModal(true);
    setProperty("helpContext", kHelpContext);

    lblRodzaj = named(new QLabel(this), "lblRodzaj");
    QFont bold = lblRodzaj->font();
    bold.setBold(true);
    // The kind label is bold at 1.3 times the default size, so a 9 pt font becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblRodzaj->setFont(bold);
    lblRodzaj->setAlignment(Qt::AlignCenter);

    edtNumer = named(new QLineEdit(this), "edtNumer");
    edtNumer->setReadOnly(true);
    sbKartoteka = lineButton("sbKartoteka", QStringLiteral("&Kartoteka"),
                             QStringLiteral("Wywołuje kartotekę kontrahentów"), this);
    edtKontrahent = named(new QLineEdit(this), "edtKontrahent");
    edtKontrahent->setReadOnly(true);
    edtSporzadzil = named(new QLineEdit(this), "edtSporzadzil");
    edtSporzadzil->setReadOnly(true);
    // The author is only ever set by code, from setup or from the stored document. It is both
    // read-only and disabled, so neither tab nor click reaches it.
    edtSporzadzil->setEnabled(false);
    dtpData = named(new TDateEdit(this), "dtpData");
    edtKontoFK = named(new QLineEdit(this), "edtKontoFK");
    edtKontoFK->setReadOnly(true);
    // Read-only fields look it: the window's colour, not an entry field's.
    for (QLineEdit* e : {edtNumer, edtKontrahent, edtKontoFK}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
        // ClickFocus keeps these read-only fields out of the tab order, so tabbing moves between
        // the controls that accept input.
        e->setFocusPolicy(Qt::ClickFocus);
    }

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Numer:"), this), 0, 0);
    head->addWidget(edtNumer, 0, 1);
    head->addWidget(sbKartoteka, 0, 2);
    head->addWidget(buddyLabel(QStringLiteral("Pokwitowanie dla:"), edtKontrahent, this), 1, 0);
    // The customer name spans columns 1 and 2, so it reaches under the Kartoteka button.
    head->addWidget(edtKontrahent, 1, 1, 1, 2);
    head->addWidget(new QLabel(QString::fromUtf8("Sporządził:"), this), 2, 0);
    head->addWidget(edtSporzadzil, 2, 1, 1, 2);
    head->addWidget(buddyLabel(QStringLiteral("&Data:"), dtpData, this), 3, 0);
    head->addWidget(dtpData, 3, 1);
    head->addWidget(buddyLabel(QStringLiteral("Konto w FK:"), edtKontoFK, this), 4, 0);
    head->addWidget(edtKontoFK, 4, 1, 1, 2);

    grdSpec = named(new QTableWidget(this), "grdSpec");
    grdSpec->setColumnCount(3);
    grdSpec->setHorizontalHeaderLabels({QStringLiteral("L.p."), QStringLiteral("Nazwa pozycji"), QStringLiteral("Kwota")});
    grdSpec->verticalHeader()->hide();
    grdSpec->setColumnWidth(0, 22);
    grdSpec->setColumnWidth(1, 255);
    grdSpec->setColumnWidth(2, 87);
    grdSpec->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSpec->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid never edits in place. Every change goes through the line editor, opened by the
    // buttons or by a double click.
    grdSpec->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSpec->setWordWrap(false);
    grdSpec->horizontalHeader()->setStretchLastSection(true);
    {
        const QFontMetrics fm(grdSpec->font());
        // LineHeight is the step added for each extra description line. m_defaultRowHeight is the
        // height of a one-line row: font height plus 1, the leading and 4 pixels. For example, 16
        // + 1 + 0 + 4 = 21. It is also the minimum row height.
        LineHeight = fm.lineSpacing();
        m_defaultRowHeight = fm.height() + 1 + fm.leading() + 4;
        grdSpec->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
        grdSpec->verticalHeader()->setMinimumSectionSize(m_defaultRowHeight);
    }

    btnDodaj = lineButton("btnDodaj", QStringLiteral("Dodaj"), QStringLiteral("Dodaje pozycję do specyfikacji faktury"), this);
    btnUsun = lineButton("btnUsun", QStringLiteral("Usuń"), QStringLiteral("Usuwa pozycję ze specyfikacji faktury"), this);
    btnPopraw = lineButton("btnPopraw", QStringLiteral("Popraw"), QStringLiteral("Poprawia pozycję w specyfikacji faktury"), this);
    btnFaktura = lineButton("btnFaktura", QStringLiteral("Z faktury"), QStringLiteral("Dodaje dane z faktury"), this);
    auto* lineButtons = new QHBoxLayout;
    for (QToolButton* b : {btnDodaj, btnUsun, btnPopraw, btnFaktura})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    auto* lines = new QVBoxLayout;
    lines->addWidget(grdSpec, 1);
    lines->addLayout(lineButtons);

    lblSuma = named(new QLabel(this), "lblSuma");
    lblSuma->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* sum = new QHBoxLayout;
    sum->addStretch();
    sum->addWidget(new QLabel(QStringLiteral("Suma:"), this));
    sum->addWidget(lblSuma);

    btnDrukuj = named(new QPushButton(QStringLiteral("&Drukuj"), this), "btnDrukuj");
    btnZapisz = named(new QPushButton(QStringLiteral("Za&pisz"), this), "btnZapisz");
    btnZamknij = named(new QPushButton(QStringLiteral("Zamknij"), this), "btnZamknij");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDrukuj);
    buttons->addWidget(btnZapisz);
    buttons->addStretch();
    buttons->addWidget(btnZamknij);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRodzaj);
    layout->addLayout(head);
    layout->addLayout(lines, 1);
    layout->addLayout(sum);
    layout->addLayout(buttons);
    // The width is fixed at 397 pixels; only the height can change, and it starts at 420.
    setFixedWidth(397);
    resize(397, 420);

    connect(sbKartoteka, &QToolButton::clicked, this, &TfrmDokKasowy::KartotekaClick);
    connect(btnDodaj, &QToolButton::clicked, this, &TfrmDokKasowy::AddLineClick);
    connect(btnUsun, &QToolButton::clicked, this, &TfrmDokKasowy::DeleteLineClick);
    connect(btnPopraw, &QToolButton::clicked, this, &TfrmDokKasowy::EditLineClick);
    connect(btnFaktura, &QToolButton::clicked, this, &TfrmDokKasowy::InvoicePaymentClick);
    // A double click on any cell corrects the selected line, the same as Popraw.
    connect(grdSpec, &QTableWidget::cellDoubleClicked, this, [this] { EditLineClick(); });
    connect(btnZapisz, &QPushButton::clicked, this, &TfrmDokKasowy::SaveClick);
    connect(btnDrukuj, &QPushButton::clicked, this, &TfrmDokKasowy::PrintClick);
    // Zamknij ends the dialog with mrClose whether or not anything was saved. Callers read Saved
    // to learn whether the document was stored.
    connect(btnZamknij, &QPushButton::clicked, this, [this] { done(mrClose); });
    connect(dtpData, &TDateEdit::dateChanged, this, [this](const QDate& date) {
        // While the window is being filled, a date change comes from the code and must not mark
        // the document as changed.
        if (m_loading)
            return;
        // The date is the only control whose value is written straight into the document; the text
        // fields only mark it as modified.
        m_dok->DataWystawienia = date;
        SetModified();
    });
    // All three fields are read-only and change only by code. Their change signals therefore make
    // a picked or filled-in customer count as a change, unless m_loading is set.
    for (QLineEdit* e : {edtKontrahent, edtKontoFK, edtSporzadzil})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                SetModified();
        });
}

TfrmKasaSpecEdit* TfrmDokKasowy::SpecEdit()
{
    // The editor is made on the first call and parented to this dialog. The same editor then
    // serves every line command.
    if (!m_specEdit)
        m_specEdit = new TfrmKasaSpecEdit(this);
    return m_specEdit;
}

void TfrmDokKasowy::ShowKind()
{
    // A receipt shows its caption and colour and the invoice button. A payment hides that button,
    // because only a receipt takes a sales document's payment.
    lblRodzaj->setText(EditorIsKP ? QStringLiteral("Dowód wpłaty - pokwitowanie.") : QStringLiteral("Kasa wypłaci."));
    QPalette p = lblRodzaj->palette();
    p.setColor(QPalette::WindowText, EditorIsKP ? kColourKP : kColourKW);
    lblRodzaj->setPalette(p);
    btnFaktura->setVisible(EditorIsKP);
    setProperty("helpContext", EditorIsKP ? kHelpContextKP : kHelpContextKW);
}

void TfrmDokKasowy::ShowSaveOrPrint(bool save)
{
    // The two buttons share one place, and exactly one of them is visible.
    btnZapisz->setVisible(save);
    btnDrukuj->setVisible(!save);
}

void TfrmDokKasowy::SetModified()
{
    // Modified is set even when the buttons stay as they are. A document held by a report is
    // therefore still tracked as changed.
    Modified = true;
    // A correction can be saved only while no cash report holds the document.
    if (NewMode || m_dok->RaportNo < 1)
        ShowSaveOrPrint(true);
}

void TfrmDokKasowy::PrepareNewDocument(bool isKP)
{
    // m_loading stays set until every field is filled, so clearing and filling them marks nothing
    // as changed.
    m_loading = true;
    NewMode = true;
    PickedCustomer = 0;
    edtNumer->clear();
    edtKontrahent->clear();
    edtKontrahent->setToolTip(QString());
    edtKontoFK->clear();
    // Clear resets the document before its kind is set. The date shown below is whatever Clear
    // left in DataWystawienia.
    m_dok->Clear();
    EditorIsKP = isKP;
    m_dok->IsKP = isKP;
    setWindowTitle(QStringLiteral("Nowy dokument kasowy"));
    ShowKind();
    // The number shown is provisional, from ProvisionalKasaNumber for the kind; the number given
    // by the save is shown afterwards. If the query fails, GuardedRun catches the error and the
    // field stays empty.
    GuardedRun(this, [this] {
        edtNumer->setText(QString::number(ProvisionalKasaNumber(db::Database::require(m_dok->DatabaseName), EditorIsKP)));
    });
    // Without setup, the author is empty.
    const QString who = Setup ? Setup->Imie + QLatin1Char(' ') + Setup->Nazwisko : QString();
    edtSporzadzil->setText(who);
    m_dok->Sporzadzil = who;
    dtpData->setDate(m_dok->DataWystawienia);
    m_loading = false;
    // Modified is cleared and then set again through SetModified. A new document therefore starts
    // with Za&pisz in place of &Drukuj, and Saved stays false until a save succeeds.
    Modified = false;
    SetModified();
    Saved = false;
    RefreshLines();
}

void TfrmDokKasowy::NewDocument(bool isKP)
{
    PrepareNewDocument(isKP);
    // The call blocks until the dialog closes.
    exec();
}

void TfrmDokKasowy::LoadDocument(int numer)
{
    // NewMode false means SetModified shows Za&pisz only while the document's RaportNo is below 1.
    m_loading = true;
    NewMode = false;
    m_dok->Clear();
    m_dok->Numer = numer;
    // If Load throws, for example for a number that is not stored, m_loading is reset before the
    // error goes on. The change handlers then work again on the window's next use.
    try {
        m_dok->Load();
    } catch (...) {
        m_loading = false;
        throw;
    }
    EditorIsKP = m_dok->IsKP;
    edtNumer->setText(m_dok->NumerStr);
    setWindowTitle(QStringLiteral("Poprawianie dokumentu"));
    ShowKind();
    edtSporzadzil->setText(m_dok->Sporzadzil);
    dtpData->setDate(m_dok->DataWystawienia);
    // The customer fields are emptied before ShowCustomer. A customer no longer in FIRMY then
    // leaves them blank instead of showing the previous document's customer.
    PickedCustomer = 0;
    edtKontrahent->clear();
    edtKontrahent->setToolTip(QString());
    edtKontoFK->clear();
    ShowCustomer(m_dok->KontrahentNo);
    m_loading = false;
    Modified = false;
    // A loaded document starts unmodified with &Drukuj shown. The first change brings Za&pisz only
    // if no report holds the document.
    ShowSaveOrPrint(false);
    Saved = false;
    RefreshLines();
}

void TfrmDokKasowy::ShowCustomer(int kodFi)
{
    // Reads one FIRMY row by Kod_fi. If there is no such row, the window, the document and
    // PickedCustomer all keep their previous customer.
    db::Query q(db::Database::require(m_dok->DatabaseName));
    q.add(QStringLiteral("select Kod_fi, Adr_nazwa, Kod_FK from FIRMY where Kod_fi = :Kod_fi"));
    q.setParam(QStringLiteral("Kod_fi"), kodFi);
    q.open();
    if (q.isEmpty())
        return;
    // PickedCustomer also preselects this customer the next time the customer list is opened.
    PickedCustomer = kodFi;
    m_dok->KontrahentNo = kodFi;
    // The name memo may hold several lines; the field shows them on one.
    const QString name = q.asString(QStringLiteral("Adr_nazwa"));
    const QString oneLine = QString(name).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    edtKontrahent->setText(oneLine);
    // A long name shows its start; the whole of it is the field's hint.
    edtKontrahent->setCursorPosition(0);
    edtKontrahent->setToolTip(oneLine);
    edtKontoFK->setText(q.asString(QStringLiteral("Kod_FK")));
    edtKontoFK->setCursorPosition(0);
    // The document keeps the name with its line breaks; only the field flattens it. For example,
    // "A\r\nB" becomes "A\r B" and then "A B".
    m_dok->CustomerName = name;
}

bool TfrmDokKasowy::DateAllowed() const
{
    // This checks the document's issue date, not the date field. The two agree because the date
    // handler writes every user change into the document.
    return KasaDateAllowed(db::Database::require(m_dok->DatabaseName), m_dok->DataWystawienia);
}

void TfrmDokKasowy::KartotekaClick()
{
    // With no customer list window there is nothing to pick from, and the command does nothing.
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    GuardedRun(this, [this, firmy] {
        // A receipt picks among ffOdbiorcy and a payment among ffDostawcy, starting at the current
        // customer. A result of zero or less means nothing was picked, and the document stays as
        // it was.
        const int kodFi = firmy->PickFiltered(EditorIsKP ? ffOdbiorcy : ffDostawcy, PickedCustomer);
        if (kodFi > 0) {
            ShowCustomer(kodFi);
            SetModified();
        }
    });
}

void TfrmDokKasowy::RefreshLines()
{
    const int count = m_dok->LineCount();
    const int selected = grdSpec->currentRow();
    // The grid always keeps at least one row. With no lines, that row gets fresh empty items, so
    // no text remains from deleted lines.
    grdSpec->setRowCount(qMax(count, 1));
    if (count == 0) {
        for (int c = 0; c < 3; ++c)
            grdSpec->setItem(0, c, new QTableWidgetItem);
        grdSpec->setRowHeight(0, m_defaultRowHeight);
    }
    for (int i = 0; i < count; ++i) {
        const TKasaSpec& line = m_dok->GetLine(i);
        auto* lp = new QTableWidgetItem(QStringLiteral("%1.").arg(i + 1));
        lp->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* name = new QTableWidgetItem(line.Opis.join(QLatin1Char('\n')));
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* amount = new QTableWidgetItem(FormatMoney(line.Kwota).trimmed());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
        grdSpec->setItem(i, 0, lp);
        grdSpec->setItem(i, 1, name);
        grdSpec->setItem(i, 2, amount);
        // One description line uses m_defaultRowHeight, and each further line adds LineHeight. For
        // example, three lines at 21 and 16 give 21 + 2 * 16 = 53.
        grdSpec->setRowHeight(i, m_defaultRowHeight + LineHeight * qMax(0, int(line.Opis.size()) - 1));
    }
    if (count > 0)
        grdSpec->setCurrentCell(qBound(0, selected, count - 1), 1);
    lblSuma->setText(ui::format12_2n(m_dok->Total()));
    // Deleting and correcting need at least one line; the invoice button follows the kind.
    btnUsun->setEnabled(count > 0);
    btnPopraw->setEnabled(count > 0);
    btnFaktura->setVisible(EditorIsKP);
}

int TfrmDokKasowy::SelectedLine() const
{
    const int line = grdSpec->currentRow();
    // Any row out of range, including no selection, is taken as the first line. Callers check
    // beforehand that at least one line exists.
    return line < 0 || line >= m_dok->LineCount() ? 0 : line;
}

void TfrmDokKasowy::AddLineClick()
{
    TfrmKasaSpecEdit* editor = SpecEdit();
    // The editor gets the total of the lines already present; for example, lines of 100 and 50
    // give 150.
    editor->OtherLines = m_dok->Total();
    if (editor->NewLine() == TfrmKasaSpecEdit::mrOk) {
        TKasaSpec line;
        line.Opis = editor->Opis();
        line.Kwota = editor->Kwota();
        m_dok->AddLine(line);
        RefreshLines();
        // The new line is last in the document, so its row becomes the selected one.
        grdSpec->setCurrentCell(m_dok->LineCount() - 1, 1);
        SetModified();
    }
    RefreshLines();
}

void TfrmDokKasowy::EditLineClick()
{
    if (m_dok->LineCount() == 0)
        return;
    // The reference points into the document, so the editor's result is written straight onto the
    // stored line.
    TKasaSpec& line = m_dok->GetLine(SelectedLine());
    TfrmKasaSpecEdit* editor = SpecEdit();
    editor->Line = &line;
    // For a correction, the line's own amount is left out: a total of 150 with this line at 50
    // gives 100.
    editor->OtherLines = m_dok->Total() - line.Kwota;
    if (editor->EditLine() == TfrmKasaSpecEdit::mrOk) {
        line.Opis = editor->Opis();
        line.Kwota = editor->Kwota();
        SetModified();
    }
    RefreshLines();
}

void TfrmDokKasowy::DeleteLineClick()
{
    if (m_dok->LineCount() == 0)
        return;
    // Only an explicit No keeps the line; any other answer deletes it.
    if (ui::MessageBox::confirmation(QString::fromUtf8("Czy usunąć pozycję?"), Btn::Yes | Btn::No, QString(), this)
        == Btn::No)
        return;
    m_dok->DeleteLine(SelectedLine());
    SetModified();
    RefreshLines();
}

void TfrmDokKasowy::InvoicePaymentClick()
{
    // Invoice payments apply only to receipts and need the sales document list window.
    if (!EditorIsKP || !DocListForm)
        return;
    GuardedRun(this, [this] {
        // Only the mrUse result goes on; any other way of closing the list adds nothing.
        if (DocListForm->PickDocument() != TDocListForm::mrUse)
            return;
        const int tab = DocListForm->tbctrlDocs->currentIndex();
        // The picked document number is passed along with the current tab's index and caption.
        const InvoicePayment payment =
            PaymentOfSalesDocument(db::Database::require(m_dok->DatabaseName), DocListForm->CurrentDocumentNo(), tab,
                                   DocListForm->tbctrlDocs->tabText(tab));
        // A non-empty Refusal means the document cannot be paid here. The message is shown and
        // nothing is added.
        if (!payment.Refusal.isEmpty()) {
            ui::MessageBox::warning(payment.Refusal, Btn::Ok, QString(), this);
            return;
        }
        TKasaSpec line;
        line.Opis = payment.Opis;
        line.Kwota = payment.Kwota;
        m_dok->AddLine(line);
        // The payment's customer replaces the document's. m_loading keeps the field signals quiet,
        // and the explicit SetModified below records the change once.
        m_loading = true;
        ShowCustomer(payment.OdbiorcaNo);
        m_loading = false;
        SetModified();
        RefreshLines();
    });
}

bool TfrmDokKasowy::SaveDocument(const QString& failureText)
{
    try {
        SaveKasaDokInTransaction(*m_dok);
    } catch (const KasaSaveRefused& e) {
        // A refusal shows its own message as an error. An Abort ends the save without a message.
        ui::MessageBox::error(e.message(), Btn::Ok, QString(), this);
        return false;
    } catch (const db::Abort&) {
        return false;
    } catch (...) {
        // The cause goes with it, so that the user knows what to mend.
        const QString cause = CurrentErrorText();
        ui::MessageBox::information(cause.isEmpty() ? failureText : failureText + QStringLiteral(":\r") + cause,
                                    Btn::Ok, QString(), this);
        return false;
    }
    // After a successful save, the number field shows the number the save gave the document.
    Saved = true;
    Modified = false;
    m_loading = true;
    edtNumer->setText(m_dok->NumerStr);
    m_loading = false;
    return true;
}

void TfrmDokKasowy::SaveClick()
{
    // Checked again inside the save's transaction; here it spares the user a
    // rolled-back save in the common case.
    bool allowed = false;
    // If the date check itself fails, GuardedRun handles the error and the save does not start.
    if (!GuardedRun(this, [&] { allowed = DateAllowed(); }))
        return;
    if (!allowed) {
        ui::MessageBox::error(QString::fromUtf8("Błędna data wystawienia.\rProszę poprawić."), Btn::Ok, QString(), this);
        return;
    }
    // A failed save leaves the window as it was, "Za&pisz" included.
    if (SaveDocument(QString::fromUtf8("Podczas zapisu wystąpiły błędy")))
        ShowSaveOrPrint(false);
    RefreshLines();
}

void TfrmDokKasowy::PrintClick()
{
    // The report's title is the document number. The preview switch is applied before each run.
    UsePreviewSwitch(*Report);
    Report->documentTitle = m_dok->NumerStr;
    // The document's callbacks are bound for this run only; GuardedRun lets no error past.
    Report->clearEvents();
    m_dok->Bind(*Report);
    UseSettingsPrinter();
    GuardedRun(this, [this] { Report->execute(this); });
    Report->clearEvents();

    // Only a document never stored is offered a save after printing. A Yes runs the same save as
    // Za&pisz.
    if (m_dok->IsNew
        && ui::MessageBox::confirmation(QString::fromUtf8("Czy zapisać dokument?"), Btn::Yes | Btn::No, QString(), this)
               == Btn::Yes) {
        if (SaveDocument(QString::fromUtf8("Podczas zapisu wystąpiły błędy")))
            ShowSaveOrPrint(false);
        RefreshLines();
    }
}

void TfrmDokKasowy::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The help context is set on each show, because one dialog serves both kinds.
    setProperty("helpContext", EditorIsKP ? kHelpContextKP : kHelpContextKW);
    RefreshLines();
}

void TfrmDokKasowy::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help for the context stored on the window, which is the KP or KW one after
    // ShowKind. Other keys go to QDialog, so Escape still closes the dialog.
    if (event->key() == Qt::Key_F1) {
        ui::Help::context(property("helpContext").toInt());
        return;
    }
    QDialog::keyPressEvent(event);
}

/*
 * Lists cash documents in a windowed grid for the range chosen in the toolbar and shows the cash
 * state above them. New KP and KW documents, corrections and deletions all go through one
 * TfrmDokKasowy that is kept between uses. One instance lives in the global frmKasa and holds a
 * lock on the database folder from OpenDesk until the window closes. Check marks are stored per
 * operator in the database, and m_marks mirrors them for painting; the set is reloaded after each
 * mark command. The marks are cleared on close and when the desk is reactivated after a window
 * that is not its own. Printing marked documents goes through the PrintDocument callback, and the
 * opening balance is read through AskOpeningBalance.
 */
#include "payments/cashdesk/TfrmKasa.h"

#include "core/startup/Progress.h"
#include "core/ReportPages.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TVLMDBGrid.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/KasaList.h"
#include "payments/cashdesk/TKasaDok.h"
#include "payments/cashdesk/TfrmDokKasowy.h"
#include "payments/cashdesk/TfrmKasaFiltr.h"
#include "payments/cashdesk/TfrmWyborRaport.h"
#include "platform/db/Database.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/BringToFront.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <algorithm>
#include <utility>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The one desk window. ShowDesk makes it and its destructor clears it; the pointer is null while
// no desk exists.
TfrmKasa* frmKasa = nullptr;

using Btn = ui::MessageBox::Button;

TfrmKasa::TfrmKasa(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmKasa"));
    setWindowTitle(QStringLiteral("Kasa"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    setProperty("helpContext", kHelpContext);
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    layout->addWidget(bar);
    btnKP = NewToolButton(bar, "btnKP", QStringLiteral("KP"), QStringLiteral("Nowy dowód wpłaty"), QStyle::SP_FileIcon);
    btnKW = NewToolButton(bar, "btnKW", QStringLiteral("KW"), QStringLiteral("Nowy dowód wypłaty"), QStyle::SP_FileIcon);
    btnUsun = NewToolButton(bar, "btnUsun", QStringLiteral("Usuń"), QStringLiteral("Usuwa dokument"), QStyle::SP_TrashIcon);
    auto* label = new QLabel(QStringLiteral("  Pokaż:  "), bar);
    bar->addWidget(label);
    cbZakres = new QComboBox(bar);
    cbZakres->setObjectName(QStringLiteral("cbZakres"));
    // The item order must match KasaRange, because the index is cast to it. Index 0 is the filter
    // and index 1 the chosen day; these are the two ranges that show extra toolbar controls.
    cbZakres->addItems({QStringLiteral("Według filtru"), QStringLiteral("Zadany dzień"), QStringLiteral("Poprzedni dzień"),
                        QStringLiteral("Bieżący dzień"), QStringLiteral("Bieżący miesiąc"), QStringLiteral("Bieżący rok"),
                        QStringLiteral("Wszystkie"), QStringLiteral("Poprzedni miesiąc")});
    bar->addWidget(cbZakres);
    btnFiltr = NewToolButton(bar, "btnFiltr", QStringLiteral("Zdefiniuj filtr"), QStringLiteral("Zdefiniuj filtr"),
                      QStyle::SP_FileDialogContentsView);
    btnFiltr->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Right after NewToolButton, the filter button's action is the toolbar's last one. That action
    // and the day field's action are shown or hidden as a whole by the range choice.
    QAction* filtrAction = bar->actions().last();
    dtpDzien = named(new TDateEdit(bar), "dtpDzien");
    QAction* dayAction = bar->addWidget(dtpDzien);
    btnBO = NewToolButton(bar, "btnBO", QStringLiteral("BO"), QStringLiteral("Bilans Otwarcia"), QStyle::SP_DialogApplyButton);
    btnRaport = NewToolButton(bar, "btnRaport", QStringLiteral("Raport"), QStringLiteral("Generowanie raportu kasowego"),
                       QStyle::SP_BrowserReload);
    btnDrukuj = NewToolButton(bar, "btnDrukuj", QStringLiteral("Drukuj"), QStringLiteral("Wydruk raportów kasowych"),
                       QStyle::SP_DialogSaveButton);
    auto* printMenu = new QMenu(btnDrukuj);
    miRaportKasowy = printMenu->addAction(QStringLiteral("Raport Kasowy"));
    miRaportKasowy->setObjectName(QStringLiteral("miRaportKasowy"));
    miZaznaczone = printMenu->addAction(QStringLiteral("Zaznaczone dokumenty"));
    miZaznaczone->setObjectName(QStringLiteral("miZaznaczone"));
    btnDrukuj->setMenu(printMenu);
    btnDrukuj->setPopupMode(QToolButton::InstantPopup);
    btnPomoc = NewToolButton(bar, "btnPomoc", QStringLiteral("Pomoc"), QStringLiteral("Pomoc"), QStyle::SP_MessageBoxQuestion);
    btnZamknij = NewToolButton(bar, "btnZamknij", QStringLiteral("Zamknij"), QStringLiteral("Zamknij"),
                        QStyle::SP_DialogCloseButton);
    OpenHelpOnClick(btnPomoc, kHelpContext);

    lblStanKasy = new QLabel(this);
    lblStanKasy->setObjectName(QStringLiteral("lblStanKasy"));
    QFont bold = lblStanKasy->font();
    bold.setBold(true);
    lblStanKasy->setFont(bold);
    layout->addWidget(lblStanKasy);

    grdKasa = new TVLMDBGrid(this);
    grdKasa->setObjectName(QStringLiteral("grdKasa"));
    // dgCheckMark adds a check-mark column before the data columns. SelectRow and the width loop
    // below allow for it.
    grdKasa->SetAdditionalOptions(dgCheckMark);
    grdKasa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdKasa->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grdKasa, 1);

    m_model = new db::GridModel(db::Database::main(), this);
    m_model->setObjectName(QStringLiteral("qryKasa"));
    m_model->addColumn(QStringLiteral("NumerStr"), QStringLiteral("Numer"));
    m_model->addColumn(QStringLiteral("DataWystawienia"), QStringLiteral("Data"));
    m_model->addColumn(QStringLiteral("RaportKasowy"), QStringLiteral("Rap Kas"));
    m_model->addColumn(QStringLiteral("RaportPozycja"), QStringLiteral("Pozycja"));
    m_model->addColumn(QStringLiteral("Symbol"), QStringLiteral("Kontrahent"));
    m_model->addColumn(QStringLiteral("WN"), QStringLiteral("WN"), db::GridModel::Format::Money);
    m_model->addColumn(QStringLiteral("MA"), QStringLiteral("MA"), db::GridModel::Format::Money);
    m_model->addColumn(QStringLiteral("Sporzadzil"), QStringLiteral("Sporządził"));
    m_model->setAlignment(QStringLiteral("NumerStr"), Qt::AlignHCenter);
    m_model->setAlignment(QStringLiteral("DataWystawienia"), Qt::AlignHCenter);
    m_model->setAlignment(QStringLiteral("RaportKasowy"), Qt::AlignRight);
    m_model->setAlignment(QStringLiteral("RaportPozycja"), Qt::AlignRight);

    // Marks: the pair (operator, Numer) in KasaZnacz.
    grdKasa->OnGetCheckMarkState = [this](TVLMDBGrid* grid, TCheckMarkState& state) {
        // The state is 0 for a marked number and 2 otherwise. It is read from m_marks, so painting
        // needs no query.
        state = m_marks.contains(grid->FieldValue(QStringLiteral("Numer")).toInt()) ? 0 : 2;
    };
    grdKasa->OnCheckMarkClick = [this](TVLMDBGrid*, int) { ToggleMark(); };
    grdKasa->OnGetCheckMarkBitmap = [](TVLMDBGrid*, TCheckMarkState state, QPixmap& bitmap,
                                       TCheckMarkBitmapJustify&, QColor&) {
        bitmap = TVLMDBGrid::CheckMarkBitmap(state);
    };
    grdKasa->CheckMarkCellLayout().TitleBitmap = TVLMDBGrid::CheckMarkTitleBitmap();
    // Clicking the check-mark column's header opens the mark menu under it; other headers do
    // nothing here.
    grdKasa->OnHeaderClick = [this](TVLMDBGrid*, int, const QString& field) {
        if (field == QLatin1String(TVLMDBGrid::CheckMarkFieldName))
            ShowMarkMenu();
    };
    pmZaznacz = new QMenu(this);
    pmZaznacz->setObjectName(QStringLiteral("pmZaznacz"));
    miZaznacz = pmZaznacz->addAction(QStringLiteral("Zaznacz"), this, [this] { ToggleMark(); });
    miZaznacz->setObjectName(QStringLiteral("miZaznacz"));
    miWszystkie = pmZaznacz->addAction(QStringLiteral("Wszystkie"), this, [this] { MarkAll(); });
    miWszystkie->setObjectName(QStringLiteral("miWszystkie"));
    miOdwroc = pmZaznacz->addAction(QStringLiteral("Odwróć"), this, [this] { InvertMarks(); });
    miOdwroc->setObjectName(QStringLiteral("miOdwroc"));
    pmZaznacz->addSeparator();
    miWyczysc = pmZaznacz->addAction(QStringLiteral("Wyczyść"), this, [this] { ClearMarks(); });
    miWyczysc->setObjectName(QStringLiteral("miWyczysc"));
    // Whichever way the menu opens, its first item says what it will do to the selected document.
    connect(pmZaznacz, &QMenu::aboutToShow, this, [this] {
        miZaznacz->setText(IsMarked(CurrentNumer()) ? QStringLiteral("Odznacz") : QStringLiteral("Zaznacz"));
    });
    grdKasa->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click opens the same mark menu at the pointer.
    connect(grdKasa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmZaznacz->popup(grdKasa->viewport()->mapToGlobal(p)); });
    connect(grdKasa, &QAbstractItemView::doubleClicked, this, [this] { CorrectDocument(); });

    m_report = new report::ReportSystem(this);
    m_filter = new TfrmKasaFiltr(this);
    // Applying the filter refreshes the list with whatever range is currently chosen.
    m_filter->OnApply = [this] { RefreshList(); };

    connect(btnKP, &QToolButton::clicked, this, [this] { NewDocument(true); });
    connect(btnKW, &QToolButton::clicked, this, [this] { NewDocument(false); });
    connect(btnUsun, &QToolButton::clicked, this, [this] { DeleteDocument(); });
    connect(btnFiltr, &QToolButton::clicked, m_filter, [this] { m_filter->exec(); });
    connect(btnBO, &QToolButton::clicked, this, [this] { btnBilansOtwarciaClick(); });
    connect(btnRaport, &QToolButton::clicked, this, [this] { BuildCashReports(); });
    connect(miRaportKasowy, &QAction::triggered, this, [this] { PrintReports(); });
    connect(miZaznaczone, &QAction::triggered, this, [this] { PrintMarked(); });
    connect(btnZamknij, &QToolButton::clicked, this, &QWidget::close);
    // Index 0 shows the filter button and index 1 the day field; every other range hides both.
    connect(cbZakres, &QComboBox::currentIndexChanged, this, [this, filtrAction, dayAction](int index) {
        filtrAction->setVisible(index == 0);
        dayAction->setVisible(index == 1);
        RangeChanged(index);
    });
    // The chosen day is kept while another range is active, so switching to Zadany dzień uses the
    // last date picked.
    connect(dtpDzien, &TDateEdit::dateChanged, this, [this](const QDate& d) {
        ChosenDay = d;
        if (cbZakres->currentIndex() == 1)
            RefreshList();
    });

    // Returns false on Anuluj; otherwise it hands back the raw text, which btnBilansOtwarciaClick
    // checks.
    AskOpeningBalance = [this](QString& answer) {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("dlgBilansOtwarcia"));
        dialog.setWindowTitle(QStringLiteral("Bilans otwarcia"));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setLabelText(QStringLiteral("Wartość:"));
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Anuluj"));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        answer = dialog.textValue();
        return true;
    };
    // Prints one document straight to the printer with no setup dialog, and binds its callbacks
    // for this run only. It returns what execute returns, and PrintMarked stops on false.
    PrintDocument = [this](TKasaDok& dok) {
        m_report->allowSetup = false;
        m_report->defaultDest = report::Destination::Printer;
        m_report->clearEvents();
        dok.Bind(*m_report);
        m_report->documentTitle = dok.NumerStr;
        UseSettingsPrinter();
        const bool done = m_report->execute(this);
        m_report->clearEvents();
        return done;
    };

    ChosenDay = ui::Clock::today();
    {
        // Signals are blocked while the start values are set, so neither handler refreshes before
        // the single refresh below. For the same reason, the two toolbar controls are hidden by
        // hand.
        const QSignalBlocker block(dtpDzien);
        dtpDzien->setDate(ChosenDay);
    }
    {
        const QSignalBlocker block(cbZakres);
        cbZakres->setCurrentIndex(static_cast<int>(KasaRange::CurrentMonth));
    }
    filtrAction->setVisible(false);
    dayAction->setVisible(false);
    // If reading the cash state fails, the list is not filled either, since both run in one
    // GuardedRun.
    GuardedRun(this, [this] {
        ShowCashState();
        RefreshList();
    });
    static const int widths[] = {79, 63, 45, 42, 121, 87, 79, 138};
    // The widths of the original's small font, widened where our font needs
    // more; a date is shown whole whatever the rows hold.
    const int dateWidth = grdKasa->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000"))
                          + 2 * grdKasa->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdKasa) + 10;
    // Each of the eight model columns gets the largest of its width from the table, its content
    // width and, for the date column, dateWidth. For example, 63, 58 and 74 give 74.
    for (int i = 0; i < 8; ++i) {
        const int column = grdKasa->GridColumn(m_model->fieldOf(i)) - grdKasa->IndicatorOffset();
        grdKasa->resizeColumnToContents(column);
        grdKasa->setColumnWidth(column, std::max({widths[i], i == 1 ? dateWidth : 0, grdKasa->columnWidth(column)}));
    }
}

TfrmKasa::~TfrmKasa()
{
    // Only the instance the global points to clears it.
    if (frmKasa == this)
        frmKasa = nullptr;
}

void TfrmKasa::ShowDesk(QWidget* parent)
{
    // The window is made on the first call with that caller's parent. Later calls reuse it and
    // only reopen it.
    if (!frmKasa)
        frmKasa = new TfrmKasa(parent);
    frmKasa->OpenDesk();
}

bool TfrmKasa::OpenDesk()
{
    // The lock is taken on the main database folder, so another program on the same data is
    // refused as Busy. A failure shows the lock's own message, and the window is then not brought
    // forward.
    switch (m_lock.acquire(db::Database::main().folder())) {
    case CashDeskLock::Result::Acquired: break;
    case CashDeskLock::Result::Busy:
        ui::MessageBox::warning(QStringLiteral("Kasa jest otwarta w innym programie pracującym na tych danych."),
                                Btn::Ok, QString(), this);
        return false;
    case CashDeskLock::Result::Failed:
        ui::MessageBox::error(m_lock.failureMessage(), Btn::Ok, QString(), this);
        return false;
    }
    ui::BringToFront(this);
    return true;
}

void TfrmKasa::ShowMarkMenu()
{
    const int column = grdKasa->GridColumn(QLatin1String(TVLMDBGrid::CheckMarkFieldName));
    // The menu opens at the check-mark column's left edge, just below the grid's header, in this
    // window's coordinates.
    const QPoint under(grdKasa->ColumnLeft(column), grdKasa->y() + grdKasa->horizontalHeader()->height());
    pmZaznacz->popup(mapToGlobal(under));
}

void TfrmKasa::RangeChanged(int index)
{
    // The filter range waits for the filter's OnApply instead of refreshing at once.
    if (index != 0)
        GuardedRun(this, [this] { RefreshList(); });
}

KasaConditions TfrmKasa::Conditions() const
{
    // Today is passed apart from the chosen day, so relative ranges are worked out from the
    // current date.
    return KasaListConditions(static_cast<KasaRange>(cbZakres->currentIndex()), ChosenDay, ui::Clock::today(),
                              m_filter->Values());
}

void TfrmKasa::RefreshList()
{
    db::Query text;
    text.setSql(KasaListSql());
    const KasaConditions c = Conditions();
    ApplyKasaConditions(text, c);
    // The list query is windowed with the order and its reverse, the conditions' parameters, and
    // Numer as the key column.
    m_model->setWindowedQuery(text.preparedText(), QLatin1String(kKasaListOrder), QLatin1String(kKasaListReverse),
                              c.params, {QStringLiteral("Numer")});
    // The model is attached to the grid on the first refresh only.
    if (!grdKasa->DataModel())
        grdKasa->SetDataModel(m_model);
    m_model->select();
    // After each refresh the last row becomes current and is scrolled into view. An empty list
    // selects nothing.
    SelectRow(m_model->rowCount() - 1);
}

void TfrmKasa::SelectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The cursor goes to column 1 when the check-mark column exists, so it lands on the first data
    // column.
    const QModelIndex index = grdKasa->model()->index(row, grdKasa->HasCheckMark() ? 1 : 0);
    grdKasa->setCurrentIndex(index);
    grdKasa->scrollTo(index);
}

int TfrmKasa::CurrentNumer() const
{
    const QModelIndex current = grdKasa->currentIndex();
    // Zero means no document: there is no current row, or the row lies beyond the model. Callers
    // treat zero as nothing to do.
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return 0;
    return m_model->rawValue(current.row(), QStringLiteral("Numer")).toInt();
}

void TfrmKasa::ShowCashState()
{
    lblStanKasy->setText(CashStateText(CashState(db::Database::main())));
}

void TfrmKasa::BuildCashReports()
{
    // Reports are built under the setup user's name; without setup the author is empty.
    GuardedRun(this, [this] {
        ::BuildCashReports(db::Database::main(),
                           Setup ? CashReportAuthor(Setup->Imie, Setup->Nazwisko) : QString());
    });
    // This is a separate GuardedRun, so the cash state and the list are refreshed even when
    // building the reports failed.
    GuardedRun(this, [this] {
        ShowCashState();
        RefreshList();
    });
}

void TfrmKasa::btnBilansOtwarciaClick()
{
    QString answer;
    if (!AskOpeningBalance(answer))
        return;
    // A blank answer is refused before ReadCashAmount. Any refusal text from ReadCashAmount is
    // shown, and nothing is stored.
    if (answer.trimmed().isEmpty()) {
        ui::MessageBox::error(QStringLiteral("Nie podano wartości."), Btn::Ok, QString(), this);
        return;
    }
    double amount = 0;
    const QString refusal = ReadCashAmount(answer, amount);
    if (!refusal.isEmpty()) {
        ui::MessageBox::error(refusal, Btn::Ok, QString(), this);
        return;
    }
    GuardedRun(this, [&] {
        db::Database& database = db::Database::main();
        // An existing balance is replaced only after the user agrees.
        if (!OpeningBalanceExists(database)) {
            InsertOpeningBalance(database, amount);
        } else {
            if (ui::MessageBox::confirmation(QStringLiteral("Bilans otwarcia już istnieje.\rCzy chcesz go poprawić?"),
                                             Btn::Yes | Btn::No, QString(), this)
                != Btn::Yes)
                return;
            // Each failed replace asks whether to see the error. Yes rethrows to GuardedRun; No
            // retries with the same amount, until the replace succeeds or the user asks for the
            // error.
            for (;;) {
                try {
                    ReplaceOpeningBalance(database, amount);
                    break;
                } catch (...) {
                    if (ui::MessageBox::error(QStringLiteral("Wystąpił błąd.\rCzy chcesz zobaczyć treść błędu?"),
                                              Btn::Yes | Btn::No, QString(), this)
                        == Btn::Yes)
                        throw;
                }
            }
        }
        // The cash state is redrawn only after a balance was inserted or replaced, not after the
        // user declines.
        ShowCashState();
    });
}

TfrmDokKasowy* TfrmKasa::Editor()
{
    // The editor is made once, parented to the desk, and reused for every new document and
    // correction.
    if (!m_editor)
        m_editor = new TfrmDokKasowy(this);
    return m_editor;
}

void TfrmKasa::NewDocument(bool isKP)
{
    GuardedRun(this, [&] {
        // The list is refreshed after the editor closes, whether or not anything was saved.
        Editor()->NewDocument(isKP);
        RefreshList();
    });
}

bool TfrmKasa::DocumentFree(int numer)
{
    // KasaReportOf returns -1 for a document in no report. Any other value is the report number
    // shown in the warning, with kHelpContextRefused as the help context.
    const int raportNo = KasaReportOf(db::Database::main(), numer);
    if (raportNo == -1)
        return true;
    ui::MessageBox::show(ui::MessageBox::Kind::Warning,
                         QStringLiteral("Dokument jest powiązany z raportem kasowym nr ") + QString::number(raportNo),
                         Btn::Ok, QString(), this, Btn::None, kHelpContextRefused);
    return false;
}

void TfrmKasa::CorrectDocument()
{
    const int numer = CurrentNumer();
    if (numer == 0)
        return;
    GuardedRun(this, [&] {
        if (!DocumentFree(numer))
            return;
        TfrmDokKasowy* editor = Editor();
        editor->LoadDocument(numer);
        editor->exec();
        // Only a saved correction refreshes the list.
        if (editor->Saved)
            RefreshList();
    });
}

void TfrmKasa::DeleteDocument()
{
    const int numer = CurrentNumer();
    if (numer == 0)
        return;
    GuardedRun(this, [&] {
        if (!DocumentFree(numer))
            return;
        // Only an explicit No keeps the document.
        if (ui::MessageBox::show(ui::MessageBox::Kind::Confirmation,
                                 QStringLiteral("Czy usunąć dokument wskazany na liście ?"), Btn::Yes | Btn::No,
                                 QString(), this, Btn::None, kHelpContextRefused)
            == Btn::No)
            return;
        // Built meanwhile by another program: refused the same way.
        if (!DeleteKasaDocument(db::Database::main(), numer))
            DocumentFree(numer);
        // The list is refreshed whether the delete went through or was refused.
        RefreshList();
    });
}

void TfrmKasa::ReloadMarks()
{
    // Marks belong to the setup user's number, or to 0 without setup. The new set replaces the old
    // one whole.
    const QList<int> marked = MarkedKasaNumbers(db::Database::main(), Setup ? Setup->UserNo : 0);
    m_marks = QSet<int>(marked.cbegin(), marked.cend());
}

void TfrmKasa::KeepRow(const std::function<void()>& action)
{
    // Updates stay off while the action runs. If the action throws, ReloadMarks is skipped and the
    // old set remains. SelectRow ignores a remembered row that no longer exists.
    const int row = grdKasa->currentIndex().row();
    grdKasa->setUpdatesEnabled(false);
    GuardedRun(this, [&] {
        action();
        ReloadMarks();
    });
    grdKasa->setUpdatesEnabled(true);
    SelectRow(row);
    grdKasa->viewport()->update();
}

void TfrmKasa::ToggleMark()
{
    const int numer = CurrentNumer();
    if (numer == 0)
        return;
    // Only the current document is toggled; with no current document, nothing happens.
    KeepRow([&] { ToggleKasaMark(db::Database::main(), Setup ? Setup->UserNo : 0, numer); });
}

void TfrmKasa::MarkAll()
{
    // Works on the documents matched by the current range and filter, as given by Conditions.
    KeepRow([&] { MarkAllListed(db::Database::main(), Setup ? Setup->UserNo : 0, Conditions()); });
}

void TfrmKasa::InvertMarks()
{
    KeepRow([&] { InvertListed(db::Database::main(), Setup ? Setup->UserNo : 0, Conditions()); });
}

void TfrmKasa::ClearMarks()
{
    // Unlike the other mark calls, ClearKasaMarks is given no user number.
    KeepRow([] { ClearKasaMarks(db::Database::main()); });
}

void TfrmKasa::PrintMarked()
{
    QList<int> numbers;
    // If reading the marked numbers fails, nothing is printed and no progress window starts.
    if (!GuardedRun(this, [&] { numbers = MarkedKasaNumbers(db::Database::main(), Setup ? Setup->UserNo : 0); }))
        return;
    TProgressor& progress = Progressor();
    progress.StartAt(0, QStringLiteral("Wydruk dokumentów kasowych"));
    grdKasa->setUpdatesEnabled(false);
    GuardedRun(this, [&] {
        // Each document is loaded fresh, and its customer name is read from FIRMY before printing.
        for (int i = 0; i < numbers.size(); ++i) {
            TKasaDok dok;
            dok.DatabaseName = db::Database::mainName();
            dok.Numer = numbers.at(i);
            dok.Load();
            db::Query customer;
            customer.add(QStringLiteral("select Adr_nazwa from FIRMY where Kod_fi = :Kod"));
            customer.setParam(QStringLiteral("Kod"), dok.KontrahentNo);
            customer.open();
            dok.CustomerName = customer.asString(QStringLiteral("Adr_nazwa"));
            progress.SetDescription(QStringLiteral("Wydruk dokumentów kasowych\rDokument nr: ") + dok.NumerStr);
            // A failed or aborted run has said why; the rest would fail alike.
            if (!PrintDocument(dok))
                break;
            // Progress is in whole percent: with three documents it goes 33, 66, 100.
            progress.SetPosition((i + 1) * 100 / numbers.size());
            // processEvents lets the progress window repaint between documents.
            QApplication::processEvents();
        }
    });
    // Updates come back on and the progress window finishes whether printing completed, stopped or
    // failed.
    grdKasa->setUpdatesEnabled(true);
    progress.Finish();
}

void TfrmKasa::PrintReports()
{
    TfrmWyborRaport dialog(this);
    dialog.exec();
}

void TfrmKasa::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Marks last only while the window stays active; the desk's own boxes
    // and dialogs (a print's status window, an error) do not end them.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        m_awayToOwnWindow = false;
        // On losing activation, the parents of the newly active window are walked. If they reach
        // this desk, one of its own windows took the focus and the flag is set.
        for (QWidget* w = QApplication::activeWindow(); w && !m_awayToOwnWindow; w = w->parentWidget())
            m_awayToOwnWindow = w == this;
    }
    // When the desk is reactivated after one of its own windows, the flag is reset and the marks
    // are kept.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && std::exchange(m_awayToOwnWindow, false))
        return;
    // Any other reactivation clears the marks in the database and in m_marks, and the grid
    // repaints; a closed database is skipped.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && db::Database::main().isOpen()) {
        GuardedRun(this, [] { ClearKasaMarks(db::Database::main()); });
        m_marks.clear();
        grdKasa->viewport()->update();
    }
}

void TfrmKasa::closeEvent(QCloseEvent* event)
{
    // Closing clears the marks while the database is still open.
    if (db::Database::main().isOpen())
        GuardedRun(this, [] { ClearKasaMarks(db::Database::main()); });
    event->accept();
    // Only closing gives the desk up: minimising hides the window too.
    m_lock.release();
}

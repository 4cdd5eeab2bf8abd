/*
 * Shows the sales documents of one tab as a grid and lets the user edit, delete, print or change
 * the paid state of the selected document, or pick one for a caller. The SQL for the list comes
 * from BuildDocListSql, fed by the tab, the period controls, the filter dialog's values and the
 * numbering series box (Request gathers them). BuildList loads that SQL into the paged model
 * FakturaQ. The FAKTURA, FAKSPEC, firmy and OPERATOR tables are opened once, by EnsureTablesOpen,
 * from the constructor or on the first show with the database open. Editing, printing and reports
 * go through the static hooks EditDocument, PrintDocument and OpenReports, which do nothing until
 * they are set. PickDocument runs the form modally with the Use/Cancel buttons and returns mrUse
 * or mrCancel.
 */
#include "documents/sales/TDocListForm.h"
#include "core/controls/FormBuild.h"

#include "core/DbUtil.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/sales/TDocListFilterForm.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// Set by the first form constructed and cleared by that form's destructor; a second form never
// replaces it.
TDocListForm* DocListForm = nullptr;

// These hooks are empty by default; each command checks its hook before calling it, and
// UpdateButtons disables the matching button or menu item while a hook is empty.
std::function<void(int)> TDocListForm::EditDocument;
std::function<bool(int)> TDocListForm::PrintDocument;
std::function<void()> TDocListForm::OpenReports;

using Btn = ui::MessageBox::Button;
using Kind = ui::MessageBox::Kind;

namespace {

// What changes a document from the list needs: the right to issue documents.
const QString kIssueRight = QStringLiteral("FAWY");

// Makes a push button for the window; the name goes through named, which the header notes gives
// each control its member name as objectName.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = named(new QPushButton(caption, parent), name);
    // With auto-default off, a focused button does not become the dialog's default, so Enter does
    // not press it.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    // The style pads a long caption too little: it would touch the edges.
    QString shown = caption;
    shown.remove(u'&');
    // Example: caption "&Usuń" is measured as "Usuń"; if that text is 40 px wide, the button gets
    // at least 64 px, or its size hint if that is wider.
    b->setMinimumWidth(std::max(b->sizeHint().width(), b->fontMetrics().horizontalAdvance(shown) + 24));
    return b;
}

QString userDocName()
{
    // Used before Setup exists, for example while the tabs are being built.
    return Setup ? Setup->UserDocName : QStringLiteral("User...");
}

// One of the deletion questions; the help button opens the topic and asks again.
bool askDelete(Kind kind, const QString& text, ui::MessageBox::Buttons buttons, QWidget* parent)
{
    // The question is shown again after each Help press; every other answer, including closing the
    // box, gives true only for Yes.
    for (;;) {
        const Btn b = ui::MessageBox::show(kind, text, buttons, QString(), parent, Btn::None,
                                           TDocListForm::kDeleteHelpContext);
        // The help topic is opened only after the box closes, then the loop asks again.
        if (b != Btn::Help)
            return b == Btn::Yes;
        ui::Help::context(TDocListForm::kDeleteHelpContext);
    }
}

} // namespace

// With openTablesNow false, nothing is read from the database here; the first show opens the
// tables.
TDocListForm::TDocListForm(QWidget* parent, bool openTablesNow) : QDialog(parent)
{
    setObjectName(QStringLiteral("DocListForm"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("Przeglądanie dokumentów"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    if (!DocListForm)
        DocListForm = this;

    db::Database& database = db::Database::main();
    FakturaDB = new db::Table(QStringLiteral("FAKTURA"), database, this);
    FakturaDB->setObjectName(QStringLiteral("FakturaDB"));
    FakSpecDB = new db::Table(QStringLiteral("FAKSPEC"), database, this);
    FakSpecDB->setObjectName(QStringLiteral("FakSpecDB"));
    FirmyDB = new db::Table(QStringLiteral("firmy"), database, this);
    FirmyDB->setObjectName(QStringLiteral("FirmyDB"));
    datblDOCSETUP = new db::Table(QStringLiteral("DOCSETUP"), database, this);
    datblDOCSETUP->setObjectName(QStringLiteral("datblDOCSETUP"));
    datblOPERATOR = new db::Table(QStringLiteral("OPERATOR"), database, this);
    datblOPERATOR->setObjectName(QStringLiteral("datblOPERATOR"));
    // The model reads 200 rows per page; SelectRow and PrintListed fetch further pages when they
    // need a row not yet read.
    FakturaQ = new DocListModel(database, this);
    FakturaQ->setObjectName(QStringLiteral("FakturaQ"));
    FakturaQ->setPageSize(200);
    FakturaQ->addColumn(QStringLiteral("NumerStr"), QStringLiteral("Numer"));
    FakturaQ->addColumn(QStringLiteral("Kontrah"), QStringLiteral("Kontrah"));
    FakturaQ->addColumn(QStringLiteral("DataWyst"), QStringLiteral("Data wyst."));
    FakturaQ->addColumn(QStringLiteral("PlatnoscData"), QStringLiteral("Płatne"));
    FakturaQ->addColumn(QStringLiteral("TotalBrutto"), QStringLiteral("Wartość brutto"), db::GridModel::Format::Money);
    FakturaQ->addColumn(QStringLiteral("Waluta"), QStringLiteral("Waluta"));
    FakturaQ->addColumn(QStringLiteral("Stan"), QStringLiteral("Stan"));
    // The query has no Qt parent, so the destructor deletes it.
    qryZmienStan = new db::Query(database);
    qryZmienStan->add(QStringLiteral("Update Faktura set"));
    qryZmienStan->add(QStringLiteral("ZaplataCalosc = :ZaplataCalosc"));
    qryZmienStan->add(QStringLiteral("where DocumentNo=:DocumentNo"));

    // The lines follow the document table's current row.
    connect(FakturaDB, &db::Table::dataChanged, this, [this] {
        // The signal can come while OpenTables has one of the tables closed; the lines are then
        // left alone.
        if (!FakSpecDB->isOpen() || !FakturaDB->isOpen())
            return;
        // An empty document table gives the key 0 for the lines' range.
        const int doc = FakturaDB->isEmpty() ? 0 : FakturaDB->asInt(QStringLiteral("DocumentNo"));
        FakSpecDB->setRange({doc});
    });

    Filter = new TDocListFilterForm(this);
    BuildWindow();

    // Start-up values, set before the controls rebuild the list on change.
    const QDate today = ui::Clock::today();
    // Example: in March, Months gets index 2, and Request turns it back into month 3.
    OkresLB->setCurrentIndex(dpCurrentMonth);
    Months->setCurrentIndex(today.month() - 1);
    QDate from, to;
    // The range edits are filled with the current month's bounds, so switching to a date range
    // starts from those dates.
    DocListPeriodBounds(dpCurrentMonth, today, today.month(), from, to);
    Date_od->setDate(from);
    Date_do->setDate(to);
    tbctrlDocs->setCurrentIndex(dtFakturyVAT);
    UpdatePeriodControls();

    // m_building lets ShowSavedDocument change the tab without a rebuild, because it rebuilds once
    // itself.
    connect(tbctrlDocs, &QTabBar::currentChanged, this, [this] {
        if (!m_building)
            tbctrlDocsChange();
    });
    // Only a choice made by the user (activated) triggers these, so the setCurrentIndex calls in
    // the code do not rebuild the list.
    connect(OkresLB, qOverload<int>(&QComboBox::activated), this, [this] { OkresLBChange(); });
    connect(Months, qOverload<int>(&QComboBox::activated), this, [this] { Rebuild(); });
    connect(Date_od, &TNullDateEdit::dateChanged, this, [this] { Rebuild(); });
    connect(Date_do, &TNullDateEdit::dateChanged, this, [this] { Rebuild(); });
    cboStylNo->OnClick = [this](TSQLComboBox*) { Rebuild(); };

    // Marks the series list and the tables as not yet loaded; EnsureTablesOpen clears the mark the
    // first time it runs.
    m_tablesPending = true;
    if (openTablesNow)
        EnsureTablesOpen();
    // When the database is reopened, the tables are reopened only if they were already opened
    // once; otherwise the first EnsureTablesOpen does it.
    connect(&database, &db::Database::reopened, this, [this] {
        if (!m_tablesPending)
            GuardedRun(this, [this] { OpenTables(); });
    });
}

void TDocListForm::EnsureTablesOpen()
{
    if (!m_tablesPending)
        return;
    // The mark is cleared before the work runs, so a failure is not retried on each show; a later
    // database reopening calls OpenTables again.
    m_tablesPending = false;
    GuardedRun(this, [this] {
        LoadSeriesList();
        OpenTables();
    });
}

// qryZmienStan has no parent and is deleted here; the Qt children go with the dialog.
TDocListForm::~TDocListForm()
{
    delete qryZmienStan;
    if (DocListForm == this)
        DocListForm = nullptr;
}

// Creates every control and the layout. It must run after FakturaQ exists, because the grid takes
// that model, and before any code reads the controls.
void TDocListForm::BuildWindow()
{
    tbctrlDocs = named(new QTabBar(this), "tbctrlDocs");
    // The user document tab takes its caption from userDocName; UpdateButtons renames it later
    // when the window has five tabs.
    for (const QString& t : DocListTabNames(userDocName()))
        tbctrlDocs->addTab(t);
    tbctrlDocs->setExpanding(false);
    tbctrlDocs->setDrawBase(false);

    auto* show = new QLabel(QStringLiteral("Pokaż"), this);
    OkresLB = named(new QComboBox(this), "OkresLB");
    OkresLB->addItems(DocListPeriodNames());
    show->setBuddy(OkresLB);
    Date_od = named(new TNullDateEdit(this), "Date_od");
    Date_od->SetCaption(QStringLiteral("Od dnia"));
    DDmm = named(new QLabel(QStringLiteral("–"), this), "DDmm");
    Date_do = named(new TNullDateEdit(this), "Date_do");
    Date_do->SetCaption(QStringLiteral("Do dnia"));
    Months = named(new QComboBox(this), "Months");
    Months->addItems(DocListMonthNames());
    FilterBB = button(this, "FilterBB", QStringLiteral("&Zdefiniuj filtr"));
    connect(FilterBB, &QPushButton::clicked, this, &TDocListForm::FilterBBClick);

    auto* series = new QLabel(QStringLiteral("Ciąg"), this);
    cboStylNo = named(new TSQLComboBox(this), "cboStylNo");
    cboStylNo->SetSQL({QStringLiteral("select * from NumeracjaStyl"), QStringLiteral("order by Nazwa")});
    cboStylNo->SetNameFieldView(QStringLiteral("Nazwa"));
    cboStylNo->SetNameKeyField(QStringLiteral("NumerStylNo"));
    cboStylNo->SetInsertBlankLine(true);
    cboStylNo->setMinimumWidth(150);
    series->setBuddy(cboStylNo);

    DelDocBtn = button(this, "DelDocBtn", QStringLiteral("&Usuń"), QStringLiteral("Usuwa dokument z listy"));
    CorDocBtn = button(this, "CorDocBtn", QStringLiteral("&Korekta"),
                       QStringLiteral("Wywołuje okno korekty dokumentu"));
    PrintBtn = named(new QToolButton(this), "PrintBtn");
    PrintBtn->setText(QStringLiteral("&Drukuj"));
    PrintBtn->setPopupMode(QToolButton::InstantPopup);
    PrintBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintMenu = named(new QMenu(PrintBtn), "PrintMenu");
    mitemZestawienia = PrintMenu->addAction(QStringLiteral("Zestawienia"));
    mitemZestawienia->setObjectName(QStringLiteral("mitemZestawienia"));
    mitemListaDokumentow = PrintMenu->addAction(QStringLiteral("Lista dokumentów"));
    mitemListaDokumentow->setObjectName(QStringLiteral("mitemListaDokumentow"));
    PrintBtn->setMenu(PrintMenu);
    // The menu's items are enabled again each time it opens, since the hooks may be set after the
    // window was built.
    connect(PrintMenu, &QMenu::aboutToShow, this, &TDocListForm::UpdateButtons);
    connect(mitemZestawienia, &QAction::triggered, this, [this] {
        if (OpenReports)
            GuardedRun(this, [] { OpenReports(); });
    });
    // Printing the whole list asks for confirmation first and needs a PrintDocument hook.
    connect(mitemListaDokumentow, &QAction::triggered, this, [this] {
        if (!PrintDocument)
            return;
        if (ui::MessageBox::show(Kind::Information, QStringLiteral("Czy chcesz wydrukować dokumenty z listy?"),
                                 Btn::Yes | Btn::No, QString(), this)
            == Btn::Yes)
            GuardedRun(this, [this] { PrintListed(); });
    });
    btnPick = button(this, "btnPick", QStringLiteral("&Użyj"));
    btnCancel = button(this, "btnCancel", QStringLiteral("&Anuluj"));
    btnClose = button(this, "btnClose", QStringLiteral("&Zamknij"));
    // Use and Cancel appear only in pick mode; SetPickButtons swaps them with the normal buttons.
    btnPick->setVisible(false);
    btnCancel->setVisible(false);
    connect(DelDocBtn, &QPushButton::clicked, this, &TDocListForm::DelDocBtnClick);
    connect(CorDocBtn, &QPushButton::clicked, this, &TDocListForm::CorDocBtnClick);
    connect(btnPick, &QPushButton::clicked, this, &TDocListForm::UseClicked);
    // Cancel ends with mrCancel directly; Close goes through the overridden reject, which gives
    // mrCancel in pick mode.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    // The print tool button is made as tall and wide as Zamknij, so it matches the push buttons in
    // the row.
    const int buttonHeight = btnClose->sizeHint().height();
    PrintBtn->setMinimumHeight(buttonHeight);
    PrintBtn->setMinimumWidth(btnClose->sizeHint().width());

    DBGrid1 = named(new TVLMDBGrid(this), "DBGrid1");
    DBGrid1->SetDataModel(FakturaQ);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->installEventFilter(this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths of the seven columns, in the order they were added to FakturaQ; the last column also
    // stretches.
    const int widths[] = {150, 190, 85, 85, 115, 55, 45};
    for (int c = 0; c < 7; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // A double click goes through CorDocBtnClick, so in pick mode it picks the document instead of
    // editing it.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { CorDocBtnClick(); });

    PopupMenu = named(new QMenu(DBGrid1), "PopupMenu");
    mitemZmienStan = PopupMenu->addAction(QStringLiteral("Ustaw zapłacona"));
    mitemZmienStan->setObjectName(QStringLiteral("mitemZmienStan"));
    connect(PopupMenu, &QMenu::aboutToShow, this, &TDocListForm::UpdateZmienStanCaption);
    connect(mitemZmienStan, &QAction::triggered, this, &TDocListForm::mitemZmienStanClick);
    // A right click first selects the row under the pointer, so the menu caption and action refer
    // to that document.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex i = DBGrid1->indexAt(pos);
        if (i.isValid())
            SelectRow(i.row());
        UpdateZmienStanCaption();
        PopupMenu->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(show);
    top->addWidget(OkresLB);
    top->addWidget(Date_od);
    top->addWidget(DDmm);
    top->addWidget(Date_do);
    top->addWidget(Months);
    top->addWidget(FilterBB);
    top->addSpacing(16);
    top->addWidget(series);
    top->addWidget(cboStylNo);
    top->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(DelDocBtn);
    buttons->addWidget(CorDocBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(btnPick);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(tbctrlDocs);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(buttons);
    resize(820, 520);
}

// ---------------------------------------------------------------------------
// Data sets and the list

void TDocListForm::OpenTables()
{
    // All four tables are closed before any is opened again, so the lines' range can be set from
    // the freshly opened document table.
    for (db::Table* t : {datblOPERATOR, FakturaDB, FirmyDB, FakSpecDB})
        t->close();
    datblOPERATOR->open();
    FakturaDB->open();
    FirmyDB->open();
    // Same key rule as the dataChanged handler: an empty table gives 0.
    const int doc = FakturaDB->isEmpty() ? 0 : FakturaDB->asInt(QStringLiteral("DocumentNo"));
    FakSpecDB->setRange({doc});
    FakSpecDB->open();
    // The grid list is rebuilt after the tables, for the tab currently shown.
    BuildList(tbctrlDocs->currentIndex());
}

// Collects the state of the controls for BuildDocListSql; Tab may be replaced by the caller.
DocListRequest TDocListForm::Request() const
{
    DocListRequest r;
    r.Tab = tbctrlDocs->currentIndex();
    r.Period = OkresLB->currentIndex();
    r.DateOd = Date_od->date();
    r.DateDo = Date_do->date();
    r.Month = Months->currentIndex() + 1;
    r.Filter = Filter->Values();
    // Index 0 is the blank line that LoadSeriesList renames "Wszystkie", and -1 means nothing is
    // selected; both mean all series, with key 0.
    r.AllSeries = cboStylNo->currentIndex() <= 0;
    r.SeriesKey = r.AllSeries ? 0 : cboStylNo->KeyFieldValue();
    r.Today = ui::Clock::today();
    return r;
}

// Rebuilds the query and reads its first page. If select throws, the buttons are updated and the
// exception passes on to the caller, for example GuardedRun.
void TDocListForm::BuildList(int tab)
{
    ui::WaitCursor wait;
    DocListRequest request = Request();
    request.Tab = tab;
    // The payer lookup runs only for the filter period and only when the filter symbol is not "*".
    if (request.Period == dpFilter && request.Filter.Symbol != QLatin1String("*"))
        request.FewPayers = DocListFewPayers(FakturaDB->database(), request.Filter.Symbol);
    m_sql = BuildDocListSql(request);
    FakturaQ->close();
    // DocumentNo is the key column, which rowOfKey uses in SelectDocument.
    FakturaQ->setQuery(m_sql.text(), m_sql.Params, {QStringLiteral("DocumentNo")});
    try {
        FakturaQ->select();
    } catch (...) {
        UpdateButtons();
        throw;
    }
    // The first row is selected; an empty list leaves the current index as the view has it.
    if (FakturaQ->rowCount() > 0)
        SelectRow(0);
    UpdateButtons();
}

// Runs the rebuild through GuardedRun for the current tab.
void TDocListForm::Rebuild()
{
    GuardedRun(this, [this] { BuildList(tbctrlDocs->currentIndex()); });
}

void TDocListForm::tbctrlDocsChange()
{
    Rebuild();
}

// Shows the given tab and selects a document there. The tab is changed with m_building set, so the
// list is built only once, by Rebuild.
void TDocListForm::ShowSavedDocument(int tab, int documentNo)
{
    EnsureTablesOpen();
    m_building = true;
    tbctrlDocs->setCurrentIndex(tab);
    m_building = false;
    Rebuild();
    SelectDocument(documentNo);
}

// Reloads the series box and keeps its selection, by key, where the series still exists.
void TDocListForm::LoadSeriesList()
{
    // The key is read before the reload, which replaces the items.
    const bool wasAll = cboStylNo->currentIndex() <= 0;
    const int key = cboStylNo->KeyFieldValue();
    cboStylNo->LoadItems();
    if (cboStylNo->count() > 0)
        cboStylNo->setItemText(0, QStringLiteral("Wszystkie"));
    if (!wasAll)
        cboStylNo->SetKeyFieldValue(key);
    // When the key is no longer found, or "all" was selected, the box returns to row 0.
    if (wasAll || cboStylNo->currentIndex() < 0)
        cboStylNo->setCurrentIndex(0);
    // The series shown is gone: the list must not stay limited to it.
    if (!wasAll && cboStylNo->currentIndex() == 0 && FakturaQ->isOpen())
        Rebuild();
}

// Called on every show and every activation, so newly added series appear in the box.
void TDocListForm::FormActivate()
{
    UpdateButtons();
    if (!DataOpen())
        return;
    // Every box closing activates the window again: a failure is told once.
    try {
        LoadSeriesList();
        m_activationFailed = false;
    } catch (...) {
        // std::exchange returns the old flag, so only the first of several failures in a row is
        // shown; a success clears the flag again.
        if (!std::exchange(m_activationFailed, true))
            ShowCurrentError(this);
    }
}

// True when the database is open. When it is closed, the user is told, or MainForm is asked to
// open it, only once until a success or a non-spontaneous show clears m_closedTold.
bool TDocListForm::DataOpen()
{
    if (FakturaDB->database().isOpen()) {
        m_closedTold = false;
        return true;
    }
    // After one attempt, further calls return false without a prompt.
    if (std::exchange(m_closedTold, true))
        return false;
    // MainForm's EnsureDataOpen decides how to open the data; its success counts as open.
    if (MainForm) {
        if (!MainForm->EnsureDataOpen(this))
            return false;
        m_closedTold = false;
        return true;
    }
    ui::MessageBox::error(QStringLiteral("Baza danych nie jest otwarta."), Btn::Ok, QString(), this);
    return false;
}

// The filter button shows for the filter period, the two dates for a date range, and the month box
// for a single month; other periods show none of them.
void TDocListForm::UpdatePeriodControls()
{
    const int p = OkresLB->currentIndex();
    FilterBB->setVisible(p == dpFilter);
    Date_od->setVisible(p == dpRange);
    DDmm->setVisible(p == dpRange);
    Date_do->setVisible(p == dpRange);
    Months->setVisible(p == dpMonth);
}

void TDocListForm::OkresLBChange()
{
    UpdatePeriodControls();
    // Choosing the filter period alone does not rebuild; the list changes once the filter dialog
    // is accepted.
    if (OkresLB->currentIndex() != dpFilter)
        Rebuild();
}

// The filter dialog is modal; Rebuild runs only after OK.
void TDocListForm::FilterBBClick()
{
    if (Filter->exec() == QDialog::Accepted)
        Rebuild();
}

void TDocListForm::UpdateButtons()
{
    // In pick mode the Korekta button picks, so it stays enabled without an edit hook.
    CorDocBtn->setEnabled(m_picking || bool(EditDocument));
    mitemZestawienia->setEnabled(bool(OpenReports));
    mitemListaDokumentow->setEnabled(bool(PrintDocument));
    // The count check leaves a window with another number of tabs alone.
    if (tbctrlDocs->count() == 5)
        tbctrlDocs->setTabText(dtUser, userDocName());
}

// ---------------------------------------------------------------------------
// The current row

int TDocListForm::CurrentRow() const
{
    // Gives -1 when the query is closed, there is no current index, or the index points past the
    // rows read.
    const QModelIndex i = DBGrid1->currentIndex();
    if (!FakturaQ->isOpen() || !i.isValid() || i.row() >= FakturaQ->rowCount())
        return -1;
    return i.row();
}

int TDocListForm::CurrentDocumentNo() const
{
    return db::Query::toInt(CurrentValue(QStringLiteral("DocumentNo")));
}

QVariant TDocListForm::CurrentValue(const QString& field) const
{
    const int row = CurrentRow();
    return row < 0 ? QVariant() : FakturaQ->rawValue(row, field);
}

void TDocListForm::SelectRow(int row)
{
    // Fetches pages until the row is loaded or no more remain.
    while (row >= FakturaQ->rowCount() && FakturaQ->canFetchMore())
        FakturaQ->fetchMore();
    // The row is clamped to the last one. Example: asked for row 250 with 230 rows in all, row 229
    // is selected; an empty list clears the current index.
    row = std::min(row, FakturaQ->rowCount() - 1);
    if (row < 0) {
        DBGrid1->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex i = DBGrid1->model()->index(row, 0);
    DBGrid1->setCurrentIndex(i);
    DBGrid1->selectRow(row);
    DBGrid1->scrollTo(i);
}

// Selects the given document if the current list holds it; returns false when the list is closed,
// the number is not positive, or the document is not listed.
bool TDocListForm::SelectDocument(int documentNo)
{
    if (!FakturaQ->isOpen() || documentNo <= 0)
        return false;
    // Asked first, so that a document the list does not hold never makes it
    // read every page.
    DocListSql sql = m_sql;
    // This relies on BuildDocListSql putting the order clause on the last line; the rest becomes a
    // subquery with the same parameters.
    sql.Lines.removeLast();   // the order
    db::Query q;
    q.add(QStringLiteral("select 1 from ("));
    for (const QString& l : sql.Lines)
        q.add(l);
    q.add(QStringLiteral(") where DocumentNo = :ListedDocumentNo"));
    for (auto it = sql.Params.cbegin(); it != sql.Params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.setParam(QStringLiteral("ListedDocumentNo"), documentNo);
    q.open();
    if (q.isEmpty())
        return false;
    // rowOfKey can still give -1, and then nothing is selected.
    const int row = FakturaQ->rowOfKey({documentNo});
    if (row < 0)
        return false;
    SelectRow(row);
    return true;
}

// ---------------------------------------------------------------------------
// Commands

void TDocListForm::CorDocBtnClick()
{
    // In pick mode Korekta, a double click and Enter all act as Use.
    if (m_picking) {
        UseClicked();
        return;
    }
    if (!HasCurrentDocument() || !EditDocument)
        return;
    const int doc = CurrentDocumentNo();
    GuardedRun(this, [this, doc] {
        // The document table is moved to the document first, and refreshed once if the row is
        // missing, so the edit hook finds the table on that row.
        if (!FakturaDB->gotoKey({doc})) {
            FakturaDB->refresh();
            if (!FakturaDB->gotoKey({doc})) {
                ui::MessageBox::warning(QStringLiteral("Dokumentu nie ma już w bazie danych.\r"
                                                       "Mógł go usunąć inny użytkownik."),
                                        Btn::Ok, QString(), this);
                // The list is rebuilt so the removed document disappears from it.
                BuildList(tbctrlDocs->currentIndex());
                return;
            }
        }
        EditDocument(doc);
    });
}

// Returns the number of a correction pointing at this document, or a null string when there is
// none.
QString TDocListForm::CorrectionReferring(int documentNo) const
{
    db::Query q;
    q.add(QStringLiteral("select NumerStr from Faktura"));
    // A document whose KorektaNo is its own number is not counted as referring to itself.
    q.add(QStringLiteral("where KorektaNo = :DocumentNo and DocumentNo <> :DocumentNo"));
    q.add(QStringLiteral("order by DocumentNo limit 1"));
    q.setParam(QStringLiteral("DocumentNo"), documentNo);
    q.open();
    if (q.isEmpty())
        return QString();
    const QString number = q.asString(QStringLiteral("NumerStr")).trimmed();
    // A blank number still gives a non-null text, so callers test isNull rather than isEmpty.
    return number.isEmpty() ? QStringLiteral("bez numeru") : number;
}

// Deletes the current document after a right check, a correction check and three confirmations.
// Corrections are checked again inside the transaction before the document's lines and header are
// removed.
void TDocListForm::DelDocBtnClick()
{
    if (m_picking || !HasCurrentDocument())
        return;
    // Browsing documents is not issuing them: removing one needs that right.
    if (!CheckRight(kIssueRight))
        return;
    const int doc = CurrentDocumentNo();
    const int row = CurrentRow();
    auto refuse = [this](const QString& correction) {
        ui::MessageBox::warning(QStringLiteral("Nie można usunąć tego dokumentu: odwołuje się do niego "
                                               "dokument korygujący %1.\r"
                                               "Najpierw należy usunąć korektę.")
                                    .arg(correction),
                                Btn::Ok, QString(), this);
    };
    // A null string means no correction was found.
    QString correction;
    // When the lookup does not complete, nothing is deleted.
    if (!GuardedRun(this, [&] { correction = CorrectionReferring(doc); }))
        return;
    if (!correction.isNull()) {
        refuse(correction);
        return;
    }
    // Only the first two questions offer Help; the last warning has Yes and No only.
    const ui::MessageBox::Buttons withHelp = Btn::Yes | Btn::No | Btn::Help;
    if (!askDelete(Kind::Confirmation, QStringLiteral("Czy usunąć dokument wskazany na liście ?"), withHelp, this))
        return;
    if (!askDelete(Kind::Confirmation,
                   QStringLiteral("Proszę o potwierdzenie !\rCzy usunąć dokument wskazany na liście ?"), withHelp,
                   this))
        return;
    // Any answer other than Yes on any of the three questions ends the deletion.
    if (!askDelete(Kind::Warning, QStringLiteral("Uwaga dokonujesz operacji usunięcia dokumentu!!!\rCzy kontynuować!!!"),
                   Btn::Yes | Btn::No, this))
        return;

    bool deleted = false;
    const bool ran = GuardedRun(this, [&] {
        // Nothing is committed unless every step below completes; commit is the last call.
        db::Transaction transaction(db::Database::main());
        // Asked again under the write lock: a correction may have been saved meanwhile.
        correction = CorrectionReferring(doc);
        if (!correction.isNull())
            return;
        // The lines are removed before the header row.
        DeleteByKey(db::Database::mainName(), QStringLiteral("FAKSPEC"), QStringLiteral("DocumentNo"), doc);
        DeleteByKey(db::Database::mainName(), QStringLiteral("FAKTURA"), QStringLiteral("DocumentNo"), doc);
        transaction.commit();
        deleted = true;
    });
    // The check inside the transaction found a correction, so nothing was deleted.
    if (ran && !correction.isNull()) {
        refuse(correction);
        return;
    }
    if (!deleted)
        return;
    // The list is rebuilt and the same row index is selected, so the next document takes the
    // deleted one's place; if it was the last row, SelectRow clamps it.
    GuardedRun(this, [&] {
        FakSpecDB->refresh();
        FakturaDB->refresh();
        BuildList(tbctrlDocs->currentIndex());
        SelectRow(row);
    });
    // The user is told that the numbering series of the deleted document needs changing.
    ui::MessageBox::information(QStringLiteral("Należy zmodyfikować ciąg numeracji właściwy dla usuniętego dokumentu."),
                                Btn::Ok, QString(), this);
}

// The caption offers the opposite of the current row's ZaplataCalosc; the item is disabled when no
// document is selected.
void TDocListForm::UpdateZmienStanCaption()
{
    const bool has = HasCurrentDocument();
    mitemZmienStan->setEnabled(has);
    const bool paid = has && db::Query::toBool(CurrentValue(QStringLiteral("ZaplataCalosc")));
    mitemZmienStan->setText(paid ? QStringLiteral("Ustaw niezapłacona") : QStringLiteral("Ustaw zapłacona"));
}

// Writes the negated paid state of the current document, then refreshes the list.
void TDocListForm::mitemZmienStanClick()
{
    if (!HasCurrentDocument())
        return;
    if (!CheckRight(kIssueRight))
        return;
    const int doc = CurrentDocumentNo();
    const int row = CurrentRow();
    // The state is read before the update, from the row the list shows.
    const bool paid = db::Query::toBool(CurrentValue(QStringLiteral("ZaplataCalosc")));
    GuardedRun(this, [&] {
        qryZmienStan->setParam(QStringLiteral("ZaplataCalosc"), !paid);
        qryZmienStan->setParam(QStringLiteral("DocumentNo"), doc);
        qryZmienStan->exec();
        ui::WaitCursor wait;
        // The model is re-read, so the grid shows the new state.
        FakturaQ->select();
        // The document can leave the list, for example under a filter of unpaid documents; the
        // same row index is then selected instead.
        if (!SelectDocument(doc))
            SelectRow(row);
    });
}

// Prints every document in the list in order, moving the grid and FakturaDB to each one before
// calling the print hook.
void TDocListForm::PrintListed()
{
    if (!PrintDocument)
        return;
    // Preview is switched off for the run, so each document prints without a preview.
    QAction* preview = MainForm ? MainForm->PreviewOn : nullptr;
    const bool previewWas = preview && preview->isChecked();
    if (preview)
        preview->setChecked(false);
    // The destructor puts the preview action back to its earlier state, also when a print throws.
    struct Restore {
        QAction* action;
        bool on;
        ~Restore()
        {
            if (action)
                action->setChecked(on);
        }
    } restore{preview, previewWas};

    report::ReportSystem::Series series;
    // Pages are fetched as the loop reaches them, so the whole list is printed, not only the rows
    // already read.
    for (int row = 0;; ++row) {
        while (row >= FakturaQ->rowCount() && FakturaQ->canFetchMore())
            FakturaQ->fetchMore();
        if (row >= FakturaQ->rowCount())
            break;
        const int doc = db::Query::toInt(FakturaQ->rawValue(row, QStringLiteral("DocumentNo")));
        SelectRow(row);
        FakturaDB->gotoKey({doc});
        // A false result from the hook stops the run at that document.
        if (!PrintDocument(doc))
            break;
    }
}

// ---------------------------------------------------------------------------
// Picking

int TDocListForm::PickDocument()
{
    SetPickButtons(true);
    const int result = exec();
    SetPickButtons(false);
    return result;
}

// Shows either the pick buttons or the normal ones, and stores the mode in m_picking, which
// CorDocBtnClick, DelDocBtnClick and reject read.
void TDocListForm::SetPickButtons(bool picking)
{
    m_picking = picking;
    btnPick->setVisible(picking);
    btnCancel->setVisible(picking);
    btnClose->setVisible(!picking);
    PrintBtn->setVisible(!picking);
    CorDocBtn->setVisible(!picking);
    DelDocBtn->setVisible(!picking);
    UpdateButtons();
}

// With no current document, Use does nothing and the dialog stays open.
void TDocListForm::UseClicked()
{
    if (m_picking && HasCurrentDocument())
        done(mrUse);
}

// In pick mode, Escape or closing the window also ends with mrCancel, not Rejected.
void TDocListForm::reject()
{
    if (m_picking)
        done(mrCancel);
    else
        QDialog::reject();
}

// ---------------------------------------------------------------------------
// Events

void TDocListForm::showEvent(QShowEvent* event)
{
    // Each opening may offer to open closed data again.
    if (!event->spontaneous())
        m_closedTold = false;
    // The first show with the database open loads the series and the tables.
    if (DataOpen())
        EnsureTablesOpen();
    QDialog::showEvent(event);
    FormActivate();
}

// Activating the window runs FormActivate, just as a show does.
void TDocListForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

bool TDocListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the grid is caught so it edits or picks the current document instead of reaching
    // the dialog.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad flag is dropped, so Enter on the keypad counts as plain Enter.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier) {
            CorDocBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

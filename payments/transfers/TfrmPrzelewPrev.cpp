/*
 * Lists transfer forms from the main database in a checkable grid, with toolbar actions to add,
 * correct, delete and print them and a combo that chooses which forms are listed. ListQuery
 * combines that combo, the period and month controls, today's date and the filter dialog's values
 * into one query. RefreshList reloads the grid from that query and keeps the current form
 * selected; ShowDetails then fills the lower panel from the current row. Print marks are held in
 * each form's WydrukPaska field and shown as check marks. Printing the marked forms, or a summary
 * of them, reads the marks through the same query, and a printed summary clears them.
 */
#include "payments/transfers/TfrmPrzelewPrev.h"

#include "core/ReportPages.h"
#include "core/startup/TMainForm.h"
#include "core/operators/TOperForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TVLMDBGrid.h"
#include "payments/transfers/PrzelewSummary.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmPrzelewFiltr.h"
#include "payments/transfers/TfrmWybDoPaska.h"
#include "payments/transfers/TransferTexts.h"
#include "platform/db/Database.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/db/GuardedRun.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the first window that is constructed. ShowList relies on the constructor doing this, and
// the destructor resets it only while it still points to that window.
TfrmPrzelewPrev* frmPrzelewPrev = nullptr;

using Btn = ui::MessageBox::Button;

namespace {

// Section and key for the copies combo. The value is read once in the constructor and clamped to
// 0..4, then written back in closeEvent.
const QString kCopiesSection = QStringLiteral("Przelew");
const QString kPreviewCopies = QStringLiteral("IloscBlankietow");

} // namespace

TfrmPrzelewPrev::TfrmPrzelewPrev(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrzelewPrev"));
    setWindowTitle(QStringLiteral("Przegląd przelewów"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);
    setProperty("helpContext", kHelpContext);
    resize(860, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = named(new QToolBar(this), "Toolbar");
    layout->addWidget(bar);
    btnNowy = NewToolButton(bar, "btnNowy", QStringLiteral("Nowy"), QStringLiteral("Dodaje nowy dokument"),
                     QStyle::SP_FileIcon);
    btnKorekta = NewToolButton(bar, "btnKorekta", QStringLiteral("Korekta"), QStringLiteral("Wywołuje okno korekty dokumentu"),
                        QStyle::SP_FileDialogDetailedView);
    btnUsun = NewToolButton(bar, "btnUsun", QStringLiteral("Usuń"), QStringLiteral("Usuwa dokument z listy"),
                     QStyle::SP_TrashIcon);
    btnDrukuj = NewToolButton(bar, "btnDrukuj", QStringLiteral("Drukuj"), QStringLiteral("Wywołuje wydruk zestawień i raportów"),
                       QStyle::SP_DialogSaveButton);
    auto* printMenu = new QMenu(btnDrukuj);
    miZaznaczonePrzelewy = named(printMenu->addAction(QStringLiteral("Zaznaczone przelewy")), "miZaznaczonePrzelewy");
    miZestawienieZbiorcze =
        named(printMenu->addAction(QStringLiteral("Zestawienie zbiorcze")), "miZestawienieZbiorcze");
    btnDrukuj->setMenu(printMenu);
    btnDrukuj->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("  Pokaż:  "), bar));
    cbZakres = named(new QComboBox(bar), "cbZakres");
    // The order of these items must match PrzelewRange, because the index is cast to it in
    // ListQuery and compared with it in RangeChanged and in the date and month handlers.
    cbZakres->addItems({QStringLiteral("Według filtru"), QStringLiteral("Zadany okres"),
                        QStringLiteral("Zadany miesiąc"), QStringLiteral("Poprzedni miesiąc"),
                        QStringLiteral("Bieżący miesiąc"), QStringLiteral("Poprzedni kwartał"),
                        QStringLiteral("Bieżący kwartał"), QStringLiteral("Bieżący rok"), QStringLiteral("Wszystkie")});
    bar->addWidget(cbZakres);
    btnFiltr = named(new QToolButton(bar), "btnFiltr");
    btnFiltr->setText(QStringLiteral("&Zdefiniuj filtr"));
    // The filter button, the period fields and the month combo are kept as toolbar actions, so
    // RangeChanged can show only those the chosen range uses.
    m_filterAction = bar->addWidget(btnFiltr);
    dtpOd = NewEmptyDateField(bar, "dtpOd");
    dtpDo = NewEmptyDateField(bar, "dtpDo");
    m_periodActions << bar->addWidget(dtpOd) << bar->addWidget(new QLabel(QStringLiteral(" <> "), bar))
                    << bar->addWidget(dtpDo);
    cbMiesiac = named(new QComboBox(bar), "cbMiesiac");
    // Index 0 holds January, which is why ListQuery passes currentIndex() + 1 as the month.
    for (int m = 1; m <= 12; ++m) {
        QString name = ui::monthName(m);
        name[0] = name[0].toUpper();
        cbMiesiac->addItem(name);
    }
    m_monthAction = bar->addWidget(cbMiesiac);

    auto* options = new QWidget(this);
    auto* ol = new QHBoxLayout(options);
    ol->setContentsMargins(6, 2, 6, 2);
    cbTypPrzelewu = named(new QComboBox(options), "cbTypPrzelewu");
    cbTypPrzelewu->addItems(PrzelewTypeNames());
    cbZageszczaj = named(new QCheckBox(QStringLiteral("Zagęszczaj napisy"), options), "cbZageszczaj");
    cbDrukujDate = named(new QCheckBox(QStringLiteral("Drukuj datę"), options), "cbDrukujDate");
    cbIleOdcinkow = named(new QComboBox(options), "cbIleOdcinkow");
    cbIleOdcinkow->addItems(PrzelewCopiesNames());
    for (QWidget* w : std::initializer_list<QWidget*>{cbTypPrzelewu, cbZageszczaj, cbDrukujDate, cbIleOdcinkow})
        ol->addWidget(w);
    ol->addStretch();
    btnPomoc = named(new QToolButton(options), "btnPomoc");
    btnPomoc->setText(QStringLiteral("Pomoc"));
    btnZamknij = named(new QToolButton(options), "btnZamknij");
    btnZamknij->setText(QStringLiteral("&Zamknij"));
    ol->addWidget(btnPomoc);
    ol->addWidget(btnZamknij);
    ui::Help::hideWithoutFile(btnPomoc);
    layout->addWidget(options);

    grdPrzelew = named(new TVLMDBGrid(this), "grdPrzelew");
    grdPrzelew->SetAdditionalOptions(dgCheckMark);
    grdPrzelew->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrzelew->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grdPrzelew, 1);

    pnlSzczegoly = named(new QWidget(this), "pnlSzczegoly");
    auto* dl = new QGridLayout(pnlSzczegoly);
    memTytulem = named(new QPlainTextEdit(pnlSzczegoly), "memTytulem");
    memTytulem->setReadOnly(true);
    memTytulem->setMaximumHeight(56);
    cbPodpisany = named(new QCheckBox(QStringLiteral("Podpisany"), pnlSzczegoly), "cbPodpisany");
    dtpPodpisany = NewEmptyDateField(pnlSzczegoly, "dtpPodpisany");
    cbZrealizowany = named(new QCheckBox(QStringLiteral("Zrealizowany"), pnlSzczegoly), "cbZrealizowany");
    dtpZrealizowany = NewEmptyDateField(pnlSzczegoly, "dtpZrealizowany");
    btnZatwierdz = named(new QPushButton(QStringLiteral("Zatwierdź"), pnlSzczegoly), "btnZatwierdz");
    dl->addWidget(new QLabel(QStringLiteral("Tytułem:"), pnlSzczegoly), 0, 0, Qt::AlignTop);
    dl->addWidget(memTytulem, 0, 1, 2, 1);
    dl->addWidget(cbPodpisany, 0, 2);
    dl->addWidget(dtpPodpisany, 0, 3);
    dl->addWidget(cbZrealizowany, 1, 2);
    dl->addWidget(dtpZrealizowany, 1, 3);
    dl->addWidget(btnZatwierdz, 0, 4, 2, 1, Qt::AlignVCenter);
    dl->setColumnStretch(1, 1);
    layout->addWidget(pnlSzczegoly);

    // The column order added here is the order the width loop at the end of the constructor
    // follows. RefreshList names PrzelewNo as the key used to find rows again.
    m_model = new db::GridModel(db::Database::main(), this);
    m_model->setObjectName(QStringLiteral("qryPrzelew"));
    m_model->addColumn(QStringLiteral("DataWystawienia"), QStringLiteral("Data wyst."), db::GridModel::Format::Date);
    m_model->addColumn(QStringLiteral("DluzRachunek"), QStringLiteral("Rachunek"));
    m_model->addColumn(QStringLiteral("KontrahName"), QStringLiteral("Kontrahent"));
    m_model->addColumn(QStringLiteral("Kwota"), QStringLiteral("Kwota"), db::GridModel::Format::Money);
    m_model->addColumn(QStringLiteral("DataPodpisania"), QStringLiteral("Data podpis."), db::GridModel::Format::Date);
    m_model->addColumn(QStringLiteral("DataPuszczenia"), QStringLiteral("Data realiz."), db::GridModel::Format::Date);
    m_model->addColumn(QStringLiteral("Typ"), QStringLiteral("Dokument"));
    m_model->addColumn(QStringLiteral("Wydrukowano"), QStringLiteral("Wydr."));
    for (const char* centred : {"DataWystawienia", "DataPodpisania", "DataPuszczenia", "Typ", "Wydrukowano"})
        m_model->setAlignment(QString::fromLatin1(centred), Qt::AlignHCenter);

    // The check state comes from the row's WydrukPaska field: 0 when it holds "T", 2 otherwise.
    // ToggleMark and ShowMarkMenu read the same test.
    grdPrzelew->OnGetCheckMarkState = [](TVLMDBGrid* grid, TCheckMarkState& state) {
        state = grid->FieldValue(QStringLiteral("WydrukPaska")).toString() == QLatin1String("T") ? 0 : 2;
    };
    grdPrzelew->OnGetCheckMarkBitmap = [](TVLMDBGrid*, TCheckMarkState state, QPixmap& bitmap,
                                          TCheckMarkBitmapJustify&, QColor&) {
        bitmap = TVLMDBGrid::CheckMarkBitmap(state);
    };
    grdPrzelew->CheckMarkCellLayout().TitleBitmap = TVLMDBGrid::CheckMarkTitleBitmap();
    grdPrzelew->OnCheckMarkClick = [this](TVLMDBGrid*, int) { ToggleMark(); };
    // Only a click on the header of the check-mark column opens the mark menu; other headers do
    // nothing here.
    grdPrzelew->OnHeaderClick = [this](TVLMDBGrid*, int, const QString& field) {
        if (field == QLatin1String(TVLMDBGrid::CheckMarkFieldName))
            ShowMarkMenu();
    };
    // Zaznacz acts on the current row only. The other three go through OverList, which applies
    // them to every form the current list query selects.
    pmZaznacz = named(new QMenu(this), "pmZaznacz");
    miZaznacz = named(pmZaznacz->addAction(QStringLiteral("Zaznacz"), this, [this] { ToggleMark(); }), "miZaznacz");
    miWszystkie = named(pmZaznacz->addAction(QStringLiteral("Wszystkie"), this, [this] { MarkAll(); }), "miWszystkie");
    miOdwroc = named(pmZaznacz->addAction(QStringLiteral("Odwróć"), this, [this] { InvertMarks(); }), "miOdwroc");
    miWyczysc = named(pmZaznacz->addAction(QStringLiteral("Wyczyść"), this, [this] { ClearMarks(); }), "miWyczysc");

    // One report system serves both the per-form printout (Przelew1) and the summary. PrintMarked
    // restores the settings it changes, and mnuZestawieniePasek clears its event bindings before
    // and after its run.
    ReportPrinter = new report::ReportSystem(this);
    ReportPrinter->setObjectName(QStringLiteral("ReportPrinter"));
    Przelew1.ReportSystem = ReportPrinter;
    Przelew1.Currency = QStringLiteral("PLN");
    Przelew1.FullPrint = true;
    Przelew1.Shading = 100;

    m_filter = new TfrmPrzelewFiltr(this);
    // OK in the filter reloads the list. The filter's values are read when ListQuery is built, so
    // they take effect only while the range is "Według filtru".
    m_filter->OnApply = [this] { GuardedRun(this, [this] { RefreshList(); }); };

    connect(btnNowy, &QToolButton::clicked, this, [this] { NewTransfer(); });
    connect(btnKorekta, &QToolButton::clicked, this, [this] { CorrectTransfer(); });
    // When the grid has check marks, a double click in column 0 (the marks) does not open the
    // correction; a double click in any other column does.
    connect(grdPrzelew, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!grdPrzelew->HasCheckMark() || index.column() > 0)
            CorrectTransfer();
    });
    connect(btnUsun, &QToolButton::clicked, this, [this] { DeleteTransfer(); });
    connect(miZaznaczonePrzelewy, &QAction::triggered, this, [this] { PrintMarked(); });
    connect(miZestawienieZbiorcze, &QAction::triggered, this, [this] { SummaryList(); });
    connect(btnFiltr, &QToolButton::clicked, this, [this] { m_filter->exec(); });
    connect(btnPomoc, &QToolButton::clicked, this, [] { ui::Help::context(kHelpContext); });
    connect(btnZamknij, &QToolButton::clicked, this, &QWidget::close);
    connect(btnZatwierdz, &QPushButton::clicked, this, [this] { StoreState(); });
    connect(cbZakres, &QComboBox::currentIndexChanged, this, [this](int index) { RangeChanged(index); });
    // Date and month edits reload the list only while the range uses them, so changing a hidden
    // control causes no query.
    for (TDateEdit* d : {dtpOd, dtpDo})
        connect(d, &TDateEdit::dateChanged, this, [this] {
            if (cbZakres->currentIndex() == int(PrzelewRange::Period))
                GuardedRun(this, [this] { RefreshList(); });
        });
    connect(cbMiesiac, &QComboBox::currentIndexChanged, this, [this] {
        if (cbZakres->currentIndex() == int(PrzelewRange::Month))
            GuardedRun(this, [this] { RefreshList(); });
    });
    connect(cbTypPrzelewu, &QComboBox::currentIndexChanged, this,
            [this](int type) { cbZageszczaj->setEnabled(type > 0); });
    // The panel only prepares the state: checking stamps today's date, unchecking clears it, and
    // nothing is written until Zatwierdź runs StoreState. The realisation controls are shown only
    // for a signed form.
    connect(cbPodpisany, &QCheckBox::clicked, this, [this](bool on) {
        dtpPodpisany->setDate(on ? ui::Clock::today() : QDate());
        cbZrealizowany->setVisible(on);
        dtpZrealizowany->setVisible(on);
    });
    // Once a form is marked realised, its signing can no longer be edited, in line with the rule
    // StoreState enforces.
    connect(cbZrealizowany, &QCheckBox::clicked, this, [this](bool on) {
        dtpZrealizowany->setDate(on ? ui::Clock::today() : QDate());
        cbPodpisany->setEnabled(!on);
        dtpPodpisany->setEnabled(!on);
    });
    // After the database reopens, the list is reloaded only if the connection is actually open.
    connect(&db::Database::main(), &db::Database::reopened, this, [this] {
        if (db::Database::main().isOpen())
            GuardedRun(this, [this] { RefreshList(); });
    });

    cbIleOdcinkow->setCurrentIndex(std::clamp(ui::StoredValues(kCopiesSection).readInt(kPreviewCopies, 0), 0, 4));
    {
        // The blockers keep these two setCurrentIndex calls from reaching RangeChanged or the
        // month handler. The call after the block then applies the range once, which does the
        // first load.
        const QSignalBlocker blockMonth(cbMiesiac);
        cbMiesiac->setCurrentIndex(ui::Clock::today().month() - 1);
        const QSignalBlocker blockRange(cbZakres);
        cbZakres->setCurrentIndex(int(PrzelewRange::CurrentMonth));
    }
    RangeChanged(cbZakres->currentIndex());
    // Each column is sized to its contents and then kept at least as wide as its entry here. For
    // example, the issue date needing 52 pixels stays at 60, while needing 70 keeps 70. The lookup
    // runs after the first RefreshList has attached the model to the grid.
    static const int widths[] = {60, 158, 106, 103, 63, 61, 53, 25};
    // The original's widths, widened where our font needs more.
    for (int i = 0; i < 8; ++i) {
        const int column = grdPrzelew->GridColumn(m_model->fieldOf(i)) - grdPrzelew->IndicatorOffset();
        grdPrzelew->resizeColumnToContents(column);
        grdPrzelew->setColumnWidth(column, std::max(widths[i], grdPrzelew->columnWidth(column)));
    }
    if (!frmPrzelewPrev)
        frmPrzelewPrev = this;
}

TfrmPrzelewPrev::~TfrmPrzelewPrev()
{
    if (frmPrzelewPrev == this)
        frmPrzelewPrev = nullptr;
}

// The new window registers itself in frmPrzelewPrev in its constructor, so the result of new is
// not kept here. An existing window is shown and brought to the front instead.
void TfrmPrzelewPrev::ShowList(QWidget* parent)
{
    if (!frmPrzelewPrev)
        new TfrmPrzelewPrev(parent);
    frmPrzelewPrev->show();
    frmPrzelewPrev->raise();
    frmPrzelewPrev->activateWindow();
}

// Shows the toolbar controls that match the chosen range, then reloads the list. It also does the
// first load during construction.
void TfrmPrzelewPrev::RangeChanged(int index)
{
    m_filterAction->setVisible(index == int(PrzelewRange::Filter));
    for (QAction* a : m_periodActions)
        a->setVisible(index == int(PrzelewRange::Period));
    m_monthAction->setVisible(index == int(PrzelewRange::Month));
    GuardedRun(this, [this] { RefreshList(); });
}

PrzelewListQuery TfrmPrzelewPrev::ListQuery() const
{
    // Today's date is passed in so that relative ranges such as the previous month or the current
    // quarter are computed from it.
    return PrzelewListConditions(static_cast<PrzelewRange>(cbZakres->currentIndex()), DateOrNull(dtpOd),
                                 DateOrNull(dtpDo), cbMiesiac->currentIndex() + 1, ui::Clock::today(),
                                 m_filter->Values());
}

// The current key is taken before the reload. On the first call the model is attached and selected
// before currentRowChanged is connected, because the grid has no selection model until it has a
// model. Afterwards the previous form is selected again if it is still listed, otherwise the first
// row is. ShowDetails is called explicitly so the panel follows even when no row change is
// signalled.
void TfrmPrzelewPrev::RefreshList()
{
    ui::WaitCursor wait;
    const int key = CurrentKey();
    const PrzelewListQuery q = ListQuery();
    m_model->setQuery(q.listSql(), q.params, {QStringLiteral("PrzelewNo")});
    const bool first = !grdPrzelew->DataModel();
    if (first)
        grdPrzelew->SetDataModel(m_model);
    m_model->select();
    if (first)
        connect(grdPrzelew->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { ShowDetails(); });
    pnlSzczegoly->setVisible(m_model->rowCount() > 0);
    const int row = key > 0 ? m_model->rowOfKey({key}) : -1;
    SelectKey(row >= 0 ? key : 0);
    ShowDetails();
}

// A key of 0, or a key no longer listed, selects row 0; an empty list selects nothing. With check
// marks the current cell goes to column 1, so it is not placed on the marks column.
void TfrmPrzelewPrev::SelectKey(int przelewNo)
{
    int row = przelewNo > 0 ? m_model->rowOfKey({przelewNo}) : 0;
    if (row < 0 || row >= m_model->rowCount())
        row = 0;
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex index = grdPrzelew->model()->index(row, grdPrzelew->HasCheckMark() ? 1 : 0);
    grdPrzelew->setCurrentIndex(index);
    grdPrzelew->scrollTo(index);
}

// Returns 0 when the model is closed, nothing is current, or the current row lies beyond the
// model's rows. Every caller treats 0 as "no form".
int TfrmPrzelewPrev::CurrentKey() const
{
    const QModelIndex current = grdPrzelew->currentIndex();
    if (!m_model->isOpen() || !current.isValid() || current.row() >= m_model->rowCount())
        return 0;
    return m_model->rawValue(current.row(), QStringLiteral("PrzelewNo")).toInt();
}

// With no current form, or a state that cannot be loaded, a default PrzelewState clears the panel.
// The title lines are joined one per line, and a form that is both signed and realised has its
// signing controls disabled.
void TfrmPrzelewPrev::ShowDetails()
{
    PrzelewState s;
    const int key = CurrentKey();
    if (key == 0 || !LoadPrzelewState(db::Database::main(), key, s))
        s = PrzelewState();
    memTytulem->setPlainText(s.tytulem.join(QLatin1Char('\n')));
    cbPodpisany->setChecked(s.podpisany);
    dtpPodpisany->setDate(s.dataPodpisania);
    cbZrealizowany->setChecked(s.puszczony);
    dtpZrealizowany->setDate(s.dataPuszczenia);
    cbZrealizowany->setVisible(s.podpisany);
    dtpZrealizowany->setVisible(s.podpisany);
    const bool closed = s.podpisany && s.puszczony;
    cbPodpisany->setEnabled(!closed);
    dtpPodpisany->setEnabled(!closed);
}

// Writes only the panel's signing and realisation state for the current form, then reloads so the
// grid's dates follow.
void TfrmPrzelewPrev::StoreState()
{
    const int key = CurrentKey();
    if (key == 0)
        return;
    PrzelewState s;
    s.podpisany = cbPodpisany->isChecked();
    s.dataPodpisania = DateOrNull(dtpPodpisany);
    // Realised only as a signed form.
    s.puszczony = s.podpisany && cbZrealizowany->isChecked();
    // For example, a form unchecked as signed but still ticked as realised is saved with puszczony
    // false and no realisation date.
    s.dataPuszczenia = s.puszczony ? DateOrNull(dtpZrealizowany) : QDate();
    GuardedRun(this, [&] {
        SavePrzelewState(db::Database::main(), key, s);
        RefreshList();
    });
}

// Needs the PRWY right of the main window's operator, or empty rights when there is no main
// window; without it nothing happens. The editor is created once and kept in PrzelewForm, and the
// list is reloaded after the editor returns.
void TfrmPrzelewPrev::NewTransfer()
{
    if (!TOperForm::HasRight(QStringLiteral("PRWY"), MainForm ? MainForm->Rights : TRights(), false))
        return;
    GuardedRun(this, [this] {
        if (!PrzelewForm)
            PrzelewForm = new TPrzelewForm(this);
        PrzelewForm->NewTransfer();
        RefreshList();
    });
}

void TfrmPrzelewPrev::CorrectTransfer()
{
    const int key = CurrentKey();
    if (key == 0)
        return;
    GuardedRun(this, [&] {
        PrzelewState s;
        // A form that has been signed or realised cannot be corrected; one whose state cannot be
        // loaded is still passed to the editor.
        if (LoadPrzelewState(db::Database::main(), key, s) && s.locked()) {
            ui::MessageBox::warning(
                QStringLiteral("Nie można poprawiać przelewu,\r\njeżeli został podpisany lub zrealizowany."), Btn::Ok,
                QString(), this);
            return;
        }
        if (!PrzelewForm)
            PrzelewForm = new TPrzelewForm(this);
        // A form gone meanwhile: the editor warns and shows nothing.
        PrzelewForm->EditTransfer(key);
        delete PrzelewForm;
        RefreshList();
    });
}

// A form whose state can no longer be loaded only causes a reload. A locked form is refused before
// the confirmation, and again afterwards if DeletePrzelew reports it locked.
void TfrmPrzelewPrev::DeleteTransfer()
{
    const int key = CurrentKey();
    if (key == 0)
        return;
    const QString locked = QStringLiteral("Nie można usunąć podpisanego\r\nbądź zrealizowanego przelewu.");
    GuardedRun(this, [&] {
        PrzelewState s;
        if (!LoadPrzelewState(db::Database::main(), key, s)) {
            RefreshList();
            return;
        }
        if (s.locked()) {
            ui::MessageBox::warning(locked, Btn::Ok, QString(), this);
            return;
        }
        if (ui::MessageBox::confirmation(QStringLiteral("Czy usunąć wskazany przelew?"), Btn::Yes | Btn::No,
                                         QString(), this)
            != Btn::Yes)
            return;
        // Signed meanwhile by another program: refused the same way.
        if (DeletePrzelew(db::Database::main(), key) == PrzelewDeletion::Locked)
            ui::MessageBox::warning(locked, Btn::Ok, QString(), this);
        RefreshList();
    });
}

// Wraps the database function of the same name; when that reports failure it shows an error and
// returns false.
bool TfrmPrzelewPrev::SetPrintMark(int przelewNo, bool marked)
{
    if (::SetPrintMark(db::Database::main(), przelewNo, marked))
        return true;
    ui::MessageBox::error(QStringLiteral("not found"), Btn::Ok, QString(), this);
    return false;
}

// The current mark is read from the grid's current row and the opposite is written, so two clicks
// leave the form as it was.
void TfrmPrzelewPrev::ToggleMark()
{
    const int key = CurrentKey();
    if (key == 0)
        return;
    const bool marked = grdPrzelew->FieldValue(QStringLiteral("WydrukPaska")).toString() == QLatin1String("T");
    GuardedRun(this, [&] {
        SetPrintMark(key, !marked);
        RefreshList();
    });
}

// Grid painting is suspended while the marks change and the list reloads, and it is turned back on
// after GuardedRun returns.
void TfrmPrzelewPrev::OverList(PrzelewMarks what)
{
    grdPrzelew->setUpdatesEnabled(false);
    GuardedRun(this, [&] {
        MarkListed(db::Database::main(), ListQuery(), what);
        RefreshList();
    });
    grdPrzelew->setUpdatesEnabled(true);
}

void TfrmPrzelewPrev::MarkAll() { OverList(PrzelewMarks::All); }
void TfrmPrzelewPrev::InvertMarks() { OverList(PrzelewMarks::Invert); }
void TfrmPrzelewPrev::ClearMarks() { OverList(PrzelewMarks::Clear); }

// The first action's label follows the current row's mark, Zaznacz or Odznacz. The menu opens just
// below the header, at the left edge of the marks column.
void TfrmPrzelewPrev::ShowMarkMenu()
{
    const bool marked = grdPrzelew->FieldValue(QStringLiteral("WydrukPaska")).toString() == QLatin1String("T");
    miZaznacz->setText(marked ? QStringLiteral("Odznacz") : QStringLiteral("Zaznacz"));
    const int column = grdPrzelew->GridColumn(QLatin1String(TVLMDBGrid::CheckMarkFieldName));
    const QPoint under(grdPrzelew->ColumnLeft(column), grdPrzelew->y() + grdPrzelew->horizontalHeader()->height());
    pmZaznacz->popup(mapToGlobal(under));
}

// Collects the print options shown in the window; Przelew1 receives them through FillPrzelewPrint
// for each form.
PrzelewPrintChoice TfrmPrzelewPrev::PrintChoice() const
{
    PrzelewPrintChoice c;
    c.typPrzelewu = cbTypPrzelewu->currentIndex();
    c.zageszczanie = cbZageszczaj->isChecked();
    c.drukujDate = cbDrukujDate->isChecked();
    c.pojedyncze = cbIleOdcinkow->currentIndex();
    return c;
}

// The marked forms are read through the current list query, so marks outside the current range are
// not printed. Output is forced to the printer without the setup dialog, and the two overridden
// settings are restored after the loop.
void TfrmPrzelewPrev::PrintMarked()
{
    QList<PrzelewMarked> marked;
    if (!GuardedRun(this, [&] { marked = MarkedPrzelewy(db::Database::main(), ListQuery()); }))
        return;
    if (marked.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("Nie zaznaczono żadnego przelewu do wydrukowania."), Btn::Ok,
                                QString(), this);
        return;
    }
    report::ReportSystem& rs = *ReportPrinter;
    const bool setup = rs.allowSetup;
    const report::Destination dest = rs.defaultDest;
    rs.allowSetup = false;
    rs.defaultDest = report::Destination::Printer;
    UseSettingsPrinter();
    const PrzelewPrintChoice choice = PrintChoice();
    GuardedRun(this, [&] {
        for (const PrzelewMarked& m : marked) {
            // A form deleted since the list was read is left out.
            if (!FillPrzelewPrint(db::Database::main(), m.przelewNo, choice, Przelew1))
                continue;
            rs.documentTitle = QStringLiteral("Przelew nr %1").arg(m.przelewNo);
            // A failed run has shown its error; the rest would fail alike.
            if (!Przelew1.Execute(this))
                break;
        }
    });
    rs.allowSetup = setup;
    rs.defaultDest = dest;
}

// OK in the choice dialog hands the chosen bank and account to mnuZestawieniePasek, which builds
// and runs the summary.
void TfrmPrzelewPrev::SummaryList()
{
    TfrmWybDoPaska dialog(this);
    dialog.OnOK = [this](const QString& bank, const QString& account) { mnuZestawieniePasek(bank, account); };
    dialog.exec();
}

// Builds the summary from the amounts of the marked forms in the current list. The report's events
// are cleared before binding and after the run, so they do not stay attached for PrintMarked.
// SelectKey(0) moves the grid to its first row before the run.
void TfrmPrzelewPrev::mnuZestawieniePasek(const QString& bank, const QString& account)
{
    const PrzelewListQuery list = ListQuery();
    QList<PrzelewMarked> marked;
    if (!GuardedRun(this, [&] { marked = MarkedPrzelewy(db::Database::main(), list); }))
        return;
    if (marked.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("Brak zaznaczonych pozycji do zestawienia zbiorczego"), Btn::Ok,
                                QString(), this);
        return;
    }
    QList<double> amounts;
    for (const PrzelewMarked& m : marked)
        amounts << m.kwota;
    PrzelewSummary summary(amounts, bank, account);
    report::ReportSystem& rs = *ReportPrinter;
    rs.clearEvents();
    summary.Bind(rs);
    UsePreviewSwitch(rs);
    rs.allowPrintFromPreview = true;
    rs.allowDestPrinter = true;
    rs.allowDestFile = true;
    rs.documentTitle = QStringLiteral("Zestawienie zbiorcze");
    UseSettingsPrinter();
    grdPrzelew->setUpdatesEnabled(false);
    SelectKey(0);
    bool printed = false;
    GuardedRun(this, [&] { printed = rs.execute(this); });
    rs.clearEvents();
    grdPrzelew->setUpdatesEnabled(true);
    // Cancelled or failed: the marks stay for another try.
    if (printed)
        OverList(PrzelewMarks::Clear);
}

// The setup values are applied on every show, replacing any changes made to these three controls
// since the last show; the type index is clamped to 0..2.
void TfrmPrzelewPrev::showEvent(QShowEvent* event)
{
    if (const TSetup* s = Setup) {
        cbTypPrzelewu->setCurrentIndex(std::clamp(s->TypPrzelewu, 0, 2));
        cbZageszczaj->setChecked(s->PrzZageszcz);
        cbDrukujDate->setChecked(s->PrzelewDrukujDate);
    }
    cbZageszczaj->setEnabled(cbTypPrzelewu->currentIndex() > 0);
    QWidget::showEvent(event);
}

// Stores the copies choice on each close; the close itself is never refused.
void TfrmPrzelewPrev::closeEvent(QCloseEvent* event)
{
    ui::StoredValues(kCopiesSection).writeInt(kPreviewCopies, cbIleOdcinkow->currentIndex());
    event->accept();
}

/*
 * Builds and drives the stock editor's main window over one StockData: a goods grid on the left,
 * and on the right a goods inspector above a movements grid with a level field. A file menu
 * connects, disconnects and closes, and toolbars run the movement and level commands. Most
 * commands first check the connection, often write pending edits through PostPending, and then run
 * the data call through Run, which recomputes the command states when the call does not succeed.
 * The tables' stateChanged, reloaded and dataChanged signals drive UpdateActions, the grid cursors
 * and the level text. The syncing_ flag keeps cursor moves made by the code from being taken as
 * the user choosing a row, and printable keys typed in the goods grid build an incremental search.
 */
#include "stockedit/TKMForm.h"

#include "platform/db/CellEditDelegate.h"
#include "platform/db/GridModel.h"
#include "platform/db/GuardedRun.h"
#include "platform/ini/DataPath.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/ProgramVersion.h"
#include "stockedit/GoodsInspector.h"
#include "stockedit/MovementsGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using Format = db::GridModel::Format;
using State = db::DataSetState;

const QString kNotConnected = QStringLiteral("Brak połączenia z bazą danych.");

// The action is given a parent, so Qt deletes it together with that object.
QAction* NamedAction(QObject* parent, const QString& name, const QString& text)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(name);
    return a;
}

} // namespace

TKMForm::TKMForm(QWidget* parent)
    : QMainWindow(parent), TTowary(Data.TTowary), Table2(Data.Table2), Table6(Data.Table6)
{
    setObjectName(QStringLiteral("KMForm"));
    setWindowTitle(QStringLiteral("Edytor stanów magazynowych ") + ui::programVersion());
    BuildMenu();
    BuildNavigator();

    // The inspector sits above the movements block, in a 3:2 share of the height.
    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Inspector = new GoodsInspector(TTowary, Splitter2);
    Splitter2->addWidget(Inspector);
    Splitter2->addWidget(BuildMovements());
    Splitter2->setStretchFactor(0, 3);
    Splitter2->setStretchFactor(1, 2);

    // The goods grid sits left of that stack, in a 2:3 share of the width.
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(BuildGoodsGrid());
    Splitter1->addWidget(Splitter2);
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);
    setCentralWidget(Splitter1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel = new QLabel;
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(StatusPanel, 1);
    SetStatus(kNotConnected);

    // Any state change or reload of the three tables recomputes which commands are enabled.
    for (db::Table* t : {&TTowary, &Table2, &Table6}) {
        connect(t, &db::Table::stateChanged, this, &TKMForm::UpdateActions);
        connect(t, &db::Table::reloaded, this, &TKMForm::UpdateActions);
    }
    // Moves the goods grid's cursor to the table's current record whenever the goods data change.
    connect(&TTowary, &db::Table::dataChanged, this, &TKMForm::SyncGoodsGrid);
    connect(&Table2, &db::Table::dataChanged, this, &TKMForm::SyncMovementsGrid);
    // The level text depends both on Table6's value and on whether it is in edit, so all three
    // signals refresh it.
    connect(&Table6, &db::Table::dataChanged, this, &TKMForm::ShowLevel);
    connect(&Table6, &db::Table::stateChanged, this, &TKMForm::ShowLevel);
    connect(&Table6, &db::Table::reloaded, this, &TKMForm::ShowLevel);
    // Runs once after every action exists, so the commands start in the disconnected state, with
    // only the file menu entries left enabled.
    UpdateActions();
    resize(900, 600);
}

TKMForm::~TKMForm() = default;

// --- building ----------------------------------------------------------------------

void TKMForm::BuildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    Plik = menuBar()->addMenu(QStringLiteral("Plik"));
    Plik->setObjectName(QStringLiteral("Plik"));
    Button1 = NamedAction(this, QStringLiteral("Button1"), QStringLiteral("Połącz"));
    Button3 = NamedAction(this, QStringLiteral("Button3"), QStringLiteral("Rozłącz"));
    Button2 = NamedAction(this, QStringLiteral("Button2"), QStringLiteral("Zamknij"));
    Plik->addAction(Button1);
    Plik->addAction(Button3);
    Plik->addSeparator();
    Plik->addAction(Button2);
    connect(Button1, &QAction::triggered, this, &TKMForm::Button1Click);
    connect(Button3, &QAction::triggered, this, &TKMForm::Button3Click);
    connect(Button2, &QAction::triggered, this, &TKMForm::Button2Click);
}

void TKMForm::BuildNavigator()
{
    Nawigator = addToolBar(QStringLiteral("Nawigator"));
    Nawigator->setObjectName(QStringLiteral("Nawigator"));
    Nawigator->setMovable(false);
    // Each entry gives the member that receives the action, its object name, its caption and the
    // slot it triggers. The loop below creates, adds and connects the actions in this order.
    const struct {
        QAction** action;
        const char* name;
        const char* text;
        void (TKMForm::*handler)();
    } buttons[] = {
        {&Insert, "Insert", "Dodaj", &TKMForm::InsertMovement},
        {&Delete, "Delete", "Usuń", &TKMForm::DeleteMovement},
        {&Edit, "Edit", "Edytuj", &TKMForm::EditMovement},
        {&Post, "Post", "Zapisz", &TKMForm::PostMovement},
        {&Cancel, "Cancel", "Anuluj", &TKMForm::CancelMovement},
        {&Refresh, "Refresh", "Odśwież", &TKMForm::RefreshData},
    };
    for (const auto& b : buttons) {
        *b.action = NamedAction(Nawigator, QString::fromLatin1(b.name), QString::fromUtf8(b.text));
        Nawigator->addAction(*b.action);
        connect(*b.action, &QAction::triggered, this, b.handler);
    }
}

QWidget* TKMForm::BuildGoodsGrid()
{
    dbgTowary = new QTableView;
    dbgTowary->setObjectName(QStringLiteral("dbgTowary"));
    TowaryModel = new db::GridModel(Data.database(), dbgTowary);
    TowaryModel->setTable(&TTowary);
    TowaryModel->addColumn(QStringLiteral("Indeks"), QStringLiteral("Indeks"), Format::Text);
    TowaryModel->addColumn(QStringLiteral("Symbol"), QStringLiteral("Symbol"), Format::Text);
    dbgTowary->setModel(TowaryModel);
    dbgTowary->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTowary->setSelectionMode(QAbstractItemView::SingleSelection);
    // Goods are edited in the inspector, never in the grid's cells.
    dbgTowary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgTowary->verticalHeader()->setDefaultSectionSize(dbgTowary->fontMetrics().height() + 6);
    dbgTowary->horizontalHeader()->setStretchLastSection(true);
    dbgTowary->horizontalHeader()->setSectionsClickable(true);
    dbgTowary->horizontalHeader()->setSortIndicatorShown(true);
    // Column 1 is Symbol, which matches the order StockData opens the goods in.
    dbgTowary->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    connect(dbgTowary->horizontalHeader(), &QHeaderView::sectionClicked, this, &TKMForm::SortGoodsBy);
    connect(dbgTowary->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { GoodsRowChosen(current); });
    connect(TowaryModel, &QAbstractItemModel::modelReset, this, &TKMForm::SyncGoodsGrid);
    // The filter receives the grid's key presses for Escape, Backspace and the incremental search.
    dbgTowary->installEventFilter(this);

    GoodsInsert = NamedAction(dbgTowary, QStringLiteral("GoodsInsert"), QStringLiteral("Nowy towar"));
    GoodsInsert->setShortcut(Qt::Key_Insert);
    GoodsPost = NamedAction(dbgTowary, QStringLiteral("GoodsPost"), QStringLiteral("Zapisz towar"));
    GoodsPost->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    GoodsCancel = NamedAction(dbgTowary, QStringLiteral("GoodsCancel"), QStringLiteral("Anuluj nowy towar"));
    GoodsDelete = NamedAction(dbgTowary, QStringLiteral("GoodsDelete"), QStringLiteral("Usuń towar"));
    GoodsDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {GoodsInsert, GoodsPost, GoodsCancel, GoodsDelete}) {
        // Insert, Ctrl+Enter and Ctrl+Delete act only while the focus is in the goods grid, so
        // they do not take those keys from the movements grid or the level field.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        dbgTowary->addAction(a);
    }
    dbgTowary->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(GoodsInsert, &QAction::triggered, this, &TKMForm::InsertGoods);
    connect(GoodsPost, &QAction::triggered, this, &TKMForm::PostGoods);
    connect(GoodsCancel, &QAction::triggered, this, &TKMForm::CancelGoods);
    connect(GoodsDelete, &QAction::triggered, this, &TKMForm::DeleteGoods);
    return dbgTowary;
}

QWidget* TKMForm::BuildMovements()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);

    dbgRuch = new QTableView;
    dbgRuch->setObjectName(QStringLiteral("dbgRuch"));
    auto* movements = new MovementsModel(&Table2, dbgRuch);
    movements->AddField(QStringLiteral("Data"), QStringLiteral("Data"), Format::Date);
    movements->AddField(QStringLiteral("Ilosc"), QStringLiteral("Ilość"), Format::Number, 3);
    movements->AddField(QStringLiteral("FirmaNo"), QStringLiteral("Kod Firmy"), Format::Integer);
    movements->AddField(QStringLiteral("Wydanie"), QStringLiteral("Rozchód"), Format::Bool);
    // The Wydanie column is shown and set as a tick rather than as text.
    movements->SetCheckField(QStringLiteral("Wydanie"));
    RuchModel = movements;
    dbgRuch->setModel(RuchModel);
    // The delegate is also what CommitEditors and CancelMovement reach through to commit or drop a
    // cell being typed.
    RuchDelegate = new db::CellEditDelegate(dbgRuch, movements);
    connect(dbgRuch->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { MovementRowChosen(current); });
    // Single cells are selected because movements are edited cell by cell.
    dbgRuch->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgRuch->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRuch->verticalHeader()->setDefaultSectionSize(dbgRuch->fontMetrics().height() + 6);
    dbgRuch->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(dbgRuch, 1);

    auto* row = new QHBoxLayout;
    lblStan = new QLabel(QStringLiteral("Stan"));
    lblStan->setObjectName(QStringLiteral("lblStan"));
    Stan = new QLineEdit;
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field stays read-only until a level edit starts; ShowLevel switches this.
    Stan->setReadOnly(true);
    lblStan->setBuddy(Stan);
    NawigatorStan = new QToolBar;
    NawigatorStan->setObjectName(QStringLiteral("NawigatorStan"));
    // These actions reuse the names Edit, Post and Cancel from the movements toolbar, but they
    // have a different parent, so a lookup by name must start from NawigatorStan.
    StanEdit = NamedAction(NawigatorStan, QStringLiteral("Edit"), QStringLiteral("Edytuj"));
    StanPost = NamedAction(NawigatorStan, QStringLiteral("Post"), QStringLiteral("Zapisz"));
    StanCancel = NamedAction(NawigatorStan, QStringLiteral("Cancel"), QStringLiteral("Anuluj"));
    NawigatorStan->addAction(StanEdit);
    NawigatorStan->addAction(StanPost);
    NawigatorStan->addAction(StanCancel);
    connect(StanEdit, &QAction::triggered, this, &TKMForm::EditLevel);
    connect(StanPost, &QAction::triggered, this, &TKMForm::PostLevel);
    connect(StanCancel, &QAction::triggered, this, &TKMForm::CancelLevel);
    // Pressing Enter in the level field writes it, the same as the Post button.
    connect(Stan, &QLineEdit::returnPressed, this, &TKMForm::PostLevel);
    row->addStretch(1);
    row->addWidget(lblStan);
    row->addWidget(Stan);
    row->addWidget(NawigatorStan);
    v->addLayout(row);
    return box;
}

// --- connection -------------------------------------------------------------------------

void TKMForm::SetStatus(const QString& text)
{
    StatusPanel->setText(text);
    // The label is repainted at once, so the text shows before a slow connect or disconnect
    // returns to the event loop.
    StatusPanel->repaint();
}

QString TKMForm::StatusText() const
{
    return StatusPanel->text();
}

void TKMForm::Button1Click() { ConnectDatabase(); }
void TKMForm::Button3Click() { DisconnectDatabase(); }

// The window closes only when the disconnect succeeded. A row that cannot be written keeps both
// the connection and the window.
void TKMForm::Button2Click()
{
    DisconnectDatabase();
    if (!Data.isConnected())
        close();
}

void TKMForm::ConnectDatabase()
{
    SetStatus(QStringLiteral("Trwa łączenie z bazą danych"));
    // When a connection already exists, typed edits are written before reconnecting. If they
    // cannot be written, the old connection stays and the status reports a failure.
    if (Data.isConnected() && !PostPending()) {
        SetStatus(QStringLiteral("Połączenie nie powiodło się"));
        return;
    }
    // The folder comes from the data path in the program's ini file. The status line below shows
    // that path as read, not the resolved folder.
    const QString dataPath = ReadDataPath(IniFile(GetIniFileName()));
    try {
        Data.connect(ResolveDataFolder(dataPath));
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    }
    SetStatus(Data.isConnected() ? QStringLiteral("Połączony z ") + dataPath
                                 : QStringLiteral("Połączenie nie powiodło się"));
    dbgTowary->setFocus();
}

void TKMForm::DisconnectDatabase()
{
    SetStatus(QStringLiteral("Trwa rozłączenie z bazą danych"));
    // What was typed is written first; a row that cannot be written keeps the connection.
    if (!Data.isConnected() || PostPending())
        Data.disconnect();
    SetStatus(Data.isConnected() ? QStringLiteral("Rozłączenie nie powiodło się") : QStringLiteral("Rozłączony"));
}

void TKMForm::closeEvent(QCloseEvent* event)
{
    // Closing first tries a disconnect. If the connection survives, the close is refused and the
    // window stays open.
    if (Data.isConnected())
        DisconnectDatabase();
    if (Data.isConnected())
        event->ignore();
    else
        event->accept();
}

// --- running commands -------------------------------------------------------------------

bool TKMForm::Run(const std::function<void()>& action)
{
    // On failure the command states are recomputed from the state the tables were left in.
    if (GuardedRun(this, action))
        return true;
    UpdateActions();
    return false;
}

bool TKMForm::CommitEditors()
{
    // The cell editor is committed before the inspector, and && skips the inspector when the cell
    // editor refuses.
    return RuchDelegate->CommitEdit() && Inspector->commit();
}

// True when nothing typed is left unwritten. Without a connection nothing is pending. Otherwise
// the editors are committed first, then any movement or level is posted, then any goods in edit,
// and the first step that fails gives false.
bool TKMForm::PostPending()
{
    if (!Data.isConnected())
        return true;
    if (!CommitEditors())
        return false;
    return Run([this] {
        Data.postDetails();
        if (TTowary.isEditing())
            Data.postGoods();
    });
}

// --- goods ------------------------------------------------------------------------------

void TKMForm::GoodsRowChosen(const QModelIndex& current)
{
    // syncing_ is set while SyncGoodsGrid moves the cursor, so the table is not moved again in
    // return.
    if (syncing_ || !current.isValid() || !Data.isConnected())
        return;
    // Grid rows count from 0 and recNo counts from 1; for example, grid row 4 is record 5.
    // Choosing the row the table already stands on does nothing unless a goods is in edit.
    if (current.row() == TTowary.recNo() - 1 && !TTowary.isEditing())
        return;
    // Choosing a row by hand starts the incremental search afresh.
    search_.clear();
    // If the pending edits cannot be written, or the move fails, the grid cursor goes back to the
    // record the table still stands on.
    if (!PostPending() || !Run([&] { TTowary.setRecNo(current.row() + 1); }))
        SyncGoodsGrid();   // back on the row the table stands on
}

void TKMForm::SyncGoodsGrid()
{
    // A recNo below 1 means the table has no current record, so there is nothing to point the grid
    // at.
    if (!TTowary.isOpen() || TTowary.recNo() < 1)
        return;
    // The current column is kept. With no current index the column is -1, so 0 is used instead.
    const QModelIndex at = TowaryModel->index(TTowary.recNo() - 1, std::max(0, dbgTowary->currentIndex().column()));
    if (!at.isValid() || at == dbgTowary->currentIndex())
        return;
    syncing_ = true;
    dbgTowary->setCurrentIndex(at);
    dbgTowary->scrollTo(at);
    syncing_ = false;
}

void TKMForm::SortGoodsBy(int column)
{
    // The field is read before PostPending, which may reset the model.
    const QString field = TowaryModel->fieldOf(column);
    if (!Data.isConnected() || !PostPending())
        return;
    // The Indeks column switches to the IDX_Symbol order and any other column to Symbol. The
    // header's indicator moves only when the switch succeeds.
    if (Run([&] { Data.setGoodsOrder(StockData::orderOfColumn(field)); })) {
        dbgTowary->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
        SyncGoodsGrid();
    }
}

void TKMForm::IncrementalSearch(const QString& typed)
{
    // No search runs while a goods row is in edit, so typed keys cannot move away from it.
    if (!Data.isConnected() || TTowary.isEditing())
        return;
    // For example, with search_ at "AB", typing "C" searches for "ABC". The longer text is kept
    // only when a goods matches, so a key that finds nothing is dropped and the next key extends
    // "AB" again.
    const QString wanted = search_ + typed;
    bool found = false;
    if (Run([&] { found = Data.searchGoods(wanted); }) && found)
        search_ = wanted;
    SyncGoodsGrid();
}

void TKMForm::InsertGoods()
{
    if (!Data.isConnected() || !PostPending())
        return;
    // The focus goes to the Indeks editor, so typing starts the new goods there.
    if (Run([this] { Data.insertGoods(); }))
        if (QWidget* first = Inspector->editor(QStringLiteral("Indeks")))
            first->setFocus();
}

void TKMForm::PostGoods()
{
    if (!Data.isConnected() || !CommitEditors())
        return;
    Run([this] { Data.postGoods(); });
}

void TKMForm::CancelGoods()
{
    if (Data.isConnected())
        Run([this] { TTowary.cancel(); });
}

void TKMForm::DeleteGoods()
{
    // There is nothing to delete when the table is empty and no new goods is being entered.
    if (!Data.isConnected() || (TTowary.isEmpty() && !TTowary.isEditing()))
        return;
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy usunąć ten rekord ?"), QString(), this))
        return;
    // StockData removes the goods together with its level, movements and prices in one
    // transaction. A goods not yet written is only dropped.
    Run([this] { Data.deleteGoods(); });
}

// --- movements -----------------------------------------------------------------------------

void TKMForm::SyncMovementsGrid()
{
    if (!Table2.isOpen())
        return;
    // While a movement is in edit, the model's EditedRow marks it, since a new row has no record
    // number yet. Otherwise the row is recNo minus 1.
    const int row = Table2.isEditing() ? static_cast<MovementsModel*>(RuchModel)->EditedRow() : Table2.recNo() - 1;
    const QModelIndex at = RuchModel->index(row, std::max(0, dbgRuch->currentIndex().column()));
    if (at.isValid() && at != dbgRuch->currentIndex()) {
        syncing_ = true;
        dbgRuch->setCurrentIndex(at);
        syncing_ = false;
    }
}

void TKMForm::MovementRowChosen(const QModelIndex& current)
{
    if (syncing_ || !current.isValid() || !Data.isConnected())
        return;
    auto* model = static_cast<MovementsModel*>(RuchModel);
    // Clicking the row being edited, or the current row when none is in edit, changes nothing.
    if (current.row() == model->EditedRow() || (!Table2.isEditing() && current.row() == Table2.recNo() - 1))
        return;
    // Leaving a row in edit writes it first; a row that cannot be written keeps the cursor.
    if (!Run([&] {
            // The row left behind is written first, and failing that, the move does not happen.
            Data.postMovement();
            // Rows at or beyond StoredRows are not stored records, so there is no record to move
            // to.
            if (current.row() < model->StoredRows())
                Table2.setRecNo(current.row() + 1);
        }))
        QMetaObject::invokeMethod(this, &TKMForm::SyncMovementsGrid, Qt::QueuedConnection);
}

void TKMForm::InsertMovement()
{
    if (!Data.isConnected() || !PostPending())
        return;
    if (Run([this] { Data.insertMovement(); })) {
        SyncMovementsGrid();
        dbgRuch->setFocus();
        // The new row is the last one, and its Data cell is opened for typing when the model
        // allows editing it.
        const QModelIndex data = RuchModel->index(RuchModel->rowCount() - 1, RuchModel->columnOf(QStringLiteral("Data")));
        if (data.isValid() && (RuchModel->flags(data) & Qt::ItemIsEditable)) {
            dbgRuch->setCurrentIndex(data);
            dbgRuch->edit(data);
        }
    }
}

void TKMForm::DeleteMovement()
{
    if (Data.isConnected())
        Run([this] { Data.deleteMovement(); });
}

void TKMForm::EditMovement()
{
    if (Data.isConnected())
        Run([this] { Table2.edit(); });
}

void TKMForm::PostMovement()
{
    if (!Data.isConnected())
        return;
    // The typed cell text goes into the row before it is posted. If the commit is refused, nothing
    // is posted.
    if (RuchDelegate->CommitEdit())
        Run([this] { Data.postMovement(); });
}

void TKMForm::CancelMovement()
{
    if (!Data.isConnected())
        return;
    if (QLineEdit* editor = RuchDelegate->Editor()) {   // what was typed goes with the row
        editor->setModified(false);
        emit RuchDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    Run([this] { Table2.cancel(); });
}

void TKMForm::RefreshData()
{
    if (!Data.isConnected() || !PostPending())
        return;
    Run([this] { Data.refresh(); });
}

// --- level ------------------------------------------------------------------------------------

void TKMForm::ShowLevel()
{
    // While the user is typing a level, table signals must not overwrite the typed text.
    if (Table6.isEditing() && Stan->hasFocus() && Stan->isModified())
        return;
    // A new level row that is still in edit counts as a row, even though the table is empty.
    const bool hasRow = Table6.isOpen() && (!Table6.isEmpty() || Table6.isEditing());
    Stan->setText(hasRow ? db::GridModel::formatValue(Table6.value(QStringLiteral("Stan")), Format::Number, -1)
                         : QString());
    Stan->setModified(false);
    // The field is writable exactly while the level row is in edit.
    Stan->setReadOnly(!Table6.isEditing());
}

void TKMForm::EditLevel()
{
    if (!Data.isConnected() || !PostPending())
        return;
    if (Run([this] { Data.editLevel(); })) {
        Stan->setFocus();
        // The text is selected so that typing replaces the shown value.
        Stan->selectAll();
    }
}

void TKMForm::PostLevel()
{
    // Nothing happens when the level is not in edit, for example when Enter is pressed in the
    // read-only field.
    if (!Data.isConnected() || !Table6.isEditing())
        return;
    double level = 0;
    const QString text = Stan->text().trimmed();
    // An empty field stores NULL. Text that does not read as a number gives a warning and keeps
    // the focus in the field, and nothing is written.
    if (!text.isEmpty() && !ui::readTypedNumber(text, &level)) {
        ui::MessageBox::warning(ui::notANumberMessage(), ui::MessageBox::Button::Ok, QString(), this);
        Stan->setFocus();
        return;
    }
    Run([&] {
        Table6.setValue(QStringLiteral("Stan"), text.isEmpty() ? QVariant() : QVariant(level));
        Data.postLevel();
    });
}

void TKMForm::CancelLevel()
{
    if (Data.isConnected())
        Run([this] { Table6.cancel(); });
    // Runs even when the cancel did not happen. After a successful cancel the row is no longer in
    // edit, so the typed text is replaced by the stored value.
    ShowLevel();
}

// --- state of the commands ------------------------------------------------------------------------

void TKMForm::UpdateActions()
{
    const bool on = Data.isConnected();
    const bool moving = on && Table2.isEditing();
    const bool hasMovement = on && !Table2.isEmpty();
    // Insert and Refresh wait until the movement in edit is posted or cancelled, and Post and
    // Cancel act only on such a row.
    Insert->setEnabled(on && !moving);
    Delete->setEnabled(on && (hasMovement || moving));
    // Edit needs a stored movement and no movement already in edit.
    Edit->setEnabled(on && hasMovement && !moving);
    Post->setEnabled(moving);
    Cancel->setEnabled(moving);
    Refresh->setEnabled(on && !moving);

    const bool levelEditing = on && Table6.isEditing();
    // A level can be edited only for a current goods in browse state, so a goods being inserted or
    // edited must be posted first.
    StanEdit->setEnabled(on && !levelEditing && TTowary.state() == State::Browse && !TTowary.isEmpty());
    StanPost->setEnabled(levelEditing);
    StanCancel->setEnabled(levelEditing);

    const bool goodsInserting = on && TTowary.state() == State::Insert;
    GoodsInsert->setEnabled(on && !goodsInserting);
    GoodsPost->setEnabled(goodsInserting);
    GoodsCancel->setEnabled(goodsInserting);
    // Delete applies both to a new goods, which it just drops, and to a stored one.
    GoodsDelete->setEnabled(on && (goodsInserting || !TTowary.isEmpty()));
}

bool TKMForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgTowary && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Escape drops a goods being inserted instead of reaching the grid.
        if (key->key() == Qt::Key_Escape && TTowary.state() == State::Insert) {
            CancelGoods();
            return true;
        }
        // Backspace shortens the search text by one character. When the search text is empty, the
        // key goes to the grid as usual.
        if (key->key() == Qt::Key_Backspace && !search_.isEmpty()) {
            search_.chop(1);
            return true;
        }
        // Printable keys without Ctrl or Alt are consumed for the search, so Shift still gives
        // capitals and the grid's own keyboard search never sees them.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            IncrementalSearch(text);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

/*
 * The currency window: three grids show the currencies, the rate tables of the current currency
 * and the rates of the current table, each bound to a db::Table through an editable grid model and
 * a cell edit delegate. Moving a row in a grid moves its table, and a change of a master table
 * re-ranges its details through SyncDetails, keyed by the master's posted key or by kNoKey. Focus
 * entering a grid makes its table the navigator's table, posting first a row left in edit in
 * another table; each post and delete runs in a transaction. A date editor is laid over the date
 * cell of the rates grid. The window is kept as one instance, and PickRate shows it modally with
 * "&Użyj" and returns the rate per unit of the current rate row.
 */
#include "documents/currencies/TfrmWalutaKurs.h"

#include "core/DbUtil.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TVLMDBGrid.h"
#include "core/startup/TMainForm.h"
#include "documents/currencies/Currency.h"
#include "documents/currencies/RateTables.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/CellEditDelegate.h"
#include "platform/db/Database.h"
#include "platform/db/EditableGridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The one kept window: Instance creates it, and ReleaseInstance and the destructor clear it.
TfrmWalutaKurs* frmWalutaKurs = nullptr;

namespace {

// The help topic that the "&Pomoc" button opens.
constexpr int kRateHelpTopic = 113;
// The range key of a detail whose master has no posted row: no such key exists.
constexpr int kNoKey = -1;

using Format = db::GridModel::Format;
using db::EditableGridModel;

// The data grid of this window: row and column changes go to the window,
// which moves the table (posting a row left in edit first).
class CurrencyGrid : public TVLMDBGrid
{
public:
    using TVLMDBGrid::TVLMDBGrid;

    // Called only when the user moves the row, never for a move made through SetCurrent.
    // OnColChange is called for a column change or for any row move, quiet ones included, so the
    // date editor also follows moves made by the code.
    std::function<void(int row)> OnRowChange;
    std::function<void()> OnColChange;

    // Moves the grid's cursor without moving the table.
    void SetCurrent(int row, int col)
    {
        // A row out of range is ignored; SyncGrid passes -1 when the table's recNo is 0.
        if (!model() || row < 0 || row >= model()->rowCount())
            return;
        // Keeps the last column used within range: with 3 columns a remembered 5 becomes 2, and
        // with no columns it becomes 0.
        col = std::clamp(col, 0, std::max(0, model()->columnCount() - 1));
        // The flag stops OnRowChange while the grid follows its table, so the table is not moved
        // back to where the grid was.
        m_quiet = true;
        setCurrentIndex(model()->index(row, col));
        m_quiet = false;
    }
    int LastColumn() const { return m_lastCol; }

protected:
    // Repaints the row header so its marker follows the cursor, remembers the column for SyncGrid,
    // then reports row and column moves.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        verticalHeader()->viewport()->update();
        if (current.isValid())
            m_lastCol = current.column();
        // The first valid index after none also counts as a row move.
        const bool rowMoved = current.isValid() && (!previous.isValid() || current.row() != previous.row());
        if (!m_quiet && rowMoved && OnRowChange)
            OnRowChange(current.row());
        if (OnColChange && (current.column() != previous.column() || rowMoved))
            OnColChange();
    }

private:
    bool m_quiet = false;
    int m_lastCol = 0;
};

// Every slot of m_models holds an EditableGridModel, as made by makeGrid in BuildControls.
EditableGridModel* Editable(db::GridModel* m)
{
    return static_cast<EditableGridModel*>(m);
}

// Every grid of this window is a CurrencyGrid, as made by makeGrid in BuildControls.
CurrencyGrid* Grid(TVLMDBGrid* g)
{
    return static_cast<CurrencyGrid*>(g);
}

} // namespace

// --- the kept window -------------------------------------------------------------

TfrmWalutaKurs* TfrmWalutaKurs::Instance()
{
    // A kept window of the main window, as the others are: never a window
    // of its own that the window manager may stack below them.
    if (!frmWalutaKurs)
        frmWalutaKurs = new TfrmWalutaKurs(MainForm);
    // The tables are opened here on the first call, and again whenever they have been closed.
    if (!frmWalutaKurs->WalutaDB->isOpen())
        frmWalutaKurs->OpenTables();
    return frmWalutaKurs;
}

// A database error from opening the tables is shown, and the window is not shown.
void TfrmWalutaKurs::ShowWindow()
{
    try {
        TfrmWalutaKurs* w = Instance();
        w->show();
        w->raise();
        w->activateWindow();
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message());
    }
}

void TfrmWalutaKurs::ReleaseInstance()
{
    delete frmWalutaKurs;
    frmWalutaKurs = nullptr;
}

// --- construction ----------------------------------------------------------------

TfrmWalutaKurs::TfrmWalutaKurs(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWalutaKurs"));
    setWindowTitle(QString::fromUtf8("Tabela kursów walut"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    // All three tables use the main database. The rate tables are ordered by currency and the
    // rates by table and then date, so the one-value range set in SyncDetails selects a master's
    // details, with the rates in date order.
    db::Database& database = db::Database::main();
    WalutaDB = new db::Table(QStringLiteral("WALUTA"), database, this);
    WalutaTabelaDB = new db::Table(QStringLiteral("WALUTATABELA"), database, this);
    WalutaTabelaKursDB = new db::Table(QStringLiteral("WALUTATABELAKURS"), database, this);
    WalutaTabelaDB->setIndexName(QStringLiteral("WALUTANO"));
    WalutaTabelaKursDB->setIndexFieldNames({QStringLiteral("WALUTATABELANO"), QStringLiteral("DATA")});

    // The controls come before HookEvents, whose handlers use the grids and the buttons. The
    // navigator starts on the currencies so that it works before any grid has had focus.
    BuildControls();
    HookEvents();
    m_navTable = WalutaDB;
    UpdateNavigator();

    // A backup, restore or rebuild closes the tables; they come back with the data.
    connect(&database, &db::Database::reopened, this, [this] {
        try {
            OpenTables();
        } catch (const db::DbError& e) {
            ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        }
    });
}

TfrmWalutaKurs::~TfrmWalutaKurs()
{
    if (frmWalutaKurs == this)
        frmWalutaKurs = nullptr;
    // A table still inserting cancels as it goes: by then nothing of this
    // window may hear of it.
    for (db::Table* t : {WalutaDB, WalutaTabelaDB, WalutaTabelaKursDB})
        disconnect(t, nullptr, this, nullptr);
    // The models are disconnected as well, so a model reset cannot reach SyncGrid while the grids
    // are going.
    for (db::GridModel* m : m_models)
        disconnect(m, nullptr, this, nullptr);
    // The grids go before the models and tables they show, and this window's
    // filter hears nothing of them going: it would ask a grid half destroyed.
    DBGrid3->viewport()->removeEventFilter(this);
    // The filter is taken off each grid before it is deleted, because a focus event would call
    // DBGridEnter on it.
    for (TVLMDBGrid* g : {DBGrid1, DBGrid2, DBGrid3}) {
        g->removeEventFilter(this);
        delete g;
    }
}

void TfrmWalutaKurs::BuildControls()
{
    // The slot (0, 1 or 2) must match the order used by ModelOf and EditingOf: currencies, rate
    // tables, rates.
    auto makeGrid = [this](const char* name, db::Table* table, int slot) {
        auto* grid = new CurrencyGrid(this);
        grid->setObjectName(QString::fromLatin1(name));
        auto* model = new EditableGridModel(table, this);
        m_models[slot] = model;
        auto* editing = new db::CellEditDelegate(grid, model);
        editing->PaintCell = [grid](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
            grid->PaintCell(p, o, i);
        };
        m_editing[slot] = editing;
        grid->installEventFilter(this);
        grid->OnRowChange = [this, grid](int row) { RowChanged(grid, row); };
        grid->OnColChange = [this, grid] { DBGridColEnter(grid); };
        // After a reset the grid's cursor is put back on its table's current row.
        connect(model, &QAbstractItemModel::modelReset, this, [this, grid] { SyncGrid(grid); });
        return grid;
    };

    DBGrid1 = makeGrid("DBGrid1", WalutaDB, 0);
    Editable(m_models[0])->AddField(QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), Format::Text);
    Editable(m_models[0])->AddField(QStringLiteral("MNOZNIK"), QStringLiteral("Mn"), Format::Integer);
    Editable(m_models[0])->AddField(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), Format::Text);

    DBGrid2 = makeGrid("DBGrid2", WalutaTabelaDB, 1);
    Editable(m_models[1])->AddField(QStringLiteral("NAZWA"), QStringLiteral("Nazwa tabeli"), Format::Text);

    DBGrid3 = makeGrid("DBGrid3", WalutaTabelaKursDB, 2);
    // The date is typed in the date editor laid over the cell.
    Editable(m_models[2])->AddField(QStringLiteral("DATA"), QStringLiteral("Data"), Format::Date, 0, false);
    Editable(m_models[2])->AddField(QStringLiteral("TABELANUMER"), QStringLiteral("Tabela"), Format::Integer);
    Editable(m_models[2])->AddField(QStringLiteral("KURS"), QStringLiteral("Kurs"), Format::Number, 4);

    // Binds each grid to the model in the slot that BuildControls gave it.
    for (int i = 0; i < 3; ++i)
        Grid(i == 0 ? DBGrid1 : i == 1 ? DBGrid2 : DBGrid3)->SetDataModel(m_models[i]);

    DBGrid1->setColumnWidth(0, 60);
    DBGrid1->setColumnWidth(1, 36);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid3->setColumnWidth(0, 110);   // the date and the calendar button
    DBGrid3->setColumnWidth(1, 60);
    DBGrid3->horizontalHeader()->setStretchLastSection(true);

    // The editor is a child of the viewport, so the cell rectangle from visualRect places it
    // without conversion.
    DBDateEdit1 = new TDateEdit(DBGrid3->viewport());
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit1->SetCaption(QStringLiteral("Data"));
    DBDateEdit1->setFrame(false);
    DBDateEdit1->setMinimumWidth(0);   // exactly over its cell
    DBDateEdit1->hide();
    // Any scrolling or column resize moves the editor with its cell; the viewport's resizes reach
    // it through eventFilter.
    connect(DBDateEdit1, &TDateEdit::dateChanged, this, [this] { DateEdited(); });
    connect(DBGrid3->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceDateEditor(); });
    connect(DBGrid3->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceDateEditor(); });
    connect(DBGrid3->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceDateEditor(); });
    DBGrid3->viewport()->installEventFilter(this);

    // The navigator's buttons take no focus: the grid being edited keeps it.
    DBNavigator = new QWidget(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    auto navButton = [this, nav](const char* name, const QString& glyph, const QString& hint, auto action) {
        auto* b = new QToolButton(DBNavigator);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(glyph);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(26, 24);
        connect(b, &QToolButton::clicked, this, action);
        nav->addWidget(b);
        return b;
    };
    nbInsert = navButton("nbInsert", QStringLiteral("+"), QStringLiteral("Wstaw rekord"), [this] { NavInsert(); });
    nbDelete = navButton("nbDelete", QString::fromUtf8("−"), QString::fromUtf8("Usuń rekord"), [this] { NavDelete(); });
    nbEdit = navButton("nbEdit", QString::fromUtf8("▲"), QStringLiteral("Edytuj rekord"), [this] { NavEdit(); });
    nbPost = navButton("nbPost", QString::fromUtf8("✓"), QStringLiteral("Zapisz zmiany"), [this] { NavPost(); });
    nbCancel = navButton("nbCancel", QString::fromUtf8("✗"), QStringLiteral("Anuluj zmiany"), [this] { NavCancel(); });
    nbRefresh = navButton("nbRefresh", QString::fromUtf8("↻"), QString::fromUtf8("Odśwież dane"),
                          [this] { NavRefresh(); });

    // Hidden except while PickRate runs. Both buttons go through accept and reject, which post any
    // pending rows first.
    btnUzyj = new QPushButton(QString::fromUtf8("&Użyj"), this);
    btnUzyj->setObjectName(QStringLiteral("btnUzyj"));
    btnUzyj->setAutoDefault(false);
    btnUzyj->hide();
    connect(btnUzyj, &QPushButton::clicked, this, &TfrmWalutaKurs::accept);
    btnZamknij = new QPushButton(QStringLiteral("&Zamknij"), this);
    btnZamknij->setObjectName(QStringLiteral("btnZamknij"));
    btnZamknij->setAutoDefault(false);
    connect(btnZamknij, &QPushButton::clicked, this, &TfrmWalutaKurs::reject);
    btnPomoc = new QPushButton(QStringLiteral("&Pomoc"), this);
    btnPomoc->setObjectName(QStringLiteral("btnPomoc"));
    btnPomoc->setAutoDefault(false);
    OpenHelpOnClick(btnPomoc, kRateHelpTopic);

    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    auto* currencies = new QVBoxLayout;
    currencies->addWidget(caption(QStringLiteral("Waluty"), DBGrid1));
    currencies->addWidget(DBGrid1);
    auto* tables = new QVBoxLayout;
    tables->addWidget(caption(QString::fromUtf8("Tabele kursów waluty"), DBGrid2));
    tables->addWidget(DBGrid2);
    auto* rates = new QVBoxLayout;
    rates->addWidget(caption(QStringLiteral("Kursy tabeli"), DBGrid3));
    rates->addWidget(DBGrid3);

    // "&Użyj" stands where "&Zamknij" stands; only one of them is shown.
    auto* side = new QVBoxLayout;
    side->addWidget(DBNavigator);
    side->addStretch(1);
    side->addWidget(btnUzyj);
    side->addWidget(btnZamknij);
    side->addWidget(btnPomoc);

    auto* grid = new QGridLayout(this);
    grid->addLayout(currencies, 0, 0);
    grid->addLayout(tables, 0, 1);
    grid->addLayout(rates, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(560, 400);
}

void TfrmWalutaKurs::HookEvents()
{
    // A new currency starts with a multiplier of 1.
    WalutaDB->onNewRecord = [](db::Table& t) { t.setValue(QStringLiteral("MNOZNIK"), 1); };
    // Throwing db::Abort stops the post; PostDataSet then returns false with no second message, so
    // the warning given here is the only one. A new key is given only to an inserted row.
    WalutaDB->beforePost = [this](db::Table& t) {
        // A rate is quoted for at least one unit: the rate per unit divides by it.
        if (t.asInt(QStringLiteral("MNOZNIK")) < 1) {
            ui::MessageBox::warning(
                QString::fromUtf8("Mnożnik waluty (Mn) musi być liczbą całkowitą nie mniejszą niż 1."),
                ui::MessageBox::Button::Ok, QString(), this);
            throw db::Abort();
        }
        if (t.state() == db::DataSetState::Insert)
            t.setValue(QStringLiteral("WALUTANO"), NextId(t.database(), QStringLiteral("WALUTA"), QStringLiteral("WalutaNo")));
    };
    // The currency's tables and their rates are deleted first, inside the transaction that
    // NavDelete opens.
    WalutaDB->beforeDelete = [](db::Table& t) { DeleteRateTablesOfCurrency(t.asInt(QStringLiteral("WALUTANO"))); };

    WalutaTabelaDB->beforePost = [this](db::Table& t) {
        // A table is chosen by its name in the documents: without one it cannot be told apart.
        if (t.asString(QStringLiteral("NAZWA")).trimmed().isEmpty()) {
            ui::MessageBox::warning(QString::fromUtf8("Podaj nazwę tabeli kursów."), ui::MessageBox::Button::Ok,
                                    QString(), this);
            throw db::Abort();
        }
        if (t.state() != db::DataSetState::Insert)
            return;
        t.setValue(QStringLiteral("WALUTATABELANO"),
                   NextId(t.database(), QStringLiteral("WALUTATABELA"), QStringLiteral("WalutaTabelaNo")));
        // A new table belongs to the current currency; EnsureMaster has already required that
        // currency to exist and to be posted.
        t.setValue(QStringLiteral("WALUTANO"), WalutaDB->asInt(QStringLiteral("WALUTANO")));
    };
    WalutaTabelaDB->beforeDelete = [](db::Table& t) {
        DeleteRatesOfTable(t.asInt(QStringLiteral("WALUTATABELANO")));
    };

    WalutaTabelaKursDB->afterInsert = [](db::Table& t) {
        // A new rate is dated today at midnight, as the date editor writes dates.
        t.setValue(QStringLiteral("DATA"), QDateTime(ui::Clock::today(), QTime(0, 0)));
    };
    WalutaTabelaKursDB->beforePost = [this](db::Table& t) {
        if (t.isNull(QStringLiteral("KURS"))) {
            ui::MessageBox::warning(QString::fromUtf8("Podaj kurs waluty."), ui::MessageBox::Button::Ok, QString(),
                                    this);
            throw db::Abort();
        }
        // Every post, an edit as well as an insert, ties the rate to the current rate table.
        t.setValue(QStringLiteral("WALUTATABELANO"), WalutaTabelaDB->asInt(QStringLiteral("WALUTATABELANO")));
    };

    // The navigator's buttons follow each table's state, reloads and data.
    for (db::Table* t : {WalutaDB, WalutaTabelaDB, WalutaTabelaKursDB}) {
        connect(t, &db::Table::stateChanged, this, [this] { UpdateNavigator(); });
        connect(t, &db::Table::reloaded, this, [this] { UpdateNavigator(); });
        connect(t, &db::Table::dataChanged, this, [this] { UpdateNavigator(); });
    }
    // Only the two master tables re-range their details.
    for (db::Table* t : {WalutaDB, WalutaTabelaDB}) {
        connect(t, &db::Table::dataChanged, this, [this] { SyncDetails(); });
        connect(t, &db::Table::stateChanged, this, [this] { SyncDetails(); });
        connect(t, &db::Table::reloaded, this, [this] { SyncDetails(); });
    }
    // The date editor follows the rate row and its state.
    connect(WalutaTabelaKursDB, &db::Table::dataChanged, this, [this] { PlaceDateEditor(); });
    connect(WalutaTabelaKursDB, &db::Table::stateChanged, this, [this] { PlaceDateEditor(); });
}

// Closes the tables and opens them again. The keys are reset to kNoKey and the details are ranged
// on kNoKey, so they open empty. The explicit SyncDetails then re-ranges them: with a first
// currency of key 3, the currency key goes from -1 to 3 and the tables get the range {3}.
void TfrmWalutaKurs::OpenTables()
{
    for (db::Table* t : {WalutaDB, WalutaTabelaDB, WalutaTabelaKursDB})
        if (t->isOpen())
            t->close();
    m_currencyKey = kNoKey;
    m_rateTableKey = kNoKey;
    WalutaTabelaDB->setRange({kNoKey});
    WalutaTabelaKursDB->setRange({kNoKey});
    // The details open before their masters; SyncDetails does nothing until all three tables are
    // open.
    WalutaTabelaKursDB->open();
    WalutaTabelaDB->open();
    WalutaDB->open();
    for (db::GridModel* m : m_models)
        m->select();
    SyncDetails();
    for (TVLMDBGrid* g : {DBGrid1, DBGrid2, DBGrid3})
        SyncGrid(g);
    UpdateNavigator();
}

// --- master and details ------------------------------------------------------------

void TfrmWalutaKurs::SyncDetails()
{
    // A closed or empty table, or one inserting a row that has no posted key yet, gives kNoKey, so
    // its details show nothing.
    auto keyOf = [](db::Table* t, const char* field) {
        if (!t->isOpen() || t->isEmpty() || t->state() == db::DataSetState::Insert)
            return kNoKey;
        return t->asInt(QString::fromLatin1(field));
    };
    if (!WalutaDB->isOpen() || !WalutaTabelaDB->isOpen() || !WalutaTabelaKursDB->isOpen())
        return;
    const int currency = keyOf(WalutaDB, "WALUTANO");
    // The range is changed only when the key changes, so an edit that keeps the key leaves the
    // detail on its row.
    if (currency != m_currencyKey) {
        m_currencyKey = currency;
        WalutaTabelaDB->setRange({currency});
        WalutaTabelaDB->first();
    }
    // The table key is read after the tables may have been re-ranged, so one call follows a change
    // of currency down to the rates.
    const int table = keyOf(WalutaTabelaDB, "WALUTATABELANO");
    if (table != m_rateTableKey) {
        m_rateTableKey = table;
        WalutaTabelaKursDB->setRange({table});
        WalutaTabelaKursDB->first();
    }
}

// Any grid other than the first two maps to the rates; GridOf maps the same way in the other
// direction.
db::Table* TfrmWalutaKurs::TableOf(const TVLMDBGrid* grid) const
{
    if (grid == DBGrid1)
        return WalutaDB;
    if (grid == DBGrid2)
        return WalutaTabelaDB;
    return WalutaTabelaKursDB;
}

db::GridModel* TfrmWalutaKurs::ModelOf(const TVLMDBGrid* grid) const
{
    return m_models[grid == DBGrid1 ? 0 : grid == DBGrid2 ? 1 : 2];
}

db::CellEditDelegate* TfrmWalutaKurs::EditingOf(const TVLMDBGrid* grid) const
{
    return m_editing[grid == DBGrid1 ? 0 : grid == DBGrid2 ? 1 : 2];
}

TVLMDBGrid* TfrmWalutaKurs::GridOf(const db::Table* table) const
{
    if (table == WalutaDB)
        return DBGrid1;
    if (table == WalutaTabelaDB)
        return DBGrid2;
    return DBGrid3;
}

void TfrmWalutaKurs::SyncGrid(TVLMDBGrid* grid)
{
    db::Table* t = TableOf(grid);
    if (!t->isOpen())
        return;
    auto* g = Grid(grid);
    // A row being inserted stands after the stored rows: with 5 stored rows it is grid row 5.
    // Otherwise recNo counts from 1, so recNo 3 is grid row 2.
    const int row = t->state() == db::DataSetState::Insert ? Editable(ModelOf(grid))->StoredRows() : t->recNo() - 1;
    g->SetCurrent(row, g->LastColumn());
    if (grid == DBGrid3)
        PlaceDateEditor();
}

void TfrmWalutaKurs::RowChanged(TVLMDBGrid* grid, int row)
{
    db::Table* t = TableOf(grid);
    if (!t->isOpen())
        return;
    // Moving within the row being edited changes nothing.
    if (t->isEditing()) {
        if (row == Editable(ModelOf(grid))->EditedRow())
            return;
        // Leaving the row posts it; done once the grid has finished moving.
        QTimer::singleShot(0, this, [this, grid, t, row] {
            if (t->isEditing() && !PostDataSet(*t)) {
                SyncGrid(grid);
                return;
            }
            // Grid row 2 is record 3; a row gone after the post is not selected.
            if (row >= 0 && row < t->recordCount() && t->recNo() != row + 1)
                t->setRecNo(row + 1);
            SyncGrid(grid);
        });
        return;
    }
    // A row out of range, or the table's current row, needs no move.
    if (row < 0 || row >= t->recordCount() || t->recNo() == row + 1)
        return;
    try {
        t->setRecNo(row + 1);
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        // After a failed move the grid goes back to the table's current row.
        SyncGrid(grid);
    }
}

// --- grid handlers -------------------------------------------------------------------

void TfrmWalutaKurs::DBGridEnter(TVLMDBGrid* grid)
{
    db::Table* t = TableOf(grid);
    // The table left behind is posted before the navigator changes table. On failure its grid
    // takes focus back; that grid's focus event then finds m_navTable already on its table and
    // posts nothing.
    if (m_navTable && m_navTable != t && m_navTable->isEditing() && !PostDataSet(*m_navTable)) {
        // The row left behind could not be written: back to it.
        GridOf(m_navTable)->setFocus();
        return;
    }
    m_navTable = t;
    // The date editor is shown only while the rates grid is the active one.
    m_ratesGridActive = grid == DBGrid3;
    PlaceDateEditor();
    UpdateNavigator();
}

void TfrmWalutaKurs::DBGridColEnter(TVLMDBGrid* grid)
{
    if (grid == DBGrid3)
        PlaceDateEditor();
}

bool TfrmWalutaKurs::eventFilter(QObject* watched, QEvent* event)
{
    // The event always goes on to QDialog; the filter only watches.
    if (event->type() == QEvent::FocusIn) {
        for (TVLMDBGrid* g : {DBGrid1, DBGrid2, DBGrid3})
            if (watched == g)
                DBGridEnter(g);
    } else if (watched == DBGrid3->viewport() && event->type() == QEvent::Resize) {
        PlaceDateEditor();
    }
    return QDialog::eventFilter(watched, event);
}

// --- date editor -------------------------------------------------------------------------

void TfrmWalutaKurs::PlaceDateEditor()
{
    // Returns until BuildControls has made the editor.
    if (!DBDateEdit1)
        return;
    db::Table* t = WalutaTabelaKursDB;
    const QModelIndex cur = DBGrid3->currentIndex();
    // The editor is shown only over the DATA column, on a stored row or on one being inserted, and
    // only while the rates grid is active.
    const bool onDate = cur.isValid() && ModelOf(DBGrid3)->fieldOf(cur.column()).compare(
                                             QLatin1String("DATA"), Qt::CaseInsensitive) == 0;
    const bool hasRow = t->isOpen() && (!t->isEmpty() || t->state() == db::DataSetState::Insert);
    if (!m_ratesGridActive || !onDate || !hasRow) {
        DBDateEdit1->hide();
        return;
    }
    const QRect cell = DBGrid3->visualRect(cur);
    // A cell scrolled out of view hides the editor, so it never covers another row.
    if (cell.isEmpty() || !DBGrid3->viewport()->rect().intersects(cell)) {
        DBDateEdit1->hide();
        return;
    }
    DBDateEdit1->setGeometry(cell);
    LoadDateEditor();
    DBDateEdit1->show();
    DBDateEdit1->raise();
}

// Loads the row's date into the editor; a row with no date shows today.
void TfrmWalutaKurs::LoadDateEditor()
{
    if (m_loadingDate)
        return;
    const QDateTime d = WalutaTabelaKursDB->asDateTime(QStringLiteral("DATA"));
    const QDate date = d.isValid() ? d.date() : ui::Clock::today();
    // An unchanged date is not set again, so no dateChanged is sent for it.
    if (DBDateEdit1->date() == date)
        return;
    // Marks the load, so DateEdited does not write back the date it causes.
    m_loadingDate = true;
    DBDateEdit1->setDate(date);
    m_loadingDate = false;
}

void TfrmWalutaKurs::DateEdited()
{
    if (m_loadingDate)
        return;
    db::Table* t = WalutaTabelaKursDB;
    if (!t->isOpen())
        return;
    // Going into edit re-reads the row; the date chosen must survive that.
    const QDate chosen = DBDateEdit1->date();
    m_loadingDate = true;
    try {
        // With no row the date cannot be stored, and LoadDateEditor below puts the editor back to
        // today.
        if (!t->isEditing() && !t->isEmpty())
            t->edit();
        if (t->isEditing())
            t->setValue(QStringLiteral("DATA"), QDateTime(chosen, QTime(0, 0)));
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    }
    m_loadingDate = false;
    // Shows the date as stored, or the old one when the edit failed.
    LoadDateEditor();
}

// --- navigator ------------------------------------------------------------------------------

void TfrmWalutaKurs::UpdateNavigator()
{
    // Returns until BuildControls has made the buttons.
    if (!nbInsert)
        return;
    db::Table* t = m_navTable;
    const bool open = t && t->isOpen();
    const bool editing = open && t->isEditing();
    const bool browse = open && !editing;
    const bool hasRow = open && !t->isEmpty();
    // Insert and refresh need a table at rest, delete and edit need a row as well, and post and
    // cancel need a row in edit.
    nbInsert->setEnabled(browse);
    nbDelete->setEnabled(browse && hasRow);
    nbEdit->setEnabled(browse && hasRow);
    nbPost->setEnabled(editing);
    nbCancel->setEnabled(editing);
    nbRefresh->setEnabled(browse);
}

bool TfrmWalutaKurs::PostDataSet(db::Table& table)
{
    // A closed table has nothing to post and counts as posted.
    if (!table.isOpen())
        return true;
    // The navigator's buttons take no focus: the cell still being edited goes
    // into the row first.
    if (!EditingOf(GridOf(&table))->CommitEdit())
        return false;
    // CommitEdit may have left the table out of edit; then nothing more is posted.
    if (!table.isEditing())
        return true;
    try {
        // A new key (the largest plus one) is taken in the transaction that writes the row.
        db::Transaction transaction(table.database());
        table.post();
        transaction.commit();
        return true;
    } catch (const db::Abort&) {
        // An abort thrown by a beforePost handler has already warned the user.
        return false;
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        return false;
    }
}

bool TfrmWalutaKurs::PostAll()
{
    // Masters are posted before their details. The first table that cannot post gets focus, and
    // the tables after it are left as they are.
    for (db::Table* t : {WalutaDB, WalutaTabelaDB, WalutaTabelaKursDB})
        if (!PostDataSet(*t)) {
            GridOf(t)->setFocus();
            return false;
        }
    return true;
}

// Requires every master above the table to hold a posted row before a row is added. For a rate it
// checks the currency first, then the rate table: with no currencies the user is told "Najpierw
// wprowadź walutę." The currency table has no master and passes.
bool TfrmWalutaKurs::EnsureMaster(db::Table& table)
{
    db::Table* master = &table == WalutaTabelaDB ? WalutaDB : &table == WalutaTabelaKursDB ? WalutaTabelaDB : nullptr;
    if (!master)
        return true;
    if (&table == WalutaTabelaKursDB && !EnsureMaster(*WalutaTabelaDB))
        return false;
    if (master->isEditing() && !PostDataSet(*master))
        return false;
    if (master->isEmpty()) {
        ui::MessageBox::warning(master == WalutaDB ? QString::fromUtf8("Najpierw wprowadź walutę.")
                                                   : QString::fromUtf8("Najpierw wprowadź tabelę kursów tej waluty."),
                                ui::MessageBox::Button::Ok, QString(), this);
        return false;
    }
    return true;
}

bool TfrmWalutaKurs::NavInsert()
{
    db::Table* t = m_navTable;
    if (!t || !t->isOpen())
        return false;
    // A row still in edit in the same table is posted before the new one is added.
    if (t->isEditing() && !PostDataSet(*t))
        return false;
    if (!EnsureMaster(*t))
        return false;
    try {
        t->append();
    } catch (const db::Abort&) {
        return false;
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        return false;
    }
    // Moves the cursor onto the new row, which stands after the stored rows.
    SyncGrid(GridOf(t));
    return true;
}

bool TfrmWalutaKurs::NavDelete(bool confirm)
{
    db::Table* t = m_navTable;
    if (!t || !t->isOpen())
        return false;
    // A row being inserted is simply dropped, with no question asked.
    if (t->state() == db::DataSetState::Insert) {
        t->cancel();
        return true;
    }
    if (t->isEmpty())
        return false;
    if (confirm) {
        QString question;
        if (t == WalutaDB)
            question = QString::fromUtf8("Usunąć walutę %1 wraz z jej tabelami kursów i kursami?")
                           .arg(t->asString(QStringLiteral("SYMBOL")).trimmed());
        else if (t == WalutaTabelaDB)
            question = QString::fromUtf8("Usunąć tabelę kursów „%1” wraz z jej kursami?")
                           .arg(t->asString(QStringLiteral("NAZWA")).trimmed());
        else
            question = QString::fromUtf8("Usunąć kurs z dnia %1?")
                           .arg(ui::formatDate(t->asDate(QStringLiteral("DATA"))));
        if (!ui::MessageBox::askYesNo(question, QString(), this))
            return false;
    }
    try {
        // The details go with their master, or nothing goes.
        db::Transaction transaction(t->database());
        t->remove();
        transaction.commit();
    } catch (const db::Abort&) {
        return false;
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        // After a failed delete the table is read again, so it shows the rows that remain.
        t->refresh();
        return false;
    }
    // Details of a master still on the same key show what is left.
    if (t == WalutaDB) {
        WalutaTabelaDB->refresh();
        WalutaTabelaKursDB->refresh();
    } else if (t == WalutaTabelaDB) {
        WalutaTabelaKursDB->refresh();
    }
    SyncDetails();
    return true;
}

bool TfrmWalutaKurs::NavEdit()
{
    db::Table* t = m_navTable;
    if (!t || !t->isOpen() || t->isEmpty())
        return false;
    try {
        t->edit();
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        return false;
    }
    return true;
}

bool TfrmWalutaKurs::NavPost()
{
    // With no navigator table nothing is posted and false is returned.
    return m_navTable ? PostDataSet(*m_navTable) : false;
}

void TfrmWalutaKurs::NavCancel()
{
    db::Table* t = m_navTable;
    if (!t || !t->isEditing())
        return;
    t->cancel();
    // Moves the cursor off a row the cancel has discarded.
    SyncGrid(GridOf(t));
}

void TfrmWalutaKurs::NavRefresh()
{
    db::Table* t = m_navTable;
    // Refresh is refused while a row is in edit, so an unposted change is never lost.
    if (!t || !t->isOpen() || t->isEditing())
        return;
    try {
        t->refresh();
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    }
    // The grid follows the table even when the refresh failed.
    SyncGrid(GridOf(t));
}

// --- closing and picking -----------------------------------------------------------------------

void TfrmWalutaKurs::accept()
{
    // A row that cannot be posted keeps the window open, for "&Użyj" as for "&Zamknij" and Escape.
    if (!PostAll())
        return;
    QDialog::accept();
}

void TfrmWalutaKurs::reject()
{
    if (!PostAll())
        return;
    QDialog::reject();
}

double TfrmWalutaKurs::CurrentRate() const
{
    const db::Table* rates = WalutaTabelaKursDB;
    // Returns 0 when there is no posted rate row to read.
    if (!rates->isOpen() || rates->isEmpty() || rates->state() == db::DataSetState::Insert)
        return 0;
    // KURS is divided by the current currency's multiplier: a KURS of 4.5 quoted for 100 units
    // gives 0.045.
    return RatePerUnit(rates->asDouble(QStringLiteral("KURS")), WalutaDB->asInt(QStringLiteral("MNOZNIK")),
                       WalutaDB->asString(QStringLiteral("SYMBOL")));
}

double TfrmWalutaKurs::PickRate(const QString& symbol, bool* used)
{
    // used reports whether the user closed with "&Użyj"; it stays false if the pending rows cannot
    // be posted.
    if (used)
        *used = false;
    if (!WalutaDB->isOpen())
        OpenTables();
    // The window shown without a modal loop is hidden, so exec can show it modally.
    if (isVisible() && !isModal())
        hide();
    if (!PostAll())
        return 0;
    // A symbol not found selects the last currency.
    if (!WalutaDB->locate(QStringLiteral("SYMBOL"), symbol))
        WalutaDB->last();
    SyncGrid(DBGrid1);

    btnZamknij->hide();
    btnUzyj->show();
    // Focus on the rates grid makes the rates the navigator's table and shows the date editor.
    DBGrid3->setFocus();
    const int result = exec();
    btnUzyj->hide();
    btnZamknij->show();

    if (used)
        *used = result == QDialog::Accepted;
    // The rate is returned however the window was closed; only used tells whether it was chosen.
    return CurrentRate();
}

/*
 * The goods catalogue window: a list of goods with search and two sort orders, beside a record
 * editor with the pages "&Towar", "&Magazyn" and "&Ceny". TowaryTable is the master; whenever its
 * current key changes, MasterMoved narrows MAGRUCH and MAGCENY to that key and updates the stock
 * label. Goods fields are bound through Links and the price fields through PriceLinks, which only
 * write while a price row is being edited. The navigator's buttons run InsertGoods and the other
 * goods commands, and stock and price writes go through the Goods routines followed by
 * RefreshStock. In pick mode, "use" or a double-click closes with mrUse, and PickGoods copies the
 * current row.
 */
#include "documents/goods/TTowaryForm.h"

#include "core/DbUtil.h"
#include "core/startup/Startup.h"
#include "core/startup/TSetup.h"
#include "core/controls/FormBuild.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/goods/Goods.h"
#include "documents/goods/StockAndPrices.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/goods/TfrmTowaryDostawa.h"
#include "documents/goods/TfrmTowaryInwent.h"
#include "platform/db/GridModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The first form constructed registers itself here; the destructor clears the pointer only when it
// still points to that form.
TTowaryForm* TowaryForm = nullptr;
std::function<void(TTowaryForm&)> TTowaryForm::PrintList;

TTowaryForm* TTowaryForm::Window()
{
    // PickGoods checks the result for null after this call.
    if (!TowaryForm)
        TStartup::EnsureCurrentForm(QStringLiteral("TowaryForm"));
    return TowaryForm;
}

using Btn = ui::MessageBox::Button;

namespace {

const QString kIdxSymbol = QStringLiteral("IDX_Symbol");
const QString kSymbol = QStringLiteral("Symbol");
const QString kStoredIndex = QStringLiteral("TowaryTable_IndexName");

void loadHistory(THistoryComboBox* combo, const QString& section, const QStringList& fallback)
{
    // The history keeps at most 20 entries per settings section.
    combo->SetIniSection(section);
    combo->SetMaxHistoryLength(20);
    try {
        combo->LoadHistory();
    } catch (...) {
        // Any failure while loading leaves an empty list, which then gets the fallback entries.
        combo->clear();
    }
    // Until the settings file holds the list, the usual entries are offered.
    if (combo->count() == 0)
        combo->addItems(fallback);
}

} // namespace

// Order matters: BuildWindow needs the tables for the links, RestoreStoredValues needs the sort
// menu and TowaryTable, and the grids get their models only after the tables may have been opened.
TTowaryForm::TTowaryForm(QWidget* parent, Tables tables) : TRecordWindow(parent)
{
    if (!TowaryForm)
        TowaryForm = this;
    setObjectName(QStringLiteral("TowaryForm"));
    setWindowTitle(QStringLiteral("Kartoteka towarów/usług"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    db::Database& d = db::Database::main();
    TowaryTable = new db::Table(QStringLiteral("TOWARY"), d, this);
    TowaryTable->setObjectName(QStringLiteral("TowaryTable"));
    // Default order; RestoreStoredValues replaces it with the stored index name.
    TowaryTable->setIndexName(kIdxSymbol);
    datblMAGRUCH = new db::Table(QStringLiteral("MAGRUCH"), d, this);
    datblMAGRUCH->setObjectName(QStringLiteral("datblMAGRUCH"));
    datblMAGSTAN = new db::Table(QStringLiteral("MAGSTAN"), d, this);
    datblMAGSTAN->setObjectName(QStringLiteral("datblMAGSTAN"));
    datblMAGCENY = new db::Table(QStringLiteral("MAGCENY"), d, this);
    datblMAGCENY->setObjectName(QStringLiteral("datblMAGCENY"));
    datblFIRMY = new db::Table(QStringLiteral("FIRMY"), d, this);
    datblFIRMY->setObjectName(QStringLiteral("datblFIRMY"));

    using F = db::GridModel::Format;
    TowaryModel = new db::GridModel(d, this);
    TowaryModel->setTable(TowaryTable);
    TowaryModel->addColumn(QStringLiteral("Indeks"), QStringLiteral("Indeks"), F::Text);
    TowaryModel->addColumn(QStringLiteral("Symbol"), QStringLiteral("Symbol"), F::Text);

    // The movement's columns are worked out in SQL: no query per row.
    RuchModel = new db::GridModel(d, this);
    RuchModel->setTable(datblMAGRUCH);
    RuchModel->addColumn(QStringLiteral("Data"), QStringLiteral("Data"), F::Date);
    // Rozchód shows the quantity only for issues (Wydanie 1) and Przychód only for the rest, so
    // every movement fills exactly one of the two columns.
    RuchModel->addCalculatedColumn(QStringLiteral("Rozchod"), QStringLiteral("Rozchód"),
                                   QStringLiteral("CASE WHEN t.Wydanie = 1 THEN t.Ilosc END"), F::Number);
    RuchModel->addCalculatedColumn(QStringLiteral("Przychod"), QStringLiteral("Przychód"),
                                   QStringLiteral("CASE WHEN t.Wydanie = 1 THEN NULL ELSE t.Ilosc END"), F::Number);
    // The left join keeps movements with no matching customer. Example: a delivery with supplier 0
    // finds no FIRMY row and shows kDostawaTowaru, while an issue without a customer shows an
    // empty cell.
    RuchModel->addCalculatedColumn(QStringLiteral("Firma"), QStringLiteral("Firma"),
                                   QStringLiteral("CASE WHEN f.Kod_fi IS NOT NULL THEN f.Symbol "
                                                  "WHEN t.Wydanie = 1 THEN '' ELSE '%1' END")
                                       .arg(QLatin1String(kDostawaTowaru)),
                                   F::Text);
    RuchModel->addJoin(QStringLiteral("LEFT JOIN FIRMY f ON f.Kod_fi = t.FirmaNo"));

    CenyModel = new db::GridModel(d, this);
    CenyModel->setTable(datblMAGCENY);
    CenyModel->addColumn(QStringLiteral("CenaNo"), QStringLiteral("L.p."), F::Integer);
    CenyModel->addColumn(QStringLiteral("Nazwa"), QStringLiteral("Nazwa"), F::Text);
    CenyModel->addColumn(QStringLiteral("Cena"), QStringLiteral("Cena"), F::Money);

    BuildWindow();
    HookTables();
    RestoreStoredValues();
    SetStockMode();
    OpenTablesWhen(tables, [this] { OpenTables(); });
    DBGrid1->SetDataModel(TowaryModel);
    dbgrdMAGRUCH->SetDataModel(RuchModel);
    dbgrdCENY->SetDataModel(CenyModel);
    // Column widths are set after SetDataModel because the header has no sections before it has a
    // model.
    DBGrid1->setColumnWidth(0, 90);
    dbgrdMAGRUCH->setColumnWidth(0, 90);
    dbgrdMAGRUCH->setColumnWidth(1, 90);
    dbgrdMAGRUCH->setColumnWidth(2, 90);
    dbgrdCENY->setColumnWidth(0, 45);
    dbgrdCENY->setColumnWidth(1, 280);
    SetPickButtons(false);

    connect(&d, &db::Database::reopened, this, [this] {
        if (TablesPending())
            return;
        // Setting -1 makes MasterMoved narrow the reopened detail tables again even when the
        // current key is unchanged; while the tables are still pending, their first open does this
        // instead.
        m_detailKod = -1;
        GuardedRun(this, [this] { OpenTables(); });
    });
}

TTowaryForm::~TTowaryForm()
{
    // Ends, as not successful, any price write that beforePost started and afterPost did not end,
    // before the tables are destroyed with the window.
    m_priceWrite.End(false);
    if (TowaryForm == this)
        TowaryForm = nullptr;
}

void TTowaryForm::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    // ---- left: search, list, navigator ----
    auto* left = new QWidget(this);
    auto* leftLay = new QGridLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    EditSearch = named(new QLineEdit(left), "EditSearch");
    spbSort = named(new QToolButton(left), "spbSort");
    spbSort->setText(QStringLiteral("\u21C5"));
    spbSort->setToolTip(QStringLiteral("Zmiana kolejności sortowania"));
    // InstantPopup opens the sort menu on a single click, since the button has no action of its
    // own.
    spbSort->setPopupMode(QToolButton::InstantPopup);
    pmSort = named(new QMenu(spbSort), "pmSort");
    miSortSymbol = pmSort->addAction(QStringLiteral("symbol"));
    miSortSymbol->setObjectName(QStringLiteral("miSortSymbol"));
    miSortSymbol->setCheckable(true);
    miSortIndex = pmSort->addAction(QStringLiteral("index"));
    miSortIndex->setObjectName(QStringLiteral("miSortIndex"));
    miSortIndex->setCheckable(true);
    spbSort->setMenu(pmSort);
    DBGrid1 = named(new TVLMDBGrid(left), "DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->setMinimumWidth(260);
    DBNavigator = new TDBNavigator(left);
    leftLay->addWidget(buddyLabel(QStringLiteral("&Szukaj:"), EditSearch, left), 0, 0);
    leftLay->addWidget(EditSearch, 0, 1);
    leftLay->addWidget(spbSort, 0, 2);
    leftLay->addWidget(DBGrid1, 1, 0, 1, 3);
    leftLay->addWidget(DBNavigator, 2, 0, 1, 3, Qt::AlignLeft);
    leftLay->setColumnStretch(1, 1);
    leftLay->setRowStretch(1, 1);

    // ---- right: symbol and the three pages ----
    auto* right = new QWidget(this);
    auto* rightLay = new QGridLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    EditSymbol = named(new QLineEdit(right), "EditSymbol");
    rightLay->addWidget(buddyLabel(QStringLiteral("Symbol:"), EditSymbol, right), 0, 0);
    rightLay->addWidget(EditSymbol, 0, 1);
    tabsTowar = named(new QTabWidget(right), "tabsTowar");
    rightLay->addWidget(tabsTowar, 1, 0, 1, 2);
    rightLay->setRowStretch(1, 1);
    rightLay->setColumnStretch(1, 1);

    // "&Towar"
    auto* pTowar = named(new QWidget(tabsTowar), "tsTowar");
    auto* g = new QGridLayout(pTowar);
    DBEditIndeks = named(new QLineEdit(pTowar), "DBEditIndeks");
    DBEditSWW = named(new QLineEdit(pTowar), "DBEditSWW");
    // The editable history combos accept values that are not yet in their lists.
    EditVAT_st = named(new THistoryComboBox(pTowar), "EditVAT_st");
    EditVAT_st->setEditable(true);
    DBEditRabat = named(new TNumEditAlign(pTowar), "DBEditRabat");
    Editjm = named(new THistoryComboBox(pTowar), "Editjm");
    Editjm->setEditable(true);
    DBEditCena = named(new TNumEditAlign(pTowar), "DBEditCena");
    cboWaluta = named(new TSQLComboBox(pTowar), "cboWaluta");
    // The combo lists currency symbols as Nazwa; KeyFieldValue and SetKeyFieldValue work on
    // WalutaNo.
    cboWaluta->SetSQL({QStringLiteral("select Symbol as Nazwa, WalutaNo"), QStringLiteral("from Waluta"),
                       QStringLiteral("order by Nazwa")});
    cboWaluta->SetNameFieldView(QStringLiteral("Nazwa"));
    cboWaluta->SetNameKeyField(QStringLiteral("WalutaNo"));
    cboWaluta->setMinimumWidth(70);
    DBMemoNazwa = named(new QPlainTextEdit(pTowar), "DBMemoNazwa");
    // With this, Tab moves focus to the next control instead of typing a tab into the name.
    DBMemoNazwa->setTabChangesFocus(true);
    DBMemoNazwa->setMinimumHeight(60);
    auto* infoBox = new QGroupBox(QStringLiteral(" Info: "), pTowar);
    auto* infoLay = new QVBoxLayout(infoBox);
    DBMemoInfo = named(new QPlainTextEdit(infoBox), "DBMemoInfo");
    DBMemoInfo->setTabChangesFocus(true);
    infoLay->addWidget(DBMemoInfo);
    auto* lblSww = buddyLabel(QStringLiteral("SWW/\nPKWiU"), DBEditSWW, pTowar);
    g->addWidget(buddyLabel(QStringLiteral("Indeks:"), DBEditIndeks, pTowar), 0, 0);
    g->addWidget(DBEditIndeks, 0, 1);
    g->addWidget(lblSww, 0, 2);
    g->addWidget(DBEditSWW, 0, 3, 1, 2);
    g->addWidget(buddyLabel(QStringLiteral("VAT:"), EditVAT_st, pTowar), 1, 0);
    g->addWidget(EditVAT_st, 1, 1);
    g->addWidget(buddyLabel(QStringLiteral("Rabat:"), DBEditRabat, pTowar), 1, 2);
    g->addWidget(DBEditRabat, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("%"), pTowar), 1, 4);
    g->addWidget(buddyLabel(QStringLiteral("jm:"), Editjm, pTowar), 2, 0);
    g->addWidget(Editjm, 2, 1);
    g->addWidget(buddyLabel(QStringLiteral("Cena:"), DBEditCena, pTowar), 2, 2);
    g->addWidget(DBEditCena, 2, 3);
    g->addWidget(cboWaluta, 2, 4);
    g->addWidget(buddyLabel(QStringLiteral("Nazwa:"), DBMemoNazwa, pTowar), 3, 0, Qt::AlignTop);
    g->addWidget(DBMemoNazwa, 3, 1, 1, 4);
    g->addWidget(infoBox, 4, 0, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(3, 1);
    g->setRowStretch(4, 1);
    tabsTowar->addTab(pTowar, QStringLiteral("&Towar"));

    // "&Magazyn"
    auto* pMag = named(new QWidget(tabsTowar), "tsMagazyn");
    auto* m = new QGridLayout(pMag);
    DBTextStan = named(new QLabel(pMag), "DBTextStan");
    DBTextStan->setMinimumWidth(90);
    DBTextStan->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBTextStan->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont bold = DBTextStan->font();
    bold.setBold(true);
    DBTextStan->setFont(bold);
    // Shown only when stock control is off; SetStockMode decides this.
    lblStockMode = named(new QLabel(QStringLiteral("Kontrola stanów przy zapisie dokumentów jest wyłączona."), pMag),
                         "lblStockMode");
    lblStockMode->setWordWrap(true);
    dbgrdMAGRUCH = named(new TVLMDBGrid(pMag), "dbgrdMAGRUCH");
    dbgrdMAGRUCH->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdMAGRUCH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdMAGRUCH->horizontalHeader()->setStretchLastSection(true);
    dbgrdMAGRUCH->verticalHeader()->setDefaultSectionSize(20);
    btnDostawa = named(new QPushButton(QStringLiteral("&Dostawa"), pMag), "btnDostawa");
    btnInwentaryzacja = named(new QPushButton(QStringLiteral("&Inwentaryzacja"), pMag), "btnInwentaryzacja");
    m->addWidget(new QLabel(QStringLiteral("Stan bieżący:"), pMag), 0, 0);
    m->addWidget(DBTextStan, 0, 1);
    m->addWidget(lblStockMode, 0, 2, 1, 2);
    m->addWidget(dbgrdMAGRUCH, 1, 0, 1, 4);
    auto* magButtons = new QHBoxLayout;
    magButtons->addStretch(1);
    magButtons->addWidget(btnDostawa);
    magButtons->addWidget(btnInwentaryzacja);
    m->addLayout(magButtons, 2, 0, 1, 4);
    m->setColumnStretch(3, 1);
    m->setRowStretch(1, 1);
    tabsTowar->addTab(pMag, QStringLiteral("&Magazyn"));

    // "&Ceny"
    auto* pCeny = named(new QWidget(tabsTowar), "tsCeny");
    auto* c = new QGridLayout(pCeny);
    dbgrdCENY = named(new TVLMDBGrid(pCeny), "dbgrdCENY");
    dbgrdCENY->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdCENY->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdCENY->horizontalHeader()->setStretchLastSection(true);
    dbgrdCENY->verticalHeader()->setDefaultSectionSize(20);
    DBEditCenaNazwa = named(new QLineEdit(pCeny), "DBEditCenaNazwa");
    DBEditCenaCena = named(new TNumEditAlign(pCeny), "DBEditCenaCena");
    DBEditCenaCena->setMaximumWidth(110);
    btnDodaj = named(new QPushButton(QStringLiteral("&Dodaj"), pCeny), "btnDodaj");
    btnUsun = named(new QPushButton(QStringLiteral("&Usuń"), pCeny), "btnUsun");
    btnKorekta = named(new QPushButton(QStringLiteral("&Korekta"), pCeny), "btnKorekta");
    c->addWidget(dbgrdCENY, 0, 0, 1, 4);
    c->addWidget(buddyLabel(QStringLiteral("Nazwa:"), DBEditCenaNazwa, pCeny), 1, 0);
    c->addWidget(DBEditCenaNazwa, 1, 1);
    c->addWidget(buddyLabel(QStringLiteral("Cena:"), DBEditCenaCena, pCeny), 1, 2);
    c->addWidget(DBEditCenaCena, 1, 3);
    auto* priceButtons = new QHBoxLayout;
    priceButtons->addStretch(1);
    priceButtons->addWidget(btnDodaj);
    priceButtons->addWidget(btnUsun);
    priceButtons->addWidget(btnKorekta);
    c->addLayout(priceButtons, 2, 0, 1, 4);
    c->setColumnStretch(1, 1);
    c->setRowStretch(0, 1);
    tabsTowar->addTab(pCeny, QStringLiteral("&Ceny"));

    root->addWidget(SplitListAndRecord(left, right), 1);

    // ---- bottom buttons ----
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    AddCloseButtons(bottom, QStringLiteral("Drukuje cennik"));
    // Enabled state is decided once, here: a PrintList set after the window is built leaves the
    // button disabled.
    btnDrukuj->setEnabled(bool(PrintList));
    connect(btnDrukuj, &QPushButton::clicked, this, [this] {
        // Pending price and goods edits are posted first; if posting fails, nothing is printed.
        if (PrintList && PostEdits())
            PrintList(*this);
    });
    // Keeps Enter from pressing these buttons when they have focus.
    for (QPushButton* b : {btnDostawa, btnInwentaryzacja, btnDodaj, btnUsun, btnKorekta})
        b->setAutoDefault(false);
    root->addLayout(bottom);

    // ---- history lists ----
    loadHistory(EditVAT_st, QStringLiteral("VATst"),
                {QStringLiteral("22"), QStringLiteral("17"), QStringLiteral("12"), QStringLiteral(" 7"),
                 QStringLiteral(" 0"), QStringLiteral("zw")});
    loadHistory(Editjm, QStringLiteral("jm"),
                {QStringLiteral("szt."), QStringLiteral("kpl."), QStringLiteral("r-g"), QStringLiteral("m"),
                 QStringLiteral("kg"), QStringLiteral("m2"), QStringLiteral("mb")});

    // ---- links ----
    Links = new TRecordLinks(TowaryTable, this);
    // The symbol is kept in upper case as it is typed.
    Links->Link(EditSymbol, QStringLiteral("Symbol"), true);
    Links->Link(DBEditIndeks, QStringLiteral("Indeks"));
    Links->Link(DBEditSWW, QStringLiteral("SWW"));
    Links->Link(EditVAT_st, QStringLiteral("VAT_st"));
    Links->Link(DBEditRabat, QStringLiteral("Rabat"));
    Links->Link(Editjm, QStringLiteral("jm"));
    Links->Link(DBEditCena, QStringLiteral("Cena"));
    Links->Link(DBMemoNazwa, QStringLiteral("Nazwa"));
    Links->Link(DBMemoInfo, QStringLiteral("Info"));
    PriceLinks = new TRecordLinks(datblMAGCENY, this);
    // Price controls stay read-only until "&Dodaj" or "&Korekta" starts editing, so typing in a
    // browsed price row does not start an edit.
    PriceLinks->SetAutoEdit(false);
    PriceLinks->Link(DBEditCenaNazwa, QStringLiteral("Nazwa"));
    PriceLinks->Link(DBEditCenaCena, QStringLiteral("Cena"));

    DBNavigator->SetDataSet(TowaryTable);
    DBNavigator->OnInsert = [this] { InsertGoods(); };
    DBNavigator->OnDelete = [this] { DeleteGoods(); };
    DBNavigator->OnEdit = [this] { EditGoods(); };
    DBNavigator->OnPost = [this] { PostGoods(); };
    DBNavigator->OnCancel = [this] { CancelGoods(); };
    DBNavigator->OnRefresh = [this] { RefreshGoods(); };

    // ---- signals ----
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { Search(EditSearch->text()); });
    connect(miSortSymbol, &QAction::triggered, this, [this] { SetSortIndex(kSymbol); });
    connect(miSortIndex, &QAction::triggered, this, [this] { SetSortIndex(kIdxSymbol); });
    // Page 0 uses help context 34 and the other pages 112, the number the stock dialogs also use;
    // F1 reads this property.
    connect(tabsTowar, &QTabWidget::currentChanged, this,
            [this](int index) { setProperty("helpContext", index == 0 ? 34 : 112); });
    connect(btnUzyj, &QPushButton::clicked, this, &TTowaryForm::UseClicked);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click picks only in pick mode; otherwise it does nothing.
        if (m_picking && index.isValid())
            UseClicked();
    });
    connect(btnDostawa, &QPushButton::clicked, this, &TTowaryForm::DeliveryClicked);
    connect(btnInwentaryzacja, &QPushButton::clicked, this, &TTowaryForm::StockTakingClicked);
    connect(btnDodaj, &QPushButton::clicked, this, &TTowaryForm::AddPrice);
    connect(btnUsun, &QPushButton::clicked, this, &TTowaryForm::DeletePrice);
    connect(btnKorekta, &QPushButton::clicked, this, &TTowaryForm::CorrectPrice);
    cboWaluta->OnClick = [this](TSQLComboBox*) { CurrencyPicked(); };
    // Both moves and reloads of the master run MasterMoved, so the detail pages follow the current
    // goods.
    connect(TowaryTable, &db::Table::dataChanged, this, &TTowaryForm::MasterMoved);
    connect(TowaryTable, &db::Table::reloaded, this, &TTowaryForm::MasterMoved);
    // These two edits get Enter through eventFilter, where it posts the price row.
    for (QWidget* w : {static_cast<QWidget*>(DBEditCenaNazwa), static_cast<QWidget*>(DBEditCenaCena)})
        w->installEventFilter(this);
    // Example: an empty price list in browse mode leaves only "&Dodaj" enabled; while a price row
    // is edited all three are disabled.
    auto priceButtons2 = [this] {
        const bool editing = datblMAGCENY->isOpen() && datblMAGCENY->isEditing();
        const bool rows = datblMAGCENY->isOpen() && !datblMAGCENY->isEmpty();
        btnDodaj->setEnabled(!editing);
        btnUsun->setEnabled(rows && !editing);
        btnKorekta->setEnabled(rows && !editing);
    };
    connect(datblMAGCENY, &db::Table::stateChanged, this, priceButtons2);
    connect(datblMAGCENY, &db::Table::reloaded, this, priceButtons2);
    connect(datblMAGCENY, &db::Table::dataChanged, this, priceButtons2);

    setProperty("helpContext", 34);
    setMinimumSize(720, 460);
    resize(860, 540);
}

void TTowaryForm::HookTables()
{
    TowaryTable->beforeInsert = [this](db::Table&) {
        // An abort cancels the insert; the navigator keeps aborts silent.
        if (!CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
        if (Setup) {
            // Preselects the default currency in the combo so that onNewRecord, which reads the
            // combo, stores its key in WalutaNo.
            const int idx = cboWaluta->findText(Setup->DefWalutaStr);
            if (idx >= 0)
                cboWaluta->setCurrentIndex(idx);
        }
    };
    // Defaults only: a new row left untouched is dropped, not saved.
    TowaryTable->onNewRecord = [this](db::Table& t) {
        t.setValue(QStringLiteral("SWW"), QStringLiteral("-"));
        // Without a Setup, fixed defaults apply; a combo key of 0 or less leaves WalutaNo unset.
        t.setValue(QStringLiteral("jm"), Setup ? Setup->DefaultJM : QStringLiteral("szt."));
        t.setValue(QStringLiteral("VAT_st"), Setup ? Setup->DefaultVAT : QStringLiteral("23"));
        t.setValue(QStringLiteral("Rabat"), 0.0);
        const int key = cboWaluta->KeyFieldValue();
        if (key > 0)
            t.setValue(QStringLiteral("WalutaNo"), key);
    };
    TowaryTable->afterInsert = [this](db::Table&) {
        // Focus goes to the symbol only while the window is visible.
        if (isVisible())
            EditSymbol->setFocus();
    };
    TowaryTable->beforeEdit = [](db::Table&) {
        if (!CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
    };
    // Flush writes a number still being typed into the row; a number edit holding no number throws
    // db::Abort, so the post does not happen.
    TowaryTable->beforePost = [this](db::Table&) { Links->Flush(); };
    // Deleting through the table directly still takes the stock rows along.
    TowaryTable->beforeDelete = [this](db::Table& t) {
        // m_deleteChecked skips the right check for a single delete, because it is reset right
        // after it is read.
        if (!m_deleteChecked && !CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
        m_deleteChecked = false;
        const int kod = t.asInt(QStringLiteral("Kod_tw"));
        const QString dbName = t.database().name();
        // The child rows are deleted in the table's own database before the table deletes the
        // goods row.
        DeleteByKey(dbName, QStringLiteral("MAGSTAN"), QStringLiteral("TowarNo"), kod);
        DeleteByKey(dbName, QStringLiteral("MAGRUCH"), QStringLiteral("TowarNo"), kod);
        DeleteByKey(dbName, QStringLiteral("MAGCENY"), QStringLiteral("TowarNo"), kod);
    };

    datblMAGCENY->beforeInsert = [this](db::Table&) {
        // A price needs a saved goods: CurrentKod is 0 while a goods row is being inserted, so no
        // price can be added to it.
        if (CurrentKod() <= 0 || !CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
    };
    datblMAGCENY->onNewRecord = [this](db::Table& t) {
        t.setValue(QStringLiteral("TowarNo"), CurrentKod());
        // CenaNo 0 marks a row that has no number yet; beforePost numbers it.
        t.setValue(QStringLiteral("CenaNo"), 0);
    };
    datblMAGCENY->beforeEdit = [](db::Table&) {
        if (!CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
    };
    datblMAGCENY->beforePost = [this](db::Table& t) {
        PriceLinks->Flush();
        // Only new rows still hold 0, so a correction keeps its number. Example: a goods with
        // prices 1 and 2 gets 3 for the new row.
        if (t.asInt(QStringLiteral("CenaNo")) == 0) {
            // The number is taken in the transaction that inserts the row; it ends in afterPost.
            m_priceWrite.Run(t.database(), [&t] {
                t.setValue(QStringLiteral("CenaNo"), NextPriceNo(t.asInt(QStringLiteral("TowarNo"))));
            });
        }
    };
    // Ends, as successful, the write started for the number, once the row itself is posted.
    datblMAGCENY->afterPost = [this](db::Table&) { m_priceWrite.End(true); };
    datblMAGCENY->beforeDelete = [](db::Table&) {
        if (!CheckRight(QStringLiteral("MOTO")))
            throw db::Abort();
    };
}

// ---- tables -------------------------------------------------------------------------

void TTowaryForm::OpenTables()
{
    // Tables that are already open are left as they are, so this can run again after a reopen.
    tabsTowar->setVisible(true);
    if (!datblFIRMY->isOpen())
        datblFIRMY->open();
    if (!datblMAGRUCH->isOpen()) {
        // The detail tables open narrowed to key 0, the key CurrentKod reports when there is no
        // current goods; MasterMoved then narrows them to the real key.
        datblMAGRUCH->setRange({0});
        datblMAGRUCH->open();
        RuchModel->select();
    }
    if (!datblMAGSTAN->isOpen())
        datblMAGSTAN->open();
    if (!datblMAGCENY->isOpen()) {
        datblMAGCENY->setRange({0});
        datblMAGCENY->open();
        CenyModel->select();
    }
    if (!TowaryTable->isOpen()) {
        TowaryTable->open();
        TowaryModel->select();
    }
    TowaryTable->first();
    // Forces MasterMoved to narrow the details even when the first row's key equals the last one
    // narrowed to. Example: old key 5 and first row 5 would otherwise leave freshly opened tables
    // at key 0.
    m_detailKod = -1;
    MasterMoved();
    Links->Load();
    PriceLinks->Load();
    DBNavigator->UpdateButtons();
}

int TTowaryForm::CurrentKod() const
{
    // 0 means no saved goods: closed, empty, or a new row that has no Kod_tw yet.
    if (!TowaryTable->isOpen() || TowaryTable->isEmpty() || TowaryTable->state() == db::DataSetState::Insert)
        return 0;
    return TowaryTable->asInt(QStringLiteral("Kod_tw"));
}

void TTowaryForm::MasterMoved()
{
    if (!TowaryTable->isOpen())
        return;
    const int kod = CurrentKod();
    // The details are narrowed again only when the key differs from the last one, so master
    // signals that leave the key unchanged do not reread them; a new row gives 0 and empty pages.
    if (kod != m_detailKod) {
        m_detailKod = kod;
        GuardedRun(this, [this, kod] {
            if (datblMAGRUCH->isOpen())
                datblMAGRUCH->setRange({kod});
            if (datblMAGCENY->isOpen())
                datblMAGCENY->setRange({kod});
        });
    }
    ShowStock();
    // The currency is synced only in browse mode, so a currency just picked during an edit is not
    // overwritten.
    if (TowaryTable->state() == db::DataSetState::Browse)
        SelectRowCurrency();
}

double TTowaryForm::CurrentStock() const
{
    const int kod = CurrentKod();
    return kod > 0 ? StockLevel(kod) : 0.0;
}

void TTowaryForm::ShowStock()
{
    double level = 0;
    // If reading the level fails, the label shows 0.
    GuardedRun(this, [this, &level] { level = CurrentStock(); });
    DBTextStan->setText(ui::formatFloatN(level, 0, 2));
}

void TTowaryForm::RefreshStock()
{
    GuardedRun(this, [this] {
        if (datblMAGSTAN->isOpen())
            datblMAGSTAN->refresh();
        if (datblMAGRUCH->isOpen())
            datblMAGRUCH->refresh();
    });
    ShowStock();
}

void TTowaryForm::LoadCurrencies()
{
    GuardedRun(this, [this] { cboWaluta->LoadItems(); });
}

void TTowaryForm::SelectRowCurrency()
{
    // An empty combo means the currencies have not been loaded yet; FormShow loads them and then
    // syncs the combo.
    if (cboWaluta->count() == 0)
        return;
    const int key = CurrentKod() > 0 ? TowaryTable->asInt(QStringLiteral("WalutaNo")) : 0;
    // A goods without a currency, or no current goods, clears the combo's selection.
    if (key > 0)
        cboWaluta->SetKeyFieldValue(key);
    else
        cboWaluta->setCurrentIndex(-1);
}

void TTowaryForm::CurrencyPicked()
{
    const int key = cboWaluta->KeyFieldValue();
    // A negative key means nothing was picked.
    if (key < 0 || !TowaryTable->isOpen())
        return;
    // Picking a currency starts an edit when browsing; beforeEdit may refuse without the MOTO
    // right.
    const bool ok = GuardedRun(this, [this, key] {
        if (!TowaryTable->isEditing())
            TowaryTable->edit();
        TowaryTable->setValue(QStringLiteral("WalutaNo"), key);
    });
    // After a refusal or an error, the combo returns to the row's stored currency.
    if (!ok)
        SelectRowCurrency();
}

void TTowaryForm::SetStockMode()
{
    // Without a Setup, stock control counts as on.
    m_stockMode = !Setup || Setup->CheckMagazyn;
    lblStockMode->setVisible(!m_stockMode);
}

void TTowaryForm::ShowCatalogue()
{
    show();
    raise();
    activateWindow();
}

// ---- search and order -----------------------------------------------------------------

void TTowaryForm::Search(const QString& text)
{
    QString t = text;
    // Only trailing whitespace is removed; leading blanks stay part of the search value.
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    // findNearest moves to the closest row in the current sort order, so a partial symbol or index
    // lands on the first match or the row after it.
    GuardedRun(this, [this, &t] { TowaryTable->findNearest({t}); });
    DBGrid1->setFocus();
}

void TTowaryForm::SetSortIndex(const QString& indexName)
{
    // Any name other than "Symbol", compared without case, selects IDX_Symbol. Example: a stored
    // "symbol" gives Symbol, and an empty value gives IDX_Symbol.
    const QString name = indexName.compare(kSymbol, Qt::CaseInsensitive) == 0 ? kSymbol : kIdxSymbol;
    GuardedRun(this, [this, &name] { TowaryTable->setIndexName(name); });
    // The checks read back the index the table actually uses, so after a failed change they still
    // mark the old order.
    miSortSymbol->setChecked(TowaryTable->indexName() == kSymbol);
    miSortIndex->setChecked(TowaryTable->indexName() != kSymbol);
}

// ---- goods rows -------------------------------------------------------------------------

bool TTowaryForm::InsertGoods()
{
    // GuardedRun reports false when the call failed or was refused, which callers pass on as the
    // result.
    return GuardedRun(this, [this] { TowaryTable->append(); });
}

bool TTowaryForm::EditGoods()
{
    return GuardedRun(this, [this] { TowaryTable->edit(); });
}

bool TTowaryForm::PostGoods()
{
    // Nothing being edited counts as success, so callers such as DeliveryClicked can go on.
    if (!TowaryTable->isEditing())
        return true;
    const bool ok = GuardedRun(this, [this] {
        Links->Flush();
        TowaryTable->post();
    });
    if (ok)
        DBGrid1->setFocus();
    return ok;
}

bool TTowaryForm::CancelGoods()
{
    return GuardedRun(this, [this] { TowaryTable->cancel(); });
}

bool TTowaryForm::DeleteGoods()
{
    if (!TowaryTable->isOpen())
        return false;
    // During an insert the unsaved row is cancelled instead of deleted.
    if (TowaryTable->state() == db::DataSetState::Insert)
        return CancelGoods();
    const int kod = CurrentKod();
    if (kod <= 0)
        return false;
    if (!CheckRight(QStringLiteral("MOTO")))
        return false;
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy usunąć ten rekord ?"), QString(), this))
        return false;
    const bool ok = GuardedRun(this, [this, kod] {
        TowaryTable->checkBrowseMode();
        ::DeleteGoods(kod);
        TowaryTable->refresh();
    });
    // The stock view is refreshed even when the delete failed.
    RefreshStock();
    return ok;
}

void TTowaryForm::RefreshGoods()
{
    // While the tables are pending, there is nothing to refresh.
    if (TablesPending())
        return;   // read fresh when first opened
    GuardedRun(this, [this] { TowaryTable->refresh(); });
    RefreshStock();
}

// ---- stock ----------------------------------------------------------------------------------

int TTowaryForm::FindGoods(const QString& indeks, const QString& symbol) const
{
    return FindGoodsKey(indeks, symbol);
}

void TTowaryForm::AddStockMovement(int towarNo, bool issue, const QDate& date, double qty, int firmaNo)
{
    WriteStockMovement(towarNo, issue, date, qty, firmaNo);
    // Only the goods shown now needs its label and movement grid reread; for other goods the stock
    // table alone is refreshed.
    if (towarNo == m_detailKod)
        RefreshStock();
    else if (datblMAGSTAN->isOpen())
        datblMAGSTAN->refresh();
}

void TTowaryForm::DeliveryClicked()
{
    // A pending goods edit is posted first, and a failed post stops here.
    if (!PostGoods())
        return;
    const int kod = CurrentKod();
    if (kod <= 0 || !CheckRight(QStringLiteral("MOTO")))
        return;
    TfrmTowaryDostawa dialog(kod, this);
    if (dialog.exec() == QDialog::Accepted)
        RefreshStock();
}

void TTowaryForm::StockTakingClicked()
{
    if (!PostGoods())
        return;
    const int kod = CurrentKod();
    if (kod <= 0 || !CheckRight(QStringLiteral("MOTO")))
        return;
    // The dialog gets the current level as its starting value.
    TfrmTowaryInwent dialog(kod, CurrentStock(), this);
    if (dialog.exec() == QDialog::Accepted)
        RefreshStock();
}

// ---- prices -------------------------------------------------------------------------------------

bool TTowaryForm::AddPrice()
{
    // The goods is posted first so that the new price refers to a saved Kod_tw.
    if (!PostGoods() || CurrentKod() <= 0)
        return false;
    const bool ok = GuardedRun(this, [this] { datblMAGCENY->append(); });
    if (ok)
        DBEditCenaNazwa->setFocus();
    return ok;
}

bool TTowaryForm::CorrectPrice()
{
    if (!datblMAGCENY->isOpen() || datblMAGCENY->isEmpty())
        return false;
    const bool ok = GuardedRun(this, [this] { datblMAGCENY->edit(); });
    if (ok)
        DBEditCenaNazwa->setFocus();
    return ok;
}

bool TTowaryForm::PostPrice()
{
    if (!datblMAGCENY->isOpen() || !datblMAGCENY->isEditing())
        return true;
    const bool ok = GuardedRun(this, [this] {
        PriceLinks->Flush();
        datblMAGCENY->post();
    });
    // After a successful post, afterPost has already ended the write, so this call matters only
    // when the post failed.
    m_priceWrite.End(false);   // a failed post leaves nothing behind
    if (ok)
        dbgrdCENY->setFocus();
    return ok;
}

bool TTowaryForm::DeletePrice()
{
    // No delete while a price row is being edited.
    if (!datblMAGCENY->isOpen() || datblMAGCENY->isEmpty() || datblMAGCENY->isEditing())
        return false;
    if (!CheckRight(QStringLiteral("MOTO")))
        return false;
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy usunąć cenę z listy ?"), QString(), this))
        return false;
    return GuardedRun(this, [this] { datblMAGCENY->remove(); });
}

// ---- pick and closing ------------------------------------------------------------------------------

int TTowaryForm::Pick()
{
    return ExecPick();
}

bool TTowaryForm::PickGoods(PickedGoods& goods, QWidget*)
{
    // Returns false when there is no catalogue window or the pick ended without mrUse.
    TTowaryForm* form = Window();
    if (!form || form->Pick() != mrUse)
        return false;
    db::Table* t = form->TowaryTable;
    // UseClicked posts before it closes with mrUse, so these values come from the saved current
    // row.
    goods.KodTw = t->asInt(QStringLiteral("Kod_tw"));
    goods.Indeks = t->asString(QStringLiteral("Indeks"));
    goods.Sww = t->asString(QStringLiteral("SWW"));
    // Line breaks in the name are reduced to a single line feed.
    goods.Nazwa = t->asString(QStringLiteral("Nazwa")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    goods.Symbol = t->asString(QStringLiteral("Symbol"));
    goods.jm = t->asString(QStringLiteral("jm"));
    goods.Cena = t->asDouble(QStringLiteral("Cena"));
    goods.Rabat = t->asDouble(QStringLiteral("Rabat"));
    goods.VATst = t->asString(QStringLiteral("VAT_st"));
    goods.Waluta.clear();
    const int walutaNo = t->asInt(QStringLiteral("WalutaNo"));
    // Waluta stays empty when the goods has no currency or its WalutaNo matches no Waluta row.
    if (walutaNo > 0) {
        db::Statement st(t->database(), QStringLiteral("select Symbol from Waluta where WalutaNo = :w"));
        st.bind(1, walutaNo);
        if (st.step())
            goods.Waluta = st.column(0).toString();
    }
    return true;
}

void TTowaryForm::UseClicked()
{
    // "use" works only in pick mode on a non-empty list; a failed post keeps the window open.
    if (!m_picking || !TowaryTable->isOpen() || TowaryTable->isEmpty())
        return;
    if (!PostGoods())
        return;
    done(mrUse);
}

bool TTowaryForm::PostEdits()
{
    // Price edits are posted before goods edits; a false result stops the caller, as it stops
    // printing.
    if (datblMAGCENY->isOpen() && datblMAGCENY->isEditing() && !PostPrice())
        return false;
    return !TowaryTable->isOpen() || !TowaryTable->isEditing() || PostGoods();
}

void TTowaryForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels the innermost edit first: a price row, then a goods row, then it ends a
        // pick. It is always accepted, so it never closes the window outside pick mode.
        if (datblMAGCENY->isEditing())
            GuardedRun(this, [this] { datblMAGCENY->cancel(); });
        else if (TowaryTable->isEditing())
            CancelGoods();
        else if (m_picking)
            done(mrCancel);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ui::Help::context(property("helpContext").toInt());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TTowaryForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the price fields posts the row, and the key is consumed so the dialog's default
    // button does not also get it.
    if ((watched == DBEditCenaNazwa || watched == DBEditCenaCena) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PostPrice();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTowaryForm::showEvent(QShowEvent* event)
{
    // The tables are opened before the base class shows the window.
    GuardedRun(this, [this] { EnsureTablesOpen(); });
    QDialog::showEvent(event);
    // A show coming from the window system, such as a restore, skips FormShow and FormActivate, so
    // the search and page are reset only when the program shows the window.
    if (event->spontaneous())
        return;
    FormShow();
    FormActivate();
}

void TTowaryForm::FormShow()
{
    // The currencies are reloaded on each show so that newly added ones appear.
    LoadCurrencies();
    if (TowaryTable->isOpen() && !TowaryTable->isEmpty() && TowaryTable->state() == db::DataSetState::Browse)
        SelectRowCurrency();
}

void TTowaryForm::FormActivate()
{
    // Each show starts with an empty search box on the "&Towar" page.
    EditSearch->clear();
    tabsTowar->setCurrentIndex(0);
}

// ---- stored values ------------------------------------------------------------------------------------

void TTowaryForm::RestoreStoredValues()
{
    ui::StoredValues stored(StoredSection());
    // IDX_Symbol applies when nothing is stored.
    SetSortIndex(stored.readString(kStoredIndex, kIdxSymbol));
}

void TTowaryForm::SaveStoredValues()
{
    ui::StoredValues stored(StoredSection());
    // The name the table uses is stored, so the next start opens in the same order.
    stored.writeString(kStoredIndex, TowaryTable->indexName());
    stored.sync();
}

#pragma once
// The goods catalogue "Kartoteka towarów/usług": goods and services with their
// stock card, stock level and named prices. Shown from the main window, used
// by the line editor as a modal picker, and by the document save for its
// goods look-up and stock issue.
#include "documents/RecordWindow.h"

#include <QDate>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBNavigator;
class THistoryComboBox;
class TNumEditAlign;
class TRecordLinks;
class TSQLComboBox;
class TVLMDBGrid;
struct PickedGoods;

namespace db {
class GridModel;
class Table;
}

class TTowaryForm : public TRecordWindow
{
    Q_OBJECT
public:
    // Opens its tables on the program's connection (which must be open).
    explicit TTowaryForm(QWidget* parent = nullptr, Tables tables = Tables::OpenNow);
    ~TTowaryForm() override;

    // The program's goods catalogue, made by the start-up on first use; null
    // before the start-up has made the main window.
    static TTowaryForm* Window();

    // ---- data sets read by other windows ----
    db::Table* TowaryTable = nullptr;     // goods, index "IDX_Symbol" or "Symbol"
    db::Table* datblMAGRUCH = nullptr;    // movements of the current goods
    db::Table* datblMAGSTAN = nullptr;    // stock levels, one row per goods
    db::Table* datblMAGCENY = nullptr;    // prices of the current goods
    db::Table* datblFIRMY = nullptr;      // customers, for their symbols
    db::GridModel* TowaryModel = nullptr;
    db::GridModel* RuchModel = nullptr;
    db::GridModel* CenyModel = nullptr;

    // ---- controls (objectName = member name) ----
    TVLMDBGrid* DBGrid1 = nullptr;
    QLineEdit* EditSearch = nullptr;
    QLineEdit* EditSymbol = nullptr;
    QToolButton* spbSort = nullptr;
    QMenu* pmSort = nullptr;
    QAction* miSortSymbol = nullptr;      // "symbol"
    QAction* miSortIndex = nullptr;       // "index"
    TDBNavigator* DBNavigator = nullptr;
    QTabWidget* tabsTowar = nullptr;      // "&Towar", "&Magazyn", "&Ceny"
    QLineEdit* DBEditIndeks = nullptr;
    QLineEdit* DBEditSWW = nullptr;
    THistoryComboBox* EditVAT_st = nullptr;
    TNumEditAlign* DBEditRabat = nullptr;
    THistoryComboBox* Editjm = nullptr;
    TNumEditAlign* DBEditCena = nullptr;
    TSQLComboBox* cboWaluta = nullptr;
    QPlainTextEdit* DBMemoNazwa = nullptr;
    QPlainTextEdit* DBMemoInfo = nullptr;
    QLabel* DBTextStan = nullptr;         // "Stan bieżący:"
    QLabel* lblStockMode = nullptr;
    TVLMDBGrid* dbgrdMAGRUCH = nullptr;
    QPushButton* btnDostawa = nullptr;
    QPushButton* btnInwentaryzacja = nullptr;
    TVLMDBGrid* dbgrdCENY = nullptr;
    QLineEdit* DBEditCenaNazwa = nullptr; // the price row being added or corrected
    TNumEditAlign* DBEditCenaCena = nullptr;
    QPushButton* btnDodaj = nullptr;
    QPushButton* btnUsun = nullptr;
    QPushButton* btnKorekta = nullptr;
    TRecordLinks* Links = nullptr;
    TRecordLinks* PriceLinks = nullptr;

    // ---- interfaces ----
    // Shows the catalogue modally; mrUse when goods were chosen: they are
    // then TowaryTable's current row.
    int Pick();
    // The line editor's pick through the program's catalogue: false when
    // nothing was picked (or there is no catalogue).
    static bool PickGoods(PickedGoods& goods, QWidget* parent = nullptr);
    // Kod_tw of the goods with this index and symbol (trimmed, upper case),
    // first in the catalogue's default order; -1 when none. Moves nothing.
    int FindGoods(const QString& indeks, const QString& symbol) const;
    // Writes a stock movement with its level change (one transaction; joins
    // the caller's when one is open) and shows the new level.
    void AddStockMovement(int towarNo, bool issue, const QDate& date, double qty, int firmaNo);
    // Opens the stock tables and the goods table (at creation and after a reopen).
    void OpenTables();
    // Takes the stock check setting (Setup.CheckMagazyn) into the window.
    void SetStockMode();
    bool StockMode() const { return m_stockMode; }
    // "Stan" of the current goods: its MAGSTAN level, 0 without a stock row.
    double CurrentStock() const;
    // Shows the catalogue from the main window.
    void ShowCatalogue();

    // Enter in the search box: the nearest row of the current index.
    void Search(const QString& text);
    // "IDX_Symbol" ("index") or "Symbol" ("symbol").
    void SetSortIndex(const QString& indexName);

    // ---- goods rows (the navigator's buttons) ----
    bool InsertGoods();
    bool EditGoods();
    bool PostGoods();
    bool CancelGoods();
    bool DeleteGoods();
    void RefreshGoods();
    // A currency chosen in cboWaluta: the goods take its key.
    void CurrencyPicked();

    // ---- stock ----
    void DeliveryClicked();       // "&Dostawa"
    void StockTakingClicked();    // "&Inwentaryzacja"

    // ---- prices ----
    bool AddPrice();              // "&Dodaj"
    bool DeletePrice();           // "&Usuń"
    bool CorrectPrice();          // "&Korekta"
    bool PostPrice();

    // Stored index name (group "TTowaryForm").
    void RestoreStoredValues();
    void SaveStoredValues() override;
    static QString StoredSection() { return QStringLiteral("TTowaryForm"); }

    // The price list behind "&Drukuj" (enabled when set); also while
    // picking, where it prints and picks nothing.
    static std::function<void(TTowaryForm&)> PrintList;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void HookTables();
    void FormShow();
    void FormActivate();
    bool PostEdits() override;
    void UseClicked();
    void MasterMoved();
    void ShowStock();
    void SelectRowCurrency();
    void LoadCurrencies();
    void RefreshStock();
    int CurrentKod() const;

    bool m_stockMode = true;
    int m_detailKod = -1;
    bool m_deleteChecked = false;
    TPendingWrite m_priceWrite{this};   // a price row with its number
};

// The goods catalogue of the program (null until the start-up creates it).
extern TTowaryForm* TowaryForm;

#pragma once
// The currency window: currencies, the rate tables of the current currency
// and the rates of the current table, edited in three grids with one
// navigator; it also serves the line editor as a modal rate picker.
#include <QDialog>
#include <QString>

class TDateEdit;
class QToolButton;
class QPushButton;
class TVLMDBGrid;
namespace db { class Table; class GridModel; class CellEditDelegate; }

class TfrmWalutaKurs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWalutaKurs(QWidget* parent = nullptr);
    ~TfrmWalutaKurs() override;

    // The one window of the run, created on first use and kept. Its tables
    // are opened again when they were closed (a backup, another data folder).
    static TfrmWalutaKurs* Instance();
    // Menu "Waluty": shows the window modeless.
    static void ShowWindow();
    // Frees the kept window (program end, tests).
    static void ReleaseInstance();

    // Shows the window modally on the first currency of that symbol (the last
    // currency when there is none) and returns the rate per one unit of the
    // rate row current when it closes, 0 without a rate row. *used tells
    // whether it was closed with "&Użyj".
    double PickRate(const QString& symbol, bool* used = nullptr);

    // The rate per one unit of the current rate row; 0 without one.
    double CurrentRate() const;

    // Opens the three tables (rates, rate tables, currencies) and links them.
    void OpenTables();

    // The data set the navigator serves: that of the grid entered last.
    db::Table* NavigatorDataSet() const { return m_navTable; }

    // Navigator commands on its data set; false when refused or failed (the
    // user has been told why).
    bool NavInsert();
    bool NavDelete(bool confirm = true);
    bool NavEdit();
    bool NavPost();
    void NavCancel();
    void NavRefresh();

    // Posts a data set inside one transaction; on failure the user is told
    // and the row stays in edit.
    bool PostDataSet(db::Table& table);

    // Grid handlers.
    void DBGridEnter(TVLMDBGrid* grid);
    void DBGridColEnter(TVLMDBGrid* grid);

    db::Table* WalutaDB = nullptr;
    db::Table* WalutaTabelaDB = nullptr;
    db::Table* WalutaTabelaKursDB = nullptr;

    TVLMDBGrid* DBGrid1 = nullptr;   // currencies
    TVLMDBGrid* DBGrid2 = nullptr;   // rate tables of the current currency
    TVLMDBGrid* DBGrid3 = nullptr;   // rates of the current table
    QWidget* DBNavigator = nullptr;
    QToolButton* nbInsert = nullptr;
    QToolButton* nbDelete = nullptr;
    QToolButton* nbEdit = nullptr;
    QToolButton* nbPost = nullptr;
    QToolButton* nbCancel = nullptr;
    QToolButton* nbRefresh = nullptr;
    TDateEdit* DBDateEdit1 = nullptr;
    QPushButton* btnZamknij = nullptr;
    QPushButton* btnPomoc = nullptr;
    QPushButton* btnUzyj = nullptr;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void HookEvents();
    void SyncDetails();
    void UpdateNavigator();
    void PlaceDateEditor();
    void LoadDateEditor();
    void DateEdited();
    void RowChanged(TVLMDBGrid* grid, int row);
    void SyncGrid(TVLMDBGrid* grid);
    bool PostAll();
    TVLMDBGrid* GridOf(const db::Table* table) const;
    db::Table* TableOf(const TVLMDBGrid* grid) const;
    db::GridModel* ModelOf(const TVLMDBGrid* grid) const;
    db::CellEditDelegate* EditingOf(const TVLMDBGrid* grid) const;
    bool EnsureMaster(db::Table& table);

    db::GridModel* m_models[3] = {nullptr, nullptr, nullptr};
    db::CellEditDelegate* m_editing[3] = {nullptr, nullptr, nullptr};
    db::Table* m_navTable = nullptr;
    bool m_ratesGridActive = false;
    bool m_loadingDate = false;
    int m_currencyKey = -1;
    int m_rateTableKey = -1;
};

// The kept window (null until first used).
extern TfrmWalutaKurs* frmWalutaKurs;

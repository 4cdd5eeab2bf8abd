#pragma once
// Stockwyn's one window: goods on the left, the goods inspector and the
// goods' stock movements and level on the right.
#include "stockedit/StockData.h"

#include <QMainWindow>
#include <functional>

class GoodsInspector;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QSplitter;
class QTableView;
class QToolBar;
namespace db { class CellEditDelegate; class GridModel; }

class TKMForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TKMForm(QWidget* parent = nullptr);
    ~TKMForm() override;

    StockData Data;
    db::Table& TTowary;
    db::Table& Table2;
    db::Table& Table6;

    // Menu "Plik".
    QMenu* Plik = nullptr;
    QAction* Button1 = nullptr;   // "Połącz"
    QAction* Button3 = nullptr;   // "Rozłącz"
    QAction* Button2 = nullptr;   // "Zamknij"
    // The movements' navigator.
    QToolBar* Nawigator = nullptr;
    QAction* Insert = nullptr;
    QAction* Delete = nullptr;
    QAction* Edit = nullptr;
    QAction* Post = nullptr;
    QAction* Cancel = nullptr;
    QAction* Refresh = nullptr;
    // Goods.
    QTableView* dbgTowary = nullptr;
    db::GridModel* TowaryModel = nullptr;
    GoodsInspector* Inspector = nullptr;
    QAction* GoodsInsert = nullptr;
    QAction* GoodsPost = nullptr;
    QAction* GoodsCancel = nullptr;
    QAction* GoodsDelete = nullptr;
    // Movements and level.
    QTableView* dbgRuch = nullptr;
    db::GridModel* RuchModel = nullptr;
    db::CellEditDelegate* RuchDelegate = nullptr;
    QLabel* lblStan = nullptr;
    QLineEdit* Stan = nullptr;
    QToolBar* NawigatorStan = nullptr;
    QAction* StanEdit = nullptr;
    QAction* StanPost = nullptr;
    QAction* StanCancel = nullptr;
    QLabel* StatusPanel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;

    void Button1Click();
    void Button3Click();
    void Button2Click();
    void ConnectDatabase();
    void DisconnectDatabase();
    QString StatusText() const;

    // Movements' navigator and the level's navigator.
    void InsertMovement();
    void DeleteMovement();
    void EditMovement();
    void PostMovement();
    void CancelMovement();
    void RefreshData();
    void EditLevel();
    void PostLevel();
    void CancelLevel();
    // Goods.
    void InsertGoods();
    void PostGoods();
    void CancelGoods();
    void DeleteGoods();
    void SortGoodsBy(int column);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildNavigator();
    QWidget* BuildGoodsGrid();
    QWidget* BuildMovements();
    void SetStatus(const QString& text);
    // Runs a command; an error shows its box. False when it did not finish.
    bool Run(const std::function<void()>& action);
    // Ends editors open in the grids and the inspector so that what was typed reaches the rows.
    bool CommitEditors();
    // Posts the goods, movement and level in edit; false (the error shown) when one cannot be written.
    bool PostPending();
    void GoodsRowChosen(const QModelIndex& current);
    void MovementRowChosen(const QModelIndex& current);
    void SyncGoodsGrid();
    void SyncMovementsGrid();
    void ShowLevel();
    void UpdateActions();
    void IncrementalSearch(const QString& typed);

    QString search_;
    bool syncing_ = false;
};

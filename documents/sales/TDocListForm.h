#pragma once
// "Przeglądanie dokumentów": the saved sales documents of one kind, limited to
// a period, the filter and a numbering series. From it a document is opened
// for correction, deleted, marked paid or unpaid; it also serves as the modal
// invoice picker of the cash desk. Kept for the whole run.
#include "documents/sales/DocList.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;
class TDocListFilterForm;
class TSQLComboBox;
class TVLMDBGrid;

namespace db {
class Query;
class Table;
}

class TDocListForm : public QDialog
{
    Q_OBJECT
public:
    // The help page of the document list (a topic of our own).
    static constexpr int kHelpContext = 20003;
    // Modal results of PickDocument.
    static constexpr int mrUse = 1;
    static constexpr int mrCancel = 2;
    // Help topic of the deletion questions.
    static constexpr int kDeleteHelpContext = 10501;

    // Opens its data sets on the program's connection (which must be open)
    // and reopens them whenever the connection is reopened.
    // openTablesNow false: the window is built hidden at start-up and reads
    // the documents when it is first shown or told of a saved document.
    explicit TDocListForm(QWidget* parent = nullptr, bool openTablesNow = true);
    ~TDocListForm() override;

    // ---- data sets ----
    db::Table* FakturaDB = nullptr;      // documents, primary order
    db::Table* FakSpecDB = nullptr;      // lines of FakturaDB's current document
    db::Table* FirmyDB = nullptr;        // customers, read-only
    db::Table* datblDOCSETUP = nullptr;  // layouts (not opened here)
    db::Table* datblOPERATOR = nullptr;  // operators
    DocListModel* FakturaQ = nullptr;    // the list
    db::Query* qryZmienStan = nullptr;   // the paid flag of one document

    // ---- controls (objectName = member name) ----
    QTabBar* tbctrlDocs = nullptr;
    QComboBox* OkresLB = nullptr;
    TNullDateEdit* Date_od = nullptr;
    QLabel* DDmm = nullptr;
    TNullDateEdit* Date_do = nullptr;
    QComboBox* Months = nullptr;
    QPushButton* FilterBB = nullptr;
    TSQLComboBox* cboStylNo = nullptr;
    TVLMDBGrid* DBGrid1 = nullptr;
    QPushButton* DelDocBtn = nullptr;
    QPushButton* CorDocBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QMenu* PrintMenu = nullptr;
    QAction* mitemZestawienia = nullptr;
    QAction* mitemListaDokumentow = nullptr;
    QPushButton* btnPick = nullptr;      // "&Użyj", pick mode only
    QPushButton* btnCancel = nullptr;    // "&Anuluj", pick mode only
    QPushButton* btnClose = nullptr;     // "&Zamknij"
    QMenu* PopupMenu = nullptr;
    QAction* mitemZmienStan = nullptr;
    TDocListFilterForm* Filter = nullptr;

    // ---- hooks to other windows (the program's start-up sets them) ----
    // Loads the document into the editor and shows it (the editor's EditCurrentDocument).
    static std::function<void(int documentNo)> EditDocument;
    // Prints one document; false when its print was cancelled (the editor's
    // PrintCurrentDocument and LastPrintDone). "Lista dokumentów" stays
    // disabled while it is not set.
    static std::function<bool(int documentNo)> PrintDocument;
    // Opens the report chooser; "Zestawienia" stays disabled while it is not set.
    static std::function<void()> OpenReports;

    // ---- interfaces ----
    // Opens the operators, documents, lines and customers and builds the list.
    void OpenTables();
    // Builds the list for a kind tab; query errors are thrown (db::DbError).
    void BuildList(int tab);
    // Rebuilds the list for the selected tab.
    void tbctrlDocsChange();
    // Shows the list modally to pick a document; mrUse when one was chosen:
    // it is then the current row (CurrentValue), its kind the selected tab.
    int PickDocument();
    bool IsPicking() const { return m_picking; }
    // Prints every listed document, stopping at the first cancelled print.
    void PrintListed();
    // After the editor's save: the document's kind tab, the list, the document.
    void ShowSavedDocument(int tab, int documentNo);

    // What the list is built from, read from the controls and the filter dialog.
    DocListRequest Request() const;
    // The list's query as last built.
    const DocListSql& ListSql() const { return m_sql; }

    // ---- the current row of the list ----
    bool HasCurrentDocument() const { return CurrentRow() >= 0; }
    int CurrentRow() const;
    int CurrentDocumentNo() const;
    // A field of the current row (DocumentNo, NumerStr, TotalBrutto, OdbiorcaNo, ...).
    QVariant CurrentValue(const QString& field) const;
    // Makes the document current; false when it is not listed.
    bool SelectDocument(int documentNo);
    void SelectRow(int row);

    // ---- commands ----
    void CorDocBtnClick();
    void DelDocBtnClick();
    void mitemZmienStanClick();
    // The pop-up item's caption for the current row.
    void UpdateZmienStanCaption();
    // "&Zdefiniuj filtr": the dialog, and the list again on OK.
    void FilterBBClick();
    // A period chosen in OkresLB.
    void OkresLBChange();
    // Reloads the series list, keeping the series chosen.
    void FormActivate();
    void LoadSeriesList();
    // Enables what the hooks set make possible.
    void UpdateButtons();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void Rebuild();
    void UpdatePeriodControls();
    void SetPickButtons(bool picking);
    void UseClicked();
    QString CorrectionReferring(int documentNo) const;

    DocListSql m_sql;   // the list's query as last built
    bool m_picking = false;
    bool m_building = false;
    bool m_tablesPending = false;
    void EnsureTablesOpen();
    // False while the data are closed (a backup, restore or rebuild could not
    // reopen them). The first time it asks the main window to open them
    // again; after that it stays quiet until they are open, so that the
    // window can still be closed.
    bool DataOpen();
    bool m_closedTold = false;
    // An activation's failure was told; the next ones stay quiet until one loads.
    bool m_activationFailed = false;
};

// The program's document list (null until the start-up creates it).
extern TDocListForm* DocListForm;

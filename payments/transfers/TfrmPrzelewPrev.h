#pragma once
// The list of transfer orders and cash-deposit forms for a period or the
// filter: new forms, corrections, deletions, signing and realisation, marks,
// printing of the marked forms and the summary list of their amounts.
#include "payments/transfers/PrzelewList.h"
#include "payments/transfers/TPrzelew.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class TDateEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TfrmPrzelewFiltr;
class TVLMDBGrid;
namespace db { class GridModel; }
namespace report { class ReportSystem; }

class TfrmPrzelewPrev : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 80;

    explicit TfrmPrzelewPrev(QWidget* parent = nullptr);
    ~TfrmPrzelewPrev() override;

    // The main window's entry: made on first use, kept, shown.
    static void ShowList(QWidget* parent);

    // ---- controls (objectName = member name) ----
    QToolButton* btnKorekta = nullptr;
    QToolButton* btnUsun = nullptr;
    QToolButton* btnNowy = nullptr;
    QToolButton* btnDrukuj = nullptr;
    QAction* miZaznaczonePrzelewy = nullptr;
    QAction* miZestawienieZbiorcze = nullptr;
    QComboBox* cbZakres = nullptr;          // "Pokaż:"
    QToolButton* btnFiltr = nullptr;        // range 0 only
    TDateEdit* dtpOd = nullptr;             // range 1 only
    TDateEdit* dtpDo = nullptr;
    QComboBox* cbMiesiac = nullptr;         // range 2 only
    QComboBox* cbTypPrzelewu = nullptr;
    QCheckBox* cbZageszczaj = nullptr;
    QCheckBox* cbDrukujDate = nullptr;
    QComboBox* cbIleOdcinkow = nullptr;
    QToolButton* btnPomoc = nullptr;
    QToolButton* btnZamknij = nullptr;
    TVLMDBGrid* grdPrzelew = nullptr;
    QWidget* pnlSzczegoly = nullptr;
    QPlainTextEdit* memTytulem = nullptr;
    QCheckBox* cbPodpisany = nullptr;
    TDateEdit* dtpPodpisany = nullptr;
    QCheckBox* cbZrealizowany = nullptr;
    TDateEdit* dtpZrealizowany = nullptr;
    QPushButton* btnZatwierdz = nullptr;
    QMenu* pmZaznacz = nullptr;
    QAction* miZaznacz = nullptr;           // "Zaznacz" / "Odznacz"
    QAction* miWszystkie = nullptr;
    QAction* miOdwroc = nullptr;
    QAction* miWyczysc = nullptr;
    report::ReportSystem* ReportPrinter = nullptr;
    TPrzelew Przelew1;

    db::GridModel* Model() const { return m_model; }
    TfrmPrzelewFiltr* Filter() const { return m_filter; }
    // The list's statement as the controls give it now.
    PrzelewListQuery ListQuery() const;

    // ---- interfaces ----
    // Rebuilds and reopens the list on the form it stood on (the first when gone).
    void RefreshList();
    void NewTransfer();
    void CorrectTransfer();
    void DeleteTransfer();
    // False when the form is gone ("not found" shown, nothing changed).
    bool SetPrintMark(int przelewNo, bool marked);
    void ToggleMark();
    void MarkAll();
    void InvertMarks();
    void ClearMarks();
    void PrintMarked();
    // Opens the bank choice; its OK runs mnuZestawieniePasek.
    void SummaryList();
    void mnuZestawieniePasek(const QString& bank, const QString& account);
    // "Zatwierdź".
    void StoreState();
    // Shows the mark menu under the check-mark column's title.
    void ShowMarkMenu();

    // The key of the selected row, 0 when none.
    int CurrentKey() const;
    void SelectKey(int przelewNo);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RangeChanged(int index);
    void ShowDetails();
    void OverList(PrzelewMarks what);
    PrzelewPrintChoice PrintChoice() const;

    db::GridModel* m_model = nullptr;
    TfrmPrzelewFiltr* m_filter = nullptr;
    QAction* m_filterAction = nullptr;
    QList<QAction*> m_periodActions;
    QAction* m_monthAction = nullptr;
    bool m_loading = false;
};

extern TfrmPrzelewPrev* frmPrzelewPrev;

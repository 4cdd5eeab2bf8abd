#pragma once
// The cash desk: the list of cash documents with their cash reports, making
// out, correcting, deleting and batch-printing them, the opening balance and
// the daily cash reports. One desk per data folder, held by a file lock.
#include "payments/cashdesk/CashDesk.h"

#include <QDate>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class TDateEdit;
class QLabel;
class QMenu;
class QToolButton;
class TfrmDokKasowy;
class TfrmKasaFiltr;
struct KasaConditions;
class TVLMDBGrid;
namespace db { class GridModel; }
namespace report { class ReportSystem; }

class TfrmKasa : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 72;
    static constexpr int kHelpContextRefused = 10501;

    explicit TfrmKasa(QWidget* parent = nullptr);
    ~TfrmKasa() override;

    // The main window's entry: shows the desk, or tells why it cannot.
    static void ShowDesk(QWidget* parent);

    // Takes the lock and shows the window; false (with the message) when
    // another program has the desk open.
    bool OpenDesk();

    // ---- controls (objectName = member name) ----
    QToolButton* btnKP = nullptr;
    QToolButton* btnKW = nullptr;
    QToolButton* btnUsun = nullptr;
    QComboBox* cbZakres = nullptr;          // "  Pokaż:  "
    QToolButton* btnFiltr = nullptr;        // "Zdefiniuj filtr", range 0 only
    TDateEdit* dtpDzien = nullptr;          // the chosen day, range 1 only
    QToolButton* btnBO = nullptr;           // "Bilans Otwarcia"
    QToolButton* btnRaport = nullptr;       // "Generowanie raportu kasowego"
    QToolButton* btnDrukuj = nullptr;       // "Wydruk raportów kasowych"
    QAction* miRaportKasowy = nullptr;
    QAction* miZaznaczone = nullptr;
    QToolButton* btnPomoc = nullptr;
    QToolButton* btnZamknij = nullptr;
    QLabel* lblStanKasy = nullptr;
    TVLMDBGrid* grdKasa = nullptr;
    QMenu* pmZaznacz = nullptr;
    QAction* miZaznacz = nullptr;           // "Zaznacz", or "Odznacz" on a marked document
    QAction* miWszystkie = nullptr;
    QAction* miOdwroc = nullptr;
    QAction* miWyczysc = nullptr;

    db::GridModel* Model() const { return m_model; }
    TfrmKasaFiltr* Filter() const { return m_filter; }
    QDate ChosenDay;

    // ---- interfaces ----
    void RefreshList();
    void BuildCashReports();
    void btnBilansOtwarciaClick();
    void ShowCashState();
    void NewDocument(bool isKP);
    void CorrectDocument();
    void DeleteDocument();
    void ToggleMark();
    void MarkAll();
    void InvertMarks();
    void ClearMarks();
    // The marks menu under the check-mark column's title, as a click on it opens it.
    void ShowMarkMenu();
    void PrintMarked();
    void PrintReports();

    // The Numer of the selected row, 0 when none.
    int CurrentNumer() const;
    bool IsMarked(int numer) const { return m_marks.contains(numer); }
    void SelectRow(int row);

    // Seams for tests: the amount question, the printer run of one document
    // (false when it did not complete: the batch ends there).
    std::function<bool(QString& answer)> AskOpeningBalance;
    std::function<bool(class TKasaDok& dok)> PrintDocument;
    // The editor, made on first use.
    TfrmDokKasowy* Editor();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RangeChanged(int index);
    KasaConditions Conditions() const;
    // Refuses a document in a report with the warning; true when it is free.
    bool DocumentFree(int numer);
    void KeepRow(const std::function<void()>& action);
    void ReloadMarks();

    db::GridModel* m_model = nullptr;
    TfrmKasaFiltr* m_filter = nullptr;
    TfrmDokKasowy* m_editor = nullptr;
    report::ReportSystem* m_report = nullptr;
    CashDeskLock m_lock;
    QSet<int> m_marks;          // the operator's marked documents, for painting
    bool m_awayToOwnWindow = false;   // deactivated by one of the desk's own windows
};

#pragma once
// "Wydruki": the chooser of the registers and summaries. A tree of the
// reports, a page of parameters for the chosen one, and the print button.
#include "printing/reports/SalesVatReport.h"
#include "printing/reports/SummaryLayout.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TDateEdit;
class TRadioGroup;
namespace db { class Database; }

class TfrmZestawienia : public QDialog
{
    Q_OBJECT
public:
    // The window's page while no report is chosen (a topic of our own).
    static constexpr int kHelpContext = 20007;
    explicit TfrmZestawienia(QWidget* parent = nullptr);
    ~TfrmZestawienia() override;

    // The dates of a period tag of the period menu; tags it does not know
    // leave the dates as they are, 1000 empties both (null dates).
    static void UstalDaty(int tag, QDate& dateFrom, QDate& dateTo);

    // The keys of the chosen series, "3,7"; empty when none is chosen.
    QString SelectedSeriesIds;

    QTreeWidget* TreeView = nullptr;
    QStackedWidget* PageControl = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnWyczysc = nullptr;
    QPushButton* btnClose = nullptr;

    // Register page.
    QComboBox* cboMiesiac1 = nullptr;
    QSpinBox* speRok1 = nullptr;
    QTableWidget* sgWybraneCiagi = nullptr;
    QToolButton* btnCiagiNumeracji = nullptr;
    QMenu* pmCiagiNumeracji = nullptr;
    QPushButton* btnUsunCiag = nullptr;

    // Document-list page.
    TDateEdit* DataOd = nullptr;
    TDateEdit* DataDo = nullptr;
    QToolButton* btnZakresy = nullptr;
    QMenu* pmZakresy = nullptr;
    QCheckBox* cbSortujDate = nullptr;
    QRadioButton* rbnWszystCiag = nullptr;
    QRadioButton* rbnWybrCiag = nullptr;
    QComboBox* cboCiagNumeracji = nullptr;
    QRadioButton* rbnWszystDok = nullptr;
    QRadioButton* rbnWybranDok = nullptr;
    QComboBox* cboTypDok = nullptr;
    QRadioButton* rbnBezZnacz = nullptr;
    QRadioButton* rbnZapl = nullptr;
    QRadioButton* rbnNieZapl = nullptr;
    QGroupBox* gbKontrahenci = nullptr;
    QRadioButton* rbnKWszyscy = nullptr;
    QRadioButton* rbnKZablokowani = nullptr;
    QRadioButton* rbnKWybrany = nullptr;
    QSpinBox* seKod_fi = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QPushButton* btnKontrahenci = nullptr;
    QCheckBox* ckBezgotowkowe = nullptr;

    // Monthly page.
    QRadioButton* rbnWszystSymb = nullptr;
    QRadioButton* rbnWybranySymb = nullptr;
    QComboBox* cboIndeks = nullptr;
    QRadioButton* rbnWszystMies = nullptr;
    QRadioButton* rbnWybranyMies = nullptr;
    TDateEdit* edtDataOd = nullptr;
    TDateEdit* edtDataDo = nullptr;
    QCheckBox* ckPodzNaDni = nullptr;
    // Goods symbol: "Wszystkie" (0) or "Wybrany" (1) with the symbol list,
    // whose items carry the goods key.
    TRadioGroup* rgSymbolTowaru = nullptr;
    QComboBox* cboSymbolTowaru = nullptr;

    // The month the register prints, as the register page shows it.
    SalesVatRequest RegisterRequest() const;
    // The choices of the document-list and monthly pages.
    SummaryRequest ReportRequest() const;
    // Takes the dates typed on the shown page; false, after a message naming
    // the field, when one is not a date.
    bool TakeDates();

    void btnPrintClick();
    void btnHelpClick();
    void btnWyczyscClick();
    void WyborOkresu(int tag);
    void WyborCiaguClick(int seriesKey);
    void btnUsunCiagClick();
    void btnKontrahenciClick();

    // Runs a report kind; DoReport unless a test puts its own runner here.
    static std::function<bool(QWidget*, int)> RunReport;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildTree();
    QWidget* buildRegisterPage();
    QWidget* buildDocListPage();
    QWidget* buildMonthlyPage();
    void TreeViewChanging(QTreeWidgetItem* item);
    int selectedChild() const;
    // The chosen report's help topic, or the window's.
    int helpTopic() const;
    void LoadSeriesList();
    void RebuildSeriesIds();
    void storeValues();
    void updateVisibility();

    db::Database& database() const;
};

// Hands the chooser to the document list and binds the register's handlers.
void InstallReports();

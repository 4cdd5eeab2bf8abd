#pragma once
// "Ciągi numeracji dokumentów": the numbering series with their name, period
// of counting, number picture and print layout, and the counter rows of each
// series (streams): the last number overall, in a year and in a month. Lives
// for one modal run.
#include "core/controls/TSQLList.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDBNavigator;
class TRecordLinks;
class TSQLComboBox;
class TVLMDBGrid;

namespace db {
class GridModel;
class Query;
class Table;
}

class TfrmNbrStyl : public QDialog
{
    Q_OBJECT
public:
    // StreamMode values.
    static constexpr int smBrowse = 1;     // browsing
    static constexpr int smCounters = 2;   // the counters of the stream shown are being changed
    static constexpr int smNewStream = 3;  // a new stream is being entered
    static constexpr int smRefresh = 5;    // the display is being filled: counter edits are ignored

    // Opens the series on the program's connection (which must be open).
    explicit TfrmNbrStyl(QWidget* parent = nullptr);
    ~TfrmNbrStyl() override;

    // ---- data ----
    db::Table* TableNbrStyl = nullptr;   // NumeracjaStyl
    db::GridModel* NbrModel = nullptr;   // the grid's view of it
    db::Query* qrySelKey = nullptr;      // every counter row, by series, year, month
    TSQLList SQLListYear;                // years of a series
    TSQLList SQLListMonth;               // months of a series and year
    TSQLList SQLListNumbers;             // counters of a series, year and month

    // ---- controls (objectName = member name) ----
    TVLMDBGrid* DBGridNbr = nullptr;
    TDBNavigator* DBNavigatorNbrStyl = nullptr;
    QLineEdit* EditNAZWA = nullptr;
    QGroupBox* TypNumeracji = nullptr;       // " Okres numeracji "
    QButtonGroup* TypNumeracjiGroup = nullptr;   // ids 1, 2, 3 = BreakStyle
    QRadioButton* rbCiagly = nullptr;
    QRadioButton* rbRoczny = nullptr;
    QRadioButton* rbMiesieczny = nullptr;
    QLineEdit* EditNUMERPICTURE = nullptr;
    QToolButton* SpeedButton1 = nullptr;     // "..."
    TSQLComboBox* cboKsztaltDok = nullptr;
    QGroupBox* grpOstatniNumer = nullptr;    // " Ostatni numer "
    QLabel* lblTotal = nullptr;              // "ogólnie:"
    QLabel* lblYear = nullptr;               // "w roku:"
    QLabel* lblMonth = nullptr;              // "w miesiącu:"
    QSpinBox* edtTotal = nullptr;
    QComboBox* cboYear = nullptr;
    QSpinBox* edtYear = nullptr;
    QComboBox* cboMonth = nullptr;
    QSpinBox* edtMonth = nullptr;
    QLabel* lblStrumienie = nullptr;         // "Strumienie numeracji:"
    QPushButton* btnInsert = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPost = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;
    TRecordLinks* Links = nullptr;

    int StreamMode = smBrowse;

    // ---- internal steps ----
    void ShowStreams();
    void ShowCounters();
    void SetStreamMode(int mode);
    void StartNewStream();
    void UpdateCounters();
    // posted: set when it posted the series being inserted.
    void InsertStream(bool& posted);

    // ---- handlers ----
    void DataNbrStylStateChange();
    void DataNbrStylDataChange();
    void TypNumeracjiChange();
    void cboListPick(QComboBox* box);
    void editChange();
    void btnPostClick();
    void btnCancelClick();
    void btnInsertClick();
    void btnDelClick();
    void btnRefreshClick();
    void btnHelpClick();
    void SpeedButton1Click();
    void cboKsztaltDokListPick();

    // ---- the navigator's commands on the series ----
    void InsertSeries();
    void EditSeries();
    void PostSeries();
    void CancelSeries();
    void DeleteSeries();

    // ---- what is shown ----
    int CurrentSeries() const;        // 0 while a new series has no key yet
    int CurrentBreakStyle() const;    // 1, 2 or 3 (an empty period counts continuously)
    int ShownYear() const;            // 0 when the year box holds no number
    int ShownMonth() const;           // 1 unless the month box holds 1 to 12

public slots:
    void reject() override;

private:
    void BuildWindow();
    void HookTable();
    void FillMonths(const QString& keep);
    void UpdatePeriodVisibility();
    void UpdateGrid();
    void ShowBreakStyle();
    bool StreamExists(int series, int yearVal, int monthVal) const;
    void LockForStream(bool locked);

    bool m_saving = false;    // the save button is posting the series itself
    int m_shownSeries = -1;   // the series whose streams the boxes hold
};

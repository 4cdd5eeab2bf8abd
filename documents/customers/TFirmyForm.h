#pragma once
// The customer file "Kartoteka kontrahentów": the list of customers with the
// operator's marks, the record pages of the current customer, the search by
// code, NIP or symbol, the filter by activity and role, and the modal pick
// used by every window that needs a customer.
//
// Also here: the record links and the navigator that the record editors of
// the customer file and the goods catalogue share.
#include "core/DbUtil.h"
#include "core/operators/TOperForm.h"
#include "documents/RecordWindow.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TNumEditAlign;
class TVLMDBGrid;

namespace db {
class GridModel;
class Table;
}

// TOperForm::HasRight on the current rights, explaining a refusal.
bool CheckRight(const QString& code);

// Links the controls of a record editor to the fields of a table's current
// row: they show the row, and what the user types goes into the row. With
// AutoEdit typing in a browsed row starts editing it (the table's beforeEdit
// may refuse); without it the controls stay read-only until the row is edited.
class TRecordLinks : public QObject
{
    Q_OBJECT
public:
    explicit TRecordLinks(db::Table* table, QObject* parent = nullptr);

    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on);

    void Link(QLineEdit* edit, const QString& field, bool upperCase = false);
    void Link(QPlainTextEdit* memo, const QString& field);
    // A logical field, or a text flag when onText/offText are given ("T"/"F").
    void Link(QCheckBox* box, const QString& field, const QString& onText = {}, const QString& offText = {});
    // An editable combo box holding the field's text.
    void Link(QComboBox* combo, const QString& field);
    void Link(TNumEditAlign* edit, const QString& field);

    // Shows the current row in every linked control.
    void Load();
    // Writes into the row what the controls show and the row does not hold yet
    // (a number still being typed); only while the row is edited. A number
    // edit holding text that is no number stops it: the user is told and
    // db::Abort is thrown, so the post it belongs to does not happen.
    void Flush();
    // Controls enabled or not (while the data set works on many rows).
    void SetControlsEnabled(bool on);

private:
    enum Kind { LineEdit, Memo, Check, Combo, Number };
    struct LinkInfo
    {
        Kind kind;
        QWidget* widget;
        QString field;
        bool upper = false;
        QString onText, offText;
    };
    bool BeginChange();
    void UpdateReadOnly();
    void Changed(const LinkInfo& link);
    void Show(const LinkInfo& link);
    bool HasRow() const;
    // What a line edit's text puts into the field: an integer field takes the
    // number, or NULL when the text is blank.
    QVariant TextValue(const QString& field, const QString& text) const;

    db::Table* m_table;
    QList<LinkInfo> m_links;
    bool m_autoEdit = true;
    bool m_loading = false;
    bool m_writing = false;
};

// The buttons insert, delete, edit, post, cancel and refresh of a data set,
// enabled by its state. A button runs its handler when one is set, else the
// table's own operation; errors are shown, aborts stay silent.
class TDBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    explicit TDBNavigator(QWidget* parent = nullptr);
    void SetDataSet(db::Table* table);
    db::Table* DataSet() const { return m_table; }
    QToolButton* button(Button b) const { return m_buttons[b]; }
    void Click(Button b);
    std::function<void()> OnInsert, OnDelete, OnEdit, OnPost, OnCancel, OnRefresh;
    void UpdateButtons();

private:
    db::Table* m_table = nullptr;
    QToolButton* m_buttons[6] = {};
};

class TFirmyForm : public TRecordWindow
{
    Q_OBJECT
public:
    // The help page of the customer file (a topic of our own).
    static constexpr int kHelpContext = 20001;
    // Opens its tables on the program's connection (which must be open).
    explicit TFirmyForm(QWidget* parent = nullptr, Tables tables = Tables::OpenNow);
    ~TFirmyForm() override;

    // The program's customer file, made by the start-up on first use; null
    // before the start-up has made the main window.
    static TFirmyForm* Window();

    // ---- data sets read by other windows ----
    db::Table* FirmyDB = nullptr;      // customers, filtered by ApplyFilter
    db::Table* datblZnacz = nullptr;   // marks: (OperatorNo, Kod_Fi)
    db::GridModel* FirmyModel = nullptr;

    // ---- controls (objectName = member name) ----
    TVLMDBGrid* DBgrdCustomersList = nullptr;
    QLineEdit* EditSearch = nullptr;
    QLineEdit* DBEditKod = nullptr;
    QCheckBox* chkAktywny = nullptr;
    QComboBox* cboFiltr = nullptr;
    QCheckBox* chkSortujPoSymbolu = nullptr;
    QLineEdit* DBEditSymbol = nullptr;
    QPlainTextEdit* DBMemoNazwa = nullptr;
    QLineEdit* DBEditAdr_kod = nullptr;
    QLineEdit* DBEditAdr_poczta = nullptr;
    QLineEdit* DBEditAdr_skrytka = nullptr;
    QLineEdit* DBEditAdr_prefix = nullptr;
    QLineEdit* DBEditAdr_ulica = nullptr;
    QTabWidget* PageControl = nullptr;
    QLineEdit* DBEditVAT_NIP = nullptr;
    QCheckBox* DBCheckVAT_status = nullptr;
    QLineEdit* DBEditVAT_Regon = nullptr;
    QLineEdit* DBEditVAT_upowaz = nullptr;
    QCheckBox* DBCheckBlokada = nullptr;
    QLineEdit* DBEditBank_nazwa = nullptr;
    QLineEdit* DBEditBank_konto = nullptr;
    QCheckBox* DBCheckAktywny = nullptr;
    QLineEdit* DBEditKontakt_tel1 = nullptr;
    QLineEdit* DBEditKontakt_tel2 = nullptr;
    QLineEdit* DBEditKontakt_tel3 = nullptr;
    QLineEdit* DBEditKontakt_telk = nullptr;
    QLineEdit* DBEditKontakt_fax = nullptr;
    QLineEdit* DBEditKontakt_tlx = nullptr;
    QLineEdit* DBEditKontakt_email = nullptr;
    QLineEdit* DBEditKontakt_osoba = nullptr;
    QPlainTextEdit* DBMemoInfo = nullptr;
    QLabel* UserLabel_1 = nullptr;
    QLabel* UserLabel_2 = nullptr;
    QLineEdit* DBEditUser_1 = nullptr;
    QLineEdit* DBEditUser_2 = nullptr;
    TNumEditAlign* DBEditRabat = nullptr;
    QLineEdit* DBEditKod_FK = nullptr;
    QCheckBox* DBCheckOdbiorca = nullptr;
    QCheckBox* DBCheckDostawca = nullptr;
    TDBNavigator* DBNavigator = nullptr;
    QMenu* pmZnaczniki = nullptr;
    QAction* miZaznacz = nullptr;
    QAction* miWszystkie = nullptr;
    QAction* miOdwroc = nullptr;
    QAction* miWyczysc = nullptr;
    QAction* miNaklejki = nullptr;      // address labels: never visible
    TRecordLinks* Links = nullptr;

    // ---- interfaces ----
    // Sets FirmyDB's filter from chkAktywny and cboFiltr, keeping the current row.
    void ApplyFilter();
    // Shows the file modally to pick a customer, on kodFi when above 0.
    // mrUse when one was picked: it is then FirmyDB's current row.
    int PickCustomer(int kodFi);
    // PickCustomer with the filter set for the pick and "Wszyscy" again after
    // it: the picked customer's key, or 0 when none was picked.
    int PickFiltered(int filterIndex, int kodFi);
    // Another customer than kodFi holds the NIP in one of its spellings.
    static bool NipExists(const QString& nip, int kodFi);
    // Opens the marks and the customers (at creation and after a reopen).
    void OpenTables();
    // The menu entries "Odbiorcy", "Dostawcy", "Wszyscy": the filter, then shown.
    void ShowWithFilter(int filterIndex);
    // Enter in the search box.
    void Search(const QString& text);
    // The sort order of chkSortujPoSymbolu.
    void ApplySortOrder();

    // ---- marks of the logged-in operator ----
    bool IsMarked(int kodFi) const { return m_marks.contains(kodFi); }
    void MarkCurrent();      // "Zaznacz" / "Odznacz" and a click in the check-mark column
    void MarkAll();          // "Wszystkie"
    void InvertMarks();      // "Odwróć"
    void ClearMarks();       // "Wyczyść"
    // Opens the marks menu at the check-mark column, its first item named for the current row.
    void ShowMarksMenu();
    void UpdateMarksMenu();

    // ---- record commands (the navigator's buttons) ----
    bool InsertCustomer();
    bool EditCustomer();
    bool PostCustomer();
    bool CancelCustomer();
    bool DeleteCustomer();
    void RefreshCustomers();

    // Stored check boxes (group "Firmy").
    void RestoreStoredValues();
    void SaveStoredValues() override;

    static QString StoredSection() { return QStringLiteral("Firmy"); }

    // The printouts the printing layer hands in: the customer list behind
    // "&Drukuj" (enabled when set) and the address labels of the marks.
    static std::function<void(TFirmyForm&)> PrintList;
    static std::function<void(TFirmyForm&)> PrintLabels;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void HookTable();
    void FormActivate();
    bool PostEdits() override;
    void GridEnabledWhileEditing();
    void UseClicked();
    void ReloadMarks();
    void RepaintMarks();
    int CurrentKod() const;
    int OperatorNo() const;

    QSet<int> m_marks;
    bool m_nipChecked = false;     // the NIP question was asked for the coming post
    bool m_deleteChecked = false;  // the questions were asked for the coming delete
    TPendingWrite m_keyWrite{this};   // key allocation or delete with its marks
};

// The customer file of the program (null until the start-up creates it).
extern TFirmyForm* FirmyForm;

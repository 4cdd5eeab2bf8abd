#pragma once
// The main window: menu and button bar through which every top-level window
// opens, the logged-in operator's rights, the printer choice, the hooks around
// a backup, restore or rebuild, and the backup reminder on closing.
#include "core/operators/TOperForm.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QPrinter;
class QToolButton;
class TAboutDialogVLM;
class TBackUp32;
class TTipDialogVLM;

namespace db {
class Database;
class Table;
}

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // The connection must be open on the data folder (the start-up opens it).
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- read by other windows ----
    db::Database& Database() const;
    QAction* PreviewOn = nullptr;         // checked: printouts open the preview
    db::Table* datblOPERATOR = nullptr;   // operator table of the login and the operator editor
    QString DataPath;                     // the data folder, with a trailing separator
    TRights Rights = QStringLiteral("/"); // nothing is granted until the first activation says so
    int UserNo = 0;
    QString IniName;
    QString RegistryKey;
    bool ShowTipAtStartup = true;
    TTipDialogVLM* TipDialogVLM1 = nullptr;
    TAboutDialogVLM* AboutDialogVLM1 = nullptr;
    // Set when the last backup run succeeded; AfterBackUp stamps "LastBackup"
    // and clears it (also the component's flag).
    bool BackUpSucceeded = false;
    // The backup component: data folder and settings files into "Kopia QWIL z dnia yy mm dd.bck".
    TBackUp32* BackUp321 = nullptr;

    // ---- menu entries opened by other windows ----
    // Entry names: NewDocument, NewTransfer, DocumentList, TransferList, CashDesk,
    // Goods, Currencies, Rebuild, Backup, BackupDelete, Settings, Layouts,
    // Numbering, Operators, Tools, TipOfTheDay, About. Each stays disabled until
    // its action is set (the main window sets TipOfTheDay, About, Backup and
    // BackupDelete itself); a
    // right guarding the entry is tested before the action runs.
    void setAction(const QString& entryName, std::function<void()> action);
    // "Odbiorcy", "Dostawcy", "Wszyscy": the action gets the customer filter 1, 2 or 0.
    void setCustomerAction(std::function<void(int filterIndex)> action);
    bool isEntryEnabled(const QString& entryName) const;
    // Runs an entry as its menu item does (right test first); false when it
    // is disabled or the right was refused.
    bool runEntry(const QString& entryName);
    static QStringList EntryNames();
    // The right code guarding an entry, empty when none.
    static QString EntryRight(const QString& entryName);

    // ---- first activation ----
    // Later steps of the first activation, each set by the window that owns it.
    // UpgradeTables and StructureCheck return false when the program must end
    // (after reporting why); Login returns false on Cancel and otherwise leaves
    // the operator's row current in the table it is given.
    std::function<bool()> UpgradeTables;
    std::function<bool(db::Table& operators)> Login;
    std::function<bool()> StructureCheck;
    // Runs once: at the first activation, or on the first show at the latest.
    void FirstActivation();
    bool FirstActivationDone() const { return m_firstActivationDone; }
    // True once the program has been told to end (cancelled login, failed upgrade).
    bool Terminated() const { return m_terminated; }

    // ---- printer ----
    // Runs the printer set-up with the current printer's name (the PDF file
    // printer's included) and gives the chosen one; false when cancelled.
    // Replaceable so that the choice can be made without a dialog.
    std::function<bool(QString& printer)> PrinterDialog;
    // "Ustawienia drukarki...": true when confirmed.
    bool ChoosePrinter();

    // ---- backup, restore, rebuild ----
    // Closes every data set and the connection; false (closing nothing) while
    // a data set holds changes not yet saved.
    bool BeforeBackUp();
    // True while a table of the connection is being edited or inserted into.
    static bool RecordBeingEdited(db::Database& database);
    // The folders a backup asks for: "data" and "prog", each with a trailing separator.
    QString BackUpPathName(const QString& name) const;
    // Reconnects to the data folder (read again from the INI file), lets every
    // long-lived window reopen its data sets, and stamps "LastBackup" after a
    // successful backup. A settings file restored in between keeps the later
    // "LastBackup" of its own and the one known at BeforeBackUp.
    void AfterBackUp();
    // Opens the data folder again (read again from the INI file) and lets
    // every long-lived window reopen its data sets. A failure is told over
    // `asker` with "Ponów" and "Anuluj"; false when the data stay closed.
    bool OpenDataAgain(QWidget* asker);
    // True when the data are open, else OpenDataAgain: a window that needs
    // the data calls it before it uses them.
    bool EnsureDataOpen(QWidget* asker);
    static QString ReopenFailedText(const QString& reason);
    // False for the entries that work without the data (rebuild, backup,
    // tip of the day, about box).
    static bool EntryNeedsData(const QString& entryName);

    // ---- closing ----
    // Asks for a backup when the last one is more than two days old; true when
    // the window may close.
    bool CloseQuery();
    static QString BackupReminderText();

    // ---- shared routines ----
    // Check digits, bank number and the rest of an account number for the transfer forms.
    static void SplitAccountNumber(const QString& account, QString& checkDigits, QString& bankNumber,
                                   QString& rest);

    // Application tooltips on or off, and the short pause before one shows.
    static void SetApplicationHints(bool on);
    static bool ApplicationHints();
    static constexpr int HintPauseMs = 200;

    // The about box's description line: what the program does and who holds the licence.
    static QString AboutDescription();

    static QString ApplicationTitle() { return QStringLiteral("Quillmere Faktur"); }
    static QString BaseCaption() { return QStringLiteral("Quillmere faktur"); }

signals:
    // The window has closed for good (closing it ends the program).
    void closed();
    // The program must end now, with no question asked.
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void BuildButtonBar();
    void BuildDialogs();
    QAction* AddEntry(QMenu* menu, const QString& entryName, const QString& caption, const QString& prefix);
    QToolButton* AddButton(const QString& name, const QString& caption, const QString& hint, int icon);
    void Terminate();
    void OnReopened();
    void SetStayOnTop(bool on);
    void SaveOnClose();

    struct Entry
    {
        QList<QAction*> actions;
        QList<QWidget*> buttons;
        std::function<void()> run;
    };
    QHash<QString, Entry> m_entries;
    std::function<void(int)> m_customerAction;
    QAction* m_hintsAction = nullptr;
    QAction* m_stayOnTopAction = nullptr;
    QWidget* m_buttonPanel = nullptr;
    bool m_firstActivationDone = false;
    bool m_firstActivationQueued = false;
    bool m_terminated = false;
    bool m_lastRunBackedUp = false;
    // "LastBackup" as it stood when the data was closed for a backup or restore.
    std::optional<double> m_lastBackupBefore;
};

// The program's main window (null before the start-up creates it).
extern TMainForm* MainForm;

#pragma once
// The rebuild window ("Indeksowanie baz danych"): from the menu in its normal
// mode, and at start-up in its forced mode when the data file has an older
// structure (the structure is then upgraded first, and the program cannot go
// on without it).
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TMainForm;
class TReindexTables;
class TWin95Gauge;

class TReindexForm : public QDialog
{
    Q_OBJECT
public:
    explicit TReindexForm(QWidget* parent = nullptr);

    bool Forced = false;

    QFrame* Panel1 = nullptr;
    QLabel* lblStart = nullptr;
    QLabel* lblDescription = nullptr;
    TWin95Gauge* Gauge = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnWykonaj = nullptr;
    QPushButton* btnZamknij = nullptr;
    TReindexTables* ReindexTables1 = nullptr;

    // "&Wykonaj": closes the connection, rebuilds its data file, reconnects,
    // reports and closes the window.
    void Wykonaj();
    // True when the window ended a forced run without the upgrade: the program must end.
    bool ProgramMustEnd() const { return m_mustEnd; }

    // Shows the window modally; false when the program must end.
    static bool Run(QWidget* parent, bool forced);

    static QString SuccessText();
    static QString ForcedCloseText();
    // The refusal while a record is being edited.
    static QString EditingText();

protected:
    void reject() override;

private:
    void OnStart();
    void OnChange();
    void OnEnd();

    bool m_running = false;
    bool m_ran = false;
    bool m_mustEnd = false;
};

// What killed runs left behind, removed at start-up before the data file is
// opened: the rebuild's copy beside the data file (only while no other
// program holds the file) and the backup's and restore's staging copies.
void RemoveWorkLeftovers(const QString& dataFolder, const QString& progFolder);

// The start-up's hooks and the menu entry: the transfer table's upgrade, the
// structure check with the forced rebuild, and "&Indeksowanie baz...".
void InstallDatabaseMaintenance(TMainForm& form);

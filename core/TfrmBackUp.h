#pragma once
// "Kopia zapasowa": makes a backup of the data and settings into the backup
// folder, or restores one chosen by its date. The work is the engine's; the
// window gathers the choices, shows progress and reports the outcome.
#include <QDialog>
#include <QString>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TBackUp32;
class TRadioGroup;
namespace ui {
class WaitCursor;
}

class TfrmBackUp : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackUp(TBackUp32& component, QWidget* parent = nullptr);
    ~TfrmBackUp() override;

    TRadioGroup* rdgActionType = nullptr;
    TRadioGroup* rdgMediaType = nullptr;
    TRadioGroup* rdgPackType = nullptr;
    QGroupBox* rdgDisk = nullptr;   // no diskette drives here: always hidden
    QPushButton* btnDo = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The status bar's panels: 0 what is happening, 1 the file counter.
    QString Panel(int index) const;

    void rdgActionTypeClick();
    void btnDoClick();
    void DoBackup();
    void DoRestore();
    // Chooses an archive of `dest` and copies it into `work`; `name` comes in
    // as the archive names' beginning and goes out as the chosen file's name.
    bool FetchArchive(const QString& work, const QString& dest, QString& name);

protected:
    // Escape and the title bar's close wait until a run has ended.
    void reject() override;

private:
    void SetPanel(int index, const QString& text);
    void SetBusy(bool busy);
    void CleanUp();
    void After(bool succes);
    void ShowProgress(int index, int total);

    TBackUp32& m_component;
    QLabel* m_panels[2] = {nullptr, nullptr};
    std::unique_ptr<ui::WaitCursor> m_wait;
};

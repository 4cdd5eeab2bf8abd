#pragma once
// "Kopia zapasowa": makes a backup of the data and settings into the backup
// folder, or restores one chosen by its date. The work is the engine's; the
// window gathers the choices, shows progress and reports the outcome.
#include "core/backup/DiskSpan.h"

#include <QDialog>
#include <QString>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TBackUp32;
class TRadioGroup;
namespace backup {
class BackUpEngine;
}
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
    QGroupBox* rdgDisk = nullptr;   // the removable drives, shown for the "Dyskietce" medium
    QPushButton* btnDo = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The status bar's panels: 0 what is happening, 1 the file counter.
    QString Panel(int index) const;

    void rdgActionTypeClick();
    void rdgMediaTypeClick();
    // Offers the mounted removable drives in rdgDisk, the first one chosen.
    void FillDriveList();
    // The mount folder of the drive chosen in rdgDisk, or an empty text.
    QString SelectedDrive() const;
    void btnDoClick();
    void DoBackup();
    void DoRestore();
    // Chooses an archive of `dest` (of the chosen drive for the "Dyskietki"
    // medium) and copies it, or joins it from the media, into `work`; `name`
    // comes in as the archive names' beginning and goes out as the chosen
    // file's name.
    bool FetchArchive(const QString& work, const QString& dest, QString& name);
    // "Wybór dyskietki": which of several drives holds the medium `text` asks
    // for; the index into `drives`, or -1 when cancelled.
    static int ChooseDrive(const QString& text, const QList<backup::Drive>& drives, QWidget* parent = nullptr);

protected:
    // Escape and the title bar's close wait until a run has ended.
    void reject() override;

private:
    void SetPanel(int index, const QString& text);
    void SetBusy(bool busy);
    void CleanUp();
    void After(bool succes);
    void ShowProgress(int index, int total);
    bool OnMedia() const;
    // False, after telling the user, when a removable medium is chosen but no
    // drive is mounted.
    bool DriveChosen();
    bool DataClosed(const QString& refusal);
    backup::BackUpEngine WindowEngine();
    // The questions of a copy over media put to the user in boxes, or to the
    // component's OnDiskFull and OnDiskError.
    backup::SpanUser MediaUser();

    TBackUp32& m_component;
    QLabel* m_panels[2] = {nullptr, nullptr};
    QButtonGroup* m_driveButtons = nullptr;
    QList<backup::Drive> m_drives;
    std::unique_ptr<ui::WaitCursor> m_wait;
};

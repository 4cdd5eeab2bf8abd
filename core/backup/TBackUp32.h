#pragma once
// The backup component the main window holds: what to back up (masks with
// the folder macros "%data%" and "%prog%"), the archive's name and folder,
// and the events through which its owner allows a run, names the folders
// and learns how a run ended. Execute opens the backup window.
#include "core/backup/BackUpEngine.h"
#include "core/backup/RemovableDrives.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class TBackUp32 : public QObject
{
    Q_OBJECT
public:
    explicit TBackUp32(QObject* parent = nullptr);

    QString BackUpExt() const { return m_ext; }
    void SetBackUpExt(const QString& ext);   // empty stores "bck"
    QString BackUpName;
    QString DestDir() const { return m_destDir; }
    void SetDestDir(const QString& dir);     // a separator added when missing
    QStringList FileNames() const { return m_fileNames; }
    void SetFileNames(const QStringList& masks) { m_fileNames = masks; }
    QString PackedFileInfo;                  // set by the owner; not stored in the archive
    // Where the runs keep their work; they use a private temporary folder
    // below it (the system's when empty).
    QString WorkDir() const { return m_workDir; }
    void SetWorkDir(const QString& dir);
    // The settings file whose data folder keys a restore keeps.
    QString SettingsFile;

    // Cleared when a backup run starts, set when it succeeds.
    bool BackUpSucceeded = false;

    // Sender is the backup window.
    std::function<void(QObject* sender, bool& allow)> OnBeforeBackUp;
    std::function<void(QObject* sender, QString& path)> OnGetPath;
    std::function<void(QObject* sender, bool succes)> OnAfterBackUp;
    // A restore that failed and could not be put back: it waits for the next
    // start, and the data must stay closed until then. Fired in place of
    // OnAfterBackUp, after the user has been told; the owner ends the program.
    std::function<void(QObject* sender)> OnRestorePending;
    // A removable drive with too little room: allow comes in true; true tests
    // the drive again, false gives the copy up. Without it the user is asked.
    std::function<void(QObject* sender, bool& allow)> OnDiskFull;
    // A drive whose free space cannot be read ends the copy; without it the
    // user is told in a box.
    std::function<void(QObject* sender)> OnDiskError;

    // The removable drives offered as "Dyskietce": the machine's own, or
    // stand-ins a test sets.
    backup::DriveSystem Drives = backup::DriveSystem::Real();

    // Tests make a named step of a run fail by throwing from here.
    std::function<void(const char* step)> StepHook;

    // Opens the backup window modally.
    void Execute(QWidget* parent = nullptr);

    // An engine configured from the component, asking OnGetPath with `sender`.
    backup::BackUpEngine MakeEngine(QObject* sender) const;

private:
    QString m_ext = QStringLiteral("bck");
    QString m_destDir;
    QString m_workDir;
    QStringList m_fileNames;
};

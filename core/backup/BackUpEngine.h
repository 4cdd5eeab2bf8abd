#pragma once
// The backup and restore runs without a window: which files to take, the
// archive written under a temporary name and renamed into place, and the
// staged restore that checks everything before it changes a file.
#include "core/backup/BackUpArchive.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace backup {

struct FoundFile
{
    QString Path;     // full name
    QString Folder;   // "%data%" for a mask with a macro, else the folder with a trailing "\"
    QString Name;
};

class BackUpEngine
{
public:
    QStringList FileNames;        // masks, e.g. "%data%*.*", "%prog%*.ini"
    QString BackUpName;
    QString BackUpExt = QStringLiteral("bck");
    QString DestDir;
    // The folder behind a macro name ("data", "prog"); empty when unknown.
    std::function<QString(const QString& macro)> GetPath;
    // Status line, file counter and a chance for the window to paint.
    std::function<void(const QString&)> Status;
    std::function<void(int index, int total)> Progress;
    std::function<void()> ProcessEvents;
    // Tests make a step fail by throwing from here; the names are the steps.
    std::function<void(const char* step)> StepHook;
    // Told what was done with a restore that an earlier run left unfinished.
    std::function<void(const QString&)> Notice;
    // The program's settings file: restored over it, it keeps its [Database]
    // "Data_path" and "Backup_path".
    QString SettingsFile;
    // Where the runs stage their copies (the system's temporary folder when empty).
    QString StagingRoot;
    // Free bytes of a folder's disk; tests inject it.
    std::function<qint64(const QString& folder)> FreeSpace;

    // BackUpName + " z dnia yy mm dd." + BackUpExt
    QString ArchiveName(const QDate& day) const;

    // The folder with its trailing separator, and the mask's file part.
    QList<FoundFile> CollectFiles() const;

    // Writes the archive into DestDir; returns its full name, or an empty text
    // when no file was found. Throws BackUpError.
    QString Backup(int packType, const QDateTime& created);

    // The archive's files, checked and unpacked in a private folder, then put
    // in place all or none. Every way of bringing an archive in ends here.
    // Throws BackUpError and changes no file. True when the archive carried
    // checksums and they held; false for an archive of an older version,
    // which has none to check.
    bool Restore(const QString& archivePath);

    // Whether a name read from an archive may become a file of that macro's folder.
    bool AcceptableName(const QString& folder, const QString& name) const;

private:
    void Step(const char* name) const
    {
        if (StepHook)
            StepHook(name);
    }
    QString ExpandMacro(const QString& macro) const;
    struct Need
    {
        QString folder;
        qint64 bytes = 0;
    };
    // BackUpError "Brak miejsca na dysku" when a folder's disk cannot take what it must.
    void CheckSpace(const QList<Need>& needs) const;
    bool IsOwnArchive(const QString& folder, const QString& name) const;
    void Tick() const
    {
        if (ProcessEvents)
            ProcessEvents();
    }
};

// A consistent copy of a data file that may be open and written elsewhere.
void SnapshotDataFile(const QString& source, const QString& dest);

} // namespace backup

#pragma once
// Used only inside core/backup/.
// The copies the backup and restore runs keep while they work: a private
// folder (only the user can read it) and files written beside their final
// name, each locked while a run uses it.
#include "platform/files/OpenFolder.h"
#include "platform/files/WorkFiles.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"

#include <QString>

namespace backup {

// Every step a run or a recovery takes on the file system passes here first.
using db::FileStep;
using db::FileStepHook;

// A folder "qwil-kopia-XXXXXX" below `root`, mode 0700, locked until it is
// removed with everything in it by the destructor; the folder under its
// name is the one locked. Throws BackUpError.
class StagingFolder
{
public:
    explicit StagingFolder(const QString& root);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const;
    // A new folder `name` in it, mode 0700, made here and nowhere else: one
    // already there is refused. Throws BackUpError with the system's reason.
    void makeFolder(const QString& name) const;

private:
    QString m_path;
    int m_lock = -1;
};

// A file written as ".qwil-tmp-XXXXXX" in its target's folder and renamed
// over it by commit(); removed when it is neither committed nor kept. The
// name never grows with the target's, so a target of the longest name the
// system allows still gets one. Locked while this object holds it. Throws
// BackUpError.
class TempBeside
{
public:
    explicit TempBeside(const QString& target);
    ~TempBeside();
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    int handle() const { return m_fd; }
    QString path() const { return m_path; }
    QString target() const { return m_target; }
    // Writes all bytes; false on a short write.
    bool write(const char* data, qint64 size);
    // Flushed to the disk and renamed over the target; false when it failed
    // (the temporary file is then removed).
    bool commit();
    // Flushed to the disk and kept under its temporary name, still locked
    // until this object goes; false when it could not be flushed.
    bool keep();

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_kept = false;
};

// Flushes a folder's entries (renames, new names) to the disk.
void SyncFolder(const QString& folder);

using db::IsWorkFile;
using db::LegacyDataTurnName;
using db::RestoreJournalName;

} // namespace backup

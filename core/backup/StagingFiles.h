#pragma once
// Used only inside core/backup/.
// The copies the backup and restore runs keep while they work: a private
// folder (only the user can read it) and files written beside their final
// name, each locked while a run uses it.
#include <QString>

namespace backup {

// A folder "qwil-kopia-XXXXXX" below `root`, mode 0700, locked until it is
// removed with everything in it by the destructor. Throws BackUpError.
class StagingFolder
{
public:
    explicit StagingFolder(const QString& root);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
    int m_lock = -1;
};

// A file written as "<target>.qwil-tmp-XXXXXX" beside its target and renamed
// over it by commit(); removed when it is not committed. Throws BackUpError.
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

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
};

// True for the names of the program's own work files in a data folder: the
// data file's journals, the rebuild's copy and the runs' temporary files.
// A backup never stores them and a restore never puts them back.
bool IsWorkFile(const QString& name);

} // namespace backup

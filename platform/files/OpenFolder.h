#pragma once
// A folder opened once, and every step taken in it by one plain name: no
// link and no ".." can lead a step elsewhere, whatever a name read from a
// file says. The restore of a backup and its recovery work only through it.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace db {

class OpenFolder
{
public:
    OpenFolder() = default;
    // Opens `path` (links in the path itself are followed: it is the folder
    // the settings name). isOpen() is false on a failure, with errno set.
    explicit OpenFolder(const QString& path);
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString path() const { return m_path; }
    // For messages: the folder as the settings name it.
    QString filePath(const QString& name) const;
    // The folder's real path, read from the folder opened, without a link on
    // the way: the engine opens files by path, and refuses any link in one.
    QString realPath() const { return m_real; }
    QString enginePath(const QString& name) const;
    // The file system gives each name of a file a number of its own (FUSE
    // mounts may): there a file's number does not tell its names apart.
    bool numbersNamesApart() const { return m_namesApart; }
    // The same folder as `other` (the data folder may be the program's).
    bool sameAs(const OpenFolder& other) const;

    // The name itself, never what a link points to, as the file system holds
    // it now; false with errno set.
    bool stat(const QString& name, struct stat* st) const;

    // Whether two looks in this folder are at one file: the same device and
    // number, and nothing else. Where a mount numbers each name apart, two
    // names of one file are never proven one: nothing may act on a guess.
    bool sameFile(const struct stat& a, const struct stat& b) const;
    // Whether `name` is now the very file `fd` has open. False with errno 0
    // where it is another file, with errno set where a look failed.
    bool names(const QString& name, int fd) const;

    // What a look at a name finds: a file under it, none (ENOENT and
    // nothing else), or not known, with errno telling why. A look that
    // fails is a failed call, never an answer.
    enum class Look { There, Absent, Unknown };
    Look look(const QString& name) const;

    // Opens a file by its name, never through a link; -1 with errno set.
    int open(const QString& name, int flags, mode_t mode = 0600) const;
    // A new work file named `mark` and six random letters, for reading and
    // writing, readable by its owner only; its name in `*name`. -1 with
    // errno set.
    int createWorkFile(const QString& mark, QString* name) const;
    // Opens a plain file to read, never through a link and never waiting on
    // whatever stands under its name. On -1: `*foreign` says why what is
    // there is no plain file of at most `limit` bytes; `*unreadable` is the
    // errno of a look or an opening that failed (what is there may be the
    // program's own file); both empty when there is none.
    int openPlainFile(const QString& name, qint64 limit, QString* foreign, int* unreadable) const;
    bool rename(const QString& from, const QString& to) const;
    // A second name `to` for `from`, never given over another file.
    bool link(const QString& from, const QString& to) const;
    // True when the name is gone (also when it never was).
    bool remove(const QString& name) const;
    // The folder's entries (renames, new names) flushed to the disk.
    bool sync() const;
    // Whether every name of the file `st` describes lies in this folder:
    // then nothing done to it reaches a file elsewhere. Unknown with errno
    // set where the folder could not be read whole.
    enum class Names { AllHere, Elsewhere, Unknown };
    Names namesOf(const struct stat& st) const;
    // flock on the folder itself; false with errno set.
    bool lock(int operation) const;

    enum class Written { Yes, NameTaken, No };
    // Writes `bytes` under `name` whole or not at all: into a temporary file
    // beside it, flushed, then renamed over it; with `onlyWhereNone` put
    // there only while no file has the name (NameTaken when one has; never
    // over it). Where the file system has neither an exclusive rename nor
    // hard links, such a file is made under its name at once, as nothing
    // can have been replaced before it. Whoever reads what is written takes
    // a lock first that the writer holds (the restore's lock file). On No,
    // errno tells why, and the name still has its old file, unless the call
    // that failed was the one that gives it: a caller to whom that matters
    // reads the name back.
    Written writeWhole(const QString& name, const QByteArray& bytes, bool onlyWhereNone = false) const;

private:
    Written writeInPlace(const QString& name, const QByteArray& bytes) const;

    QString m_path;
    QString m_real;
    int m_fd = -1;
    bool m_namesApart = false;
};

} // namespace db

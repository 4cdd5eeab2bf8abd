#pragma once
// A folder opened once, and every step taken in it by one plain name: no
// link and no ".." can lead a step elsewhere, whatever a name read from a
// file says. The restore of a backup and its recovery work only through it.
#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

namespace db {

// Every step on the file system (a file made, written, flushed, linked,
// renamed or removed, a folder flushed) passes here first, so that a test
// can stop the program at each in turn.
extern std::function<void()> FileStepHook;
inline void FileStep()
{
    if (FileStepHook)
        FileStepHook();
}

// Lets a test make one kind of call fail: given the call's name ("read",
// "renameat2", "link", "unlink", "write", "fsync", ...), it returns the error
// number to fail with, or 0 to let the call run.
extern std::function<int(const char* call)> FileFaultHook;

// Fails the call with the test's error number; false when it may run.
bool Faulted(const char* call);

// What the system said, as the user reads it ("brak miejsca na dysku").
QString SystemReason(int error);

// One name of a file within its folder: not empty, no separator, no NUL,
// not "." or "..", within the length the system allows.
bool IsPlainName(const QString& name);

// Whether two looks are at one file under two names. Some file systems
// (FUSE mounts among them) give each name a number of its own: there the
// times the system sets on every new name, the size and the count of names
// tell.
bool SameFile(const struct stat& a, const struct stat& b);

// fstat, with what the file system holds now rather than what the system
// keeps of it (a network or FUSE mount may keep a count of names for a while).
bool StatNow(int fd, struct stat* st);

// What a file is, for a refusal ("dowiązanie symboliczne"); empty for a
// plain file.
QString KindOf(mode_t mode);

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
    // For messages, and for the engine, which opens files by path.
    QString filePath(const QString& name) const;
    // The same folder as `other` (the data folder may be the program's).
    bool sameAs(const OpenFolder& other) const;

    // The name itself, never what a link points to, as the file system holds
    // it now; false with errno set.
    bool stat(const QString& name, struct stat* st) const;
    bool exists(const QString& name) const;
    // Opens a file by its name, never through a link; -1 with errno set.
    int open(const QString& name, int flags, mode_t mode = 0600) const;
    // A new work file named `mark` and six random letters, for reading and
    // writing, readable by its owner only; its name in `*name`. -1 with
    // errno set.
    int createWorkFile(const QString& mark, QString* name) const;
    // Opens a plain file to read, never through a link and never waiting on
    // whatever stands under its name. -1 with `why` empty when there is none;
    // -1 with `why` set when what is there is no plain file of at most `limit`
    // bytes or cannot be read.
    int openPlainFile(const QString& name, qint64 limit, QString* why) const;
    bool rename(const QString& from, const QString& to) const;
    // A second name `to` for `from`, never given over another file.
    bool link(const QString& from, const QString& to) const;
    // True when the name is gone (also when it never was).
    bool remove(const QString& name) const;
    // The folder's entries (renames, new names) flushed to the disk.
    bool sync() const;
    // Whether every name of the file `st` describes lies in this folder:
    // then nothing done to it reaches a file elsewhere.
    bool holdsAllNamesOf(const struct stat& st) const;
    // flock on the folder itself; false with errno set.
    bool lock(int operation) const;

    enum class Written { Yes, Taken, No };
    // Writes `bytes` under `name` whole or not at all: into a temporary file
    // beside it, locked before anything can read it, flushed, then renamed
    // over it; with `onlyWhereNone` put there only while no file has the
    // name (Taken when one has; never over it). Where the file system has
    // neither an exclusive rename nor hard links, such a file is made
    // under its name at once, as nothing can have been replaced before it.
    // The lock goes with the file into `*lock`; the one held before is
    // released only once the new file is in place. On No, errno tells why.
    Written writeWhole(const QString& name, const QByteArray& bytes, int* lock, bool onlyWhereNone = false) const;

private:
    QString m_path;
    int m_fd = -1;
};

// Reads an open file whole, at most `limit` bytes and one more (so that a
// larger one shows); false with errno set when a read failed.
bool ReadWhole(int fd, qint64 limit, QByteArray* bytes);

// Writes all bytes; false with errno set (ENOSPC for a write that wrote nothing).
bool WriteAll(int fd, const char* data, qint64 size);

// A folder's path with links resolved, or cleaned where it does not exist.
QString RealFolder(const QString& folder);

// A file descriptor closed with its scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor();
    // Hands the descriptor over; this one closes nothing then.
    int release();
};

} // namespace db

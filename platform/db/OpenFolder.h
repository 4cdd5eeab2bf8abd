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

// fstat, with what the file system holds now rather than what the system
// keeps of it (a network or FUSE mount may keep a count of names for a while).
bool StatNow(int fd, struct stat* st);

// A path as the user reads it in a message.
QString ShownPath(const QString& path);

// flock, which a test can make fail as "flock"; false with errno set.
bool LockFile(int fd, int operation);

// Whether `fd`'s file is the one the engine holds locked for writing: what
// it writes then goes into that file and no other. False with errno set
// where the system cannot tell.
bool HeldByTheEngine(int fd, bool* held);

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
    // number. Only on a mount that numbers each name apart, and only where
    // `guess` says that the answer never lets anything be written into the
    // file, the size, the times and the count of names stand in for them.
    enum class Guess { Never, Allowed };
    bool sameFile(const struct stat& a, const struct stat& b, Guess guess) const;
    // Whether `name` is still the file `fd` holds.
    bool holds(const QString& name, int fd, Guess guess) const;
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
    // The lock goes with the file into `*lock`, held on a descriptor of the
    // file under the name (a mount may give a new name a file of its own);
    // the one held before is released only once the new file is in place.
    // Taken too when another program's file or lock is under the name just
    // after. On No, errno tells why.
    Written writeWhole(const QString& name, const QByteArray& bytes, int* lock, bool onlyWhereNone = false) const;

private:
    // The lock that others look for, on a descriptor of the file under
    // `name`, which `fd` wrote with `bytes`: `fd` itself where it is that
    // file, else one opened under the name. -1 with errno set: EEXIST where
    // another file is under the name, EWOULDBLOCK where another holds it.
    int lockUnderName(const QString& name, int fd, const QByteArray& bytes) const;
    Written writeInPlace(const QString& name, const QByteArray& bytes, int* lock) const;

    QString m_path;
    QString m_real;
    int m_fd = -1;
    bool m_namesApart = false;
};

// Lets a test take a folder's file system for one that numbers each name apart.
extern std::function<bool(const QString& folder)> NamesApartHook;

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

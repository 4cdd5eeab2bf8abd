/*
 * Wraps one folder descriptor so that steps by name go through openat, renameat, linkat, unlinkat
 * and statx relative to it, with each name checked to be a single entry and links never followed.
 * Test hooks sit on the same path: FileStep runs before each changing step, and Faulted can
 * replace a call's outcome with a chosen errno. writeWhole creates a locked work file, writes and
 * flushes it, and moves it under the name by rename, exclusive rename or link; it then flushes the
 * folder and takes the lock on whatever file the name now leads to through lockUnderName, with
 * writeInPlace as its fallback. Free helpers turn errno into user text and read or write whole
 * buffers.
 */
#include "platform/db/OpenFolder.h"

#include "platform/db/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <climits>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace db {

namespace {
// Compared with the f_type that fstatfs reports for the opened folder, to set m_namesApart.
constexpr long kFuseMagic = 0x65735546;
}

std::function<void()> FileStepHook;
std::function<int(const char*)> FileFaultHook;
std::function<bool(const QString&)> NamesApartHook;

// Only a set hook can fail a call. A nonzero result is stored in errno, so the caller reports it
// as if the system call had failed; 0 lets the real call run.
bool Faulted(const char* call)
{
    if (!FileFaultHook)
        return false;
    const int error = FileFaultHook(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// Several errno values share one text (ENOSPC and EDQUOT both read as no room on the disk); any
// value not listed is shown with its number.
QString SystemReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("brak miejsca na dysku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case EISDIR:
        return QStringLiteral("w tym miejscu jest folder");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest zajęty");
    case ENOENT:
        return QStringLiteral("nie ma takiego pliku ani folderu");
    case ENOTDIR:
        return QStringLiteral("w ścieżce jest plik zamiast folderu");
    case ELOOP:
        return QStringLiteral("w tym miejscu jest dowiązanie symboliczne");
    case ENAMETOOLONG:
        return QStringLiteral("za długa nazwa pliku");
    case EMLINK:
        return QStringLiteral("plik ma za dużo nazw");
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
        return QStringLiteral("system plików nie pozwala na tę operację");
    case EAGAIN:
        return QStringLiteral("plik jest zablokowany przez inny program");
    case ENOLCK:
        return QStringLiteral("system plików nie pozwala zablokować pliku");
    default:
        return QStringLiteral("błąd systemu nr %1").arg(error);
    }
}

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return false;
    // The limit is on the encoded bytes, not on characters: where the locale encodes names as
    // UTF-8, 200 Polish letters of two bytes each make 400 bytes and exceed the usual NAME_MAX of
    // 255.
    return QFile::encodeName(name).size() <= NAME_MAX;
}

namespace {

bool StatxAt(int dirfd, const char* name, int flags, struct stat* st)
{
    struct statx x;
    // AT_STATX_FORCE_SYNC asks a network or FUSE file system for current attributes rather than
    // cached ones. The result is copied field by field into a zeroed struct stat, so callers
    // compare device, inode, link count, size and times as they would with fstat.
    if (::statx(dirfd, name, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &x) != 0)
        return false;
    *st = {};
    // statx gives the device as major and minor numbers; makedev joins them back into one st_dev
    // value.
    st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    st->st_ino = x.stx_ino;
    st->st_mode = x.stx_mode;
    st->st_nlink = x.stx_nlink;
    st->st_uid = x.stx_uid;
    st->st_gid = x.stx_gid;
    st->st_size = off_t(x.stx_size);
    st->st_mtim = {time_t(x.stx_mtime.tv_sec), long(x.stx_mtime.tv_nsec)};
    st->st_ctim = {time_t(x.stx_ctime.tv_sec), long(x.stx_ctime.tv_nsec)};
    st->st_atim = {time_t(x.stx_atime.tv_sec), long(x.stx_atime.tv_nsec)};
    return true;
}

} // namespace

// An empty path with AT_EMPTY_PATH makes statx describe fd itself, whatever kind of file it is.
bool StatNow(int fd, struct stat* st) { return StatxAt(fd, "", AT_EMPTY_PATH, st); }

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

bool LockFile(int fd, int operation) { return !Faulted("flock") && ::flock(fd, operation) == 0; }

bool HeldByTheEngine(int fd, bool* held)
{
    // The engine's write lock on a file it is writing covers its shared
    // range (from 2**30 + 2, 510 bytes). Asked on a lock of this open file
    // alone, the system names the process whose lock stands in the way even
    // when it is this one.
    struct flock want = {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    want.l_start = 0x40000002;
    want.l_len = 510;
    // want starts zeroed because F_OFD_GETLK requires l_pid to be 0. When no lock conflicts, the
    // call sets l_type to F_UNLCK; otherwise it fills in the conflicting lock, so held is true
    // only for a write lock that names this process.
    if (Faulted("getlk") || ::fcntl(fd, F_OFD_GETLK, &want) != 0)
        return false;
    *held = want.l_type == F_WRLCK && want.l_pid == ::getpid();
    return true;
}

QString KindOf(mode_t mode)
{
    // An empty result marks a regular file, so callers test isEmpty() to accept it.
    if (S_ISREG(mode))
        return QString();
    if (S_ISLNK(mode))
        return QStringLiteral("dowiązanie symboliczne");
    if (S_ISFIFO(mode))
        return QStringLiteral("potok");
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("urządzenie");
    if (S_ISSOCK(mode))
        return QStringLiteral("gniazdo");
    return QStringLiteral("plik specjalny");
}

namespace {

QByteArray Native(const QString& name) { return QFile::encodeName(name); }

// A name is checked before it reaches the system: never a path.
bool Plain(const QString& name)
{
    if (IsPlainName(name))
        return true;
    // No system call ran to set errno, so EINVAL is set here and callers read a definite reason
    // for the refusal.
    errno = EINVAL;
    return false;
}

bool Sync(int fd) { return !Faulted("fsync") && ::fsync(fd) == 0; }

// All of `bytes` written and flushed to the disk.
bool WriteFlushed(int fd, const QByteArray& bytes)
{
    // One step before the write and another before the flush let a test stop between them, with
    // the data written but not yet flushed.
    FileStep();
    if (!WriteAll(fd, bytes.constData(), bytes.size()))
        return false;
    FileStep();
    return Sync(fd);
}

// The error of a failed call kept across the clean-up after it.
struct KeepErrno
{
    // Captures errno when constructed, before the clean-up calls that may overwrite it, and puts
    // it back when destroyed, so the caller still sees the error of the step that failed.
    int error = errno;
    ~KeepErrno() { errno = error; }
};

} // namespace

OpenFolder::OpenFolder(const QString& path) : m_path(path)
{
    // O_DIRECTORY refuses anything but a folder. On failure m_fd stays negative and errno is left
    // as open set it.
    m_fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // Saved here and restored at the end, so that readlink, RealFolder and fstatfs below leave
    // errno as open set it.
    const int error = errno;
    // The folder opened, as the system names it now: the links the user put
    // on the way are behind it.
    char real[PATH_MAX + 1];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const ssize_t n = ::readlink(self.constData(), real, PATH_MAX);
    // readlink does not terminate its buffer, so the length n bounds the string. A failed or
    // non-absolute answer falls back to resolving the path by name.
    m_real = n > 0 && real[0] == '/' ? QFile::decodeName(QByteArray(real, int(n))) : RealFolder(path);
    struct statfs fs;
    // When the hook is set, it decides instead of the file system type.
    m_namesApart = NamesApartHook ? NamesApartHook(path) : ::fstatfs(m_fd, &fs) == 0 && fs.f_type == kFuseMagic;
    errno = error;
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The moved-from object keeps its paths but gets fd -1, so only one destructor closes the
// descriptor.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_path(other.m_path), m_real(other.m_real), m_fd(other.m_fd), m_namesApart(other.m_namesApart)
{
    other.m_fd = -1;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first. Self-assignment is skipped, since closing
        // would drop the very descriptor that is kept.
        if (m_fd >= 0)
            ::close(m_fd);
        m_path = other.m_path;
        m_real = other.m_real;
        m_fd = other.m_fd;
        m_namesApart = other.m_namesApart;
        other.m_fd = -1;
    }
    return *this;
}

QString OpenFolder::filePath(const QString& name) const
{
    // Adds a separator only when the path lacks a trailing one: "/data" and "/data/" both give
    // "/data/x" for the name x.
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

QString OpenFolder::enginePath(const QString& name) const
{
    return m_real.endsWith(QLatin1Char('/')) ? m_real + name : m_real + QLatin1Char('/') + name;
}

bool OpenFolder::sameAs(const OpenFolder& other) const
{
    struct stat a, b;
    // Compares the device and inode of the two opened folders, so two paths that reach one folder
    // through different links count as the same; false if either folder is not open or fstat
    // fails.
    return isOpen() && other.isOpen() && ::fstat(m_fd, &a) == 0 && ::fstat(other.m_fd, &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

bool OpenFolder::stat(const QString& name, struct stat* st) const
{
    // Plain fails first with EINVAL for a name that is not a single entry; AT_SYMLINK_NOFOLLOW
    // then describes a link itself rather than its target.
    return Plain(name) && StatxAt(m_fd, Native(name).constData(), AT_SYMLINK_NOFOLLOW, st);
}

bool OpenFolder::sameFile(const struct stat& a, const struct stat& b, Guess guess) const
{
    // Equal device and inode is the exact test. Everything below applies only where the mount
    // numbers names apart and the caller allowed a guess.
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    if (guess == Guess::Never || !m_namesApart)
        return false;
    // Requires more than one name (st_nlink above 1), the same link count and size, and the same
    // modification and change times to the nanosecond. Two distinct files that agree in all of
    // these would be taken for one.
    return a.st_nlink > 1 && a.st_nlink == b.st_nlink && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
           && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool OpenFolder::holds(const QString& name, int fd, Guess guess) const
{
    struct stat held, named;
    // held comes from the open descriptor and named from a fresh look at the name, so a name
    // replaced since fd was opened gives false.
    return StatNow(fd, &held) && stat(name, &named) && sameFile(held, named, guess);
}

bool OpenFolder::exists(const QString& name) const
{
    struct stat st;
    return stat(name, &st);
}

int OpenFolder::open(const QString& name, int flags, mode_t mode) const
{
    if (!Plain(name))
        return -1;
    // Only opens that may create a file count as a step and can be failed as "open". O_NOFOLLOW
    // below makes the open fail with ELOOP when the name is a symbolic link.
    if (flags & O_CREAT) {
        FileStep();
        if (Faulted("open"))
            return -1;
    }
    return ::openat(m_fd, Native(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenFolder::createWorkFile(const QString& mark, QString* name) const
{
    // Up to 100 random names are tried. Only EEXIST, a name already taken, leads to another try;
    // any other failure returns at once. After 100 collisions the result is -1, with errno still
    // EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomWorkName(mark);
        const int fd = open(*name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int OpenFolder::openPlainFile(const QString& name, qint64 limit, QString* why) const
{
    why->clear();
    struct stat st;
    // A missing name is no error: why stays empty for ENOENT, and any other failure of the look is
    // described.
    if (!stat(name, &st)) {
        if (errno != ENOENT)
            *why = QStringLiteral("nie daje się go odczytać (%1)").arg(SystemReason(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QStringLiteral("nie jest zwykłym plikiem");
        return -1;
    }
    // Without blocking: a pipe or a device put under the name since must not stop the program.
    Descriptor fd{open(name, O_RDONLY | O_NONBLOCK)};
    // A link put under the name since the stat makes O_NOFOLLOW fail with ELOOP, which is reported
    // as not a plain file. The Descriptor closes the file on every early return.
    if (fd.fd < 0) {
        if (errno != ENOENT)
            *why = errno == ELOOP ? QStringLiteral("nie jest zwykłym plikiem")
                                  : QStringLiteral("nie daje się go odczytać (%1)").arg(SystemReason(errno));
        return -1;
    }
    struct stat held;
    // The stat above looked at the name, and this looks at the opened file. The name may have been
    // switched to another file between the two, so the descriptor's own type and size decide.
    if (::fstat(fd.fd, &held) != 0 || !S_ISREG(held.st_mode))
        *why = QStringLiteral("nie jest zwykłym plikiem");
    else if (held.st_size > limit)
        *why = QStringLiteral("jest za duży");
    // release hands the descriptor to the caller only when no reason was set; otherwise the
    // Descriptor closes it on return.
    return why->isEmpty() ? fd.release() : -1;
}

bool OpenFolder::rename(const QString& from, const QString& to) const
{
    if (!Plain(from) || !Plain(to))
        return false;
    FileStep();
    // The same folder descriptor is given for source and target, so both names stay within this
    // folder.
    return !Faulted("rename") && ::renameat(m_fd, Native(from).constData(), m_fd, Native(to).constData()) == 0;
}

bool OpenFolder::link(const QString& from, const QString& to) const
{
    if (!Plain(from) || !Plain(to))
        return false;
    FileStep();
    // Flags 0 means a link named by from is not followed. A to that already exists fails with
    // EEXIST, which writeWhole reads as a name already taken.
    return !Faulted("link") && ::linkat(m_fd, Native(from).constData(), m_fd, Native(to).constData(), 0) == 0;
}

bool OpenFolder::remove(const QString& name) const
{
    if (!Plain(name))
        return false;
    // A name that is already gone counts as removed; any other failure of the look, including a
    // refused name, gives false.
    if (!exists(name))
        return errno == ENOENT;
    FileStep();
    if (Faulted("unlink"))
        return false;
    // A name removed by someone else between the check and unlinkat still counts as success.
    return ::unlinkat(m_fd, Native(name).constData(), 0) == 0 || errno == ENOENT;
}

bool OpenFolder::sync() const
{
    FileStep();
    return Sync(m_fd);
}

bool OpenFolder::holdsAllNamesOf(const struct stat& st) const
{
    // A file with one name or none needs no scan and gives true.
    if (st.st_nlink <= 1)
        return true;
    // fdopendir takes over the descriptor it is given, and closedir closes it, so a duplicate is
    // used and m_fd stays open. The duplicate shares its file offset with m_fd, so rewinddir
    // starts the listing from the first entry.
    const int fd = ::dup(m_fd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::rewinddir(dir);
    nlink_t names = 0;
    // Counts the entries whose device and inode match the file, looking at each entry itself and
    // not at a link's target.
    while (const dirent* entry = ::readdir(dir)) {
        struct stat other;
        if (StatxAt(m_fd, entry->d_name, AT_SYMLINK_NOFOLLOW, &other) && other.st_dev == st.st_dev
            && other.st_ino == st.st_ino)
            ++names;
    }
    ::closedir(dir);
    // With st_nlink 3 and three matching entries the result is true; two would leave one name
    // elsewhere and give false.
    return names >= st.st_nlink;
}

bool OpenFolder::lock(int operation) const { return ::flock(m_fd, operation) == 0; }

int OpenFolder::lockUnderName(const QString& name, int fd, const QByteArray& bytes) const
{
    // The name is opened afresh on each try. Attempts 0 to 50 make 51 tries with 20 ms sleeps
    // between them, about one second in all before -1.
    for (int attempt = 0;; ++attempt) {
        Descriptor named{open(name, O_RDONLY | O_NONBLOCK)};
        if (named.fd < 0)
            return -1;
        if (LockFile(named.fd, LOCK_EX | LOCK_NB)) {
            // Another open file than the one written, so a mount that gives
            // the name a file of its own: it holds what was written, or
            // another program has put something else there.
            QByteArray back;
            // ReadWhole keeps reading past bytes.size(), so a longer file reads back longer and
            // differs. On any mismatch the file under the name is taken for another program's, and
            // EEXIST is set.
            if (!holds(name, named.fd, Guess::Never) || !ReadWhole(named.fd, bytes.size(), &back) || back != bytes) {
                errno = EEXIST;
                return -1;
            }
            ::close(fd);
            return named.release();
        }
        if (errno != EWOULDBLOCK)
            return -1;
        // Locked already by `fd`: one file under both.
        if (holds(name, fd, Guess::Never)) {
            return fd;
        }
        // Another program's look holds it for a moment.
        if (attempt >= 50)
            return -1;
        ::usleep(20000);
    }
}

OpenFolder::Written OpenFolder::writeWhole(const QString& name, const QByteArray& bytes, int* lock,
                                           bool onlyWhereNone) const
{
    if (!Plain(name))
        return Written::No;
    QString temp;
    // The work file is created beside the target with mode 0600 and a random name, so the rename
    // below stays within one folder.
    const int fd = createWorkFile(TempFileMark(), &temp);
    if (fd < 0)
        return Written::No;
    const QByteArray to = Native(name);
    // Every failure from here removes the work file and closes fd; KeepErrno keeps the failing
    // step's errno across those two calls.
    const auto fail = [&](Written w) {
        KeepErrno keep;
        ::unlinkat(m_fd, Native(temp).constData(), 0);
        ::close(fd);
        return w;
    };
    // The lock is taken before any byte is written, so a reader that takes the flock first never
    // sees the file half written.
    if (!LockFile(fd, LOCK_EX | LOCK_NB))
        return fail(Written::No);
    if (!WriteFlushed(fd, bytes))
        return fail(Written::No);
    if (!onlyWhereNone) {
        // A plain rename replaces any file already under the name.
        if (!rename(temp, name))
            return fail(Written::No);
    } else {
        FileStep();
        // RENAME_NOREPLACE fails with EEXIST instead of replacing a file under the name.
        int rc = Faulted("renameat2") ? -1
                                      : ::renameat2(m_fd, Native(temp).constData(), m_fd, to.constData(), RENAME_NOREPLACE);
        // These three errors mean the file system lacks RENAME_NOREPLACE, not that the name is
        // taken.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
            // A file system without that rename: a second name, which is
            // never given over another file, then the first name goes.
            if (link(temp, name)) {
                rc = 0;
                FileStep();
                // Left behind, it is a work file no journal names: the next
                // clean-up takes it.
                ::unlinkat(m_fd, Native(temp).constData(), 0);
            } else if (errno == EEXIST) {
                rc = -1;
            } else {
                // With neither the exclusive rename nor links, the work file is removed and the
                // file is made directly under its name.
                fail(Written::No);
                return writeInPlace(name, bytes, lock);
            }
        }
        // EEXIST from either route means a file already had the name, reported as Taken; any other
        // error is reported as No.
        if (rc != 0)
            return fail(errno == EEXIST ? Written::Taken : Written::No);
    }
    // From here the name is the new file: a folder that cannot be flushed
    // changes nothing of what is now true of it.
    sync();
    const int held = lockUnderName(name, fd, bytes);
    if (held < 0) {
        // keep.error holds the errno from lockUnderName, saved before close can change it.
        KeepErrno keep;
        ::close(fd);
        // Another program's file or lock under the name now: left to it.
        if (keep.error == EEXIST || keep.error == EWOULDBLOCK)
            return Written::Taken;
        // A first journal that cannot be held is no journal: nothing has
        // been done under it yet.
        if (onlyWhereNone)
            ::unlinkat(m_fd, to.constData(), 0);
        return Written::No;
    }
    // The old lock is released only after the new file is held, so at no moment is neither file
    // locked.
    if (*lock >= 0)
        ::close(*lock);
    *lock = held;
    return Written::Yes;
}

OpenFolder::Written OpenFolder::writeInPlace(const QString& name, const QByteArray& bytes, int* lock) const
{
    // Neither an exclusive rename nor links: the file is made under its name
    // at once, and written while locked. A reader that took it empty in the
    // instant before the lock may have removed it meanwhile, which the
    // name's file tells.
    const QByteArray to = Native(name);
    // O_EXCL makes creation fail with EEXIST when any file has the name, so nothing is replaced
    // here.
    const int direct = open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (direct < 0)
        return errno == EEXIST ? Written::Taken : Written::No;
    const auto undo = [&](Written w) {
        KeepErrno keep;
        ::unlinkat(m_fd, to.constData(), 0);
        ::close(direct);
        return w;
    };
    // A blocking LOCK_EX waits for a reader that locked the empty file first.
    if (!LockFile(direct, LOCK_EX))
        return undo(Written::No);
    // If that reader removed the empty file while this call waited for the lock, the name no
    // longer leads to direct. The descriptor is closed without unlinking, since the name may
    // belong to another file by then.
    if (!holds(name, direct, Guess::Never)) {
        ::close(direct);
        return Written::Taken;
    }
    if (!WriteFlushed(direct, bytes))
        return undo(Written::No);
    sync();
    if (*lock >= 0)
        ::close(*lock);
    *lock = direct;
    return Written::Yes;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    // write may take fewer bytes than asked, so the loop moves on by what was written until size
    // reaches 0; a size of 0 returns true with no call. A write interrupted by a signal is
    // retried.
    while (size > 0) {
        if (Faulted("write"))
            return false;
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so ENOSPC is set for it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString RealFolder(const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist. The absolute path is then cleaned
    // of "." and ".." without looking at the disk, so "/a/b/../c" gives "/a/c".
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : real;
}

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

int Descriptor::release()
{
    // After release the destructor closes nothing, so the returned number is owned by whoever
    // takes it.
    const int handed = fd;
    fd = -1;
    return handed;
}

bool ReadWhole(int fd, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    char buf[1 << 14];
    // The loop stops only once more than limit bytes are held, reading in 16 KiB blocks, so a file
    // over the limit still returns true with a larger buffer. With limit 10 and a 100-byte file,
    // the first read takes all 100 bytes.
    while (bytes->size() <= limit) {
        if (Faulted("read"))
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried; a result of 0 is the end of the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes->append(buf, n);
    }
    return true;
}

} // namespace db

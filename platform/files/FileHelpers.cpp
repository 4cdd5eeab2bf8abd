#include "platform/files/FileHelpers.h"

#include "platform/files/FileHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace db {

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return false;
    return QFile::encodeName(name).size() <= NAME_MAX;
}

namespace {

bool StatxAt(int dirfd, const char* name, int flags, struct stat* st)
{
    struct statx x;
    if (::statx(dirfd, name, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &x) != 0)
        return false;
    *st = {};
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

bool StatNow(int fd, struct stat* st) { return !Faulted("fstat") && StatxAt(fd, "", AT_EMPTY_PATH, st); }

bool StatNowAt(int dirfd, const char* name, struct stat* st)
{
    return !Faulted("statx") && StatxAt(dirfd, name, AT_SYMLINK_NOFOLLOW, st);
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

bool LockFile(int fd, int operation) { return !Faulted("flock") && ::flock(fd, operation) == 0; }

QString KindOf(mode_t mode)
{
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

bool ReadWhole(int fd, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    char buf[1 << 14];
    while (bytes->size() <= limit) {
        if (Faulted("read"))
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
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

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        if (Faulted("write"))
            return false;
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    const int handed = fd;
    fd = -1;
    return handed;
}

} // namespace db

#include "platform/files/OpenFolder.h"

#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/SystemReason.h"
#include "platform/files/WorkFiles.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace db {

namespace {

constexpr long kFuseMagic = 0x65735546;


// A name is checked before it reaches the system: never a path.
bool Plain(const QString& name)
{
    if (IsPlainName(name))
        return true;
    errno = EINVAL;
    return false;
}

} // namespace

OpenFolder::OpenFolder(const QString& path) : m_path(path)
{
    m_fd = Faulted("open-folder") ? -1 : ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    const int error = errno;
    // The folder opened, as the system names it now: the links the user put
    // on the way are behind it.
    char real[PATH_MAX + 1];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    const ssize_t n = ::readlink(self.constData(), real, PATH_MAX);
    m_real = n > 0 && real[0] == '/' ? QFile::decodeName(QByteArray(real, int(n))) : RealFolder(path);
    struct statfs fs;
    m_namesApart = NamesApartHook ? NamesApartHook(path) : ::fstatfs(m_fd, &fs) == 0 && fs.f_type == kFuseMagic;
    errno = error;
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_path(other.m_path), m_real(other.m_real), m_fd(other.m_fd), m_namesApart(other.m_namesApart)
{
    other.m_fd = -1;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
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
    return m_path.endsWith(QLatin1Char('/')) ? m_path + name : m_path + QLatin1Char('/') + name;
}

QString OpenFolder::enginePath(const QString& name) const
{
    return m_real.endsWith(QLatin1Char('/')) ? m_real + name : m_real + QLatin1Char('/') + name;
}

bool OpenFolder::sameAs(const OpenFolder& other) const
{
    struct stat a, b;
    return isOpen() && other.isOpen() && ::fstat(m_fd, &a) == 0 && ::fstat(other.m_fd, &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

bool OpenFolder::stat(const QString& name, struct stat* st) const
{
    return Plain(name) && StatNowAt(m_fd, Native(name).constData(), st);
}

bool OpenFolder::sameFile(const struct stat& a, const struct stat& b) const
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool OpenFolder::names(const QString& name, int fd) const
{
    struct stat held, named;
    if (!StatNow(fd, &held) || !stat(name, &named))
        return false;
    errno = 0;
    return sameFile(held, named);
}

OpenFolder::Look OpenFolder::look(const QString& name) const
{
    struct stat st;
    if (stat(name, &st))
        return Look::There;
    return errno == ENOENT ? Look::Absent : Look::Unknown;
}

int OpenFolder::open(const QString& name, int flags, mode_t mode) const
{
    if (!Plain(name))
        return -1;
    if (flags & O_CREAT) {
        FileStep();
        if (Faulted("open"))
            return -1;
    } else if (Faulted("open-look")) {
        return -1;
    }
    return ::openat(m_fd, Native(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenFolder::createWorkFile(const QString& mark, QString* name) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomWorkName(mark);
        const int fd = open(*name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int OpenFolder::openPlainFile(const QString& name, qint64 limit, QString* foreign, int* unreadable) const
{
    foreign->clear();
    *unreadable = 0;
    const QString notPlain = QStringLiteral("nie jest zwykłym plikiem");
    struct stat st;
    if (!stat(name, &st)) {
        if (errno != ENOENT)
            *unreadable = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *foreign = notPlain;
        return -1;
    }
    // Without blocking: a pipe or a device put under the name since must not stop the program.
    Descriptor fd{open(name, O_RDONLY | O_NONBLOCK)};
    if (fd.fd < 0) {
        if (errno == ELOOP)
            *foreign = notPlain;
        else if (errno != ENOENT)
            *unreadable = errno;
        return -1;
    }
    struct stat held;
    if (!StatNow(fd.fd, &held))
        *unreadable = errno;
    else if (!S_ISREG(held.st_mode))
        *foreign = notPlain;
    else if (held.st_size > limit)
        *foreign = QStringLiteral("jest za duży");
    return foreign->isEmpty() && *unreadable == 0 ? fd.release() : -1;
}

bool OpenFolder::rename(const QString& from, const QString& to) const
{
    if (!Plain(from) || !Plain(to))
        return false;
    FileStep();
    return !Faulted("rename") && ::renameat(m_fd, Native(from).constData(), m_fd, Native(to).constData()) == 0;
}

bool OpenFolder::link(const QString& from, const QString& to) const
{
    if (!Plain(from) || !Plain(to))
        return false;
    FileStep();
    return !Faulted("link") && ::linkat(m_fd, Native(from).constData(), m_fd, Native(to).constData(), 0) == 0;
}

bool OpenFolder::remove(const QString& name) const
{
    if (!Plain(name))
        return false;
    if (look(name) != Look::There)
        return errno == ENOENT;
    FileStep();
    if (Faulted("unlink"))
        return false;
    return ::unlinkat(m_fd, Native(name).constData(), 0) == 0 || errno == ENOENT;
}

bool OpenFolder::sync() const
{
    FileStep();
    return !Faulted("fsync") && ::fsync(m_fd) == 0;
}

OpenFolder::Names OpenFolder::namesOf(const struct stat& st) const
{
    if (st.st_nlink <= 1)
        return Names::AllHere;
    const int fd = Faulted("readdir") ? -1 : ::dup(m_fd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return Names::Unknown;
    }
    ::rewinddir(dir);
    nlink_t count = 0;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        struct stat other;
        if (StatNowAt(m_fd, entry->d_name, &other)) {
            if (sameFile(other, st))
                ++count;
        } else if (errno != ENOENT) {
            // A name whose file cannot be looked at may be one of its names.
            error = errno;
            break;
        }
    }
    ::closedir(dir);
    if (count >= st.st_nlink)
        return Names::AllHere;
    errno = error;
    return error != 0 ? Names::Unknown : Names::Elsewhere;
}

bool OpenFolder::lock(int operation) const { return ::flock(m_fd, operation) == 0; }

} // namespace db

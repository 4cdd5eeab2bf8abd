#include "core/backup/BackUpStaging.h"

#include "core/backup/BackUpArchive.h"
#include "core/backup/StagingFiles.h"
#include "platform/files/PendingRestore.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

using db::Native;

const QString kFolderPrefix = db::StagingFolderMark();
const QString kTempMark = db::TempFileMark();
const QString kRestoreMark = db::RestoreFileMark();


// A lock nobody else holds; -1 when the path is held by a running program
// (or cannot be opened).
int TryLock(const QString& path, int flags)
{
    const int fd = ::open(Native(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString DefaultStagingRoot() { return QDir::tempPath(); }

StagingFolder::StagingFolder(const QString& root)
{
    const QString base = root.isEmpty() ? DefaultStagingRoot() : root;
    const auto failed = [&base](int error) {
        return BackUpError(QStringLiteral("Nie można utworzyć katalogu tymczasowego w folderze %1 (%2).")
                               .arg(QDir::toNativeSeparators(base), db::SystemReason(error)));
    };
    // Until it is locked, another program's start takes the new folder for a
    // leftover and may remove it. It is used only once the folder under its
    // name is the one locked; else it is made anew under another name.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QByteArray templ = Native(QDir(base).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
        FileStep();
        // mkdtemp makes the folder readable by its owner only.
        if (!::mkdtemp(templ.data()))
            throw failed(errno);
        FileStep();
        db::Descriptor lock{::open(templ.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (lock.fd < 0) {
            if (errno == ENOENT)
                continue;
            const int error = errno;
            // Empty and unlocked: where it cannot go now, the next start's
            // clean-up removes it.
            ::rmdir(templ.constData());
            throw failed(error);
        }
        FileStep();
        if (!db::LockFile(lock.fd, LOCK_EX | LOCK_NB)) {
            // Held by a clean-up, which removes it.
            if (errno == EWOULDBLOCK)
                continue;
            const int error = errno;
            ::rmdir(templ.constData());
            throw failed(error);
        }
        errno = 0;
        if (!db::OpenFolder(base).names(QFileInfo(QFile::decodeName(templ)).fileName(), lock.fd)) {
            if (errno == ENOENT || errno == 0)
                continue;
            throw failed(errno);
        }
        m_path = QFile::decodeName(templ);
        m_lock = lock.release();
        return;
    }
    throw BackUpError(QStringLiteral("Nie można utworzyć katalogu tymczasowego w folderze %1: każdy utworzony tam "
                                     "katalog był od razu usuwany przez inny program.\r\nSpróbuj ponownie za chwilę.")
                          .arg(QDir::toNativeSeparators(base)));
}

void StagingFolder::makeFolder(const QString& name) const
{
    FileStep();
    if (db::Faulted("mkdirat") || ::mkdirat(m_lock, Native(name).constData(), 0700) != 0)
        throw BackUpError(QStringLiteral("Nie można utworzyć katalogu %1 (%2).")
                              .arg(QDir::toNativeSeparators(filePath(name)), db::SystemReason(errno)));
}

StagingFolder::~StagingFolder()
{
    QDir(m_path).removeRecursively();
    ::close(m_lock);
}

QString StagingFolder::filePath(const QString& name) const { return QDir(m_path).filePath(name); }

TempBeside::TempBeside(const QString& target) : m_target(target)
{
    QByteArray templ = Native(QFileInfo(target).dir().filePath(kTempMark + QStringLiteral("XXXXXX")));
    FileStep();
    m_fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (m_fd >= 0) {
            ::unlink(templ.constData());
            ::close(m_fd);
        }
        m_fd = -1;
        throw BackUpError(QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(target)));
    }
    m_path = QFile::decodeName(templ);
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat st;
    const mode_t mode = ::stat(Native(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(m_fd, mode);
}

TempBeside::~TempBeside()
{
    if (m_fd >= 0) {
        if (!m_kept)
            ::unlink(Native(m_path).constData());
        ::close(m_fd);
    }
}

bool TempBeside::keep()
{
    FileStep();
    m_kept = ::fsync(m_fd) == 0;
    return m_kept;
}

void SyncFolder(const QString& folder)
{
    FileStep();
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool TempBeside::write(const char* data, qint64 size)
{
    FileStep();
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool TempBeside::commit()
{
    FileStep();
    const bool synced = ::fsync(m_fd) == 0;
    FileStep();
    const bool done = synced && ::rename(Native(m_path).constData(), Native(m_target).constData()) == 0;
    if (!done)
        ::unlink(Native(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    return done;
}

void RemoveLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink())
            continue;
        const int fd = TryLock(path, O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            continue;
        QDir(path).removeRecursively();
        ::close(fd);
    }
    // A restore or a recovery working in the folder holds it shared: its
    // files are left alone, also those not yet locked. A restore's files
    // are left while its journal names them: only the journal's recovery
    // may finish or undo with them.
    const db::OpenFolder open(folder);
    if (!open.isOpen() || !open.lock(LOCK_EX | LOCK_NB))
        return;
    QStringList masks{QLatin1Char('*') + kTempMark + QLatin1Char('*')};
    // Only where no journal is there for sure: a look that fails may hide one.
    if (open.look(RestoreJournalName()) == db::OpenFolder::Look::Absent)
        masks << kRestoreMark + QLatin1Char('*');
    for (const QString& name : dir.entryList(masks, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        const int fd = TryLock(path, O_RDONLY);
        if (fd < 0)
            continue;
        open.remove(name);
        ::close(fd);
    }
}

} // namespace backup

#include "platform/files/CheckedEngineFiles.h"

#include "platform/files/WorkFiles.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/SystemReason.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace db {

FileShape ShapeOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return FileShape::NotPlain;
    return st.st_nlink == 1 ? FileShape::OneName : FileShape::OtherNames;
}

using OpenCall = int (*)(const char*, int, int);

// The engine's unix layer lets a program replace the system calls it
// makes; its "open" is taken over once, for good, and passes every path
// to the call it replaced while no scope lives. The engine's own locking,
// reading and writing stay as they are, for every connection of the process.
struct EngineOpenings
{
    static EngineOpenings& get()
    {
        static EngineOpenings openings;
        return openings;
    }

    static int open(const char* path, int flags, int mode)
    {
        EngineOpenings& self = get();
        if (self.scopes.load(std::memory_order_acquire) == 0)
            return self.passed(path, flags, mode);
        // Held while the scope's descriptor is opened and checked: a scope
        // ends only once it is done.
        const std::lock_guard<std::mutex> lock(self.mutex);
        const QByteArray asked(path);
        int fd = -1;
        for (CheckedEngineFiles* scope : self.active)
            if (scope->open(asked, flags, mode, &fd))
                return fd;
        return self.passed(path, flags, mode);
    }

    bool installed = false;
    OpenCall passed = nullptr;
    std::atomic<int> scopes{0};
    std::mutex mutex;
    std::vector<CheckedEngineFiles*> active;

private:
    EngineOpenings()
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        passed = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        installed = passed
                    && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&EngineOpenings::open))
                           == SQLITE_OK;
    }
};

CheckedEngineFiles::CheckedEngineFiles(const OpenFolder& folder)
    : m_folder(folder), m_real(QFile::encodeName(folder.realPath()))
{
    EngineOpenings& openings = EngineOpenings::get();
    if (!openings.installed || !folder.isOpen() || m_real.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(openings.mutex);
    openings.active.push_back(this);
    openings.scopes.fetch_add(1, std::memory_order_release);
    m_active = true;
}

CheckedEngineFiles::~CheckedEngineFiles()
{
    if (!m_active)
        return;
    EngineOpenings& openings = EngineOpenings::get();
    const std::lock_guard<std::mutex> lock(openings.mutex);
    openings.active.erase(std::find(openings.active.begin(), openings.active.end(), this));
    openings.scopes.fetch_sub(1, std::memory_order_release);
}

bool CheckedEngineFiles::admit(const QString& name, int fd)
{
    struct stat st;
    if (!StatNow(fd, &st))
        return false;
    const std::lock_guard<std::mutex> lock(EngineOpenings::get().mutex);
    m_files.push_back({name, st});
    return true;
}

std::optional<CheckedEngineFiles::Refusal> CheckedEngineFiles::refusal() const
{
    const std::lock_guard<std::mutex> lock(EngineOpenings::get().mutex);
    return m_refusal;
}

bool CheckedEngineFiles::open(const QByteArray& path, int flags, int mode, int* fd)
{
    // The folder itself, opened to flush its entries.
    if (path == m_real) {
        *fd = ::openat(m_folder.fd(), ".", flags | O_DIRECTORY | O_CLOEXEC);
        return true;
    }
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || path.left(slash) != m_real)
        return false;
    const QString name = QFile::decodeName(path.mid(slash + 1));
    for (const Admitted& file : m_files) {
        if (name == file.name) {
            *fd = openAdmitted(name, flags, mode, &file.st);
            return true;
        }
        for (const QString& suffix : EngineCompanionSuffixes()) {
            if (name == file.name + suffix) {
                *fd = openAdmitted(name, flags, mode, nullptr);
                return true;
            }
        }
    }
    return false;
}

int CheckedEngineFiles::openAdmitted(const QString& name, int flags, int mode, const struct stat* expected)
{
    // Never waiting on whatever stands under the name: it is looked at first.
    const int fd = ::openat(m_folder.fd(), QFile::encodeName(name).constData(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        const int error = errno;
        struct stat link;
        if (error == ELOOP && m_folder.stat(name, &link))
            refuse(name, false, link);
        errno = error;
        return -1;
    }
    struct stat st;
    if (!StatNow(fd, &st)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    const bool changed = expected && !m_folder.sameFile(st, *expected);
    if (changed || ShapeOf(st) != FileShape::OneName) {
        refuse(name, changed, st);
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

void CheckedEngineFiles::refuse(const QString& name, bool changed, const struct stat& found)
{
    if (!m_refusal)
        m_refusal = Refusal{name, changed, found};
}

} // namespace db

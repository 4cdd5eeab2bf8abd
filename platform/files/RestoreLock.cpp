#include "platform/files/RestoreLock.h"

#include "platform/files/FileHooks.h"
#include "platform/files/OpenFolder.h"
#include "platform/files/WorkFiles.h"

#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace db {

RestoreLock::Taken RestoreLock::take(const OpenFolder& data, int operation, int waitMs)
{
    const QString name = RestoreLockName();
    // Never waiting on what stands under the name. Made only where it is
    // missing: a folder one may only read still has the file a restore made.
    Descriptor fd{data.open(name, O_RDONLY | O_NONBLOCK)};
    if (fd.fd < 0 && errno == ENOENT)
        fd.fd = data.open(name, O_RDONLY | O_CREAT | O_NONBLOCK, 0644);
    if (fd.fd < 0)
        return Taken::Failed;
    struct stat st;
    if (!StatNow(fd.fd, &st))
        return Taken::Failed;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return Taken::Failed;
    }
    if (LockWaitHook)
        waitMs = LockWaitHook(waitMs);
    for (int waited = 0;; waited += 20) {
        if (LockFile(fd.fd, operation | LOCK_NB)) {
            m_fd.fd = fd.release();
            return Taken::Yes;
        }
        if (errno != EWOULDBLOCK)
            return Taken::Failed;
        if (waited >= waitMs)
            return Taken::Busy;
        QThread::msleep(20);
    }
}

} // namespace db

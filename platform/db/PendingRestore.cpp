#include "platform/db/PendingRestore.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

QString RestoreJournalName() { return QStringLiteral(".qwil-odtwarzanie"); }

PendingRestore FindPendingRestore(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(RestoreJournalName()));
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? PendingRestore::None : PendingRestore::Interrupted;
    if (!S_ISREG(st.st_mode))
        return PendingRestore::Interrupted;
    // Without blocking: whatever stands under the name must not stop the program.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? PendingRestore::None : PendingRestore::Interrupted;
    // A shared lock for a moment: a running restore holds the exclusive one,
    // and the recovery of another program waits out this one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held ? PendingRestore::Running : PendingRestore::Interrupted;
}

} // namespace db

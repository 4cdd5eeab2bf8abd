#include "platform/db/PendingRestore.h"

#include "platform/db/RestoreJournal.h"

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace db {

PendingRestore FindPendingRestore(const QString& folder)
{
    const OpenFolder data(folder);
    if (!data.isOpen())
        return errno == ENOENT ? PendingRestore::None : PendingRestore::Interrupted;
    QString why;
    const int fd = OpenRestoreJournal(data, &why);
    if (fd < 0)
        return why.isEmpty() ? PendingRestore::None : PendingRestore::Interrupted;
    // A shared lock for a moment: a running restore holds the exclusive one,
    // and the recovery of another program waits out this one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held ? PendingRestore::Running : PendingRestore::Interrupted;
}

} // namespace db

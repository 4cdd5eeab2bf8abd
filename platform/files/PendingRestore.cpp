#include "platform/files/PendingRestore.h"

#include "platform/files/RestoreJournal.h"
#include "platform/files/RestoreLock.h"
#include "platform/files/WorkFiles.h"

#include <cerrno>
#include <sys/file.h>

namespace db {

PendingRestore FindPendingRestore(const QString& folder)
{
    const OpenFolder data(folder);
    if (!data.isOpen())
        return errno == ENOENT ? PendingRestore::None : PendingRestore::Interrupted;
    // A look that fails leaves it unknown: the data stay closed.
    if (data.look(RestoreJournalName()) == OpenFolder::Look::Absent)
        return PendingRestore::None;
    // A running restore holds the lock; the recovery of another program
    // waits out this moment's shared hold.
    RestoreLock lock;
    return lock.take(data, LOCK_SH, 0) == RestoreLock::Taken::Busy ? PendingRestore::Running
                                                                   : PendingRestore::Interrupted;
}

} // namespace db

#include "platform/files/EngineLock.h"

#include "platform/files/FileHooks.h"

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {
// The engine's shared-lock range: from 2**30 + 2, 510 bytes.
constexpr off_t kSharedFirst = 0x40000002;
constexpr off_t kSharedSize = 510;
} // namespace

bool LockedByTheEngine(int fd, bool* locked)
{
    // The engine's write lock on a file it is writing covers its shared
    // range. Asked on a lock of this open file alone, the system names the
    // process whose lock stands in the way even when it is this one.
    struct flock want = {};
    want.l_type = F_WRLCK;
    want.l_whence = SEEK_SET;
    want.l_start = kSharedFirst;
    want.l_len = kSharedSize;
    if (Faulted("getlk") || ::fcntl(fd, F_OFD_GETLK, &want) != 0)
        return false;
    *locked = want.l_type == F_WRLCK && want.l_pid == ::getpid();
    return true;
}

} // namespace db

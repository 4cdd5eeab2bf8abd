#include "platform/files/FileHooks.h"

#include <cerrno>

namespace db {

std::function<void()> FileStepHook;
std::function<int(const char*)> FileFaultHook;
std::function<bool(const QString&)> NamesApartHook;
std::function<QString(const QString&)> WorkNameHook;
std::function<int(int)> LockWaitHook;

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

} // namespace db

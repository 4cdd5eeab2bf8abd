/*
 * Maps an errno value to a short Polish message for the user, giving codes that mean the same to
 * them one message, such as a full disk and an exhausted quota.
 */
#include "platform/files/SystemReason.h"

#include <cerrno>

namespace db {

QString SystemReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("brak miejsca na dysku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case EISDIR:
        return QStringLiteral("w tym miejscu jest folder");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest zajęty");
    case ENOENT:
        return QStringLiteral("nie ma takiego pliku ani folderu");
    case ENOTDIR:
        return QStringLiteral("w ścieżce jest plik zamiast folderu");
    case ELOOP:
        return QStringLiteral("w tym miejscu jest dowiązanie symboliczne");
    case ENAMETOOLONG:
        return QStringLiteral("za długa nazwa pliku");
    case EMLINK:
        return QStringLiteral("plik ma za dużo nazw");
    // EINVAL, ENOSYS and ENOTSUP all read as an operation the file system does not allow;
    // RestoreLock::take sets EINVAL when the lock's name holds something that is neither a file
    // nor a folder.
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
        return QStringLiteral("system plików nie pozwala na tę operację");
    case EAGAIN:
        return QStringLiteral("plik jest zablokowany przez inny program");
    case ENOLCK:
        return QStringLiteral("system plików nie pozwala zablokować pliku");
    // Any other code is shown by its number, so SystemReason(9999) gives the message ending in
    // 9999.
    default:
        return QStringLiteral("błąd systemu nr %1").arg(error);
    }
}

} // namespace db

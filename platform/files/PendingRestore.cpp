/*
 * Tells whether a restore journal waits in a data folder, without ever blocking. It opens the
 * folder, looks for the journal under its name, then tries a shared hold on the restore lock with
 * no wait, which tells a running restore from an interrupted one. A failed look becomes Unknown
 * with a text in `*unchecked`. UncheckedRestoreText wraps that text into what the user is told.
 */
#include "platform/files/PendingRestore.h"

#include "platform/files/FileHelpers.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/RestoreLock.h"
#include "platform/files/SystemReason.h"
#include "platform/files/WorkFiles.h"

#include <cerrno>
#include <sys/file.h>

namespace db {

// A missing folder or a missing journal is None at once, so the lock file is touched only when
// something stands under the journal's name.
PendingRestore FindPendingRestore(const QString& folder, QString* unchecked)
{
    const auto unknown = [unchecked](const QString& why) {
        if (unchecked)
            *unchecked = why;
        return PendingRestore::Unknown;
    };
    const OpenFolder data(folder);
    if (!data.isOpen()) {
        if (errno == ENOENT)
            return PendingRestore::None;
        return unknown(QStringLiteral("Nie można otworzyć folderu %1 (%2).").arg(ShownPath(folder), SystemReason(errno)));
    }
    const OpenFolder::Look journal = data.look(RestoreJournalName());
    if (journal == OpenFolder::Look::Absent)
        return PendingRestore::None;
    // Kept before the lock is taken, because taking it may change errno and the Unknown text at
    // the end must give the look's own error.
    const int lookError = errno;
    // A running restore holds the lock; the recovery of another program
    // waits out this moment's shared hold.
    RestoreLock lock;
    // A wait of 0 makes a held lock answer Busy at once, which keeps this function from blocking.
    switch (lock.take(data, LOCK_SH, 0)) {
    case RestoreLock::Taken::Busy:
        return PendingRestore::Running;
    case RestoreLock::Taken::Yes:
        break;
    case RestoreLock::Taken::Failed:
        // With no lock file, and none to be made, no restore can be running.
        if (errno != ENOENT)
            return unknown(QStringLiteral("Nie można zablokować pliku %1 (%2).")
                               .arg(ShownPath(data.filePath(RestoreLockName())), SystemReason(errno)));
        break;
    }
    // A failed look counts as Unknown only once the lock has shown that no restore holds the
    // folder; a running one wins over the failed look.
    if (journal == OpenFolder::Look::Unknown)
        return unknown(CannotCheckText(data.filePath(RestoreJournalName()), lookError));
    return PendingRestore::Interrupted;
}

QString UncheckedRestoreText(const QString& dataFolder, const QString& unchecked, RestoreAsker asker)
{
    return QStringLiteral("Nie wiadomo, czy w folderze danych\r\n%1\r\nnie trwa albo nie czeka na dokończenie "
                          "odtwarzanie danych z kopii zapasowej: %2\r\n%3%4")
        .arg(ShownPath(dataFolder), unchecked,
             asker == RestoreAsker::Start ? QStringLiteral("Program zostanie teraz zamknięty. ") : QString(),
             NextStepText(asker, QStringLiteral("Usuń przyczynę błędu (albo poproś o to administratora)")));
}

} // namespace db

#include "core/backup/ReplaceDataFile.h"

#include "core/backup/RestoreRecovery.h"
#include "core/backup/RestoreWork.h"
#include "core/maintenance/MaintenanceSql.h"
#include "platform/files/CheckedEngineFiles.h"
#include "platform/db/Database.h"
#include "platform/files/WorkFiles.h"
#include "platform/files/EngineLock.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/SystemReason.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace backup {

namespace {

// Why the engine failed, as the user reads it: the system's reason where
// the engine met one.
QString EngineReason(int rc, int systemError)
{
    if (systemError != 0)
        return db::SystemReason(systemError);
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return db::SystemReason(ENOSPC);
    case SQLITE_READONLY:
        return QStringLiteral("plik lub dysk jest tylko do odczytu");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return db::SystemReason(EACCES);
    case SQLITE_IOERR:
        return db::SystemReason(EIO);
    case SQLITE_CANTOPEN:
        return QStringLiteral("nie można otworzyć pliku");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("plik jest uszkodzony");
    default:
        return QString::fromUtf8(sqlite3_errstr(rc));
    }
}

int SystemErrno(sqlite3* h) { return h ? sqlite3_system_errno(h) : 0; }

BackUpError CannotCheck(const QString& shown, int error) { return BackUpError(db::CannotCheckText(shown, error)); }

// A plain file with this one name: what the engine writes into it reaches
// no other folder.
void CheckOneName(const struct stat& st, const QString& shown)
{
    switch (db::ShapeOf(st)) {
    case db::FileShape::OneName:
        return;
    case db::FileShape::NotPlain:
        throw BackUpError(QStringLiteral("Plik %1 nie jest zwykłym plikiem (%2);\r\nodtwarzanie przerwano.")
                              .arg(db::ShownPath(shown), db::KindOf(st.st_mode)));
    case db::FileShape::OtherNames:
        throw BackUpError(QStringLiteral("Plik %1 ma jeszcze inną nazwę (dowiązanie twarde);\r\nodtwarzanie przerwano.")
                              .arg(db::ShownPath(shown)));
    }
}

void CheckOneName(int fd, const QString& shown)
{
    struct stat st;
    if (!db::StatNow(fd, &st))
        throw CannotCheck(shown, errno);
    CheckOneName(st, shown);
}

// The file under `name`, checked, and kept open while the engine works on it.
int OneNameFile(const db::OpenFolder& folder, const QString& name, const QString& failed)
{
    db::Descriptor fd{folder.open(name, O_RDONLY | O_NONBLOCK)};
    if (fd.fd < 0)
        throw BackUpError(QStringLiteral("%1 (%2).").arg(failed, db::SystemReason(errno)));
    CheckOneName(fd.fd, folder.filePath(name));
    return fd.release();
}

// The engine's lock is on the file `fd` holds, still with its one name.
void ConfirmTheEngineLocked(int fd, const QString& shown, const QString& failed)
{
    bool locked = false;
    if (!db::LockedByTheEngine(fd, &locked))
        throw BackUpError(QStringLiteral("%1 (%2).").arg(failed, db::SystemReason(errno)));
    if (!locked)
        throw ChangedDuringRestore(shown);
    CheckOneName(fd, shown);
}

// Each name the engine opens beside `name` that is there now, with what
// stands under it.
void ForEachCompanion(const db::OpenFolder& folder, const QString& name,
                      const std::function<void(const QString& companion, const struct stat& st)>& found)
{
    for (const QString& suffix : db::EngineCompanionSuffixes()) {
        const QString companion = name + suffix;
        struct stat st;
        if (folder.stat(companion, &st))
            found(companion, st);
        else if (errno != ENOENT)
            throw CannotCheck(folder.filePath(companion), errno);
    }
}

// The live data file's log, its index and a journal hold the user's work:
// the engine may use them only where writing them reaches no other folder.
void CheckLiveCompanions(const db::OpenFolder& folder, const QString& target)
{
    ForEachCompanion(folder, target,
                     [&folder](const QString& name, const struct stat& st) { CheckOneName(st, folder.filePath(name)); });
}

// Beside the program's own copy lies only what an earlier run on it left.
// The copy is never written through a log, so a log or its index beside it
// holds nothing it needs, and a link is never the engine's: each name goes,
// which changes no file's bytes. A rollback journal with one name may be
// the engine's own from a rewrite stopped half-way, which must be rolled
// back into the copy; one with another name is refused, as removing it or
// writing it could each be wrong.
void ClearCopyCompanions(const db::OpenFolder& folder, const QString& source)
{
    ForEachCompanion(folder, source, [&folder](const QString& name, const struct stat& st) {
        if (name.endsWith(QLatin1String("-journal")) && !S_ISLNK(st.st_mode)) {
            CheckOneName(st, folder.filePath(name));
            return;
        }
        RemoveOrThrow(folder, name);
    });
}

// Where the engine failed because a file it opened was refused, that is the
// reason the user reads.
void ThrowRefusal(const db::CheckedEngineFiles& files, const db::OpenFolder& folder)
{
    const auto refused = files.refusal();
    if (!refused)
        return;
    const QString shown = folder.filePath(refused->name);
    if (refused->changed)
        throw ChangedDuringRestore(shown);
    CheckOneName(refused->found, shown);
}

} // namespace

BackUpError ChangedDuringRestore(const QString& shown)
{
    return BackUpError(QStringLiteral("Plik %1 został zmieniony w trakcie odtwarzania;\r\nodtwarzanie przerwano.")
                           .arg(db::ShownPath(shown)));
}

void ReplaceDataFile(const db::OpenFolder& folder, const QString& target, const QString& source)
{
    const QString shown = folder.filePath(target);
    const QString failed = QStringLiteral("Nie udało się odtworzyć pliku danych %1").arg(db::ShownPath(shown));
    // Held until the engine's connections are closed: closing another
    // descriptor of a file drops every lock this process has on it.
    const db::Descriptor checked{OneNameFile(folder, target, failed)};
    const db::Descriptor checkedSource{OneNameFile(folder, source, failed)};
    ClearCopyCompanions(folder, source);
    CheckLiveCompanions(folder, target);
    // Lives until the engine's connections are closed: a close checkpoints,
    // removes the log and flushes the folder.
    db::CheckedEngineFiles files(folder);
    if (!files.isActive())
        throw BackUpError(QStringLiteral("%1 (%2).").arg(failed, db::SystemReason(ENOTSUP)));
    if (!files.admit(target, checked.fd) || !files.admit(source, checkedSource.fd))
        throw CannotCheck(shown, errno);
    const auto because = [&](int rc, sqlite3* h) {
        ThrowRefusal(files, folder);
        return BackUpError(QStringLiteral("%1 (%2).").arg(failed, EngineReason(rc, SystemErrno(h))));
    };
    std::unique_ptr<maint::Connection> dst;
    db::FileStep();
    try {
        // Held exclusively from here on: no other program reads a half-copied
        // file. Never through a link put under its name.
        dst = std::make_unique<maint::Connection>(folder.enginePath(target), true, 0, SQLITE_OPEN_NOFOLLOW);
        maint::exec(dst->handle(), QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
    } catch (const db::DbError& e) {
        ThrowRefusal(files, folder);
        if (e.isBusy())
            throw DataFileHeldError(QStringLiteral("Plik danych jest otwarty w innym programie.\r\n"
                                                   "Zamknij go i ponów odtwarzanie."));
        throw because(e.code(), dst ? dst->handle() : nullptr);
    }
    ConfirmTheEngineLocked(checked.fd, shown, failed);
    std::unique_ptr<maint::Connection> staged;
    try {
        const int pageSize = maint::value(dst->handle(), QStringLiteral("PRAGMA page_size")).toInt();
        staged = std::make_unique<maint::Connection>(folder.enginePath(source), true, 5000, SQLITE_OPEN_NOFOLLOW);
        maint::exec(staged->handle(), QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
        ConfirmTheEngineLocked(checkedSource.fd, folder.filePath(source), failed);
        // The engine copies into a file in WAL mode only page for page: a
        // sound file of another page size is first rewritten to the target's.
        if (maint::value(staged->handle(), QStringLiteral("PRAGMA page_size")).toInt() != pageSize)
            maint::exec(staged->handle(),
                        QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA page_size=%1; VACUUM").arg(pageSize));
    } catch (const db::DbError& e) {
        throw because(e.code(), staged ? staged->handle() : nullptr);
    }
    sqlite3_backup* b = sqlite3_backup_init(dst->handle(), "main", staged->handle(), "main");
    if (!b)
        throw because(sqlite3_errcode(dst->handle()), dst->handle());
    db::FileStep();
    const int rc = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        throw because(rc != SQLITE_DONE ? rc : finish, dst->handle());
    db::FileStep();
    sqlite3_wal_checkpoint_v2(dst->handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

} // namespace backup

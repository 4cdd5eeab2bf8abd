/*
 * Carries out the file work of a restore and of its recovery inside the data and program folders.
 * RestoreFolders opens both folders once, holds a shared lock on each where it can, and maps a
 * journal item to the folder it lives in; every later step works through those open folders by
 * name. UndoItems puts each item back as it was before the restore. FinishItems moves each new
 * copy in, the data file after all others, and removes kept files only once the data copy is gone.
 * A look that cannot tell whether a file is there throws instead of guessing.
 */
#include "core/backup/RestoreWork.h"

#include "core/backup/ReplaceDataFile.h"
#include "core/backup/StagingFiles.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <sys/file.h>

namespace backup {

namespace {

// A shared lock on the folder for as long as the restore works in it: the
// start's clean-up of another program takes it exclusively before it
// removes a restore's files. A folder whose file system has no locks is
// worked in all the same.
void LockShared(const db::OpenFolder& folder)
{
    // Up to 250 tries 20 ms apart, about five seconds of waiting for an exclusive holder; any
    // error other than EWOULDBLOCK, such as a file system without locks, ends the wait at once.
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (folder.lock(LOCK_SH | LOCK_NB) || errno != EWOULDBLOCK)
            return;
        QThread::msleep(20);
    }
}

void Report(const RecoveryProgress& progress, const QString& what, const JournalItem& i, int done, int total)
{
    if (progress)
        progress(what + i.target, done, total);
}

// An empty name stands for an item with no kept file, so it is skipped; a failed removal is
// ignored here.
void Remove(const db::OpenFolder& folder, const QString& name)
{
    if (!name.isEmpty())
        folder.remove(name);
}

} // namespace

RestoreFolders::RestoreFolders(const QString& dataFolder, const QString& progFolder)
    : RestoreFolders(db::OpenFolder(dataFolder), progFolder)
{
}

RestoreFolders::RestoreFolders(db::OpenFolder data, const QString& progFolder)
    : m_data(std::move(data)), m_prog(progFolder)
{
    if (!m_data.isOpen())
        throw BackUpError(QStringLiteral("Nie można otworzyć folderu danych %1 (%2).")
                              .arg(db::ShownPath(m_data.path()), db::SystemReason(errno)));
    LockShared(m_data);
    // The program folder may be unopened; only the data folder is required, and only an open
    // program folder is locked.
    if (m_prog.isOpen())
        LockShared(m_prog);
}

// Gives false for a path outside both folders or with a name that is not plain; folders are
// compared by their real paths, so another path to the data folder still maps to Data.
bool RestoreFolders::place(const QString& path, JournalItem* item) const
{
    const QFileInfo info(path);
    const QString folder = db::RealFolder(info.absolutePath());
    item->target = info.fileName();
    if (folder == m_data.realPath())
        item->place = db::RestoreJournal::Place::Data;
    else if (m_prog.isOpen() && folder == m_prog.realPath())
        item->place = db::RestoreJournal::Place::Prog;
    else
        return false;
    return db::IsPlainName(item->target);
}

void RestoreFolders::sync() const
{
    m_data.sync();
    // When both names lead to the same folder, one sync covers both.
    if (m_prog.isOpen() && !m_prog.sameAs(m_data))
        m_prog.sync();
}

QString JournalStaysText(const QString& done, const QString& journal, int error, db::RestoreAsker asker)
{
    return QStringLiteral("%1 Nie udało się jednak usunąć jego dziennika %2 (%3).\r\n"
                          "Dopóki dziennik jest w folderze danych, dane pozostaną zamknięte.\r\n%4")
        .arg(done, db::ShownPath(journal), db::SystemReason(error),
             db::NextStepText(asker, QStringLiteral("Usuń przyczynę błędu (na przykład przywróć prawo zapisu w "
                                                    "folderze danych)")));
}

QString CannotWrite(const QString& path, int error)
{
    return QStringLiteral("Nie można zapisać pliku %1 (%2).").arg(db::ShownPath(path), db::SystemReason(error));
}

bool IsThere(const db::OpenFolder& folder, const QString& name)
{
    switch (folder.look(name)) {
    case db::OpenFolder::Look::There:
        return true;
    case db::OpenFolder::Look::Absent:
        return false;
    // Unknown falls through to the throw, so no caller acts on a guess about a file.
    case db::OpenFolder::Look::Unknown:
        break;
    }
    throw BackUpError(db::CannotCheckText(folder.filePath(name), errno));
}

void RemoveOrThrow(const db::OpenFolder& folder, const QString& name)
{
    if (!folder.remove(name))
        throw BackUpError(
            QStringLiteral("Nie można usunąć pliku %1 (%2).").arg(db::ShownPath(folder.filePath(name)), db::SystemReason(errno)));
}

bool RemoveDataCopy(const db::OpenFolder& folder, const QString& name)
{
    if (!folder.remove(name))
        return false;
    // Failures on the companion files are ignored: the result tells only whether the copy itself
    // went.
    for (const QString& suffix : db::EngineCompanionSuffixes())
        Remove(folder, name + suffix);
    return true;
}

void UndoItems(const QList<JournalItem>& items, const RestoreFolders& folders, const RecoveryProgress& progress)
{
    int done = 0;
    QList<JournalItem> order = items;
    // Non-data items first, keeping their journal order, then the data file.
    std::stable_partition(order.begin(), order.end(), [](const JournalItem& i) { return !i.data; });
    for (const JournalItem& i : order) {
        Report(progress, QStringLiteral("Wycofywanie przerwanego odtwarzania danych:\n"), i, done++, int(items.size()));
        const db::OpenFolder& f = folders.of(i);
        // A data item is never counted as installed: an undo runs only while the data file is
        // still the old one.
        const bool installed = !i.data && !IsThere(f, i.fresh);
        if (!installed) {
            // The new file first: once it is gone, putting the kept one back
            // again changes nothing.
            RemoveDataCopy(f, i.fresh);
            Remove(f, i.old);
        } else if (!i.old.isEmpty()) {
            // A kept file no longer there was already put back by an earlier, stopped undo.
            if (IsThere(f, i.old) && !f.rename(i.old, i.target))
                throw BackUpError(CannotWrite(f.filePath(i.target), errno));
        } else {
            // No kept file means the target did not exist before the restore, so the restored one
            // is removed.
            RemoveOrThrow(f, i.target);
        }
    }
}

void FinishItems(const QList<JournalItem>& items, const RestoreFolders& folders, const RecoveryProgress& progress)
{
    int done = 0;
    const auto report = [&](const JournalItem& i) {
        Report(progress, QStringLiteral("Dokańczanie przerwanego odtwarzania danych:\n"), i, done++, int(items.size()));
    };
    for (const JournalItem& i : items) {
        if (i.data)
            continue;
        report(i);
        const db::OpenFolder& f = folders.of(i);
        // A new copy no longer there was already moved in by an earlier run.
        if (IsThere(f, i.fresh) && !f.rename(i.fresh, i.target))
            throw BackUpError(CannotWrite(f.filePath(i.target), errno));
    }
    bool copyGone = true;
    for (const JournalItem& i : items) {
        if (!i.data)
            continue;
        report(i);
        const db::OpenFolder& f = folders.of(i);
        if (IsThere(f, i.fresh)) {
            // ReplaceDataFile when an old data file is in place, a plain rename when there is
            // none.
            if (IsThere(f, i.target))
                ReplaceDataFile(f, i.target, i.fresh);
            else if (!f.rename(i.fresh, i.target))
                throw BackUpError(CannotWrite(f.filePath(i.target), errno));
        }
        // The removal stands left of the && so it runs for every data item, even after an earlier
        // one failed.
        copyGone = RemoveDataCopy(f, i.fresh) && copyGone;
    }
    // Kept files go only once the copy has: until then a stop finds all it
    // needs to finish again. Left behind, they decide nothing once the
    // journal is gone, and the next clean-up takes them.
    for (const JournalItem& i : items)
        if (copyGone)
            Remove(folders.of(i), i.old);
}

} // namespace backup

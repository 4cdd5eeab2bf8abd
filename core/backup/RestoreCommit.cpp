// The run of a restore's file replacement: every new file written and
// flushed beside its target, every old one kept under a second name, the
// journal written only where there is none, then all in, the data file
// last; on a failure all put back.
#include "core/backup/RecoveryMessages.h"
#include "core/backup/ReplaceDataFile.h"
#include "core/backup/RestoreCommit.h"
#include "core/backup/RestoreWork.h"
#include "core/backup/StagingFiles.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/WorkFiles.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

// A new file of the restore's own name in `folder`, locked before anything
// else can see it; its name in `*name`. Throws BackUpError naming `target`.
int CreateRestoreFile(const db::OpenFolder& folder, const QString& target, mode_t mode, QString* name)
{
    db::Descriptor fd{folder.createWorkFile(db::RestoreFileMark(), name)};
    if (fd.fd < 0)
        throw BackUpError(CannotWrite(folder.filePath(target), errno));
    // Unlocked, a start would take it for a leftover and remove it.
    if (!db::LockFile(fd.fd, LOCK_EX | LOCK_NB) || db::Faulted("fchmod")
        || ::fchmod(fd.fd, mode) != 0) {
        const int error = errno;
        // Where it cannot go now, the next start's clean-up removes it: no
        // journal names it.
        folder.remove(*name);
        throw BackUpError(CannotWrite(folder.filePath(target), error));
    }
    return fd.release();
}

// What `read` gives into `fd`; BackUpError naming `target` with the reason,
// or what `unreadable` says where reading failed.
void CopyInto(const std::function<qint64(char*, qint64)>& read, int fd, const QString& target,
              const std::function<QString()>& unreadable)
{
    db::FileStep();
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = read(buf.data(), buf.size());
        if (n < 0)
            throw BackUpError(unreadable());
        if (n == 0)
            break;
        if (!db::WriteAll(fd, buf.constData(), n))
            throw BackUpError(CannotWrite(target, errno));
    }
}

// A staged file of the run's own private folder into `fd`.
void CopyInto(const QString& from, int fd, const QString& target)
{
    const auto unreadable = [&from] {
        return QStringLiteral("Nie można odczytać pliku %1 z kopii zapasowej.").arg(db::ShownPath(from));
    };
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw BackUpError(unreadable());
    CopyInto([&in](char* data, qint64 size) { return in.read(data, size); }, fd, target, unreadable);
}

// The file a descriptor holds, from its start, into `fd`: never what its
// name may lead to by now.
void CopyInto(int from, int fd, const QString& target)
{
    off_t at = 0;
    const auto read = [&](char* data, qint64 size) {
        if (db::Faulted("read"))
            return qint64(-1);
        ssize_t n;
        do
            n = ::pread(from, data, size_t(size), at);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            at += n;
        return qint64(n);
    };
    CopyInto(read, fd, target, [&target] {
        return QStringLiteral("Nie można odczytać pliku %1 (%2);\r\nodtwarzanie przerwano.")
            .arg(db::ShownPath(target), db::SystemReason(errno));
    });
}

void Flush(int fd, const QString& target)
{
    db::FileStep();
    if (db::Faulted("fsync") || ::fsync(fd) != 0)
        throw BackUpError(CannotWrite(target, errno));
}

} // namespace

struct RestoreCommit::Entry
{
    JournalItem item;
    int fresh = -1;     // the new copy, locked while the run holds it
    int oldLock = -1;   // the kept file, locked from before it had its name
    int copy = -1;      // the kept file where it is a copy

    ~Entry()
    {
        for (int fd : {fresh, oldLock, copy})
            if (fd >= 0)
                ::close(fd);
    }
    // The copies of a run that has replaced nothing.
    void discard(const RestoreFolders& folders) const
    {
        const db::OpenFolder& f = folders.of(item);
        if (!item.fresh.isEmpty())
            RemoveDataCopy(f, item.fresh);
        if (!item.old.isEmpty())
            f.remove(item.old);
    }
};

RestoreCommit::RestoreCommit(const QString& dataFolder, const QString& progFolder, const QString& created)
    : m_dataFolder(dataFolder), m_progFolder(progFolder), m_created(created),
      m_folders(std::make_unique<RestoreFolders>(dataFolder, progFolder))
{
}

RestoreCommit::~RestoreCommit()
{
    // Without a journal nothing was replaced: the copies go. With one, they
    // are the journal's, for the next start to finish or undo with.
    if (m_onDisk == OnDisk::None)
        for (const auto& e : m_entries)
            e->discard(*m_folders);
}

QList<JournalItem> RestoreCommit::Items() const
{
    QList<JournalItem> items;
    for (const auto& e : m_entries)
        items << e->item;
    return items;
}

void RestoreCommit::Add(const QString& staged, const QString& target, bool dataFile)
{
    auto e = std::make_unique<Entry>();
    if (!m_folders->place(target, &e->item))
        throw BackUpError(QStringLiteral("Plik %1 nie leży w folderze danych ani w folderze programu;\r\n"
                                         "odtwarzanie przerwano.")
                              .arg(db::ShownPath(target)));
    e->item.data = dataFile;
    const db::OpenFolder& f = m_folders->of(e->item);
    const QString name = e->item.target;
    struct stat st;
    const bool exists = f.stat(name, &st);
    if (!exists && errno != ENOENT)
        throw BackUpError(db::CannotCheckText(target, errno));
    if (exists && !S_ISREG(st.st_mode))
        throw BackUpError(QStringLiteral("Plik %1 nie jest zwykłym plikiem (%2);\r\nodtwarzanie przerwano.")
                              .arg(db::ShownPath(target), db::KindOf(st.st_mode)));
    // What the restore writes must not reach a file outside through a
    // second name, and a recovery trusts no file with one. (Another
    // restore's kept file is a second name in the same folder.) The data
    // file, written into, has its one name.
    const db::OpenFolder::Names names =
        !exists ? db::OpenFolder::Names::AllHere
        : dataFile ? (st.st_nlink != 1 ? db::OpenFolder::Names::Elsewhere : db::OpenFolder::Names::AllHere)
                   : f.namesOf(st);
    if (names == db::OpenFolder::Names::Unknown)
        throw BackUpError(db::CannotCheckText(target, errno));
    if (names == db::OpenFolder::Names::Elsewhere)
        throw BackUpError(QStringLiteral("Plik %1 ma jeszcze inną nazwę (dowiązanie twarde);\r\nodtwarzanie przerwano.")
                              .arg(db::ShownPath(target)));
    // Another file under the name, or, where a look failed, nothing known of it.
    const auto changed = [&target] {
        if (errno != 0)
            return BackUpError(db::CannotCheckText(target, errno));
        return ChangedDuringRestore(target);
    };
    try {
        e->fresh = CreateRestoreFile(f, name, exists ? (st.st_mode & 07777) : 0644, &e->item.fresh);
        CopyInto(staged, e->fresh, target);
        // The old file stays reachable under a second name until the whole
        // replacement is done: a link where the file system has them, locked
        // before it has that name, so that no start takes it for a leftover;
        // else a copy of the file held.
        if (!dataFile && exists) {
            e->oldLock = f.open(name, O_RDONLY | O_NONBLOCK);
            if (e->oldLock < 0)
                throw BackUpError(QStringLiteral("Nie można odczytać pliku %1 (%2);\r\nodtwarzanie przerwano.")
                                      .arg(db::ShownPath(target), db::SystemReason(errno)));
            struct stat held;
            if (!db::StatNow(e->oldLock, &held))
                throw changed();
            if (!f.sameFile(held, st)) {
                errno = 0;
                throw changed();
            }
            // A mount that numbers each name apart cannot prove a second
            // name to be the file locked: there the kept file is a copy.
            if (!f.numbersNamesApart() && db::LockFile(e->oldLock, LOCK_EX | LOCK_NB)) {
                for (int attempt = 0; attempt < 100; ++attempt) {
                    const QString old = db::RandomWorkName(db::RestoreFileMark());
                    if (f.link(name, old)) {
                        e->item.old = old;
                        // The name went to the file locked, not to one put
                        // in its place meanwhile. A kept file is only ever
                        // renamed, never written into.
                        if (!f.names(old, e->oldLock))
                            throw changed();
                        break;
                    }
                    if (errno != EEXIST)
                        break;
                }
            }
            if (e->item.old.isEmpty()) {
                e->copy = CreateRestoreFile(f, name, st.st_mode & 07777, &e->item.old);
                CopyInto(e->oldLock, e->copy, target);
                // A file put under the name meanwhile would be replaced
                // unseen, and put back as the one held.
                if (!f.names(name, e->oldLock))
                    throw changed();
                Flush(e->copy, target);
            }
        }
        Flush(e->fresh, target);
    } catch (...) {
        e->discard(*m_folders);
        throw;
    }
    m_entries.push_back(std::move(e));
}

QByteArray RestoreCommit::JournalBytes(bool dataTurn) const
{
    db::RestoreJournal j;
    j.created = m_created;
    j.dataTurn = dataTurn;
    j.progFolder = QFileInfo(m_progFolder).canonicalFilePath();
    j.station = db::ThisStation();
    j.items = Items();
    return db::EncodeRestoreJournal(j);
}

RestoreCommit::OnDisk RestoreCommit::ReadBack(QString* why) const
{
    // A read that fails once is read again: only then is the state unknown.
    const OnDisk first = ReadBackOnce(why);
    return first == OnDisk::Unknown ? ReadBackOnce(why) : first;
}

RestoreCommit::OnDisk RestoreCommit::ReadBackOnce(QString* why) const
{
    const db::OpenFolder& data = m_folders->data();
    const QString path = data.filePath(db::RestoreJournalName());
    QString foreign;
    int unreadable = 0;
    const db::Descriptor fd{db::OpenRestoreJournal(data, &foreign, &unreadable)};
    if (fd.fd < 0 && foreign.isEmpty() && unreadable == 0) {
        *why = QStringLiteral("Plik %1 zniknął z folderu danych.").arg(db::ShownPath(path));
        return OnDisk::None;
    }
    QByteArray back;
    if (fd.fd < 0 || !db::ReadWhole(fd.fd, db::kRestoreJournalLimit, &back)) {
        const int error = fd.fd < 0 ? unreadable : errno;
        *why = foreign.isEmpty()
                   ? QStringLiteral("Nie można odczytać pliku %1 (%2).").arg(db::ShownPath(path), db::SystemReason(error))
                   : QStringLiteral("Plik %1 %2.").arg(db::ShownPath(path), foreign);
        return OnDisk::Unknown;
    }
    if (back == JournalBytes(true))
        return OnDisk::Finish;
    if (back == JournalBytes(false))
        return OnDisk::Undo;
    *why = QStringLiteral("Plik %1 zawiera co innego, niż w nim zapisano.").arg(db::ShownPath(path));
    return OnDisk::Unknown;
}

bool RestoreCommit::Settle(bool dataTurn, QString* why)
{
    const db::OpenFolder& data = m_folders->data();
    const QString name = db::RestoreJournalName();
    const bool written = data.writeWhole(name, JournalBytes(dataTurn)) == db::OpenFolder::Written::Yes;
    const int error = errno;
    QString back;
    m_onDisk = ReadBack(&back);
    if (m_onDisk == (dataTurn ? OnDisk::Finish : OnDisk::Undo))
        return true;
    *why = written ? back : CannotWrite(data.filePath(name), error);
    return false;
}

void RestoreCommit::Begin()
{
    const db::OpenFolder& data = m_folders->data();
    // A running restore holds the lock for good; a look or a recovery only
    // for a moment.
    switch (m_lock.take(data, LOCK_EX, 1000)) {
    case db::RestoreLock::Taken::Yes:
        break;
    case db::RestoreLock::Taken::Busy:
        throw RestoreRunningError(db::RestoreRunningText(m_dataFolder, db::RestoreAsker::Restore));
    case db::RestoreLock::Taken::Failed:
        throw BackUpError(QStringLiteral("Nie daje się zablokować pliku %1, blokady odtwarzania danych z kopii zapasowej "
                                         "(%2), więc nie wiadomo, czy odtwarzanie danych nie trwa właśnie na innym "
                                         "stanowisku.\r\nOdtwarzanie przerwano.")
                              .arg(db::ShownPath(data.filePath(db::RestoreLockName())), db::SystemReason(errno)));
    }
    // A journal left by a stopped run that nobody has recovered yet would be
    // lost under this one: it is dealt with first, and this restore not
    // begun, as the data are now other than when it was chosen. Where the
    // look fails, nothing is known of one: nothing is begun.
    switch (data.look(db::RestoreJournalName())) {
    case db::OpenFolder::Look::Absent:
        return;
    case db::OpenFolder::Look::Unknown:
        throw BackUpError(db::CannotCheckText(data.filePath(db::RestoreJournalName()), errno)
                          + QStringLiteral("\r\nOdtwarzanie przerwano."));
    case db::OpenFolder::Look::There:
        break;
    }
    QString told;
    bool now = false;
    const Recovery r = RecoverLocked(*m_folders, m_dataFolder, m_progFolder, &told, {}, db::RestoreAsker::Restore,
                                     m_created, &now);
    if (now) {
        RecoveredFirstError e(told + QStringLiteral("\r\n\r\nTo przerwane odtwarzanie znaleziono w chwili "
                                                    "rozpoczęcia odtwarzania wybranej kopii i najpierw je %1. "
                                                    "Wybrana kopia zapasowa nie została odtworzona: ponów "
                                                    "odtwarzanie.")
                                             .arg(r == Recovery::Finished ? QStringLiteral("dokończono")
                                                                          : QStringLiteral("wycofano")));
        e.toldFolder = m_dataFolder;
        throw e;
    }
}

void RestoreCommit::WriteFirstJournal()
{
    const db::OpenFolder& data = m_folders->data();
    const QString name = db::RestoreJournalName();
    // The new and kept files are on the disk before the journal names them.
    m_folders->sync();
    if (m_step)
        m_step("journal");
    const db::OpenFolder::Written w = data.writeWhole(name, JournalBytes(false), true);
    const int error = errno;
    // Under the lock, after the recovery above, only a file that is no
    // journal of this program's can have come: it is left as it is.
    if (w == db::OpenFolder::Written::NameTaken)
        throw BackUpError(QStringLiteral("Nie można zapisać dziennika odtwarzania %1: pod jego nazwą jest już inny "
                                         "plik.\r\nOdtwarzanie przerwano.")
                              .arg(db::ShownPath(data.filePath(name))));
    QString back;
    m_onDisk = ReadBack(&back);
    if (m_onDisk != OnDisk::Undo)
        throw BackUpError(w == db::OpenFolder::Written::Yes ? back : CannotWrite(data.filePath(name), error));
}

bool RestoreCommit::RemoveJournal()
{
    const db::OpenFolder& data = m_folders->data();
    if (!data.remove(db::RestoreJournalName()))
        return false;
    data.sync();
    m_onDisk = OnDisk::None;
    return true;
}

namespace {

bool Held(const BackUpError& failure) { return dynamic_cast<const DataFileHeldError*>(&failure) != nullptr; }

// Why a restore failed, as the user reads it.
QString Cause(const BackUpError& failure)
{
    return Held(failure) ? QStringLiteral("Plik danych jest otwarty w innym programie (także na innym stanowisku).")
                         : failure.message();
}

// What a failed restore that could not be put back leaves, and what to do.
QString PendingText(const QString& created, const BackUpError& failure, const QString& back, bool finishes)
{
    const bool held = Held(failure);
    const QString cause = Cause(failure);
    if (finishes)
        return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie zostało dokończone:\r\n%2\r\n"
                              "Nie udało się też go wycofać:\r\n%3\r\n\r\n"
                              "Ustawienia i pozostałe pliki pochodzą już z kopii zapasowej, a plik danych jest jeszcze "
                              "sprzed odtwarzania. Odtwarzanie zostanie dokończone przy następnym uruchomieniu programu; "
                              "do tego czasu dane pozostaną zamknięte.\r\n%4")
            .arg(created, cause, back,
                 held ? db::NextStepText(db::RestoreAsker::Start, QStringLiteral("Zamknij tamten program"), true)
                      : QStringLiteral("Uruchom program ponownie."));
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie powiodło się:\r\n%2\r\n"
                          "Nie udało się też przywrócić wszystkich plików sprzed odtwarzania:\r\n%3\r\n\r\n"
                          "Plik danych jest nadal sprzed odtwarzania; pozostałe pliki zostaną przywrócone przy "
                          "następnym uruchomieniu programu, a do tego czasu dane pozostaną zamknięte.\r\n"
                          "Uruchom program ponownie.")
        .arg(created, cause, back);
}

// A failed restore whose journal can be neither read nor written back: the
// next start does what it says once it can be read, and nobody can tell now
// which that is.
QString JournalUnknownText(const QString& created, const BackUpError& failure, const QString& back)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie powiodło się:\r\n%2\r\n"
                          "Nie udało się też zapisać ani odczytać jego dziennika:\r\n%3\r\n\r\n"
                          "Plik danych jest nadal sprzed odtwarzania. Przy następnym uruchomieniu program dokończy "
                          "albo wycofa odtwarzanie, jak zapisano w dzienniku, gdy tylko da się go odczytać; do tego "
                          "czasu dane pozostaną zamknięte.\r\n%4")
        .arg(created, Cause(failure), back,
             db::NextStepText(db::RestoreAsker::Start,
                              QStringLiteral("Usuń przyczynę błędu (na przykład zwolnij miejsce na dysku)"), true));
}

} // namespace

void RestoreCommit::Run(const std::function<void(const char*)>& step)
{
    const auto at = [&step](const char* name) {
        if (step)
            step(name);
    };
    m_step = step;
    Begin();
    const db::OpenFolder& data = m_folders->data();
    const QString journal = data.filePath(db::RestoreJournalName());
    try {
        WriteFirstJournal();
        for (const auto& e : m_entries) {
            if (e->item.data)
                continue;
            at("install");
            const db::OpenFolder& f = m_folders->of(e->item);
            if (!f.rename(e->item.fresh, e->item.target))
                throw BackUpError(CannotWrite(f.filePath(e->item.target), errno));
        }
        m_folders->sync();
        at("data-turn");
        // From here on a stopped run is finished, not undone: the data file
        // may already be the archive's.
        QString why;
        if (!Settle(true, &why))
            throw BackUpError(why);
        at("data");
        for (const auto& e : m_entries) {
            if (!e->item.data)
                continue;
            const db::OpenFolder& f = m_folders->of(e->item);
            // A look that fails tells nothing: a rename would go over a data
            // file that another program may hold.
            if (IsThere(f, e->item.target))
                ReplaceDataFile(f, e->item.target, e->item.fresh);
            else if (!f.rename(e->item.fresh, e->item.target))
                throw BackUpError(CannotWrite(f.filePath(e->item.target), errno));
        }
    } catch (const BackUpError& failure) {
        // Nothing journaled: nothing was replaced, and the copies go.
        if (m_onDisk == OnDisk::None)
            throw;
        // The data file's replacement is one engine transaction: whatever
        // failed, the data file is the old one. The journal, read back, says
        // so before anything is put back, so that a stop on the way back is
        // undone again, never finished. Where it cannot be made to, nothing
        // is put back: the next start does what it says, and the user must
        // not work on the data before it has.
        QString back;
        if (m_onDisk != OnDisk::Undo) {
            try {
                at("data-turn-back");
                Settle(false, &back);
            } catch (const BackUpError& e) {
                back = e.message();   // nothing written: the journal is as it was
            }
        }
        if (m_onDisk == OnDisk::Finish)
            throw RestorePendingError(PendingText(m_created, failure, back, true), Recovery::Finished);
        if (m_onDisk != OnDisk::Undo)
            throw RestorePendingError(JournalUnknownText(m_created, failure, back), Recovery::None);
        try {
            UndoItems(Items(), *m_folders, {});
            m_folders->sync();
        } catch (const BackUpError& undo) {
            throw RestorePendingError(PendingText(m_created, failure, undo.message(), false), Recovery::Undone);
        }
        if (!RemoveJournal()) {
            const int error = errno;
            throw RestorePendingError(JournalStaysText(
                QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie powiodło się:\r\n%2\r\n"
                               "Wszystkie pliki zostały przywrócone i są takie jak przed odtwarzaniem.")
                    .arg(m_created, Cause(failure)),
                journal, error, db::RestoreAsker::Start),
                Recovery::Undone);
        }
        m_entries.clear();
        throw;
    }
    at("cleanup");
    // Kept before the journal goes, told at the next start unless the user
    // is told now: a stop from here on leaves every file the archive's.
    m_told = JournalKey(JournalBytes(true));
    KeepTold(data, Told{m_told, m_created, Recovery::Finished, false, true});
    // The new copy of the data file first: while it is there, a journal
    // still at the data file's turn finds every kept file it may need.
    // Copies left behind decide nothing once the journal is gone: the next
    // clean-up takes them.
    bool copyGone = true;
    for (const auto& e : m_entries)
        if (e->item.data)
            copyGone = RemoveDataCopy(m_folders->of(e->item), e->item.fresh) && copyGone;
    for (const auto& e : m_entries)
        if (copyGone && !e->item.old.isEmpty())
            m_folders->of(e->item).remove(e->item.old);
    m_folders->sync();
    if (!RemoveJournal()) {
        // Every file is the archive's, but the journal still says the data
        // file's turn has come: a start would take it again. Nothing may be
        // entered before it has gone.
        const int error = errno;
        throw RestorePendingError(JournalStaysText(
            QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało wykonane: wszystkie pliki pochodzą "
                           "z kopii zapasowej.")
                .arg(m_created),
            journal, error, db::RestoreAsker::Start),
            Recovery::Finished);
    }
    m_entries.clear();
}

void RestoreCommit::OutcomeTold()
{
    if (!m_told.isEmpty())
        DropTold(m_folders->data(), m_told);
    m_told.clear();
}

} // namespace backup

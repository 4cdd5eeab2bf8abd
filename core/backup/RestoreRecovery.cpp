// The recovery of a stopped restore: its journal locked, read whole and
// judged, then the restore finished or undone, the outcome kept to be told,
// and only then the journal removed.
#include "core/backup/RecoveryMessages.h"
#include "core/backup/RestoreRecovery.h"
#include "core/backup/RestoreWork.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/RestoreLock.h"
#include "platform/files/SystemReason.h"
#include "platform/files/WorkFiles.h"
#include "platform/ini/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace backup {

namespace {

QString HeldText(const QString& created, db::RestoreAsker caller)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i czeka na dokończenie, "
                          "ale plik danych jest otwarty w innym programie (także na innym stanowisku).\r\n%2%3")
        .arg(created, db::NextStepText(caller, QStringLiteral("Zamknij tamten program"), true),
             caller == db::RestoreAsker::Start ? QStringLiteral(" Odtwarzanie zostanie wtedy dokończone.") : QString());
}

QString FailedText(const QString& created, bool finish, const QString& error, db::RestoreAsker caller)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i czeka na %2, ale nie "
                          "udało się go teraz %3:\r\n%4\r\n"
                          "Dziennik odtwarzania został zachowany: odtwarzanie zostanie %5 przy następnym "
                          "uruchomieniu programu albo przed następnym odtwarzaniem danych.\r\n%6")
        .arg(created, finish ? QStringLiteral("dokończenie") : QStringLiteral("wycofanie"),
             finish ? QStringLiteral("dokończyć") : QStringLiteral("wycofać"), error,
             finish ? QStringLiteral("dokończone") : QStringLiteral("wycofane"),
             db::NextStepText(caller, QStringLiteral("Usuń przyczynę błędu (na przykład zwolnij miejsce na dysku)")));
}

QString MissingText(const QString& created, const QString& missing, const QString& journal, db::RestoreAsker caller)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i czeka na dokończenie, ale "
                          "brakuje pliku %2, bez którego nie da się go dokończyć: część plików jest już taka jak "
                          "przed odtwarzaniem.\r\n"
                          "Dziennik odtwarzania został zachowany i żaden plik nie został zmieniony, ale pliki w "
                          "folderze danych nie są teraz spójne.\r\n%3 Potem odtwórz tę kopię zapasową jeszcze raz.")
        .arg(created, db::ShownPath(missing),
             db::NextStepText(caller, QStringLiteral("Usuń dziennik %1 (albo poproś o to administratora)")
                                          .arg(db::ShownPath(journal))));
}

QString UnremovableText(const QString& journal, int error, db::RestoreAsker caller)
{
    return QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych zapisanym przez ten program i nie daje się "
                          "go usunąć (%2).\r\nŻadne odtwarzanie nie trwa i żaden plik nie został zmieniony.\r\n%3")
        .arg(db::ShownPath(journal), db::SystemReason(error),
             db::NextStepText(caller, QStringLiteral("Usuń ten plik (albo poproś o to administratora)")));
}

// A file the finish needs that is gone: the item's new copy has gone in
// while its kept file, or the file itself, is no longer there, so part of
// the restore was put back. Empty when nothing is missing. Once the data
// file is in, only the kept files are left to go. BackUpError where a look
// failed.
QString MissingForFinish(const QList<JournalItem>& items, const RestoreFolders& folders)
{
    const auto data = std::find_if(items.begin(), items.end(), [](const JournalItem& i) { return i.data; });
    if (data == items.end() || !IsThere(folders.of(*data), data->fresh))
        return QString();
    for (const JournalItem& i : items) {
        const db::OpenFolder& f = folders.of(i);
        if (i.data || IsThere(f, i.fresh))
            continue;
        const QString& needed = i.old.isEmpty() ? i.target : i.old;
        if (!IsThere(f, needed))
            return f.filePath(needed);
    }
    return QString();
}

} // namespace

Recovery RecoverLocked(const RestoreFolders& folders, const QString& dataFolder, const QString& progFolder,
                       QString* message, const RecoveryProgress& progress, db::RestoreAsker caller,
                       const QString& archive, bool* now)
{
    if (now)
        *now = false;
    const db::OpenFolder& data = folders.data();
    const QString path = data.filePath(db::RestoreJournalName());
    QString foreign;
    int unreadable = 0;
    const db::Descriptor journal{db::OpenRestoreJournal(data, &foreign, &unreadable)};
    if (journal.fd < 0) {
        // A journal that cannot be looked at now may be this program's own:
        // it is kept, and acted on once it can be read.
        if (unreadable != 0)
            throw RecoveryError(db::UnreadableJournalText(path, unreadable, caller));
        if (!foreign.isEmpty())
            throw RecoveryError(db::UntrustedJournalText(path, foreign, caller));
        // An older version's mark, left behind its journal, decides nothing.
        data.remove(db::LegacyDataTurnName());
        return Tell(data, PendingTold(data), message);
    }
    QByteArray bytes;
    if (!db::ReadWhole(journal.fd, db::kRestoreJournalLimit, &bytes))
        throw RecoveryError(db::UnreadableJournalText(path, errno, caller));
    const db::JournalVerdict verdict =
        db::JudgeRestoreJournal(bytes, {dataFolder, progFolder, QFileInfo(GetIniFileName()).fileName()});
    const db::RestoreJournal& j = verdict.journal;
    bool otherSetUp = false;
    switch (verdict.kind) {
    case db::JournalVerdict::NotAJournal:
        // A journal is made in place only where the file system has neither
        // an exclusive rename nor links, and then only where nothing has
        // been replaced before it: one read whole that is not the program's
        // means none was under way.
        if (!data.remove(db::RestoreJournalName()))
            throw RecoveryError(UnremovableText(path, errno, caller));
        data.remove(db::LegacyDataTurnName());
        data.sync();
        return Tell(data, PendingTold(data), message);
    case db::JournalVerdict::Refused:
        throw RecoveryError(db::UntrustedJournalText(path, verdict.why, caller));
    case db::JournalVerdict::OtherSetUp:
        if (caller != db::RestoreAsker::Restore || archive.isEmpty() || archive != j.created)
            throw RecoveryError(db::OtherSetUpJournalText(path, verdict.otherFolder, j.created, caller));
        otherSetUp = true;
        break;
    case db::JournalVerdict::Own:
        break;
    }
    bool progUsed = false;
    for (const JournalItem& i : j.items)
        progUsed = progUsed || i.place == db::RestoreJournal::Place::Prog;
    bool finish = j.dataTurn;
    if (!finish && j.legacy) {
        switch (data.look(db::LegacyDataTurnName())) {
        case db::OpenFolder::Look::There:
            finish = true;
            break;
        case db::OpenFolder::Look::Absent:
            break;
        case db::OpenFolder::Look::Unknown:
            // Which way it goes is not known: nothing is done on a guess.
            throw RecoveryError(
                FailedText(j.created, false, db::CannotCheckText(data.filePath(db::LegacyDataTurnName()), errno), caller));
        }
    }
    if (progUsed && !folders.prog().isOpen())
        throw RecoveryError(FailedText(j.created, finish,
                                       QStringLiteral("Nie można otworzyć folderu programu %1.").arg(db::ShownPath(progFolder)),
                                       caller));
    QString unchecked;
    const QString why = db::RestoreFilesRefusal(j, data, folders.prog(), &unchecked);
    if (!why.isEmpty())
        throw RecoveryError(db::UntrustedJournalText(path, why, caller));
    if (!unchecked.isEmpty())
        throw RecoveryError(FailedText(j.created, finish, unchecked, caller));
    if (finish) {
        QString missing;
        try {
            missing = MissingForFinish(j.items, folders);
        } catch (const BackUpError& e) {
            throw RecoveryError(FailedText(j.created, finish, e.message(), caller));
        }
        if (!missing.isEmpty())
            throw RecoveryError(MissingText(j.created, missing, path, caller));
    }
    try {
        if (finish)
            FinishItems(j.items, folders, progress);
        else
            UndoItems(j.items, folders, progress);
    } catch (const DataFileHeldError&) {
        throw RecoveryError(HeldText(j.created, caller));
    } catch (const BackUpError& e) {
        throw RecoveryError(FailedText(j.created, finish, e.message(), caller));
    }
    folders.sync();
    // What the user is to be told is kept before the journal goes, under
    // the journal's key: a stop from here on has it told at the next start,
    // once. Where it cannot be kept, it is at least told now.
    const Recovery r = finish ? Recovery::Finished : Recovery::Undone;
    const Told outcome{JournalKey(bytes), j.created, r, otherSetUp};
    KeepTold(data, outcome);
    // The journal first: without it nothing is decided any more.
    if (!data.remove(db::RestoreJournalName())) {
        const int error = errno;
        throw RecoveryError(JournalStaysText(
            QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane, a teraz %2.")
                .arg(j.created, finish ? QStringLiteral("dokończone: wszystkie pliki pochodzą z kopii zapasowej")
                                       : QStringLiteral("wycofane: wszystkie pliki są takie jak przed odtwarzaniem")),
            path, error, caller));
    }
    data.sync();
    data.remove(db::LegacyDataTurnName());
    QList<Told> told = PendingTold(data);
    if (std::none_of(told.begin(), told.end(), [&](const Told& t) { return t.key == outcome.key; }))
        told << outcome;
    Tell(data, told, message);
    if (now)
        *now = true;
    return r;
}

Recovery RecoverInterruptedRestore(const QString& dataFolder, const QString& progFolder, QString* message,
                                   const RecoveryProgress& progress, db::RestoreAsker caller, const QString& archive,
                                   bool* now)
{
    if (now)
        *now = false;
    db::OpenFolder look(dataFolder);
    if (!look.isOpen()) {
        if (errno == ENOENT)
            return Recovery::None;   // no data folder: opening the data says so
        // Nothing was looked at, let alone done: a failure like any other of
        // opening the data.
        throw BackUpError(QStringLiteral("Nie można otworzyć folderu danych %1 (%2).")
                                .arg(db::ShownPath(dataFolder), db::SystemReason(errno)));
    }
    // The one opening of the data folder every step below works in.
    const RestoreFolders folders(std::move(look), progFolder);
    const db::OpenFolder& data = folders.data();
    // A look that fails goes on to the lock and the journal's opening, which
    // say why.
    if (data.look(db::RestoreJournalName()) == db::OpenFolder::Look::Absent) {
        data.remove(db::LegacyDataTurnName());
        return Tell(data, PendingTold(data), message);
    }
    // A running restore holds the lock for good; another program's look
    // only for a moment. Any other failure leaves it unknown, and is told.
    db::RestoreLock lock;
    switch (lock.take(data, LOCK_EX, 1000)) {
    case db::RestoreLock::Taken::Yes:
        break;
    case db::RestoreLock::Taken::Busy:
        throw RestoreRunningError(db::RestoreRunningText(data.path(), caller));
    case db::RestoreLock::Taken::Failed:
        throw RecoveryError(db::UnlockableRestoreLockText(data.filePath(db::RestoreLockName()), errno, caller));
    }
    return RecoverLocked(folders, dataFolder, progFolder, message, progress, caller, archive, now);
}

void RecoveryMessageShown(const QString& dataFolder)
{
    const db::OpenFolder data(dataFolder);
    if (data.isOpen())
        Shown(data);
}

} // namespace backup

#pragma once
// A restore puts its files in place all or nothing as the user sees it. Every
// new file is first written and flushed beside its target, every old one
// kept under a second name, and a journal naming them all is written to the
// data folder before the first file is replaced. The other files go in
// first, the data file last in one engine transaction; only then are the
// kept files and the journal removed. A restore stopped on the way is undone
// at the next start while the data file is still the old one, and finished
// once the journal says the data file's turn had come. The journal is only
// ever replaced whole, so every step of the run and of the recovery is safe
// to stop: the journal, and nothing beside it, decides. A failed call is a
// stop too: what the journal says after it, read back, is what the run then
// does, or it writes the journal back first. The journal is created only
// where there is none, and only under the restore's lock, held for as long
// as the run lasts, so no restore ever writes over another one's journal.
#include "core/backup/RestoreRecovery.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/RestoreLock.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace backup {

class RestoreFolders;

class RestoreCommit
{
public:
    // `created`: the archive's date and time, for the message of a recovery.
    RestoreCommit(const QString& dataFolder, const QString& progFolder, const QString& created);
    ~RestoreCommit();
    RestoreCommit(const RestoreCommit&) = delete;
    RestoreCommit& operator=(const RestoreCommit&) = delete;

    // Writes `staged` beside `target` and keeps the target's present file.
    // Throws BackUpError; nothing has been replaced yet.
    void Add(const QString& staged, const QString& target, bool dataFile);

    // Replaces every file. On a failure everything is put back as it was
    // and BackUpError thrown; RestorePendingError when it cannot be put back
    // now; RestoreRunningError, with nothing replaced, when another restore
    // runs on the folder. `step` lets tests stop or fail between replacements.
    void Run(const std::function<void(const char* step)>& step);

    // The run went whole and its caller tells the user so now: the outcome
    // it kept for a stop after its journal went is no longer needed.
    void OutcomeTold();

private:
    struct Entry;
    // What the journal under its name says, as last read back.
    enum class OnDisk { None, Undo, Finish, Unknown };

    // The lock taken, and a stopped restore dealt with first.
    void Begin();
    void WriteFirstJournal();
    QByteArray JournalBytes(bool dataTurn) const;
    // What the name holds now; `why` says what went wrong where Unknown.
    OnDisk ReadBack(QString* why) const;
    OnDisk ReadBackOnce(QString* why) const;
    // Writes the journal saying `dataTurn` and reads it back: true when it
    // says so now, else `why` tells what failed. Either way m_onDisk is
    // what the next start would act on.
    bool Settle(bool dataTurn, QString* why);
    // False with errno set when the journal could not go.
    bool RemoveJournal();
    QList<db::RestoreJournal::Item> Items() const;

    QString m_dataFolder;
    QString m_progFolder;
    QString m_created;
    std::unique_ptr<RestoreFolders> m_folders;
    std::vector<std::unique_ptr<Entry>> m_entries;
    db::RestoreLock m_lock;
    OnDisk m_onDisk = OnDisk::None;
    QString m_told;   // the key of the outcome kept for a stop at the run's end
    std::function<void(const char*)> m_step;
};

} // namespace backup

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
// to stop: the journal, and nothing beside it, decides. It is created only
// where there is none, and held locked by its restore for as long as that
// runs, so no restore ever writes over another one's journal.
#include "core/backup/BackUpArchive.h"
#include "platform/db/RestoreJournal.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace backup {

class RestoreFolders;

enum class Recovery { None, Finished, Undone };

// A recovery that cannot be done now: the journal is not one the program
// wrote, or the data file is held by another program. The message is whole;
// nothing was changed, or the journal still says what is left to do.
class RecoveryError : public BackUpError
{
public:
    using BackUpError::BackUpError;
    // The message includes outcomes kept in this data folder until shown
    // (RecoveryMessageShown); empty when it includes none.
    QString toldFolder;
};

// A restore met a stopped one just as it began: that one was finished or
// undone first, as the message says, and this one was not started.
class RecoveredFirstError : public RecoveryError
{
public:
    using RecoveryError::RecoveryError;
};

// Another restore is running on the folder (its journal is held): nothing
// may be done there until it ends. Nothing was changed.
class RestoreRunningError : public RecoveryError
{
public:
    using RecoveryError::RecoveryError;
};

// The data file is open in another program, so it cannot be replaced now.
class DataFileHeldError : public BackUpError
{
public:
    using BackUpError::BackUpError;
};

// A restore that failed and could not be put back either: some files are
// already the archive's, and its journal will finish or undo it at the next
// start. Until then nothing may open the data. The message is whole.
class RestorePendingError : public BackUpError
{
public:
    using BackUpError::BackUpError;
};

// Where a recovery is asked for: the text of a refusal tells what to do next.
using RecoveryCaller = db::RestoreAsker;

// What is being done, file by file, for a progress window.
using RecoveryProgress = std::function<void(const QString& what, int done, int total)>;

// Finishes or undoes a replacement that a stopped restore left in
// `dataFolder`; its files may only be in `dataFolder` and `progFolder`.
// None when there was none. Throws RestoreRunningError when a running
// restore holds it, RecoveryError when it can do neither now. `message` gets
// what the user is told: the outcome is kept in the data folder until
// RecoveryMessageShown, so that a stop before the user saw it loses nothing;
// until then it is given again (Finished or Undone) by every call, each
// outcome once. `archive`: the date and time of the archive a restore is
// about to put in; another installation's stopped restore of that same
// archive is then finished or undone in the data folder, as that
// installation is gone (else it is refused, named for what it is). `now`
// is set when this call itself finished or undid a stopped restore.
Recovery RecoverInterruptedRestore(const QString& dataFolder, const QString& progFolder, QString* message = nullptr,
                                   const RecoveryProgress& progress = {},
                                   RecoveryCaller caller = RecoveryCaller::Start, const QString& archive = QString(),
                                   bool* now = nullptr);

// The user has seen the message of the recoveries done in `dataFolder`.
void RecoveryMessageShown(const QString& dataFolder);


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

private:
    struct Entry;
    void WriteJournal(bool dataTurn);
    void Undo();
    void RemoveJournal();
    QList<db::RestoreJournal::Item> Items() const;

    QString m_dataFolder;
    QString m_progFolder;
    QString m_created;
    std::unique_ptr<RestoreFolders> m_folders;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_journal = -1;   // the journal's lock
    bool m_journaled = false;
    std::function<void(const char*)> m_step;
};

} // namespace backup

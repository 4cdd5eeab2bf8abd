#pragma once
// The recovery of a restore stopped on its way, and what a restore or its
// recovery may fail with.
#include "core/backup/BackUpArchive.h"
#include "platform/files/RestoreJournal.h"

#include <QString>
#include <functional>

namespace backup {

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
    // `promise`: what the next start will do, as the message says; None
    // where it does what the journal says once it can be read.
    RestorePendingError(const QString& message, Recovery promise) : BackUpError(message), m_promise(promise) {}
    Recovery promise() const { return m_promise; }

private:
    Recovery m_promise;
};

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
                                   db::RestoreAsker caller = db::RestoreAsker::Start, const QString& archive = QString(),
                                   bool* now = nullptr);

// The user has seen the message of the recoveries done in `dataFolder`: the
// outcomes it told go, and only those (one that could not be read then is
// kept for the next look).
void RecoveryMessageShown(const QString& dataFolder);

} // namespace backup

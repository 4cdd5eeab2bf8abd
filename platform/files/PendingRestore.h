#pragma once
// A restore of a backup replaces the files of a data folder under a journal
// kept in that folder; while the journal is there the folder is not whole.
// Both programs look for it before they use the data.
#include "platform/files/RestoreJournal.h"
#include "platform/files/WorkFiles.h"

#include <QString>

namespace db {

enum class PendingRestore
{
    None,          // no journal: the folder is whole
    Running,       // a restore that is still running holds it
    Interrupted,   // a stopped restore waits to be finished or undone
    Unknown,       // a look failed: nothing is known, and the data stay closed
};

// What waits in `folder`. Anything under the journal's name that is not a
// journal held by a running restore counts as an interrupted one. Never blocks.
// On Unknown, `*unchecked` says which look failed and the system's reason.
PendingRestore FindPendingRestore(const QString& folder, QString* unchecked = nullptr);

// What the user is told on Unknown: `unchecked` as FindPendingRestore gave it.
QString UncheckedRestoreText(const QString& dataFolder, const QString& unchecked, RestoreAsker asker);

} // namespace db

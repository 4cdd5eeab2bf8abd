#pragma once
// Where the backup and restore runs keep their copies of the company's data
// while they work: a private folder (only the user can read it) and files
// written beside their final name. Each is locked while a run uses it, so a
// later run or start-up can tell what a killed program left behind and remove
// it without touching the work of a program still running.
#include <QString>

namespace backup {

// Removes what killed runs left in `folder`: staging folders and temporary
// files that no running program holds. Never throws.
void RemoveLeftovers(const QString& folder);

// The folder the runs stage in when none is set: the system's temporary folder.
QString DefaultStagingRoot();

} // namespace backup

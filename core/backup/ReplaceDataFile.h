#pragma once
// Used only inside core/backup/.
#include "core/backup/BackUpArchive.h"
#include "platform/files/OpenFolder.h"

#include <QString>

namespace backup {

// The data file `target`'s content replaced by `source`'s in one engine
// transaction, both in `folder`. Each is written only once the engine is
// known to hold the very file found under its name with no other name, and
// the engine opens nothing beside them that was not checked first.
void ReplaceDataFile(const db::OpenFolder& folder, const QString& target, const QString& source);

// The file found under a name is not the one checked before.
BackUpError ChangedDuringRestore(const QString& shown);

} // namespace backup

#pragma once
// Used only inside core/backup/.
// The steps a restore and its recovery take on the files a journal names:
// each in its folder opened once, by one plain name.
#include "core/backup/RestoreRecovery.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/OpenFolder.h"
#include "platform/files/SystemReason.h"
#include "platform/files/RestoreJournal.h"

#include <QList>
#include <QString>

namespace backup {

using JournalItem = db::RestoreJournal::Item;

// The data folder and the program folder of one restore, opened once. While
// it holds them, the start's clean-up of another program leaves the
// restore's files in them alone.
class RestoreFolders
{
public:
    // Throws BackUpError when the data folder cannot be opened.
    RestoreFolders(const QString& dataFolder, const QString& progFolder);
    // With the data folder opened already.
    RestoreFolders(db::OpenFolder data, const QString& progFolder);

    const db::OpenFolder& data() const { return m_data; }
    const db::OpenFolder& prog() const { return m_prog; }
    const db::OpenFolder& of(const JournalItem& item) const
    {
        return item.place == db::RestoreJournal::Place::Data ? m_data : m_prog;
    }
    // Where a file of this set-up is: its place and plain name; false when
    // it is in neither folder.
    bool place(const QString& path, JournalItem* item) const;
    // Both folders' entries flushed to the disk.
    void sync() const;

private:
    db::OpenFolder m_data;
    db::OpenFolder m_prog;
};

QString CannotWrite(const QString& path, int error);

// Whether a file is under `name`: true or false as the file system says,
// BackUpError with the system's reason where the look failed.
bool IsThere(const db::OpenFolder& folder, const QString& name);

// The work is done, as `done` says, but the journal that still decides
// cannot go: every next look would take it again, so the data stay closed
// until it can.
QString JournalStaysText(const QString& done, const QString& journal, int error, db::RestoreAsker asker);

// Removes a file whose staying would make the outcome untrue; BackUpError
// with the system's reason where it cannot go.
void RemoveOrThrow(const db::OpenFolder& folder, const QString& name);

// A data file read by the engine leaves its companions beside it. The file
// goes first: a hot journal must never be separated from a copy still used.
// False when the file itself is still there: then a journal at the data
// file's turn finds it and every kept file beside it.
bool RemoveDataCopy(const db::OpenFolder& folder, const QString& name);

// The recovery of RecoverInterruptedRestore for a caller that holds the
// restore's lock already (a restore about to begin).
Recovery RecoverLocked(const RestoreFolders& folders, const QString& dataFolder, const QString& progFolder,
                       QString* message, const RecoveryProgress& progress, db::RestoreAsker caller,
                       const QString& archive, bool* now);

// Puts back what a journal's replacement changed, as far as it came: a new
// file in place goes, its kept old file returns. The data file is never
// touched: its turn had not come, and its new copy goes last, so that while
// it is there the other files are as the journal's direction left them.
// Each step may be stopped and taken again.
void UndoItems(const QList<JournalItem>& items, const RestoreFolders& folders, const RecoveryProgress& progress);

// Puts in place what was not yet; the data file last.
void FinishItems(const QList<JournalItem>& items, const RestoreFolders& folders, const RecoveryProgress& progress);

} // namespace backup

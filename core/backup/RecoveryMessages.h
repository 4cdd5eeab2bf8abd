#pragma once
// Used only inside core/backup/.
// The outcomes of recoveries, kept in the data folder until the user has
// seen them, each once, keyed by the journal it came from.
#include "core/backup/RestoreRecovery.h"
#include "platform/files/OpenFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace backup {

struct Told
{
    QString key;       // the journal's, so that a recovery taken again is told once
    QString created;
    Recovery outcome = Recovery::None;
    bool otherSetUp = false;   // another installation's restore, done in the data folder only
    bool byRun = false;        // the restore itself went whole; a recovery of its journal tells instead
};

// The key of a journal read whole.
QString JournalKey(const QByteArray& journal);

// What the user is told of one recovery.
QString OutcomeText(const Told& told);

// What waits to be told; empty when nothing. A file under that name that the
// program did not write (not its format, too long, too many outcomes) tells
// nothing and is removed; one that cannot be read now tells nothing now and
// is kept.
QList<Told> PendingTold(const db::OpenFolder& data);

// Keeps `told` unless its key is kept already (a recovery's outcome takes
// the place of its run's own); false when it could not be written, or the
// outcomes kept could not be read (they are never written over).
bool KeepTold(const db::OpenFolder& data, const Told& told);

// Forgets the outcomes kept under `key` or `keys`: they have been told otherwise.
void DropTold(const db::OpenFolder& data, const QString& key);
void DropTold(const db::OpenFolder& data, const QStringList& keys);

// The texts of all, and the last outcome; None when there are none. Those
// outcomes are the ones Shown then forgets.
Recovery Tell(const db::OpenFolder& data, const QList<Told>& told, QString* message);

// The user has seen the outcomes last told of `data`: only those go.
void Shown(const db::OpenFolder& data);

} // namespace backup

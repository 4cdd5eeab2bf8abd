#pragma once
// The one place that names the program's work files in a data or program
// folder: the restore's journal and its message, the files a restore keeps
// beside their targets, the runs' temporary files and staging folders, and
// the engine's companions of a data file. A backup never stores them and a
// restore never puts them back.
#include <QString>
#include <QStringList>

namespace db {

// The journal of a restore's file replacement, in the data folder.
QString RestoreJournalName();
// The lock every restore, recovery and look at a journal takes first, in
// the data folder: made once, never renamed or removed.
QString RestoreLockName();
// The mark an older version put beside its journal when the data file's turn had come.
QString LegacyDataTurnName();
// The outcomes of recoveries, kept until the user has seen them.
QString RecoveryMessageName();
// ".qwil-odtw-": a restore's new and kept files, by the journal's name for them.
QString RestoreFileMark();
// ".qwil-tmp-": a file written beside its final name.
QString TempFileMark();
// "qwil-kopia-": a run's private staging folder.
QString StagingFolderMark();

// A name a restore gives its new and kept files: the mark and six letters or digits.
bool IsRestoreFileName(const QString& name);

bool IsWorkFile(const QString& name);

// The names the engine gives its companions of a database file, as
// suffixes of its name: its rollback journal, its log and the log's index.
const QStringList& EngineCompanionSuffixes();

// `mark` and six random letters or digits: a name that never grows with its target's.
QString RandomWorkName(const QString& mark);

} // namespace db

#pragma once
// Bringing a data file written by an older version to the structure of the
// descriptor (platform/db/Schema): the check, the upgrade, the change of one
// field and the start-up upgrade of the transfer table. Every routine takes a
// connection (the program's own, or a raw one of the maintenance code) or a
// data file's path.
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>

struct sqlite3;
class QWidget;
namespace db {
class Database;
}

// What the file lacks or holds otherwise than the descriptor, one Polish line
// per difference (columns the descriptor does not know are not differences:
// see UnknownStructure).
QStringList StructureDifferences(sqlite3* h);

// True when the file has an older structure than the descriptor's.
bool DatabaseNeedsUpdate(sqlite3* h);
bool DatabaseNeedsUpdate(db::Database& database);
bool DatabaseNeedsUpdate(const QString& dataFilePath);

// Columns (and, with tablesToo, tables) that a newer version wrote and this
// one does not know; changing the structure would lose them.
QStringList UnknownStructure(sqlite3* h, bool tablesToo);
// Triggers and views: the program makes none, so a file holding any was
// changed by something else ("wyzwalacz X", "widok Y").
QStringList ForeignSchemaObjects(sqlite3* h);

// Brings every table to the descriptor in one transaction: missing tables
// made, missing trailing columns added, other column changes by rebuilding the
// table, missing indexes made. Does only what is missing; on any failure
// nothing is changed and db::DbError is thrown.
void UpdateDatabase(sqlite3* h);
void UpdateDatabase(db::Database& database);
void UpdateDatabase(const QString& dataFilePath);


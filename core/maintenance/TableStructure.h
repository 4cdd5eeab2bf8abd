#pragma once
// Bringing a data file written by an older version to the structure of the
// descriptor (platform/db/Schema): the check, the upgrade, the change of one
// field and the start-up upgrade of the transfer table. Every routine takes a
// connection (the program's own, or a raw one of the maintenance code) or a
// data file's path.
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;
class QWidget;
namespace db {
class Database;
}

// A change of one field's definition; empty members keep what the descriptor says.
struct TFieldChange
{
    QString NewName;                    // the field's name after the change
    std::optional<db::FieldType> Type;
    int Size = 0;                       // characters of a text field
};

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
// The Polish refusal naming them.
QString UnknownStructureText(const QStringList& unknown);

// Brings every table to the descriptor in one transaction: missing tables
// made, missing trailing columns added, other column changes by rebuilding the
// table, missing indexes made. Does only what is missing; on any failure
// nothing is changed and db::DbError is thrown.
void UpdateDatabase(sqlite3* h);
void UpdateDatabase(db::Database& database);
void UpdateDatabase(const QString& dataFilePath);

// Rebuilds the table to the descriptor's definition, with the named field
// defined by the change; rows copied by column name, keys and the
// autoincrement counter kept. False when the rebuilt rows break a rule (the
// table's own transaction is then rolled back; inside the caller's transaction
// the caller rolls back). Engine errors throw db::DbError.
bool RestructureField(sqlite3* h, const QString& table, const QString& field, const TFieldChange& change);
// RestructureField, with a message box naming the table and the field when it fails.
bool ChangeField(sqlite3* h, const QString& table, const QString& field, const TFieldChange& change);

// Adds Przelew.DluznikNo (0 in existing rows) when it is missing; true when it did.
bool UpgradeTransferTable(db::Database& database);
// The start-up step: false, after the error box, when the program must end.
bool RunUpgradeTables(db::Database& database, QWidget* parent = nullptr);
QString UpgradeTablesErrorText(const QString& reason);

// What a copy reads for a field from the source column: a required field with
// a default takes the default where the source holds nothing.
QString CopyExpression(const db::FieldDef& field, const QString& sourceColumn);

// The autoincrement counter of a table in `schema` ("main" or an attached
// name); 0 when it has none.
qlonglong StoredSequence(sqlite3* h, const QString& schema, const QString& table);
// Sets the counter to the higher of oldSequence and the table's largest key,
// so that no key is ever given out twice.
void KeepSequence(sqlite3* h, const QString& schema, const db::TableDef& table, qlonglong oldSequence);

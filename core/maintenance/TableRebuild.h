#pragma once
// Used only inside core/maintenance/.
// Rebuilding one table to the descriptor, the copy of its rows and counter,
// and the start-up upgrade steps, shared by the structure code and the rebuild.
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <functional>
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

// The Polish refusal naming what UnknownStructure and ForeignSchemaObjects found.
QString UnknownStructureText(const QStringList& unknown);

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

namespace maint {

// Runs work with foreign keys off inside one transaction (BEGIN IMMEDIATE):
// committed when it returns true, rolled back when it returns false or
// throws; the previous foreign-key switch comes back in every case. Inside a
// transaction already open (with foreign keys off) it just runs the work and
// leaves the outcome to that transaction's owner.
bool inUpgradeTransaction(sqlite3* h, const std::function<bool()>& work);

} // namespace maint

#pragma once
// Keys by "largest plus one" and deleting rows by one key field, on any
// connection. Table and field names come from the program's code; they are
// checked against the schema and unknown names are refused (db::DbError).
#include <QString>

namespace db { class Database; }

// The largest value of the field plus one (1 for an empty table). Runs in the
// caller's transaction; call it inside the one that inserts the row. A failure
// throws db::DbError (never returns -1).
int NextId(db::Database& database, const QString& tableName, const QString& fieldName);

// DELETE FROM TABLE WHERE KEY = :KEY. A key that matches nothing is no error.
void DeleteByKey(db::Database& database, const QString& tableName, const QString& keyField, int keyValue);

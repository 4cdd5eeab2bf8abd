#pragma once
// Small database routines shared by the windows: delete by key, the next key
// as maximum plus one, reopening a data set in place, locating in a query.
// Table and field names come from the program's code; they are checked against
// the schema and unknown names are refused (db::DbError).
#include "platform/db/Database.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Keys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace db { class Query; class Table; }

// DELETE FROM TABLE WHERE KEY = :KEY. A key that matches nothing is no error.
void DeleteByKey(const QString& databaseName, const QString& tableName, const QString& keyField, int keyValue);
// Deletes the rows matching every key field. Lists of different lengths: the
// warning "Zła ilość parametrów" and nothing is deleted.
void DeleteByKeys(const QString& databaseName, const QString& tableName,
                  const QStringList& keyFields, const QList<int>& keyValues);
// NextId on the connection of that name (the routine itself: platform/db/Keys.h).
int NextId(const QString& databaseName, const QString& tableName, const QString& fieldName);

// Closes and reopens the data set and returns to the current row; on its first
// row when that row is gone.
void ReopenKeepPosition(db::Query& query);
void ReopenKeepPosition(db::Table& table);
// Makes changes written through the table visible to other readers: posts a
// pending edit and commits an open transaction; nothing more under autocommit.
void FlushTable(db::Table& table);
// From the current row forward to the first row whose field (as text) equals
// value exactly; true when found, else false and the query stands at its end.
bool LocateInQuery(db::Query& query, const QString& fieldName, const QString& value);
// State handler of simple record editors: insert focuses edit; edit while grid
// has the focus focuses edit; browse refreshes the table.
void DataStateFocus(db::Table& table, QWidget* edit, QWidget* grid);

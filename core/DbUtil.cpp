/*
 * Database helpers that work on a connection looked up by name: deleting rows by one or several
 * integer keys, reopening a query or table and returning to its bookmarked row, scanning a query
 * for a value, and moving focus by a table's state. Table and field names from callers are mapped
 * through the schema and upper-cased before they enter the SQL text. Key values reach the database
 * only as bound parameters.
 */
#include "core/DbUtil.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

void DeleteByKey(const QString& databaseName, const QString& tableName, const QString& keyField, int keyValue)
{
    DeleteByKey(db::Database::require(databaseName), tableName, keyField, keyValue);
}

void DeleteByKeys(const QString& databaseName, const QString& tableName, const QStringList& keyFields,
                  const QList<int>& keyValues)
{
    // The lengths are compared before the connection is looked up, so a mismatch only warns and
    // never touches the database.
    if (keyFields.size() != keyValues.size()) {
        ui::MessageBox::warning(QStringLiteral("Zła ilość parametrów"));
        return;
    }
    db::Database& database = db::Database::require(databaseName);
    const QString table = db::Schema::canonicalTable(tableName).toUpper();
    QStringList names;
    for (const QString& f : keyFields)
        names << db::Schema::canonicalField(tableName, f.trimmed()).toUpper();
    db::Query q(database);
    q.add(QStringLiteral(" delete from ") + table);
    // With canonical fields ID and ROK the text becomes "delete from T where ID = :ID and ROK =
    // :ROK", and each parameter is named after its column. Two empty lists pass the length check
    // and add no where clause.
    for (int i = 0; i < names.size(); ++i) {
        q.add((i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + names[i] + QStringLiteral(" = :")
              + names[i]);
        q.setParam(names[i], keyValues[i]);
    }
    q.exec();
}

int NextId(const QString& databaseName, const QString& tableName, const QString& fieldName)
{
    return NextId(db::Database::require(databaseName), tableName, fieldName);
}

void ReopenKeepPosition(db::Query& query)
{
    const db::Query::Bookmark mark = query.bookmark();
    query.close();
    query.open();
    // Any DbError from returning to the bookmark is swallowed, and the reopened query is left on
    // its first row instead.
    try {
        query.gotoBookmark(mark);
    } catch (const db::DbError&) {
        query.first();
    }
}

void ReopenKeepPosition(db::Table& table)
{
    const db::Table::Bookmark mark = table.bookmark();
    table.close();
    table.open();
    // An empty bookmark and a failed key search both leave the table on its first row.
    if (mark.isEmpty() || !table.gotoKey(mark))
        table.first();
}

void FlushTable(db::Table& table)
{
    // Rows written through a table are in the file as soon as they are posted
    // (or, inside a transaction, visible to this connection and committed by
    // the transaction's owner); only a closed table is an error, as before.
    if (!table.isOpen())
        throw db::DbError(QStringLiteral("Tabela %1 nie jest otwarta.").arg(table.tableName()));
}

bool LocateInQuery(db::Query& query, const QString& fieldName, const QString& value)
{
    // A missing field throws rather than returning false, so false always means the scan reached
    // the end without a match.
    const int column = query.fieldIndex(fieldName);
    if (column < 0)
        throw db::DbError(QStringLiteral("Zapytanie nie ma pola \"%1\".").arg(fieldName));
    while (!query.eof()) {
        // The comparison is exact, case-sensitive text equality after Query::toString. Rows before
        // the starting row are never checked.
        if (db::Query::toString(query.value(column)) == value)
            return true;
        query.next();
    }
    return false;
}

void DataStateFocus(db::Table& table, QWidget* edit, QWidget* grid)
{
    switch (table.state()) {
    case db::DataSetState::Insert:
        if (edit)
            edit->setFocus();
        break;
    case db::DataSetState::Edit:
        if (edit && grid && grid->hasFocus())
            edit->setFocus();
        break;
    // Only the browse state touches the data. Insert and edit only move focus, and edit does so
    // only when the grid holds the focus.
    case db::DataSetState::Browse:
        table.refresh();
        break;
    case db::DataSetState::Inactive:
        break;
    }
}

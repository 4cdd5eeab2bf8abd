/*
 * Builds two statements from table and field names mapped through db::Schema: NextId reads a
 * column's maximum and adds one, and DeleteByKey deletes the rows that match an integer key bound
 * as a parameter.
 */
#include "platform/db/Keys.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

int NextId(db::Database& database, const QString& tableName, const QString& fieldName)
{
    const QString table = db::Schema::canonicalTable(tableName);
    const QString field = db::Schema::canonicalField(tableName, fieldName);
    db::Query q(database);
    q.add(QStringLiteral("Select Max(\"%1\") as MaxVal from \"%2\"").arg(field, table));
    q.open();
    // An empty table gives a NULL maximum, which asInt turns into 0, so the first number is 1; a
    // negative maximum leaves next at or below zero and is refused below.
    const int next = q.asInt(QStringLiteral("MaxVal")) + 1;
    if (next <= 0)
        throw db::DbError(QStringLiteral("Nie można przydzielić kolejnego numeru w tabeli %1.").arg(table));
    return next;
}

void DeleteByKey(db::Database& database, const QString& tableName, const QString& keyField, int keyValue)
{
    const QString table = db::Schema::canonicalTable(tableName).toUpper();
    const QString key = db::Schema::canonicalField(tableName, keyField).toUpper();
    db::Query q(database);
    // The key's name serves as both column and parameter name, so the value is bound below under
    // that same upper-cased key.
    q.add(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + key + QStringLiteral("=:") + key);
    q.setParam(key, keyValue);
    q.exec();
}

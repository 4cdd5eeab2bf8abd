#pragma once
// Statements and look-ups on the main connection for test fixtures: SQL
// written in the test with its :parameters bound.
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariantMap>

#include <initializer_list>

struct SqlHelpers
{
    static void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::Query q;
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
    }
    // The first column of the first row; a null QVariant when there is none.
    static QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        db::Query q;
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0);
    }
    // Every row, its cells joined by "|".
    static QStringList rows(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row of each table ("Name order by ..."), a table's rows ended by
    // "--": the whole stored state, to compare before and after an operation.
    static QString dumpTables(std::initializer_list<const char*> tables)
    {
        QString out;
        for (const char* table : tables) {
            for (const QString& row : rows(QStringLiteral("select * from %1").arg(QLatin1String(table))))
                out += row + QLatin1Char('\n');
            out += QLatin1String("--\n");
        }
        return out;
    }
};

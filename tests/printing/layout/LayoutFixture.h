#pragma once
// A data folder with the layout table open, and helpers to look at its rows.
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "support/TempDataFolder.h"

#include <QStringList>
#include <QVariantList>

class LayoutTest : public DataFolderTest {
protected:
    db::Table table{QStringLiteral("DOCSETUP")};

    void SetUp() override { table.open(); }
    void TearDown() override { table.close(); }

    void exec(const QString& sql) { folder.db().exec(sql); }

    // Every row of the layout table, in key order, as text: what a failed save must leave untouched.
    QStringList dump()
    {
        db::Query q(folder.db());
        q.add("select * from DOCSETUP order by PageNo, ObjectNo");
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The ObjectNo values stored under a page, in order.
    QList<int> objectNos(int pageNo)
    {
        db::Query q(folder.db());
        q.add("select ObjectNo from DOCSETUP where PageNo = :PageNo order by ObjectNo");
        q.setParam("PageNo", pageNo);
        q.open();
        QList<int> list;
        for (; !q.eof(); q.next())
            list << q.asInt("ObjectNo");
        return list;
    }

    QVariant stored(int pageNo, int objectNo, const QString& field)
    {
        db::Query q(folder.db());
        q.add(QStringLiteral("select %1 as F from DOCSETUP where PageNo = :P and ObjectNo = :O").arg(field));
        q.setParam("P", pageNo);
        q.setParam("O", objectNo);
        q.open();
        return q.value("F");
    }
};

/*
 * Checks how the shared database connection is set up and how its transactions, locking and data
 * sets behave, each test running on the temporary data folder that DataFolderTest provides.
 * Transactions roll back when they leave scope uncommitted, and nested ones act as savepoints. A
 * second connection from the same folder stands in for another program writing at the same time.
 * The local count helper reads row totals through whichever connection a test names.
 */
#include "tests/support/TempDataFolder.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using db::DbError;
using db::Query;
using db::Transaction;

namespace {
// Table names go straight into the SQL text, so only fixed names from the tests are passed; the
// connection defaults to the main one.
int count(const char* table, db::Database& d = db::Database::main())
{
    Query q(QStringLiteral("SELECT count(*) AS n FROM %1").arg(table), d);
    q.open();
    return q.asInt("n");
}
} // namespace

TEST_F(DataFolderTest, ConnectionSettings)
{
    Query fk("PRAGMA foreign_keys");
    fk.open();
    EXPECT_EQ(fk.value(0).toInt(), 1);
    Query wal("PRAGMA journal_mode");
    wal.open();
    EXPECT_EQ(wal.value(0).toString(), "wal");
    Query busy("PRAGMA busy_timeout");
    busy.open();
    // A timeout of at least a second lets a short lock held by another writer be waited out
    // instead of failing at once.
    EXPECT_GE(busy.value(0).toInt(), 1000);
    EXPECT_EQ(db::Database::byName("qw_database"), &db::Database::main());
    EXPECT_EQ(db::Database::main().filePath(), folder.filePath());
}

TEST_F(DataFolderTest, TransactionsRollBackUnlessCommittedAndNestAsSavepoints)
{
    db::Database& d = db::Database::main();
    {
        // Leaving this scope without commit rolls the insert of 'A' back, so the count below stays
        // 0.
        Transaction t;
        EXPECT_TRUE(d.inTransaction());
        Query("INSERT INTO Operator (Nazwisko) VALUES ('A')").exec();
    }
    EXPECT_FALSE(d.inTransaction());
    EXPECT_EQ(count("Operator"), 0);

    {
        Transaction outer;
        Query("INSERT INTO Operator (Nazwisko) VALUES ('B')").exec();
        {
            // At depth 2 the inner Transaction is a savepoint: rolling it back drops only 'C',
            // while 'B' stays under the outer level.
            Transaction inner;
            EXPECT_EQ(d.transactionDepth(), 2);
            Query("INSERT INTO Operator (Nazwisko) VALUES ('C')").exec();
        }   // only the inner level goes
        {
            Transaction inner;
            Query("INSERT INTO Operator (Nazwisko) VALUES ('D')").exec();
            inner.commit();
        }
        outer.commit();
    }
    // Ordering by UserNo keeps insertion order, so the committed names read "B,D".
    Query names("SELECT group_concat(Nazwisko, ',') AS n FROM (SELECT Nazwisko FROM Operator ORDER BY UserNo)");
    names.open();
    EXPECT_EQ(names.asString("n"), "B,D");

    // A failure inside leaves nothing half-written.
    try {
        Transaction t;
        Query("INSERT INTO Operator (Nazwisko) VALUES ('E')").exec();
        // With foreign keys on, this row fails and throws DbError; t leaves scope uncommitted, 'E'
        // is rolled back, and only B and D remain.
        Query("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo) VALUES (999, 1)").exec();   // no such document
        t.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(count("Operator"), 2);
}

TEST_F(DataFolderTest, ImmediateTransactionKeepsOtherWritersOut)
{
    auto other = folder.openConnection("test-other");
    Transaction t;
    Query("INSERT INTO Operator (Nazwisko) VALUES ('A')").exec();
    // The other program sees the last committed state, and cannot start writing.
    EXPECT_EQ(count("Operator", *other), 0);
    {
        // A short timeout on the other connection makes its refused begin return quickly instead
        // of waiting the full default.
        Query shorter("PRAGMA busy_timeout = 100", *other);
        shorter.open();
        try {
            other->begin();
            ADD_FAILURE() << "second writer started";
            other->rollback();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isBusy());
            EXPECT_FALSE(other->inTransaction());
        }
    }
    t.commit();
    EXPECT_EQ(count("Operator", *other), 1);
}

TEST_F(DataFolderTest, CloseAllClosesTheDataSetsAndReopenSignals)
{
    db::Database& d = db::Database::main();
    db::Table firmy("FIRMY");
    firmy.open();
    Query q("SELECT * FROM Waluta");
    q.open();
    EXPECT_EQ(d.openDataSets().size(), 2);
    QSignalSpy reopened(&d, &db::Database::reopened);
    // reopen closes every open data set and emits reopened once, but the connection itself stays
    // open; the owners reopen their sets.
    d.reopen();
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_FALSE(firmy.isOpen());
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(d.isOpen());
    EXPECT_TRUE(d.openDataSets().isEmpty());
    firmy.open();   // the owners open them again
    EXPECT_EQ(d.openDataSets().size(), 1);
    // closeAll closes the connection as well, so any later query throws.
    d.closeAll();
    EXPECT_FALSE(d.isOpen());
    EXPECT_FALSE(firmy.isOpen());
    EXPECT_THROW(Query("SELECT 1").open(), DbError);
}

TEST_F(DataFolderTest, DataSetsMayOutliveTheirConnection)
{
    auto conn = folder.openConnection("test-short");
    Query ins("INSERT INTO Operator (Nazwisko) VALUES (:n)", *conn);
    ins.setParam("n", "A");
    // The prepared statement keeps the Query registered as an open data set, which is why two are
    // counted.
    ins.exec();                 // keeps its statement prepared
    db::Table t("Operator", *conn);
    t.open();
    EXPECT_EQ(conn->openDataSets().size(), 2);
    // Destroying the connection closes the table left on it; the insert was not inside a
    // transaction, so the main connection still sees it.
    conn.reset();               // the connection goes first
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(count("Operator"), 1);
}

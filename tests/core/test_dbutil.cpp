/*
 * Exercises the database helpers in DbUtil against a temporary data folder. The helpers delete
 * rows by one or several key columns, give the next key as the maximum plus one, reopen a query or
 * table while keeping its position, search forward in a query, flush a table so other connections
 * see its rows, and move focus as a table's state changes. Most tests use the main connection of
 * DataFolderTest; the concurrency test opens two connections of its own on a separate folder.
 * Refusals by the engine, and names outside the schema, come back as DbError.
 */
#include "core/DbUtil.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempDataFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using db::DbError;
using db::Query;

namespace {

// The database name that the helpers accept; another name, such as INNA_BAZA below, is refused.
const QString kDb = QStringLiteral("QW_DATABASE");

// Runs a query that returns one value and gives the first column of its first row as an int;
// passing another connection shows what that connection sees.
int scalar(const QString& sql, db::Database& d = db::Database::main())
{
    Query q(sql, d);
    q.open();
    return q.value(0).toInt();
}

} // namespace

TEST_F(DataFolderTest, DeleteByKeyAndKeys)
{
    Query("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (1, 'A'), (2, 'B');"
          "INSERT INTO LastNumbers (NumerStylNo, YearVal, MonthVal) VALUES (1, 2023, 0), (1, 2024, 0), (2, 2024, 0)")
        .exec();

    // Column names are matched after trimming and regardless of case, so " NumerStylNo" and
    // "yearval" still find their columns; only the row (1, 2024) is deleted.
    DeleteByKeys(kDb, "LastNumbers", {" NumerStylNo", "yearval"}, {1, 2024});
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers"), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers WHERE NumerStylNo = 1 AND YearVal = 2024"), 0);

    // Lists of different lengths: a warning and nothing deleted.
    QStringList shown;
    ui::MessageBox::setTestHandler([&](const ui::MessageBox::Request& r) {
        shown << r.text;
        return ui::MessageBox::Button::Ok;
    });
    DeleteByKeys(kDb, "LastNumbers", {"NumerStylNo", "YearVal"}, {1});
    ui::MessageBox::setTestHandler({});
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("Zła ilość parametrów")});
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers"), 2);

    // The table name is also matched regardless of case; this deletes the row (1, 2023) and leaves
    // (2, 2024).
    DeleteByKey(kDb, "lastnumbers", "NumerStylNo", 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers"), 1);
    EXPECT_NO_THROW(DeleteByKey(kDb, "LastNumbers", "NumerStylNo", 99));   // nothing matches: no error
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers"), 1);

    // The engine's refusals pass through; names outside the schema are refused.
    EXPECT_THROW(DeleteByKey(kDb, "NumeracjaStyl", "NumerStylNo", 2), DbError);
    // A table name with extra text, a key name carrying SQL, and an unknown database are each
    // refused, and the last check shows that no row was deleted.
    EXPECT_THROW(DeleteByKey(kDb, "LastNumbers x", "NumerStylNo", 2), DbError);
    EXPECT_THROW(DeleteByKey(kDb, "LastNumbers", "NumerStylNo=NumerStylNo or 1", 2), DbError);
    EXPECT_THROW(DeleteByKey("INNA_BAZA", "LastNumbers", "NumerStylNo", 2), DbError);
    EXPECT_EQ(scalar("SELECT count(*) FROM LastNumbers"), 1);
}

TEST_F(DataFolderTest, NextIdIsTheMaximumPlusOneAndFailsLoudly)
{
    // An empty table gives 1; after keys 41 and 7 are inserted, the maximum 41 gives 42.
    EXPECT_EQ(NextId(kDb, "Przelew", "PrzelewNo"), 1);
    Query("INSERT INTO Przelew (PrzelewNo) VALUES (41), (7)").exec();
    EXPECT_EQ(NextId(kDb, "PRZELEW", "przelewno"), 42);
    EXPECT_THROW(NextId(kDb, "Brak", "PrzelewNo"), DbError);
    EXPECT_THROW(NextId(kDb, "Przelew", "Brak"), DbError);

    db::Database::main().closeAll();
    // With the connection closed, NextId throws rather than returning a number.
    EXPECT_THROW(NextId(kDb, "Przelew", "PrzelewNo"), DbError);
}

// Two programs on one data folder allocating keys at the same time.
TEST(NextIdConcurrency, TwoConnectionsNeverGetTheSameKey)
{
    TempDataFolder folder(false);
    constexpr int kPerThread = 60;
    std::atomic<int> failures{0};
    auto worker = [&](const QString& name) {
        try {
            db::Database conn(name);
            conn.open(folder.path());
            for (int i = 0; i < kPerThread; ++i) {
                // The key is read and the row inserted inside one transaction, so the other
                // connection cannot take the same maximum in between.
                db::Transaction t(conn);
                const int id = NextId(conn, "Przelew", "PrzelewNo");
                std::this_thread::yield();   // widen the window between the read and the write
                Query ins("INSERT INTO Przelew (PrzelewNo, Tytulem) VALUES (:id, :who)", conn);
                ins.setParam("id", id);
                ins.setParam("who", name);
                ins.exec();
                t.commit();
            }
            conn.closeAll();
        } catch (const std::exception& e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread a(worker, QStringLiteral("program-A"));
    std::thread b(worker, QStringLiteral("program-B"));
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    auto check = folder.openConnection("check");
    // 120 distinct keys with a maximum of 120 means the keys are exactly 1 to 120, with no
    // duplicate and no gap.
    EXPECT_EQ(scalar("SELECT count(DISTINCT PrzelewNo) FROM Przelew", *check), 2 * kPerThread);
    EXPECT_EQ(scalar("SELECT max(PrzelewNo) FROM Przelew", *check), 2 * kPerThread);
    // Each connection inserted all 60 of its rows.
    EXPECT_EQ(scalar("SELECT count(*) FROM Przelew WHERE Tytulem = 'program-A'", *check), kPerThread);
}

TEST_F(DataFolderTest, ReopenKeepPositionReturnsToTheRowOrTheFirst)
{
    Query("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'A'), (2, 'B'), (3, 'C')").exec();
    Query q;
    q.setSql("SELECT Kod_fi, Symbol FROM FIRMY ORDER BY Symbol");
    q.open();
    // The rows are ordered by Symbol as A, B, C; two steps forward land on C.
    q.next();
    q.next();
    Query("UPDATE FIRMY SET Symbol = 'AA' WHERE Kod_fi = 1").exec();   // the current row itself is unchanged
    ReopenKeepPosition(q);
    EXPECT_EQ(q.asString("Symbol"), "C");
    Query("DELETE FROM FIRMY WHERE Kod_fi = 3").exec();
    // C has been deleted, so the reopened query falls back to its first row, AA.
    ReopenKeepPosition(q);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.asString("Symbol"), "AA");

    db::Table t("FIRMY");
    t.open();
    t.last();
    Query("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (0, 'Z')").exec();
    // The table stays on key 2 even though a row with key 0 now comes before it.
    ReopenKeepPosition(t);
    EXPECT_EQ(t.asInt("Kod_fi"), 2);
    EXPECT_EQ(t.recordCount(), 3);
    Query("DELETE FROM FIRMY WHERE Kod_fi = 2").exec();
    ReopenKeepPosition(t);
    EXPECT_EQ(t.recNo(), 1);
}

TEST_F(DataFolderTest, LocateInQueryOnlyMovesForward)
{
    Query("INSERT INTO Operator (Nazwisko) VALUES ('Nowak'), ('Kowal'), ('nowak'), ('Zieliński')").exec();
    Query q("SELECT UserNo, Nazwisko FROM Operator ORDER BY UserNo");
    q.open();
    // The field name is matched regardless of case; the search starts at the current row and only
    // moves forward.
    EXPECT_TRUE(LocateInQuery(q, "NAZWISKO", "Kowal"));
    EXPECT_EQ(q.asInt("UserNo"), 2);
    EXPECT_TRUE(LocateInQuery(q, "Nazwisko", "Kowal"));   // already on it
    EXPECT_EQ(q.asInt("UserNo"), 2);
    EXPECT_TRUE(LocateInQuery(q, "Nazwisko", "nowak"));   // exact case
    EXPECT_EQ(q.asInt("UserNo"), 3);
    // Nowak is behind the cursor, so the search ends at eof with the cursor left on the last row.
    EXPECT_FALSE(LocateInQuery(q, "Nazwisko", "Nowak"));  // it is behind: not found
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.asString("Nazwisko"), QString::fromUtf8("Zieliński"));
    q.first();
    // The value is given as text and matched against the integer UserNo 4.
    EXPECT_TRUE(LocateInQuery(q, "UserNo", "4"));
    EXPECT_THROW(LocateInQuery(q, "Brak", "x"), DbError);
}

TEST_F(DataFolderTest, FlushTableMakesPostedRowsVisibleToOthers)
{
    db::Table t("FIRMY");
    // Flushing a table that is not open throws.
    EXPECT_THROW(FlushTable(t), DbError);
    t.open();
    t.append();
    t.setValue("Symbol", "Nowa");
    t.post();
    FlushTable(t);
    auto other = folder.openConnection("test-other");
    // A second connection sees the posted row only because of the flush.
    EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY WHERE Symbol = 'Nowa'", *other), 1);
}

TEST_F(DataFolderTest, DataStateFocusMovesFocusAndRefreshes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* grid = new QTableView(&window);
    layout->addWidget(edit);
    layout->addWidget(grid);
    window.show();
    window.activateWindow();
    // Qt gives focus only to widgets in the active window, so the window is shown and made active
    // before focus is checked.
    QApplication::setActiveWindow(&window);

    db::Table t("Operator");
    // DataStateFocus runs on each state change of the table.
    QObject::connect(&t, &db::Table::stateChanged, [&] { DataStateFocus(t, edit, grid); });
    t.open();

    grid->setFocus();
    t.append();
    // Entering insert or edit moves focus from the grid to the edit field.
    EXPECT_TRUE(edit->hasFocus());
    t.cancel();

    Query("INSERT INTO Operator (Nazwisko) VALUES ('A')").exec();
    t.refresh();
    grid->setFocus();
    t.edit();
    EXPECT_TRUE(edit->hasFocus());
    t.cancel();

    // Browse state reads the table again: a row added elsewhere appears.
    auto other = folder.openConnection("test-other");
    Query("INSERT INTO Operator (Nazwisko) VALUES ('B')", *other).exec();
    t.edit();
    t.cancel();
    // Returning to browse reads the table again, so the row inserted through the other connection
    // is counted.
    EXPECT_EQ(t.recordCount(), 2);
}

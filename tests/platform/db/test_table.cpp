/*
 * Checks db::Table, a cursor over one table ordered by a chosen index and narrowed by ranges and
 * filters, which edits rows in Browse, Edit and Insert states and calls event hooks around each
 * step. Rows are seeded with Query in the fixture's data folder, changed through Table, and
 * checked in the file with plain queries. A second fixture connection changes rows underneath an
 * open table.
 */
#include "tests/support/TempDataFolder.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QSignalSpy>
#include <memory>
#include <gtest/gtest.h>

using db::DataSetState;
using db::DbError;
using db::Query;
using db::Table;

namespace {

void addCustomers(const QStringList& symbols)
{
    Query ins("INSERT INTO FIRMY (Symbol, Aktywny) VALUES (:s, 'T')");
    for (const QString& s : symbols) {
        ins.setParam("s", s);
        ins.exec();
    }
}

// Starts from first and stops at eof, so it leaves the cursor at eof.
QStringList walk(Table& t, const char* field)
{
    QStringList r;
    for (t.first(); !t.eof(); t.next())
        r << t.asString(field);
    return r;
}

int scalar(const QString& sql)
{
    Query q(sql);
    q.open();
    // Returns the first column of the first row as an int.
    return q.value(0).toInt();
}

} // namespace

TEST_F(DataFolderTest, IndexOrderAndFindNearestFollowPolishOrder)
{
    addCustomers({"Mielec", "łódź", "Lublin", "Zakopane", "ŁOWICZ", "Kraków", "Łańcut", "lubań"});
    Table t("Firmy.DB");
    // UCSymbol orders Symbol with PLNOCASE, so lowercase "lubań" sorts before "Lublin" ('a' before
    // 'l'), and every Ł word follows every L word.
    t.setIndexName("UCSymbol");
    t.open();
    EXPECT_EQ(walk(t, "Symbol"), (QStringList{"Kraków", "lubań", "Lublin", "Łańcut", "ŁOWICZ", "łódź", "Mielec",
                                              "Zakopane"}));
    // findNearest lands on the first row at or after the key; "ŁÓDŹ" equals "łódź" when case is
    // ignored.
    t.findNearest({"ŁÓDŹ"});
    EXPECT_EQ(t.asString("Symbol"), QString::fromUtf8("łódź"));
    t.findNearest({"Łodz"});   // 'o' before 'ó', 'd' before 'w'
    EXPECT_EQ(t.asString("Symbol"), QString::fromUtf8("ŁOWICZ"));
    // "Łoz" falls after "ŁOWICZ" ('z' after 'w') and before "łódź" ('o' before 'ó').
    t.findNearest({"Łoz"});
    EXPECT_EQ(t.asString("Symbol"), QString::fromUtf8("łódź"));
    t.findNearest({"M"});
    EXPECT_EQ(t.asString("Symbol"), "Mielec");
    // "Lublinek" sorts after "Lublin", so the next row, "Łańcut", is found.
    t.findNearest({"Lublinek"});
    EXPECT_EQ(t.asString("Symbol"), QString::fromUtf8("Łańcut"));
    t.findNearest({"Żyrardów"});   // after every row: the last one
    EXPECT_EQ(t.asString("Symbol"), "Zakopane");
    // eof is also set, since no row sorts at or after "Żyrardów".
    EXPECT_TRUE(t.eof());

    // "Łódź" sorts after "Lublin" and before "Mielec".
    addCustomers({QString::fromUtf8("Łódź")});
    // refresh reloads the rows so the new "Łódź" is seen.
    t.refresh();
    t.findNearest({QString::fromUtf8("Łódź")});
    const int lodz = t.recNo();
    ASSERT_TRUE(t.locate("Symbol", "Lublin"));
    EXPECT_LT(t.recNo(), lodz);
    ASSERT_TRUE(t.locate("Symbol", "Mielec"));
    EXPECT_GT(t.recNo(), lodz);

    EXPECT_TRUE(t.findKey({"KRAKÓW"}));          // the index is case-insensitive
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_FALSE(t.findKey({"Warszawa"}));
    EXPECT_EQ(t.recNo(), 1);                    // stays put
    // An unknown index name throws.
    EXPECT_THROW(t.setIndexName("NoSuchIndex"), DbError);

    // The order is served by the index, not by sorting the table.
    Query plan("EXPLAIN QUERY PLAN SELECT rowid FROM \"FIRMY\" ORDER BY \"Symbol\" COLLATE PLNOCASE, rowid");
    plan.open();
    QString detail;
    for (; !plan.eof(); plan.next())
        detail += plan.asString("detail") + ";";
    EXPECT_TRUE(detail.contains("UCSymbol")) << detail.toStdString();
    EXPECT_FALSE(detail.contains("TEMP B-TREE")) << detail.toStdString();
}

TEST_F(DataFolderTest, LocateRangeAndFilter)
{
    addCustomers({"Alfa", "Beta", "Gamma"});
    Query("INSERT INTO FAKTURA (DocumentNo, PlatnikNo) VALUES (1, 1), (2, 2)").exec();
    Query("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo, Symbol) VALUES (1, 1, 'a1'), (1, 2, 'a2'), (2, 1, 'b1'),"
          " (2, 2, 'b2'), (2, 3, 'b3')").exec();

    Table lines("FAKSPEC");
    lines.open();
    // A range with one value bounds the first key field only, DocumentNo. Two lists bound both key
    // fields inclusively: {2,2}..{2,3} gives b2 and b3.
    lines.setRange({2});
    EXPECT_EQ(lines.recordCount(), 3);
    EXPECT_EQ(walk(lines, "Symbol"), (QStringList{"b1", "b2", "b3"}));
    lines.setRange({1});
    EXPECT_EQ(walk(lines, "Symbol"), (QStringList{"a1", "a2"}));
    lines.setRange({2, 2}, {2, 3});
    EXPECT_EQ(walk(lines, "Symbol"), (QStringList{"b2", "b3"}));
    lines.cancelRange();
    EXPECT_EQ(lines.recordCount(), 5);

    Table f("FIRMY");
    f.setFilter("Symbol <> :wykl", {{"wykl", "Beta"}});
    f.open();
    EXPECT_EQ(walk(f, "Symbol"), (QStringList{"Alfa", "Gamma"}));
    // locate searches only rows that pass the filter, so "Beta" is not found.
    EXPECT_FALSE(f.locate("Symbol", "Beta"));
    // "gam" matches "Gamma" only when the third argument asks for case to be ignored.
    EXPECT_TRUE(f.locate("Symbol", "gam", true, true));
    EXPECT_EQ(f.asString("Symbol"), "Gamma");
    EXPECT_FALSE(f.locate("Symbol", "gam", false, true));   // case counts unless asked not to
    f.clearFilter();
    EXPECT_EQ(f.recordCount(), 3);
    EXPECT_EQ(f.asString("Symbol"), "Gamma");               // the current row is kept
}

TEST_F(DataFolderTest, AppendPostsWithSchemaDefaultsWidthsAndReferences)
{
    Table p("Przelew");
    p.open();
    p.append();
    EXPECT_EQ(p.state(), DataSetState::Insert);
    // append fills in the schema default, so DluznikNo is 0 rather than NULL.
    EXPECT_EQ(p.asInt("DluznikNo"), 0);
    EXPECT_FALSE(p.isNull("DluznikNo"));
    p.setValue("PrzelewNo", 1);
    // 60 characters go in; post keeps the declared 40, counted in characters, as the read below
    // and the file both show.
    p.setValue("DluzBankNazwa", QString(60, QChar(0x0105)));          // 60 × 'ą' into 40 characters
    p.post();
    EXPECT_EQ(p.state(), DataSetState::Browse);
    EXPECT_EQ(p.asString("DluzBankNazwa").size(), 40);
    Query q("SELECT DluznikNo, DluzBankNazwa FROM Przelew WHERE PrzelewNo = 1");
    q.open();
    EXPECT_EQ(q.asString("DluzBankNazwa"), QString(40, QChar(0x0105)));
    EXPECT_FALSE(q.isNull("DluznikNo"));

    // A required field left empty cannot be posted.
    p.append();
    p.setValue("PrzelewNo", 2);
    // With DluznikNo cleared, post is refused and the table stays in Insert, so the row is not
    // lost. cancel then drops it, leaving 1 row.
    p.clearValue("DluznikNo");
    EXPECT_THROW(p.post(), DbError);
    EXPECT_EQ(p.state(), DataSetState::Insert);
    p.cancel();
    EXPECT_EQ(p.recordCount(), 1);

    // Autoincrement keys come back; 0 in a reference is stored as NULL and reads as 0.
    Table fak("FAKTURA");
    fak.open();
    fak.append();
    fak.setValue("PlatnikNo", 0);
    fak.setValue("DataWyst", QDate(2024, 5, 6));
    fak.setValue("VAT", true);
    fak.post();
    EXPECT_EQ(fak.asInt("DocumentNo"), 1);
    EXPECT_EQ(fak.asInt("PlatnikNo"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM FAKTURA WHERE PlatnikNo IS NULL AND DataWyst = '2024-05-06' AND VAT = 1"), 1);
    fak.edit();
    // -1 is no FIRMY key, so the foreign key refuses the post.
    fak.setValue("PlatnikNo", -1);
    EXPECT_THROW(fak.post(), DbError);
    fak.cancel();

    // Keys are never reused after a delete.
    fak.remove();
    fak.append();
    fak.post();
    EXPECT_EQ(fak.asInt("DocumentNo"), 2);
}

TEST_F(DataFolderTest, PostOfAVanishedRowFailsAndWritesNothing)
{
    addCustomers({"Alfa", "Beta"});
    // Queries given *other run on this second connection to the same file, like another user.
    auto other = folder.openConnection("test-other");
    Table t("FIRMY");
    t.open();
    t.edit();
    t.setValue("Symbol", "Zmieniony");
    Query("DELETE FROM FIRMY WHERE Kod_fi = 1", *other).exec();
    // A new row must not be mistaken for the old one, even with the same key.
    Query("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (3, 'Nowy')", *other).exec();
    try {
        // The post must fail. The state stays Edit, "Zmieniony" is not written, and the table
        // holds Beta and Nowy.
        t.post();
        ADD_FAILURE() << "posted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("usunięty")));
    }
    EXPECT_EQ(t.state(), DataSetState::Edit);
    EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY WHERE Symbol = 'Zmieniony'"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY"), 2);
    t.cancel();

    // Edit re-reads the row: someone else's change is seen, and a gone row is refused.
    t.refresh();
    // After the refresh the first row is Beta, Kod_fi 2.
    t.first();
    Query("UPDATE FIRMY SET Adr_nazwa = 'Inna' WHERE Kod_fi = 2", *other).exec();
    // edit reads the row again, so the other connection's "Inna" shows.
    t.edit();
    EXPECT_EQ(t.asString("Adr_nazwa"), "Inna");
    t.cancel();
    Query("DELETE FROM FIRMY WHERE Kod_fi = 2", *other).exec();
    // Editing a row another connection deleted throws and leaves the table in Browse.
    EXPECT_THROW(t.edit(), DbError);
    EXPECT_EQ(t.state(), DataSetState::Browse);

    // Only the fields changed here are written: a concurrent change of another field stays.
    Table t2("FIRMY");
    t2.open();
    ASSERT_TRUE(t2.findKey({3}));
    t2.edit();
    t2.setValue("Adr_kod", "00-001");
    // Adr_poczta changes between edit and post. post writes only Adr_kod, so both values are in
    // the row afterwards.
    Query("UPDATE FIRMY SET Adr_poczta = 'Warszawa' WHERE Kod_fi = 3", *other).exec();
    t2.post();
    EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY WHERE Adr_kod = '00-001' AND Adr_poczta = 'Warszawa'"), 1);
}

TEST_F(DataFolderTest, EventsStatesAndAbort)
{
    Table t("NumeracjaStyl");
    QStringList log;
    t.beforeInsert = [&](Table&) { log << "beforeInsert"; };
    t.onNewRecord = [&](Table& x) {
        log << "onNewRecord";
        x.setValue("BreakStyle", 2);
    };
    t.afterInsert = [&](Table&) { log << "afterInsert"; };
    // Throwing db::Abort stops the post while Nazwa is empty. On insert it assigns max + 1 as the
    // key, so the first row gets 1.
    t.beforePost = [&](Table& x) {
        log << "beforePost";
        if (x.asString("Nazwa").isEmpty())
            throw db::Abort();
        if (x.state() == DataSetState::Insert)
            x.setValue("NumerStylNo", scalar("SELECT coalesce(max(NumerStylNo), 0) + 1 FROM NumeracjaStyl"));
    };
    t.afterPost = [&](Table&) { log << "afterPost"; };
    t.beforeDelete = [&](Table&) { log << "beforeDelete"; };
    t.afterDelete = [&](Table&) { log << "afterDelete"; };
    t.afterCancel = [&](Table&) { log << "afterCancel"; };
    QSignalSpy states(&t, &Table::stateChanged);
    t.open();
    // Cleared so events fired during open are not counted.
    log.clear();

    t.append();
    EXPECT_FALSE(t.modified());      // values of onNewRecord are defaults
    // The aborted post leaves the row in Insert, and nothing is written.
    EXPECT_THROW(t.post(), db::Abort);
    EXPECT_EQ(t.state(), DataSetState::Insert);
    EXPECT_EQ(t.recordCount(), 0);
    t.setValue("Nazwa", "Faktury");
    t.post();
    EXPECT_EQ(t.asInt("NumerStylNo"), 1);
    EXPECT_EQ(t.asInt("BreakStyle"), 2);
    t.append();
    t.next();                        // an unmodified new row is dropped when moving away
    EXPECT_EQ(t.recordCount(), 1);
    t.edit();
    t.setValue("Nazwa", "Rachunki");
    t.first();                       // a modified row is posted when moving away
    EXPECT_EQ(scalar("SELECT count(*) FROM NumeracjaStyl WHERE Nazwa = 'Rachunki'"), 1);
    t.remove();
    EXPECT_TRUE(t.isEmpty());
    // Traced above: two inserts of three events each, an aborted and a completed post, a cancel
    // when the unmodified row is left, a post on moving away and one delete.
    EXPECT_EQ(log, (QStringList{"beforeInsert", "onNewRecord", "afterInsert", "beforePost", "beforePost",
                                "afterPost", "beforeInsert", "onNewRecord", "afterInsert", "afterCancel",
                                "beforePost", "afterPost", "beforeDelete", "afterDelete"}));
    // Browse to Insert and back twice, then to Edit and back, is at least 6 changes.
    EXPECT_GE(states.count(), 6);
    EXPECT_THROW(t.setValue("Nazwa", "x"), DbError);   // not in edit state
}

// A window owns its tables and its slots die before them: a table destroyed
// while editing or inserting drops the row and tells no one.
TEST_F(DataFolderTest, DestroyedInEditOrInsertDropsTheRowSilently)
{
    addCustomers({"Kraków"});
    for (const bool inserting : {false, true}) {
        SCOPED_TRACE(inserting ? "insert" : "edit");
        auto t = std::make_unique<Table>("FIRMY");
        t->open();
        int cancelled = 0;
        t->afterCancel = [&](Table&) { ++cancelled; };
        if (inserting)
            t->append();
        else
            t->edit();
        t->setValue("Symbol", "Łódź");
        // The spies are made after setValue, so they see only what destruction emits.
        QSignalSpy states(t.get(), &Table::stateChanged);
        QSignalSpy data(t.get(), &Table::dataChanged);
        QSignalSpy reloads(t.get(), &Table::reloaded);
        t.reset();
        // Destruction emits nothing and calls no hook, and FIRMY still holds only "Kraków".
        EXPECT_EQ(states.count() + data.count() + reloads.count() + cancelled, 0);
        EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY"), 1);
        EXPECT_EQ(scalar("SELECT count(*) FROM FIRMY WHERE Symbol = 'Kraków'"), 1);
    }
}

TEST_F(DataFolderTest, BookmarksAndNavigationOverManyRows)
{
    {
        db::Transaction tr;
        Query ins("INSERT INTO TOWARY (Indeks, Symbol) VALUES (:i, :s)");
        // Symbol runs from T2999 down to T0000, so the Symbol index order is the reverse of
        // insertion. Indeks is i mod 7.
        for (int i = 0; i < 3000; ++i) {
            ins.setParam("i", QString::number(i % 7));
            ins.setParam("s", QStringLiteral("T%1").arg(2999 - i, 4, 10, QChar('0')));
            ins.exec();
        }
        tr.commit();
    }
    Table t("TOWARY");
    t.setIndexName("Symbol");
    t.open();
    EXPECT_EQ(t.recordCount(), 3000);
    EXPECT_EQ(t.asString("Symbol"), "T0000");
    t.last();
    EXPECT_EQ(t.asString("Symbol"), "T2999");
    // recNo is 1-based, so row 1500 in Symbol order is T1499.
    t.setRecNo(1500);
    EXPECT_EQ(t.asString("Symbol"), "T1499");
    const Table::Bookmark b = t.bookmark();
    // 1500 - 700 = 800, the row with T0799.
    t.moveBy(-700);
    EXPECT_EQ(t.asString("Symbol"), "T0799");
    t.gotoBookmark(b);
    EXPECT_EQ(t.asString("Symbol"), "T1499");
    EXPECT_EQ(t.recNo(), 1500);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    EXPECT_EQ(n, 3000);

    t.setIndexName("IDX_Symbol");
    t.setRange({"3"});
    // 3000 = 7 × 428 + 4, and the last four values of i have residues 0 to 3, so 428 + 1 = 429
    // rows have Indeks "3".
    EXPECT_EQ(t.recordCount(), 3000 / 7 + (3000 % 7 > 3 ? 1 : 0));
    EXPECT_EQ(t.asString("Indeks"), "3");
    // Kod_tw 1501 is the 1501st insert, i = 1500, whose Symbol is T1499: the bookmarked row.
    Query("DELETE FROM TOWARY WHERE Kod_tw = 1501").exec();
    t.cancelRange();
    t.setIndexName("");
    EXPECT_FALSE(t.bookmarkValid(b));
    EXPECT_THROW(t.gotoBookmark(b), DbError);
}

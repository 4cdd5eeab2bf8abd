/*
 * Checks db::Query against the temporary data folder fixture. It covers SQL text built line by
 * line with add, %Name macros, named parameters, typed and NULL reads, cursor moves and bookmarks,
 * Polish collations and DbError reporting. Each test writes rows through one Query and reads them
 * back through another, so the write path and the read path check each other.
 */
#include "tests/support/TempDataFolder.h"

#include "platform/db/Query.h"

#include <gtest/gtest.h>

using db::DbError;
using db::Query;

// Parameter and macro names match regardless of case (:Symbol is set as "symbol", :vat as "VAT"),
// while paramNames keeps the spelling used in the SQL text.
TEST_F(DataFolderTest, QueryMacrosParametersAndNullReads)
{
    Query ins;
    ins.add("INSERT INTO FIRMY (Symbol, VAT_status, Rabat)");
    ins.add("VALUES (:Symbol, :vat, :RABAT)");
    ins.setParam("symbol", "100% Pewny");
    ins.setParam("VAT", true);
    ins.setParam("Rabat", 2.5);
    ins.setParam("Unused", 1);                 // not in the text: not bound, no error
    EXPECT_EQ(ins.exec(), 1);
    EXPECT_EQ(ins.lastInsertId(), 1);
    EXPECT_EQ(ins.paramNames(), (QStringList{"Symbol", "vat", "RABAT"}));
    // "Drugie" also contains an 'e', so the LIKE term below matches both rows. Its other columns
    // stay NULL.
    Query("INSERT INTO FIRMY (Symbol) VALUES ('Drugie')").exec();

    Query q;
    q.add("SELECT Kod_fi, Symbol, VAT_status, Rabat, Blokada, Info, Kod_fk");
    q.add("FROM FIRMY");
    q.add("WHERE %Cond Symbol LIKE '%e%'");   // a '%' inside a literal is no macro
    q.add("ORDER BY Kod_fi");
    // The macro text ends in AND so that, put before the LIKE term, both form one condition. It
    // brings its own parameter :od, set below as "OD".
    q.setMacro("Cond", "Kod_fi >= :od AND");
    q.setParam("OD", 1);
    // The add calls are joined by newlines, so index 2 is the WHERE line: SELECT is 0 and FROM is
    // 1.
    EXPECT_EQ(q.preparedText().split('\n')[2], "WHERE Kod_fi >= :od AND Symbol LIKE '%e%'");
    q.open();
    // Both rows have Kod_fi >= 1. The cursor starts on Kod_fi 1, the row inserted with all three
    // parameters.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.asString("symbol"), "100% Pewny");
    EXPECT_TRUE(q.asBool("VAT_STATUS"));
    EXPECT_DOUBLE_EQ(q.asDouble("rabat"), 2.5);
    // NULL reads as 0, empty text, false.
    EXPECT_TRUE(q.isNull("Blokada"));
    EXPECT_EQ(q.asInt("Kod_fk"), 0);
    EXPECT_EQ(q.asString("Info"), "");
    EXPECT_FALSE(q.asBool("Blokada"));
    EXPECT_THROW(q.value("Nieznane"), DbError);

    // An empty macro drops its condition.
    q.setMacro("cond", "");
    // Reopening prepares the text again with the changed macro. The count stays 2 because the
    // dropped condition kept every row anyway.
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(DataFolderTest, QueryBindsDatesAsTextAndNavigates)
{
    Query ins("INSERT INTO WalutaTabelaKurs (WALUTATABELANO, DATA, KURS) VALUES (1, :d, :k)");
    ins.setParam("d", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    ins.setParam("k", 1.0);
    ins.exec();
    // Executing the same Query again with a new d inserts a second rate row.
    ins.setParam("d", QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15)));
    ins.exec();
    Query raw("SELECT DATA FROM WalutaTabelaKurs ORDER BY DATA");
    raw.open();
    EXPECT_EQ(raw.asString("DATA"), "2024-03-01 00:00:00");
    raw.next();
    EXPECT_EQ(raw.asDateTime("DATA"), QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15)));

    Query f("INSERT INTO FAKTURA (DataWyst, ProForma) VALUES (:d, :p)");
    // Day 2 is the only pro forma invoice, so the select below with ProForma = 0 sees days 1 and
    // 3.
    for (int day = 1; day <= 3; ++day) {
        f.setParam("d", QDate(2024, 1, day));
        f.setParam("p", day == 2);
        f.exec();
    }
    Query q("SELECT DocumentNo, DataWyst FROM FAKTURA WHERE DataWyst >= :od AND ProForma = 0 ORDER BY DataWyst");
    q.setParam("od", QDate(2024, 1, 1));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.asDate("DataWyst"), QDate(2024, 1, 1));
    q.next();
    EXPECT_EQ(q.asDate("DataWyst"), QDate(2024, 1, 3));
    EXPECT_FALSE(q.eof());
    // Stepping past the last row sets eof, but recNo stays 2, the last row.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 2);
    // From row 2, the first prior reaches row 1 and the second sets bof without leaving it.
    q.prior();
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);

    // A bookmark finds its row again after the data changed around it.
    q.last();
    // The bookmark records the DocumentNo of the current row, here document 3, so it does not
    // depend on the row's position.
    q.setKeyFields({"DocumentNo"});
    const Query::Bookmark b = q.bookmark();
    Query("DELETE FROM FAKTURA WHERE DocumentNo = 1").exec();
    // After document 1 is gone, document 3 is the first of the result, and gotoBookmark finds it
    // there by its key.
    q.open();
    q.gotoBookmark(b);
    EXPECT_EQ(q.asInt("DocumentNo"), 3);
    EXPECT_EQ(q.recNo(), 1);
    Query("DELETE FROM FAKTURA WHERE DocumentNo = 3").exec();
    q.open();
    EXPECT_FALSE(q.bookmarkValid(b));
    EXPECT_THROW(q.gotoBookmark(b), DbError);
}

TEST_F(DataFolderTest, PolishCollationsAndCaseFunctions)
{
    const QStringList words{"żaba", "Żuraw", "zebra", "źródło", "Łódź", "lublin", "Lublin", "Mielec", "ćma",
                            "Cyprys", "ą", "B", "Ala", "Ąb"};
    Query ins("INSERT INTO FIRMY (Symbol) VALUES (:s)");
    for (const QString& w : words) {
        ins.setParam("s", w);
        ins.exec();
    }
    auto ordered = [](const QString& collation) {
        Query q(QStringLiteral("SELECT Symbol FROM FIRMY ORDER BY Symbol COLLATE %1").arg(collation));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.asString("Symbol");
        return r;
    };
    // PL puts each accented letter right after its base letter, and for otherwise equal words the
    // capital comes first.
    EXPECT_EQ(ordered("PL"), (QStringList{"Ala", "ą", "Ąb", "B", "Cyprys", "ćma", "Lublin", "lublin", "Łódź",
                                          "Mielec", "zebra", "źródło", "żaba", "Żuraw"}));
    // PLNOCASE ignores case, so 'LUBLIN' matches both "Lublin" and "lublin".
    Query eq("SELECT count(*) AS n FROM FIRMY WHERE Symbol = 'LUBLIN' COLLATE PLNOCASE");
    eq.open();
    EXPECT_EQ(eq.asInt("n"), 2);
    Query up("SELECT upper('łódź') AS u, lower('ŻÓŁW') AS l");
    up.open();
    EXPECT_EQ(up.asString("u"), QString::fromUtf8("ŁÓDŹ"));
    EXPECT_EQ(up.asString("l"), QString::fromUtf8("żółw"));
    // comparePolish is negative when the first word sorts first; its third argument chooses
    // whether case is ignored.
    EXPECT_LT(db::Database::comparePolish("Łódź", "Mielec"), 0);
    EXPECT_EQ(db::Database::comparePolish("ŁÓDŹ", "łódź", true), 0);
    EXPECT_NE(db::Database::comparePolish("ŁÓDŹ", "łódź", false), 0);
}

TEST_F(DataFolderTest, ErrorsCarryPolishMessagesAndCodes)
{
    Query("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (1, 'A')").exec();
    try {
        // NumerStylNo 1 already exists, so this insert must throw a constraint error with a Polish
        // message.
        Query("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (1, 'B')").exec();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConstraint());
        EXPECT_EQ(e.message(), QString::fromUtf8("Rekord o takim kluczu już istnieje."));
    }
    // An unknown table throws on open, and blank SQL throws on exec.
    EXPECT_THROW(Query("SELECT * FROM Nieznana").open(), DbError);
    EXPECT_THROW(Query("   ").exec(), DbError);
}

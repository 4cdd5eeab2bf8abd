// The data file read back through SQLite's own catalogue, against the
// descriptor and against the table layouts as the program knows them.
#include "tests/support/TempDataFolder.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::DbError;
using db::Query;
using db::Schema;

namespace {

struct Column {
    QString name, type;
    bool notNull;
    QString dflt;
    int pk;
};

QList<Column> tableInfo(const QString& table)
{
    Query q(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    q.open();
    QList<Column> r;
    for (; !q.eof(); q.next())
        r << Column{q.asString("name"), q.asString("type"), q.asBool("notnull"), q.asString("dflt_value"),
                    q.asInt("pk")};
    return r;
}

// Sorted so the result can be compared with an equally sorted expected list.
QStringList indexNames(const QString& table)
{
    Query q(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
    q.open();
    QStringList r;
    for (; !q.eof(); q.next())
        if (q.asString("origin") == "c")   // created by CREATE INDEX, not the key's own
            r << q.asString("name");
    r.sort();
    return r;
}

// Field list of an index as "Name COLLATION" per key column.
QStringList indexColumns(const QString& index)
{
    // index_xinfo also lists auxiliary columns such as the rowid with key 0, so only key == 1 rows
    // are kept. A cid of -2 marks an expression column.
    Query q(QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(index));
    q.open();
    QStringList r;
    for (; !q.eof(); q.next())
        if (q.asInt("key") == 1)
            r << (q.asInt("cid") == -2 ? QStringLiteral("<expression>") : q.asString("name")) + " " + q.asString("coll");
    return r;
}

} // namespace

TEST_F(DataFolderTest, EveryTableReadsBackAsTheDescriptorSays)
{
    // Ordering by rowid gives creation order. sqlite_sequence is left out because SQLite creates
    // it for AUTOINCREMENT tables, not the schema.
    Query names("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid");
    names.open();
    QStringList inFile;
    for (; !names.eof(); names.next())
        inFile << names.asString("name");
    QStringList described;
    for (const auto& t : Schema::tables())
        described << t.name;
    EXPECT_EQ(inFile, described);

    int ruleCount = 0;
    for (const db::TableDef& t : Schema::tables()) {
        SCOPED_TRACE(t.name.toStdString());
        const QList<Column> cols = tableInfo(t.name);
        // Asserted before the loop indexes t.fields, so a column count mismatch stops this table
        // instead of reading out of range.
        ASSERT_EQ(cols.size(), t.fields.size());
        for (int i = 0; i < cols.size(); ++i) {
            const db::FieldDef& f = t.fields[i];
            EXPECT_EQ(cols[i].name, f.name);
            EXPECT_EQ(cols[i].type, f.sqlType());
            // indexOf gives -1 outside the key, making keyPos 0 as table_info reports. The second
            // key field gives 2.
            const int keyPos = t.primaryKey.indexOf(f.name) + 1;
            EXPECT_EQ(cols[i].pk, keyPos) << f.name.toStdString();
            // An AutoInc key is the INTEGER PRIMARY KEY that SQLite fills in itself, so it alone
            // may lack NOT NULL.
            if (keyPos > 0 && f.type != db::FieldType::AutoInc) {
                EXPECT_TRUE(cols[i].notNull) << f.name.toStdString();
            }
        }

        QStringList wanted;
        for (const db::IndexDef& i : t.indexes) {
            wanted << i.name;
            QStringList cols2;
            for (int c = 0; c < i.fields.size(); ++c)
                cols2 << (i.isExpression(c) ? QStringLiteral("<expression>") : i.fields[c]) + " "
                             + (i.collations[c].isEmpty() ? QStringLiteral("BINARY") : i.collations[c]);
            EXPECT_EQ(indexColumns(i.name), cols2) << i.name.toStdString();
        }
        wanted.sort();
        EXPECT_EQ(indexNames(t.name), wanted);

        // Every foreign key must cascade key updates and refuse deletes of the master. Rules are
        // compared as sorted "field>table.field" strings.
        Query fk(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(t.name));
        fk.open();
        QStringList rules;
        for (; !fk.eof(); fk.next()) {
            EXPECT_EQ(fk.asString("on_update"), "CASCADE");
            EXPECT_EQ(fk.asString("on_delete"), "RESTRICT");
            rules << fk.asString("from") + ">" + fk.asString("table") + "." + fk.asString("to");
        }
        QStringList wantedRules;
        for (const db::ForeignKeyDef& r : t.foreignKeys)
            wantedRules << r.field + ">" + r.masterTable + "." + r.masterField;
        rules.sort();
        wantedRules.sort();
        EXPECT_EQ(rules, wantedRules);
        ruleCount += rules.size();
    }
    // Across all tables the file holds exactly 8 foreign key rules.
    EXPECT_EQ(ruleCount, 8);
}

// Literal expectations of the table layouts, independent of the descriptor.
TEST_F(DataFolderTest, LayoutsMatchTheKnownStructures)
{
    // The order in which the descriptor lists the tables; the previous test ties it to creation
    // order in the file.
    const QStringList order{"FIRMY", "FirmyZnacz", "FAKTURA", "FAKSPEC", "FakturaZnacz", "Kasa", "KasaSpec",
                            "KasaZnacz", "Przelew", "RaportKasowy", "TOWARY", "DOCSETUP", "MAGRUCH", "MAGCENY",
                            "MAGSTAN", "Waluta", "WalutaTabela", "WalutaTabelaKurs", "Operator", "NumeracjaStyl",
                            "LastNumbers"};
    QStringList described;
    for (const auto& t : Schema::tables())
        described << t.name;
    EXPECT_EQ(described, order);

    struct Case {
        const char* table;
        int fieldCount;
        int pos;           // 0-based
        const char* name;
        const char* type;
        int pk;
    };
    // pk values follow key order: MAGRUCH Data is key field 2 and Pozycja 3, and a 0 means the
    // column is outside the key.
    const Case cases[] = {
        {"FIRMY", 31, 0, "Kod_fi", "INTEGER", 1},
        {"FIRMY", 31, 16, "VAT_NIP", "VARCHAR(16)", 0},
        {"FIRMY", 31, 25, "Info", "TEXT", 0},
        {"FIRMY", 31, 30, "Kod_fk", "INTEGER", 0},
        {"FAKTURA", 43, 1, "Numer", "REAL", 0},
        {"FAKTURA", 43, 7, "DataWyst", "DATE", 0},
        {"FAKTURA", 43, 32, "User_1", "VARCHAR(99)", 0},
        {"FAKTURA", 43, 42, "NumerMonth", "INTEGER", 0},
        {"FAKSPEC", 14, 1, "PozycjaNo", "INTEGER", 2},
        {"FAKSPEC", 14, 13, "Nazwa", "TEXT", 0},
        {"Kasa", 14, 6, "NumerStr", "VARCHAR(30)", 0},
        {"KasaZnacz", 2, 1, "Numer", "VARCHAR(30)", 2},
        {"Przelew", 15, 14, "DluznikNo", "INTEGER", 0},
        {"TOWARY", 14, 4, "Nazwa", "TEXT", 0},
        {"DOCSETUP", 41, 29, "LabelText", "VARCHAR(255)", 0},
        {"DOCSETUP", 41, 38, "Graphic", "BLOB", 0},
        {"MAGRUCH", 6, 1, "Data", "DATE", 2},
        {"MAGRUCH", 6, 2, "Pozycja", "INTEGER", 3},
        {"Waluta", 4, 3, "NAZWA", "VARCHAR(20)", 0},
        {"WalutaTabelaKurs", 4, 1, "DATA", "TIMESTAMP", 2},
        {"Operator", 8, 4, "Uprawnienia", "TEXT", 0},
        {"LastNumbers", 6, 2, "MonthVal", "INTEGER", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        const QList<Column> cols = tableInfo(c.table);
        // The field count is asserted first so that pos always indexes within cols.
        ASSERT_EQ(cols.size(), c.fieldCount);
        EXPECT_EQ(cols[c.pos].name, QString(c.name));
        EXPECT_EQ(cols[c.pos].type, QString(c.type));
        EXPECT_EQ(cols[c.pos].pk, c.pk);
    }

    // The check on DluznikNo: required, default 0.
    const Column dluznik = tableInfo("Przelew").at(14);
    EXPECT_TRUE(dluznik.notNull);
    EXPECT_EQ(dluznik.dflt, "0");

    // UCSymbol sorts Symbol case-insensitively, while IDX_Symbol sorts by Indeks, then Symbol,
    // case-sensitively with PL.
    EXPECT_EQ(indexColumns("UCSymbol"), QStringList{"Symbol PLNOCASE"});
    EXPECT_EQ(indexColumns("IDX_Symbol"), (QStringList{"Indeks PL", "Symbol PL"}));
    EXPECT_EQ(indexColumns("WALUTANO"), QStringList{"WALUTANO BINARY"});
    // The filter keeps only these two names, so any other FIRMY index does not affect the check.
    EXPECT_EQ(indexNames("FIRMY").filter(QRegularExpression("^(UCSymbol|VAT_NIP)$")),
              (QStringList{"UCSymbol", "VAT_NIP"}));

    // Autoincrement keys are never reused.
    Query seq("SELECT sql FROM sqlite_master WHERE name = 'Operator'");
    seq.open();
    EXPECT_TRUE(seq.asString("sql").contains("AUTOINCREMENT"));
}

TEST_F(DataFolderTest, ShipsTheHomeCurrencyAndItsRateTable)
{
    // A new data file holds one currency, PLN with multiplier 1, joined to one rate table, number
    // 1.
    Query q("SELECT w.WALUTANO, w.SYMBOL, w.MNOZNIK, w.NAZWA, t.WALUTATABELANO FROM Waluta w "
            "JOIN WalutaTabela t ON t.WALUTANO = w.WALUTANO");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInt("WALUTANO"), 1);
    EXPECT_EQ(q.asString("SYMBOL"), "PLN");
    EXPECT_EQ(q.asInt("MNOZNIK"), 1);
    EXPECT_EQ(q.asString("NAZWA"), QString::fromUtf8("Polski złoty"));
    EXPECT_EQ(q.asInt("WALUTATABELANO"), 1);
}

TEST_F(DataFolderTest, MasterRowsWithDependantsCannotBeDeleted)
{
    Query setup;
    // One exec runs every statement. This leaves 3 firms, 2 invoices, 2 cash documents, 1 style
    // and the shipped currency: 9 rows in the sum below.
    setup.setSql("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'A'), (2, 'B'), (3, 'C');\n"
                 "INSERT INTO FAKTURA (DocumentNo, PlatnikNo, OdbiorcaNo) VALUES (10, 1, 2);\n"
                 "INSERT INTO FAKTURA (DocumentNo, PlatnikNo) VALUES (11, NULL);\n"
                 "INSERT INTO FAKSPEC (DocumentNo, PozycjaNo) VALUES (11, 1);\n"
                 "INSERT INTO Kasa (Numer, KontrahentNo) VALUES (5, 3);\n"
                 "INSERT INTO Kasa (Numer) VALUES (6);\n"
                 "INSERT INTO KasaSpec (Numer, PozycjaNo) VALUES (6, 1);\n"
                 "INSERT INTO WalutaTabelaKurs (WALUTATABELANO, DATA, KURS) VALUES (1, '2024-01-02 00:00:00', 1);\n"
                 "INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (1, 'FV');\n"
                 "INSERT INTO LastNumbers (NumerStylNo, YearVal, MonthVal) VALUES (1, 2024, 1);");
    setup.exec();

    // Each target has a dependant inserted above, named in the trailing comment.
    const char* deletes[] = {
        "DELETE FROM FAKTURA WHERE DocumentNo = 11",        // lines
        "DELETE FROM Kasa WHERE Numer = 6",                 // cash lines
        "DELETE FROM Waluta WHERE WALUTANO = 1",            // rate tables
        "DELETE FROM WalutaTabela WHERE WALUTATABELANO = 1",// rates
        "DELETE FROM NumeracjaStyl WHERE NumerStylNo = 1",  // counters
        "DELETE FROM FIRMY WHERE Kod_fi = 1",               // payer
        "DELETE FROM FIRMY WHERE Kod_fi = 2",               // recipient
        "DELETE FROM FIRMY WHERE Kod_fi = 3",               // cash customer
    };
    for (const char* sql : deletes) {
        SCOPED_TRACE(sql);
        Query del(sql);
        try {
            del.exec();
            ADD_FAILURE() << "deleted";
        } catch (const DbError& e) {
            // On failure the engine's code and detail are printed to show which rule fired
            // instead.
            EXPECT_TRUE(e.isForeignKey()) << e.code() << " " << e.detail().toStdString();
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Nie można usunąć rekordu")));
        }
    }
    // The total must still be 3 + 2 + 2 + 1 + 1, so no refused delete removed anything.
    Query count("SELECT (SELECT count(*) FROM FIRMY) + (SELECT count(*) FROM FAKTURA) + (SELECT count(*) FROM Kasa)"
                " + (SELECT count(*) FROM Waluta) + (SELECT count(*) FROM NumeracjaStyl) AS n");
    count.open();
    EXPECT_EQ(count.asInt("n"), 3 + 2 + 2 + 1 + 1);

    // Transfers and stock refer to customers and goods without a rule.
    Query free("INSERT INTO Przelew (PrzelewNo, WierzycielNo) VALUES (1, 999);"
               "INSERT INTO MAGRUCH (TowarNo, Data, Pozycja, FirmaNo) VALUES (77, '2024-01-01', 1, 999)");
    // 999 is no FIRMY key, yet the inserts go through.
    EXPECT_NO_THROW(free.exec());
}

TEST_F(DataFolderTest, KeyChangesCascadeAndReferencesMayBeEmptyButNotInvalid)
{
    Query setup("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'A');"
                "INSERT INTO FAKTURA (DocumentNo, PlatnikNo, OdbiorcaNo) VALUES (10, 1, 1);"
                "INSERT INTO FAKSPEC (DocumentNo, PozycjaNo) VALUES (10, 1), (10, 2);");
    setup.exec();
    // ON UPDATE CASCADE: Kod_fi 1 becoming 7 rewrites both PlatnikNo and OdbiorcaNo, and
    // DocumentNo 10 becoming 20 moves both FAKSPEC lines along.
    Query("UPDATE FIRMY SET Kod_fi = 7 WHERE Kod_fi = 1").exec();
    Query("UPDATE FAKTURA SET DocumentNo = 20 WHERE DocumentNo = 10").exec();
    Query check("SELECT f.PlatnikNo, f.OdbiorcaNo, (SELECT count(*) FROM FAKSPEC s WHERE s.DocumentNo = 20) AS n "
                "FROM FAKTURA f");
    check.open();
    EXPECT_EQ(check.asInt("PlatnikNo"), 7);
    EXPECT_EQ(check.asInt("OdbiorcaNo"), 7);
    EXPECT_EQ(check.asInt("n"), 2);

    // NULL is "no reference"; a key that does not exist (-1) is refused.
    Query none("INSERT INTO FAKTURA (DocumentNo, PlatnikNo, OdbiorcaNo) VALUES (30, :p, NULL)");
    // No FIRMY row has key 0, yet the insert with refOrNull(0) as payer must be accepted.
    none.setParam("p", db::refOrNull(0));
    EXPECT_NO_THROW(none.exec());
    Query bad("INSERT INTO FAKTURA (DocumentNo, PlatnikNo) VALUES (31, -1)");
    try {
        bad.exec();
        ADD_FAILURE() << "reference -1 accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isForeignKey());
    }
    Query line("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo) VALUES (NULL, 1)");
    EXPECT_THROW(line.exec(), DbError);   // a key column is never empty
}

// No fixture here: the test opens its own named connection. The error must name the folder in
// native separators and the file qwil.db, and the folder must stay empty, so no file was created.
TEST(DataFile, OpeningAFolderWithoutTheDataFileFailsAndCreatesNothing)
{
    QTemporaryDir dir;
    db::Database conn("test-nofile");
    try {
        conn.open(dir.path());
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.path()))) << e.what();
        EXPECT_TRUE(e.message().contains("qwil.db"));
    }
    EXPECT_FALSE(conn.isOpen());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A folder that does not exist is not created by open either.
    const QString missing = dir.path() + "/brak";
    EXPECT_THROW(conn.open(missing), DbError);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A file that is no database is refused too, and left as it was.
    QFile junk(dir.path() + "/qwil.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database. The unchanged size afterwards shows open neither wrote
    // to nor truncated the file.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(conn.open(dir.path()), DbError);
    EXPECT_EQ(QFileInfo(dir.path() + "/qwil.db").size(), 4096);
}

// The engine writes its journal beside the data file: a folder that cannot
// be written is named as the cause, not the file.
TEST(DataFile, ReadOnlyFolderIsReportedAsTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/dane";
    db::createDataFile(folder);
    // Owner write is taken away after the data file exists, so only opening it can fail.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // Restore gives owner write back on every exit, including early ones from a failed assertion,
    // so QTemporaryDir can remove the folder.
    struct Restore {
        QString folder;
        ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{folder};
    // A user who may write despite the permissions cannot produce the failure, so the test is
    // skipped.
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "this user may write into any folder (root)";
    db::Database conn("test-readonly-folder");
    try {
        conn.open(folder);
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("folderze danych")) << e.what();
        EXPECT_TRUE(e.message().contains("tylko do odczytu")) << e.what();
    }
    EXPECT_FALSE(conn.isOpen());
}

TEST(DataFile, MakerRefusesToOverwriteAndMakesMissingFolders)
{
    QTemporaryDir dir;
    // Neither a nor b exists yet; createDataFile makes both.
    const QString folder = dir.path() + "/a/b";
    db::createDataFile(folder);
    ASSERT_TRUE(QFileInfo::exists(folder + "/qwil.db"));
    const qint64 size = QFileInfo(folder + "/qwil.db").size();
    // A second create throws, leaves the file at its size and leaves no qwil.db.new beside it.
    EXPECT_THROW(db::createDataFile(folder), DbError);
    EXPECT_EQ(QFileInfo(folder + "/qwil.db").size(), size);
    EXPECT_FALSE(QFileInfo::exists(folder + "/qwil.db.new"));
}

TEST(SchemaLookup, NamesInAnySpellingAndUnknownNamesRefused)
{
    // Lookup ignores case and the ".DB" suffix and returns the schema's own spelling. Text that is
    // not a known name throws instead of being returned.
    EXPECT_EQ(Schema::canonicalTable("Firmy.DB"), "FIRMY");
    EXPECT_EQ(Schema::canonicalTable("walutatabela"), "WalutaTabela");
    EXPECT_EQ(Schema::canonicalField("FAKTURA", "documentno"), "DocumentNo");
    EXPECT_THROW(Schema::canonicalTable("FIRMY; DROP TABLE FIRMY"), DbError);
    EXPECT_THROW(Schema::canonicalField("FIRMY", "Kod_fi = 1 OR 1"), DbError);
}

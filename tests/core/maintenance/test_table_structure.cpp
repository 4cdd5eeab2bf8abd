/*
 * Tests the maintenance upgrade on older data files, each built by older::File from the fresh
 * structure after an alteration lambda changes its table definitions. Each test opens a file
 * through a maint::Connection and drives DatabaseNeedsUpdate, UpdateDatabase,
 * StructureDifferences, ChangeField or the start-up upgrade. The checks compare structure and row
 * dumps before and after, along with the FIRMY counter and the connection's foreign-key and
 * transaction state. A second UpdateDatabase must leave schema_version and sqlite3_total_changes
 * unchanged. A MessageRecorder created before a call collects the message boxes that the call
 * shows, so tests can check their count and text.
 */
#include "tests/core/maintenance/OlderDataFile.h"

#include "core/maintenance/MaintenanceSql.h"
#include "core/maintenance/TableStructure.h"
#include "core/maintenance/TableRebuild.h"
#include "platform/db/Database.h"

#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using older::DropField;
using older::DropIndex;
using older::Field;
using older::Table;
using older::Tables;

namespace {

// One parameter of the OlderStructure suite: an alteration that turns the fresh table definitions
// into an older layout, and a name used as the test suffix and printed name.
struct OlderCase
{
    const char* name;
    older::Alter alter;
};

// gtest finds this overload by argument lookup, so failure messages show the case name instead of
// the struct's raw bytes.
void PrintTo(const OlderCase& c, std::ostream* os) { *os << c.name; }

// Each case narrows, drops or loosens something the upgrade must restore; AllAtOnce combines most
// of them, so the steps must also work together in one run.
const OlderCase kOlder[] = {
    {"FirmyTaxNumberNarrower", [](Tables& t) { Field(t, "FIRMY", "VAT_NIP").size = 12; }},
    {"KasaNumbersOfOtherWidths",
     [](Tables& t) {
         Field(t, "Kasa", "NumerKP").size = 8;
         Field(t, "Kasa", "NumerKW").size = 12;
         Field(t, "Kasa", "NumerStr").size = 20;
     }},
    {"KasaWithoutNumberingFields",
     [](Tables& t) {
         // All three numbering fields are removed, so the upgrade has to add each of them back to
         // Kasa.
         for (const char* f : {"NumerStylNo", "NumerYear", "NumerMonth"})
             DropField(t, "Kasa", f);
     }},
    {"KasaWithNumberingButFirmyTaxNumberNarrower",
     [](Tables& t) {
         Field(t, "FIRMY", "VAT_NIP").size = 12;
         Field(t, "Kasa", "NumerKP").size = 10;
     }},
    {"PrzelewWithoutDebtor", [](Tables& t) { DropField(t, "Przelew", "DluznikNo"); }},
    {"PrzelewDebtorWithoutDefault",
     [](Tables& t) {
         // The column exists but is not required and has no default, so the upgrade must change it
         // in place rather than add it.
         Field(t, "Przelew", "DluznikNo").required = false;
         Field(t, "Przelew", "DluznikNo").defaultValue = QVariant();
     }},
    {"FirstDataLayer",
     [](Tables& t) {
         // Mixes a narrower field with two missing indexes, so one run has to both rebuild a table
         // and create indexes.
         Field(t, "Operator", "Haslo").size = 10;
         DropIndex(t, "MAGRUCH", "qwMAGRUCH_Pozycja");
         DropIndex(t, "FAKTURA", "qwFAKTURA_SeriesDate");
     }},
    {"FakspecWithoutRule", [](Tables& t) { Table(t, "FAKSPEC").foreignKeys.clear(); }},
    {"KasaWithoutMiddleField", [](Tables& t) { DropField(t, "Kasa", "NumerKP"); }},
    {"FakturaZnaczMissing", [](Tables& t) { older::DropTable(t, "FakturaZnacz"); }},
    {"AllAtOnce",
     [](Tables& t) {
         Field(t, "FIRMY", "VAT_NIP").size = 12;
         Field(t, "Kasa", "NumerKP").size = 8;
         for (const char* f : {"NumerStylNo", "NumerYear", "NumerMonth"})
             DropField(t, "Kasa", f);
         DropField(t, "Przelew", "DluznikNo");
         Field(t, "Operator", "Haslo").size = 10;
         DropIndex(t, "MAGRUCH", "qwMAGRUCH_Pozycja");
         DropIndex(t, "FAKTURA", "qwFAKTURA_SeriesDate");
     }},
};

// Empty fixture; it only fixes the parameter type for TEST_P.
class OlderStructure : public ::testing::TestWithParam<OlderCase>
{
};

// SQLite bumps schema_version on every structure change, so an equal value before and after shows
// that no DDL ran.
int SchemaVersion(sqlite3* h) { return maint::value(h, "PRAGMA schema_version").toInt(); }

} // namespace

TEST(TableStructure, FreshFileNeedsNothing)
{
    // A folder made with the current structure, so neither the file-path check nor
    // StructureDifferences may report anything.
    TempDataFolder folder(false);
    EXPECT_FALSE(DatabaseNeedsUpdate(folder.filePath()));
    maint::Connection c(folder.filePath(), false);
    // On failure, the differences are joined one per line into the message.
    EXPECT_TRUE(StructureDifferences(c.handle()).isEmpty()) << StructureDifferences(c.handle()).join('\n').toStdString();
}

TEST_P(OlderStructure, UpgradeBringsTheFreshStructureAndKeepsEveryRow)
{
    // Builds the older file by running this case's alteration.
    older::File file(GetParam().alter);
    maint::Connection c(file.path(), false);
    sqlite3* h = c.handle();
    // Captured before the upgrade so that rows are later compared only through the columns they
    // already had; columns the upgrade adds do not disturb the comparison.
    auto columnsBefore = older::AllColumns(h);
    // DluznikNo is absent in some cases and has no default in others, so it is left out of the row
    // comparison and checked on its own after the upgrade.
    columnsBefore["Przelew"].removeAll("DluznikNo");   // an empty one becomes 0, checked below
    const auto rowsBefore = older::AllRows(h, columnsBefore);

    // ASSERT, not EXPECT, so a case that does not trigger an upgrade stops here instead of passing
    // trivially.
    ASSERT_TRUE(DatabaseNeedsUpdate(h));
    UpdateDatabase(h);

    EXPECT_FALSE(DatabaseNeedsUpdate(h)) << StructureDifferences(h).join('\n').toStdString();
    // The whole structure dump must equal the fresh one, not just pass the update check.
    EXPECT_EQ(older::StructureDump(h), older::FreshStructure());
    // Each table's rows are dumped again through its pre-upgrade column list and must match
    // exactly, key by key.
    for (auto it = rowsBefore.cbegin(); it != rowsBefore.cend(); ++it)
        EXPECT_EQ(older::RowsDump(h, it.key(), columnsBefore.value(it.key())), it.value()) << it.key().toStdString();
    // Two Przelew rows each receive 0 in DluznikNo.
    EXPECT_EQ(maint::value(h, "SELECT group_concat(DluznikNo) FROM Przelew").toString(), "0,0");
    // The deleted last customer's key stays used; the long tax number stays whole.
    EXPECT_EQ(StoredSequence(h, "main", "FIRMY"), 3);
    EXPECT_EQ(maint::value(h, "SELECT VAT_NIP FROM FIRMY WHERE Kod_fi = 2").toString(), "1234-5678-9012-3456-789");
    // The upgrade turns foreign keys off while it rebuilds, and they must be on again afterwards.
    EXPECT_EQ(maint::value(h, "PRAGMA foreign_keys").toInt(), 1);

    // A second run must be a no-op: no schema change and no row inserted, updated or deleted on
    // this connection.
    const int version = SchemaVersion(h);
    const int changes = sqlite3_total_changes(h);
    UpdateDatabase(h);
    EXPECT_EQ(SchemaVersion(h), version);
    EXPECT_EQ(sqlite3_total_changes(h), changes);
}

// Test names come from the case names, e.g. Cases/OlderStructure.AllAtOnce.
INSTANTIATE_TEST_SUITE_P(Cases, OlderStructure, ::testing::ValuesIn(kOlder),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableStructure, ColumnsOfANewerVersionStopTheUpgrade)
{
    // FIRMY gains a column the fresh structure does not know, as a newer program's file would
    // have.
    older::File file([](Tables& t) {
        Field(t, "FIRMY", "VAT_NIP").size = 12;
        db::FieldDef extra;
        extra.name = "Kod_KSeF";
        extra.type = db::FieldType::Alpha;
        extra.size = 40;
        Table(t, "FIRMY").fields << extra;
    });
    maint::Connection c(file.path(), false);
    sqlite3* h = c.handle();
    const QStringList before = older::StructureDump(h);
    EXPECT_TRUE(DatabaseNeedsUpdate(h));
    // UpdateDatabase must throw DbError; FAIL is reached only if it returns normally.
    try {
        UpdateDatabase(h);
        FAIL() << "the upgrade went on";
    } catch (const db::DbError& e) {
        // The message names both the field and its table.
        EXPECT_TRUE(e.message().contains("pole Kod_KSeF w tabeli FIRMY")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Użyj nowszej wersji programu.")) << e.message().toStdString();
    }
    // The refusal comes before any change, so the structure dump is identical.
    EXPECT_EQ(older::StructureDump(h), before);
}

// A failure after the first table was rebuilt leaves the whole file as it was.
TEST(TableStructure, FailureMidUpgradeChangesNothing)
{
    // Each case adds, through more, rows or objects that make a later upgrade step fail after
    // earlier tables were already rebuilt.
    struct Case
    {
        const char* name;
        std::function<void(sqlite3*)> more;
        const char* box;   // the change-field box, when a rebuilt table's rows break a rule
    };
    const Case cases[] = {
        {"cash document of a missing customer",
         [](sqlite3* h) {
             older::InsertRows(h);
             // KontrahentNo 99 has no customer, so rebuilding Kasa for NumerKP breaks its
             // foreign-key rule and the change-field box appears.
             older::Insert(h, "Kasa", {{"Numer", 2}, {"KP", "T"}, {"KontrahentNo", 99}});
         },
         "Error on change field:\r\nTable: 'Kasa'\r\nFieldName: 'NumerKP'"},
        {"index name taken by a view",
         [](sqlite3* h) {
             older::InsertRows(h);
             // A view takes the name of the index the upgrade must create on MAGRUCH, so creating
             // it fails without any box.
             maint::exec(h, "CREATE VIEW qwMAGRUCH_Pozycja AS SELECT 1");
         },
         nullptr},
    };
    // Every case builds its own file, so one case's partial run cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(
            [](Tables& t) {
                Field(t, "FIRMY", "VAT_NIP").size = 12;
                Field(t, "Kasa", "NumerKP").size = 8;
                DropIndex(t, "MAGRUCH", "qwMAGRUCH_Pozycja");
                DropField(t, "Przelew", "DluznikNo");
            },
            c.more);
        maint::Connection conn(file.path(), false);
        sqlite3* h = conn.handle();
        const QStringList structure = older::StructureDump(h);
        // Without a column list, every column of every table is dumped.
        const auto rows = older::AllRows(h);
        MessageRecorder boxes;
        EXPECT_THROW(UpdateDatabase(h), db::DbError);
        EXPECT_EQ(older::StructureDump(h), structure);
        EXPECT_EQ(older::AllRows(h), rows);
        // The FIRMY counter stays at 3 after the rollback as well.
        EXPECT_EQ(StoredSequence(h, "main", "FIRMY"), 3);
        // Autocommit mode means the failed upgrade left no transaction open.
        EXPECT_TRUE(sqlite3_get_autocommit(h));
        EXPECT_EQ(maint::value(h, "PRAGMA foreign_keys").toInt(), 1);
        if (c.box) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.box));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST(TableStructure, ChangeFieldRebuildsOneTableKeepingKeysAndCounter)
{
    // Only VAT_NIP is narrowed, so ChangeField is the one rebuild needed.
    older::File file([](Tables& t) { Field(t, "FIRMY", "VAT_NIP").size = 12; });
    maint::Connection c(file.path(), false);
    sqlite3* h = c.handle();
    const QStringList rows = older::RowsDump(h, "FIRMY");
    TFieldChange change;
    change.Type = db::FieldType::Alpha;
    change.Size = 16;
    // Table and field names are passed in other letter cases than stored, and the change still
    // succeeds.
    ASSERT_TRUE(ChangeField(h, "Firmy", "vat_nip", change));
    // The declared type read back from the rebuilt table shows the new width.
    EXPECT_EQ(maint::value(h, "SELECT type FROM pragma_table_info('FIRMY') WHERE name = 'VAT_NIP'").toString(),
              "VARCHAR(16)");
    EXPECT_EQ(older::RowsDump(h, "FIRMY"), rows);
    EXPECT_EQ(StoredSequence(h, "main", "FIRMY"), 3);
    // The documents' rules still find their customers.
    EXPECT_TRUE(maint::rows(h, "PRAGMA foreign_key_check").isEmpty());
    EXPECT_FALSE(DatabaseNeedsUpdate(h));

    MessageRecorder boxes;
    // An unknown field throws and shows exactly one box naming the table as it was passed.
    EXPECT_THROW(ChangeField(h, "FIRMY", "NoSuchField", change), db::DbError);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Error on change field:\r\nTable: 'FIRMY'\r\nFieldName: 'NoSuchField'");
}

TEST(TableStructure, StartUpUpgradeAddsTheDebtorOnce)
{
    older::File file([](Tables& t) { DropField(t, "Przelew", "DluznikNo"); });
    // Opens the folder through the program's own Database class, which the start-up upgrade
    // functions take.
    db::Database conn("structure_test");
    conn.open(file.folder());
    MessageRecorder boxes;
    // Returns true on success and adds the column with default 0 to both rows.
    ASSERT_TRUE(RunUpgradeTables(conn));
    EXPECT_EQ(maint::value(conn.handle(), "SELECT group_concat(DluznikNo) FROM Przelew").toString(), "0,0");
    EXPECT_EQ(maint::value(conn.handle(), "SELECT \"notnull\" || ' ' || dflt_value FROM pragma_table_info('Przelew') "
                                          "WHERE name = 'DluznikNo'").toString(),
              "1 0");
    const int version = SchemaVersion(conn.handle());
    // Once the column exists, UpgradeTransferTable reports that it had nothing to do.
    EXPECT_FALSE(UpgradeTransferTable(conn));
    // Running the whole start-up upgrade again still succeeds, touches no structure and shows no
    // box.
    EXPECT_TRUE(RunUpgradeTables(conn));
    EXPECT_EQ(SchemaVersion(conn.handle()), version);
    EXPECT_TRUE(boxes.empty());
}

TEST(TableStructure, StartUpUpgradeFailureIsReported)
{
    older::File file([](Tables& t) { DropField(t, "Przelew", "DluznikNo"); });
    db::Database conn("structure_test");
    conn.open(file.folder());
    // Another program holds the write lock past the wait.
    maint::Connection other(file.path(), false);
    maint::exec(other.handle(), "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(conn.handle(), 50);
    MessageRecorder boxes;
    // The failure is reported as a false result and a single error box.
    EXPECT_FALSE(RunUpgradeTables(conn));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith("Błąd podczas wykonywania restrukturyzacji tabeli:\r\n\r\nDane są zajęte"))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.endsWith("oznaczonego wersją co najwyżej 2.0.17.1."));
    // Releasing the lock shows that the failed run left Przelew without the column.
    maint::exec(other.handle(), "ROLLBACK");
    EXPECT_FALSE(older::Columns(conn.handle(), "Przelew").contains("DluznikNo"));
}

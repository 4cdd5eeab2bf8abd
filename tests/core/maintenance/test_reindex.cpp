/*
 * Exercises TReindexTables, which rebuilds a data file, and TReindexForm, the window that runs it.
 * Each test builds an older::File from the descriptor's tables as a case alters them and takes row
 * or byte snapshots before the rebuild. It then compares the result with the structure of a newly
 * made data file and with those snapshots. Failing runs must leave the bytes unchanged and no file
 * at CopyPath. FullDisk limits writes, and a forked child is killed during write-back. The window
 * tests share a fixture that points the setup at the file, opens the main database and records
 * every message box.
 */
#include "tests/core/maintenance/OlderDataFile.h"
#include "tests/core/maintenance/FullDisk.h"

#include "core/maintenance/MaintenanceSql.h"
#include "core/startup/TMainForm.h"
#include "core/maintenance/TReindexForm.h"
#include "core/maintenance/TReindexTables.h"
#include "core/maintenance/TableStructure.h"
#include "core/maintenance/TableRebuild.h"
#include "core/controls/TWin95Gauge.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SetupScope.h"

#include <QFileInfo>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using older::DropIndex;
using older::Field;
using older::Table;
using older::Tables;

namespace {

// Rows that fill pages and are deleted again: free pages for the rebuild to give back.
void FreePages(sqlite3* h)
{
    // 400 rows of 2000 characters each take roughly 800 KB of pages. Deleting them leaves those
    // pages free in the file, which is why the first test expects the rebuilt file to be under
    // half its former size.
    for (int i = 1; i <= 400; ++i)
        older::Insert(h, "DOCSETUP", {{"PageNo", 9}, {"ObjectNo", i}, {"BodyText", QString(2000, QChar('x'))}});
    maint::exec(h, "DELETE FROM DOCSETUP WHERE PageNo = 9");
}

// Enough pages for the write-back to take several steps and to spill out of
// the engine's page cache into the data file's journal before the commit.
void BulkRows(sqlite3* h)
{
    // hex(zeroblob(1000)) yields 2000 '0' characters, which become 'z'; 12000 such rows make about
    // 24 MB of text.
    maint::exec(h, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                   "INSERT INTO DOCSETUP (PageNo, ObjectNo, BodyText) "
                   "SELECT 2, i, replace(hex(zeroblob(1000)), '0', 'z') FROM n");
}

void Rebuild(TReindexTables& r, const QString& path, bool forced = false)
{
    // Both fields are set on every call, so a reused object never keeps a previous run's path or
    // forced flag.
    r.PathName = path;
    r.Forced = forced;
    r.Execute();
}

QStringList Failures(const TReindexTables& r) { return r.Failures; }

} // namespace

// An older structure is rebuilt table by table; a file shaped as the
// descriptor is copied whole: either way indexes, rules and counters come out
// right and the free space is given back.
TEST(Rebuild, MendsIndexesRulesCountersAndFreeSpaceKeepingRows)
{
    struct Case
    {
        const char* name;
        older::Alter alter;
        bool whole;
    };
    // Clearing FAKSPEC's rules and dropping one Kasa index gives a structure unlike the
    // descriptor's, so that case goes table by table. The case with no alter keeps the
    // descriptor's shape and is copied whole, as CopiedWhole confirms.
    const Case cases[] = {
        {"rows copied table by table",
         [](Tables& t) {
             Table(t, "FAKSPEC").foreignKeys.clear();
             DropIndex(t, "Kasa", "qwKasa_RaportNo");
         },
         false},
        {"file copied whole", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(c.alter, [](sqlite3* h) {
            older::InsertRows(h);
            older::Insert(h, "Operator", {{"UserNo", 2}, {"Nazwisko", "Nowak"}});
            older::Insert(h, "Operator", {{"UserNo", 3}, {"Nazwisko", "Wiśniewska"}});
            // The sequence is set below the highest key, 3, so the rebuild must bring Operator's
            // counter up to the keys the table holds.
            maint::exec(h, "UPDATE sqlite_sequence SET seq = 1 WHERE name = 'Operator'");
            FreePages(h);
        });
        QMap<QString, QStringList> columns;
        QMap<QString, QStringList> rows;
        {
            // Scoped so that the snapshot connection is closed before the rebuild opens the file.
            maint::Connection conn(file.path(), false);
            columns = older::AllColumns(conn.handle());
            rows = older::AllRows(conn.handle());
        }
        const qint64 sizeBefore = QFileInfo(file.path()).size();

        TReindexTables r;
        Rebuild(r, file.path());
        ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();
        EXPECT_EQ(r.CopiedWhole, c.whole);

        // The pages freed by FreePages must be given back, so the file has to shrink below half
        // its former size.
        EXPECT_LT(QFileInfo(file.path()).size(), sizeBefore / 2);
        EXPECT_FALSE(QFileInfo::exists(TReindexTables::CopyPath(file.path())));
        db::Database conn("rebuild_test");
        conn.open(file.folder());
        sqlite3* h = conn.handle();
        EXPECT_EQ(older::StructureDump(h), older::FreshStructure());
        EXPECT_EQ(older::AllRows(h, columns), rows);
        // FIRMY keeps 3, the key of the deleted customer, not 2, the highest key still present.
        EXPECT_EQ(StoredSequence(h, "main", "FIRMY"), 3);
        EXPECT_EQ(StoredSequence(h, "main", "Operator"), 3);
        // A new customer never takes the deleted one's key.
        conn.exec("INSERT INTO FIRMY (Symbol) VALUES ('NOWY')");
        EXPECT_EQ(conn.lastInsertRowId(), 4);
        // The rules hold: no line without its document, a transfer's debtor 0 by default.
        EXPECT_THROW(conn.exec("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo) VALUES (77, 1)"), db::DbError);
        conn.exec("INSERT INTO Przelew (PrzelewNo) VALUES (3)");
        EXPECT_EQ(maint::value(h, "SELECT DluznikNo FROM Przelew WHERE PrzelewNo = 3").toInt(), 0);
        // DluznikNo must reject an explicit NULL as well as default to 0.
        EXPECT_THROW(conn.exec("INSERT INTO Przelew (PrzelewNo, DluznikNo) VALUES (4, NULL)"), db::DbError);
    }
}

// An index that lacks a row fails the engine's check of the whole-file copy:
// the rebuild then goes table by table and builds the index afresh.
TEST(Rebuild, StaleIndexIsBuiltAfresh)
{
    older::File file;
    const QString index = "qwMAGRUCH_Pozycja";
    // Each edit uses its own connection with writable_schema. The next step opens a new
    // connection, which reads the changed sql from sqlite_master.
    auto schemaSql = [&](const QString& sql) {
        maint::Connection c(file.path(), false);
        maint::exec(c.handle(), "PRAGMA writable_schema=ON");
        maint::rows(c.handle(), "UPDATE sqlite_master SET sql = ?1 WHERE name = ?2", {sql, index});
    };
    QString sql;
    {
        maint::Connection c(file.path(), false);
        sql = maint::value(c.handle(), "SELECT sql FROM sqlite_master WHERE name = ?1", {index}).toString();
    }
    // While the index holds no row, a stock movement is added; then it is the index it was.
    schemaSql(sql + " WHERE 0");
    {
        maint::Connection c(file.path(), false);
        older::Insert(c.handle(), "MAGRUCH", {{"TowarNo", 1}, {"Data", "2024-03-02"}, {"Pozycja", 2}, {"Ilosc", 1.0}});
    }
    schemaSql(sql);
    {
        maint::Connection c(file.path(), false);
        // The damage must already fail the engine's check; otherwise the test would prove nothing.
        ASSERT_NE(maint::value(c.handle(), "PRAGMA integrity_check").toString(), "ok");
    }

    TReindexTables r;
    Rebuild(r, file.path());
    ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();
    // The whole-file copy fails the check, so the run ends table by table.
    EXPECT_FALSE(r.CopiedWhole);
    maint::Connection c(file.path(), false);
    EXPECT_EQ(maint::value(c.handle(), "PRAGMA integrity_check").toString(), "ok");
    // INDEXED BY makes the query read through that index, so the count shows the rebuilt index now
    // holds the row added earlier.
    EXPECT_EQ(maint::value(c.handle(), "SELECT count(*) FROM MAGRUCH INDEXED BY qwMAGRUCH_Pozycja WHERE Pozycja = 2").toInt(), 1);
}

// Whatever stops the rebuild, the data file stays byte for byte as it was.
TEST(Rebuild, FailuresLeaveTheFileUnchanged)
{
    struct Case
    {
        const char* name;
        older::Alter alter;
        std::function<void(sqlite3*)> more;
        std::function<void(const older::File&)> damage;
        QStringList expected;   // failure lines, whole
        bool whole = false;     // the file was copied whole (its structure is the descriptor's)
    };
    // The expected message when a second connection holds the file; comparing against it also
    // selects the case that opens that connection.
    const QString busy = "Plik danych jest otwarty w innym programie (na przykład w programie Stockwyn lub w drugim "
                         "oknie programu Quillmere). Zamknij go i uruchom indeksowanie ponownie.";
    const Case cases[] = {
        {"line of a missing document",
         [](Tables& t) { Table(t, "FAKSPEC").foreignKeys.clear(); },
         [](sqlite3* h) {
             older::InsertRows(h);
             // No FAKTURA row has DocumentNo 7. With FAKSPEC's rules cleared, the line can still
             // be stored.
             older::Insert(h, "FAKSPEC", {{"DocumentNo", 7}, {"PozycjaNo", 1}});
         },
         {},
         {"Tabela FAKSPEC, reguła DocumentNO: 1 wiersz bez rekordu nadrzędnego w tabeli FAKTURA."}},
        // The check fails while the copy's pages already go into the data file.
        {"line of a missing document, file copied whole",
         {},
         [](sqlite3* h) {
             older::InsertRows(h);
             BulkRows(h);
             older::Insert(h, "FAKSPEC", {{"DocumentNo", 7}, {"PozycjaNo", 1}});
         },
         {},
         {"Tabela FAKSPEC, reguła DocumentNO: 1 wiersz bez rekordu nadrzędnego w tabeli FAKTURA."},
         true},
        {"repeated key and empty required field",
         {},
         [](sqlite3* h) {
             older::InsertRows(h);
             // FirmyZnacz is made again without keys or required fields. (1, NULL) leaves Kod_Fi
             // empty in one row, and (1, 2) three times gives one repeated key over 3 rows.
             maint::exec(h, "DROP TABLE FirmyZnacz; CREATE TABLE FirmyZnacz (OperatorNo INTEGER, Kod_Fi INTEGER);"
                            "INSERT INTO FirmyZnacz VALUES (1, 1), (1, NULL), (1, 2), (1, 2), (1, 2)");
         },
         {},
         {"Tabela FirmyZnacz, pole wymagane Kod_Fi: puste w 1 wierszu.",
          "Tabela FirmyZnacz, klucz (OperatorNo, Kod_Fi): powtórzony, 3 wiersze."}},
        {"table of a newer version",
         {},
         [](sqlite3* h) {
             older::InsertRows(h);
             // A table the descriptor does not know, which makes the rebuild refuse to change the
             // structure.
             maint::exec(h, "CREATE TABLE Zamowienia (Numer INTEGER PRIMARY KEY)");
         },
         {},
         {"Plik danych zawiera dane, których ta wersja programu nie zna (zapisała go zapewne nowsza wersja "
          "programu):\rtabela Zamowienia.\r\rAby ich nie utracić, struktura tabel nie zostanie zmieniona. "
          "Użyj nowszej wersji programu."}},
        {"unreadable table page",
         {},
         [](sqlite3* h) {
             older::InsertRows(h);
             for (int i = 1; i <= 100; ++i)
                 older::Insert(h, "DOCSETUP", {{"PageNo", 1}, {"ObjectNo", i}, {"BodyText", QString(1000, QChar('y'))}});
         },
         [](const older::File& f) {
             int root = 0, pageSize = 0;
             {
                 maint::Connection c(f.path(), false);
                 root = maint::value(c.handle(), "SELECT rootpage FROM sqlite_master WHERE name = 'DOCSETUP'").toInt();
                 pageSize = maint::value(c.handle(), "PRAGMA page_size").toInt();
             }
             QFile file(f.path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Pages are numbered from 1, so page root starts at (root - 1) * pageSize; e.g. root
             // 5 with 4096-byte pages starts at 16384. The first 16 bytes of that page are
             // overwritten.
             file.seek(qint64(root - 1) * pageSize);
             file.write(QByteArray(16, '\x7f'));
         },
         {}},
        {"second program on the file", {}, older::InsertRows, {}, {busy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(c.alter, c.more);
        if (c.damage)
            c.damage(file);
        std::unique_ptr<db::Database> other;
        // value(0) gives an empty string when no lines are expected, so only the busy case opens a
        // second connection.
        if (c.expected.value(0) == busy) {
            other = std::make_unique<db::Database>("rebuild_other");
            other->open(file.folder());
        }
        // Taken after the damage and after the second connection opens: this is the state the
        // rebuild must keep.
        const QByteArray before = file.bytes();
        TReindexTables r;
        Rebuild(r, file.path());
        EXPECT_FALSE(r.Succeeded());
        EXPECT_EQ(r.CopiedWhole, c.whole);
        if (c.expected.isEmpty()) {
            // Only the start of the unreadable-page line is fixed; the rest is not checked.
            ASSERT_EQ(r.Failures.size(), 1) << r.Failures.join('\n').toStdString();
            EXPECT_TRUE(r.Failures.first().startsWith("Tabela DOCSETUP: nie można odczytać danych."))
                << r.Failures.first().toStdString();
        } else {
            EXPECT_EQ(Failures(r), c.expected);
        }
        // The second connection is closed before the byte comparison.
        other.reset();
        EXPECT_EQ(file.bytes(), before);
        EXPECT_FALSE(QFileInfo::exists(TReindexTables::CopyPath(file.path())));
    }
}

// The disk of the data folder fills up while the copy is made: the reason is
// told once, then each table it stopped, once; the data file is unchanged.
TEST(Rebuild, AFullDiskIsToldOnceThenTheTablesItStopped)
{
    struct Case
    {
        const char* name;
        older::Alter alter;   // none: the file is copied whole, else table by table
        sqlite3_int64 room;   // bytes the copy may take
    };
    const Case cases[] = {
        {"copied whole, no room at all", {}, 0},
        {"copied whole, room for a few tables", {}, 96 * 1024},
        {"table by table, no room at all", [](Tables& t) { DropIndex(t, "Kasa", "qwKasa_RaportNo"); }, 0},
        {"table by table, room for a few tables", [](Tables& t) { DropIndex(t, "Kasa", "qwKasa_RaportNo"); },
         96 * 1024},
    };
    const QString full = "Brak miejsca na dysku.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(c.alter, [](sqlite3* h) {
            older::InsertRows(h);
            BulkRows(h);
        });
        const QByteArray before = file.bytes();
        TReindexTables r;
        {
            // Only files whose names end in .rebuild are limited, so refused() > 0 shows the
            // rebuild wrote such a file and hit the limit. The scope ends before the checks below,
            // so the real VFS is the default again by then.
            FullDisk disk(".rebuild", c.room);
            Rebuild(r, file.path());
            EXPECT_GT(disk.refused(), 0);
        }
        EXPECT_FALSE(r.Succeeded());
        const QString failures = r.Failures.join('\n');
        ASSERT_FALSE(r.Failures.isEmpty());
        EXPECT_EQ(r.Failures.first(), full);
        // With room for some, the tables that did not fit are named.
        if (c.room > 0) {
            EXPECT_GE(r.Failures.size(), 2) << failures.toStdString();
        }
        // count(full) counts occurrences in the joined text, so the reason may appear in one line
        // only.
        EXPECT_EQ(failures.count(full), 1) << failures.toStdString();
        QStringList tables;
        for (const QString& line : r.Failures.mid(1)) {
            EXPECT_TRUE(line.startsWith("Tabela ") && line.endsWith(": nie zmieściła się na dysku."))
                << line.toStdString();
            // The part before the first ':' is "Tabela <name>"; the set comparison below then
            // shows that no table is named twice.
            tables << line.section(':', 0, 0);
        }
        EXPECT_EQ(tables.size(), QSet<QString>(tables.begin(), tables.end()).size()) << failures.toStdString();
        EXPECT_EQ(file.bytes(), before);
        EXPECT_FALSE(QFileInfo::exists(TReindexTables::CopyPath(file.path())));
    }
}

TEST(Rebuild, ProgressInSixStepsPerExistingTable)
{
    // Of the descriptor's 21 tables, one is left out of the file, leaving 20 that exist.
    older::File file([](Tables& t) { older::DropTable(t, "FakturaZnacz"); });
    TReindexTables r;
    QStringList started;
    QList<QPair<int, QString>> changes;
    bool ended = false;
    r.OnStartProgress = [&] { started << QString::number(r.Position) + " " + r.Description; };
    r.OnChangeProgress = [&] { changes << qMakePair(r.Position, r.Description); };
    r.OnEndProgress = [&] { ended = true; };
    Rebuild(r, file.path());
    ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();

    EXPECT_EQ(started, QStringList{"0 Inicjacja..."});
    EXPECT_TRUE(ended);
    EXPECT_EQ(r.ExistingTables(), 20);
    // 20 tables × 6 steps = 120 changes, plus one last report at 100.
    ASSERT_EQ(changes.size(), 20 * 6 + 1);
    for (int k = 1; k <= 120; ++k)
        EXPECT_EQ(changes[k - 1].first, qRound(k * 100.0 / 120)) << k;
    EXPECT_EQ(changes.last(), qMakePair(100, QString("Zakładanie więzów integralności")));
    // FIRMY's five steps, with its header check appearing twice, come before FirmyZnacz's first
    // step.
    const QStringList firstTable = {"FIRMY - Kontrola nagłówka tabeli", "FIRMY - Pakowanie tabeli",
                                    "FIRMY - Zakładanie indeksów tabeli", "FIRMY - Kontrola nagłówka tabeli",
                                    "FIRMY - Nadawanie wartości domyślnych", "FirmyZnacz - Kontrola nagłówka tabeli"};
    for (int i = 0; i < firstTable.size(); ++i)
        EXPECT_EQ(changes[i].second, firstTable[i]);
    // Five steps per table, table after table; then the rules of each table.
    EXPECT_EQ(changes[19].second, "FAKSPEC - Nadawanie wartości domyślnych");
    EXPECT_EQ(changes[20].second, "Kasa - Kontrola nagłówka tabeli");
    // Index 99 closes the 20th table's five steps (20 × 5 = 100 entries); the rule steps begin at
    // index 100.
    EXPECT_EQ(changes[99].second, "LastNumbers - Nadawanie wartości domyślnych");
    EXPECT_EQ(changes[100].second, "Zakładanie więzów integralności");
    // The missing table is made, empty.
    maint::Connection c(file.path(), false);
    EXPECT_FALSE(DatabaseNeedsUpdate(c.handle()));
}

TEST(Rebuild, WholeFileCopyAlsoAdvancesInSixStepsPerTable)
{
    older::File file;
    TReindexTables r;
    QList<QPair<int, QString>> changes;
    r.OnChangeProgress = [&] { changes << qMakePair(r.Position, r.Description); };
    Rebuild(r, file.path());
    ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();
    EXPECT_TRUE(r.CopiedWhole);
    // All 21 tables exist here: 21 × 6 = 126 changes plus the final one. The five per-table steps
    // end at index 104, since 21 × 5 = 105 entries.
    ASSERT_EQ(changes.size(), 21 * 6 + 1);
    for (int k = 1; k <= 126; ++k)
        EXPECT_EQ(changes[k - 1].first, qRound(k * 100.0 / 126)) << k;
    EXPECT_EQ(changes[0].second, "FIRMY - Kontrola nagłówka tabeli");
    EXPECT_EQ(changes[104].second, "LastNumbers - Nadawanie wartości domyślnych");
    EXPECT_EQ(changes[105].second, "Zakładanie więzów integralności");
    EXPECT_EQ(changes.last(), qMakePair(100, QString("Zakładanie więzów integralności")));
}

TEST(Rebuild, ForcedRunUpgradesFirst)
{
    older::File file([](Tables& t) {
        // VAT_NIP is narrower than today's width (12) and two columns are removed; the forced run
        // has to upgrade these before rebuilding.
        Field(t, "FIRMY", "VAT_NIP").size = 12;
        older::DropField(t, "Kasa", "NumerStylNo");
        older::DropField(t, "Przelew", "DluznikNo");
    });
    TReindexTables r;
    Rebuild(r, file.path(), true);
    ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();
    EXPECT_TRUE(r.Upgraded);
    maint::Connection c(file.path(), false);
    EXPECT_EQ(older::StructureDump(c.handle()), older::FreshStructure());
    // The restored column holds 0 in both existing transfers.
    EXPECT_EQ(maint::value(c.handle(), "SELECT group_concat(DluznikNo) FROM Przelew").toString(), "0,0");
}

// The copy replaces the whole file: a table left off the list keeps its rows.
TEST(Rebuild, TablesOffTheListKeepTheirRows)
{
    older::File file([](Tables& t) { DropIndex(t, "Kasa", "qwKasa_RaportNo"); },
                     [](sqlite3* h) { older::InsertRows(h); });
    QMap<QString, QStringList> columns;
    QMap<QString, QStringList> rows;
    {
        maint::Connection conn(file.path(), false);
        columns = older::AllColumns(conn.handle());
        rows = older::AllRows(conn.handle());
    }
    TReindexTables r;
    // Only Kasa is on the list, yet the whole file is replaced, so every other table's rows must
    // come through unchanged.
    r.SetTableList({"Kasa"});
    Rebuild(r, file.path());
    ASSERT_TRUE(r.Succeeded()) << r.Failures.join('\n').toStdString();
    // Kasa's dropped index makes the structure differ from the descriptor's, so the file is not
    // copied whole.
    EXPECT_FALSE(r.CopiedWhole);
    maint::Connection conn(file.path(), false);
    EXPECT_EQ(older::AllRows(conn.handle(), columns), rows);
    EXPECT_EQ(older::StructureDump(conn.handle()), older::FreshStructure());
}

TEST(Rebuild, TableListTakesTheDescriptorsNames)
{
    TReindexTables r;
    EXPECT_EQ(r.TableList().size(), 21);
    // Names match case-insensitively and a trailing .DB is dropped; the list takes the
    // descriptor's spelling.
    r.SetTableList({"firmy", "Kasa.DB"});
    EXPECT_EQ(r.TableList(), (QStringList{"FIRMY", "Kasa"}));
    ASSERT_EQ(r.Descs().size(), 2u);
    EXPECT_EQ(r.Descs()[1]->Desc->name, "Kasa");
    // A name the descriptor lacks throws instead of being ignored.
    EXPECT_THROW(r.SetTableList({"Zamowienia"}), db::DbError);
}

// ---- the window ----

namespace {

QString ReindexIni(const QString& folder) { return "[Database]\nData_path=" + folder + "\n"; }

class ReindexFormTest : public ::testing::Test
{
protected:
    void Open(const older::File& file)
    {
        // The setup must point at the file's folder before the main database opens it.
        setup = std::make_unique<SetupScope>(ReindexIni(file.folder()));
        db::Database::main().open(file.folder());
    }
    void TearDown() override
    {
        // Torn down in reverse order of setup: main form, then connections, then the setup.
        mainForm.reset();
        if (db::Database::main().isOpen())
            db::Database::main().closeAll();
        setup.reset();
    }
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> mainForm;
    MessageRecorder boxes;
};

void NoOperators(sqlite3* h)
{
    older::InsertRows(h);
    maint::exec(h, "DELETE FROM Operator");
}

} // namespace

TEST_F(ReindexFormTest, NormalModeRebuildsAndSaysSo)
{
    older::File file([](Tables& t) { DropIndex(t, "Kasa", "qwKasa_RaportNo"); });
    Open(file);
    TReindexForm form;
    EXPECT_EQ(form.windowTitle(), "Indeksowanie baz danych");
    EXPECT_EQ(form.lblStart->text(), "Aby zregenerować indeksy naciśnij przycisk &Wykonaj");
    EXPECT_EQ(form.btnWykonaj->text(), "&Wykonaj");
    EXPECT_TRUE(form.btnWykonaj->isDefault());
    EXPECT_EQ(form.btnZamknij->text(), "&Zamknij");
    EXPECT_EQ(form.findChild<TReindexTables*>("ReindexTables1"), form.ReindexTables1);
    form.show();
    EXPECT_FALSE(form.lblDescription->isVisible());
    EXPECT_FALSE(form.Gauge->isVisible());

    // While it runs: buttons off, the step and the gauge shown, the connection closed.
    QStringList during;
    // Keeps the form's own handler and calls it first, so the label and gauge are already updated
    // when the state is read. Only the first step is recorded.
    const auto shown = form.ReindexTables1->OnChangeProgress;
    form.ReindexTables1->OnChangeProgress = [&] {
        shown();
        if (during.isEmpty())
            during << form.lblDescription->text() << QString::number(form.btnWykonaj->isEnabled())
                   << QString::number(form.btnZamknij->isEnabled()) << QString::number(form.Gauge->isVisible())
                   << QString::number(db::Database::main().isOpen());
    };
    QTest::mouseClick(form.btnWykonaj, Qt::LeftButton);

    // During the run the first step is shown, both buttons are disabled, the gauge is visible and
    // the main connection is closed.
    EXPECT_EQ(during, (QStringList{"FIRMY - Kontrola nagłówka tabeli", "0", "0", "1", "0"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_EQ(boxes.last().text, "Operacja indeksowania baz danych zakończona poprawnie.");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    // The main connection is open again after the run.
    ASSERT_TRUE(db::Database::main().isOpen());
    EXPECT_FALSE(DatabaseNeedsUpdate(db::Database::main()));
    EXPECT_TRUE(form.btnWykonaj->isEnabled());
}

TEST_F(ReindexFormTest, FailureShowsTheErrorsNeverTheSuccessBox)
{
    older::File file;
    Open(file);
    // A second connection on the file makes the rebuild refuse; the box then states that the data
    // were left unchanged.
    auto other = std::make_unique<db::Database>("reindex_other");
    other->open(file.folder());
    TReindexForm form;
    form.show();
    QTest::mouseClick(form.btnWykonaj, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(boxes.last().caption, "Błąd bazy danych");
    EXPECT_TRUE(boxes.last().text.startsWith("Operacja indeksowania baz danych nie powiodła się:\r\rPlik danych jest otwarty"));
    EXPECT_TRUE(boxes.last().text.endsWith("\r\rDane pozostały bez zmian."));
    EXPECT_TRUE(db::Database::main().isOpen());
    EXPECT_FALSE(form.ProgramMustEnd());
}

TEST_F(ReindexFormTest, NormalModeCloseJustCloses)
{
    older::File file;
    Open(file);
    TReindexForm form;
    form.show();
    QTest::mouseClick(form.btnZamknij, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.ProgramMustEnd());
}

// At start-up an older file opens the window in its forced mode.
TEST_F(ReindexFormTest, ForcedModeAtStartUp)
{
    struct Case
    {
        const char* name;
        const char* button;
        older::Alter alter;
        bool terminated;
        ui::MessageBox::Kind kind;
        const char* text;   // start of the one box
    };
    // Each file needs an update at start-up because of its narrower VAT_NIP. The newer one also
    // carries a FIRMY column that the descriptor lacks, so the rebuild refuses it.
    const auto olderFile = [](Tables& t) {
        Field(t, "FIRMY", "VAT_NIP").size = 12;
        older::DropField(t, "Przelew", "DluznikNo");
    };
    const auto newerFile = [](Tables& t) {
        Field(t, "FIRMY", "VAT_NIP").size = 12;
        db::FieldDef extra;
        extra.name = "Kod_KSeF";
        Table(t, "FIRMY").fields << extra;
    };
    const Case cases[] = {
        {"closed", "btnZamknij", olderFile, true, ui::MessageBox::Kind::Warning,
         "Przed uruchomieniem Quillmere konieczne jest wykonanie operacji indeksowania bazy danych. "
         "Program zostanie zamknięty."},
        {"rebuilt", "btnWykonaj", olderFile, false, ui::MessageBox::Kind::Information,
         "Operacja indeksowania baz danych zakończona poprawnie."},
        {"upgrade refused", "btnWykonaj", newerFile, true, ui::MessageBox::Kind::Error,
         "Operacja indeksowania baz danych nie powiodła się:\r\rPlik danych zawiera dane, których ta wersja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(c.alter, NoOperators);
        Open(file);
        mainForm = std::make_unique<TMainForm>();
        mainForm->ShowTipAtStartup = false;
        InstallDatabaseMaintenance(*mainForm);
        EXPECT_TRUE(mainForm->isEntryEnabled("Rebuild"));
        QString title;
        bool forced = false;
        // Runs when the next modal window opens: it records the window's title and mode, then
        // presses the case's button by object name.
        OnNextModal([&](QWidget* w) {
            auto* form = qobject_cast<TReindexForm*>(w);
            ASSERT_NE(form, nullptr);
            title = form->windowTitle();
            forced = form->Forced;
            QTest::mouseClick(form->findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        // Cleared so that only the boxes raised by FirstActivation are counted.
        boxes.clear();
        mainForm->FirstActivation();
        EXPECT_EQ(title, "Indeksowanie baz danych");
        EXPECT_TRUE(forced);
        EXPECT_EQ(mainForm->Terminated(), c.terminated);
        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(boxes.last().kind, c.kind);
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.text))) << boxes.last().text.toStdString();
        if (c.terminated && c.kind == ui::MessageBox::Kind::Error) {
            EXPECT_TRUE(boxes.last().text.endsWith("Dane pozostały bez zmian.\r\rProgram zostanie zamknięty."));
        }
        ASSERT_TRUE(db::Database::main().isOpen());
        // A refused or skipped rebuild leaves the file needing an update; a successful one does
        // not.
        EXPECT_EQ(DatabaseNeedsUpdate(db::Database::main()), c.terminated);
        // TearDown runs only after the loop, so each case cleans up here in the same order before
        // the next file.
        mainForm.reset();
        db::Database::main().closeAll();
        setup.reset();
    }
}

// A customer being typed: the rebuild is refused, the table stays open in its
// insert state and the customer can then be saved.
TEST_F(ReindexFormTest, ARecordBeingEditedIsNeverThrownAway)
{
    older::File file;
    Open(file);
    mainForm = std::make_unique<TMainForm>();
    db::Table customers(QStringLiteral("FIRMY"));
    customers.open();
    // A new customer is left in insert state, not posted.
    customers.append();
    customers.setValue(QStringLiteral("Kod_fi"), 50);
    customers.setValue(QStringLiteral("Symbol"), QStringLiteral("NOWY"));
    customers.setValue(QStringLiteral("Adr_nazwa"), QStringLiteral("Nowy klient"));

    TReindexForm form;
    form.show();
    QTest::mouseClick(form.btnWykonaj, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(boxes.last().text, TReindexForm::EditingText());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnWykonaj->isEnabled());
    ASSERT_TRUE(db::Database::main().isOpen());
    // The refusal must leave the pending record and its typed values untouched.
    ASSERT_TRUE(customers.isEditing());
    EXPECT_EQ(customers.value(QStringLiteral("Adr_nazwa")).toString(), QStringLiteral("Nowy klient"));

    customers.post();
    EXPECT_EQ(maint::value(db::Database::main().handle(), "SELECT Adr_nazwa FROM FIRMY WHERE Kod_fi = 50").toString(),
              QStringLiteral("Nowy klient"));
    customers.close();
    // Once the record is posted and the table closed, the same button succeeds.
    QTest::mouseClick(form.btnWykonaj, Qt::LeftButton);
    EXPECT_EQ(boxes.last().text, TReindexForm::SuccessText());
}

// A rebuild killed while the copy goes into the data file leaves the file as
// it was: the copy is written in one transaction, committed by its last step.
TEST(Rebuild, KillDuringWriteBackLeavesTheFileAsItWas)
{
    struct Case
    {
        const char* name;
        older::Alter alter;
    };
    const Case cases[] = {
        {"file copied whole", {}},
        {"rows copied table by table", [](Tables& t) { DropIndex(t, "Kasa", "qwKasa_RaportNo"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older::File file(c.alter, [](sqlite3* h) {
            older::InsertRows(h);
            BulkRows(h);
        });
        QMap<QString, QStringList> rows;
        {
            maint::Connection conn(file.path(), false);
            rows = older::AllRows(conn.handle());
        }
        const QByteArray before = file.bytes();

        // The rebuild runs in a child process so it can be killed with SIGKILL, which leaves it no
        // chance to clean up, while the parent checks the file afterwards.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            TReindexTables r;
            r.OnWriteBack = [](int done, int total) {
                // Kills the child after at least one write-back step and before the last, when
                // part of the copy is in the data file but not yet committed.
                if (done > 0 && done < total)
                    ::kill(::getpid(), SIGKILL);
            };
            // If Execute returns, the child reports success as 3 and failure as 4 through _exit,
            // which skips atexit handlers and static destructors inherited from the parent. The
            // parent prints that code when no signal ended the child.
            Rebuild(r, file.path());
            ::_exit(r.Succeeded() ? 3 : 4);   // never reached when the write-back took steps
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        {
            // Opening it undoes whatever the killed write left behind.
            maint::Connection conn(file.path(), false);
            EXPECT_EQ(maint::value(conn.handle(), "PRAGMA integrity_check").toString(), "ok");
            EXPECT_EQ(older::AllRows(conn.handle()), rows);
        }
        // Compared after the connection closes; the bytes must equal those taken before the fork.
        EXPECT_EQ(file.bytes(), before);
    }
}

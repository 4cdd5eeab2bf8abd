/*
 * Builds SQLite data files in older shapes for the rebuild tests, and turns files into text that
 * can be compared. A test edits a copy of the descriptor's table definitions through the small
 * editing helpers. File then writes those definitions as DDL in one transaction inside a temporary
 * folder, runs a callback that fills rows through Insert, and leaves the file in WAL mode. The
 * dump functions render structure and ordered rows as string lists, so whole files compare with
 * EXPECT_EQ against a snapshot or against a freshly created data file.
 */
#pragma once
// Data files of older structures, made by DDL from the descriptor's tables as
// a test alters them, with a few rows in the tables the upgrade touches; and
// text dumps of a file's structure and rows to compare files by.
#include "core/maintenance/MaintenanceSql.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace older {

using Tables = QList<db::TableDef>;
using Alter = std::function<void(Tables&)>;

// Names match case-insensitively. A missing table throws, so an alter that names the wrong table
// stops the test instead of silently changing nothing.
inline db::TableDef& Table(Tables& t, const QString& name)
{
    for (db::TableDef& d : t)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    throw std::runtime_error("no such table");
}

inline db::FieldDef& Field(Tables& t, const QString& table, const QString& field)
{
    db::TableDef& d = Table(t, table);
    return d.fields[d.fieldIndex(field)];
}

inline void DropField(Tables& t, const QString& table, const QString& field)
{
    db::TableDef& d = Table(t, table);
    d.fields.removeAt(d.fieldIndex(field));
    // Indexes are walked backwards so that removeAt never shifts an entry not yet checked. Any
    // index with the field among its columns goes, whatever its other columns are.
    for (int i = int(d.indexes.size()) - 1; i >= 0; --i)
        if (d.indexes[i].fields.contains(field, Qt::CaseInsensitive))
            d.indexes.removeAt(i);
}

inline void DropIndex(Tables& t, const QString& table, const QString& index)
{
    db::TableDef& d = Table(t, table);
    // Matches the index name exactly, unlike the case-insensitive table lookup.
    for (int i = 0; i < d.indexes.size(); ++i)
        if (d.indexes[i].name == index)
            d.indexes.removeAt(i);
}

inline void DropTable(Tables& t, const QString& table)
{
    for (int i = 0; i < t.size(); ++i)
        if (t[i].name.compare(table, Qt::CaseInsensitive) == 0)
            t.removeAt(i);
}

// Inserts the values of the columns the table has.
inline void Insert(sqlite3* h, const QString& table, const QVariantMap& values)
{
    // Column names come from the file, not from the descriptor, so a value for a column the
    // altered table lacks is dropped; e.g. VAT_NIP is skipped for a FIRMY without that column.
    QStringList have;
    for (const QVariantList& r : maint::rows(h, QStringLiteral("PRAGMA table_info(%1)").arg(maint::quoted(table))))
        have << r.value(1).toString();
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!have.contains(it.key(), Qt::CaseInsensitive))
            continue;
        cols << maint::quoted(it.key());
        // Placeholders are numbered in the order of binds. QVariantMap iterates its keys sorted,
        // so {Symbol, Kod_fi} become (Kod_fi, Symbol) with ?1, ?2.
        marks << QStringLiteral("?%1").arg(binds.size() + 1);
        binds << it.value();
    }
    maint::rows(h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(maint::quoted(table), cols.join(','), marks.join(',')),
                binds);
}

// A few rows: customers (the last one deleted, so its key must never come
// back), a cash document, transfers, an operator, a document with two lines
// and a stock movement. The second customer's tax number is longer than today's width.
inline void InsertRows(sqlite3* h)
{
    Insert(h, "FIRMY", {{"Kod_fi", 1}, {"Symbol", "ALFA"}, {"Adr_nazwa", "Alfa sp. z o.o."}, {"VAT_NIP", "PL1234567890"}, {"Aktywny", "T"}});
    Insert(h, "FIRMY", {{"Kod_fi", 2}, {"Symbol", "BETA"}, {"Adr_nazwa", "Beta"}, {"VAT_NIP", "1234-5678-9012-3456-789"}, {"Aktywny", "T"}});
    Insert(h, "FIRMY", {{"Kod_fi", 3}, {"Symbol", "ŻUK"}, {"Adr_nazwa", "Żuk i syn"}});
    maint::exec(h, "DELETE FROM FIRMY WHERE Kod_fi = 3");
    Insert(h, "Kasa", {{"Numer", 1}, {"DataWystawienia", "2024-03-01"}, {"KP", "T"}, {"NumerKP", "KP/1/24"},
                       {"NumerStr", "KP/1/24"}, {"Kwota", 100.5}, {"KontrahentNo", 1}});
    Insert(h, "Przelew", {{"PrzelewNo", 1}, {"WierzycielNo", 1}, {"Kwota", 10.0}, {"Tytulem", "Faktura 1"}});
    Insert(h, "Przelew", {{"PrzelewNo", 2}, {"WierzycielNo", 2}, {"Kwota", 20.0}, {"Tytulem", "Faktura 2"}});
    Insert(h, "Operator", {{"UserNo", 1}, {"Nazwisko", "Kowalski"}, {"Imie", "Jan"}, {"Haslo", "abcdefghij"}, {"Aktywny", "T"}});
    Insert(h, "FAKTURA", {{"DocumentNo", 1}, {"Numer", 1}, {"NumerStr", "FV 1/2024"}, {"PlatnikNo", 1},
                          {"OdbiorcaNo", 2}, {"DataWyst", "2024-03-01"}});
    Insert(h, "FAKSPEC", {{"DocumentNo", 1}, {"PozycjaNo", 1}, {"Nazwa", "Śruba M6"}, {"Ilosc", 2.0}, {"Cena", 1.5}});
    Insert(h, "FAKSPEC", {{"DocumentNo", 1}, {"PozycjaNo", 2}, {"Nazwa", "Nakrętka"}, {"Ilosc", 4.0}, {"Cena", 0.25}});
    Insert(h, "MAGRUCH", {{"TowarNo", 1}, {"Data", "2024-03-01"}, {"Pozycja", 1}, {"Ilosc", 2.0}});
}

// A data folder whose file is made from the descriptor's tables as `alter`
// leaves them; `more` runs on the finished file (rows, damage).
class File
{
public:
    explicit File(const Alter& alter = {}, const std::function<void(sqlite3*)>& more = InsertRows)
    {
        // sqlite3_open_v2 creates the file but not its folder, so the folder is made first.
        QDir().mkpath(folder());
        Tables tables = db::Schema::tables();
        if (alter)
            alter(tables);
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Registered on this handle before any DDL, so definitions naming the application's
        // collations can be created.
        db::Database::registerCollations(h);
        // Tables, indexes and the rows added by `more` all go into one transaction.
        maint::exec(h, "BEGIN");
        for (const db::TableDef& t : tables) {
            maint::exec(h, t.createTableSql());
            for (const QString& sql : t.createIndexSql())
                maint::exec(h, sql);
        }
        if (more)
            more(h);
        // The journal mode is switched after COMMIT, because SQLite does not change into WAL
        // inside a transaction. WAL mode is stored in the file, so later connections also open it
        // in WAL.
        maint::exec(h, "COMMIT; PRAGMA journal_mode=WAL");
        sqlite3_close_v2(h);
    }
    // The folder, and with it the file, is removed together with dir_ when the File is destroyed.
    QString folder() const { return QDir(dir_.path()).filePath("dane"); }
    QString path() const { return db::Database::dataFilePath(folder()); }
    // Reads only the main file, not its -wal companion, for byte-for-byte before/after checks.
    QByteArray bytes() const
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir dir_;
};

// Tables, columns, indexes, rules and the autoincrement mark, in a stable text.
inline QStringList StructureDump(sqlite3* h)
{
    QStringList out;
    for (const QVariantList& t : maint::rows(h, "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite%' ORDER BY lower(name)")) {
        const QString q = maint::quoted(t.value(0).toString());
        // AUTOINCREMENT is detected from the table's CREATE text in sqlite_master.
        out << "table " + t.value(0).toString()
                   + (t.value(1).toString().contains("AUTOINCREMENT") ? " autoincrement" : "");
        // table_xinfo row: [1] name, [2] type, [3] notnull, [4] default, [5] primary-key position.
        for (const QVariantList& c : maint::rows(h, "PRAGMA table_xinfo(" + q + ")"))
            out << QStringLiteral("  %1 %2 notnull=%3 default=%4 pk=%5")
                       .arg(c[1].toString(), c[2].toString(), c[3].toString(), c[4].toString(), c[5].toString());
        QStringList indexes;
        // index_list row: [1] name, [2] unique, [3] origin, which is 'c' for CREATE INDEX. Indexes
        // made from PRIMARY KEY or UNIQUE print as 'auto', since their generated names need not
        // match between files.
        for (const QVariantList& i : maint::rows(h, "PRAGMA index_list(" + q + ")")) {
            QStringList cols;
            // In index_xinfo, [5] is 1 for key columns and 0 for the trailing rowid entry, which
            // is left out; [2] is the column name and [4] the collation.
            for (const QVariantList& c : maint::rows(h, "PRAGMA index_xinfo(" + maint::quoted(i[1].toString()) + ")"))
                if (c[5].toInt())
                    cols << c[2].toString() + " " + c[4].toString();
            indexes << QStringLiteral("  index %1 (%2) %3").arg(i[3].toString() == "c" ? i[1].toString() : "auto",
                                                                   cols.join(", "), i[2].toString());
        }
        // Sorted so that the order in which SQLite lists the indexes does not matter.
        indexes.sort();
        out << indexes;
        // foreign_key_list row: [3] from column, [2] parent table, [4] parent column, [5] on
        // update, [6] on delete.
        for (const QVariantList& k : maint::rows(h, "PRAGMA foreign_key_list(" + q + ")"))
            out << QStringLiteral("  rule %1 -> %2(%3) %4 %5")
                       .arg(k[3].toString(), k[2].toString(), k[4].toString(), k[5].toString(), k[6].toString());
    }
    return out;
}

// The rows of a table, ordered, over the given columns (all when empty).
inline QStringList RowsDump(sqlite3* h, const QString& table, QStringList columns = {})
{
    // An empty list means every column of the table, in table order.
    if (columns.isEmpty())
        for (const QVariantList& r : maint::rows(h, "PRAGMA table_info(" + maint::quoted(table) + ")"))
            columns << r.value(1).toString();
    QStringList q;
    for (const QString& c : columns)
        q << maint::quoted(c);
    QStringList out;
    QStringList order;
    // ORDER BY 1, 2, …, n sorts by all listed columns in turn, so rows compare regardless of
    // storage order. E.g. columns {a, b} give SELECT a, b … ORDER BY 1,2 and lines like "a=1;
    // b=x".
    for (int i = 1; i <= columns.size(); ++i)
        order << QString::number(i);
    for (const QVariantList& r : maint::rows(h, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                    .arg(q.join(','), maint::quoted(table), order.join(',')))) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << columns[i] + "=" + (r[i].isNull() ? QStringLiteral("NULL") : r[i].toString());
        out << cells.join("; ");
    }
    return out;
}

inline QStringList Columns(sqlite3* h, const QString& table)
{
    QStringList cols;
    for (const QVariantList& r : maint::rows(h, "PRAGMA table_info(" + maint::quoted(table) + ")"))
        cols << r.value(1).toString();
    return cols;
}

// The rows of every table that has any, each over its own columns.
inline QMap<QString, QStringList> AllRows(sqlite3* h, const QMap<QString, QStringList>& columns = {})
{
    // Only descriptor tables present in the file are dumped. `columns`, usually taken with
    // AllColumns before a rebuild, limits each dump to the columns the table had then, so columns
    // the rebuild adds do not change the result. A table missing from the map dumps all of its
    // columns.
    QMap<QString, QStringList> out;
    for (const db::TableDef& t : db::Schema::tables()) {
        if (maint::value(h, "SELECT count(*) FROM sqlite_master WHERE name = ?1", {t.name}).toInt() == 0)
            continue;
        out.insert(t.name, RowsDump(h, t.name, columns.value(t.name)));
    }
    return out;
}

inline QMap<QString, QStringList> AllColumns(sqlite3* h)
{
    QMap<QString, QStringList> out;
    // A descriptor table absent from the file gets an empty list, which AllRows reads as all
    // columns.
    for (const db::TableDef& t : db::Schema::tables())
        out.insert(t.name, Columns(h, t.name));
    return out;
}

// The structure of a fresh data file, as the data-folder maker makes it.
inline QStringList FreshStructure()
{
    // Locals are destroyed in reverse order, so the connection closes before the temporary folder
    // is removed, and only after the dump has been built.
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("dane");
    db::createDataFile(folder);
    maint::Connection c(db::Database::dataFilePath(folder), false);
    return StructureDump(c.handle());
}

} // namespace older

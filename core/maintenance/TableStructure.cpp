#include "core/maintenance/TableStructure.h"
#include "core/maintenance/TableRebuild.h"

#include "core/maintenance/MaintenanceSql.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

#include <sqlite3.h>

#include <algorithm>

using maint::exec;
using maint::quoted;
using maint::rows;
using maint::value;

namespace {

// One row of table_xinfo: the declared type as the file writes it, the NOT NULL flag, the default
// as stored text (null when there is none), and pk as the 1-based position in the primary key, 0
// when the column is not part of it.
struct FileColumn
{
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
    int pk = 0;
};

// One CREATE INDEX index. Fields and collations run in parallel, one entry per key column. An
// expression column has an empty name, and the BINARY collation is kept as empty so that it equals
// the descriptor's default.
struct FileIndex
{
    QString name;
    QStringList fields;
    QStringList collations;
};

// One row of foreign_key_list. onUpdate and onDelete hold the action words as the engine reports
// them, such as "CASCADE".
struct FileForeignKey
{
    QString masterTable;
    QString field;
    QString masterField;
    QString onUpdate;
    QString onDelete;
};

// One table as the file holds it.
struct FileTable
{
    bool exists = false;
    QString name;   // as the file spells it
    QString sql;
    QList<FileColumn> columns;
    QList<FileIndex> indexes;
    QList<FileForeignKey> foreignKeys;

    // Matches the name case-insensitively. The pointer is into columns, so it stays valid only
    // while this FileTable lives unchanged.
    const FileColumn* column(const QString& n) const
    {
        for (const FileColumn& c : columns)
            if (c.name.compare(n, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

// The engine treats names case-insensitively, so every comparison of names here goes through this.
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Makes spelling differences vanish before types are compared: "varchar (30)" and "VARCHAR(30)"
// both become "VARCHAR(30)".
QString normalType(QString t) { return t.remove(QLatin1Char(' ')).toUpper(); }

// Without such a table it returns exists false and empty lists. The name is looked up with NOCASE,
// and the file's own spelling is kept for the SQL that follows.
FileTable readTable(sqlite3* h, const QString& name)
{
    FileTable t;
    const QList<QVariantList> found = rows(
        h, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
        {name});
    if (found.isEmpty())
        return t;
    t.exists = true;
    t.name = found.first().value(0).toString();
    t.sql = found.first().value(1).toString();
    const QString q = quoted(t.name);
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA table_xinfo(%1)").arg(q))) {
        if (r.value(6).toInt() != 0)
            continue;   // generated columns are none of ours
        t.columns << FileColumn{r.value(1).toString(), r.value(2).toString(), r.value(3).toInt() != 0, r.value(4),
                                r.value(5).toInt()};
    }
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA index_list(%1)").arg(q))) {
        if (r.value(3).toString() != QLatin1String("c"))
            continue;   // key and unique-constraint indexes come with the table
        FileIndex i;
        i.name = r.value(1).toString();
        for (const QVariantList& c : rows(h, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(i.name)))) {
            // A key flag of 0 marks the auxiliary columns the engine appends, such as the rowid.
            // Skipping them keeps the field count equal to the descriptor's.
            if (c.value(5).toInt() == 0)
                continue;
            i.fields << c.value(2).toString();
            const QString coll = c.value(4).toString();
            i.collations << (same(coll, QStringLiteral("BINARY")) ? QString() : coll);
        }
        t.indexes << i;
    }
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(q)))
        t.foreignKeys << FileForeignKey{r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                                        r.value(5).toString(), r.value(6).toString()};
    return t;
}

// What the descriptor expects of a column, in the terms table_xinfo reports.
bool expectedNotNull(const db::TableDef& t, const db::FieldDef& f)
{
    // An autoincrement key is expected without NOT NULL. Any other key field, and any required
    // field, is expected with it.
    return f.type != db::FieldType::AutoInc && (t.isKeyField(f.name) || f.required);
}

QString expectedDefault(const db::FieldDef& f)
{
    // Empty both for no default and for a default whose text is empty, which is why planTable also
    // compares whether each side is null.
    return f.defaultValue.isNull() ? QString() : f.defaultValue.toString();
}

// Puts the descriptor's side in the same form as the file's, for example "INTEGER NOT NULL DEFAULT
// 0", so the message shows the two side by side.
QString describe(const db::TableDef& t, const db::FieldDef& f)
{
    QString s = f.sqlType();
    if (expectedNotNull(t, f))
        s += QStringLiteral(" NOT NULL");
    if (!f.defaultValue.isNull())
        s += QStringLiteral(" DEFAULT ") + expectedDefault(f);
    return s;
}

QString describe(const FileColumn& c)
{
    QString s = c.type;
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isNull())
        s += QStringLiteral(" DEFAULT ") + c.defaultValue.toString();
    return s;
}

// Order matters: a descriptor index on (Name, Date) does not match a file index on (Date, Name). A
// collation missing from either list reads as empty, the same as BINARY.
bool indexMatches(const db::IndexDef& want, const FileIndex& have)
{
    if (want.fields.size() != have.fields.size())
        return false;
    for (int i = 0; i < want.fields.size(); ++i) {
        // The file names no column for an expression; its collation still has to agree.
        const bool nameOk = want.isExpression(i) ? have.fields[i].isEmpty() : same(want.fields[i], have.fields[i]);
        if (!nameOk || !same(want.collations.value(i), have.collations.value(i)))
            return false;
    }
    return true;
}

// Whatever the descriptor says, the file's rule must cascade on update and restrict on delete. Any
// other action counts as a difference.
bool foreignKeyMatches(const db::ForeignKeyDef& want, const FileForeignKey& have)
{
    return same(want.field, have.field) && same(want.masterTable, have.masterTable)
        && same(want.masterField, have.masterField) && same(have.onUpdate, QStringLiteral("CASCADE"))
        && same(have.onDelete, QStringLiteral("RESTRICT"));
}

// A column ALTER TABLE ... ADD COLUMN can add as the descriptor defines it.
bool addable(const db::TableDef& t, const db::FieldDef& f)
{
    // ALTER TABLE cannot add a key column, and a NOT NULL column needs a non-null default.
    // Autoincrement keys and fields carrying a foreign key are also left to a full rebuild.
    return f.type != db::FieldType::AutoInc && !t.isKeyField(f.name) && !t.foreignKeyOn(f.name)
        && (!f.required || !f.defaultValue.isNull());
}

// What one table needs.
struct TablePlan
{
    // A table needs work whenever differences is non-empty. makeIndexes is used only when no
    // rebuild is chosen, because a rebuild remakes every index.
    const db::TableDef* def = nullptr;
    FileTable file;
    QStringList unknown;                     // columns the descriptor does not know
    QList<const db::FieldDef*> addColumns;   // at the end, by ALTER TABLE
    QString rebuildField;                    // first field whose change needs the table rebuilt
    QList<const db::IndexDef*> makeIndexes;
    QStringList differences;

    bool needsWork() const { return !differences.isEmpty(); }
};

// Fills differences in a fixed order: field definitions, the autoincrement keyword, foreign keys
// both ways, missing fields or field order, then indexes. A missing table gives a single message
// and nothing else.
TablePlan planTable(sqlite3* h, const db::TableDef& def)
{
    TablePlan p;
    p.def = &def;
    p.file = readTable(h, def.name);
    if (!p.file.exists) {
        p.differences << QStringLiteral("Brak tabeli %1.").arg(def.name);
        return p;
    }
    const FileTable& file = p.file;
    QStringList known;   // the file's columns the descriptor knows, in the file's order
    for (const FileColumn& c : file.columns) {
        if (def.field(c.name))
            known << c.name;
        else
            p.unknown << c.name;
    }
    // The known columns must be a prefix of the descriptor's fields. A file with (Id, Name)
    // against a descriptor with (Id, Name, Date) is in order, so Date can be appended. A file with
    // (Name, Id) is not in order, and neither is a file with (Id, Name) against (Id, X, Name).
    // Unknown columns are left out of this check.
    bool inOrder = known.size() <= def.fields.size();
    for (int i = 0; inOrder && i < known.size(); ++i)
        inOrder = same(known[i], def.fields[i].name);

    // Only the first field asking for a rebuild is kept, since one rebuild fixes the whole table.
    // Every later reason is still added as a message.
    auto rebuildFor = [&p](const QString& field, const QString& why) {
        if (p.rebuildField.isEmpty())
            p.rebuildField = field;
        p.differences << why;
    };
    QList<const db::FieldDef*> missing;
    for (const db::FieldDef& f : def.fields) {
        const FileColumn* c = file.column(f.name);
        if (!c) {
            missing << &f;
            continue;
        }
        // indexOf gives -1 for a field outside the key, so pk becomes 0, the same value
        // table_xinfo reports for such a column.
        const int pk = int(def.primaryKey.indexOf(f.name)) + 1;
        if (normalType(c->type) != normalType(f.sqlType()) || c->notNull != expectedNotNull(def, f)
            || c->defaultValue.toString() != expectedDefault(f) || c->defaultValue.isNull() != f.defaultValue.isNull()
            || c->pk != pk)
            rebuildFor(f.name, QStringLiteral("Tabela %1: pole %2 jest typu %3 zamiast %4.")
                                   .arg(def.name, f.name, describe(*c), describe(def, f)));
    }
    const QString autoInc = def.autoIncField();
    // Whether AUTOINCREMENT was declared shows only in the stored CREATE TABLE text. Without it
    // the engine can give out a deleted largest key again.
    if (!autoInc.isEmpty() && !file.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
        rebuildFor(autoInc, QStringLiteral("Tabela %1: klucz %2 może być użyty ponownie.").arg(def.name, autoInc));
    for (const db::ForeignKeyDef& k : def.foreignKeys) {
        const bool found = std::any_of(file.foreignKeys.begin(), file.foreignKeys.end(),
                                       [&k](const FileForeignKey& f) { return foreignKeyMatches(k, f); });
        if (!found)
            rebuildFor(k.field, QStringLiteral("Tabela %1: brak reguły integralności %2.").arg(def.name, k.name));
    }
    // The reverse check: a rule the descriptor does not have, or one that differs, also forces a
    // rebuild. When the descriptor has no rule on that field, the table's first field is named as
    // the one to rebuild.
    for (const FileForeignKey& f : file.foreignKeys) {
        const db::ForeignKeyDef* k = def.foreignKeyOn(f.field);
        if (!k || !foreignKeyMatches(*k, f))
            rebuildFor(k ? k->field : def.fields.first().name,
                       QStringLiteral("Tabela %1: reguła integralności na polu %2 różni się od wzorca.").arg(def.name, f.field));
    }
    // Missing fields are appended only when the file is in order and every one of them can be
    // added. Appending then keeps the descriptor's order. Otherwise the table is rebuilt from the
    // first missing field, unless an earlier check already chose a field.
    if (!missing.isEmpty()) {
        for (const db::FieldDef* f : missing)
            p.differences << QStringLiteral("Tabela %1: brak pola %2.").arg(def.name, f->name);
        const bool allAddable = std::all_of(missing.begin(), missing.end(),
                                            [&def](const db::FieldDef* f) { return addable(def, *f); });
        if (inOrder && allAddable)
            p.addColumns = missing;
        else if (p.rebuildField.isEmpty())
            p.rebuildField = missing.first()->name;
    } else if (!inOrder) {
        rebuildFor(def.fields.first().name, QStringLiteral("Tabela %1: pola są w innej kolejności.").arg(def.name));
    }
    // Indexes are matched by name. One that is absent, or defined differently, is listed to be
    // made again.
    for (const db::IndexDef& i : def.indexes) {
        const auto it = std::find_if(file.indexes.begin(), file.indexes.end(),
                                     [&i](const FileIndex& f) { return same(f.name, i.name); });
        if (it == file.indexes.end() || !indexMatches(i, *it)) {
            p.makeIndexes << &i;
            p.differences << QStringLiteral("Tabela %1: brak indeksu %2.").arg(def.name, i.name);
        }
    }
    return p;
}

// One plan per descriptor table, in the descriptor's order.
QList<TablePlan> planAll(sqlite3* h)
{
    QList<TablePlan> plans;
    for (const db::TableDef& t : db::Schema::tables())
        plans << planTable(h, t);
    return plans;
}

// Copies the table definition with only this index, so that createIndexSql yields exactly the one
// statement for it.
void makeIndex(sqlite3* h, const db::TableDef& t, const db::IndexDef& index)
{
    // An older index of the same name (on other fields, or on another table) goes first.
    exec(h, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(index.name)));
    db::TableDef one = t;
    one.indexes = {index};
    exec(h, one.createIndexSql().first());
}

// Runs before anything is written, so a refusal leaves the file unchanged.
void refuseUnknown(sqlite3* h, bool tablesToo)
{
    const QStringList unknown = UnknownStructure(h, tablesToo);
    if (!unknown.isEmpty())
        throw db::DbError(UnknownStructureText(unknown));
}

} // namespace

// ---------------------------------------------------------------------------

QStringList StructureDifferences(sqlite3* h)
{
    // Empty when the file already matches the descriptor.
    QStringList all;
    for (const TablePlan& p : planAll(h))
        all << p.differences;
    return all;
}

// Stops at the first table that needs work.
bool DatabaseNeedsUpdate(sqlite3* h)
{
    for (const db::TableDef& t : db::Schema::tables())
        if (planTable(h, t).needsWork())
            return true;
    return false;
}

bool DatabaseNeedsUpdate(db::Database& database) { return DatabaseNeedsUpdate(database.handle()); }

bool DatabaseNeedsUpdate(const QString& dataFilePath)
{
    maint::Connection c(dataFilePath, false);
    return DatabaseNeedsUpdate(c.handle());
}

// The underscore is a LIKE wildcard, so it is escaped to leave out only the engine's own sqlite_
// tables. Columns of descriptor tables are always checked; tables are checked only when tablesToo
// is set. A table missing from the file adds nothing.
QStringList UnknownStructure(sqlite3* h, bool tablesToo)
{
    QStringList unknown;
    if (tablesToo) {
        for (const QVariantList& r : rows(h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
            if (!db::Schema::table(r.value(0).toString()))
                unknown << QStringLiteral("tabela %1").arg(r.value(0).toString());
    }
    for (const db::TableDef& t : db::Schema::tables()) {
        const FileTable file = readTable(h, t.name);
        for (const FileColumn& c : file.columns)
            if (!t.field(c.name))
                unknown << QStringLiteral("pole %1 w tabeli %2").arg(c.name, t.name);
    }
    return unknown;
}

// Lists the file's triggers and views with Polish words, in type and name order.
QStringList ForeignSchemaObjects(sqlite3* h)
{
    QStringList found;
    for (const QVariantList& r : rows(h, QStringLiteral("SELECT type, name FROM sqlite_master "
                                                        "WHERE type IN ('trigger', 'view') ORDER BY type, name")))
        found << (r.value(0).toString() == QLatin1String("trigger") ? QStringLiteral("wyzwalacz %1")
                                                                     : QStringLiteral("widok %1"))
                     .arg(r.value(1).toString());
    return found;
}

// Names the unknown items joined by ", " with \r line breaks, and says the structure will not be
// changed.
QString UnknownStructureText(const QStringList& unknown)
{
    return QStringLiteral("Plik danych zawiera dane, których ta wersja programu nie zna "
                          "(zapisała go zapewne nowsza wersja programu):\r")
        + unknown.join(QStringLiteral(", "))
        + QStringLiteral(".\r\rAby ich nie utracić, struktura tabel nie zostanie zmieniona. "
                         "Użyj nowszej wersji programu.");
}

// Only unknown columns refuse the upgrade; tables outside the descriptor are tolerated. When no
// plan needs work, no transaction is opened. The plans are read once before any change and are not
// read again.
void UpdateDatabase(sqlite3* h)
{
    refuseUnknown(h, false);
    const QList<TablePlan> plans = planAll(h);
    if (std::none_of(plans.begin(), plans.end(), [](const TablePlan& p) { return p.needsWork(); }))
        return;
    // The work always returns true. A failure shows up as a thrown db::DbError, which rolls back
    // everything done so far.
    maint::inUpgradeTransaction(h, [&] {
        for (const TablePlan& p : plans) {
            const db::TableDef& t = *p.def;
            if (!p.file.exists) {
                exec(h, t.createTableSql());
                for (const db::IndexDef& i : t.indexes)
                    makeIndex(h, t, i);
                continue;
            }
            // Appended columns go in first. A table that also needs a rebuild is then rebuilt with
            // them in place.
            for (const db::FieldDef* f : p.addColumns)
                exec(h, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(p.file.name), t.columnSql(*f)));
            if (!p.rebuildField.isEmpty()) {
                const db::FieldDef* f = t.field(p.rebuildField);
                TFieldChange change;
                // Passing the descriptor's own type and size, with no new name, rebuilds the table
                // exactly to the descriptor.
                change.Type = f->type;
                change.Size = f->size;
                // Inside this transaction RestructureField only runs its work, so a false result
                // is turned into a throw here to make the outer transaction roll back.
                if (!ChangeField(h, t.name, f->name, change))
                    throw db::DbError(QStringLiteral("Nie udało się zmienić struktury tabeli %1.").arg(t.name));
                continue;   // the rebuilt table has every index
            }
            for (const db::IndexDef* i : p.makeIndexes)
                makeIndex(h, t, *i);
        }
        return true;
    });
}

void UpdateDatabase(db::Database& database) { UpdateDatabase(database.handle()); }

void UpdateDatabase(const QString& dataFilePath)
{
    maint::Connection c(dataFilePath, false);
    UpdateDatabase(c.handle());
}

// Reads the file's table before any change. It throws when the table is absent from the file or
// the field is absent from the descriptor.
bool RestructureField(sqlite3* h, const QString& table, const QString& field, const TFieldChange& change)
{
    const db::TableDef& base = db::Schema::require(table);
    const FileTable file = readTable(h, base.name);
    if (!file.exists)
        throw db::DbError(QStringLiteral("W pliku danych brak tabeli %1.").arg(base.name));
    const int at = base.fieldIndex(field);
    if (at < 0)
        throw db::DbError(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(base.name, field));
    // The copy moves only columns the descriptor knows, so a file with other columns is refused
    // rather than losing them.
    refuseUnknown(h, false);

    db::TableDef target = base;
    db::FieldDef& f = target.fields[at];
    const QString oldName = f.name;
    // A new name replaces the old one case-insensitively in the key, in every index and in every
    // foreign key, so the rebuilt table stays consistent.
    if (!change.NewName.isEmpty() && change.NewName != f.name) {
        auto rename = [&](QString& n) {
            if (same(n, oldName))
                n = change.NewName;
        };
        for (QString& k : target.primaryKey)
            rename(k);
        for (db::IndexDef& i : target.indexes)
            for (QString& n : i.fields)
                rename(n);
        for (db::ForeignKeyDef& k : target.foreignKeys)
            rename(k.field);
        f.name = change.NewName;
    }
    if (change.Type)
        f.type = *change.Type;
    // A Size of 0 keeps the descriptor's size.
    if (change.Size > 0)
        f.size = change.Size;

    // Rows go over by column name; a column the file lacks takes its default.
    QStringList to, from;
    // The changed field is read from its old name, for example Nazwa into Name. A field the file
    // lacks is left out of both lists and takes its default in the new table.
    for (int i = 0; i < target.fields.size(); ++i) {
        const QString source = i == at ? oldName : target.fields[i].name;
        if (const FileColumn* c = file.column(source)) {
            to << quoted(target.fields[i].name);
            from << CopyExpression(target.fields[i], c->name);
        }
    }
    // Any leftover table of this name is dropped before it is made again.
    const QString temp = QStringLiteral("qw_new_") + target.name;
    return maint::inUpgradeTransaction(h, [&] {
        // The counter is read before the old table is dropped, because dropping a table also
        // removes its sqlite_sequence row.
        const qlonglong sequence = StoredSequence(h, QStringLiteral("main"), file.name);
        const qlonglong before = value(h, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(file.name))).toLongLong();
        exec(h, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(temp)));
        exec(h, target.createTableSql({}, temp));
        exec(h, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                    .arg(quoted(temp), to.join(QLatin1Char(',')), from.join(QLatin1Char(',')), quoted(file.name)));
        exec(h, QStringLiteral("DROP TABLE %1").arg(quoted(file.name)));
        // The rename gives the table the descriptor's spelling, whatever the file's spelling was.
        exec(h, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(target.name)));
        for (const db::IndexDef& i : target.indexes)
            makeIndex(h, target, i);
        KeepSequence(h, QStringLiteral("main"), target, sequence);
        const qlonglong after = value(h, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(target.name))).toLongLong();
        const bool orphans = !rows(h, QStringLiteral("PRAGMA foreign_key_check(%1)").arg(quoted(target.name))).isEmpty();
        // False when rows were lost or left orphaned. The own transaction then rolls back; inside
        // an outer one the caller decides.
        return after == before && !orphans;
    });
}

// Shows the same box on a throw, then rethrows, or on a false result, then returns it.
bool ChangeField(sqlite3* h, const QString& table, const QString& field, const TFieldChange& change)
{
    bool ok = false;
    auto report = [&] {
        ui::MessageBox::error(QStringLiteral("Error on change field:")
                              + QStringLiteral("\r\nTable: '%1'\r\nFieldName: '%2'").arg(table, field));
    };
    try {
        ok = RestructureField(h, table, field, change);
    } catch (...) {
        report();
        throw;
    }
    if (!ok)
        report();
    return ok;
}

bool UpgradeTransferTable(db::Database& database)
{
    sqlite3* h = database.handle();
    const FileTable file = readTable(h, QStringLiteral("Przelew"));
    // False, with nothing written, when the table is absent or already has the column.
    if (!file.exists || file.column(QStringLiteral("DluznikNo")))
        return false;
    const db::TableDef& t = db::Schema::require(QStringLiteral("Przelew"));
    // The default gives every existing row 0.
    return maint::inUpgradeTransaction(h, [&] {
        exec(h, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(quoted(file.name), t.columnSql(*t.field(QStringLiteral("DluznikNo")))));
        return true;
    });
}

QString UpgradeTablesErrorText(const QString& reason)
{
    return QStringLiteral("Błąd podczas wykonywania restrukturyzacji tabeli:\r\n\r\n") + reason
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Proszę skontaktować się z producentem programu.")
        + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Aby zapobiec uszkodzeniu bazy danych należy używać poprzedniej wersji programu,")
        + QStringLiteral("\r\n") + QStringLiteral("oznaczonego wersją co najwyżej 2.0.17.1.");
}

// True whenever no exception came out, whether or not a column was added. Exceptions of other
// kinds are not caught here.
bool RunUpgradeTables(db::Database& database, QWidget* parent)
{
    QString reason;
    try {
        UpgradeTransferTable(database);
        return true;
    } catch (const db::DbError& e) {
        reason = e.message();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    ui::MessageBox::error(UpgradeTablesErrorText(reason), ui::MessageBox::Button::Ok, QString(), parent);
    return false;
}

// For a required field with default 0 this gives coalesce("Kwota", 0). The default text goes into
// the SQL as it stands.
QString CopyExpression(const db::FieldDef& field, const QString& sourceColumn)
{
    if (field.required && !field.defaultValue.isNull())
        return QStringLiteral("coalesce(%1, %2)").arg(quoted(sourceColumn), field.defaultValue.toString());
    return quoted(sourceColumn);
}

qlonglong StoredSequence(sqlite3* h, const QString& schema, const QString& table)
{
    const QString s = quoted(schema);
    // sqlite_sequence exists only after a table with AUTOINCREMENT has been made in that schema,
    // so its absence means 0.
    if (value(h, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'").arg(s)).toInt() == 0)
        return 0;
    return value(h, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?1 COLLATE NOCASE").arg(s), {table})
        .toLongLong();
}

// With an old counter of 120 and a largest key of 97, the counter stays 120. An empty table with
// no counter gives 0, and nothing is written.
void KeepSequence(sqlite3* h, const QString& schema, const db::TableDef& table, qlonglong oldSequence)
{
    const QString key = table.autoIncField();
    if (key.isEmpty())
        return;
    const QString s = quoted(schema);
    const qlonglong largest =
        value(h, QStringLiteral("SELECT max(%1) FROM %2.%3").arg(quoted(key), s, quoted(table.name))).toLongLong();
    const qlonglong keep = std::max(oldSequence, largest);
    if (keep <= 0)
        return;
    rows(h, QStringLiteral("UPDATE %1.sqlite_sequence SET seq = ?1 WHERE name = ?2 COLLATE NOCASE").arg(s),
         {keep, table.name});
    // sqlite3_changes counts the rows of the last statement on this connection. Zero means the
    // table had no counter row yet, so one is inserted. Both statements bind ?1 to the value and
    // ?2 to the name.
    if (sqlite3_changes(h) == 0)
        rows(h, QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (?2, ?1)").arg(s), {keep, table.name});
}

#pragma once
// The structure of the data file, held once: every table with its fields in
// physical order, keys, indexes, checks and referential rules. The DDL, the
// data-folder maker, the structure check, the rebuild and the data-set layer
// (field widths, defaults, references) all read it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// Field types by the letters of the original table format.
enum class FieldType {
    Alpha,      // A n: text of at most n characters -> VARCHAR(n)
    Number,     // N: 8-byte float                -> REAL
    Money,      // $: 8-byte float shown as money -> REAL
    Short,      // S: 16-bit integer              -> INTEGER
    Long,       // I: 32-bit integer              -> INTEGER
    AutoInc,    // +: assigned on insert           -> INTEGER PRIMARY KEY AUTOINCREMENT
    Date,       // D: text YYYY-MM-DD             -> DATE
    Timestamp,  // date and time, text YYYY-MM-DD HH:MM:SS -> TIMESTAMP
    Logical,    // L: 0/1                         -> INTEGER
    Memo,       // M n                            -> TEXT
    FmtMemo,    // F n                            -> TEXT
    Graphic     // G n: complete PNG/JPEG file    -> BLOB
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Long;
    int size = 0;              // width for Alpha; bytes kept in the record for M/F/G; 0 otherwise
    bool required = false;     // NOT NULL beyond the key columns (validity check)
    QVariant defaultValue;     // schema default for new rows (null = none)

    QString typeLetter() const;     // "A", "N", "$", "S", "I", "+", "D", "@" (timestamp), "L", "M", "F", "G"
    QString sqlType() const;        // declared SQL type, e.g. "VARCHAR(30)"
    bool isText() const;            // Alpha, Memo, FmtMemo
    bool isInteger() const;         // Short, Long, AutoInc, Logical
    bool isFloat() const;           // Number, Money
};

struct IndexDef {
    QString name;              // SQLite index name (global in the file)
    QStringList fields;        // a field name, or an SQL expression over fields (see trimmedExpression)
    QStringList collations;    // per field: "" (binary), "PL" or "PLNOCASE"
    bool ours = false;         // added for this program's queries, not one of the original indexes
    QString note;              // why it exists / renamed from
    bool caseInsensitive() const;
    bool isExpression(int column) const;   // the column is an expression, not a field name
};

// A text field with blanks, tabs and line ends cut at both ends, written the
// one way an index on it and the queries it serves must both spell it.
QString trimmedExpression(const QString& field);

struct ForeignKeyDef {
    QString name;              // rule name, written as CONSTRAINT name in the DDL
    QString field;             // dependent field
    QString masterTable;
    QString masterField;       // the master's primary key (its first field)
    // Always ON UPDATE CASCADE ON DELETE RESTRICT.
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QStringList primaryKey;
    QList<IndexDef> indexes;       // secondary indexes, original ones first, then ours
    QList<ForeignKeyDef> foreignKeys;

    int fieldIndex(const QString& fieldName) const;          // case-insensitive, -1 when unknown
    const FieldDef* field(const QString& fieldName) const;   // case-insensitive, nullptr when unknown
    const IndexDef* index(const QString& indexName) const;   // case-insensitive, nullptr when unknown
    const ForeignKeyDef* foreignKeyOn(const QString& fieldName) const; // nullptr when the field refers to nothing
    bool isKeyField(const QString& fieldName) const;
    QString autoIncField() const;                            // "" when none
    bool rowidKey() const;                                   // single integer key (alias of the rowid)
    QStringList fieldNames() const;

    // One column's definition as CREATE TABLE and ALTER TABLE ... ADD COLUMN write it.
    QString columnSql(const FieldDef& field) const;
    // CREATE TABLE ...; `schema` names an attached database, `asName` another
    // table name (a copy being built); empty keeps the plain name.
    QString createTableSql(const QString& schema = {}, const QString& asName = {}) const;
    // CREATE INDEX ... for every secondary index (in `schema` when given).
    QStringList createIndexSql(const QString& schema = {}) const;
};

class Schema {
public:
    // The 21 tables in the order the rebuild treats them.
    static const QList<TableDef>& tables();
    // Case-insensitive lookup ("Firmy", "FIRMY", "firmy.db" and "Firmy.DB" all name FIRMY); nullptr when unknown.
    static const TableDef* table(const QString& name);
    // Like table() but throws DbError naming the table when it is unknown.
    static const TableDef& require(const QString& name);
    // The name as the descriptor spells it ("firmy" -> "FIRMY"); throws DbError when unknown.
    static QString canonicalTable(const QString& name);
    // The field name as the descriptor spells it; throws DbError when the table or field is unknown.
    static QString canonicalField(const QString& table, const QString& field);
    // Every statement that creates the schema, tables first, then indexes.
    static QStringList ddl();
};

// Creates `folder` (when missing) and in it a new data file with every table
// and the rows an installation ships (currency 1 "PLN" "Polski złoty" and its
// rate table 1). Refuses (DbError) when the data file already exists.
void createDataFile(const QString& folder);

// A reference value for raw-SQL writers: 0 means "no reference" and is stored as NULL.
QVariant refOrNull(int key);

} // namespace db

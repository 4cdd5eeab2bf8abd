/*
 * Defines the application's table layout as data and turns it into SQLite DDL. The builders in the
 * anonymous namespace fill FieldDef, IndexDef and ForeignKeyDef values, and buildTables() uses
 * them to list every table once; Schema::tables() builds that list on first use and keeps it for
 * the program's lifetime. TableDef methods look up fields, keys and indexes case-insensitively and
 * emit CREATE TABLE and CREATE INDEX text. Schema::table() and require() resolve a table name,
 * also given as a file name, to its definition. ddl() concatenates the whole script, all tables
 * before all indexes.
 */
#include "platform/db/Schema.h"

#include "platform/db/Database.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace db {

namespace {

// Common builder behind the one-letter helpers below: copies the name as UTF-8 and leaves size 0
// unless given. The other FieldDef members keep their defaults, so required and defaultValue are
// set afterwards where needed, as for DluznikNo of Przelew.
FieldDef f(const char* name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.size = size;
    return d;
}
// Each helper only picks the FieldType; only the Alpha, Memo, FmtMemo and Graphic helpers take a
// size, and sqlType() uses the size only for Alpha.
FieldDef A(const char* n, int size) { return f(n, FieldType::Alpha, size); }
FieldDef N(const char* n) { return f(n, FieldType::Number); }
FieldDef M$(const char* n) { return f(n, FieldType::Money); }
FieldDef S(const char* n) { return f(n, FieldType::Short); }
FieldDef I(const char* n) { return f(n, FieldType::Long); }
FieldDef Inc(const char* n) { return f(n, FieldType::AutoInc); }
FieldDef D(const char* n) { return f(n, FieldType::Date); }
FieldDef TS(const char* n) { return f(n, FieldType::Timestamp); }
FieldDef L(const char* n) { return f(n, FieldType::Logical); }
FieldDef Memo(const char* n, int size) { return f(n, FieldType::Memo, size); }
FieldDef Fmt(const char* n, int size) { return f(n, FieldType::FmtMemo, size); }
FieldDef G(const char* n, int size) { return f(n, FieldType::Graphic, size); }

// Pads the collation list with empty strings up to the number of fields, so collations[c] exists
// for every column; an empty entry means createIndexSql() writes no COLLATE. For example fields
// {"OdbiorcaNo"} with no collations gives {""}.
IndexDef idx(const char* name, QStringList fields, QStringList coll = {}, bool ours = false, const char* note = "")
{
    IndexDef i;
    i.name = QString::fromUtf8(name);
    i.fields = fields;
    while (coll.size() < fields.size())
        coll << QString();
    i.collations = coll;
    i.ours = ours;
    i.note = QString::fromUtf8(note);
    return i;
}
// Marks the index as ours with a description. The note comes before the collations here, unlike
// idx(), so calls pass the note third.
IndexDef our(const char* name, QStringList fields, const char* note, QStringList coll = {})
{
    return idx(name, fields, coll, true, note);
}
// The braced list fills ForeignKeyDef in its member order: constraint name, detail field, master
// table, master field.
ForeignKeyDef fk(const char* name, const char* field, const char* master, const char* masterField)
{
    return {QString::fromUtf8(name), QString::fromUtf8(field), QString::fromUtf8(master), QString::fromUtf8(masterField)};
}

// Wraps an identifier in double quotes so SQL keeps mixed-case names like "Kod_fi" as written.
QString quoted(const QString& id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

} // namespace

// Builds an SQL expression that strips spaces, tabs, line feeds and carriage returns from both
// ends of the column. It is used as an index column; since it is not a bare word,
// IndexDef::isExpression() reports it and createIndexSql() writes it unquoted.
QString trimmedExpression(const QString& field)
{
    return QStringLiteral("trim(%1, ' ' || char(9) || char(10) || char(13))").arg(quoted(field));
}

namespace {

// One block per table; the list keeps each master table ahead of the tables whose foreign keys
// reference it, so ddl() creates masters first. A table with a single integer key gets it as an
// inline rowid key, a composite key becomes a table-level PRIMARY KEY.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    {
        TableDef d;
        d.name = "FIRMY";
        d.fields = {Inc("Kod_fi"), A("Symbol", 30), A("Adr_nazwa", 100), A("Adr_kod", 6), A("Adr_poczta", 54),
                    A("Adr_prefix", 3), A("Adr_ulica", 60), A("Adr_skrytka", 5), A("Kontakt_telk", 10),
                    A("Kontakt_tel1", 15), A("Kontakt_tel2", 15), A("Kontakt_tel3", 15), A("Kontakt_fax", 15),
                    A("Kontakt_tlx", 15), A("Kontakt_osoba", 30), L("VAT_status"), A("VAT_NIP", 16),
                    A("VAT_Regon", 10), A("VAT_upowaz", 30), A("Bank_nazwa", 40), A("Bank_konto", 40), N("Rabat"),
                    L("Blokada"), A("User_1", 20), A("User_2", 20), Memo("Info", 30), A("Kontakt_email", 40),
                    A("Aktywny", 1), A("Dostawca", 1), A("Odbiorca", 1), I("Kod_fk")};
        // Kod_fi is AutoInc, so columnSql() writes it as PRIMARY KEY AUTOINCREMENT and
        // createTableSql() adds no separate key clause.
        d.primaryKey = {"Kod_fi"};
        d.indexes = {idx("UCSymbol", {"Symbol"}, {"PLNOCASE"}), idx("VAT_NIP", {"VAT_NIP"}),
                     our("qwFIRMY_Adr_nazwa", {"Adr_nazwa"}, "customer list by name", {"PLNOCASE"})};
        t << d;
    }
    {
        TableDef d;
        d.name = "FirmyZnacz";
        d.fields = {I("OperatorNo"), I("Kod_Fi")};
        // Two key fields make rowidKey() false, so the table gets a trailing PRIMARY KEY
        // ("OperatorNo", "Kod_Fi") and both columns NOT NULL.
        d.primaryKey = {"OperatorNo", "Kod_Fi"};
        t << d;
    }
    {
        TableDef d;
        d.name = "FAKTURA";
        d.fields = {Inc("DocumentNo"), N("Numer"), A("NumerStr", 20), I("PlatnikNo"), I("OdbiorcaNo"),
                    A("WystBankNazwa", 40), A("WystRachunek", 50), D("DataWyst"), D("DataSprz"), D("PlatnoscData"),
                    S("PlatnoscDni"), S("PlatnoscForma"), L("PlatnoscOdWyst"), A("ZamowienieZnak", 30),
                    D("ZamowienieData"), D("ZaliczkaData"), M$("ZaliczkaKwota"), D("ZaplataData"), M$("ZaplataKwota"),
                    L("ZaplataCalosc"), A("Waluta", 4), L("ProForma"), L("VAT"), L("Korekta"), L("UserType"),
                    I("KorektaNo"), I("OperatorNo"), L("CenyNetto"), L("RabatOdCeny"), M$("TotalNetto"),
                    M$("TotalVAT"), M$("TotalBrutto"), A("User_1", 99), A("User_2", 99), A("User_3", 99),
                    A("User_4", 99), A("User_5", 99), Memo("Info", 30), I("WalutaTabelaNo"), D("WalutaTabelaData"),
                    I("NumerStylNo"), I("NumerYear"), I("NumerMonth")};
        d.primaryKey = {"DocumentNo"};
        d.indexes = {idx("OdbiorcaNo", {"OdbiorcaNo"}), idx("PlatnikNo", {"PlatnikNo"}), idx("Numer", {"Numer"}),
                     our("qwFAKTURA_DataWyst", {"DataWyst", "Numer"}, "document lists and registers by issue date"),
                     our("qwFAKTURA_NumerStyl", {"NumerStylNo", "NumerYear", "NumerMonth", "Numer"},
                         "documents of a numbering series and period"),
                     our("qwFAKTURA_KorektaNo", {"KorektaNo"}, "corrections of a document"),
                     our("qwFAKTURA_SeriesDate", {"NumerStylNo", "DataWyst", "Numer"}, "document list of one series in date order")};
        // Each constraint is written with ON UPDATE CASCADE ON DELETE RESTRICT, so a FIRMY row
        // cannot be deleted while an invoice points to it.
        d.foreignKeys = {fk("PlatnikNO", "PlatnikNo", "FIRMY", "Kod_fi"),
                         fk("OdbiorcaNO", "OdbiorcaNo", "FIRMY", "Kod_fi")};
        t << d;
    }
    {
        TableDef d;
        d.name = "FAKSPEC";
        d.fields = {I("DocumentNo"), I("PozycjaNo"), L("CzyVAT"), A("Indeks", 10), A("SWW", 20), A("Symbol", 30),
                    A("jm", 8), M$("Cena"), N("Ilosc"), N("Rabat"), A("VATst", 4), N("Netto"), N("VAT"),
                    Memo("Nazwa", 30)};
        d.primaryKey = {"DocumentNo", "PozycjaNo"};
        d.foreignKeys = {fk("DocumentNO", "DocumentNo", "FAKTURA", "DocumentNo")};
        t << d;
    }
    {
        TableDef d;
        d.name = "FakturaZnacz";
        d.fields = {I("OperatorNo"), I("DocumentNo")};
        d.primaryKey = {"OperatorNo", "DocumentNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "Kasa";
        d.fields = {I("Numer"), D("DataWystawienia"), A("Sporzadzil", 30), A("KP", 1), A("NumerKP", 10),
                    A("NumerKW", 10), A("NumerStr", 30), M$("Kwota"), I("KontrahentNo"), I("RaportNo"),
                    I("RaportPozNo"), I("NumerStylNo"), I("NumerYear"), I("NumerMonth")};
        d.primaryKey = {"Numer"};
        d.indexes = {idx("KontrahentNo", {"KontrahentNo"}),
                     our("qwKasa_DataWystawienia", {"DataWystawienia"}, "cash desk and cash reports by date"),
                     our("qwKasa_RaportNo", {"RaportNo", "RaportPozNo"}, "documents of a cash report")};
        d.foreignKeys = {fk("KontrahentNO", "KontrahentNo", "FIRMY", "Kod_fi")};
        t << d;
    }
    {
        TableDef d;
        d.name = "KasaSpec";
        d.fields = {I("Numer"), I("PozycjaNo"), Memo("Opis", 30), M$("Kwota")};
        d.primaryKey = {"Numer", "PozycjaNo"};
        d.foreignKeys = {fk("KasaNumer", "Numer", "Kasa", "Numer")};
        t << d;
    }
    {
        TableDef d;
        d.name = "KasaZnacz";
        d.fields = {I("OperatorNo"), A("Numer", 30)};
        d.primaryKey = {"OperatorNo", "Numer"};
        t << d;
    }
    {
        TableDef d;
        d.name = "Przelew";
        // required plus defaultValue make columnSql() emit "DluznikNo" INTEGER NOT NULL DEFAULT 0.
        FieldDef dluznik = I("DluznikNo");
        dluznik.required = true;
        dluznik.defaultValue = 0;
        d.fields = {I("PrzelewNo"), A("DluzBankNazwa", 40), A("DluzRachunek", 50), I("WierzycielNo"),
                    D("DataWystawienia"), M$("Kwota"), Memo("Tytulem", 100), A("Podpisany", 1), D("DataPodpisania"),
                    A("Puszczony", 1), D("DataPuszczenia"), A("Wydrukowany", 1), A("WydrukPaska", 1),
                    A("Przelew", 1), dluznik};
        d.primaryKey = {"PrzelewNo"};
        d.indexes = {idx("WierzycielNo", {"WierzycielNo"}),
                     our("qwPrzelew_DataWystawienia", {"DataWystawienia"}, "transfer list by date")};
        t << d;
    }
    {
        TableDef d;
        d.name = "RaportKasowy";
        d.fields = {I("RaportNo"), D("Data"), A("Sporzadzil", 30), M$("Suma")};
        d.primaryKey = {"RaportNo"};
        d.indexes = {our("qwRaportKasowy_Data", {"Data"}, "cash reports by date")};
        t << d;
    }
    {
        TableDef d;
        d.name = "TOWARY";
        d.fields = {Inc("Kod_tw"), A("Indeks", 10), A("SWW", 20), A("Symbol", 30), Memo("Nazwa", 30), A("jm", 8),
                    M$("Cena"), A("jm_w_opak", 6), N("jm_2_jm"), I("kod_gr"), N("Rabat"), A("VAT_st", 4),
                    Memo("Info", 30), I("WalutaNo")};
        d.primaryKey = {"Kod_tw"};
        // qwTOWARY_Klucz indexes expressions, not columns; the two collation entries give COLLATE
        // PLNOCASE after each trim(...) expression.
        d.indexes = {idx("IDX_Symbol", {"Indeks", "Symbol"}, {"PL", "PL"}), idx("Symbol", {"Symbol"}, {"PL"}),
                     our("qwTOWARY_Klucz", {trimmedExpression("Indeks"), trimmedExpression("Symbol")},
                         "a document line's goods by index and symbol, trimmed and without case",
                         {"PLNOCASE", "PLNOCASE"})};
        t << d;
    }
    {
        TableDef d;
        d.name = "DOCSETUP";
        d.fields = {I("PageNo"), I("ObjectNo"), N("MMLeft"), N("MMTop"), N("MMWidth"), N("MMHeight"), S("Kind"),
                    L("Designed"), S("AlignmentHor"), S("AlignmentVer"), L("LineTop"), L("LineBottom"),
                    L("LineLeft"), L("LineRight"), L("RoundRect"), S("BrushStyle"), I("BrushColor"),
                    L("Transparent"), I("PenColor"), S("PenMode"), S("PenStyle"), S("PenWidth"),
                    A("LabelFontName", 32), S("LabelFontSize"), I("LabelFontColor"), L("LabelBold"),
                    L("LabelItalic"), L("LabelUnderline"), L("LabelStrikeOut"), A("LabelText", 255),
                    A("BodyFontName", 32), S("BodyFontSize"), I("BodyFontColor"), L("BodyBold"), L("BodyItalic"),
                    L("BodyUnderline"), L("BodyStrikeOut"), Memo("BodyText", 30), G("Graphic", 0), L("Stretch"),
                    N("FunctionIndex")};
        d.primaryKey = {"PageNo", "ObjectNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "MAGRUCH";
        d.fields = {I("TowarNo"), D("Data"), I("Pozycja"), L("Wydanie"), N("Ilosc"), I("FirmaNo")};
        d.primaryKey = {"TowarNo", "Data", "Pozycja"};
        d.indexes = {our("qwMAGRUCH_Pozycja", {"Pozycja"}, "next movement number (largest plus one)")};
        t << d;
    }
    {
        TableDef d;
        d.name = "MAGCENY";
        d.fields = {I("TowarNo"), S("CenaNo"), A("Nazwa", 40), N("Cena")};
        d.primaryKey = {"TowarNo", "CenaNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "MAGSTAN";
        d.fields = {I("TowarNo"), N("Stan"), N("StanMin"), N("StanMax")};
        d.primaryKey = {"TowarNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "Waluta";
        d.fields = {S("WALUTANO"), A("SYMBOL", 5), S("MNOZNIK"), A("NAZWA", 20)};
        d.primaryKey = {"WALUTANO"};
        t << d;
    }
    {
        TableDef d;
        d.name = "WalutaTabela";
        d.fields = {S("WALUTATABELANO"), S("WALUTANO"), A("NAZWA", 30)};
        d.primaryKey = {"WALUTATABELANO"};
        d.indexes = {idx("WALUTANO", {"WALUTANO"})};
        d.foreignKeys = {fk("WalutaNo", "WALUTANO", "Waluta", "WALUTANO")};
        t << d;
    }
    {
        TableDef d;
        d.name = "WalutaTabelaKurs";
        d.fields = {S("WALUTATABELANO"), TS("DATA"), S("TABELANUMER"), N("KURS")};
        d.primaryKey = {"WALUTATABELANO", "DATA"};
        d.foreignKeys = {fk("WalutaTabelaNo", "WALUTATABELANO", "WalutaTabela", "WALUTATABELANO")};
        t << d;
    }
    {
        TableDef d;
        d.name = "Operator";
        d.fields = {Inc("UserNo"), A("Nazwisko", 30), A("Imie", 20), A("Inicjaly", 3), Fmt("Uprawnienia", 0),
                    A("Haslo", 100), A("Aktywny", 1), S("AccesCode")};  // holds a salted hash, never the password
        d.primaryKey = {"UserNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "NumeracjaStyl";
        d.fields = {I("NumerStylNo"), A("Nazwa", 20), S("BreakStyle"), A("NumerPicture", 20), I("KsztaltDok")};
        d.primaryKey = {"NumerStylNo"};
        t << d;
    }
    {
        TableDef d;
        d.name = "LastNumbers";
        d.fields = {I("NumerStylNo"), I("YearVal"), I("MonthVal"), I("NbrTotal"), I("NbrYear"), I("NbrMonth")};
        d.primaryKey = {"NumerStylNo", "YearVal", "MonthVal"};
        d.foreignKeys = {fk("NumerStylNo", "NumerStylNo", "NumeracjaStyl", "NumerStylNo")};
        t << d;
    }
    return t;
}

} // namespace

// ---------------------------------------------------------------------------

QString FieldDef::typeLetter() const
{
    // One-character code per type; a value outside the enum gives an empty string.
    switch (type) {
    case FieldType::Alpha: return "A";
    case FieldType::Number: return "N";
    case FieldType::Money: return "$";
    case FieldType::Short: return "S";
    case FieldType::Long: return "I";
    case FieldType::AutoInc: return "+";
    case FieldType::Date: return "D";
    case FieldType::Timestamp: return "@";
    case FieldType::Logical: return "L";
    case FieldType::Memo: return "M";
    case FieldType::FmtMemo: return "F";
    case FieldType::Graphic: return "G";
    }
    return {};
}

QString FieldDef::sqlType() const
{
    // Number and Money share REAL and Logical is stored as INTEGER, so the SQL type alone does not
    // tell these kinds apart; Alpha with size 30 gives VARCHAR(30).
    switch (type) {
    case FieldType::Alpha: return QStringLiteral("VARCHAR(%1)").arg(size);
    case FieldType::Number:
    case FieldType::Money: return "REAL";
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Logical: return "INTEGER";
    case FieldType::Date: return "DATE";
    case FieldType::Timestamp: return "TIMESTAMP";
    case FieldType::Memo:
    case FieldType::FmtMemo: return "TEXT";
    case FieldType::Graphic: return "BLOB";
    }
    return {};
}

bool FieldDef::isText() const
{
    return type == FieldType::Alpha || type == FieldType::Memo || type == FieldType::FmtMemo;
}

bool FieldDef::isInteger() const
{
    return type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc
        || type == FieldType::Logical;
}

bool FieldDef::isFloat() const { return type == FieldType::Number || type == FieldType::Money; }

bool IndexDef::caseInsensitive() const
{
    // True when any column uses PLNOCASE or NOCASE, in any letter case; "PL" alone does not count.
    for (const QString& c : collations)
        if (c.compare("PLNOCASE", Qt::CaseInsensitive) == 0 || c.compare("NOCASE", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IndexDef::isExpression(int column) const
{
    // A column is an expression when its text is not one run of word characters, e.g. "Symbol" is
    // a column name but trim("Symbol", ...) is an expression.
    static const QRegularExpression name(QStringLiteral("^\\w+$"));
    return !name.match(fields.value(column)).hasMatch();
}

int TableDef::fieldIndex(const QString& fieldName) const
{
    // Linear search, first case-insensitive match wins; -1 when absent.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    // The pointer points into fields, so it stays valid only while this TableDef and its field
    // list are unchanged; the Schema tables live for the whole program.
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const ForeignKeyDef* TableDef::foreignKeyOn(const QString& fieldName) const
{
    for (const ForeignKeyDef& k : foreignKeys)
        if (k.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

bool TableDef::isKeyField(const QString& fieldName) const
{
    // Case-insensitive, so "kod_fi" counts as key of FIRMY.
    return primaryKey.contains(fieldName, Qt::CaseInsensitive);
}

QString TableDef::autoIncField() const
{
    // Returns the first AutoInc field's name, or an empty string when the table has none.
    for (const FieldDef& f : fields)
        if (f.type == FieldType::AutoInc)
            return f.name;
    return {};
}

bool TableDef::rowidKey() const
{
    // Only a one-field key can be a rowid key; composite keys always return false.
    if (primaryKey.size() != 1)
        return false;
    const FieldDef* f = field(primaryKey.first());
    // Short, Long and AutoInc qualify, Logical does not even though it is INTEGER too; MAGSTAN's
    // TowarNo (Long) qualifies, and a key name missing from fields gives false.
    return f && (f->type == FieldType::AutoInc || f->type == FieldType::Long || f->type == FieldType::Short);
}

QStringList TableDef::fieldNames() const
{
    QStringList r;
    for (const FieldDef& f : fields)
        r << f.name;
    return r;
}

QString TableDef::columnSql(const FieldDef& f) const
{
    // The branches are ordered: AutoInc wins over the key checks, a rowid key field gets an inline
    // key, and any other key field or required field only gets NOT NULL. For Kasa, "Numer" INTEGER
    // PRIMARY KEY NOT NULL.
    QString col = quoted(f.name) + " " + f.sqlType();
    if (f.type == FieldType::AutoInc)
        col += " PRIMARY KEY AUTOINCREMENT";
    else if (rowidKey() && isKeyField(f.name))
        col += " PRIMARY KEY NOT NULL";
    else if (isKeyField(f.name) || f.required)
        col += " NOT NULL";
    // The default is appended with QVariant::toString() as written, so 0 becomes DEFAULT 0.
    if (!f.defaultValue.isNull())
        col += " DEFAULT " + f.defaultValue.toString();
    return col;
}

// schema, when given, prefixes the table name as "schema".; asName, when not empty, replaces the
// table name, so the same layout can be created under another name.
QString TableDef::createTableSql(const QString& schema, const QString& asName) const
{
    QStringList parts;
    for (const FieldDef& f : fields)
        parts << "  " + columnSql(f);
    // With a rowid key the key is already inline in its column; a second PRIMARY KEY clause would
    // make SQLite reject the table.
    if (!rowidKey()) {
        QStringList k;
        for (const QString& p : primaryKey)
            k << quoted(p);
        parts << "  PRIMARY KEY (" + k.join(", ") + ")";
    }
    for (const ForeignKeyDef& r : foreignKeys)
        parts << QStringLiteral("  CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3(%4) ON UPDATE CASCADE ON DELETE RESTRICT")
                     .arg(quoted(r.name), quoted(r.field), quoted(r.masterTable), quoted(r.masterField));
    // An empty schema leaves the table name unqualified.
    const QString prefix = schema.isEmpty() ? QString() : quoted(schema) + ".";
    return "CREATE TABLE " + prefix + quoted(asName.isEmpty() ? name : asName) + " (\n" + parts.join(",\n") + "\n)";
}

QStringList TableDef::createIndexSql(const QString& schema) const
{
    // In SQLite's form the schema qualifies the index name and the table name stays bare, since
    // the table must be in that same schema.
    const QString prefix = schema.isEmpty() ? QString() : quoted(schema) + ".";
    QStringList r;
    for (const IndexDef& i : indexes) {
        QStringList cols;
        for (int c = 0; c < i.fields.size(); ++c) {
            // Expressions go in as written, plain names quoted; a non-empty collation adds
            // COLLATE, e.g. "Symbol" COLLATE PL.
            QString col = i.isExpression(c) ? i.fields[c] : quoted(i.fields[c]);
            if (!i.collations.value(c).isEmpty())
                col += " COLLATE " + i.collations[c];
            cols << col;
        }
        r << "CREATE INDEX " + prefix + quoted(i.name) + " ON " + quoted(name) + " (" + cols.join(", ") + ")";
    }
    return r;
}

// ---------------------------------------------------------------------------

const QList<TableDef>& Schema::tables()
{
    // Function-local static: built on the first call, once even with concurrent callers, and never
    // rebuilt, so pointers into it stay valid.
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef* Schema::table(const QString& name)
{
    // Resolves a table from its name or a file path: "data/Firmy.DB" is trimmed, loses ".DB" in
    // any case and then its directory, leaving "Firmy", which matches FIRMY case-insensitively.
    QString n = name.trimmed();
    // File names of the original folder ("Firmy.DB") name the same tables.
    if (n.endsWith(".db", Qt::CaseInsensitive))
        n.chop(3);
    n = QFileInfo(n).fileName();
    for (const TableDef& t : tables())
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef& Schema::require(const QString& name)
{
    // Same lookup as table(), but an unknown name throws DbError with the name as given.
    const TableDef* t = table(name);
    if (!t)
        throw DbError(QStringLiteral("Nieznana tabela \"%1\".").arg(name));
    return *t;
}

// Returns the spelling from the schema, e.g. "firmy" gives "FIRMY"; throws for an unknown table.
QString Schema::canonicalTable(const QString& name) { return require(name).name; }

QString Schema::canonicalField(const QString& table, const QString& field)
{
    // Throws DbError for an unknown table or field; otherwise returns the field name as spelled in
    // the schema.
    const TableDef& t = require(table);
    const FieldDef* f = t.field(field.trimmed());
    if (!f)
        throw DbError(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(t.name, field));
    return f->name;
}

QStringList Schema::ddl()
{
    // Every CREATE TABLE comes before any CREATE INDEX, and tables keep the order of
    // buildTables(), so masters precede the tables referencing them.
    QStringList r;
    for (const TableDef& t : tables())
        r << t.createTableSql();
    for (const TableDef& t : tables())
        r << t.createIndexSql();
    return r;
}

// Maps key 0 to a null QVariant, which Query binds as NULL, so a missing reference gives NULL in
// the column instead of 0.
QVariant refOrNull(int key) { return key == 0 ? QVariant() : QVariant(key); }

} // namespace db

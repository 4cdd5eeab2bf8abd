#include "core/maintenance/TReindexTables.h"

#include "core/maintenance/MaintenanceSql.h"
#include "core/maintenance/TableStructure.h"
#include "core/maintenance/TableRebuild.h"
#include "core/Util.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using maint::exec;
using maint::quoted;
using maint::rows;
using maint::value;

namespace {

const QString kCopy = QStringLiteral("rebuilt");
constexpr qint64 kMapBytes = qint64(1) << 32;   // address space only: the files' pages stay the system's cache
constexpr int kCopyCacheKb = -65536;            // negative: KiB (64 MB)
// Readers of a finished copy work side by side; a few, as the machine is shared.
constexpr unsigned kCheckThreads = 4;

QString rowCount(qlonglong n)
{
    return QString::number(n) + QLatin1Char(' ')
        + PolishPluralForm(int(std::min<qlonglong>(n, 1000000)), QStringLiteral("wiersz"), QStringLiteral("wiersze"),
                           QStringLiteral("wierszy"));
}

// "w 1 wierszu", "w 3 wierszach"
QString inRows(qlonglong n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" wierszu") : QStringLiteral(" wierszach"));
}

QString busyText()
{
    return QStringLiteral("Plik danych jest otwarty w innym programie (na przykład w programie Stockwyn lub w drugim "
                          "oknie programu Quillmere). Zamknij go i uruchom indeksowanie ponownie.");
}

// Drops what an earlier run left and makes the copy an empty file: the
// connection may not create files.
void startCopy(const QString& dataFile)
{
    TReindexTables::RemoveCopy(dataFile);
    const QString copy = TReindexTables::CopyPath(dataFile);
    QFile empty(copy);
    if (!empty.open(QIODevice::WriteOnly))
        throw db::DbError(QStringLiteral("Nie można utworzyć pliku \"%1\" w folderze danych.").arg(copy));
}

bool unreadable(const db::DbError& e)
{
    const int c = e.primaryCode();
    return c == SQLITE_CORRUPT || c == SQLITE_NOTADB || c == SQLITE_IOERR;
}

// A full disk stops every table alike: its reason is told once, then the
// tables it stopped, each once.
QStringList toldOnce(const QStringList& failures)
{
    const QString full = db::Database::errorOf(nullptr, SQLITE_FULL).message();
    const QString ofTable = QStringLiteral(": ") + full;
    bool wasFull = false;
    QStringList tables, others;
    for (const QString& line : failures) {
        if (line == full) {
            wasFull = true;
        } else if (line.startsWith(QStringLiteral("Tabela ")) && line.endsWith(ofTable)) {
            wasFull = true;
            const QString table = line.mid(7, line.size() - 7 - ofTable.size());
            if (!tables.contains(table))
                tables << table;
        } else {
            others << line;
        }
    }
    if (!wasFull)
        return failures;
    QStringList told{full};
    for (const QString& table : tables)
        told << QStringLiteral("Tabela %1: nie zmieściła się na dysku.").arg(table);
    return told + others;
}

} // namespace

// True for SQLITE_OK. Otherwise the layer's Polish message for the code goes
// into `failures` when given (the run shows them together at its end), else
// into an error box captioned "Błąd bazy danych"; false.
bool CheckBdeResult(int code, sqlite3* h = nullptr, QStringList* failures = nullptr)
{
    if (code == SQLITE_OK)
        return true;
    const QString message = db::Database::errorOf(h, code).message();
    if (failures)
        *failures << message;
    else
        ui::MessageBox::error(message, ui::MessageBox::Button::Ok, QStringLiteral("Błąd bazy danych"));
    return false;
}

TReindexTables::TReindexTables(QObject* parent)
    : QObject(parent)
{
    for (const db::TableDef& t : db::Schema::tables())
        m_tableList << t.name;
}

TReindexTables::~TReindexTables() = default;

void TReindexTables::SetTesting(bool value)
{
    if (!value)
        return;
    m_testing = true;
    Execute();
    m_testing = false;
}

void TReindexTables::SetTableList(const QStringList& names)
{
    m_tableList = names;
    if (!names.isEmpty())
        BuildDescriptors();
}

void TReindexTables::BuildDescriptors()
{
    QStringList canonical;
    for (const QString& n : m_tableList)
        canonical << db::Schema::canonicalTable(n);
    m_tableList = canonical;
    LoadDescriptors();
}

void TReindexTables::LoadDescriptors()
{
    m_descs.clear();
    for (const QString& n : m_tableList) {
        auto d = std::make_unique<TTableDescs>();
        d->Desc = &db::Schema::require(n);
        d->TableName = d->Desc->name;
        m_descs.push_back(std::move(d));
    }
}

bool TReindexTables::PrepareFiles(sqlite3* h, TTableDescs& t)
{
    const QList<QVariantList> found = rows(
        h, QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
        {t.TableName});
    t.Exists = !found.isEmpty();
    t.SourceFields.clear();
    t.Rows = 0;
    if (!t.Exists)
        return false;
    t.SourceName = found.first().value(0).toString();
    t.StoredSql = found.first().value(1).toString();
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA main.table_xinfo(%1)").arg(quoted(t.SourceName))))
        if (r.value(6).toInt() == 0)
            t.SourceFields << r.value(1).toString();
    try {
        t.Rows = value(h, QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted(t.SourceName))).toLongLong();
    } catch (const db::DbError&) {
        t.Rows = -1;   // unreadable: the copy reports it
    }
    return true;
}

QString TReindexTables::CopyPath(const QString& dataFile) { return dataFile + QStringLiteral(".rebuild"); }

void TReindexTables::RemoveCopy(const QString& dataFile)
{
    const QString copy = CopyPath(dataFile);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(suffix));
}

void TReindexTables::Change()
{
    if (OnChangeProgress)
        OnChangeProgress();
}

void TReindexTables::Step(const QString& description)
{
    // Six equal steps per table, counted rather than summed so that the end is exact.
    ++m_steps;
    Position = qRound(double(m_steps) * MaxProgress / (m_existing * 6.0));
    Description = description;
    Change();
    QCoreApplication::processEvents();
}

void TReindexTables::Phase(const QString& name)
{
    if (!m_phase.isEmpty()) {
        const double ms = double(m_clock.nsecsElapsed()) / 1e6;
        auto it = std::find_if(PhaseMs.begin(), PhaseMs.end(), [&](const auto& p) { return p.first == m_phase; });
        if (it == PhaseMs.end())
            PhaseMs.emplace_back(m_phase, ms);
        else
            it->second += ms;
    }
    m_phase = name;
    m_clock.start();
}

void TReindexTables::Execute()
{
    PhaseMs.clear();
    Phase(QStringLiteral("open, read the structure"));
    CheckMs.clear();
    CopiedWhole = false;
    Failures.clear();
    UpgradeFailed = false;
    Upgraded = false;
    m_ran = true;
    m_existing = 0;
    Position = 0;
    Description = QStringLiteral("Inicjacja...");
    if (OnStartProgress)
        OnStartProgress();
    {
        ui::WaitCursor wait;
        std::unique_ptr<maint::Connection> conn;
        try {
            // Exclusive from the first read to the close: no other program
            // reads or writes the file while it is rebuilt.
            conn = std::make_unique<maint::Connection>(PathName, true, 1000);
        } catch (const db::DbError& e) {
            Failures << (e.isBusy() ? busyText() : e.message());
        }
        if (conn) {
            try {
                RunOn(conn->handle());
            } catch (const db::DbError& e) {
                Failures << e.message();
            } catch (const std::exception& e) {
                Failures << QString::fromLocal8Bit(e.what());
            }
            conn->close();
        }
        RemoveCopy(PathName);
    }
    Failures = toldOnce(Failures);
    Phase({});
    QCoreApplication::processEvents();
    Position = MaxProgress;
    Change();
    if (OnEndProgress)
        OnEndProgress();
}

// Everything between opening the exclusive connection and closing it.
void TReindexTables::RunOn(sqlite3* h)
{
    const QString copy = CopyPath(PathName);
    LoadDescriptors();
    for (auto& d : m_descs)
        if (PrepareFiles(h, *d))
            ++m_existing;
    const QStringList unknown = UnknownStructure(h, true);
    if (!unknown.isEmpty())
        throw db::DbError(UnknownStructureText(unknown));
    if (m_existing == 0)
        return;
    m_steps = 0;
    if (Forced) {
        Phase(QStringLiteral("upgrade"));
        try {
            UpdateDatabase(h);
        } catch (const db::DbError& e) {
            UpgradeFailed = true;
            Failures << QStringLiteral("Aktualizacja struktury tabel nie powiodła się: ") + e.message();
            return;
        }
        Upgraded = true;
        m_existing = 0;   // the upgrade makes the tables the file lacked
        for (auto& d : m_descs)
            if (PrepareFiles(h, *d))
                ++m_existing;
    }
    exec(h, QStringLiteral("PRAGMA foreign_keys=OFF"));
    if (StructureIsTheDescriptors(h)) {
        const WholeCopy whole = CopyWhole(h);
        if (whole != WholeCopy::Failed)
            return;
        // The engine's check found the copy faulty: the long way below builds
        // every index afresh from the rows, and finds its own faults. Its
        // progress starts again.
        CopiedWhole = false;
        m_steps = 0;
    }
    Phase(QStringLiteral("create tables"));
    startCopy(PathName);
    rows(h, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(kCopy), {copy});
    const bool copied = CopyTables(h) && CheckCopy(h);
    exec(h, QStringLiteral("DETACH DATABASE %1").arg(kCopy));
    if (copied && Failures.isEmpty()) {
        Phase(QStringLiteral("write-back"));
        ReplaceContent(h);
    }
}

// First pass: five steps per table, each table in a transaction of its own on the copy.
bool TReindexTables::CopyTables(sqlite3* h)
{
    const QString c = quoted(kCopy);
    auto endTable = [&](const TTableDescs& t, bool ok) {
        if (sqlite3_get_autocommit(h))
            return;
        if (ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        if (ok) {
            // Written out only as it commits: a failure there is the table's.
            QStringList reason;
            CheckBdeResult(sqlite3_extended_errcode(h), h, &reason);
            for (const QString& r : reason)
                Failures << QStringLiteral("Tabela %1: %2").arg(t.TableName, r);
        }
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    const int pageSize = value(h, QStringLiteral("PRAGMA main.page_size")).toInt();
    exec(h, QStringLiteral("PRAGMA %1.page_size=%2").arg(c).arg(pageSize));
    // A scratch file, dropped whenever something fails: its journal stays in
    // memory (enough to roll back a failed statement) and nothing is synced.
    exec(h, QStringLiteral("PRAGMA %1.journal_mode=MEMORY; PRAGMA %1.synchronous=OFF").arg(c));
    // Building indexes and checking them look rows up all over both files:
    // read through memory maps and a larger cache for the copy's writes,
    // rather than one system call per page.
    exec(h, QStringLiteral("PRAGMA main.mmap_size=%1; PRAGMA %2.mmap_size=%1; PRAGMA %2.cache_size=%3")
                .arg(kMapBytes).arg(c).arg(kCopyCacheKb));
    // The file's own marks go over with the content.
    for (const char* mark : {"application_id", "user_version"}) {
        const QString m = QString::fromLatin1(mark);
        exec(h, QStringLiteral("PRAGMA %1.%2=%3").arg(c, m, value(h, QStringLiteral("PRAGMA main.%1").arg(m)).toString()));
    }
    for (auto& dp : m_descs) {
        TTableDescs& t = *dp;
        if (!t.Exists)
            continue;
        const db::TableDef& def = *t.Desc;
        // One transaction per table: a table that cannot be read spoils only its own.
        const qsizetype failuresBefore = Failures.size();
        exec(h, QStringLiteral("BEGIN"));
        auto guarded = [&](const std::function<void()>& work) {
            try {
                work();
                return true;
            } catch (const db::DbError& e) {
                Failures << QStringLiteral("Tabela %1: %2").arg(t.TableName, e.message());
                return false;
            }
        };

        Step(t.TableName + QStringLiteral(" - Kontrola nagłówka tabeli"));
        Phase(QStringLiteral("create tables"));
        const bool made = guarded([&] {
            if (FieldsDescs) {
                exec(h, def.createTableSql(kCopy));
            } else {
                // The file's own definition, made in the copy.
                QString sql = t.StoredSql;
                sql.insert(QStringLiteral("CREATE TABLE ").size(), c + QLatin1Char('.'));
                exec(h, sql);
            }
        });

        Step(t.TableName + QStringLiteral(" - Pakowanie tabeli"));
        Phase(QStringLiteral("copy rows"));
        bool copied = false;
        try {
            // Counted again in the table itself: an index this copy is to mend may lack rows.
            t.Rows = value(h, QStringLiteral("SELECT count(*) FROM main.%1 NOT INDEXED").arg(quoted(t.SourceName))).toLongLong();
        } catch (const db::DbError&) {
            // unreadable: the copy reports it
        }
        if (made) {
            QStringList to, from;
            const QStringList targetFields = FieldsDescs ? def.fieldNames() : t.SourceFields;
            for (const QString& f : targetFields)
                for (const QString& s : t.SourceFields)
                    if (f.compare(s, Qt::CaseInsensitive) == 0) {
                        to << quoted(f);
                        const db::FieldDef* d = def.field(f);
                        from << (FieldsDescs && d ? CopyExpression(*d, s) : quoted(s));
                    }
            try {
                if (SameDefinition(h, t)) {
                    // The engine copies the rows' records as they are stored
                    // (much quicker than row by row); the key indexes it copies
                    // with them are built again from the rows.
                    exec(h, QStringLiteral("INSERT INTO %1.%2 SELECT * FROM main.%3").arg(c, quoted(def.name), quoted(t.SourceName)));
                    Phase(QStringLiteral("key indexes"));
                    exec(h, QStringLiteral("REINDEX %1.%2").arg(c, quoted(def.name)));
                } else {
                    exec(h, QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM main.%5")
                                .arg(c, quoted(def.name), to.join(QLatin1Char(',')), from.join(QLatin1Char(',')),
                                     quoted(t.SourceName)));
                }
                copied = true;
            } catch (const db::DbError& e) {
                ReportRowFaults(h, t, e);
            }
        }

        Step(t.TableName + QStringLiteral(" - Zakładanie indeksów tabeli"));
        Phase(QStringLiteral("indexes"));
        if (copied)
            guarded([&] {
                for (const QString& sql : def.createIndexSql(kCopy))
                    exec(h, sql);
            });

        Step(t.TableName + QStringLiteral(" - Kontrola nagłówka tabeli"));
        Phase(QStringLiteral("counters"));
        if (copied)
            guarded([&] { KeepSequence(h, kCopy, def, StoredSequence(h, QStringLiteral("main"), t.SourceName)); });

        Step(t.TableName + QStringLiteral(" - Nadawanie wartości domyślnych"));
        Phase(QStringLiteral("row counts, commit"));
        if (copied)
            Failures << RowCountFaults(h, kCopy, t);
        endTable(t, Failures.size() == failuresBefore);
    }

    // Tables the file lacked are made empty, so the program finds all of them.
    // A table left off the list still goes over with its rows: the copy
    // replaces the whole file, so making it empty would lose them.
    for (const db::TableDef& def : db::Schema::tables()) {
        if (!value(h, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE").arg(c),
                   {def.name}).toInt()) {
            try {
                exec(h, def.createTableSql(kCopy));
                const bool listed = std::any_of(m_descs.begin(), m_descs.end(),
                                                [&](const auto& d) { return d->Desc == &def; });
                const QList<QVariantList> source = listed ? QList<QVariantList>{} : rows(
                    h, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                    {def.name});
                if (!source.isEmpty()) {
                    const QString from = source.first().value(0).toString();
                    QStringList shared;
                    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA main.table_xinfo(%1)").arg(quoted(from))))
                        if (r.value(6).toInt() == 0 && def.field(r.value(1).toString()))
                            shared << quoted(r.value(1).toString());
                    const QString list = shared.join(QLatin1Char(','));
                    if (!shared.isEmpty())
                        exec(h, QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%4")
                                .arg(c, quoted(def.name), list, quoted(from)));
                }
                for (const QString& sql : def.createIndexSql(kCopy))
                    exec(h, sql);
            } catch (const db::DbError& e) {
                Failures << QStringLiteral("Tabela %1: %2").arg(def.name, e.message());
            }
        }
    }
    return Failures.isEmpty();
}

// Whether the copy's new table is defined exactly as the file's (columns,
// types, defaults, rules, in the same order): then the rows go over unchanged.
bool TReindexTables::SameDefinition(sqlite3* h, const TTableDescs& t)
{
    const QString made = value(h, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(quoted(kCopy)),
                               {t.Desc->name}).toString();
    return t.SourceName == t.Desc->name && !made.isEmpty() && made == t.StoredSql;
}

// Wording of a copy that failed: which rule the rows break, and how many.
void TReindexTables::ReportRowFaults(sqlite3* h, const TTableDescs& t, const db::DbError& error)
{
    const QString name = t.TableName;
    if (unreadable(error)) {
        Failures << QStringLiteral("Tabela %1: nie można odczytać danych. %2").arg(name, error.message());
        return;
    }
    QStringList found;
    const db::TableDef& def = *t.Desc;
    const QString source = QStringLiteral("main.") + quoted(t.SourceName);
    auto has = [&t](const QString& f) { return t.SourceFields.contains(f, Qt::CaseInsensitive); };
    try {
        for (const db::FieldDef& f : def.fields) {
            const bool required = f.type != db::FieldType::AutoInc && (def.isKeyField(f.name) || f.required);
            if (!required || !has(f.name) || (def.rowidKey() && def.isKeyField(f.name)))
                continue;
            const qlonglong n = value(h, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NULL").arg(source, quoted(f.name))).toLongLong();
            if (n > 0)
                found << QStringLiteral("Tabela %1, pole wymagane %2: puste w %3.")
                             .arg(name, f.name, inRows(n));
        }
        if (std::all_of(def.primaryKey.begin(), def.primaryKey.end(), has)) {
            QStringList key;
            for (const QString& k : def.primaryKey)
                key << quoted(k);
            const qlonglong n = value(h, QStringLiteral("SELECT coalesce(sum(n), 0) FROM (SELECT count(*) AS n FROM %1 "
                                                        "GROUP BY %2 HAVING count(*) > 1)")
                                             .arg(source, key.join(QLatin1Char(','))))
                                    .toLongLong();
            if (n > 0)
                found << QStringLiteral("Tabela %1, klucz (%2): powtórzony, %3.")
                             .arg(name, def.primaryKey.join(QStringLiteral(", ")), rowCount(n));
        }
    } catch (const db::DbError&) {
        // The reason below says enough.
    }
    if (found.isEmpty())
        found << QStringLiteral("Tabela %1: %2").arg(name, error.message());
    Failures << found;
}

// Second pass: the rules of every table, then the whole copy.
bool TReindexTables::CheckCopy(sqlite3* h)
{
    const QString c = quoted(kCopy);
    for (auto& dp : m_descs) {
        const TTableDescs& t = *dp;
        if (!t.Exists)
            continue;
        Step(QStringLiteral("Zakładanie więzów integralności"));
        Phase(QStringLiteral("foreign keys"));
        Failures << ForeignKeyFaults(h, kCopy, t);
    }
    Phase(QStringLiteral("integrity check"));
    Failures << IntegrityFaults(h, QStringLiteral("PRAGMA %1.integrity_check").arg(c));
    return Failures.isEmpty();
}

QStringList TReindexTables::ForeignKeyFaults(sqlite3* h, const QString& schema, const TTableDescs& t) const
{
    const QString s = quoted(schema);
    const db::TableDef& def = *t.Desc;
    QHash<int, QString> ruleField;
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA %1.foreign_key_list(%2)").arg(s, quoted(def.name))))
        ruleField.insert(r.value(0).toInt(), r.value(3).toString());
    QMap<int, QPair<QString, qlonglong>> orphans;   // rule -> master table, rows
    for (const QVariantList& r : rows(h, QStringLiteral("PRAGMA %1.foreign_key_check(%2)").arg(s, quoted(def.name)))) {
        auto& o = orphans[r.value(3).toInt()];
        o.first = r.value(2).toString();
        ++o.second;
    }
    QStringList faults;
    for (auto it = orphans.cbegin(); it != orphans.cend(); ++it) {
        const QString field = ruleField.value(it.key());
        const db::ForeignKeyDef* k = def.foreignKeyOn(field);
        faults << QStringLiteral("Tabela %1, reguła %2: %3 bez rekordu nadrzędnego w tabeli %4.")
                      .arg(t.TableName, k ? k->name : field, rowCount(it.value().second), it.value().first);
    }
    return faults;
}

QStringList TReindexTables::RowCountFaults(sqlite3* h, const QString& schema, const TTableDescs& t) const
{
    const qlonglong n =
        value(h, QStringLiteral("SELECT count(*) FROM %1.%2").arg(quoted(schema), quoted(t.Desc->name))).toLongLong();
    if (n == t.Rows)
        return {};
    return {QStringLiteral("Tabela %1: kopia ma %2 zamiast %3.").arg(t.TableName, rowCount(n), rowCount(t.Rows))};
}

QStringList TReindexTables::IntegrityFaults(sqlite3* h, const QString& pragma)
{
    const QList<QVariantList> check = rows(h, pragma);
    if (!check.isEmpty() && check.first().value(0).toString() == QLatin1String("ok"))
        return {};
    QStringList lines;
    for (int i = 0; i < std::min<qsizetype>(check.size(), 5); ++i)
        lines << check[i].value(0).toString();
    return {QStringLiteral("Sprawdzenie kopii wykazało błędy: ") + lines.join(QStringLiteral("; "))};
}

// The verified copy's content goes into the data file in one transaction on
// the exclusive connection; the data file is never renamed or replaced. The
// last page goes over, and the transaction commits, only once `beforeCommit`
// (when given) agrees: until then a failure or a kill leaves the file as it was.
bool TReindexTables::ReplaceContent(sqlite3* h, const std::function<void(int done, int total)>& progress,
                                    const std::function<bool()>& beforeCommit)
{
    const QString copy = CopyPath(PathName);
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (!CheckBdeResult(rc, source, &Failures)) {
        sqlite3_close_v2(source);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(h, "main", source, "main");
    if (!backup) {
        CheckBdeResult(sqlite3_extended_errcode(h), h, &Failures);
        sqlite3_close_v2(source);
        return false;
    }
    // In steps, letting the window paint between them; the data file takes
    // the copy in one transaction all the same, committed by the last step.
    constexpr int kPagesPerStep = 4096;
    rc = sqlite3_backup_step(backup, 0);   // opens the transaction and counts the pages
    while (rc == SQLITE_OK && sqlite3_backup_remaining(backup) > 1) {
        rc = sqlite3_backup_step(backup, std::min(kPagesPerStep, sqlite3_backup_remaining(backup) - 1));
        if (rc == SQLITE_OK) {
            const int total = sqlite3_backup_pagecount(backup);
            const int done = total - sqlite3_backup_remaining(backup);
            if (OnWriteBack)
                OnWriteBack(done, total);
            if (progress)
                progress(done, total);
            QCoreApplication::processEvents();
        }
    }
    bool agreed = true;
    if (rc == SQLITE_OK && beforeCommit) {
        agreed = beforeCommit();
        Phase(QStringLiteral("commit"));
    }
    if (rc == SQLITE_OK && agreed)
        rc = sqlite3_backup_step(backup, -1);
    // Before the last step this rolls the data file's transaction back.
    const int finish = sqlite3_backup_finish(backup);
    sqlite3_close_v2(source);
    if (!agreed)
        return false;
    if (rc != SQLITE_DONE) {
        CheckBdeResult(rc, h, &Failures);
        return false;
    }
    if (!CheckBdeResult(finish, h, &Failures))
        return false;
    Phase(QStringLiteral("checkpoint"));
    // The pages the copy no longer needs are given back to the disk.
    sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return true;
}

// Whether every table and index of the file is defined word for word as the
// descriptor makes it, and the file holds nothing else (no trigger or view),
// and every table is listed: then a copy of the whole file is
// what the long way would build.
bool TReindexTables::StructureIsTheDescriptors(sqlite3* h)
{
    if (!FieldsDescs || m_existing != int(db::Schema::tables().size()) || m_tableList.size() != m_existing)
        return false;
    for (const db::TableDef& def : db::Schema::tables())
        if (!m_tableList.contains(def.name))
            return false;
    const QString made = QStringLiteral("descriptor");
    exec(h, QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(made));
    bool same = false;
    try {
        for (const db::TableDef& def : db::Schema::tables()) {
            exec(h, def.createTableSql(made));
            for (const QString& sql : def.createIndexSql(made))
                exec(h, sql);
        }
        // The engine's statistics (of an ANALYZE) are no structure; the copy keeps them.
        const QString schema = QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master "
                                              "WHERE name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY type, name");
        same = rows(h, schema.arg(QStringLiteral("main"))) == rows(h, schema.arg(made));
    } catch (const db::DbError&) {
        same = false;
    }
    exec(h, QStringLiteral("DETACH DATABASE %1").arg(made));
    return same;
}

// The engine copies the whole file into the copy (packed, every table and
// index as they stand); the counters are kept, and the checks of the long way
// run on the finished copy side by side, each reader on its own connection,
// while its pages already go into the data file's open transaction. Refused:
// a check failed (Failures say which), the data file unchanged. Failed: the
// copy cannot be made or the engine's own check finds it faulty.
TReindexTables::WholeCopy TReindexTables::CopyWhole(sqlite3* h)
{
    CopiedWhole = true;
    const QString copy = CopyPath(PathName);
    const QString c = quoted(kCopy);
    Phase(QStringLiteral("copy (whole file)"));
    startCopy(PathName);
    try {
        rows(h, QStringLiteral("VACUUM INTO ?1"), {copy});
    } catch (const db::DbError&) {
        return WholeCopy::Failed;
    }

    // First pass: what the long way does to each table beyond copying it is
    // keeping its counter; its defaults and rules the checks prove.
    Phase(QStringLiteral("counters"));
    rows(h, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(kCopy), {copy});
    try {
        exec(h, QStringLiteral("PRAGMA %1.journal_mode=MEMORY; PRAGMA %1.synchronous=OFF; BEGIN").arg(c));
        for (auto& dp : m_descs) {
            const TTableDescs& t = *dp;
            Step(t.TableName + QStringLiteral(" - Kontrola nagłówka tabeli"));
            Step(t.TableName + QStringLiteral(" - Pakowanie tabeli"));
            Step(t.TableName + QStringLiteral(" - Zakładanie indeksów tabeli"));
            Step(t.TableName + QStringLiteral(" - Kontrola nagłówka tabeli"));
            KeepSequence(h, kCopy, *t.Desc, StoredSequence(h, QStringLiteral("main"), t.SourceName));
            Step(t.TableName + QStringLiteral(" - Nadawanie wartości domyślnych"));
        }
        exec(h, QStringLiteral("COMMIT"));
    } catch (const db::DbError&) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "DETACH DATABASE rebuilt", nullptr, nullptr, nullptr);
        return WholeCopy::Failed;
    }
    exec(h, QStringLiteral("DETACH DATABASE %1").arg(kCopy));

    // The checks, largest tables first so that the longest start at once.
    struct Check
    {
        QString name;
        bool engine;   // the engine's own check: a fault sends the rebuild the long way
        std::function<QStringList(sqlite3*)> run;
        QStringList faults;
        double ms = 0;
    };
    std::vector<Check> checks;
    checks.push_back({QStringLiteral("quick_check (whole file)"), true,
                      [](sqlite3* w) { return IntegrityFaults(w, QStringLiteral("PRAGMA main.quick_check")); }, {}, 0});
    std::vector<const TTableDescs*> bySize;
    for (auto& dp : m_descs)
        bySize.push_back(dp.get());
    std::stable_sort(bySize.begin(), bySize.end(), [](auto* a, auto* b) { return a->Rows > b->Rows; });
    for (const TTableDescs* t : bySize)
        checks.push_back({QStringLiteral("integrity_check ") + t->Desc->name, true,
                          [t](sqlite3* w) {
                              return IntegrityFaults(w, QStringLiteral("PRAGMA main.integrity_check(%1)").arg(quoted(t->Desc->name)));
                          },
                          {}, 0});
    checks.push_back({QStringLiteral("foreign keys, row counts"), false,
                      [this](sqlite3* w) {
                          QStringList faults;
                          for (auto& dp : m_descs)
                              faults << ForeignKeyFaults(w, QStringLiteral("main"), *dp) << RowCountFaults(w, QStringLiteral("main"), *dp);
                          return faults;
                      },
                      {}, 0});

    std::atomic<size_t> next{0};
    std::atomic<bool> unreadable{false};
    std::vector<std::thread> readers;
    auto read = [&] {
        try {
            maint::Connection w(copy, false);
            exec(w.handle(), QStringLiteral("PRAGMA main.mmap_size=%1").arg(kMapBytes));
            for (size_t i; (i = next++) < checks.size();) {
                QElapsedTimer clock;
                clock.start();
                try {
                    checks[i].faults = checks[i].run(w.handle());
                } catch (const db::DbError& e) {
                    checks[i].faults << e.message();
                    if (!checks[i].engine)
                        unreadable = true;
                }
                checks[i].ms = double(clock.nsecsElapsed()) / 1e6;
            }
        } catch (...) {
            // The copy cannot be read: the long way finds out why.
            unreadable = true;
        }
    };
    const unsigned threads = std::min<unsigned>(kCheckThreads, std::max(2u, std::thread::hardware_concurrency() / 2));
    for (unsigned i = 0; i < threads; ++i)
        readers.emplace_back(read);
    auto joined = [&] {
        for (std::thread& r : readers)
            if (r.joinable())
                r.join();
    };

    // Second pass: the rules are checked while the pages go over.
    Phase(QStringLiteral("write-back, checks alongside"));
    const int firstPass = m_steps;
    const auto writeBackStep = [&](int done, int total) {
        const int due = firstPass + int(qlonglong(m_existing) * done / total);
        while (m_steps < std::min(due, m_existing * 6 - 1))
            Step(QStringLiteral("Zakładanie więzów integralności"));
    };
    bool copyFaulty = false;
    bool replaced = false;
    try {
        replaced = ReplaceContent(h, writeBackStep, [&] {
            Phase(QStringLiteral("waiting for the checks"));
            // Meanwhile the pages already in the data file's journal go to the
            // disk, leaving the commit's own sync little to do.
            std::thread flush([wal = QFile::encodeName(PathName + QStringLiteral("-wal"))] {
                const int fd = ::open(wal.constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    ::fdatasync(fd);
                    ::close(fd);
                }
            });
            joined();
            flush.join();
            bool engineFault = false;
            for (const Check& k : checks) {
                CheckMs.emplace_back(k.name, k.ms);
                if (k.engine && !k.faults.isEmpty())
                    engineFault = true;
            }
            std::stable_sort(CheckMs.begin(), CheckMs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
            copyFaulty = engineFault || unreadable;
            if (copyFaulty)
                return false;
            for (const Check& k : checks)
                Failures << k.faults;
            return Failures.isEmpty();
        });
    } catch (...) {
        joined();
        throw;
    }
    joined();
    if (copyFaulty)
        return WholeCopy::Failed;
    while (replaced && m_steps < m_existing * 6)
        Step(QStringLiteral("Zakładanie więzów integralności"));
    return replaced ? WholeCopy::Done : WholeCopy::Refused;
}

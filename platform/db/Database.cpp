/*
 * Manages one SQLite connection to a data folder's data file. open() checks the folder and file,
 * opens the file without creating it, registers the Polish collations and case functions, and
 * refuses files that lack the program's tables. Engine failures become DbError values with Polish
 * user messages through makeError. Connections are kept in a case-insensitive, mutex-guarded
 * registry by name. Each connection tracks its open data sets so that closeAll() and the
 * destructor can close them first. begin/commit/rollback keep a depth counter that maps the
 * outermost level to BEGIN IMMEDIATE and inner levels to numbered savepoints, and Transaction
 * wraps one level in a scope.
 */
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include "platform/db/Schema.h"

#include <QSet>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace db {

// ===========================================================================
// Errors

DbError::DbError(const QString& message, int code, const QString& detail)
    : std::runtime_error(message.toStdString()), message_(message), code_(code), detail_(detail)
{
}

// primaryCode() strips the extended bits, so any constraint kind counts here. isForeignKey
// compares the full extended code instead.
bool DbError::isConstraint() const { return primaryCode() == SQLITE_CONSTRAINT; }
bool DbError::isForeignKey() const { return code_ == SQLITE_CONSTRAINT_FOREIGNKEY; }
bool DbError::isBusy() const { return primaryCode() == SQLITE_BUSY || primaryCode() == SQLITE_LOCKED; }

namespace {

// Turns a result code into a DbError with a Polish message. The connection's extended code is used
// only when its low byte matches rc, so a stale code from an earlier call is not picked up. For
// example, rc 19 (constraint) with extended 787 keeps 787, the foreign-key variant.
DbError makeError(sqlite3* h, int rc, const QString& what)
{
    const int ext = h ? sqlite3_extended_errcode(h) : rc;
    int code = (ext & 0xff) == (rc & 0xff) ? ext : rc;
    const QString detail = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A restricted delete is reported by the engine as a trigger failure.
    if ((code & 0xff) == SQLITE_CONSTRAINT && detail.contains(QLatin1String("FOREIGN KEY constraint failed")))
        code = SQLITE_CONSTRAINT_FOREIGNKEY;
    QString msg;
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
            // what is the lowercased first word of the failed statement (see exec). For "delete"
            // the message says other rows still refer to this one; for any other statement it says
            // a referenced row is missing.
            if (what == QLatin1String("delete"))
                msg = QStringLiteral("Nie można usunąć rekordu, ponieważ są z nim powiązane inne rekordy.");
            else
                msg = QStringLiteral("Rekord odwołuje się do rekordu, który nie istnieje.");
        } else if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
            msg = QStringLiteral("Rekord o takim kluczu już istnieje.");
        } else if (code == SQLITE_CONSTRAINT_NOTNULL) {
            // The engine's text ends with the column after the last colon. For example, "NOT NULL
            // constraint failed: T.COL" yields "T.COL" in the message. Without a colon the generic
            // message is used.
            const int colon = detail.lastIndexOf(QLatin1Char(':'));
            const QString field = colon >= 0 ? detail.mid(colon + 1).trimmed() : QString();
            msg = field.isEmpty() ? QStringLiteral("Pole wymagane nie zostało wypełnione.")
                                  : QStringLiteral("Pole wymagane %1 nie zostało wypełnione.").arg(field);
        } else {
            msg = QStringLiteral("Zapis narusza reguły poprawności danych.");
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        msg = QStringLiteral("Dane są zajęte przez innego użytkownika lub inny program. Spróbuj ponownie za chwilę.");
        break;
    case SQLITE_READONLY:
        msg = QStringLiteral("Plik danych jest tylko do odczytu.");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        msg = QStringLiteral("Plik danych jest uszkodzony lub nie jest plikiem danych programu.");
        break;
    case SQLITE_FULL:
        msg = QStringLiteral("Brak miejsca na dysku.");
        break;
    case SQLITE_CANTOPEN:
        msg = QStringLiteral("Nie można otworzyć pliku danych.");
        break;
    default:
        // Any code not handled above shows the engine's own text after a fixed Polish prefix.
        msg = QStringLiteral("Błąd bazy danych: %1").arg(detail);
        break;
    }
    return DbError(msg, code, detail);
}

// ===========================================================================
// Polish collation

// Alphabet order; upper and lower case share a letter's place.
const char16_t kAlphabet[] = u"aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż";

// primary alone decides the order. fold and upper only break ties between texts whose primaries
// are all equal.
struct Weight {
    quint32 primary;
    quint32 fold;   // the lower-case code point
    bool upper;
};

// Holds precomputed weights for every code point below kSize. Code points at or above kSize are
// computed again on each lookup.
class WeightTable {
public:
    WeightTable()
    {
        for (char32_t c = 0; c < kSize; ++c)
            table_[c] = compute(c);
    }
    Weight operator()(char32_t c) const { return c < kSize ? table_[c] : compute(c); }

private:
    static constexpr char32_t kSize = 0x250;
    // Linear search in kAlphabet. It returns -1 for anything not in the Polish alphabet, including
    // uppercase input.
    static int letterPos(char32_t lower)
    {
        for (int i = 0; kAlphabet[i]; ++i)
            if (char32_t(kAlphabet[i]) == lower)
                return i;
        return -1;
    }
    static Weight compute(char32_t c)
    {
        Weight w;
        const char32_t lower = QChar::toLower(c);
        w.fold = lower;
        // A character counts as upper case when lowering it changes it. For example, 'Ł' gets
        // upper = true and the same primary as 'ł'.
        w.upper = lower != c;
        int pos = letterPos(lower);
        if (pos >= 0) {
            // Letters are spaced four apart, which leaves room for the +1 weight below. For
            // example, 'a' is 0x100000, 'ą' 0x100004 and 'b' 0x100008.
            w.primary = 0x100000 + quint32(pos) * 4;
            return w;
        }
        // Other accented Latin letters sort just after their base letter.
        if (c >= 0xC0 && c < 0x250) {
            // Here c is below 0x250, so it fits in one UTF-16 unit. For example, 'à' decomposes to
            // 'a' plus a combining mark, giving 0x100001, which sorts between 'a' and 'ą'.
            const QString dec = QChar(char16_t(c)).decomposition();
            if (!dec.isEmpty()) {
                pos = letterPos(dec.at(0).toLower().unicode());
                if (pos >= 0) {
                    w.primary = 0x100000 + quint32(pos) * 4 + 1;
                    return w;
                }
            }
        }
        // Spaces, digits and punctuation before letters; everything else after.
        w.primary = c < 0x80 ? quint32(c) : 0x200000 + quint32(c);
        return w;
    }
    std::array<Weight, kSize> table_;
};

// A function-local static, built once on first use. C++ makes that initialisation thread-safe.
const WeightTable& weights()
{
    static const WeightTable t;
    return t;
}

// Decodes one UTF-8 code point; a malformed byte stands for itself.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    // A bad lead byte, a truncated sequence or a bad continuation byte consumes only that one
    // byte. The next call then resumes at the following byte.
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else return 0xDC00 + b;
    if (end - p < extra)
        return 0xDC00 + b;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + b;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

// Walks both texts code point by code point, and the first differing primary weight decides.
// Otherwise it remembers only the first case or fold difference in tie. For example, "Ala" and
// "ala" have equal primaries but tie = -1, so "Ala" sorts first; with noCase both folds are 'a',
// so they compare equal.
int comparePolishUtf8(const unsigned char* a, int na, const unsigned char* b, int nb, bool noCase)
{
    const WeightTable& w = weights();
    const unsigned char* pa = a; const unsigned char* ea = a + na;
    const unsigned char* pb = b; const unsigned char* eb = b + nb;
    int tie = 0;      // first difference after the letters themselves
    while (pa < ea && pb < eb) {
        const Weight wa = w(nextCodePoint(pa, ea));
        const Weight wb = w(nextCodePoint(pb, eb));
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (tie == 0) {
            if (noCase) {
                if (wa.fold != wb.fold)
                    tie = wa.fold < wb.fold ? -1 : 1;
            } else if (wa.upper != wb.upper) {
                tie = wa.upper ? -1 : 1;    // upper case first
            } else if (wa.fold != wb.fold) {
                tie = wa.fold < wb.fold ? -1 : 1;
            }
        }
    }
    // A text that is a prefix of the other sorts first whatever tie says. For example, "abc" comes
    // after "ABC…"'s prefix "ab".
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    // With noCase a zero tie is returned as equality. This makes "ALA" and "ala" equal under
    // PLNOCASE.
    if (tie != 0 || noCase)
        return tie;
    // A total order: only identical texts are equal.
    const int n = std::memcmp(a, b, size_t(std::min(na, nb)));
    if (n != 0)
        return n < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// SQLite collation callback. The user pointer is unused, and the lengths are byte counts of UTF-8
// text.
int collatePL(void*, int na, const void* a, int nb, const void* b)
{
    return comparePolishUtf8(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb, false);
}

int collatePLNoCase(void*, int na, const void* a, int nb, const void* b)
{
    return comparePolishUtf8(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb, true);
}

// upper()/lower() that know Polish letters (the built-in ones only know ASCII).
void caseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper)
{
    // NULL in, NULL out, as with the built-in functions being replaced.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The byte count is read after sqlite3_value_text, so that it matches the UTF-8 form just
    // produced.
    const int n = sqlite3_value_bytes(argv[0]);
    const QString s = QString::fromUtf8(text, n);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because out is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}
void upperFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); }
void lowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); }

// SQLITE_OK when the file holds every table of the program, SQLITE_NOTADB when
// it is some other database (or an empty file), the engine's code when the
// schema cannot be read. The marks table is left out: older data folders and
// the rebuild may lack it and nothing reads it.
int checkProgramTables(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    // Any failure to prepare, for example on a file that is not a database, is returned as the
    // engine's code.
    int rc = sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    QSet<QString> present;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper());
    sqlite3_finalize(st);
    // A step error other than the normal end of rows is reported as the engine's code, not as
    // NOTADB.
    if (rc != SQLITE_DONE)
        return rc;
    for (const TableDef& t : Schema::tables())
        if (t.name.compare(QLatin1String("FakturaZnacz"), Qt::CaseInsensitive) != 0
            && !present.contains(t.name.toUpper()))
            return SQLITE_NOTADB;
    return SQLITE_OK;
}

// Connections by name.
QMutex& registryMutex()
{
    // Guards every read and write of the registry. Connections can be created, looked up and
    // destroyed on any thread.
    static QMutex m;
    return m;
}
QHash<QString, Database*>& registry()
{
    // Keyed by the uppercased name. The pointers are not owned, and each Database removes its own
    // entry on destruction.
    static QHash<QString, Database*> r;
    return r;
}

} // namespace

// ===========================================================================
// Data sets

DataSetBase::DataSetBase(Database& db) : db_(&db) {}

// Leaves the connection's list if still on it. Database's destructor and closeAll clear
// registered_ first, so this never reaches a connection that has let go of it.
DataSetBase::~DataSetBase()
{
    if (registered_)
        db_->removeDataSet(this);
}

// Calling again with the current state does nothing, so subclasses can call it on every open and
// close.
void DataSetBase::setRegistered(bool open)
{
    if (open == registered_)
        return;
    registered_ = open;
    if (open)
        db_->addDataSet(this);
    else
        db_->removeDataSet(this);
}

// ===========================================================================
// Database

Database::Database(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    // An unnamed connection is not registered. A second connection with the same name replaces the
    // first in the registry.
    if (!name.isEmpty()) {
        QMutexLocker lock(&registryMutex());
        registry().insert(name.toUpper(), this);
    }
}

// The entry is erased only if it still points at this object. That way, destroying a replaced
// connection does not remove its successor.
Database::~Database()
{
    {
        QMutexLocker lock(&registryMutex());
        auto it = registry().find(name_.toUpper());
        if (it != registry().end() && it.value() == this)
            registry().erase(it);
    }
    // A copy is iterated, because close() may call setRegistered(false), which removes the set
    // from dataSets_ during the loop.
    const QList<DataSetBase*> sets = dataSets_;
    for (DataSetBase* ds : sets) {
        try {
            // Errors are swallowed, since a destructor must not throw.
            ds->close();
        } catch (...) {
        }
        ds->registered_ = false;   // it must not reach back into this connection later
    }
    dataSets_.clear();
    closeHandle();
}

Database& Database::main()
{
    // Deliberately never destroyed: data sets of static windows may outlive main().
    static Database* instance = new Database(mainName());
    return *instance;
}

// The name is trimmed and uppercased to match the registry keys.
Database* Database::byName(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(name.trimmed().toUpper(), nullptr);
}

Database& Database::require(const QString& name)
{
    // The main name is resolved through main(), which creates that connection on first use even
    // before it was registered.
    if (name.trimmed().compare(mainName(), Qt::CaseInsensitive) == 0)
        return main();
    Database* d = byName(name);
    if (!d)
        throw DbError(QStringLiteral("Nieznana baza danych \"%1\".").arg(name));
    return *d;
}

QString Database::dataFilePath(const QString& folder)
{
    return QDir(folder).filePath(dataFileName());
}

// folder_ is not cleared by closeAll, so this still returns the last file after a close.
QString Database::filePath() const { return folder_.isEmpty() ? QString() : dataFilePath(folder_); }

void Database::registerCollations(sqlite3* h)
{
    sqlite3_create_collation_v2(h, "PL", SQLITE_UTF8, nullptr, collatePL, nullptr);
    sqlite3_create_collation_v2(h, "PLNOCASE", SQLITE_UTF8, nullptr, collatePLNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
}

int Database::comparePolish(const QString& a, const QString& b, bool caseInsensitive)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return comparePolishUtf8(reinterpret_cast<const unsigned char*>(ua.constData()), int(ua.size()),
                             reinterpret_cast<const unsigned char*>(ub.constData()), int(ub.size()),
                             caseInsensitive);
}

int Database::checkProgramTables(sqlite3* handle) { return ::db::checkProgramTables(handle); }

// Closes any current connection first. It then checks the folder, the file and its access, and
// opens without SQLITE_OPEN_CREATE. handle_ and folder_ are set only after every step succeeds, so
// a failed open leaves isOpen() false.
void Database::open(const QString& folder)
{
    if (isOpen())
        closeAll();
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    const QString path = dataFilePath(folder);
    const QFileInfo fi(path);
    // Both empty and whitespace-only folder strings are refused before any file test.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("Folder danych \"%1\" nie istnieje.").arg(nativeFolder), SQLITE_CANTOPEN);
    if (!fi.exists() || !fi.isFile())
        throw DbError(QStringLiteral("W folderze danych \"%1\" nie ma pliku danych %2.")
                          .arg(nativeFolder, dataFileName()),
                      SQLITE_CANTOPEN);
    if (!fi.isReadable() || !fi.isWritable())
        throw DbError(QStringLiteral("Brak dostępu do pliku danych %1 w folderze \"%2\" (odczyt i zapis).")
                          .arg(dataFileName(), nativeFolder),
                      SQLITE_CANTOPEN);
    // The engine keeps its journal beside the data file, so a folder that
    // cannot be written stops every save even when the file itself could be.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        throw DbError(QStringLiteral("Nie można zapisywać w folderze danych \"%1\" (folder tylko do odczytu).")
                          .arg(nativeFolder),
                      SQLITE_READONLY);

    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // Builds the Polish message from the engine's error while the handle is still valid, then
    // closes it and throws with the folder named. This covers the handle a failed sqlite3_open_v2
    // may return.
    auto fail = [&](int code) {
        const DbError inner = makeError(h, code, {});
        sqlite3_close_v2(h);
        throw DbError(QStringLiteral("Nie można otworzyć pliku danych w folderze \"%1\": %2")
                          .arg(nativeFolder, inner.message()),
                      inner.code(), inner.detail());
    };
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_extended_result_codes(h, 1);
    // Waits up to 5000 ms for another connection's lock before a statement gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(h, 5000);
    registerCollations(h);
    rc = sqlite3_exec(h, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // Nothing is written (not even the journal mode, which would turn an
    // empty file into a database) before the file shows this program's tables.
    rc = checkProgramTables(h);
    if (rc != SQLITE_OK)
        fail(rc);
    rc = sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    handle_ = h;
    folder_ = folder;
    // A fresh connection starts outside any transaction.
    depth_ = 0;
}

void Database::closeHandle()
{
    if (!handle_)
        return;
    // ROLLBACK is sent only if the engine still holds a transaction. After an error the engine may
    // already have ended it.
    if (depth_ > 0 && !sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
}

// aboutToClose is emitted before anything is closed, so listeners can still use their data sets.
void Database::closeAll()
{
    emit aboutToClose();
    const QList<DataSetBase*> sets = dataSets_;
    for (DataSetBase* ds : sets) {
        // Skips a set that an earlier set's close() already removed from the list.
        if (!dataSets_.contains(ds))
            continue;
        try {
            ds->close();
        } catch (...) {
            // Closing must not stop halfway: the connection goes anyway.
        }
        ds->registered_ = false;
        // Removed explicitly, because a close() that threw may not have unregistered the set.
        removeDataSet(ds);
    }
    closeHandle();
}

void Database::reopen()
{
    // The folder is copied before closeAll. If open() fails, the throw skips reopened(), and
    // folder_ keeps its old value for another try.
    const QString folder = folder_;
    if (folder.isEmpty())
        throw DbError(QStringLiteral("Baza danych nie była otwarta."));
    closeAll();
    open(folder);
    emit reopened();
}

sqlite3* Database::handle() const
{
    if (!handle_)
        throw DbError(QStringLiteral("Baza danych nie jest otwarta."), SQLITE_MISUSE);
    return handle_;
}

void Database::exec(const QString& sql)
{
    sqlite3* h = handle();
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(h, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Takes the statement's first word in lower case, for example "delete" from "DELETE FROM
        // x". makeError uses it to choose the wording for reference failures.
        const QString lead = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        throw makeError(h, rc, lead);
    }
}

// Both go through handle(), so they throw on a closed connection instead of passing null to
// SQLite.
qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(handle()); }
int Database::changes() const { return sqlite3_changes(handle()); }

// handle_ may be null here. makeError then uses the generic text for rc.
DbError Database::error(int rc, const QString& what) const { return makeError(handle_, rc, what); }
DbError Database::errorOf(sqlite3* handle, int rc, const QString& what) { return makeError(handle, rc, what); }

// The outermost level takes the write lock at once with BEGIN IMMEDIATE. Inner levels are
// savepoints named by the depth before the increment: at depth 1 it creates qw_sp1, and depth
// becomes 2.
void Database::begin()
{
    sqlite3* h = handle();
    if (depth_ > 0 && sqlite3_get_autocommit(h))
        depth_ = 0;    // the engine ended the transaction itself after an error
    if (depth_ == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        exec(QStringLiteral("SAVEPOINT qw_sp%1").arg(depth_));
    ++depth_;
}

void Database::commit()
{
    sqlite3* h = handle();
    if (depth_ <= 0)
        throw DbError(QStringLiteral("Brak otwartej transakcji."), SQLITE_MISUSE);
    // The engine has rolled everything back, so all levels are gone. The depth is reset to 0, not
    // just lowered by one.
    if (sqlite3_get_autocommit(h)) {
        depth_ = 0;
        throw DbError(QStringLiteral("Transakcja została wycofana po błędzie; zmiany nie zostały zapisane."),
                      SQLITE_ABORT);
    }
    if (depth_ == 1)
        exec(QStringLiteral("COMMIT"));   // on failure the transaction stays open for a rollback
    else
        exec(QStringLiteral("RELEASE qw_sp%1").arg(depth_ - 1));
    --depth_;
}

// Nothing to undo, so it returns silently. This lets destructors call it freely.
void Database::rollback()
{
    if (!handle_ || depth_ <= 0) {
        depth_ = 0;
        return;
    }
    if (sqlite3_get_autocommit(handle_)) {
        // Each remaining level's rollback takes this branch as well, until the depth reaches 0.
        --depth_;   // already rolled back by the engine
        return;
    }
    if (depth_ == 1) {
        // The depth is lowered before exec, so the level counts as ended even if the statement
        // throws.
        --depth_;
        exec(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("qw_sp%1").arg(depth_ - 1);
        --depth_;
        // ROLLBACK TO undoes the changes made since the savepoint but keeps it, and RELEASE then
        // removes it. At depth 2 this acts on qw_sp1.
        exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp));
    }
}

// A set is listed at most once, so a single removeAll takes it off.
void Database::addDataSet(DataSetBase* ds)
{
    if (!dataSets_.contains(ds))
        dataSets_.append(ds);
}

void Database::removeDataSet(DataSetBase* ds) { dataSets_.removeAll(ds); }

// ===========================================================================
// Transaction

Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

// Rolls back only a level that neither commit() nor rollback() ended. Errors are swallowed, since
// a destructor must not throw.
Transaction::~Transaction()
{
    if (active_) {
        try {
            db_.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (!active_)
        throw DbError(QStringLiteral("Transakcja została już zakończona."), SQLITE_MISUSE);
    // active_ is cleared only after the commit succeeds. A failed commit leaves the scope active,
    // and the destructor then rolls it back.
    db_.commit();
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    // Cleared first, so a rollback that throws is not tried again by the destructor.
    active_ = false;
    db_.rollback();
}

} // namespace db

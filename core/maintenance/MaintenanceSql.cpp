/*
 * Low-level SQLite helpers for the maintenance code. exec runs SQL text, rows and value run one
 * prepared statement with bound values, and quoted quotes an identifier. Connection opens an
 * existing data file with collations and foreign keys set up. inUpgradeTransaction runs schema
 * work with foreign-key enforcement turned off, inside one write transaction. Each failure is
 * thrown as a db error.
 */
#include "core/maintenance/MaintenanceSql.h"
#include "core/maintenance/TableRebuild.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace maint {

namespace {

// Owns a prepared statement and finalizes it on every exit path, including throws. Finalizing a
// null statement does nothing.
struct Stmt
{
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

void bindAll(sqlite3* h, sqlite3_stmt* s, const QVariantList& binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        int rc = SQLITE_OK;
        // Parameters are numbered from 1. Int and LongLong are bound as 64-bit integers, Double as
        // a real, and every other type as UTF-8 text.
        if (v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(s, i + 1, v.toDouble());
        } else {
            const QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because t is destroyed at the end of
            // this iteration.
            rc = sqlite3_bind_text(s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw db::Database::errorOf(h, rc);
    }
}

QVariant columnValue(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    // A NULL column gives an invalid QVariant.
    default: return QVariant();
    }
}

} // namespace

void exec(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(h, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw db::Database::errorOf(h, rc, sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower());
}

QList<QVariantList> rows(sqlite3* h, const QString& sql, const QVariantList& binds)
{
    Stmt st;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is prepared.
    int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st.s, nullptr);
    if (rc != SQLITE_OK)
        throw db::Database::errorOf(h, rc);
    bindAll(h, st.s, binds);
    QList<QVariantList> out;
    const int n = sqlite3_column_count(st.s);
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(st.s, i);
        out << row;
    }
    // Any step result other than SQLITE_DONE throws, and the rows read so far are dropped.
    if (rc != SQLITE_DONE)
        throw db::Database::errorOf(h, rc);
    return out;
}

QVariant value(sqlite3* h, const QString& sql, const QVariantList& binds)
{
    const QList<QVariantList> r = rows(h, sql, binds);
    // No rows, or no columns, give an invalid QVariant.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QString quoted(const QString& id)
{
    QString s = id;
    // Embedded quotes are doubled: a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

Connection::Connection(const QString& filePath, bool exclusive, int busyTimeoutMs, int openFlags)
{
    // A missing file is refused before opening, so the user gets this message rather than
    // SQLite's.
    if (!QFileInfo(filePath).isFile())
        throw db::DbError(QStringLiteral("Nie ma pliku danych \"%1\".").arg(filePath), SQLITE_CANTOPEN);
    int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &h_, SQLITE_OPEN_READWRITE | openFlags, nullptr);
    try {
        // sqlite3_open_v2 can leave a handle even when it fails, so the catch closes h_ before
        // rethrowing.
        if (rc != SQLITE_OK)
            throw db::Database::errorOf(h_, rc);
        sqlite3_extended_result_codes(h_, 1);
        sqlite3_busy_timeout(h_, busyTimeoutMs);
        db::Database::registerCollations(h_);
        if (exclusive)
            exec(h_, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        // The first read takes the lock (and proves the file is a database).
        exec(h_, QStringLiteral("PRAGMA foreign_keys=ON; SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        close();
        throw;
    }
}

Connection::~Connection() { close(); }

void Connection::close()
{
    if (h_)
        sqlite3_close_v2(h_);
    h_ = nullptr;
}

bool inUpgradeTransaction(sqlite3* h, const std::function<bool()>& work)
{
    if (!sqlite3_get_autocommit(h)) {
        if (value(h, QStringLiteral("PRAGMA foreign_keys")).toInt() != 0)
            throw db::DbError(QStringLiteral("Zmiana struktury tabel nie może się odbyć wewnątrz otwartej transakcji."));
        return work();
    }
    // The foreign-key switch cannot change inside a transaction; tables are
    // rebuilt with it off and their rows checked before the commit.
    const bool foreignKeys = value(h, QStringLiteral("PRAGMA foreign_keys")).toInt() != 0;
    exec(h, QStringLiteral("PRAGMA foreign_keys=OFF"));
    bool done = false;
    try {
        // IMMEDIATE takes the write lock at the start, so no other writer can get in between.
        exec(h, QStringLiteral("BEGIN IMMEDIATE"));
        done = work();
        exec(h, done ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    } catch (...) {
        // A rollback is issued only while a transaction is still open; BEGIN may have failed, or
        // COMMIT may have ended it. The raw calls ignore their own errors, so the original
        // exception is the one passed on.
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        if (foreignKeys)
            sqlite3_exec(h, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        throw;
    }
    if (foreignKeys)
        exec(h, QStringLiteral("PRAGMA foreign_keys=ON"));
    return done;
}

} // namespace maint

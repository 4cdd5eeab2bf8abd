/*
 * Wraps one sqlite3 prepared statement. The constructor prepares the first statement of the text
 * and throws the database's error when that fails. bind and bindByName store values in the form
 * Query::toSqlValue gives, step and exec run the statement, and the column readers turn the
 * current row into QVariants or plain values. Text of only blanks or comments leaves the handle
 * null, and each method that checks the handle then does nothing or returns zero.
 */
#include "platform/db/Statement.h"

#include "platform/db/Query.h"

#include <sqlite3.h>

namespace db {

Statement::Statement(Database& db, const QString& sql, QString* tail) : db_(db)
{
    sqlite3* h = db.handle();
    const QByteArray text = sql.toUtf8();
    const char* rest = nullptr;
    const int rc = sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt_, &rest);
    if (rc != SQLITE_OK) {
        // Nulls the handle so the destructor does not finalize a statement that was never made.
        stmt_ = nullptr;
        throw db.error(rc);
    }
    if (tail)
        *tail = rest ? QString::fromUtf8(rest, int(text.constData() + text.size() - rest)) : QString();
    // The first word of the trimmed text, lower-cased: "  INSERT INTO x" gives "insert". It is
    // passed to the error raised by a failed step.
    what_ = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

int Statement::paramCount() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

QString Statement::paramName(int index1) const
{
    const char* n = stmt_ ? sqlite3_bind_parameter_name(stmt_, index1) : nullptr;
    if (!n)
        return {};
    // Skips the one-character prefix (':', '@' or '$'). An anonymous '?' has no name, so it
    // returns "".
    return QString::fromUtf8(n + 1);
}

void Statement::bind(int index1, const QVariant& value)
{
    if (!stmt_)
        return;
    const QVariant v = Query::toSqlValue(value);
    int rc = SQLITE_OK;
    // An invalid and a null QVariant both bind as SQL NULL.
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt_, index1);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Every integer kind binds as a 64-bit integer.
            rc = sqlite3_bind_int64(stmt_, index1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because b goes out of scope at the end
            // of this case.
            rc = sqlite3_bind_blob64(stmt_, index1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Any other type binds as its QString form, encoded as UTF-8.
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw db_.error(rc);
}

void Statement::bindByName(const QVariantMap& lowerNameValues)
{
    const int n = paramCount();
    // Names are compared after lower-casing. A parameter missing from the map gets an invalid
    // QVariant and so binds as NULL.
    for (int i = 1; i <= n; ++i)
        bind(i, lowerNameValues.value(paramName(i).toLower()));
}

bool Statement::step()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is read before the reset so that it describes the failed step. The reset returns
    // the statement to its start.
    const DbError e = db_.error(rc, what_);
    sqlite3_reset(stmt_);
    throw e;
}

int Statement::exec()
{
    while (step()) {
    }
    // sqlite3_changes reports the most recent INSERT, UPDATE or DELETE on the connection, not this
    // statement alone.
    return stmt_ ? sqlite3_changes(db_.handle()) : 0;
}

void Statement::reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        // clear_bindings sets every parameter back to NULL; reset alone would keep the old values.
        sqlite3_clear_bindings(stmt_);
    }
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

QString Statement::declaredType(int i) const
{
    const char* t = sqlite3_column_decltype(stmt_, i);
    return t ? QString::fromUtf8(t) : QString();
}

QVariant Statement::column(int i) const
{
    // The switch uses the storage class of this row's value, not the declared column type, so a
    // REAL column holding an integer reads as qlonglong.
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        // The length comes from sqlite3_column_bytes, called after column_text, so it counts UTF-8
        // bytes.
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_BLOB: {
        const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return QVariant(QByteArray(b, sqlite3_column_bytes(stmt_, i)));
    }
    default:
        return QVariant();
    }
}

qint64 Statement::columnInt(int i) const
{
    return sqlite3_column_int64(stmt_, i);
}

double Statement::columnDouble(int i) const
{
    return sqlite3_column_double(stmt_, i);
}

std::string_view Statement::columnUtf8(int i) const
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // NULL gives an empty view. The view points into SQLite's memory.
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

} // namespace db

#pragma once
// Plain SQL on a raw connection, for the maintenance routines (structure check,
// upgrade, rebuild): they work on the program's own connection and on
// connections of their own (an exclusive one, a restored file) alike.
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace maint {

// Runs statements without results; throws db::DbError with the layer's Polish message.
void exec(sqlite3* h, const QString& sql);
// Every row of one statement, values bound by position.
QList<QVariantList> rows(sqlite3* h, const QString& sql, const QVariantList& binds = {});
// The first column of the first row, null when there is none.
QVariant value(sqlite3* h, const QString& sql, const QVariantList& binds = {});
// An identifier in double quotes (names come from the code or the file's own schema).
QString quoted(const QString& id);

// A connection of its own on a data file, with the layer's collations. With
// `exclusive` the file is held in exclusive locking mode from the first read
// on; another connection on the file makes the open fail (busy).
class Connection
{
public:
    // `openFlags` adds to the engine's open flags (SQLITE_OPEN_NOFOLLOW).
    Connection(const QString& filePath, bool exclusive, int busyTimeoutMs = 5000, int openFlags = 0);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return h_; }
    void close();

private:
    sqlite3* h_ = nullptr;
};

} // namespace maint

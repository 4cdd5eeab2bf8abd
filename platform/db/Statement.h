#pragma once
// One prepared SQLite statement, for this layer's classes and for code that
// needs a statement at a time (binding and reading as Query does).
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <string_view>

struct sqlite3_stmt;

namespace db {

class Statement {
public:
    // Prepares the first statement of sql; *tail (when given) receives the rest.
    Statement(Database& db, const QString& sql, QString* tail = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isEmpty() const { return stmt_ == nullptr; }   // only blanks or comments
    int paramCount() const;
    QString paramName(int index1) const;                // without the leading ':', "" for '?'
    void bind(int index1, const QVariant& value);       // stored form as Query::toSqlValue
    // Binds every parameter whose name (case-insensitive) is a key of values
    // (keys in lower case); others get NULL.
    void bindByName(const QVariantMap& lowerNameValues);
    bool step();                                        // true: a row is ready; throws DbError on failure
    int exec();                                         // steps to the end; rows changed
    void reset();
    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;                  // "" for expressions
    QVariant column(int i) const;                       // null, qlonglong, double, QString or QByteArray
    // The same without a QVariant, for loops over very many rows: NULL reads
    // as 0 or an empty text; the text stays valid until the next step.
    qint64 columnInt(int i) const;
    double columnDouble(int i) const;
    std::string_view columnUtf8(int i) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString what_;    // first word of the statement, for error wording
};

} // namespace db

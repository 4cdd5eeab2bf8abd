#pragma once
// An SQL statement held as lines, with %Name macros and :Name parameters.
// open() reads the whole result into memory: meant for the small queries of
// windows and reports; long lists use GridModel.
#include "platform/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3;

namespace db {

class Statement;

class Query : public DataSetBase {
public:
    explicit Query(Database& db = Database::main());
    Query(const QString& sql, Database& db = Database::main());
    ~Query() override;

    // --- SQL text -----------------------------------------------------------
    void clear();                              // closes and empties the lines (parameters and macros stay)
    void add(const QString& line);             // appends one line
    void setSql(const QString& text);          // replaces the lines (split on \n)
    void setSql(const QStringList& lines);
    const QStringList& lines() const { return lines_; }
    QString text() const;                      // the lines joined with \n, macros not applied

    // A macro "%Name" in the text is replaced by its text before preparing.
    // Only ever code-written SQL; never user input. Names are case-insensitive;
    // an unset macro is replaced by nothing.
    void setMacro(const QString& name, const QString& sqlText);
    QString macro(const QString& name) const;
    void clearMacros();
    QString preparedText() const;              // the text with macros applied

    // --- parameters ---------------------------------------------------------
    // Named :Name (case-insensitive, given without the colon). A value is bound
    // only when the prepared text has the parameter. QDate -> 'YYYY-MM-DD',
    // QDateTime -> 'YYYY-MM-DD HH:MM:SS', bool -> 0/1, null QVariant -> NULL,
    // QByteArray -> blob.
    void setParam(const QString& name, const QVariant& value);
    // By position among the distinct parameter names of the prepared text (0-based).
    void setParamAt(int position, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();
    QStringList paramNames() const;            // in the prepared text, in order of first appearance
    bool hasParam(const QString& name) const;

    // --- running ------------------------------------------------------------
    // Runs the text; returns the rows changed. A single statement stays
    // prepared while the text is unchanged, so a loop of exec() with new
    // parameter values does not parse it again.
    int exec();
    void open();                               // runs and reads every row; positioned on the first
    void close() override;
    bool isOpen() const override { return open_; }
    qint64 lastInsertId() const { return lastInsertId_; }
    int rowsAffected() const { return rowsAffected_; }

    // --- navigation ---------------------------------------------------------
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const;                         // 1-based position of the current row, 0 when empty
    void setRecNo(int recNo);
    int recordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }

    // --- fields of the current row ----------------------------------------
    // Names are case-insensitive; an unknown name throws DbError. NULL reads as
    // 0, empty text, false or an invalid date.
    QStringList fieldNames() const { return fieldNames_; }
    int fieldCount() const { return fieldNames_.size(); }
    int fieldIndex(const QString& name) const; // -1 when unknown
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString& name) const; // raw value (null stays null)
    QVariant value(int column) const;
    bool isNull(const QString& name) const;
    int asInt(const QString& name) const;
    qint64 asInt64(const QString& name) const;
    double asDouble(const QString& name) const;
    QString asString(const QString& name) const;
    bool asBool(const QString& name) const;    // numbers != 0, texts "T"/"true"/"1"
    QDate asDate(const QString& name) const;
    QDateTime asDateTime(const QString& name) const;

    // --- bookmarks ------------------------------------------------------------
    // A bookmark holds the row's values (or its key fields when set), so that it
    // finds the same row after a reopen.
    struct Bookmark {
        QVariantList values;
        int recNo = 0;
        bool isValid() const { return recNo > 0; }
    };
    void setKeyFields(const QStringList& fields);   // fields that identify a row (optional)
    Bookmark bookmark() const;
    // Goes to the bookmarked row; throws DbError when it is no longer there.
    void gotoBookmark(const Bookmark& b);
    bool bookmarkValid(const Bookmark& b) const;

    // Value helpers shared by the layer.
    static QVariant toSqlValue(const QVariant& v);  // the stored form of a bound value
    static int toInt(const QVariant& v);
    static double toDouble(const QVariant& v);
    static QString toString(const QVariant& v);
    static bool toBool(const QVariant& v);
    static QDate toDate(const QVariant& v);
    static QDateTime toDateTime(const QVariant& v);

private:
    void run(bool readRows);
    // Closed, with no rows, fields or current row.
    void clearResult();
    const QVariant& cell(int column) const;
    int requireField(const QString& name) const;
    int findBookmark(const Bookmark& b) const;

    QStringList lines_;
    QMap<QString, QString> macros_;        // lower-case name -> text
    QMap<QString, QVariant> params_;       // lower-case name -> value
    QMap<int, QVariant> positionalParams_;
    QStringList keyFields_;

    bool open_ = false;
    QStringList fieldNames_;
    QHash<QString, int> fieldIndex_;       // lower-case name -> column
    QVector<QVariantList> rows_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    qint64 lastInsertId_ = 0;
    int rowsAffected_ = 0;

    std::unique_ptr<Statement> cached_;
    QString cachedText_;
    sqlite3* cachedHandle_ = nullptr;
};

} // namespace db

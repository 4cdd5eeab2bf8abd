#pragma once
// A lazy model for grids over a Table or over a query text.
//
// Over a Table: the rows are the table's row ids (its order, range and filter);
// the values are read by id in pages of pageSize() rows as the view asks for
// them, on the table's connection, joins and calculated columns included.
// Over a query text: the first pageSize() rows, then more as the view asks
// (canFetchMore/fetchMore, LIMIT/OFFSET over the query; a further page is as
// large as the rows already read), never the whole result up front.
// Over a windowed query: every row counted at once by one COUNT, the values
// read in pages of pageSize() rows wherever the view looks; a page in the
// later half is read in the reverse order from the end, so the last screen
// of a long list costs what the first does.
#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

class Table;

class GridModel : public QAbstractTableModel, public DataSetBase {
    Q_OBJECT
public:
    enum class Format {
        Auto,       // by the schema type (or the stored value): dates dd.MM.yyyy, money 2 decimals
        Text,
        Integer,
        Number,     // decimals() places, decimal comma
        Money,      // 2 decimals, decimal comma, thousands separated by a no-break space
        Date,       // dd.MM.yyyy
        DateTime,   // dd.MM.yyyy hh:mm
        Bool        // "Tak" / "Nie"
    };
    // The raw (unformatted) value of a cell, for delegates and tests.
    static constexpr int RawRole = Qt::UserRole + 1;

    explicit GridModel(Database& db = Database::main(), QObject* parent = nullptr);
    ~GridModel() override;

    // --- source ---------------------------------------------------------------
    // Follows the table: resets when it reloads, reads its rows on its connection.
    // Alias "t" names the table in calculated columns and joins.
    void setTable(Table* table);
    Table* table() const { return table_; }
    // A query text (code-written) with its :Name parameter values. keyFields
    // identify a row (keyOfRow / rowOfKey).
    void setQuery(const QString& sql, const QVariantMap& params = {}, const QStringList& keyFields = {});
    // A query text without its ORDER BY, with the order and its exact reverse
    // ("K.Numer" and "K.Numer DESC"); the order must have no ties.
    void setWindowedQuery(const QString& sql, const QString& orderBy, const QString& reverseOrderBy,
                          const QVariantMap& params = {}, const QStringList& keyFields = {});
    bool isWindowed() const { return !orderBy_.isEmpty(); }
    void setKeyFields(const QStringList& fields) { keyFields_ = fields; }
    QStringList keyFields() const;

    // --- columns (set before select(); none added = every field of the source) --
    void addColumn(const QString& field, const QString& caption = {}, Format format = Format::Auto);
    // A column computed in SQL over "t" and the joins, e.g.
    // addCalculatedColumn("Platnik", "Płatnik", "f.Symbol"), addJoin("LEFT JOIN FIRMY f ON f.Kod_fi = t.PlatnikNo").
    void addCalculatedColumn(const QString& name, const QString& caption, const QString& sqlExpression,
                             Format format = Format::Auto);
    void addJoin(const QString& joinClause);
    void clearColumns();
    void setCaption(const QString& field, const QString& caption);
    void setFormat(const QString& field, Format format, int decimals = 2);
    // Overrides the alignment the format gives (numbers right, the rest left).
    void setAlignment(const QString& field, Qt::Alignment alignment);
    int columnOf(const QString& field) const;          // -1 when not shown
    QString fieldOf(int column) const;
    void setPageSize(int rows) { pageSize_ = rows > 0 ? rows : 200; }
    int pageSize() const { return pageSize_; }

    // --- loading ----------------------------------------------------------------
    void select();                 // (re)loads: first page for a query, the id list for a table
    void close() override;         // empties the model
    bool isOpen() const override { return open_; }
    int loadedRowCount() const;    // rows whose values have been read so far

    // --- rows and keys --------------------------------------------------------------
    QVariant rawValue(int row, const QString& field) const;
    // The key of a view row: the primary key over a table, keyFields() over a query.
    QVariantList keyOfRow(int row) const;
    // The view row of a key (fetching further pages of a query as needed), -1 when absent.
    int rowOfKey(const QVariantList& key);

    // --- QAbstractTableModel ----------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // Formatting shared with other grids.
    static QString formatValue(const QVariant& value, Format format, int decimals = 2);

signals:
    void selected();

private:
    struct Column {
        QString field;           // result column name
        QString caption;
        QString expression;      // SQL for a calculated column, empty for a plain field
        Format format = Format::Auto;
        int decimals = 2;
        Qt::Alignment alignment;   // none: by the format
    };
    void tableReloaded();
    void ensureColumns();
    // No rows loaded, closed; inside a model reset.
    void dropRows();
    Format effectiveFormat(int column) const;
    void fetchTablePage(int page) const;
    QString selectList() const;
    void fetchQueryRows(int count);
    // Result field names and column formats from the first statement run.
    void learnColumns(const class Statement& st);
    void fetchWindowPage(int page) const;
    const QVariantList* queryRow(int row) const;

    QPointer<Table> table_;
    QString sql_;
    QVariantMap params_;
    QStringList keyFields_;
    QVector<Column> columns_;
    QStringList joins_;
    int pageSize_ = 200;
    bool open_ = false;

    // query mode
    QStringList resultFields_;
    QVector<QVariantList> rows_;
    bool atEnd_ = true;

    // windowed query mode
    QString orderBy_, reverseOrderBy_;
    int count_ = 0;
    mutable QHash<int, QVector<QVariantList>> windowPages_;

    // table mode
    mutable QHash<qint64, QVariantList> tableRows_;   // id -> values by columns_
    mutable QHash<int, bool> pagesLoaded_;
};

} // namespace db

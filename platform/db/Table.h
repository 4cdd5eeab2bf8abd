#pragma once
// A data set over one table of the schema: an index order, a range on the
// leading index fields, a filter, a current row, the states browse / edit /
// insert and the events the windows hook into.
//
// Reading: open() loads only the row ids in the chosen order (8 bytes a row,
// one covering index scan); the rows themselves are read by id in pages of
// about 100 around the current row. So a table of 100 000 rows opens in a few
// tens of milliseconds and moving about is cheap; recordCount() and recNo()
// are exact. A write reloads the id list.
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>

namespace db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

class Table : public QObject, public DataSetBase {
    Q_OBJECT
public:
    explicit Table(const QString& tableName = {}, Database& db = Database::main(), QObject* parent = nullptr);
    ~Table() override;

    // The table by any spelling of its name ("Firmy.DB" is FIRMY); only while closed.
    // Throws DbError for a table the schema does not know.
    void setTableName(const QString& name);
    QString tableName() const;            // as the schema spells it
    const TableDef& def() const;          // throws DbError when no table is set

    // --- order, range, filter (each may be changed while open: the data set
    //     reloads and keeps the current row when it is still in view) -------
    // Index by its name ("UCSymbol", "Numer", ...); "" is the primary key.
    void setIndexName(const QString& indexName);
    QString indexName() const { return indexName_; }
    // Order by the given fields (a prefix of the primary key or any fields).
    void setIndexFieldNames(const QStringList& fields);
    QStringList indexFields() const;      // the fields of the current order
    // Rows whose leading index fields lie between start and end (inclusive),
    // compared in the index's collation. One value per leading field.
    void setRange(const QVariantList& start, const QVariantList& end);
    void setRange(const QVariantList& equal) { setRange(equal, equal); }
    void cancelRange();
    bool hasRange() const { return !rangeStart_.isEmpty(); }
    // A condition written by code over the table's fields (no user text);
    // values are bound through :Name parameters.
    void setFilter(const QString& sqlCondition, const QVariantMap& params = {});
    void clearFilter();
    QString filter() const { return filter_; }

    // --- opening ------------------------------------------------------------
    void open();
    void close() override;
    bool isOpen() const override { return state_ != DataSetState::Inactive; }
    // Reads the rows again (others' changes become visible), keeping the current row when it still exists.
    void refresh();
    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }

    // --- navigation (a pending edit is posted when modified, else cancelled) --
    void first();
    void next();
    void prior();
    void last();
    void moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const;                    // 1-based position, 0 when empty or inserting
    void setRecNo(int recNo);
    int recordCount() const { return ids_.size(); }
    bool isEmpty() const { return ids_.isEmpty(); }

    // --- fields of the current row (names case-insensitive; unknown -> DbError)
    QStringList fieldNames() const;
    // Typed by the schema: QString, int, double, bool, QDate, QDateTime, QByteArray.
    // NULL is a null QVariant, except in reference fields where it reads as 0.
    QVariant value(const QString& field) const;
    QVariant oldValue(const QString& field) const;   // as read before this edit
    // Only in edit or insert state. Text is cut to the field's width.
    void setValue(const QString& field, const QVariant& value);
    void clearValue(const QString& field) { setValue(field, QVariant()); }
    bool isNull(const QString& field) const;
    int asInt(const QString& field) const;
    qint64 asInt64(const QString& field) const;
    double asDouble(const QString& field) const;
    QString asString(const QString& field) const;
    bool asBool(const QString& field) const;
    QDate asDate(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    int fieldSize(const QString& field) const;      // width of an alpha field, 0 otherwise
    bool modified() const;

    // --- editing --------------------------------------------------------------
    void append();       // a new row with the schema defaults (placed at the end until posted)
    void insert();       // the same; the new row's place is given by its key once posted
    // Re-reads the current row; throws DbError when another user deleted it.
    void edit();
    // Writes the row: UPDATE ... WHERE <original key> or INSERT; autoincrement
    // keys are read back. A row that vanished meanwhile throws DbError and
    // nothing is written. 0 in a reference field is stored as NULL.
    void post();
    void cancel();
    void remove();       // deletes the current row (cancels a pending insert)
    void checkBrowseMode();

    // --- searching --------------------------------------------------------------
    // First row (in the current order, within range and filter) whose field
    // equals the value; partial = the field starts with the value.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false, bool partial = false);
    bool locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive = false, bool partial = false);
    // Exact match on the leading fields of the current index; stays put when not found.
    bool findKey(const QVariantList& values);
    // The first row at or after the values in the index's own order (its
    // collation included); the last row when every row is before them.
    void findNearest(const QVariantList& values);

    // --- bookmarks: the primary key of a row ---------------------------------
    using Bookmark = QVariantList;
    Bookmark bookmark() const;                        // empty when there is no current row
    void gotoBookmark(const Bookmark& b);             // throws DbError when the row is gone
    bool gotoKey(const QVariantList& primaryKey);     // false (and no move) when not in view
    bool bookmarkValid(const Bookmark& b) const;

    // --- for models and helpers -------------------------------------------------
    const QVector<qint64>& rowIds() const { return ids_; }   // row ids in view order
    qint64 currentRowId() const;                              // 0 when none
    int indexOfRowId(qint64 id) const;                        // 0-based, -1 when not in view
    QString orderByClause(const QString& alias = {}) const;   // "ORDER BY ..." of the current order
    // WHERE of range and filter ("" when none), its :parameters in whereParams().
    QString whereClause(const QString& alias = {}) const;
    QVariantMap whereParams() const;

    // --- events (hooks; throwing db::Abort from a before* hook stops the operation)
    std::function<void(Table&)> beforeInsert;
    std::function<void(Table&)> onNewRecord;
    std::function<void(Table&)> afterInsert;
    std::function<void(Table&)> beforeEdit;
    std::function<void(Table&)> afterEdit;
    std::function<void(Table&)> beforePost;
    std::function<void(Table&)> afterPost;
    std::function<void(Table&)> beforeDelete;
    std::function<void(Table&)> afterDelete;
    std::function<void(Table&)> beforeCancel;
    std::function<void(Table&)> afterCancel;
    std::function<void(Table&)> beforeScroll;
    std::function<void(Table&)> afterScroll;
    std::function<void(Table&)> afterOpen;
    std::function<void(Table&)> beforeClose;

signals:
    void stateChanged(db::DataSetState state);
    void dataChanged();                       // the current row changed (scroll, refresh, post, cancel)
    void fieldChanged(const QString& field);  // setValue on the current row
    void reloaded();                          // the set of rows or their order changed
    void rowChanged(int index);               // one row (0-based) was written in place

private:
    struct RowData {
        qint64 id = 0;
        QVariantList values;
    };
    void requireOpen() const;
    void requireTable() const;
    int requireField(const QString& field) const;
    void setState(DataSetState s);
    void loadIds();
    void reloadKeeping(qint64 id, int fallbackIndex);
    void moveTo(int index, bool fireEvents = true);
    void loadCurrent();
    void fetchPage(int index);
    QVariantList readRow(qint64 id, bool* found) const;
    QVariant fromSql(int column, const QVariant& raw) const;
    QVariant toStored(int column, const QVariant& v) const;
    QString collatedField(const QString& field, const QString& alias, int pos) const;
    int positionOfFirst(const QString& condition, const QVariantList& values);
    // Makes row pos (0-based) current for a search that found it; false when pos < 0.
    bool landOn(int pos);
    // Browse mode and a search on at most as many values as the order has fields.
    void prepareKeySearch(const QVariantList& values);
    // The order a new index or field list gives; the range goes with the old order.
    void applyOrder(const QString& indexName, const QStringList& fields, const QStringList& collations);
    // "key1 = ? AND key2 = ?" for the current row's stored key, its values into keyValues.
    QString currentKeyWhere(QVariantList& keyValues) const;
    // The row id of the row with this primary key, in or out of the data set; false when none.
    bool rowIdOfKey(const QVariantList& primaryKey, qint64* rowId) const;
    void startInsert();
    void writeRow();
    void emitScrolled();
    QString whereWith(const QString& extra, const QString& alias = {}) const;
    QString keyCondition(QVariantMap& params, const QVariantList& keyValues, const QString& prefix) const;
    QVariantList typedRow(const QVariantList& raw) const;
    void notifyMoved(qint64 previousId);

    const TableDef* def_ = nullptr;
    QString indexName_;
    QStringList orderFields_;
    QStringList orderCollations_;
    QVariantList rangeStart_;
    QVariantList rangeEnd_;
    QString filter_;
    QVariantMap filterParams_;

    DataSetState state_ = DataSetState::Inactive;
    QVector<qint64> ids_;
    mutable QHash<qint64, int> idPos_;        // built on demand
    QHash<qint64, QVariantList> cache_;       // rows read around the current one, as stored
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    QVariantList buffer_;                     // current row, typed
    QVariantList original_;                   // as stored when read (the key of an update)
    QVector<bool> changed_;
    int insertReturnIndex_ = -1;
};

} // namespace db

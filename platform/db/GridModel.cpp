/*
 * Backs a grid view with rows from one of three sources and formats their cells for display. In
 * table mode the row order comes from the table's row id list, and values are fetched by id a page
 * at a time into tableRows_; pagesLoaded_ marks the pages already asked for, and the table's
 * rowChanged signal evicts one row. In plain query mode rows_ grows through LIMIT/OFFSET reads
 * driven by fetchMore. In windowed mode one COUNT fixes rowCount, and pages are read into
 * windowPages_ on demand from whichever end of the order is nearer. The first statement run names
 * the result fields and, when no columns were added, creates them; select() must follow setting
 * the source and columns.
 */
#include "platform/db/GridModel.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Statement.h"
#include "platform/db/Table.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace db {

namespace {

// Wraps an identifier in double quotes so table, field and alias names go into the generated SQL
// as written.
QString q(const QString& id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

// Maps schema field types to display formats: Short, Long and AutoInc all show as integers, and
// any type not listed falls back to text.
GridModel::Format formatOfField(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Money: return GridModel::Format::Money;
    case FieldType::Number: return GridModel::Format::Number;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: return GridModel::Format::Integer;
    case FieldType::Logical: return GridModel::Format::Bool;
    case FieldType::Date: return GridModel::Format::Date;
    case FieldType::Timestamp: return GridModel::Format::DateTime;
    default: return GridModel::Format::Text;
    }
}

// A result column of a query: its declared type, or a money field of that name.
GridModel::Format formatOfDeclared(const QString& name, const QString& declared)
{
    // Only the declared names DATE, TIMESTAMP and REAL are recognised, case-insensitively;
    // anything else stays Auto and is decided per value by formatValue.
    const QString t = declared.toUpper();
    if (t == QLatin1String("DATE"))
        return GridModel::Format::Date;
    if (t == QLatin1String("TIMESTAMP"))
        return GridModel::Format::DateTime;
    if (t == QLatin1String("REAL")) {
        // A REAL column counts as money when any table in the schema has a money field of the same
        // name. One such field anywhere therefore makes every same-named REAL result show with 2
        // decimals.
        for (const TableDef& td : Schema::tables()) {
            const FieldDef* f = td.field(name);
            if (f && f->type == FieldType::Money)
                return GridModel::Format::Money;
        }
        return GridModel::Format::Number;
    }
    return GridModel::Format::Auto;
}

// Steps the statement to its end and copies every column of each row in result order.
QVector<QVariantList> readRows(Statement& st)
{
    const int n = st.columnCount();
    QVector<QVariantList> rows;
    while (st.step()) {
        QVariantList r;
        r.reserve(n);
        for (int c = 0; c < n; ++c)
            r << st.column(c);
        rows.append(r);
    }
    return rows;
}

// Inserts a no-break space before each group of three digits counted from the right. For
// "1234567", n = 7, so spaces go before indexes 1 and 4, giving "1 234 567". It expects digits
// only, without a sign.
QString groupThousands(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits.at(i);
    }
    return out;
}

} // namespace

GridModel::GridModel(Database& db, QObject* parent) : QAbstractTableModel(parent), DataSetBase(db) {}

GridModel::~GridModel() { setRegistered(false); }

void GridModel::setTable(Table* table)
{
    // Only the old table's connections to this model are dropped, so swapping tables leaves no
    // stale reload or row signals behind.
    if (table_)
        disconnect(table_, nullptr, this, nullptr);
    // Every source and cache field is cleared inside one reset. open_ keeps its value until
    // select() or a table reload sets it.
    beginResetModel();
    table_ = table;
    sql_.clear();
    orderBy_.clear();
    reverseOrderBy_.clear();
    tableRows_.clear();
    pagesLoaded_.clear();
    rows_.clear();
    windowPages_.clear();
    endResetModel();
    if (table_) {
        connect(table_, &Table::reloaded, this, &GridModel::tableReloaded);
        connect(table_, &Table::rowChanged, this, [this](int row) {
            // The table reports rows by position. The id at that position is evicted from the
            // cache and its page is marked unread, so the next data() call re-reads the whole
            // page, not just this row.
            if (!table_ || row < 0 || row >= table_->rowIds().size())
                return;
            tableRows_.remove(table_->rowIds()[row]);
            pagesLoaded_.remove(row / pageSize_);
            if (!columns_.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
        });
    }
}

void GridModel::setQuery(const QString& sql, const QVariantMap& params, const QStringList& keyFields)
{
    // Switching to a query detaches the table first. Columns are kept, so any added earlier still
    // apply to the query result.
    if (table_) {
        disconnect(table_, nullptr, this, nullptr);
        table_ = nullptr;
    }
    // Trailing semicolons are removed because select() wraps the text in a count subquery and the
    // fetches append ORDER BY and LIMIT clauses after it.
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    sql_ = s;
    params_.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Parameter names are stored lowercase without a leading colon, so ":Name" and "name" give
        // one entry; when two keys normalise alike, the one iterated later wins.
        QString n = it.key().trimmed();
        if (n.startsWith(QLatin1Char(':')))
            n.remove(0, 1);
        params_.insert(n.toLower(), it.value());
    }
    keyFields_ = keyFields;
    // Clearing the orders makes this a plain query; setWindowedQuery sets them again right after
    // calling this.
    orderBy_.clear();
    reverseOrderBy_.clear();
}

void GridModel::setWindowedQuery(const QString& sql, const QString& orderBy, const QString& reverseOrderBy,
                                 const QVariantMap& params, const QStringList& keyFields)
{
    setQuery(sql, params, keyFields);
    orderBy_ = orderBy;
    reverseOrderBy_ = reverseOrderBy;
}

QStringList GridModel::keyFields() const
{
    // A table source with no explicit key fields uses its primary key.
    if (table_ && keyFields_.isEmpty())
        return table_->def().primaryKey;
    return keyFields_;
}

// --- columns ---------------------------------------------------------------------

void GridModel::addColumn(const QString& field, const QString& caption, Format format)
{
    // Sends no reset or header signal, so a column added after select() is not announced to views.
    Column c;
    c.field = field;
    c.caption = caption.isEmpty() ? field : caption;
    c.format = format;
    columns_.append(c);
}

void GridModel::addCalculatedColumn(const QString& name, const QString& caption, const QString& sqlExpression,
                                    Format format)
{
    Column c;
    c.field = name;
    c.caption = caption.isEmpty() ? name : caption;
    c.expression = sqlExpression;
    c.format = format;
    columns_.append(c);
}

void GridModel::addJoin(const QString& joinClause) { joins_.append(joinClause); }

void GridModel::clearColumns()
{
    // The reset is needed because columnCount drops to zero while views may still hold indexes
    // into the old columns.
    beginResetModel();
    columns_.clear();
    joins_.clear();
    tableRows_.clear();
    pagesLoaded_.clear();
    endResetModel();
}

void GridModel::setCaption(const QString& field, const QString& caption)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    columns_[c].caption = caption;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void GridModel::setFormat(const QString& field, Format format, int decimals)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    columns_[c].format = format;
    columns_[c].decimals = decimals;
    // rowCount() is 0 while closed, so no change is signalled then; otherwise every row of this
    // one column repaints.
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void GridModel::setAlignment(const QString& field, Qt::Alignment alignment)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    columns_[c].alignment = alignment;
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

int GridModel::columnOf(const QString& field) const
{
    // Matching is case-insensitive and the first match wins, so two columns differing only in case
    // cannot both be found by name.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridModel::fieldOf(int column) const { return columns_.value(column).field; }

void GridModel::ensureColumns()
{
    // Runs only when no column was added. A table contributes every schema field; a query
    // contributes every result field learned from its first statement.
    if (!columns_.isEmpty())
        return;
    if (table_) {
        for (const FieldDef& f : table_->def().fields)
            addColumn(f.name);
    } else {
        for (const QString& f : resultFields_)
            addColumn(f);
    }
}

GridModel::Format GridModel::effectiveFormat(int column) const
{
    // An explicit format wins. Plain table fields fall back to their schema type, while calculated
    // and query columns stay Auto unless learnColumns set a format.
    const Column& c = columns_[column];
    if (c.format != Format::Auto)
        return c.format;
    if (table_ && c.expression.isEmpty()) {
        if (const FieldDef* f = table_->def().field(c.field))
            return formatOfField(*f);
    }
    return Format::Auto;
}

// --- loading ---------------------------------------------------------------------

void GridModel::dropRows()
{
    tableRows_.clear();
    pagesLoaded_.clear();
    rows_.clear();
    windowPages_.clear();
    count_ = 0;
    // atEnd_ is set so fetchMore stays idle until select() starts a new plain query.
    atEnd_ = true;
    open_ = false;
}

void GridModel::select()
{
    beginResetModel();
    dropRows();
    resultFields_.clear();
    // Table mode reads no values here; data() fetches them page by page when views ask.
    try {
        if (table_) {
            ensureColumns();
            open_ = true;
        } else if (isWindowed()) {
            // The count wraps the whole query text, so rowCount stays at this number until the
            // next select, even if rows are added or removed meanwhile.
            Statement count(database(), QStringLiteral("SELECT count(*) FROM (") + sql_ + QStringLiteral("\n)"));
            count.bindByName(params_);
            count_ = count.step() ? count.column(0).toInt() : 0;
            open_ = true;
            // The first page also names the result's fields, rows or none.
            fetchWindowPage(0);
            ensureColumns();
        } else if (!sql_.isEmpty()) {
            // atEnd_ is cleared so fetchQueryRows runs. resultFields_ is still empty, so the first
            // rows join without insert signals inside this reset.
            atEnd_ = false;
            open_ = true;
            fetchQueryRows(pageSize_);
            ensureColumns();
        }
    } catch (...) {
        // The reset is closed before rethrowing so views are never left inside beginResetModel.
        // The model ends closed and selected() is not emitted.
        open_ = false;
        endResetModel();
        throw;
    }
    endResetModel();
    // Registration follows open_; a model with neither table nor SQL ends closed.
    setRegistered(open_);
    emit selected();
}

void GridModel::close()
{
    beginResetModel();
    dropRows();
    endResetModel();
    setRegistered(false);
}

void GridModel::tableReloaded()
{
    beginResetModel();
    tableRows_.clear();
    pagesLoaded_.clear();
    // open_ becomes true only when the reloaded table is open. If it is closed, rowCount still
    // yields 0 through its own table check.
    if (table_ && table_->isOpen()) {
        ensureColumns();
        open_ = true;
    }
    endResetModel();
}

int GridModel::loadedRowCount() const
{
    if (table_)
        return int(tableRows_.size());
    // Counts rows held in cached pages, which may be short for the last page or after rows
    // vanished.
    if (isWindowed()) {
        int n = 0;
        for (const auto& page : windowPages_)
            n += int(page.size());
        return n;
    }
    return int(rows_.size());
}

QString GridModel::selectList() const
{
    QStringList parts;
    // The order of this list matches columns_, which fetchTablePage relies on to place result
    // column c + 1 into column c.
    for (const Column& c : columns_) {
        if (c.expression.isEmpty())
            parts << QStringLiteral("t.") + q(c.field);
        else
            parts << QLatin1Char('(') + c.expression + QStringLiteral(") AS ") + q(c.field);
    }
    return parts.join(QStringLiteral(", "));
}

void GridModel::fetchTablePage(int page) const
{
    // A page is read at most once, until a reset or rowChanged drops its flag.
    if (!table_ || pagesLoaded_.value(page))
        return;
    const QVector<qint64>& ids = table_->rowIds();
    // With pageSize 200, page 2 covers positions 400 to 599, clipped to the last id.
    const int from = page * pageSize_;
    const int to = std::min(int(ids.size()), from + pageSize_);
    QStringList list;
    for (int i = from; i < to; ++i)
        list << QString::number(ids[i]);
    // The page is flagged before the query runs. Ids the query does not return therefore stay
    // uncached and show as empty without being queried again.
    pagesLoaded_.insert(page, true);
    if (list.isEmpty())
        return;
    // Ids go into an IN list as numbers. rowid comes first so each row can be stored under its id.
    const QString sql = QStringLiteral("SELECT t.rowid, ") + selectList() + QStringLiteral(" FROM ")
                      + q(table_->def().name) + QStringLiteral(" t ") + joins_.join(QLatin1Char(' '))
                      + QStringLiteral(" WHERE t.rowid IN (") + list.join(QLatin1Char(',')) + QLatin1Char(')');
    Statement st(table_->database(), sql);
    const int n = columns_.size();
    while (st.step()) {
        QVariantList r;
        r.reserve(n);
        for (int c = 0; c < n; ++c)
            r << st.column(c + 1);
        tableRows_.insert(st.column(0).toLongLong(), r);
    }
}

void GridModel::fetchQueryRows(int count)
{
    if (atEnd_ || count <= 0)
        return;
    // The offset is the number of rows already held, so each call continues where the last one
    // stopped.
    const QString sql = sql_ + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(count).arg(rows_.size());
    Statement st(database(), sql);
    st.bindByName(params_);
    // Column names are learned from the first statement even when it returns no rows.
    const bool first = resultFields_.isEmpty();
    const QVector<QVariantList> fresh = readRows(st);
    if (first)
        learnColumns(st);
    // A short page means the result is exhausted: asking for 200 and getting 150 ends fetching.
    if (fresh.size() < count)
        atEnd_ = true;
    if (fresh.isEmpty())
        return;
    // Later pages are announced with insert signals. The first page arrives inside select()'s
    // reset and needs none.
    if (open_ && !first) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + fresh.size()) - 1);
        rows_ += fresh;
        endInsertRows();
    } else {
        rows_ += fresh;
    }
}

void GridModel::learnColumns(const Statement& st)
{
    const int n = st.columnCount();
    for (int c = 0; c < n; ++c)
        resultFields_ << st.columnName(c);
    // Auto formats from the declared types, once.
    if (columns_.isEmpty()) {
        for (int c = 0; c < n; ++c) {
            Column col;
            col.field = resultFields_[c];
            col.caption = col.field;
            col.format = formatOfDeclared(col.field, st.declaredType(c));
            columns_.append(col);
        }
    } else {
        for (Column& col : columns_) {
            // This lookup is an exact, case-sensitive name match, unlike columnOf, so a column
            // named with different case keeps Auto.
            const int rc = resultFields_.indexOf(col.field);
            if (col.format == Format::Auto && rc >= 0)
                col.format = formatOfDeclared(col.field, st.declaredType(rc));
        }
    }
}

void GridModel::fetchWindowPage(int page) const
{
    if (windowPages_.contains(page))
        return;
    const int from = page * pageSize_;
    // The size is the number of rows left from this page's start, never below 0. With count_ 450
    // and pageSize 200, page 2 has 50 rows and page 3 has 0.
    const int size = std::max(0, std::min(pageSize_, count_ - from));
    // OFFSET steps over the rows before the page: from whichever end is nearer.
    const bool fromEnd = page > 0 && from + size / 2 > count_ / 2;
    // With count_ 1000 and pageSize 200, page 4 starts at 800; since 800 + 100 > 500, it reads in
    // reverse order at OFFSET 1000 - 800 - 200 = 0. Page 2 gives 400 + 100, which is not above
    // 500, so it reads forward at OFFSET 400. The reverse order must mirror the forward one
    // exactly, or such pages hold different rows.
    const QString sql = sql_ + QStringLiteral("\nORDER BY ") + (fromEnd ? reverseOrderBy_ : orderBy_)
                      + QStringLiteral("\nLIMIT %1 OFFSET %2").arg(size).arg(fromEnd ? count_ - from - size : from);
    Statement st(database(), sql);
    st.bindByName(params_);
    QVector<QVariantList> rows = readRows(st);
    // Rows read backwards are flipped so every cached page is in forward order.
    if (fromEnd)
        std::reverse(rows.begin(), rows.end());
    if (resultFields_.isEmpty())
        const_cast<GridModel*>(this)->learnColumns(st);
    windowPages_.insert(page, rows);
}

const QVariantList* GridModel::queryRow(int row) const
{
    // Plain mode returns only rows already read and never fetches.
    if (!isWindowed())
        return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
    // There is no range check here; callers check rowCount() first.
    const int page = row / pageSize_;
    fetchWindowPage(page);
    const QVector<QVariantList>& rows = windowPages_[page];
    // Rows deleted by another program since the count leave the page short.
    const int at = row % pageSize_;
    return at < rows.size() ? &rows[at] : nullptr;
}

// --- rows and keys -------------------------------------------------------------------

QVariant GridModel::rawValue(int row, const QString& field) const
{
    // Out-of-range rows give an invalid value in every mode.
    if (row < 0 || row >= rowCount())
        return {};
    if (table_) {
        const int c = columnOf(field);
        const qint64 id = table_->rowIds()[row];
        if (c >= 0) {
            if (!tableRows_.contains(id))
                fetchTablePage(row / pageSize_);
            return tableRows_.value(id).value(c);
        }
        // A field not shown as a column is read with its own single-row query by rowid, once per
        // call and not cached.
        const QString name = Schema::canonicalField(table_->tableName(), field);
        Statement st(table_->database(), QStringLiteral("SELECT ") + q(name) + QStringLiteral(" FROM ")
                                             + q(table_->def().name) + QStringLiteral(" WHERE rowid = ?"));
        st.bind(1, id);
        return st.step() ? st.column(0) : QVariant();
    }
    // Query mode searches result fields case-insensitively; a field not in the result yields an
    // invalid value without reading any page.
    int col = -1;
    for (int i = 0; i < resultFields_.size() && col < 0; ++i)
        if (resultFields_[i].compare(field, Qt::CaseInsensitive) == 0)
            col = i;
    const QVariantList* values = col < 0 ? nullptr : queryRow(row);
    return values ? values->value(col) : QVariant();
}

QVariantList GridModel::keyOfRow(int row) const
{
    QVariantList key;
    if (row < 0 || row >= rowCount())
        return key;
    if (table_) {
        const TableDef& d = table_->def();
        const qint64 id = table_->rowIds()[row];
        // A rowid-keyed table answers from the id list with no query.
        if (d.rowidKey())
            return {QVariant(int(id))};
        QStringList cols;
        for (const QString& k : d.primaryKey)
            cols << q(k);
        // Otherwise the primary key columns are read by rowid; if no row is found, the key comes
        // back empty.
        Statement st(table_->database(), QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
                                             + QStringLiteral(" FROM ") + q(d.name) + QStringLiteral(" WHERE rowid = ?"));
        st.bind(1, id);
        if (st.step())
            for (int i = 0; i < cols.size(); ++i)
                key << st.column(i);
        return key;
    }
    // Without key fields, a query row is keyed by its first result field alone.
    const QStringList kf = keyFields_.isEmpty() && !resultFields_.isEmpty() ? QStringList{resultFields_.first()}
                                                                            : keyFields_;
    for (const QString& f : kf)
        key << rawValue(row, f);
    return key;
}

int GridModel::rowOfKey(const QVariantList& key)
{
    if (key.isEmpty())
        return -1;
    if (table_) {
        if (!table_->isOpen())
            return -1;
        const TableDef& d = table_->def();
        // A key with the wrong number of parts is rejected rather than matched partially.
        if (key.size() != d.primaryKey.size())
            return -1;
        QStringList terms;
        for (const QString& k : d.primaryKey)
            terms << q(k) + QStringLiteral(" = ?");
        Statement st(table_->database(), QStringLiteral("SELECT rowid FROM ") + q(d.name) + QStringLiteral(" WHERE ")
                                             + terms.join(QStringLiteral(" AND ")));
        for (int i = 0; i < key.size(); ++i)
            st.bind(i + 1, key[i]);
        // The found rowid is mapped to its position in the table's current row id list.
        return st.step() ? table_->indexOfRowId(st.column(0).toLongLong()) : -1;
    }
    // Values are compared by Query::toString of their SQL form, not by QVariant equality; a null
    // matches only a null.
    auto same = [](const QVariant& a, const QVariant& b) {
        const QVariant sa = Query::toSqlValue(a), sb = Query::toSqlValue(b);
        if (sa.isNull() || sb.isNull())
            return sa.isNull() == sb.isNull();
        return Query::toString(sa) == Query::toString(sb);
    };
    auto matches = [&](int r) {
        const QVariantList k = keyOfRow(r);
        bool ok = k.size() == key.size();
        for (int i = 0; ok && i < k.size(); ++i)
            ok = same(k[i], key[i]);
        return ok;
    };
    if (isWindowed()) {
        // The pages already read first, then the others in turn.
        const int pages = (count_ + pageSize_ - 1) / pageSize_;
        for (int pass = 0; pass < 2; ++pass) {
            for (int p = 0; p < pages; ++p) {
                if (windowPages_.contains(p) != (pass == 0))
                    continue;
                // Testing rows of a page not yet read fetches that page through keyOfRow and
                // rawValue. An absent key therefore reads the whole result page by page.
                for (int r = p * pageSize_; r < std::min(count_, (p + 1) * pageSize_); ++r)
                    if (matches(r))
                        return r;
            }
        }
        return -1;
    }
    int from = 0;
    // Rows already held are each tested once. fetchMore then appends the next block and the scan
    // resumes at that block's start, ending when nothing more can be fetched.
    for (;;) {
        for (int r = from; r < rows_.size(); ++r)
            if (matches(r))
                return r;
        if (!canFetchMore())
            return -1;
        from = int(rows_.size());
        fetchMore();
    }
}

// --- QAbstractTableModel ---------------------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A closed model has no rows in any mode.
    if (parent.isValid() || !open_)
        return 0;
    if (table_)
        return table_->isOpen() ? int(table_->rowIds().size()) : 0;
    // Windowed mode reports the counted total before any of its pages are read.
    return isWindowed() ? count_ : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns_.size())
        return {};
    const int col = index.column();
    if (role == Qt::TextAlignmentRole) {
        // An explicit horizontal alignment wins and is always vertically centred.
        if (const Qt::Alignment a = columns_[col].alignment & Qt::AlignHorizontal_Mask)
            return int(a | Qt::AlignVCenter);
        const Format f = effectiveFormat(col);
        if (f == Format::Money || f == Format::Number || f == Format::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Raw and edit roles return the stored value; only the display role is formatted.
    if (role != Qt::DisplayRole && role != RawRole && role != Qt::EditRole)
        return {};
    QVariant v;
    if (table_) {
        const qint64 id = table_->rowIds()[index.row()];
        if (!tableRows_.contains(id))
            fetchTablePage(index.row() / pageSize_);
        v = tableRows_.value(id).value(col);
    } else {
        // Query columns find their value by exact result field name; a column with no matching
        // field shows empty.
        const int rc = resultFields_.indexOf(columns_[col].field);
        const QVariantList* values = rc >= 0 ? queryRow(index.row()) : nullptr;
        v = values ? values->value(rc) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return v;
    return formatValue(v, effectiveFormat(col), columns_[col].decimals);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columns_.value(section).caption;
    // Vertical headers number rows from 1.
    return section + 1;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    // Only plain query mode grows by fetching; table and windowed modes already know their full
    // row count.
    return !parent.isValid() && open_ && !table_ && !isWindowed() && !atEnd_;
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    // With pageSize 200, the reads go 200 at select, then 200, 400, 800, so after the second page
    // each fetch doubles the total.
    if (!canFetchMore(parent))
        return;
    // Each page is read with LIMIT/OFFSET, whose cost grows with the offset:
    // pages as large as what is already read keep reading to the end linear.
    fetchQueryRows(std::max(pageSize_, int(rows_.size())));
}

// --- formatting ------------------------------------------------------------------------

QString GridModel::formatValue(const QVariant& value, Format format, int decimals)
{
    // Null and invalid values show as an empty string in every format.
    if (value.isNull() || !value.isValid())
        return {};
    switch (format) {
    case Format::Money:
    case Format::Number: {
        const double d = Query::toDouble(value);
        // Money always uses 2 places, whatever decimals says.
        const int places = format == Format::Money ? 2 : decimals;
        QString s;
        // Negative decimals for Number mean up to 6 places with trailing zeros trimmed: 1234.5
        // becomes "1234.500000", then "1234.5", and finally "1 234,5". 100.0 trims to "100"
        // because the loop stops once the dot is gone.
        if (format == Format::Number && places < 0) {
            s = QString::number(std::fabs(d), 'f', 6);
            while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
                s.chop(1);
        } else {
            s = QString::number(std::fabs(d), 'f', places);
        }
        const int dot = s.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? s : s.left(dot);
        QString frac = dot < 0 ? QString() : s.mid(dot + 1);
        QString out = groupThousands(whole);
        if (!frac.isEmpty())
            out += QLatin1Char(',') + frac;
        // The sign is added only when a nonzero digit is shown, so -0.001 at 2 places prints
        // "0,00" rather than "-0,00".
        const bool negative = d < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
        return negative ? QLatin1Char('-') + out : out;
    }
    case Format::Integer:
        // Integers are printed without thousands grouping, unlike Number and Money.
        return QString::number(Query::toInt(value));
    case Format::Date: {
        const QDate d = Query::toDate(value);
        // Values that are not valid dates are shown as their own text.
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : value.toString();
    }
    case Format::DateTime: {
        const QDateTime d = Query::toDateTime(value);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : value.toString();
    }
    case Format::Bool:
        return Query::toBool(value) ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case Format::Text:
    case Format::Auto:
        break;
    }
    // Under Text or Auto, a double is shown as a trimmed Number, so it still gets the decimal
    // comma and grouping.
    if (value.typeId() == QMetaType::Double)
        return formatValue(value, Format::Number, -1);
    QString s = Query::toString(value);
    // CRLF is replaced before LF so a Windows line break becomes one space, keeping multi-line
    // text on one grid line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace db

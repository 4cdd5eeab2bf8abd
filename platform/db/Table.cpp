/*
 * Presents one schema table as a browsable, editable data set. It reads the rowids of the rows
 * that pass the range and filter, in the chosen order, and uses that list as the space for
 * navigation. Full rows are fetched in pages around the current position into a cache keyed by
 * rowid. buffer_ holds the typed values of the current row, original_ the stored values as read,
 * and changed_ marks the edited fields. Changing order, range or filter, and every move, first
 * calls checkBrowseMode, which posts or cancels a pending edit. Hooks and signals then fire in a
 * fixed order around each change.
 */
#include "platform/db/Table.h"

#include "platform/db/Query.h"
#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

// Wraps an identifier in double quotes so the SQL takes it as a name.
QString q(const QString& id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

// Error text shared by edit and writeRow when the row is gone or its key differs from the one
// read.
QString vanishedText() { return QStringLiteral("Rekord został usunięty przez innego użytkownika."); }

// A page spans 40 positions before the index and 80 after. For index 100 the ids at positions 60
// to 179 are read. Once the cache holds more than 2000 rows it is dropped whole.
constexpr int kPageBefore = 40;
constexpr int kPageAfter = 80;
constexpr int kCacheLimit = 2000;

} // namespace

Table::Table(const QString& tableName, Database& db, QObject* parent) : QObject(parent), DataSetBase(db)
{
    if (!tableName.isEmpty())
        setTableName(tableName);
}

Table::~Table()
{
    // The owner is going away: no hooks into it any more. Its slots may belong
    // to a window whose destructor has already run, so the edit cancelled here
    // is told to nobody.
    beforeClose = nullptr;
    beforeCancel = afterCancel = afterScroll = beforeScroll = nullptr;
    disconnect(this, &Table::stateChanged, nullptr, nullptr);
    disconnect(this, &Table::dataChanged, nullptr, nullptr);
    disconnect(this, &Table::fieldChanged, nullptr, nullptr);
    disconnect(this, &Table::reloaded, nullptr, nullptr);
    disconnect(this, &Table::rowChanged, nullptr, nullptr);
    // cancel runs with every hook cleared, and any exception is swallowed because a destructor
    // must not throw. The state is then set directly, since the signals are already disconnected.
    if (isOpen()) {
        try {
            cancel();
        } catch (...) {
        }
        ids_.clear();
        state_ = DataSetState::Inactive;
        setRegistered(false);
    }
}

// --- table and order ----------------------------------------------------------

void Table::setTableName(const QString& name)
{
    if (isOpen())
        throw DbError(QStringLiteral("Nie można zmienić tabeli otwartego zbioru danych."));
    // require throws for an unknown name before anything is changed. The default order is the
    // primary key, with binary collation for each field.
    def_ = &Schema::require(name);
    indexName_.clear();
    orderFields_ = def_->primaryKey;
    orderCollations_ = QStringList();
    for (int i = 0; i < orderFields_.size(); ++i)
        orderCollations_ << QString();
    rangeStart_.clear();
    rangeEnd_.clear();
}

QString Table::tableName() const { return def_ ? def_->name : QString(); }

const TableDef& Table::def() const
{
    requireTable();
    return *def_;
}

void Table::requireTable() const
{
    if (!def_)
        throw DbError(QStringLiteral("Nie wskazano tabeli zbioru danych."));
}

void Table::requireOpen() const
{
    requireTable();
    if (!isOpen())
        throw DbError(QStringLiteral("Tabela %1 nie jest otwarta.").arg(def_->name));
}

void Table::setIndexName(const QString& indexName)
{
    requireTable();
    QStringList fields, colls;
    QString name = indexName.trimmed();
    // An empty name returns to primary-key order, with no index name.
    if (name.isEmpty()) {
        fields = def_->primaryKey;
        for (int i = 0; i < fields.size(); ++i)
            colls << QString();
    } else {
        const IndexDef* idx = def_->index(name);
        if (!idx)
            throw DbError(QStringLiteral("Tabela %1 nie ma indeksu \"%2\".").arg(def_->name, indexName));
        // The index name is stored as the schema spells it, whatever case was passed.
        name = idx->name;
        fields = idx->fields;
        colls = idx->collations;
    }
    applyOrder(name, fields, colls);
}

void Table::setIndexFieldNames(const QStringList& fields)
{
    requireTable();
    QStringList names, colls;
    for (const QString& f : fields) {
        const FieldDef* fd = def_->field(f.trimmed());
        if (!fd)
            throw DbError(QStringLiteral("Tabela %1 nie ma pola \"%2\".").arg(def_->name, f));
        names << fd->name;
    }
    // The collations of an index that starts with these fields, so that it serves the order.
    QString matched;
    for (int i = 0; i < names.size(); ++i)
        colls << QString();
    // Only an index whose leading fields equal the requested ones, in order, is used. For example,
    // (A) matches an index on (A, B) and takes its first collation. With no match, the order is
    // binary and indexName_ stays empty.
    for (const IndexDef& idx : def_->indexes) {
        if (idx.fields.size() < names.size())
            continue;
        bool same = true;
        for (int i = 0; i < names.size() && same; ++i)
            same = idx.fields[i].compare(names[i], Qt::CaseInsensitive) == 0;
        if (same) {
            colls = idx.collations.mid(0, names.size());
            matched = idx.name;
            break;
        }
    }
    applyOrder(matched, names, colls);
}

void Table::applyOrder(const QString& indexName, const QStringList& fields, const QStringList& collations)
{
    // A pending edit is posted or cancelled before the order changes under it.
    if (isOpen())
        checkBrowseMode();
    indexName_ = indexName;
    orderFields_ = fields;
    orderCollations_ = collations;
    rangeStart_.clear();
    rangeEnd_.clear();
    if (isOpen())
        reloadKeeping(currentRowId(), current_);
}

QStringList Table::indexFields() const { return orderFields_; }

void Table::setRange(const QVariantList& start, const QVariantList& end)
{
    requireTable();
    // Both bounds must have the same length, be non-empty and have at most one value per order
    // field. They apply to the leading order fields.
    if (start.size() != end.size() || start.isEmpty() || start.size() > orderFields_.size())
        throw DbError(QStringLiteral("Zły zakres indeksu tabeli %1.").arg(def_->name));
    if (isOpen())
        checkBrowseMode();
    rangeStart_ = start;
    rangeEnd_ = end;
    if (isOpen())
        reloadKeeping(currentRowId(), 0);
}

void Table::cancelRange()
{
    // Without a range there is nothing to undo, so no reload happens.
    if (rangeStart_.isEmpty())
        return;
    if (isOpen())
        checkBrowseMode();
    rangeStart_.clear();
    rangeEnd_.clear();
    if (isOpen())
        reloadKeeping(currentRowId(), 0);
}

void Table::setFilter(const QString& sqlCondition, const QVariantMap& params)
{
    if (isOpen())
        checkBrowseMode();
    filter_ = sqlCondition.trimmed();
    filterParams_.clear();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString n = it.key().trimmed();
        // Names are kept without a leading ':' and in lower case, the form bindByName looks up.
        if (n.startsWith(QLatin1Char(':')))
            n.remove(0, 1);
        filterParams_.insert(n.toLower(), it.value());
    }
    if (isOpen())
        reloadKeeping(currentRowId(), 0);
}

void Table::clearFilter() { setFilter(QString()); }

// --- SQL pieces ------------------------------------------------------------------

QString Table::collatedField(const QString& field, const QString& alias, int pos) const
{
    QString s = alias.isEmpty() ? q(field) : alias + QLatin1Char('.') + q(field);
    // value() gives "" past the end of the list, so a missing collation means binary.
    const QString c = orderCollations_.value(pos);
    if (!c.isEmpty())
        s += QStringLiteral(" COLLATE ") + c;
    return s;
}

QString Table::orderByClause(const QString& alias) const
{
    requireTable();
    QStringList parts;
    for (int i = 0; i < orderFields_.size(); ++i)
        parts << collatedField(orderFields_[i], alias, i);
    // The primary key order is unique by itself; any other needs a tie-break.
    bool isKey = orderFields_.size() >= def_->primaryKey.size();
    // An order that begins with the whole primary key, in binary collation, is already unique.
    // Example: a key order gives just the key fields; any other order gets ", rowid" appended so
    // that equal values keep a fixed sequence.
    for (int i = 0; isKey && i < def_->primaryKey.size(); ++i)
        isKey = orderFields_[i].compare(def_->primaryKey[i], Qt::CaseInsensitive) == 0
             && orderCollations_.value(i).isEmpty();
    if (!isKey)
        parts << (alias.isEmpty() ? QStringLiteral("rowid") : alias + QStringLiteral(".rowid"));
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString Table::whereClause(const QString& alias) const
{
    requireTable();
    QStringList terms;
    if (!rangeStart_.isEmpty()) {
        const int n = rangeStart_.size();
        int eq = 0;
        // Leading bound pairs that are equal become equality terms. The remaining fields are
        // compared as one row value between the bounds. For start (5, "A") and end (5, "M"), the
        // result is F1 = :qw_rs0 AND (F2) >= (:qw_rs1) AND (F2) <= (:qw_re1).
        while (eq < n && rangeStart_[eq] == rangeEnd_[eq])
            ++eq;
        for (int i = 0; i < eq; ++i) {
            const FieldDef* fd = def_->field(orderFields_[i]);
            // A zero bound on a reference field means "no reference", which is stored as NULL. It
            // is matched with IS NULL because = never holds for NULL.
            if (fd && def_->foreignKeyOn(fd->name) && Query::toInt(rangeStart_[i]) == 0)
                terms << collatedField(orderFields_[i], alias, i) + QStringLiteral(" IS NULL");
            else
                terms << collatedField(orderFields_[i], alias, i) + QStringLiteral(" = :qw_rs%1").arg(i);
        }
        if (eq < n) {
            QStringList cols, lo, hi;
            for (int i = eq; i < n; ++i) {
                cols << collatedField(orderFields_[i], alias, i);
                lo << QStringLiteral(":qw_rs%1").arg(i);
                hi << QStringLiteral(":qw_re%1").arg(i);
            }
            const QString c = QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
            terms << c + QStringLiteral(" >= (") + lo.join(QStringLiteral(", ")) + QLatin1Char(')');
            terms << c + QStringLiteral(" <= (") + hi.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    if (!filter_.isEmpty())
        terms << QLatin1Char('(') + filter_ + QLatin1Char(')');
    return terms.join(QStringLiteral(" AND "));
}

QVariantMap Table::whereParams() const
{
    QVariantMap p = filterParams_;
    for (int i = 0; i < rangeStart_.size(); ++i) {
        // In the stored form of the field: a date against a timestamp field
        // compares as a timestamp.
        const int c = def_->fieldIndex(orderFields_.value(i));
        // A value that toStored turns to null is bound in its plain SQL form instead.
        auto stored = [&](const QVariant& v) {
            if (c < 0)
                return v;
            const QVariant s = toStored(c, v);
            return s.isNull() ? Query::toSqlValue(v) : s;
        };
        p.insert(QStringLiteral("qw_rs%1").arg(i), stored(rangeStart_[i]));
        p.insert(QStringLiteral("qw_re%1").arg(i), stored(rangeEnd_[i]));
    }
    return p;
}

QString Table::whereWith(const QString& extra, const QString& alias) const
{
    QString w = whereClause(alias);
    if (!extra.isEmpty())
        w = w.isEmpty() ? extra : w + QStringLiteral(" AND ") + extra;
    return w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w;
}

// Conditions "key field = :prefixN" over the primary key.
QString Table::keyCondition(QVariantMap& params, const QVariantList& keyValues, const QString& prefix) const
{
    QStringList terms;
    for (int i = 0; i < def_->primaryKey.size(); ++i) {
        // Parameter names are the prefix plus the key position, such as "qw_k0" and "qw_k1".
        const QString name = prefix + QString::number(i);
        terms << q(def_->primaryKey[i]) + QStringLiteral(" = :") + name;
        params.insert(name, keyValues.value(i));
    }
    return terms.join(QStringLiteral(" AND "));
}

// --- loading ---------------------------------------------------------------------

void Table::loadIds()
{
    // Only rowids are read here; full rows are fetched later. Positions and rows can both change,
    // so the position map and the cache are reset.
    const QString sql = QStringLiteral("SELECT rowid FROM ") + q(def_->name) + whereWith({}) + QLatin1Char(' ')
                      + orderByClause();
    Statement st(database(), sql);
    st.bindByName(whereParams());
    QVector<qint64> ids;
    while (st.step())
        ids.append(st.column(0).toLongLong());
    ids_ = std::move(ids);
    idPos_.clear();
    cache_.clear();
}

int Table::indexOfRowId(qint64 id) const
{
    if (ids_.isEmpty())
        return -1;
    // The rowid-to-position map is rebuilt on the first lookup after something has cleared it.
    if (idPos_.isEmpty()) {
        idPos_.reserve(ids_.size());
        for (int i = 0; i < ids_.size(); ++i)
            idPos_.insert(ids_[i], i);
    }
    return idPos_.value(id, -1);
}

qint64 Table::currentRowId() const
{
    // 0 stands for "no current row".
    if (state_ == DataSetState::Inactive || current_ < 0 || current_ >= ids_.size())
        return 0;
    return ids_[current_];
}

void Table::fetchPage(int index)
{
    if (cache_.size() > kCacheLimit)
        cache_.clear();
    const int from = std::max(0, index - kPageBefore);
    const int to = std::min(int(ids_.size()), index + kPageAfter);
    QStringList list;
    for (int i = from; i < to; ++i)
        if (!cache_.contains(ids_[i]))
            list << QString::number(ids_[i]);
    if (list.isEmpty())
        return;
    // The ids are integers taken from the table, so they are written straight into the IN list.
    // The select puts rowid first and then the fields in schema order, hence column c + 1.
    const QString sql = QStringLiteral("SELECT rowid, * FROM ") + q(def_->name) + QStringLiteral(" WHERE rowid IN (")
                      + list.join(QLatin1Char(',')) + QLatin1Char(')');
    Statement st(database(), sql);
    const int n = def_->fields.size();
    while (st.step()) {
        QVariantList raw;
        raw.reserve(n);
        for (int c = 0; c < n; ++c)
            raw << st.column(c + 1);
        cache_.insert(st.column(0).toLongLong(), raw);
    }
}

QVariantList Table::readRow(qint64 id, bool* found) const
{
    // Reads straight from the table, bypassing the cache. *found is false when the row no longer
    // exists.
    Statement st(database(), QStringLiteral("SELECT * FROM ") + q(def_->name) + QStringLiteral(" WHERE rowid = ?"));
    st.bind(1, id);
    QVariantList raw;
    *found = st.step();
    if (*found)
        for (int c = 0; c < def_->fields.size(); ++c)
            raw << st.column(c);
    return raw;
}

QVariant Table::fromSql(int column, const QVariant& raw) const
{
    // Converts a stored value to the typed form of its field. Unreadable dates and timestamps
    // become null.
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    const FieldDef& f = def_->fields[column];
    switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return Query::toString(raw);
    case FieldType::Number:
    case FieldType::Money:
        return Query::toDouble(raw);
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        return Query::toInt(raw);
    case FieldType::Logical:
        return Query::toBool(raw);
    case FieldType::Date: {
        const QDate d = Query::toDate(raw);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Timestamp: {
        const QDateTime d = Query::toDateTime(raw);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Graphic:
        return raw.toByteArray();
    }
    return raw;
}

QVariant Table::toStored(int column, const QVariant& v) const
{
    const FieldDef& f = def_->fields[column];
    // A reference field whose value converts to 0, null included, is stored as NULL.
    if (def_->foreignKeyOn(f.name) && Query::toInt(v) == 0)
        return QVariant();   // no reference
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (f.type) {
    case FieldType::Alpha: {
        QString s = Query::toString(v);
        // Text is cut to the field width: with size 30, only the first 30 characters are kept.
        if (f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        return s;
    }
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return Query::toString(v);
    case FieldType::Number:
    case FieldType::Money:
        return Query::toDouble(v);
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        return Query::toInt(v);
    case FieldType::Logical:
        // Logical values are stored as 1 or 0.
        return Query::toBool(v) ? 1 : 0;
    case FieldType::Date: {
        QDate d = Query::toDate(v);
        // When Query::toDate fails, text written day.month.year is also accepted. It is stored as
        // yyyy-MM-dd.
        if (!d.isValid() && v.typeId() == QMetaType::QString)
            d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd.MM.yyyy"));
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    case FieldType::Timestamp: {
        const QDateTime d = Query::toDateTime(v);
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    }
    case FieldType::Graphic:
        return v.toByteArray();
    }
    return v;
}

QVariantList Table::typedRow(const QVariantList& raw) const
{
    QVariantList r;
    r.reserve(def_->fields.size());
    for (int c = 0; c < def_->fields.size(); ++c)
        r << fromSql(c, raw.value(c));
    return r;
}

void Table::loadCurrent()
{
    const int n = def_->fields.size();
    changed_ = QVector<bool>(n, false);
    // With no current row, the buffer is a row of nulls.
    if (current_ < 0 || current_ >= ids_.size()) {
        original_ = QVariantList();
        for (int c = 0; c < n; ++c)
            original_ << QVariant();
        buffer_ = original_;
        return;
    }
    const qint64 id = ids_[current_];
    if (!cache_.contains(id))
        fetchPage(current_);
    original_ = cache_.value(id);
    if (original_.size() != n) {   // gone since the ids were read
        original_.clear();
        for (int c = 0; c < n; ++c)
            original_ << QVariant();
    }
    // buffer_ takes typed values, while original_ keeps the stored form.
    buffer_ = typedRow(original_);
}

void Table::reloadKeeping(qint64 id, int fallbackIndex)
{
    const qint64 before = currentRowId();
    loadIds();
    // An id of 0 skips the lookup and goes straight to the fallback position.
    int idx = id ? indexOfRowId(id) : -1;
    if (idx < 0)
        idx = ids_.isEmpty() ? -1 : std::clamp(fallbackIndex, 0, int(ids_.size()) - 1);
    current_ = idx;
    // After a reload, bof_ and eof_ are true only when no row is listed.
    bof_ = eof_ = ids_.isEmpty();
    loadCurrent();
    emit reloaded();
    notifyMoved(before);
}

void Table::notifyMoved(qint64 previousId)
{
    // afterScroll fires when the row changed or there was no row before; dataChanged always fires.
    if (currentRowId() != previousId || previousId == 0) {
        if (afterScroll)
            afterScroll(*this);
    }
    emit dataChanged();
}

// --- opening ---------------------------------------------------------------------

void Table::open()
{
    requireTable();
    if (isOpen())
        return;
    loadIds();
    state_ = DataSetState::Browse;
    setRegistered(true);
    current_ = ids_.isEmpty() ? -1 : 0;
    // The set opens on the first row with bof_ true; eof_ is true only when it is empty.
    bof_ = true;
    eof_ = ids_.isEmpty();
    loadCurrent();
    emit stateChanged(state_);
    emit reloaded();
    // afterOpen runs before the first afterScroll and before dataChanged.
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

void Table::close()
{
    if (!isOpen())
        return;
    // An exception from beforeClose leaves the data set open, because nothing has been cleared
    // yet.
    if (beforeClose)
        beforeClose(*this);
    ids_.clear();
    idPos_.clear();
    cache_.clear();
    buffer_.clear();
    original_.clear();
    changed_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    setState(DataSetState::Inactive);
    setRegistered(false);
    emit reloaded();
}

void Table::refresh()
{
    requireOpen();
    checkBrowseMode();
    // Stays on the current row if it is still listed, otherwise on the same position.
    reloadKeeping(currentRowId(), current_);
}

void Table::setState(DataSetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

// --- navigation ------------------------------------------------------------------

void Table::moveTo(int index, bool fireEvents)
{
    // An empty set fires no hooks and no signals.
    if (ids_.isEmpty()) {
        current_ = -1;
        loadCurrent();
        return;
    }
    // The index is clamped to the list, so -3 becomes 0.
    index = std::clamp(index, 0, int(ids_.size()) - 1);
    if (fireEvents && beforeScroll)
        beforeScroll(*this);
    current_ = index;
    loadCurrent();
    if (fireEvents) {
        if (afterScroll)
            afterScroll(*this);
        emit dataChanged();
    }
}

void Table::first()
{
    requireOpen();
    checkBrowseMode();
    moveTo(0);
    // The flags are set after moveTo, which does not touch them.
    bof_ = true;
    eof_ = ids_.isEmpty();
}

void Table::last()
{
    requireOpen();
    checkBrowseMode();
    moveTo(int(ids_.size()) - 1);
    eof_ = true;
    bof_ = ids_.isEmpty();
}

void Table::next()
{
    requireOpen();
    checkBrowseMode();
    // On the last row, next only sets eof_; it neither moves nor fires hooks.
    if (ids_.isEmpty() || current_ >= ids_.size() - 1) {
        eof_ = true;
        return;
    }
    moveTo(current_ + 1);
    bof_ = eof_ = false;
}

void Table::prior()
{
    requireOpen();
    checkBrowseMode();
    if (ids_.isEmpty() || current_ <= 0) {
        bof_ = true;
        return;
    }
    moveTo(current_ - 1);
    bof_ = eof_ = false;
}

void Table::moveBy(int distance)
{
    requireOpen();
    checkBrowseMode();
    if (ids_.isEmpty()) {
        bof_ = eof_ = true;
        return;
    }
    const int target = current_ + distance;
    moveTo(target);
    // The flags report an overshoot. At index 2 of 10, moveBy(-5) targets -3, lands on index 0 and
    // sets bof_.
    bof_ = target < 0;
    eof_ = target > ids_.size() - 1;
}

int Table::recNo() const
{
    // recNo counts from 1; it gives 0 while inserting or when there is no row.
    if (state_ == DataSetState::Insert || current_ < 0)
        return 0;
    return current_ + 1;
}

void Table::setRecNo(int recNo)
{
    requireOpen();
    checkBrowseMode();
    moveTo(recNo - 1);
    bof_ = eof_ = ids_.isEmpty();
}

// --- fields ------------------------------------------------------------------------

QStringList Table::fieldNames() const { return def().fieldNames(); }

int Table::requireField(const QString& field) const
{
    requireTable();
    const int i = def_->fieldIndex(field.trimmed());
    if (i < 0)
        throw DbError(QStringLiteral("Tabela %1 nie ma pola \"%2\".").arg(def_->name, field));
    return i;
}

QVariant Table::value(const QString& field) const
{
    const int i = requireField(field);
    const QVariant v = buffer_.value(i);
    // A null reference reads as 0, the same value toStored turns into NULL.
    if (v.isNull() && def_->foreignKeyOn(def_->fields[i].name))
        return 0;
    return v;
}

QVariant Table::oldValue(const QString& field) const
{
    const int i = requireField(field);
    // original_ holds stored values, so they are converted here to the typed form.
    const QVariant v = fromSql(i, original_.value(i));
    if (v.isNull() && def_->foreignKeyOn(def_->fields[i].name))
        return 0;
    return v;
}

void Table::setValue(const QString& field, const QVariant& value)
{
    const int i = requireField(field);
    if (!isEditing())
        throw DbError(QStringLiteral("Tabela %1 nie jest w trybie edycji.").arg(def_->name));
    // The round trip through the stored form makes the buffer hold exactly what writeRow will
    // write: cut text, converted dates, a 0 reference as null.
    buffer_[i] = fromSql(i, toStored(i, value));
    changed_[i] = true;
    emit fieldChanged(def_->fields[i].name);
}

bool Table::isNull(const QString& field) const { return buffer_.value(requireField(field)).isNull(); }
int Table::asInt(const QString& field) const { return Query::toInt(value(field)); }
qint64 Table::asInt64(const QString& field) const { return value(field).toLongLong(); }
double Table::asDouble(const QString& field) const { return Query::toDouble(value(field)); }
QString Table::asString(const QString& field) const
{
    const int i = requireField(field);
    const QVariant v = value(field);
    // Dates read as text in the stored form, like a query gives them.
    if (def_->fields[i].type == FieldType::Logical)
        return v.isNull() ? QString() : (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return Query::toString(v);
}
bool Table::asBool(const QString& field) const { return Query::toBool(value(field)); }
QDate Table::asDate(const QString& field) const { return Query::toDate(value(field)); }
QDateTime Table::asDateTime(const QString& field) const { return Query::toDateTime(value(field)); }

int Table::fieldSize(const QString& field) const
{
    const FieldDef& f = def_->fields[requireField(field)];
    // Only Alpha fields report a width; every other type gives 0.
    return f.type == FieldType::Alpha ? f.size : 0;
}

bool Table::modified() const { return std::any_of(changed_.cbegin(), changed_.cend(), [](bool b) { return b; }); }

// --- editing ---------------------------------------------------------------------

void Table::startInsert()
{
    requireOpen();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // The row to go back to if the insert is cancelled.
    insertReturnIndex_ = current_;
    const int n = def_->fields.size();
    original_.clear();
    buffer_.clear();
    for (int c = 0; c < n; ++c) {
        original_ << QVariant();
        // New rows start from the schema defaults, in typed form.
        buffer_ << fromSql(c, def_->fields[c].defaultValue);
    }
    changed_ = QVector<bool>(n, false);
    setState(DataSetState::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    // Values set by onNewRecord are defaults: the row is not yet "modified".
    changed_ = QVector<bool>(n, false);
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

void Table::append() { startInsert(); }
void Table::insert() { startInsert(); }

void Table::edit()
{
    requireOpen();
    if (isEditing())
        return;
    // Editing an empty set starts an insert instead.
    if (ids_.isEmpty()) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    const qint64 id = ids_[current_];
    bool found = false;
    const QVariantList fresh = readRow(id, &found);
    // The row is read again. If it is gone, or its key no longer matches the one read, the set is
    // reloaded at the same position and the call throws.
    bool same = found;
    for (int k = 0; same && k < def_->primaryKey.size(); ++k) {
        const int c = def_->fieldIndex(def_->primaryKey[k]);
        same = fresh.value(c) == original_.value(c);
    }
    if (!same) {
        reloadKeeping(0, current_);
        throw DbError(vanishedText());
    }
    // The fresh row replaces the cached one, so oldValue and the edit start from the values now in
    // the table.
    cache_.insert(id, fresh);
    original_ = fresh;
    buffer_ = typedRow(fresh);
    changed_ = QVector<bool>(def_->fields.size(), false);
    setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
    emit dataChanged();
}

void Table::writeRow()
{
    const int n = def_->fields.size();
    if (state_ == DataSetState::Insert) {
        QStringList cols, marks;
        QVariantList values;
        for (int c = 0; c < n; ++c) {
            const FieldDef& f = def_->fields[c];
            const QVariant v = toStored(c, buffer_[c]);
            // An AutoInc value of 0 or null is left out so that the table assigns one.
            if (f.type == FieldType::AutoInc && Query::toInt(v) == 0)
                continue;   // assigned by the table
            cols << q(f.name);
            marks << QStringLiteral("?");
            values << v;
        }
        QString sql = QStringLiteral("INSERT INTO ") + q(def_->name);
        // With no columns at all, the INSERT uses DEFAULT VALUES.
        sql += cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                              : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                    + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        Statement st(database(), sql);
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        st.exec();
        const qint64 rowid = database().lastInsertRowId();
        const QString inc = def_->autoIncField();
        if (!inc.isEmpty())
            buffer_[def_->fieldIndex(inc)] = int(rowid);
        original_.clear();
        for (int c = 0; c < n; ++c)
            original_ << toStored(c, buffer_[c]);
        insertReturnIndex_ = -1;
        // The new row's id, for positioning after the reload.
        ids_.append(rowid);
        idPos_.clear();
        current_ = int(ids_.size()) - 1;
        return;
    }

    // Edit: only the changed fields, by the key the row had when read.
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < n; ++c) {
        if (!changed_[c])
            continue;
        sets << q(def_->fields[c].name) + QStringLiteral(" = ?");
        values << toStored(c, buffer_[c]);
    }
    QVariantList keyValues;
    const QString where = currentKeyWhere(keyValues);
    QString sql;
    // With nothing changed, a SELECT only checks that the row still exists under its key.
    if (sets.isEmpty())
        sql = QStringLiteral("SELECT 1 FROM ") + q(def_->name) + QStringLiteral(" WHERE ") + where;
    else
        sql = QStringLiteral("UPDATE ") + q(def_->name) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + where;
    Statement st(database(), sql);
    int i = 1;
    for (const QVariant& v : values)
        st.bind(i++, v);
    for (const QVariant& v : keyValues)
        st.bind(i++, v);
    bool exists;
    if (sets.isEmpty()) {
        exists = st.step();
    } else {
        st.exec();
        // Zero changed rows means no row matched the key it had when read.
        exists = database().changes() > 0;
    }
    if (!exists)
        throw DbError(vanishedText());
    // A changed integer key moves the row id with it.
    if (def_->rowidKey() && current_ >= 0) {
        const int kc = def_->fieldIndex(def_->primaryKey.first());
        if (changed_[kc]) {
            // With a rowid key, a new key value is the row's new rowid. It is recorded so post can
            // find the row after the reload.
            ids_[current_] = Query::toInt(buffer_[kc]);
            idPos_.clear();
        }
    }
    for (int c = 0; c < n; ++c)
        if (changed_[c])
            original_[c] = toStored(c, buffer_[c]);
}

void Table::post()
{
    requireOpen();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    const bool wasInsert = state_ == DataSetState::Insert;
    const qint64 before = wasInsert ? 0 : currentRowId();
    // An edit that leaves the order fields alone (and no filter that might
    // now exclude the row) keeps its place: no need to read the ids again.
    bool inPlace = !wasInsert && filter_.isEmpty();
    // Any changed order field or key field makes post read the ids again.
    for (int c = 0; inPlace && c < changed_.size(); ++c)
        if (changed_[c] && (orderFields_.contains(def_->fields[c].name, Qt::CaseInsensitive)
                            || def_->isKeyField(def_->fields[c].name)))
            inPlace = false;
    writeRow();
    // After an insert this is the new rowid.
    const qint64 id = currentRowId();
    // The state is announced once the rows are reloaded, so that a handler
    // of stateChanged sees the data set whole.
    state_ = DataSetState::Browse;
    changed_ = QVector<bool>(def_->fields.size(), false);
    if (inPlace) {
        // The cache takes the stored values just written, and the row is rebuilt from them.
        cache_.insert(id, original_);
        loadCurrent();
        emit rowChanged(current_);
    } else {
        loadIds();
        int idx = indexOfRowId(id);
        if (idx < 0)   // outside the range or filter now
            idx = ids_.isEmpty() ? -1 : std::clamp(current_, 0, int(ids_.size()) - 1);
        current_ = idx;
        bof_ = eof_ = ids_.isEmpty();
        loadCurrent();
        emit reloaded();
    }
    emit stateChanged(state_);
    if (afterPost)
        afterPost(*this);
    // before is 0 for an insert, so afterScroll fires whenever the new row is current.
    if (currentRowId() != before && afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

void Table::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool wasInsert = state_ == DataSetState::Insert;
    // Cancelling an insert returns to the remembered row, clamped to the list.
    if (wasInsert && insertReturnIndex_ >= 0)
        current_ = std::min(insertReturnIndex_, int(ids_.size()) - 1);
    insertReturnIndex_ = -1;
    state_ = DataSetState::Browse;
    // After an insert the row at that position is loaded again; after an edit the buffer is
    // rebuilt from original_.
    if (wasInsert) {
        loadCurrent();
    } else {
        buffer_ = typedRow(original_);
        changed_ = QVector<bool>(def_->fields.size(), false);
    }
    emit stateChanged(state_);
    if (afterCancel)
        afterCancel(*this);
    if (wasInsert && afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

void Table::remove()
{
    requireOpen();
    // During an insert, remove only discards the new row.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    // Unposted changes of an edit are discarded, not written.
    if (state_ == DataSetState::Edit)
        cancel();
    if (ids_.isEmpty() || current_ < 0)
        throw DbError(QStringLiteral("Brak rekordu do usunięcia."));
    if (beforeDelete)
        beforeDelete(*this);
    QVariantList keyValues;
    Statement st(database(), QStringLiteral("DELETE FROM ") + q(def_->name) + QStringLiteral(" WHERE ")
                                 + currentKeyWhere(keyValues));
    for (int i = 0; i < keyValues.size(); ++i)
        st.bind(i + 1, keyValues[i]);
    st.exec();
    const int at = current_;
    loadIds();
    // The data set stays at the same position, so the next row takes the deleted row's place, or
    // the last row when the deleted one was last.
    current_ = ids_.isEmpty() ? -1 : std::min(at, int(ids_.size()) - 1);
    bof_ = eof_ = ids_.isEmpty();
    loadCurrent();
    emit reloaded();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

QString Table::currentKeyWhere(QVariantList& keyValues) const
{
    QStringList where;
    for (const QString& k : def_->primaryKey) {
        where << q(k) + QStringLiteral(" = ?");
        // Key values come from original_, so a row whose key was changed in the buffer is still
        // found under its old key.
        keyValues << original_.value(def_->fieldIndex(k));
    }
    return where.join(QStringLiteral(" AND "));
}

void Table::checkBrowseMode()
{
    if (!isEditing())
        return;
    // A changed row is posted; an unchanged one is cancelled.
    if (modified())
        post();
    else
        cancel();
}

// --- searching ---------------------------------------------------------------------

int Table::positionOfFirst(const QString& condition, const QVariantList& values)
{
    // Range and filter parameters are combined with qw_v0, qw_v1 and so on for the condition.
    QVariantMap params = whereParams();
    for (int i = 0; i < values.size(); ++i)
        params.insert(QStringLiteral("qw_v%1").arg(i), values[i]);
    const QString sql = QStringLiteral("SELECT rowid FROM ") + q(def_->name) + whereWith(condition)
                      + QLatin1Char(' ') + orderByClause() + QStringLiteral(" LIMIT 1");
    Statement st(database(), sql);
    st.bindByName(params);
    if (!st.step())
        return -1;
    return indexOfRowId(st.column(0).toLongLong());
}

bool Table::landOn(int pos)
{
    if (pos < 0)
        return false;
    moveTo(pos);
    // A hit clears both flags; a miss leaves the position and the flags untouched.
    bof_ = eof_ = false;
    return true;
}

void Table::prepareKeySearch(const QVariantList& values)
{
    requireOpen();
    checkBrowseMode();
    // A key search takes between one value and one value per order field.
    if (values.isEmpty() || values.size() > orderFields_.size())
        throw DbError(QStringLiteral("Zła ilość parametrów"));
}

bool Table::locate(const QString& field, const QVariant& value, bool caseInsensitive, bool partial)
{
    return locate(QStringList{field}, QVariantList{value}, caseInsensitive, partial);
}

bool Table::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive, bool partial)
{
    requireOpen();
    checkBrowseMode();
    if (fields.size() != values.size() || fields.isEmpty())
        throw DbError(QStringLiteral("Zła ilość parametrów"));
    QStringList terms;
    QVariantList bound;
    for (int i = 0; i < fields.size(); ++i) {
        const int c = requireField(fields[i]);
        const FieldDef& f = def_->fields[c];
        const QVariant stored = toStored(c, values[i]);
        const QString p = QStringLiteral(":qw_v%1").arg(i);
        if (stored.isNull()) {
            terms << q(f.name) + QStringLiteral(" IS NULL");
            bound << QVariant();
            continue;
        }
        // PLNOCASE is applied only to text fields.
        const QString coll = (caseInsensitive && f.isText()) ? QStringLiteral(" COLLATE PLNOCASE") : QString();
        if (partial && f.isText())
            terms << QStringLiteral("substr(%1, 1, length(%2)) = %2%3").arg(q(f.name), p, coll);
        else
            terms << q(f.name) + QStringLiteral(" = ") + p + coll;
        // Alpha fields bind the uncut text, so a value longer than the field width finds nothing.
        // Other fields bind their stored form.
        bound << (f.type == FieldType::Alpha ? QVariant(Query::toString(values[i])) : stored);
    }
    return landOn(positionOfFirst(terms.join(QStringLiteral(" AND ")), bound));
}

bool Table::findKey(const QVariantList& values)
{
    prepareKeySearch(values);
    QStringList terms;
    QVariantList bound;
    for (int i = 0; i < values.size(); ++i) {
        const int c = requireField(orderFields_[i]);
        const QVariant stored = toStored(c, values[i]);
        if (stored.isNull()) {
            // A null or zero-reference value is matched with IS NULL, in the order's collation.
            terms << collatedField(orderFields_[i], {}, i) + QStringLiteral(" IS NULL");
            bound << QVariant();
        } else {
            terms << collatedField(orderFields_[i], {}, i) + QStringLiteral(" = :qw_v%1").arg(i);
            bound << stored;
        }
    }
    return landOn(positionOfFirst(terms.join(QStringLiteral(" AND ")), bound));
}

void Table::findNearest(const QVariantList& values)
{
    prepareKeySearch(values);
    QStringList cols, marks;
    QVariantList bound;
    for (int i = 0; i < values.size(); ++i) {
        const int c = requireField(orderFields_[i]);
        cols << collatedField(orderFields_[i], {}, i);
        marks << QStringLiteral(":qw_v%1").arg(i);
        QVariant stored = toStored(c, values[i]);
        if (stored.isNull())
            stored = def_->fields[c].isText() ? QVariant(QString()) : QVariant(0);
        bound << stored;
    }
    const QString cond = QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QStringLiteral(") >= (")
                       + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // When no row is at or above the values, the data set goes to the last row with eof_ set.
    if (landOn(positionOfFirst(cond, bound)) || ids_.isEmpty())
        return;
    moveTo(int(ids_.size()) - 1);
    bof_ = false;
    eof_ = true;
}

// --- bookmarks ---------------------------------------------------------------------

Table::Bookmark Table::bookmark() const
{
    Bookmark b;
    // A bookmark is empty when the set is closed, has no row, or is inserting.
    if (!isOpen() || current_ < 0 || state_ == DataSetState::Insert)
        return b;
    for (const QString& k : def_->primaryKey)
        b << original_.value(def_->fieldIndex(k));
    return b;
}

bool Table::rowIdOfKey(const QVariantList& primaryKey, qint64* rowId) const
{
    QVariantList stored;
    for (int i = 0; i < primaryKey.size(); ++i)
        stored << toStored(def_->fieldIndex(def_->primaryKey[i]), primaryKey[i]);
    QVariantMap params;
    const QString cond = keyCondition(params, stored, QStringLiteral("qw_k"));
    Statement st(database(), QStringLiteral("SELECT rowid FROM ") + q(def_->name) + QStringLiteral(" WHERE ") + cond);
    st.bindByName(params);
    if (!st.step())
        return false;
    *rowId = st.column(0).toLongLong();
    return true;
}

bool Table::gotoKey(const QVariantList& primaryKey)
{
    requireOpen();
    checkBrowseMode();
    if (primaryKey.size() != def_->primaryKey.size())
        return false;
    qint64 id = 0;
    // Returns false when the key is not found or the row lies outside the range or filter.
    return rowIdOfKey(primaryKey, &id) && landOn(indexOfRowId(id));
}

void Table::gotoBookmark(const Bookmark& b)
{
    if (!gotoKey(b))
        throw DbError(QStringLiteral("Rekord nie został znaleziony."));
}

bool Table::bookmarkValid(const Bookmark& b) const
{
    if (!isOpen() || b.size() != def_->primaryKey.size())
        return false;
    qint64 id = 0;
    // Valid only if the key still exists and its row is listed under the current range and filter.
    return rowIdOfKey(b, &id) && indexOfRowId(id) >= 0;
}

void Table::emitScrolled()
{
    // Announces the current row again without moving.
    if (afterScroll)
        afterScroll(*this);
    emit dataChanged();
}

} // namespace db

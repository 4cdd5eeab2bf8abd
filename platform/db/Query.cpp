/*
 * A query object that holds SQL as a list of lines, expands %name macros outside quotes, binds
 * :name parameters and runs each statement in the text through Statement. A text of one statement
 * keeps its prepared Statement for reuse while the text and the connection handle stay the same;
 * any change to the text, or a close, drops it. open() copies into memory all rows of the last
 * statement that returns columns. Navigation, field lookup, bookmarks and the value helpers then
 * work on that copy through the current row index. Field, macro and parameter names are kept in
 * lower case.
 */
#include "platform/db/Query.h"

#include "platform/db/Statement.h"

#include <sqlite3.h>

namespace db {

namespace {

// A macro name must begin with a letter or underscore, so "50%" or "%1" stays as written.
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A shared null returned by reference when cell() has no such row or column, so the reference
// outlives the call.
const QVariant& nullValue()
{
    static const QVariant v;
    return v;
}

} // namespace

Query::Query(Database& db) : DataSetBase(db) {}

Query::Query(const QString& sql, Database& db) : DataSetBase(db) { setSql(sql); }

// close releases the cached statement and the rows before destruction.
Query::~Query() { close(); }

// --- SQL text ---------------------------------------------------------------

void Query::clear()
{
    close();
    lines_.clear();
}

void Query::add(const QString& line)
{
    // Every change to the text closes the query first, which drops the cached statement and any
    // rows already read.
    close();
    lines_.append(line);
}

void Query::setSql(const QString& text)
{
    close();
    // Splitting on newlines lets text() give back the same string.
    lines_ = text.split(QLatin1Char('\n'));
}

void Query::setSql(const QStringList& lines)
{
    close();
    lines_ = lines;
}

QString Query::text() const { return lines_.join(QLatin1Char('\n')); }

void Query::setMacro(const QString& name, const QString& sqlText)
{
    QString n = name.trimmed();
    // Stored without a leading % and in lower case, so "%Where" and "where" set one macro.
    if (n.startsWith(QLatin1Char('%')))
        n.remove(0, 1);
    macros_.insert(n.toLower(), sqlText);
}

QString Query::macro(const QString& name) const { return macros_.value(name.trimmed().toLower()); }

void Query::clearMacros() { macros_.clear(); }

QString Query::preparedText() const
{
    const QString src = text();
    QString out;
    out.reserve(src.size());
    QChar quote;
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src.at(i);
        // Inside quotes, characters pass through until the same quote closes them. A doubled
        // quote, as in 'it''s', closes and reopens at once and gives the same output.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        // A % followed by a name start is replaced by the macro's text, or by nothing when no
        // macro has that name. With the macro where set to "a=1", "select * from t where %where"
        // becomes "select * from t where a=1".
        if (c == QLatin1Char('%') && i + 1 < src.size() && isNameStart(src.at(i + 1))) {
            int j = i + 1;
            while (j < src.size() && isNameChar(src.at(j)))
                ++j;
            out += macros_.value(src.mid(i + 1, j - i - 1).toLower());
            // i moves to the last character of the name, so the loop's increment resumes right
            // after it.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// --- parameters -------------------------------------------------------------

void Query::setParam(const QString& name, const QVariant& value)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    // Stored without a leading colon and in lower case, the same form run() uses for positional
    // values.
    params_.insert(n.toLower(), value);
}

// Position 0 is the first distinct parameter name in the text; a position outside that list is
// ignored at run time.
void Query::setParamAt(int position, const QVariant& value) { positionalParams_.insert(position, value); }

QVariant Query::param(const QString& name) const { return params_.value(name.trimmed().toLower()); }

void Query::clearParams()
{
    params_.clear();
    positionalParams_.clear();
}

QStringList Query::paramNames() const
{
    QStringList names;
    // Each statement in the prepared text is compiled in turn, with tail holding what follows it,
    // so the names of every statement are collected.
    QString rest = preparedText();
    while (!rest.trimmed().isEmpty()) {
        QString tail;
        Statement st(database(), rest, &tail);
        for (int i = 1; i <= st.paramCount(); ++i) {
            const QString n = st.paramName(i);
            // Names already listed, ignoring case, are skipped, so a name used twice counts once.
            if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive))
                names << n;
        }
        rest = tail;
    }
    return names;
}

bool Query::hasParam(const QString& name) const
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    return paramNames().contains(n, Qt::CaseInsensitive);
}

// --- running ----------------------------------------------------------------

void Query::clearResult()
{
    open_ = false;
    rows_.clear();
    fieldNames_.clear();
    fieldIndex_.clear();
    current_ = -1;
    eof_ = bof_ = true;
}

void Query::run(bool readRows)
{
    clearResult();
    QString rest = preparedText();
    // A text that is empty or only whitespace after macro expansion is refused with SQLITE_MISUSE
    // before anything is prepared.
    if (rest.trimmed().isEmpty())
        throw DbError(QStringLiteral("Zapytanie nie zawiera polecenia SQL."), SQLITE_MISUSE);

    // Distinct names in order of first appearance, for setParamAt().
    QVariantMap values = params_;
    // A positional value overrides a named one for the same name. With a text using ":b", then
    // ":a", then ":b" again, setParamAt(1, v) sets a.
    if (!positionalParams_.isEmpty()) {
        const QStringList names = paramNames();
        for (auto it = positionalParams_.cbegin(); it != positionalParams_.cend(); ++it)
            if (it.key() >= 0 && it.key() < names.size())
                values.insert(names[it.key()].toLower(), it.value());
    }

    QStringList fields;
    QVector<QVariantList> rows;
    int changed = 0;
    // Binds the same values to each statement. When rows are wanted, a statement with columns is
    // stepped to its end and its rows replace any read before; any other statement runs through
    // exec, whose result becomes the change count.
    auto runOne = [&](Statement& st) {
        st.bindByName(values);
        const int cols = st.columnCount();
        if (cols > 0 && readRows) {
            fields.clear();
            rows.clear();
            for (int c = 0; c < cols; ++c)
                fields << st.columnName(c);
            while (st.step()) {
                QVariantList r;
                r.reserve(cols);
                for (int c = 0; c < cols; ++c)
                    r << st.column(c);
                rows.append(r);
            }
        } else {
            changed = st.exec();
        }
    };

    sqlite3* handle = database().handle();
    // Reuse needs the same prepared text and the same connection handle; the statement is reset
    // before it runs and again after.
    if (cached_ && cachedText_ == rest && cachedHandle_ == handle) {
        cached_->reset();
        runOne(*cached_);
        cached_->reset();
    } else {
        // Otherwise the old statement is dropped and the text is compiled one statement at a time
        // from rest.
        cached_.reset();
        bool firstStatement = true;
        while (!rest.trimmed().isEmpty()) {
            QString tail;
            auto st = std::make_unique<Statement>(database(), rest, &tail);
            // Only a text that is one statement, with nothing but whitespace after it, is kept for
            // reuse; a text of several statements is compiled again on each run.
            const bool single = firstStatement && tail.trimmed().isEmpty();
            const QString text = rest;
            rest = tail;
            firstStatement = false;
            // An empty statement is skipped, but it still ends firstStatement, so a statement
            // after it is not cached.
            if (st->isEmpty())
                continue;
            runOne(*st);
            if (single) {
                st->reset();
                cached_ = std::move(st);
                cachedText_ = text;
                cachedHandle_ = handle;
                // Listed with the open data sets, so that closing the connection drops it.
                setRegistered(true);
            }
        }
    }
    // changed holds the count of the last statement run through exec; the last insert id is read
    // from the connection after all statements have run.
    rowsAffected_ = changed;
    lastInsertId_ = database().lastInsertRowId();

    if (readRows) {
        fieldNames_ = fields;
        fieldIndex_.clear();
        // The first column of a name wins: for "select a, b as A", the field a maps to column 0.
        for (int c = 0; c < fields.size(); ++c)
            if (!fieldIndex_.contains(fields[c].toLower()))
                fieldIndex_.insert(fields[c].toLower(), c);
        rows_ = rows;
        open_ = true;
        // The query is registered as an open data set. first() then puts the cursor on row 0, or
        // leaves eof and bof set when there are no rows.
        setRegistered(true);
        first();
    }
}

int Query::exec()
{
    run(false);
    return rowsAffected_;
}

void Query::open() { run(true); }

void Query::close()
{
    // The cached statement is dropped and the query unregistered before the rows are cleared, so a
    // closed query holds no prepared statement on the connection.
    cached_.reset();
    cachedHandle_ = nullptr;
    setRegistered(false);
    clearResult();
}

// --- navigation -------------------------------------------------------------

void Query::first()
{
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
}

void Query::next()
{
    // Moving past the last row leaves current_ on that row and only sets eof; prior() does the
    // same at the first row, setting bof.
    if (rows_.isEmpty() || current_ >= rows_.size() - 1) {
        eof_ = true;
        return;
    }
    ++current_;
    bof_ = false;
    eof_ = false;
}

void Query::prior()
{
    if (rows_.isEmpty() || current_ <= 0) {
        bof_ = true;
        return;
    }
    --current_;
    bof_ = false;
    eof_ = false;
}

void Query::last()
{
    // With no rows current_ becomes -1, so recNo() gives 0.
    current_ = rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.isEmpty();
}

int Query::recNo() const { return current_ + 1; }

void Query::setRecNo(int recNo)
{
    if (rows_.isEmpty())
        return;
    // Out-of-range numbers are clamped: with 5 rows, setRecNo(0) goes to row 1 and setRecNo(9) to
    // row 5.
    current_ = std::clamp(recNo, 1, int(rows_.size())) - 1;
    bof_ = eof_ = false;
}

// --- fields -----------------------------------------------------------------

int Query::fieldIndex(const QString& name) const { return fieldIndex_.value(name.trimmed().toLower(), -1); }

int Query::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    // An unknown name throws here, unlike fieldIndex, which returns -1; value(), isNull() and the
    // as… readers by name all go through this check.
    if (i < 0)
        throw DbError(QStringLiteral("Zapytanie nie ma pola \"%1\".").arg(name));
    return i;
}

const QVariant& Query::cell(int column) const
{
    // Before open, past the last row, or outside the row's columns, the shared null comes back
    // instead of an error.
    if (current_ < 0 || current_ >= rows_.size() || column < 0 || column >= rows_[current_].size())
        return nullValue();
    return rows_[current_][column];
}

QVariant Query::value(const QString& name) const { return cell(requireField(name)); }
QVariant Query::value(int column) const { return cell(column); }
bool Query::isNull(const QString& name) const { return cell(requireField(name)).isNull(); }
int Query::asInt(const QString& name) const { return toInt(value(name)); }
qint64 Query::asInt64(const QString& name) const
{
    const QVariant v = value(name);
    // A double is truncated toward zero, so 2.9 gives 2; NULL gives 0.
    return v.isNull() ? 0 : qint64(v.typeId() == QMetaType::Double ? v.toDouble() : v.toLongLong());
}
double Query::asDouble(const QString& name) const { return toDouble(value(name)); }
QString Query::asString(const QString& name) const { return toString(value(name)); }
bool Query::asBool(const QString& name) const { return toBool(value(name)); }
QDate Query::asDate(const QString& name) const { return toDate(value(name)); }
QDateTime Query::asDateTime(const QString& name) const { return toDateTime(value(name)); }

// --- bookmarks --------------------------------------------------------------

void Query::setKeyFields(const QStringList& fields) { keyFields_ = fields; }

Query::Bookmark Query::bookmark() const
{
    Bookmark b;
    // With no current row, the default Bookmark is returned.
    if (current_ < 0)
        return b;
    b.recNo = current_ + 1;
    // Without key fields the whole row is kept and must match in every column; with key fields
    // only those columns are compared.
    if (keyFields_.isEmpty()) {
        b.values = rows_[current_];
    } else {
        for (const QString& f : keyFields_)
            b.values << value(f);
    }
    return b;
}

int Query::findBookmark(const Bookmark& b) const
{
    if (!b.isValid())
        return -1;
    auto matches = [&](int row) {
        if (keyFields_.isEmpty())
            return rows_[row] == b.values;
        for (int k = 0; k < keyFields_.size(); ++k) {
            const int c = fieldIndex(keyFields_[k]);
            if (c < 0 || rows_[row].value(c) != b.values.value(k))
                return false;
        }
        return true;
    };
    // The row the bookmark was taken from is tried first; if the rows have moved, the first
    // matching row in order is taken.
    if (b.recNo - 1 < rows_.size() && matches(b.recNo - 1))
        return b.recNo - 1;
    for (int r = 0; r < rows_.size(); ++r)
        if (matches(r))
            return r;
    return -1;
}

bool Query::bookmarkValid(const Bookmark& b) const { return findBookmark(b) >= 0; }

void Query::gotoBookmark(const Bookmark& b)
{
    const int r = findBookmark(b);
    if (r < 0)
        throw DbError(QStringLiteral("Rekord nie został znaleziony."));
    current_ = r;
    bof_ = eof_ = false;
}

// --- value helpers ----------------------------------------------------------

QVariant Query::toSqlValue(const QVariant& v)
{
    // NULL and invalid values become an invalid QVariant. Dates, date-times and times become text,
    // and booleans become 0 or 1, in the forms that toDate and toDateTime read back; an invalid
    // date gives NULL.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

int Query::toInt(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    // A double is truncated: 3.7 gives 3.
    if (v.typeId() == QMetaType::Double)
        return int(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        // A string that is not a whole number is read as a double and truncated, so "12.5" gives
        // 12; text that is neither gives 0.
        const int i = s.toInt(&ok);
        if (ok)
            return i;
        return int(s.toDouble());
    }
    return v.toInt();
}

double Query::toDouble(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

QString Query::toString(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Fifteen significant digits, so 0.1 prints as "0.1" and not as its longer binary
        // expansion.
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

bool Query::toBool(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Strings count as true only for T or true in any case, or for 1; "yes" or "2" gives
        // false.
        return s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0.0;
    return v.toLongLong() != 0;
}

QDate Query::toDate(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // Only the first ten characters are read, so a date-time text gives its date part; any other
    // format gives an invalid date.
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime Query::toDateTime(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    // Text of ten characters or fewer is read as a date at midnight. Longer text is tried with
    // seconds first and then with minutes only, so a time without seconds still parses.
    if (s.size() <= 10) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    return dt;
}

} // namespace db

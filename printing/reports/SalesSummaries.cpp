/*
 * Reads the data behind the sales reports: a document list, sales totals by month or day, sales by
 * goods and sales by customer, together with the money and per-currency sum types they fill. Each
 * reader counts a correction document as the difference between its own amounts and those of the
 * document it corrects, either as document totals or line by line. Amounts are held in grosze,
 * rounded once per document or per line, and CurrencySums keeps one sorted entry per currency.
 * Queries are built from text with macros that expand either to a condition ending in and or to
 * nothing. Rows are read one at a time through forEachRow, forEachRawRow or the query's own
 * cursor.
 */
#include "printing/reports/SalesSummaries.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "printing/reports/ReportRead.h"
#include "printing/reports/ReportTotal.h"

#include <algorithm>
#include <sqlite3.h>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// The chooser's document filter over FAKTURA, as a derived table named F, so
// that the filter's bare column names stay unambiguous beside the joins.
void addFilteredDocuments(db::Query& q)
{
    // Each macro is expected to expand to nothing or to a condition ending in and; the closing 1 =
    // 1 keeps the where clause valid whichever of them are empty.
    q.add("(select * from FAKTURA where");
    q.add("%DataWystOd");
    q.add("%DataWystDo");
    q.add("%TypDokumentu");
    q.add("%CiagNumeracji");
    q.add("%Stan");
    q.add("1 = 1) F");
}

// Steps through the result of a prepared query row by row, without holding
// the whole result in memory.
void forEachRow(db::Database& db, const db::Query& q, const std::function<void(db::Statement&)>& row)
{
    // Binds every parameter of the prepared text by name, counting from 1 as the statement does.
    db::Statement st(db, q.preparedText());
    for (int i = 1; i <= st.paramCount(); ++i)
        st.bind(i, q.param(st.paramName(i)));
    // Calls the callback once for each row that step() produces.
    while (st.step())
        row(st);
}

// Column readers for forEachRow callbacks; indexes count from 0 in select order.
double num(const db::Statement& st, int i) { return db::Query::toDouble(st.column(i)); }
int integer(const db::Statement& st, int i) { return db::Query::toInt(st.column(i)); }
QString text(const db::Statement& st, int i) { return db::Query::toString(st.column(i)); }

// Appends the currency to a document number, so FV/1 with EUR becomes FV/1 EUR; an empty currency
// leaves the number as it is.
QString numberWithCurrency(const QString& numerStr, const QString& currency)
{
    return currency.isEmpty() ? numerStr : numerStr + QLatin1Char(' ') + currency;
}

// The same text once in memory however many entries hold it.
// References to its texts stay valid while it grows.
class Interned
{
public:
    struct Hash
    {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    using Set = std::unordered_set<QString, Hash>;
    // insert returns the stored element whether or not it was new, so equal texts map to one
    // object. Elements of an unordered_set keep their address when it rehashes, which lets
    // LineGroupKey and the totals map hold pointers to them.
    const QString& operator()(const QString& s) { return *set_.insert(s).first; }
    const Set& all() const { return set_; }

private:
    Set set_;
};

// Ranks of texts in Polish order.
QHash<QString, int> polishRanks(const Interned::Set& texts)
{
    // Sorts once with the Polish comparison, so the entry sort later compares integers instead.
    QStringList sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int c = db::Database::comparePolish(a, b);
        // Texts that the Polish comparison finds equal are ordered by plain QString order, so each
        // text gets its own rank and the order does not change between runs.
        return c != 0 ? c < 0 : a < b;
    });
    QHash<QString, int> ranks;
    for (int i = 0; i < sorted.size(); ++i)
        ranks.insert(sorted[i], i);
    return ranks;
}

// The same for a large result read with the bare engine: no value of a
// row outlives it, so nothing is converted that is not needed.
void forEachRawRow(db::Database& db, const db::Query& q, const std::function<void(sqlite3_stmt*)>& row)
{
    // Prepares directly on the engine handle; a failure throws DbError with the engine's message.
    const QByteArray sql = q.preparedText().toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    // Finalizes the statement on every exit, including a throw from the row callback.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    std::vector<QByteArray> texts;
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        // The engine's parameter name keeps its prefix character; mid(1) drops it so the name
        // matches the ones the query stores.
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(st, i)).mid(1);
        const QVariant v = db::Query::toSqlValue(q.param(name));
        // Binds by the converted value's type: null as null, double as double, integer and boolean
        // as int64, and anything else as UTF-8 text.
        if (v.isNull())
            sqlite3_bind_null(st, i);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
            sqlite3_bind_int64(st, i, v.toLongLong());
        else {
            texts.push_back(v.toString().toUtf8());
            // SQLITE_TRANSIENT makes the engine take its own copy of the text.
            sqlite3_bind_text(st, i, texts.back().constData(), int(texts.back().size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    // A code other than SQLITE_DONE after the rows throws DbError, so a failure partway through
    // the result is not taken for its end.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(st);
    if (rc != SQLITE_DONE)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
}

// Gives a view of a column's UTF-8 bytes that is valid only until the next step. The text is
// fetched before the byte count so the length matches it, and NULL gives an empty view.
std::string_view rawText(sqlite3_stmt* st, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(st, i))) : std::string_view();
}

} // namespace

// Net and VAT are rounded to grosze separately, and gross is their exact sum, so the three amounts
// add up.
MoneyGrosze MoneyGrosze::fromNetVat(double net, double vat, double qty)
{
    MoneyGrosze m;
    m.Qty = qty;
    m.Net = ToGrosze(net);
    m.Vat = ToGrosze(vat);
    m.Gross = m.Net + m.Vat;
    return m;
}

// Gross is rounded on its own, so it can differ from net plus VAT by a grosz; Qty keeps its
// default.
MoneyGrosze MoneyGrosze::fromTotals(double net, double vat, double gross)
{
    MoneyGrosze m;
    m.Net = ToGrosze(net);
    m.Vat = ToGrosze(vat);
    m.Gross = ToGrosze(gross);
    return m;
}

// Adds the currency after a caption, so R A Z E M: with EUR becomes R A Z E M: EUR; an empty
// currency adds nothing.
QString WithCurrency(const QString& caption, const QString& currency)
{
    return currency.isEmpty() ? caption : caption + QLatin1Char(' ') + currency;
}

void CurrencySums::add(const QString& currency, const MoneyGrosze& m)
{
    // items_ stays sorted by CurrencyBefore with one entry per currency: lower_bound finds the
    // slot, and a zero entry is inserted there when the currency is new.
    auto it = std::lower_bound(items_.begin(), items_.end(), currency,
                               [](const auto& item, const QString& c) { return CurrencyBefore(item.first, c); });
    if (it == items_.end() || it->first != currency)
        it = items_.insert(it, {currency, MoneyGrosze{}});
    it->second.add(m);
}

void CurrencySums::add(const CurrencySums& other)
{
    // Merges another set of sums, currency by currency.
    for (const auto& [c, m] : other.items_)
        add(c, m);
}

QStringList CurrencySums::currencies() const
{
    QStringList out;
    for (const auto& item : items_)
        out << item.first;
    // With no entries it still lists one empty currency, so callers print one row of zeros rather
    // than nothing.
    if (out.isEmpty())
        out << QString();
    return out;
}

// Linear search; a currency that is not present gives zero amounts.
MoneyGrosze CurrencySums::of(const QString& currency) const
{
    for (const auto& [c, m] : items_)
        if (c == currency)
            return m;
    return {};
}

// Later tests overwrite earlier ones. Example: a pro forma correction that is not a user type
// first gets P, then K. A user type gets U unless it is pro forma, in which case it gets no
// letter.
QString DocumentTypeLetter(bool proForma, bool vat, bool korekta, bool userType)
{
    QString t;
    if (proForma && !userType)
        t = QStringLiteral("P");
    if (!proForma && vat && !korekta && !userType)
        t = QStringLiteral("V");
    if (!proForma && !vat && !korekta && !userType)
        t = QStringLiteral("R");
    if (korekta && !userType)
        t = QStringLiteral("K");
    if (!proForma && userType)
        t = QStringLiteral("U");
    return t;
}

// ---- the document list ----

std::vector<DocListRow> ReadDocList(db::Database& db, const DocumentFilter& filter, bool sortByDate)
{
    db::Query q(db);
    q.add("select F.DocumentNo, F.NumerStr, F.DataWyst, F.PlatnoscData, F.Waluta, F.ZaplataCalosc,");
    q.add("F.ProForma, F.VAT, F.Korekta, F.UserType, F.KorektaNo,");
    q.add("F.TotalNetto, F.TotalVAT, F.TotalBrutto, K.Symbol as Kontrah,");
    q.add("C.DocumentNo as KorFound, C.TotalNetto as KorNetto, C.TotalVAT as KorVAT, C.TotalBrutto as KorBrutto");
    q.add("from");
    addFilteredDocuments(q);
    q.add("left join FIRMY K on K.Kod_fi = F.PlatnikNo");
    // Joins the corrected document only for corrections. C stays null for other documents and for
    // corrections whose corrected document no longer exists.
    q.add("left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo");
    q.add(sortByDate ? "order by F.DataWyst, F.Numer, F.DocumentNo" : "order by F.DocumentNo");
    ApplyDocumentFilter(q, filter);
    q.open();

    std::vector<DocListRow> rows;
    // Reserves room for the whole result before the rows are read.
    rows.reserve(size_t(q.recordCount()));
    for (; !q.eof(); q.next()) {
        DocListRow r;
        r.DocumentNo = q.asInt("DocumentNo");
        r.Currency = ReportCurrency(q.asString("Waluta"));
        r.NumerStr = numberWithCurrency(q.asString("NumerStr"), r.Currency);
        r.Typ = DocumentTypeLetter(q.asBool("ProForma"), q.asBool("VAT"), q.asBool("Korekta"), q.asBool("UserType"));
        r.Kontrah = q.asString("Kontrah");
        // Paid in full shows tak; anything else shows a dash.
        r.Zaplacona = q.asBool("ZaplataCalosc") ? QStringLiteral("tak") : QStringLiteral("-");
        r.DataWyst = q.asDate("DataWyst");
        r.PlatnoscData = q.asDate("PlatnoscData");
        double net = q.asDouble("TotalNetto"), vat = q.asDouble("TotalVAT"), gross = q.asDouble("TotalBrutto");
        // A correction whose corrected document is gone keeps its own totals.
        if (q.asInt("KorektaNo") != 0 && !q.isNull("KorFound")) {
            // Example: a correction with net 80 for a document with net 100 is listed with net
            // -20.
            net -= q.asDouble("KorNetto");
            vat -= q.asDouble("KorVAT");
            gross -= q.asDouble("KorBrutto");
        }
        // Gross comes from the documents' own totals and is not rebuilt from net and VAT.
        r.Amount = MoneyGrosze::fromTotals(net, vat, gross);
        rows.push_back(std::move(r));
    }
    return rows;
}

// ---- totals by month or by day ----

QDate PeriodRequest::firstDay() const
{
    // No start limit unless months are chosen and the date is valid.
    if (!monthsChosen || !dateFrom.isValid())
        return {};
    // By month, the start moves back to the first day of its month; by day it stays as given.
    return byDay ? dateFrom : FirstDayOfMonth(dateFrom.year(), dateFrom.month());
}

QDate PeriodRequest::lastDay() const
{
    if (!monthsChosen || !dateTo.isValid())
        return {};
    // By month, the end moves forward to the last day of its month.
    return byDay ? dateTo : LastDayOfMonth(dateTo.year(), dateTo.month());
}

namespace {

// Sort key for period totals: year, month, day, then currency. By month the day is 0, so every
// document of one month and currency falls under one key.
struct PeriodKey
{
    int year, month, day;
    QString currency;
    bool operator<(const PeriodKey& o) const
    {
        if (year != o.year)
            return year < o.year;
        if (month != o.month)
            return month < o.month;
        if (day != o.day)
            return day < o.day;
        return CurrencyBefore(currency, o.currency);
    }
};

void setPeriodConditions(db::Query& q, const PeriodRequest& r)
{
    // Each bound becomes a condition ending in and, or nothing when the request leaves it open; a
    // parameter is set only when its condition is used.
    const QDate from = r.firstDay(), to = r.lastDay();
    q.setMacro(QStringLiteral("DataWystOd"), from.isValid() ? QStringLiteral("F.DataWyst >= :DataWystOd and") : QString());
    q.setMacro(QStringLiteral("DataWystDo"), to.isValid() ? QStringLiteral("F.DataWyst <= :DataWystDo and") : QString());
    if (from.isValid())
        q.setParam(QStringLiteral("DataWystOd"), from);
    if (to.isValid())
        q.setParam(QStringLiteral("DataWystDo"), to);
    // The Indeks and Symbol conditions refer to S, so they only suit the goods queries.
    q.setMacro(QStringLiteral("Indeks"), r.indexChosen ? QStringLiteral("S.Indeks = :Indeks and") : QString());
    q.setMacro(QStringLiteral("Symbol"), r.symbolChosen ? QStringLiteral("S.Symbol = :Symbol and") : QString());
    if (r.indexChosen)
        q.setParam(QStringLiteral("Indeks"), r.index);
    if (r.symbolChosen)
        q.setParam(QStringLiteral("Symbol"), r.symbol);
}

} // namespace

std::vector<PeriodRow> ReadPeriodTotals(db::Database& db, const PeriodRequest& request)
{
    // std::map keeps the keys sorted, so the rows come out by period and then by currency.
    std::map<PeriodKey, MoneyGrosze> sums;
    auto keyOf = [&](const QDate& d, const QString& waluta) {
        return PeriodKey{d.year(), d.month(), request.byDay ? d.day() : 0, ReportCurrency(waluta)};
    };

    // Without a goods filter, document totals are enough.
    if (!request.goodsFilter()) {
        db::Query q(db);
        q.add("select F.DataWyst, F.Waluta, F.TotalNetto, F.TotalVAT, F.KorektaNo,");
        q.add("C.DocumentNo as KorFound, C.TotalNetto as KorNetto, C.TotalVAT as KorVAT");
        q.add("from FAKTURA F");
        q.add("left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo");
        q.add("where");
        q.add("%DataWystOd");
        q.add("%DataWystDo");
        // Pro formas are left out. This condition ends the where clause, so the trailing and of
        // each macro joins onto it.
        q.add("F.ProForma = 0");
        setPeriodConditions(q, request);
        forEachRow(db, q, [&](db::Statement& st) {
            double net = num(st, 2), vat = num(st, 3);
            // A correction counts as its totals minus those of the document it corrects, when that
            // document still exists.
            if (integer(st, 4) != 0 && !st.column(5).isNull()) {
                net -= num(st, 6);
                vat -= num(st, 7);
            }
            // Only net and VAT are read; gross is rebuilt as their sum.
            sums[keyOf(db::Query::toDate(st.column(0)), text(st, 1))].add(MoneyGrosze::fromNetVat(net, vat));
        });
    } else {
        // The chosen goods' lines of every document, less, for a correction,
        // those of the document it corrects: the difference falls on the
        // correction's date.
        for (const bool corrected : {false, true}) {
            // The first pass adds the chosen lines of every document. The second joins each
            // correction to the lines of the document it corrects and subtracts them under the
            // correction's date and currency. Example: a correction line with net 90 against net
            // 100 on the corrected document leaves -10 in the correction's period.
            db::Query q(db);
            q.add("select F.DataWyst, F.Waluta, S.Netto, S.VAT");
            q.add("from FAKTURA F join FAKSPEC S on S.DocumentNo =");
            q.add(corrected ? "F.KorektaNo" : "F.DocumentNo");
            q.add("where");
            q.add("%DataWystOd");
            q.add("%DataWystDo");
            q.add("%Indeks");
            q.add("%Symbol");
            // The date limits apply to the correction in both passes, so the corrected document's
            // lines fall in the correction's period even when that document is dated outside it.
            q.add(corrected ? "F.KorektaNo <> 0 and F.ProForma = 0" : "F.ProForma = 0");
            setPeriodConditions(q, request);
            forEachRow(db, q, [&](db::Statement& st) {
                const MoneyGrosze line = MoneyGrosze::fromNetVat(num(st, 2), num(st, 3));
                MoneyGrosze& s = sums[keyOf(db::Query::toDate(st.column(0)), text(st, 1))];
                if (corrected)
                    s.subtract(line);
                else
                    s.add(line);
            });
        }
    }

    std::vector<PeriodRow> rows;
    rows.reserve(sums.size());
    for (const auto& [k, m] : sums)
        rows.push_back({k.year, k.month, k.day, k.currency, m});
    return rows;
}

// ---- sales by goods ----

namespace {

// Identity of a line group in the detailed goods report. Equality compares the texts the pointers
// lead to, and requires price and discount to match exactly.
struct LineGroupKey
{
    const QString* indeks;
    const QString* symbol;
    double cena, rabat;
    const QString* vatSt;
    bool operator==(const LineGroupKey& o) const
    {
        return *indeks == *o.indeks && *symbol == *o.symbol && cena == o.cena && rabat == o.rabat
               && *vatSt == *o.vatSt;
    }
};

struct LineGroup
{
    LineGroupKey key;
    MoneyGrosze sums;
};

// Linear search keeps groups in the order their first line arrived; a line whose key already
// exists is added into that group.
void addToGroups(std::vector<LineGroup>& groups, const LineGroupKey& key, const MoneyGrosze& m)
{
    for (LineGroup& g : groups)
        if (g.key == key) {
            g.sums.add(m);
            return;
        }
    groups.push_back({key, m});
}

} // namespace

void GoodsSalesData::Read(db::Database& db, const DocumentFilter& filter, bool detail)
{
    Entries.clear();
    Documents.clear();
    // Every index, symbol and VAT rate text read below is interned here; the keys point into this
    // set, and the final sort ranks its contents.
    Interned interned;
    const QString noText;

    if (detail) {
        db::Query q(db);
        q.add("select F.DocumentNo, F.NumerStr, F.DataWyst, F.Waluta, K.Symbol from");
        addFilteredDocuments(q);
        q.add("left join FIRMY K on K.Kod_fi = F.PlatnikNo");
        q.add("where F.ProForma = 0");
        ApplyDocumentFilter(q, filter);
        forEachRow(db, q, [&](db::Statement& st) {
            // Documents maps each document number to its number with currency, issue date and
            // payer symbol.
            Documents.insert(integer(st, 0), GoodsDocument{numberWithCurrency(text(st, 1), ReportCurrency(text(st, 3))),
                                                           db::Query::toDate(st.column(2)), text(st, 4)});
        });
    }

    // Lines of the chosen documents (pass 0) and, keyed by the correction,
    // the lines of the documents the chosen corrections correct (pass 1).
    // Both in document order, so a document's groups are complete when the
    // next document starts.
    std::map<std::tuple<const QString*, const QString*, QString>, MoneyGrosze> totals;
    // Line groups of the document being read; currentDoc 0 means no document has started yet.
    std::vector<LineGroup> groups;
    int currentDoc = 0;
    QString currentCurrency;
    // Keyed by correction number: the correction's currency and, after pass 0, its own line
    // groups.
    std::map<int, std::pair<QString, std::vector<LineGroup>>> corrections;   // own lines of corrections
    // Closes the current document's groups. In pass 0 an ordinary document's groups become
    // entries, while a correction's groups are kept for pass 1. In pass 1 the groups are the
    // corrected document's lines and are set against the kept ones.
    auto flush = [&](bool correctedLines) {
        if (currentDoc == 0)
            return;
        if (!correctedLines && !corrections.count(currentDoc)) {
            for (const LineGroup& g : groups)
                Entries.push_back({currentDoc, *g.key.indeks, *g.key.symbol, g.key.cena, g.key.rabat,
                                   *g.key.vatSt, currentCurrency, g.sums});
        } else if (correctedLines) {
            // Correction minus corrected, group by group; groups only the
            // correction has keep their own values.
            // A correction without lines of its own removes every line.
            auto it = corrections.try_emplace(currentDoc).first;
            // The correction's currency is used for every entry it produces.
            it->second.first = currentCurrency;
            {
                std::vector<LineGroup>& own = it->second.second;
                // Each kept group pairs with at most one corrected group, first match first, so
                // duplicate keys pair off in order.
                std::vector<bool> matched(own.size(), false);
                for (const LineGroup& b : groups) {
                    MoneyGrosze diff;
                    for (size_t i = 0; i < own.size(); ++i)
                        if (!matched[i] && own[i].key == b.key) {
                            diff = own[i].sums;
                            matched[i] = true;
                            break;
                        }
                    diff.subtract(b.sums);
                    // Example: own quantity 10 and net 100 against corrected quantity 12 and net
                    // 120 give an entry of quantity -2 and net -20; groups that are equal give no
                    // entry.
                    if (diff.Qty != 0 || diff.Net != 0 || diff.Vat != 0)
                        Entries.push_back({currentDoc, *b.key.indeks, *b.key.symbol, b.key.cena, b.key.rabat,
                                           *b.key.vatSt, it->second.first, diff});
                }
                // Kept groups with no corrected match keep their own values.
                for (size_t i = 0; i < own.size(); ++i)
                    if (!matched[i])
                        Entries.push_back({currentDoc, *own[i].key.indeks, *own[i].key.symbol, own[i].key.cena,
                                           own[i].key.rabat, *own[i].key.vatSt, it->second.first, own[i].sums});
                // Emptied once handled, so the loop after both passes only emits corrections that
                // pass 1 never reached.
                own.clear();
                it->second.second.shrink_to_fit();
            }
        } else {
            // A correction met in pass 0 is stored rather than emitted until its corrected lines
            // arrive.
            corrections[currentDoc].second = groups;
        }
        // Cleared for the next document.
        groups.clear();
    };

    if (!detail) {
        // The lines of the chosen documents, less those of the documents the
        // chosen corrections correct, summed per currency, index and symbol.
        struct Sum
        {
            double qty = 0;
            qint64 net = 0, vat = 0;
        };
        // Keyed by raw bytes, so no text is converted per row; the same 0x1f byte joins the three
        // parts here and splits them again below.
        std::unordered_map<std::string, Sum> sums;
        std::string key;
        for (const bool correctedLines : {false, true}) {
            db::Query q(db);
            q.add("select F.Waluta, S.Indeks, S.Symbol, S.Ilosc, S.Netto, S.VAT from");
            addFilteredDocuments(q);
            q.add(correctedLines ? "join FAKSPEC S on S.DocumentNo = F.KorektaNo"
                                 : "join FAKSPEC S on S.DocumentNo = F.DocumentNo");
            q.add(correctedLines ? "where F.ProForma = 0 and F.KorektaNo <> 0" : "where F.ProForma = 0");
            ApplyDocumentFilter(q, filter);
            // The second pass subtracts the lines of the documents that corrections correct.
            const int sign = correctedLines ? -1 : 1;
            forEachRawRow(db, q, [&](sqlite3_stmt* st) {
                key.assign(rawText(st, 0));
                key += '\x1f';
                key += rawText(st, 1);
                key += '\x1f';
                key += rawText(st, 2);
                Sum& s = sums[key];
                // Quantity is summed as a double; net and VAT are rounded to grosze per line
                // before they are summed.
                s.qty += sign * sqlite3_column_double(st, 3);
                s.net += sign * ToGrosze(sqlite3_column_double(st, 4));
                s.vat += sign * ToGrosze(sqlite3_column_double(st, 5));
            });
        }
        for (const auto& [k, s] : sums) {
            // Splits the key back into currency, index and symbol.
            const QStringList parts = QString::fromUtf8(k.data(), qsizetype(k.size())).split(QChar(0x1f));
            MoneyGrosze m;
            m.Qty = s.qty;
            m.Net = s.net;
            m.Vat = s.vat;
            m.Gross = s.net + s.vat;
            // Keys that end up the same after ReportCurrency and interning are added together
            // here.
            totals[{&interned(parts.value(1)), &interned(parts.value(2)), ReportCurrency(parts.value(0))}].add(m);
        }
    }
    for (const bool correctedLines : {false, true}) {
        // Only the detailed report reads lines with price, discount and VAT rate.
        if (!detail)
            break;
        db::Query q(db);
        q.add("select F.DocumentNo, F.KorektaNo, F.Waluta, S.Indeks, S.Symbol, S.Cena, S.Rabat, S.VATst,");
        q.add("S.Ilosc, S.Netto, S.VAT from");
        addFilteredDocuments(q);
        q.add(correctedLines ? "join FAKSPEC S on S.DocumentNo = F.KorektaNo"
                             : "join FAKSPEC S on S.DocumentNo = F.DocumentNo");
        q.add(correctedLines ? "where F.ProForma = 0 and F.KorektaNo <> 0" : "where F.ProForma = 0");
        // Document order keeps each document's rows together, which flush relies on.
        q.add("order by F.DocumentNo");
        ApplyDocumentFilter(q, filter);
        // Each pass starts with no open document.
        currentDoc = 0;
        groups.clear();
        forEachRow(db, q, [&](db::Statement& st) {
            const int doc = integer(st, 0);
            const QString currency = ReportCurrency(text(st, 2));
            const QString& indeks = interned(text(st, 3));
            const QString& symbol = interned(text(st, 4));
            const MoneyGrosze line = MoneyGrosze::fromNetVat(num(st, 9), num(st, 10), num(st, 8));
            // A new document number closes the previous document before switching to it.
            if (doc != currentDoc) {
                flush(correctedLines);
                currentDoc = doc;
                currentCurrency = currency;
                // Only pass 0 registers a correction, and it does so before any of its lines are
                // grouped, so its own flush stores them instead of emitting them.
                if (!correctedLines && integer(st, 1) != 0)
                    corrections[doc].first = currency;
            }
            addToGroups(groups, {&indeks, &symbol, num(st, 5), num(st, 6), &interned(text(st, 7))}, line);
        });
        // The final flush closes the last document, which no later row would close.
        flush(correctedLines);
    }
    // Corrections still holding their own groups never met their corrected lines and are emitted
    // as they are.
    if (detail) {
        // A correction whose corrected document has no lines keeps its own.
        for (auto& [doc, c] : corrections)
            for (const LineGroup& g : c.second)
                Entries.push_back({doc, *g.key.indeks, *g.key.symbol, g.key.cena, g.key.rabat, *g.key.vatSt,
                                   c.first, g.sums});
    } else {
        // Total entries have no document, price, discount or VAT rate.
        for (const auto& [k, m] : totals)
            Entries.push_back({0, *std::get<0>(k), *std::get<1>(k), 0, 0, noText, std::get<2>(k), m});
    }

    const QHash<QString, int> rank = polishRanks(interned.all());
    // stable_sort keeps read order among entries that are equal on index, symbol, currency and
    // document, such as several price groups of one document.
    std::stable_sort(Entries.begin(), Entries.end(), [&](const GoodsEntry& a, const GoodsEntry& b) {
        const int ia = rank.value(a.Indeks), ib = rank.value(b.Indeks);
        if (ia != ib)
            return ia < ib;
        const int sa = rank.value(a.Symbol), sb = rank.value(b.Symbol);
        if (sa != sb)
            return sa < sb;
        if (a.Currency != b.Currency)
            return CurrencyBefore(a.Currency, b.Currency);
        return a.DocumentNo < b.DocumentNo;
    });
}

// ---- sales by customer ----

std::vector<CustomerSalesRow> ReadCustomerSales(db::Database& db, const DocumentFilter& filter,
                                                const CustomerRequest& customers)
{
    db::Query q(db);
    q.add("select F.DocumentNo, F.NumerStr, F.DataWyst, F.Waluta, F.PlatnikNo, K.Symbol, F.KorektaNo,");
    q.add("F.TotalNetto, F.TotalVAT, F.TotalBrutto,");
    q.add("C.DocumentNo as KorFound, C.TotalNetto as KorNetto, C.TotalVAT as KorVAT, C.TotalBrutto as KorBrutto");
    q.add("from");
    addFilteredDocuments(q);
    q.add("left join FIRMY K on K.Kod_fi = F.PlatnikNo");
    q.add("left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo");
    q.add("where");
    q.add("%Kontrahent");
    q.add("%Bezgotowkowe");
    q.add("F.ProForma = 0");
    // Ordering by customer code after symbol keeps customers with equal symbols in separate runs,
    // which the page loop and TotalByCustomer rely on.
    q.add("order by K.Symbol collate PL, F.PlatnikNo, F.DataWyst, F.DocumentNo");
    ApplyDocumentFilter(q, filter);
    switch (customers.who) {
    case CustomerRequest::Who::All: q.setMacro(QStringLiteral("Kontrahent"), QString()); break;
    // K.Blokada belongs to the left-joined FIRMY, so a document with no customer row does not meet
    // this condition.
    case CustomerRequest::Who::Blocked: q.setMacro(QStringLiteral("Kontrahent"), QStringLiteral("K.Blokada = 1 and")); break;
    case CustomerRequest::Who::Chosen:
        q.setMacro(QStringLiteral("Kontrahent"), QStringLiteral("F.PlatnikNo = :KodFi and"));
        q.setParam(QStringLiteral("KodFi"), customers.kodFi);
        break;
    }
    // Non-cash filtering keeps only documents whose PlatnoscForma is not 0.
    q.setMacro(QStringLiteral("Bezgotowkowe"), customers.nonCash ? QStringLiteral("F.PlatnoscForma <> 0 and") : QString());

    std::vector<CustomerSalesRow> rows;
    forEachRow(db, q, [&](db::Statement& st) {
        CustomerSalesRow r;
        r.DocumentNo = integer(st, 0);
        r.Currency = ReportCurrency(text(st, 3));
        r.NumerStr = numberWithCurrency(text(st, 1), r.Currency);
        r.DataWyst = db::Query::toDate(st.column(2));
        r.KodFi = integer(st, 4);
        r.Symbol = text(st, 5);
        double net = num(st, 7), vat = num(st, 8), gross = num(st, 9);
        // A correction counts as its totals minus those of the document it corrects, when that
        // document still exists.
        if (integer(st, 6) != 0 && !st.column(10).isNull()) {
            net -= num(st, 11);
            vat -= num(st, 12);
            gross -= num(st, 13);
        }
        r.Amount = MoneyGrosze::fromTotals(net, vat, gross);
        rows.push_back(std::move(r));
    });
    return rows;
}

// Folds rows into one total per run of equal KodFi and takes the symbol from the run's first row;
// a customer whose rows are not contiguous is listed more than once.
std::vector<CustomerTotal> TotalByCustomer(const std::vector<CustomerSalesRow>& rows)
{
    std::vector<CustomerTotal> out;
    for (const CustomerSalesRow& r : rows) {
        if (out.empty() || out.back().KodFi != r.KodFi)
            out.push_back({r.KodFi, r.Symbol, {}});
        out.back().Sums.add(r.Currency, r.Amount);
    }
    return out;
}

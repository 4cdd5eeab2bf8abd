/*
 * Builds and prints report kind 9. PrepareData reads, in one ReadSnapshot, the selected documents'
 * lines and, for corrections, the lines of the documents they correct. It turns each correction
 * into per-goods differences, sorts all lines by customer, Polish order of index and symbol,
 * currency and document, and merges lines with equal keys into Records. TReport12 calls
 * PrepareData from BeforePrint. PrintPage then walks Records with m_next and m_customerStart
 * across pages, printing a customer's sum rows after its last line and the currency totals after
 * the last record. AfterPrint drops the data.
 */
#include "printing/reports/CustomerGoodsReport.h"

#include "core/ReportPages.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/ui/PolishFormat.h"
#include "printing/reports/ChooserFilter.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportRead.h"
#include "printing/reports/ReportRows.h"
#include "printing/reports/ReportTotal.h"
#include "printing/reports/TReportForm.h"
#include "printing/reports/TfrmZestawienia.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <map>
#include <memory>
#include <tuple>

using report::Align;
using report::Canvas;

namespace {

// The documents of the filter, in a subquery so that its conditions name
// the document's own columns only (FAKSPEC has a VAT and a Symbol too).
const char* const kSelected =
    "(select DocumentNo, KorektaNo, PlatnikNo, Waluta from FAKTURA"
    " where %DataWystOd %DataWystDo %TypDokumentu %CiagNumeracji %Stan ProForma = 0) D";

// The lines of the selected documents.
QString linesSql()
{
    // ApplyDocumentFilter in prepare fills kSelected's placeholders. Ordering by DocumentNo keeps
    // each document's lines together, so the read loop reads a document's own columns only when
    // the number changes.
    return QStringLiteral("select D.DocumentNo, D.KorektaNo, D.PlatnikNo, D.Waluta,"
                          " S.Indeks, S.Symbol, S.Ilosc, S.Netto, S.VAT from ")
           + QLatin1String(kSelected)
           + QStringLiteral(" join FAKSPEC S on S.DocumentNo = D.DocumentNo"
                            " order by D.DocumentNo, S.PozycjaNo");
}

// The lines of the documents the selected corrections correct, by correction.
QString baseLinesSql()
{
    // Joins each selected correction (KorektaNo not 0) to the document it corrects. The payer
    // comes from that base document B and the currency from the correction D, so base lines are
    // keyed by the base's customer.
    return QStringLiteral("select D.DocumentNo, D.Waluta, B.PlatnikNo,"
                          " S.Indeks, S.Symbol, S.Ilosc, S.Netto, S.VAT from ")
           + QLatin1String(kSelected)
           + QStringLiteral(" join FAKTURA B on B.DocumentNo = D.KorektaNo and B.ProForma = 0"
                            " join FAKSPEC S on S.DocumentNo = B.DocumentNo"
                            " where D.KorektaNo <> 0"
                            " order by D.DocumentNo, S.PozycjaNo");
}

// A statement with the filter's conditions and their values.
std::unique_ptr<db::Statement> prepare(db::Database& db, const QString& sql, const DocumentFilter& f)
{
    // The query turns the filter into conditions and named parameters. Its prepared text then
    // becomes a Statement, and each parameter's value is bound under its lower-cased name.
    db::Query q(db);
    q.setSql(sql);
    ApplyDocumentFilter(q, f);
    auto st = std::make_unique<db::Statement>(db, q.preparedText());
    QVariantMap values;
    for (const QString& name : q.paramNames())
        values.insert(name.toLower(), q.param(name));
    st->bindByName(values);
    return st;
}

// Quantity stays a double. Net and VAT are summed in whole grosze, so totals over many lines add
// up exactly.
struct Amounts
{
    double Ilosc = 0;
    qint64 Netto = 0, Vat = 0;
    // The line's quantity, net and VAT from the statement's columns i, i+1, i+2.
    void add(const db::Statement& st, int i)
    {
        Ilosc += st.columnDouble(i);
        // Each line is converted to grosze before it is added, so a sum is a sum of already
        // rounded lines.
        Netto += ToGrosze(st.columnDouble(i + 1));
        Vat += ToGrosze(st.columnDouble(i + 2));
    }
    void add(const Amounts& a)
    {
        Ilosc += a.Ilosc;
        Netto += a.Netto;
        Vat += a.Vat;
    }
    bool operator==(const Amounts& o) const
    {
        // Quantities compare within 1e-9 because they are doubles, while money compares exactly.
        // Used to skip correction goods whose amounts did not change.
        return std::fabs(Ilosc - o.Ilosc) < 1e-9 && Netto == o.Netto && Vat == o.Vat;
    }
};

// Texts are kept once each and handled by number: a million lines name only
// as many goods as the catalogue holds.
class Texts
{
public:
    // The transparent Hash and std::equal_to<> let find take the string_view without building a
    // std::string. A new text gets the current count of texts as its number, so numbers run
    // densely from 0, and ranks and the rank vectors rely on that.
    int id(std::string_view utf8)
    {
        const auto it = m_ids.find(utf8);
        if (it != m_ids.end())
            return it->second;
        const int id = int(m_texts.size());
        m_texts << QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        m_ids.emplace(std::string(utf8), id);
        return id;
    }
    int id(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return id(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    const QString& text(int id) const { return m_texts[id]; }
    // Each text's place in the order of `before`.
    template <class Before>
    std::vector<int> ranks(Before before) const
    {
        // Sorts the text numbers by `before`, then inverts that order so that rank[id] is the
        // text's position. With texts {"b","a"} and alphabetical order, order is {1,0} and rank is
        // {1,0}, so comparing ranks compares the texts.
        std::vector<int> order(size_t(m_texts.size()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return before(m_texts[a], m_texts[b]); });
        std::vector<int> rank(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
        return rank;
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_ids;
    QStringList m_texts;
};

// A customer's goods: payer, index and symbol (text numbers).
using GoodsKey = std::tuple<int, int, int>;
using DocumentGoods = std::map<GoodsKey, Amounts>;

// Lines holds the correction's own goods and Base holds the corrected document's goods, both
// summed by goods key.
struct Correction
{
    int Currency = 0;
    DocumentGoods Lines, Base;
};

// Indeks, Symbol and Currency hold text numbers, not texts.
struct Line
{
    int PlatnikNo, Indeks, Symbol, Currency;
    int DocumentNo;
    Amounts Sums;
};

// The lines of the documents as they come, in blocks that never move;
// sorted and merged at the end.
class Collector
{
public:
    void add(int documentNo, const GoodsKey& g, int currency, const Amounts& a)
    {
        Lines.push_back({std::get<0>(g), std::get<1>(g), std::get<2>(g), currency, documentNo, a});
    }
    std::deque<Line> Lines;
};

} // namespace

void CustomerGoodsSales::PrepareData(db::Database& db, const DocumentFilter& filter)
{
    // The outputs are cleared so that a second call starts afresh instead of appending.
    Records.clear();
    CustomerSymbols.clear();
    Currencies.clear();
    // The snapshot lives until the function returns, so both line queries and the customer query
    // read the same data.
    ReadSnapshot snapshot(db);
    Collector collect;
    Texts goods, currencies;
    // Each currency is numbered by the text that ReportCurrency returns for it.
    auto currencyOf = [&currencies](std::string_view waluta) {
        return currencies.id(ReportCurrency(QString::fromUtf8(waluta.data(), qsizetype(waluta.size()))));
    };

    // The documents' own lines; a correction's are kept for its difference.
    std::map<int, Correction> corrections;
    {
        auto st = prepare(db, linesSql(), filter);
        // lastDocument starts at -1 so that the first row reads its document's columns.
        int lastDocument = -1, currency = 0;
        bool isCorrection = false;
        while (st->step()) {
            const int documentNo = int(st->columnInt(0));
            if (documentNo != lastDocument) {
                lastDocument = documentNo;
                // Column 1 is KorektaNo, and a value other than 0 marks a correction.
                isCorrection = st->columnInt(1) != 0;
                currency = currencyOf(st->columnUtf8(3));
            }
            // The key is the payer, then the index and the symbol as text numbers.
            const GoodsKey g{int(st->columnInt(2)), goods.id(st->columnUtf8(4)), goods.id(st->columnUtf8(5))};
            Amounts a;
            // Columns 6 to 8 are Ilosc, Netto and VAT.
            a.add(*st, 6);
            if (!isCorrection) {
                collect.add(documentNo, g, currency, a);
                continue;
            }
            // A correction's lines are summed by goods rather than collected, so they can be set
            // against the base below.
            Correction& c = corrections[documentNo];
            c.Currency = currency;
            c.Lines[g].add(a);
        }
    }
    {
        auto st = prepare(db, baseLinesSql(), filter);
        while (st->step()) {
            // operator[] creates the entry when the correction had no lines of its own. In that
            // case Lines stays empty, and every base goods gives a negative difference: a base of
            // 2 units at 100.00 becomes -2 and -10000 grosze.
            Correction& c = corrections[int(st->columnInt(0))];
            c.Currency = currencyOf(st->columnUtf8(1));
            const GoodsKey g{int(st->columnInt(2)), goods.id(st->columnUtf8(3)), goods.id(st->columnUtf8(4))};
            // Here the amounts are in columns 5 to 7.
            c.Base[g].add(*st, 5);
        }
    }
    // A correction by goods: what it says less what the corrected document said.
    for (const auto& [documentNo, c] : corrections) {
        // For each goods in the base, the difference is recorded unless nothing changed. Example:
        // a base of 5 units, net 500.00, and a correction of 3 units, net 300.00, give a line of
        // -2 units and -20000 grosze.
        for (const auto& [g, base] : c.Base) {
            const auto it = c.Lines.find(g);
            const Amounts now = it == c.Lines.end() ? Amounts{} : it->second;
            if (now == base)
                continue;
            collect.add(documentNo, g, c.Currency,
                        Amounts{now.Ilosc - base.Ilosc, now.Netto - base.Netto, now.Vat - base.Vat});
        }
        // Goods that appear only in the correction count in full.
        for (const auto& [g, now] : c.Lines)
            if (!c.Base.count(g))
                collect.add(documentNo, g, c.Currency, now);
    }

    // Goods texts are ranked in Polish order through comparePolish and currencies by
    // CurrencyBefore, so the sort below compares only ints.
    const std::vector<int> rank =
        goods.ranks([](const QString& a, const QString& b) { return db::Database::comparePolish(a, b) < 0; });
    const std::vector<int> currencyRank = currencies.ranks(CurrencyBefore);
    std::deque<Line>& lines = collect.Lines;
    auto key = [&](const Line& l) {
        return std::tuple(l.PlatnikNo, rank[size_t(l.Indeks)], rank[size_t(l.Symbol)],
                          currencyRank[size_t(l.Currency)]);
    };
    // DocumentNo comes last, so within one key the lowest document number comes first, and its
    // number becomes the record's DocumentNo.
    std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        return std::tuple_cat(key(a), std::tuple(a.DocumentNo)) < std::tuple_cat(key(b), std::tuple(b.DocumentNo));
    });
    // One record per customer, goods and currency.
    size_t distinct = 0;
    // Counts the distinct keys in the sorted lines so that Records is allocated once.
    for (size_t i = 0; i < lines.size(); ++i)
        distinct += i == 0 || key(lines[i]) != key(lines[i - 1]);
    Records.reserve(distinct);
    // used marks the currencies that reach at least one record.
    std::vector<bool> used(currencyRank.size(), false);
    for (size_t i = 0; i < lines.size();) {
        const Line& first = lines[i];
        TDaneDoWydruku r;
        r.DocumentNo = first.DocumentNo;
        r.PlatnikNo = first.PlatnikNo;
        r.Indeks = goods.text(first.Indeks);
        r.Symbol = goods.text(first.Symbol);
        r.Currency = currencies.text(first.Currency);
        used[size_t(first.Currency)] = true;
        Amounts sum;
        // Sums the run of lines whose key equals first's. i stops at the first line of the next
        // key, which starts the next record.
        for (; i < lines.size() && key(lines[i]) == key(first); ++i)
            sum.add(lines[i].Sums);
        r.Ilosc = sum.Ilosc;
        r.Netto = sum.Netto;
        r.Vat = sum.Vat;
        Records.push_back(std::move(r));
    }

    // Every customer row is read, not only the customers that appear in the records.
    db::Statement customers(db, QStringLiteral("select Kod_fi, Symbol from FIRMY"));
    while (customers.step())
        CustomerSymbols.insert(customers.column(0).toInt(), customers.column(1).toString());

    // The local currency "" is always listed, even with no records. A foreign currency is added
    // only when some record used it.
    Currencies << QString();
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i] && !currencies.text(int(i)).isEmpty())
            Currencies << currencies.text(int(i));
    std::sort(Currencies.begin(), Currencies.end(), CurrencyBefore);
}

// ---- printing ----------------------------------------------------------------

namespace {

// The widths, captions and kAligns go together by index, one entry for each of the eight columns.
constexpr double kGoodsWidths[] = {10, 35, 20, 30, 20, 25, 25, 25};
constexpr const char* kGoodsCaptions[] = {"Lp.", "Kontrahent", "Indeks", "Symbol", "Ilość", "Netto", "VAT", "Brutto"};
constexpr Align kAligns[] = {Align::Right, Align::Left, Align::Left, Align::Left,
                             Align::Right, Align::Right, Align::Right, Align::Right};
constexpr double kGoodsMargin = 5;

// The eight columns, each with its own lines.
void columns(Canvas& c, std::initializer_list<unsigned> sides)
{
    c.clearTabs();
    size_t i = 0;
    for (unsigned s : sides) {
        // The first tab starts at the section's left edge, and each later one (-1) follows the one
        // before. `sides` gives each column's drawn sides, in order.
        c.setTab(i == 0 ? c.sectionLeft() : -1, kAligns[i], kGoodsWidths[i], kGoodsMargin, s);
        ++i;
    }
}

void bodyColumns(Canvas& c)
{
    using namespace report;
    const unsigned lr = SideLeft | SideRight;
    columns(c, {lr, lr, lr, lr, lr, lr, lr, lr});
}

QString withCurrency(const QString& text, const QString& currency)
{
    // The local currency (empty) adds nothing. With "EUR", "razem:" becomes "razem: EUR".
    return currency.isEmpty() ? text : text + QLatin1Char(' ') + currency;
}

QString money(qint64 grosze)
{
    // Grosze become money text, so 12345 is formatted as 123.45.
    return ui::format12_2n(double(grosze) / 100);
}

} // namespace

TReport12::TReport12(const DocumentFilter& filter, db::Database& db) : Filter(filter), m_db(db) {}

void TReport12::BeforePrint(Canvas& c)
{
    // BeforePrint resets the page walk and the customer numbering and reads the data, so it must
    // run before the first PrintPage.
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    m_next = 0;
    m_customerStart = 0;
    m_lp = 1;
    Captions = FilterCaptionsOf(Filter);
    PrepareData();
}

void TReport12::PrepareData()
{
    Data.PrepareData(m_db, Filter);
}

void TReport12::AfterPrint(Canvas&)
{
    // An empty CustomerGoodsSales replaces the data, which releases the records.
    Data = CustomerGoodsSales{};
}

// Records are sorted by customer, so a customer's lines form one run. Returns one past the last
// record with from's payer. When from equals the size, the result is from itself.
size_t TReport12::CustomerEnd(size_t from) const
{
    size_t to = from;
    while (to < Data.Records.size() && Data.Records[to].PlatnikNo == Data.Records[from].PlatnikNo)
        ++to;
    return to;
}

// Returns the distinct currencies of the block in CurrencyBefore order, one sum row each.
QStringList TReport12::CurrenciesOf(size_t from, size_t to) const
{
    QStringList out;
    for (size_t i = from; i < to; ++i)
        if (!out.contains(Data.Records[i].Currency))
            out << Data.Records[i].Currency;
    std::sort(out.begin(), out.end(), CurrencyBefore);
    return out;
}

TReport12::Sums TReport12::SumOf(size_t from, size_t to, const QString& currency) const
{
    Sums s;
    for (size_t i = from; i < to; ++i) {
        const TDaneDoWydruku& r = Data.Records[i];
        // Only records in the given currency count, so each currency's sum stays separate.
        if (r.Currency == currency) {
            s.Netto += r.Netto;
            s.Vat += r.Vat;
        }
    }
    return s;
}

void TReport12::PrintHeader(Canvas& c)
{
    PrintReportTitle(c, QStringLiteral("Sprzedaż z podziałem na kontrahentów i towary"),
                     QStringLiteral("Typ dokumentu : "), Captions.type,
                     QStringLiteral("Zakres dat :    "), Captions.dateRange,
                     QStringLiteral("Ciąg numeracji :"), Captions.series,
                     QStringLiteral("Stan :          "), Captions.state);
    PrintColumnTitles(c, kGoodsWidths, kGoodsCaptions);
}

report::PageResult TReport12::PrintPage(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Wydruk strony %p"));
    PrintHeader(c);
    bodyColumns(c);
    const size_t n = Data.Records.size();
    bool printed = false;
    while (m_next < n) {
        const size_t end = CustomerEnd(m_customerStart);
        const bool lastOfCustomer = m_next + 1 == end;
        // The line and what it brings must stay above the footer.
        int needed = 1;
        // A customer with a single line gets no sum rows, because PrintCustomerEnd prints them
        // only for two or more records.
        if (lastOfCustomer && end - m_customerStart > 1)
            needed += int(CurrenciesOf(m_customerStart, end).size());
        if (m_next + 1 == n)
            needed += int(Data.Currencies.size());
        // When the line and its rows do not fit, the page ends, and the same record is tried first
        // on the next page.
        if (needed > LinesAboveFooter(c))
            break;
        // Only a customer's first line carries the number and the customer symbol.
        PrintLine(c, Data.Records[m_next], m_next == m_customerStart);
        ++m_next;
        printed = true;
        if (lastOfCustomer) {
            PrintCustomerEnd(c, m_customerStart, end);
            m_customerStart = end;
        }
    }
    // Totals print once every record is out. With no records at all, they print only if the
    // currency rows fit above the footer, and the page is the last one either way.
    if (m_next == n && (n > 0 || int(Data.Currencies.size()) <= LinesAboveFooter(c)))
        PrintTotal(c);
    PrintReportFooter(c);
    // next receives whether this page printed any record.
    return m_next < n ? report::PageResult::next(printed) : report::PageResult::last();
}

void TReport12::PrintLine(Canvas& c, const TDaneDoWydruku& r, bool firstOfCustomer)
{
    bodyColumns(c);
    // Lp counts customers, not lines. The customer's later lines skip those two cells with tabs.
    if (firstOfCustomer) {
        c.printFitted(QString::number(m_lp++));
        c.printFitted(Data.CustomerSymbols.value(r.PlatnikNo));
    } else {
        c.tab();
        c.tab();
    }
    // A customer's goods print once, in the currency met first.
    c.printFitted(r.Indeks);
    c.printFitted(r.Symbol);
    // The quantity goes through formatFloatN(…, 5, 2), and only the gross cell carries the
    // currency symbol.
    c.print(QLatin1Char('\t') + ui::formatFloatN(r.Ilosc, 5, 2) + QLatin1Char('\t') + money(r.Netto)
            + QLatin1Char('\t') + money(r.Vat) + QLatin1Char('\t') + withCurrency(money(r.Brutto()), r.Currency));
    c.newLine();
}

void TReport12::PrintCustomerEnd(Canvas& c, size_t from, size_t to)
{
    using namespace report;
    // A rule under the customer, on the line that follows.
    columns(c, {SideTop, SideTop, SideTop, SideTop, SideTop, SideTop, SideTop, SideTop});
    c.print(QStringLiteral("\t\t\t\t\t\t\t\t"));
    c.resetTab();
    // Sum rows appear only for customers with two or more lines, one row per currency. A customer
    // with PLN and EUR lines gets "razem:" and "razem: EUR".
    if (to - from > 1) {
        const unsigned tb = SideTop | SideBottom;
        const unsigned lr = SideLeft | SideRight;
        for (const QString& currency : CurrenciesOf(from, to)) {
            const Sums s = SumOf(from, to, currency);
            // The caption cells are drawn boxed top and bottom as one band, and the three money
            // cells get left and right sides.
            columns(c, {tb | SideLeft, tb, tb, tb, SideRight, lr, lr, lr});
            c.println(QStringLiteral("\t\t\t\t\t") + withCurrency(QStringLiteral("razem:"), currency)
                      + QLatin1Char('\t') + money(s.Netto) + QLatin1Char('\t') + money(s.Vat) + QLatin1Char('\t')
                      + money(s.Netto + s.Vat));
        }
    }
    // Restores the body columns for the next customer's lines.
    bodyColumns(c);
}

void TReport12::PrintTotal(Canvas& c)
{
    using namespace report;
    const unsigned tb = SideTop | SideBottom;
    // One total row per entry of Data.Currencies, including the local currency even when no record
    // uses it, summed over all records.
    for (const QString& currency : Data.Currencies) {
        const Sums s = SumOf(0, Data.Records.size(), currency);
        columns(c, {SideTop, SideTop, SideTop, tb | SideLeft, tb, AllSides, AllSides, AllSides});
        c.println(QStringLiteral("\t\t\t\t\t") + withCurrency(QStringLiteral("R A Z E M:"), currency)
                  + QLatin1Char('\t') + money(s.Netto) + QLatin1Char('\t') + money(s.Vat) + QLatin1Char('\t')
                  + money(s.Netto + s.Vat));
    }
}

void RegisterCustomerGoodsReport()
{
    // The run's filter comes from the chooser that owns the form, or is a default DocumentFilter
    // when there is none.
    RegisterReportKind(9, [](TReportForm& form, report::ReportSystem& rs) {
        const TfrmZestawienia* chooser = ChooserOfRun(&form);
        auto run = std::make_shared<TReport12>(chooser ? ChooserDocumentFilter(*chooser) : DocumentFilter{},
                                               db::Database::main());
        // form.Handler and each handler lambda share ownership of the run, so it lives as long as
        // any of them.
        form.Handler = run;
        rs.onBeforePrint = [run](Canvas& c) { run->BeforePrint(c); };
        rs.onPrintPage = [run](Canvas& c) { return run->PrintPage(c); };
        rs.onAfterPrint = [run](Canvas& c) { run->AfterPrint(c); };
    });
}

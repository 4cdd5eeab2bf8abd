/*
 * Builds and prints the sales report split by customer and goods. CustomerGoodsSales::PrepareData
 * reads the lines of the filtered documents. A plain document's lines go straight into Records
 * through a Collector, which merges them by customer, index, symbol and currency. A correction
 * instead adds its difference from the document it corrects, goods by goods. The records are then
 * sorted so that each customer's rows lie together, and customer symbols and currencies are
 * loaded. TReport12 calls PrepareData from BeforePrint and then prints page by page from its
 * cursors. Each customer with several rows gets per-currency subtotals, and the report ends with
 * grand totals per currency. AfterPrint drops the data.
 */
#include "printing/CustomerGoodsReport.h"

#include "core/ReportPages.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/ui/PolishFormat.h"
#include "printing/ChooserFilter.h"
#include "printing/DoReport.h"
#include "printing/ReportRead.h"
#include "printing/ReportRows.h"
#include "printing/ReportTotal.h"
#include "printing/TReportForm.h"
#include "printing/TfrmZestawienia.h"

#include <algorithm>
#include <cmath>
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
    // Columns 0 to 8 are DocumentNo, KorektaNo, PlatnikNo, Waluta, Indeks, Symbol, Ilosc, Netto,
    // VAT. The caller reads the amounts with Amounts::add starting at column 6.
    return QStringLiteral("select D.DocumentNo, D.KorektaNo, D.PlatnikNo, D.Waluta,"
                          " S.Indeks, S.Symbol, S.Ilosc, S.Netto, S.VAT from ")
           + QLatin1String(kSelected)
           + QStringLiteral(" join FAKSPEC S on S.DocumentNo = D.DocumentNo"
                            " order by D.DocumentNo, S.PozycjaNo");
}

// The lines of the documents the selected corrections correct, by correction.
QString baseLinesSql()
{
    // Columns are the correction's DocumentNo and Waluta, the corrected document's PlatnikNo, then
    // Indeks, Symbol and the amounts from column 5. Because of the inner join, a correction whose
    // corrected document is missing or pro forma yields no rows.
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
    // ApplyDocumentFilter fills the subquery's %-placeholders. The parameter values are then bound
    // under lowercased names. Both queries share kSelected, so they select the same documents.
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

// Quantity is kept as a double, while net and VAT are kept in whole grosze through ToGrosze. This
// keeps sums of money exact. add reads three consecutive columns starting at ilosc.
struct Amounts
{
    double Ilosc = 0;
    qint64 Netto = 0, Vat = 0;
    void add(const db::Statement& st, int ilosc)
    {
        Ilosc += st.column(ilosc).toDouble();
        Netto += ToGrosze(st.column(ilosc + 1).toDouble());
        Vat += ToGrosze(st.column(ilosc + 2).toDouble());
    }
    // Money is compared exactly, and quantity within 1e-9 to absorb floating-point rounding.
    bool operator==(const Amounts& o) const
    {
        return std::fabs(Ilosc - o.Ilosc) < 1e-9 && Netto == o.Netto && Vat == o.Vat;
    }
};

// A customer's goods within one document.
using GoodsKey = std::tuple<int, QString, QString>;
using DocumentGoods = std::map<GoodsKey, Amounts>;

// Lines holds the correction's own goods, summed by GoodsKey. Base holds those of the document it
// corrects.
struct Correction
{
    int DocumentNo = 0;
    QString Currency;
    DocumentGoods Lines, Base;
};

// Currency is part of the key, so the same goods of one customer in two currencies become two
// rows.
struct LineKey
{
    int PlatnikNo;
    QString Indeks, Symbol, Currency;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.PlatnikNo, k.Indeks, k.Symbol, k.Currency);
}

// Adds to the line of a customer's goods, starting it when new.
class Collector
{
public:
    explicit Collector(std::vector<TDaneDoWydruku>& out) : m_out(out) {}
    // The first document that brings a key fixes the row's DocumentNo, and later ones only add to
    // its amounts. m_index stores positions rather than pointers or iterators because push_back
    // may reallocate m_out.
    void add(int documentNo, const GoodsKey& g, const QString& currency, const Amounts& a)
    {
        const LineKey key{std::get<0>(g), std::get<1>(g), std::get<2>(g), currency};
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd()) {
            TDaneDoWydruku r;
            r.DocumentNo = documentNo;
            r.PlatnikNo = key.PlatnikNo;
            r.Indeks = key.Indeks;
            r.Symbol = key.Symbol;
            r.Currency = currency;
            it = m_index.insert(key, m_out.size());
            m_out.push_back(std::move(r));
        }
        TDaneDoWydruku& r = m_out[*it];
        r.Ilosc += a.Ilosc;
        r.Netto += a.Netto;
        r.Vat += a.Vat;
    }

private:
    std::vector<TDaneDoWydruku>& m_out;
    QHash<LineKey, size_t> m_index;
};

} // namespace

void CustomerGoodsSales::PrepareData(db::Database& db, const DocumentFilter& filter)
{
    Records.clear();
    CustomerSymbols.clear();
    Currencies.clear();
    // The snapshot is held for the whole of PrepareData, across both line queries and the FIRMY
    // read.
    ReadSnapshot snapshot(db);
    Collector collect(Records);

    // The documents' own lines; a correction's are kept for its difference.
    std::map<int, Correction> corrections;
    {
        auto st = prepare(db, linesSql(), filter);
        while (st->step()) {
            const int documentNo = st->column(0).toInt();
            const GoodsKey g{st->column(2).toInt(), st->column(4).toString(), st->column(5).toString()};
            const QString currency = ReportCurrency(st->column(3).toString());
            Amounts a;
            a.add(*st, 6);
            // A KorektaNo of 0 marks a plain document, whose lines are counted as they stand.
            if (st->column(1).toInt() == 0) {
                collect.add(documentNo, g, currency, a);
                continue;
            }
            Correction& c = corrections[documentNo];
            c.DocumentNo = documentNo;
            c.Currency = currency;
            Amounts& sum = c.Lines[g];
            sum.Ilosc += a.Ilosc;
            sum.Netto += a.Netto;
            sum.Vat += a.Vat;
        }
    }
    {
        auto st = prepare(db, baseLinesSql(), filter);
        while (st->step()) {
            const int documentNo = st->column(0).toInt();
            // A correction that had no lines of its own first appears here. Its Lines stay empty,
            // so every goods item of its base is later subtracted whole.
            Correction& c = corrections[documentNo];
            c.DocumentNo = documentNo;
            c.Currency = ReportCurrency(st->column(1).toString());
            // The key uses the corrected document's customer (B.PlatnikNo) but the correction's
            // currency.
            const GoodsKey g{st->column(2).toInt(), st->column(3).toString(), st->column(4).toString()};
            Amounts& sum = c.Base[g];
            Amounts a;
            a.add(*st, 5);
            sum.Ilosc += a.Ilosc;
            sum.Netto += a.Netto;
            sum.Vat += a.Vat;
        }
    }
    // A correction by goods: what it says less what the corrected document said.
    for (const auto& [documentNo, c] : corrections) {
        for (const auto& [g, base] : c.Base) {
            const auto it = c.Lines.find(g);
            // Goods missing from the correction count as zero. For example, a base of 10 units and
            // a correction of 8 adds -2 units and the matching negative net and VAT.
            const Amounts now = it == c.Lines.end() ? Amounts{} : it->second;
            // Goods the correction leaves unchanged add nothing, so they create no row of their
            // own.
            if (now == base)
                continue;
            collect.add(documentNo, g, c.Currency,
                        Amounts{now.Ilosc - base.Ilosc, now.Netto - base.Netto, now.Vat - base.Vat});
        }
        // Goods that appear only in the correction are added whole.
        for (const auto& [g, now] : c.Lines)
            if (!c.Base.count(g))
                collect.add(documentNo, g, c.Currency, now);
    }

    // The order is customer number, then Indeks and Symbol in Polish collation, then currency.
    // CustomerEnd depends on each customer's rows being contiguous.
    std::sort(Records.begin(), Records.end(), [](const TDaneDoWydruku& a, const TDaneDoWydruku& b) {
        if (a.PlatnikNo != b.PlatnikNo)
            return a.PlatnikNo < b.PlatnikNo;
        if (const int c = db::Database::comparePolish(a.Indeks, b.Indeks))
            return c < 0;
        if (const int c = db::Database::comparePolish(a.Symbol, b.Symbol))
            return c < 0;
        return CurrencyBefore(a.Currency, b.Currency);
    });

    // Every customer's symbol is loaded, not only those with rows.
    db::Statement customers(db, QStringLiteral("select Kod_fi, Symbol from FIRMY"));
    while (customers.step())
        CustomerSymbols.insert(customers.column(0).toInt(), customers.column(1).toString());

    for (const TDaneDoWydruku& r : Records)
        if (!Currencies.contains(r.Currency))
            Currencies << r.Currency;
    // The empty currency is always in the list, so the grand total prints at least one line even
    // when there are no records.
    if (!Currencies.contains(QString()))
        Currencies << QString();
    std::sort(Currencies.begin(), Currencies.end(), CurrencyBefore);
}

// ---- printing ----------------------------------------------------------------

namespace {

// kWidths, kCaptions and kAligns are indexed together and each has eight entries. The widths add
// up to 190.
constexpr double kWidths[] = {10, 35, 20, 30, 20, 25, 25, 25};
constexpr const char* kCaptions[] = {"Lp.", "Kontrahent", "Indeks", "Symbol", "Ilość", "Netto", "VAT", "Brutto"};
constexpr Align kAligns[] = {Align::Right, Align::Left, Align::Left, Align::Left,
                             Align::Right, Align::Right, Align::Right, Align::Right};
constexpr double kMargin = 5;

// The eight columns, each with its own lines.
void columns(Canvas& c, std::initializer_list<unsigned> sides)
{
    c.clearTabs();
    size_t i = 0;
    for (unsigned s : sides) {
        c.setTab(i == 0 ? c.sectionLeft() : -1, kAligns[i], kWidths[i], kMargin, s);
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
    return currency.isEmpty() ? text : text + QLatin1Char(' ') + currency;
}

// Converts grosze to units for formatting, e.g. 123456 becomes 1234.56.
QString money(qint64 grosze)
{
    return ui::format12_2n(double(grosze) / 100);
}

} // namespace

TReport12::TReport12(const DocumentFilter& filter, db::Database& db) : Filter(filter), m_db(db) {}

// The cursors are reset so every run starts at the first record, with customer numbering from 1.
void TReport12::BeforePrint(Canvas& c)
{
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
    Data = CustomerGoodsSales{};
}

// Returns one past the last row of the customer that starts at from. For example, with customers
// [3, 3, 7] and from = 0 it returns 2.
size_t TReport12::CustomerEnd(size_t from) const
{
    size_t to = from;
    while (to < Data.Records.size() && Data.Records[to].PlatnikNo == Data.Records[from].PlatnikNo)
        ++to;
    return to;
}

// Lists the distinct currencies of rows from to to, in CurrencyBefore order.
QStringList TReport12::CurrenciesOf(size_t from, size_t to) const
{
    QStringList out;
    for (size_t i = from; i < to; ++i)
        if (!out.contains(Data.Records[i].Currency))
            out << Data.Records[i].Currency;
    std::sort(out.begin(), out.end(), CurrencyBefore);
    return out;
}

// Sums only the rows in the given currency. The caller derives the gross amount as Netto + Vat.
TReport12::Sums TReport12::SumOf(size_t from, size_t to, const QString& currency) const
{
    Sums s;
    for (size_t i = from; i < to; ++i) {
        const TDaneDoWydruku& r = Data.Records[i];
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
    PrintColumnTitles(c, kWidths, kCaptions);
}

report::PageResult TReport12::PrintPage(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Wydruk strony %p"));
    PrintHeader(c);
    bodyColumns(c);
    const size_t n = Data.Records.size();
    bool printed = false;
    while (m_next < n) {
        // needed counts the line plus anything that must follow it on the same page. For the last
        // line of a customer with three rows in two currencies, that is 1 + 2 = 3. If this is also
        // the last record and Data.Currencies holds two entries, it becomes 5. If that does not
        // fit above the footer, the line waits for the next page.
        const size_t end = CustomerEnd(m_customerStart);
        const bool lastOfCustomer = m_next + 1 == end;
        // The line and what it brings must stay above the footer.
        int needed = 1;
        if (lastOfCustomer && end - m_customerStart > 1)
            needed += int(CurrenciesOf(m_customerStart, end).size());
        if (m_next + 1 == n)
            needed += int(Data.Currencies.size());
        if (needed > LinesAboveFooter(c))
            break;
        PrintLine(c, Data.Records[m_next], m_next == m_customerStart);
        ++m_next;
        printed = true;
        if (lastOfCustomer) {
            PrintCustomerEnd(c, m_customerStart, end);
            m_customerStart = end;
        }
    }
    // With records, room for the totals was reserved when the last line printed. With none, the
    // totals print only if all currency lines fit.
    if (m_next == n && (n > 0 || int(Data.Currencies.size()) <= LinesAboveFooter(c)))
        PrintTotal(c);
    PrintReportFooter(c);
    // The flag passed to next tells whether this page printed any line.
    return m_next < n ? report::PageResult::next(printed) : report::PageResult::last();
}

// Only a customer's first row shows the running number and the customer symbol, so m_lp counts
// customers rather than rows. Later rows skip both columns with tabs.
void TReport12::PrintLine(Canvas& c, const TDaneDoWydruku& r, bool firstOfCustomer)
{
    bodyColumns(c);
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
    // Subtotals print only for a customer with more than one row, one line per currency.
    if (to - from > 1) {
        const unsigned tb = SideTop | SideBottom;
        const unsigned lr = SideLeft | SideRight;
        for (const QString& currency : CurrenciesOf(from, to)) {
            const Sums s = SumOf(from, to, currency);
            columns(c, {tb | SideLeft, tb, tb, tb, SideRight, lr, lr, lr});
            c.println(QStringLiteral("\t\t\t\t\t") + withCurrency(QStringLiteral("razem:"), currency)
                      + QLatin1Char('\t') + money(s.Netto) + QLatin1Char('\t') + money(s.Vat) + QLatin1Char('\t')
                      + money(s.Netto + s.Vat));
        }
    }
    bodyColumns(c);
}

void TReport12::PrintTotal(Canvas& c)
{
    using namespace report;
    const unsigned tb = SideTop | SideBottom;
    // Prints one grand-total line per entry of Data.Currencies, including the empty currency.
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
    // Binds kind 9. The filter comes from the chooser behind the form, or is a default
    // DocumentFilter. The shared run stays alive through form.Handler and the three event
    // closures.
    RegisterReportKind(9, [](TReportForm& form, report::ReportSystem& rs) {
        const TfrmZestawienia* chooser = ChooserOfRun(&form);
        auto run = std::make_shared<TReport12>(chooser ? ChooserDocumentFilter(*chooser) : DocumentFilter{},
                                               db::Database::main());
        form.Handler = run;
        rs.onBeforePrint = [run](Canvas& c) { run->BeforePrint(c); };
        rs.onPrintPage = [run](Canvas& c) { return run->PrintPage(c); };
        rs.onAfterPrint = [run](Canvas& c) { run->AfterPrint(c); };
    });
}

/*
 * Reads the goods a catalogue window shows into a PriceList with one query, then prints them page
 * by page as a price list with stock values per currency. TReport14 is driven by the callbacks
 * bound for kind 11. BeforePrint reads the data and resets the counters. Each PrintPage prints as
 * many rows as fit above the footer and resumes at m_next on the next call. AfterPrint drops the
 * data. The form and the three callbacks share one TReport14 through a shared_ptr.
 */
#include "printing/reports/PriceListReport.h"

#include "core/ReportPages.h"
#include "core/Util.h"
#include "documents/goods/TTowaryForm.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/PolishFormat.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportRead.h"
#include "printing/reports/ReportRows.h"
#include "printing/reports/ReportTotal.h"
#include "printing/reports/TReportForm.h"

#include <algorithm>
#include <memory>

using report::Align;
using report::Canvas;

namespace {

// One entry per column, matched by index with kPriceCaptions and kAligns.
constexpr double kPriceWidths[] = {10, 20, 30, 20, 10, 10, 25, 20, 25};
constexpr const char* kPriceCaptions[] = {"Lp.", "Indeks", "Symbol", "SWW", "VAT", "jm", "Cena", "Stan", "Wartość"};
constexpr Align kAligns[] = {Align::Right, Align::Right, Align::Left, Align::Right, Align::Center,
                             Align::Center, Align::Right, Align::Right, Align::Right};
constexpr double kPriceMargin = 5;

// The local currency is the empty string, so local amounts print bare; "12.50" with "EUR" gives
// "12.50 EUR".
QString withCurrency(const QString& text, const QString& currency)
{
    return currency.isEmpty() ? text : text + QLatin1Char(' ') + currency;
}

} // namespace

// Adds the rows' already rounded grosze values, so the sum equals the sum of the printed values
// rather than a recomputed product.
qint64 PriceList::StockValue(const QString& currency) const
{
    qint64 sum = 0;
    for (const PriceListRow& r : Rows)
        if (r.Currency == currency)
            sum += r.Value;
    return sum;
}

PriceList ReadPriceList(const db::Table& towary)
{
    db::Query q(towary.database());
    // The joined columns are renamed in their subqueries, so the window's
    // filter (over TOWARY's own names) stays unambiguous.
    q.add(QStringLiteral("select T.Indeks, T.Symbol, T.SWW, T.VAT_st, T.jm, T.Cena,"
                         " M.MStan, W.WSymbol from TOWARY T"));
    q.add(QStringLiteral("left join (select TowarNo as MTowarNo, Stan as MStan from MAGSTAN) M"
                         " on M.MTowarNo = T.Kod_tw"));
    q.add(QStringLiteral("left join (select WALUTANO as WNo, SYMBOL as WSymbol from Waluta) W"
                         " on W.WNo = T.WalutaNo"));
    SelectAsShown(q, towary, QStringLiteral("T"));
    q.open();

    PriceList list;
    // recordCount only sizes the reservation; the loop reads until eof.
    list.Rows.reserve(size_t(q.recordCount()));
    for (; !q.eof(); q.next()) {
        PriceListRow r;
        r.Indeks = OneLine(q.asString(QStringLiteral("Indeks")));
        r.Symbol = OneLine(q.asString(QStringLiteral("Symbol")));
        r.Sww = OneLine(q.asString(QStringLiteral("SWW")));
        r.VatSt = q.asString(QStringLiteral("VAT_st"));
        r.Jm = q.asString(QStringLiteral("jm"));
        // Every local spelling collapses to "", so rows priced in "zł" and in the settings' symbol
        // share one sum.
        r.Currency = ReportCurrency(q.asString(QStringLiteral("WSymbol")));
        r.Cena = q.asDouble(QStringLiteral("Cena"));
        r.Stan = q.asDouble(QStringLiteral("MStan"));
        // Rounded once here; the printed row value and StockValue both use this figure.
        r.Value = ToGrosze(r.Cena * r.Stan);
        if (!list.Currencies.contains(r.Currency))
            list.Currencies << r.Currency;
        list.Rows.push_back(std::move(r));
    }
    // The local currency always gets a value line, even with no rows or no local rows, so an empty
    // list still prints a zero value.
    if (!list.Currencies.contains(QString()))
        list.Currencies << QString();
    // Sorting after collecting puts local first, e.g. {"USD", "", "EUR"} becomes {"", "EUR",
    // "USD"}.
    std::sort(list.Currencies.begin(), list.Currencies.end(), CurrencyBefore);
    return list;
}

void TReport14::BeforePrint(Canvas& c)
{
    BeginListReport(c);
    // Resetting here makes a repeated run of the same handler start again from the first row.
    m_next = 0;
    m_lp = 1;
    Data = ReadPriceList(m_towary);
}

report::PageResult TReport14::PrintPage(Canvas& c)
{
    using namespace report;
    c.setStatusArgs(QString(), QStringLiteral("Tworzenie wydruku"));
    PrintReportTitle(c, QStringLiteral("Cennik towarów/usług"));
    PrintColumnTitles(c, kPriceWidths, kPriceCaptions);

    c.clearTabs();
    for (size_t i = 0; i < std::size(kPriceWidths); ++i)
        c.setTab(i == 0 ? c.sectionLeft() : -1, kAligns[i], kPriceWidths[i], kPriceMargin, AllSides);
    const size_t n = Data.Rows.size();
    bool printed = false;
    while (m_next < n) {
        // The last row brings the stock value lines.
        const int needed = 1 + (m_next + 1 == n ? int(Data.Currencies.size()) : 0);
        if (needed > LinesAboveFooter(c))
            break;
        const PriceListRow& r = Data.Rows[m_next];
        for (const QString& text : {QString::number(m_lp), r.Indeks, r.Symbol, r.Sww, r.VatSt, r.Jm,
                                    withCurrency(FormatMoney(r.Cena).trimmed(), r.Currency),
                                    FormatMoney(r.Stan).trimmed(),
                                    withCurrency(FormatMoney(double(r.Value) / 100).trimmed(), r.Currency)})
            c.printFitted(text);
        c.newLine();
        ++m_next;
        ++m_lp;
        printed = true;
    }
    // After the last row the value lines always follow, their room already checked; with no rows
    // they print only when they all fit.
    if (m_next == n && (n > 0 || int(Data.Currencies.size()) <= LinesAboveFooter(c))) {
        for (const QString& currency : Data.Currencies) {
            c.clearTabs();
            // The caption's cell is wide enough for it in any of the report fonts.
            c.setTab(c.sectionLeft(), Align::Right, 90, kPriceMargin);
            c.setTab(-1, Align::Right, 55, kPriceMargin, AllSides);
            c.setTab(-1, Align::Right, 25, kPriceMargin, AllSides);
            c.tab();
            c.printFitted(QStringLiteral("Wartość towaru w magazynie:"));
            c.printFitted(withCurrency(FormatMoney(double(Data.StockValue(currency)) / 100).trimmed(), currency));
            c.newLine();
        }
    }
    PrintReportFooter(c);
    // A page that fits no row still asks for another, passing printed as false; once every row is
    // out the page is the last.
    return m_next < n ? report::PageResult::next(printed) : report::PageResult::last();
}

void TReport14::AfterPrint(Canvas&)
{
    // Frees the rows after printing; the next BeforePrint reads them afresh.
    Data = PriceList{};
}

void RegisterPriceListReport()
{
    RegisterReportKind(11, [](TReportForm& form, report::ReportSystem& rs) {
        // The window that opened the form is preferred, so it prints its own filter and order;
        // TTowaryForm::Window() is the fallback.
        auto* window = qobject_cast<TTowaryForm*>(form.parent());
        if (!window)
            window = TTowaryForm::Window();
        // Without a window or its table no handler or callbacks are set.
        if (!window || !window->TowaryTable)
            return;
        // The form and each callback hold the run, so it lives as long as any of them.
        auto run = std::make_shared<TReport14>(*window->TowaryTable);
        form.Handler = run;
        rs.onBeforePrint = [run](Canvas& c) { run->BeforePrint(c); };
        rs.onPrintPage = [run](Canvas& c) { return run->PrintPage(c); };
        rs.onAfterPrint = [run](Canvas& c) { run->AfterPrint(c); };
    });
}

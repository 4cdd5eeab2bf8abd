/*
 * Prints four sales summary reports, registered as report kinds 5 to 8: sales by goods line by
 * line and in total, and sales by customer document by document and in total. Each kind binds
 * three methods of a run object: the Before method sets up the page and reads every row into
 * memory, the PrintPage method is called once per page and prints from the Next cursor onward, and
 * the After method drops the rows. Row ordinals, subtotals and the grand total stay in the run
 * object between pages. A page takes a row only if the row fits together with every subtotal,
 * separator and total line it brings. Sums are worked out on copies and stored back only once the
 * row has been printed.
 */
#include "printing/reports/SalesReports.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/WaitCursor.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportHandlers.h"

// Kinds 7 (every document by customer) and 8 (one row per customer).
class CustomerSalesRun
{
public:
    void BeforePrintCustomerSales(report::Canvas& c);
    report::PageResult PrintPageCustomerSales(report::Canvas& c);
    void AfterPrintCustomerSales(report::Canvas& c);
    void BeforePrintCustomerSalesTotal(report::Canvas& c);
    report::PageResult PrintPageCustomerSalesTotal(report::Canvas& c);
    // The total kind frees its rows the same way as kind 7.
    void AfterPrintCustomerSalesTotal(report::Canvas& c) { AfterPrintCustomerSales(c); }

    // Taken once in the Before method and reused for every page title, so each page shows the same
    // filter.
    SummaryRequest Request;
    FilterCaptions Captions;
    // Customer selection shown in kind 7's title, built from the request's customer choice; kind 8
    // does not set it.
    QString CustomerCaption;
    // Kind 7's document rows, ordered so that each customer's rows are contiguous; the page loop
    // ends a customer group where KodFi changes.
    std::vector<CustomerSalesRow> Rows;
    // Kind 8's sums, one per run of equal KodFi, built by TotalByCustomer.
    std::vector<CustomerTotal> Totals;
    // Index of the first row or total not yet printed; it carries the position from one page to
    // the next.
    size_t Next = 0;
    // Ordinal printed beside a customer's first line. Kind 7 starts it at 1 and raises it after
    // each group, while kind 8 starts at 0 and raises it before each customer, so both print 1
    // first.
    int RowNo = 1;
    // Rows of the current customer already printed; 0 means the next row opens a group and carries
    // the ordinal and symbol.
    int GroupRows = 0;
    // Per-currency sums of the current customer and of the whole report. They survive page breaks
    // and change only after a row is printed.
    CurrencySums GroupSums, Total;
};

using report::Align;
using report::Canvas;
using report::SideMode;

namespace {

// Margin given to every tab stop that setCells defines.
constexpr double kSalesMargin = 5;

// Wraps a text in double quotes for the subtotal captions, so ABC becomes "ABC".
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Puts a tab before each part, so every part lands in its own tab cell: parts a and b give tab a
// tab b, and an empty part leaves its cell blank.
QString tabbed(std::initializer_list<QString> parts)
{
    QString s;
    for (const QString& p : parts)
        s += QLatin1Char('\t') + p;
    return s;
}

// Cells of the given widths and alignments, each with its own sides.
struct CellSpec
{
    double width;
    Align align;
    // Report side flags, ORed together, naming the lines drawn around the cell.
    unsigned sides;
    // Shade passed through to the tab stop; 0 unless the caller asks for one.
    int shade = 0;
};
// Replaces the canvas's tab stops with one stop per spec, in order. Only the first stop is placed
// at the section's left edge; the others pass -1 as their position. The margin is kSalesMargin for
// all of them.
void setCells(Canvas& c, const std::vector<CellSpec>& cells)
{
    c.clearTabs();
    bool first = true;
    for (const CellSpec& s : cells) {
        c.setTab(first ? c.sectionLeft() : -1, s.align, s.width, kSalesMargin, s.sides, s.shade);
        first = false;
    }
}

// Shade for kind 6's index subtotal rows: the configured header shade, or 5 when there is no Setup
// object.
int headerShade() { return Setup ? Setup->HeaderShade : 5; }

} // namespace

// Maps each report kind number to a factory that binds the Before, PrintPage and After methods of
// one run class. Kinds 5 and 6 share ItemsSalesRun and kinds 7 and 8 share CustomerSalesRun; each
// pair differs only in the methods it binds.
void RegisterSalesReports()
{
    RegisterReportKind(5, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<ItemsSalesRun>(form, rs, &ItemsSalesRun::BeforePrintItemsSales,
                                      &ItemsSalesRun::PrintPageItemsSales, &ItemsSalesRun::AfterPrintItemsSales);
    });
    RegisterReportKind(6, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<ItemsSalesRun>(form, rs, &ItemsSalesRun::BeforePrintItemsSalesTotal,
                                      &ItemsSalesRun::PrintPageItemsSalesTotal,
                                      &ItemsSalesRun::AfterPrintItemsSalesTotal);
    });
    RegisterReportKind(7, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<CustomerSalesRun>(form, rs, &CustomerSalesRun::BeforePrintCustomerSales,
                                         &CustomerSalesRun::PrintPageCustomerSales,
                                         &CustomerSalesRun::AfterPrintCustomerSales);
    });
    RegisterReportKind(8, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<CustomerSalesRun>(form, rs, &CustomerSalesRun::BeforePrintCustomerSalesTotal,
                                         &CustomerSalesRun::PrintPageCustomerSalesTotal,
                                         &CustomerSalesRun::AfterPrintCustomerSalesTotal);
    });
}

// ---- sales by goods ----

void ItemsSalesRun::PrepareItemsSalesData()
{
    // The wait cursor lasts for the whole read, which loads every entry before the first page
    // prints.
    ui::WaitCursor wait;
    // Detail must be set before this call. It chooses between one entry per document and line
    // group, and one entry per index, symbol and currency.
    Data.Read(db::Database::main(), Request.Filter, Detail);
    // Printing restarts from the first entry.
    Next = 0;
}

void ItemsSalesRun::BeforePrintItemsSales(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupLandscapePage(c);
    // The width left over is split evenly between the two flexible columns, Symbol and Kontrahent.
    W = FlexibleWidth(c, 210) / 2.0;
    Request = CurrentSummaryRequest();
    Captions = FilterCaptionsOf(Request.Filter);
    RowNo = 1;
    GroupRows = 0;
    Detail = true;
    PrepareItemsSalesData();
}

report::PageResult ItemsSalesRun::PrintPageItemsSales(Canvas& c)
{
    PrintFilterTitle(c, QStringLiteral("Sprzedaż z podziałem na towary "), Captions);
    // Fourteen columns. The subtotal and total layouts below refer to them by position: 6 is
    // Ilość, 8 Rab.%, 9 Cena sprzed., 10 Netto, 12 VAT and 13 Brutto. Moving a column means
    // updating those numbers.
    const std::vector<SummaryColumn> columns = {
        {"Lp.", 9, Align::Right},          {"Indeks", 20, Align::Left},       {"Symbol", W, Align::Left},
        {"Dokument", 34, Align::Right},    {"Data wyst.", 17, Align::Center}, {"Kontrahent", W, Align::Left},
        {"Ilość", 15, Align::Right},       {"Cena bazowa", 20, Align::Right}, {"Rab.%", 10, Align::Right},
        {"Cena sprzed.", 20, Align::Right}, {"Netto", 20, Align::Right},      {"%", 5, Align::Center},
        {"VAT", 20, Align::Right},         {"Brutto", 20, Align::Right}};
    PrintSummaryHeader(c, columns);

    using namespace report;
    // A subtotal row: lines at the top and bottom of every cell, at the left
    // of the first and around the quantity and the amounts.
    auto subtotalCells = [&] {
        std::vector<CellSpec> cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            unsigned sides = SideTop | SideBottom;
            if (i == 0)
                sides |= SideLeft;
            // The quantity and the three amount cells also get lines on both sides.
            if (i == 6 || i == 10 || i == 12 || i == 13)
                sides |= SideLeft | SideRight;
            cells.push_back({columns[i].width, i == 1 ? Align::Left : columns[i].align, sides});
        }
        setCells(c, cells);
    };
    // Restores the ordinary row layout after a subtotal or separator row has changed the tab
    // stops.
    auto dataCells = [&] { SetSummaryDataCells(c, columns); };

    const std::vector<GoodsEntry>& e = Data.Entries;
    bool printed = false;
    // Entries come sorted by index, then symbol, then currency and document, so each symbol group
    // and each index forms one contiguous run.
    while (Next < e.size()) {
        const GoodsEntry& cur = e[Next];
        const bool last = Next + 1 >= e.size();
        // True when the next entry has another index, or when there is no next entry.
        const bool indexEnd = last || e[Next + 1].Indeks != cur.Indeks;
        // groupStart is true when this entry is the last of its symbol group: either the next
        // entry has another symbol, or the index ends here.
        const bool groupStart = indexEnd || e[Next + 1].Symbol != cur.Symbol;
        // The row with what it brings: the subtotals, the separator, the total.
        CurrencySums group = GroupSums, index = IndexSums, total = Total;
        // Tentative sums kept on copies. The members are overwritten only after the row is
        // printed, so a row that does not fit leaves them unchanged for the next page.
        group.add(cur.Currency, cur.Sums);
        index.add(cur.Currency, cur.Sums);
        total.add(cur.Currency, cur.Sums);
        // Counts the row plus every line it brings. Example: the second row of a symbol that also
        // ends its index, not the last entry, with a rowCount of 1 for each sum, gives 1 + 1
        // symbol subtotal + 1 index subtotal + 1 separator = 4.
        int needed = 1;
        // A symbol subtotal is counted only when the group will have at least two rows, this one
        // included.
        if (groupStart && GroupRows + 1 > 1)
            needed += group.rowCount();
        if (indexEnd)
            needed += index.rowCount() + (last ? 0 : 1);
        if (last)
            needed += total.rowCount();
        // The page ends before a row whose trailing subtotals or total would not fit with it, so
        // they are not split from the row by a page break.
        if (!RowsFit(c, needed))
            break;

        const bool firstOfGroup = GroupRows == 0;
        // value() gives a default document when the number has no entry in Documents.
        const GoodsDocument doc = Data.Documents.value(cur.DocumentNo);
        // The ordinal, index and symbol appear only on a group's first row; later rows leave those
        // cells blank.
        c.print(QLatin1Char('\t') + (firstOfGroup ? ui::format5d(RowNo) : QString()));
        c.printFitted(firstOfGroup ? cur.Indeks : QString());
        c.printFitted(firstOfGroup ? cur.Symbol : QString());
        c.print(tabbed({doc.NumerStr, ui::formatDate(doc.DataWyst)}));
        c.printFitted(doc.Payer);
        // The sale price comes from base price and discount percent: Cena 200 with Rabat 10 gives
        // (100 - 10) * 200 / 100 = 180.
        c.print(tabbed({QuantityText(cur.Sums.Qty), ui::format12_2n(cur.Cena),
                        ui::formatFloatF(cur.Rabat, 3, 1), ui::format12_2n((100 - cur.Rabat) * cur.Cena / 100),
                        MoneyText(cur.Sums.Net), cur.VatSt, MoneyText(cur.Sums.Vat), MoneyText(cur.Sums.Gross)}));
        // Commits the sums that were counted for the fit check.
        GroupSums = group;
        IndexSums = index;
        Total = total;
        ++GroupRows;
        ++Next;
        printed = true;
        c.newLine();
        // A row inside a symbol group needs no closing lines.
        if (!groupStart)
            continue;
        // A one-row group gets no symbol subtotal, which matches the count made before printing.
        if (GroupRows > 1) {
            subtotalCells();
            // One subtotal line per currency, with the caption in the fourth cell and the quantity
            // in the seventh.
            for (const QString& cur2 : GroupSums.currencies()) {
                const MoneyGrosze m = GroupSums.of(cur2);
                c.println(tabbed({{}, {}, {}, WithCurrency(QStringLiteral("Podsumowanie dla Symbolu ") + quoted(cur.Symbol), cur2),
                                  {}, {}, QuantityText(m.Qty), {}, {}, {}, MoneyText(m.Net), {}, MoneyText(m.Vat),
                                  MoneyText(m.Gross)}));
            }
            dataCells();
        }
        // The next row opens a new group and gets the next ordinal.
        GroupRows = 0;
        GroupSums.clear();
        ++RowNo;
        if (indexEnd) {
            subtotalCells();
            for (const QString& cur2 : IndexSums.currencies()) {
                const MoneyGrosze m = IndexSums.of(cur2);
                // The index subtotal puts its caption in the Indeks cell and leaves the quantity
                // out.
                c.println(tabbed({{}, WithCurrency(QStringLiteral("Podsumowanie dla Indeksu ") + quoted(cur.Indeks), cur2),
                                  {}, {}, {}, {}, {}, {}, {}, {}, MoneyText(m.Net), {}, MoneyText(m.Vat),
                                  MoneyText(m.Gross)}));
            }
            // A separator row of empty cells goes between indexes. It is left out after the last
            // one, as the count made before printing expects.
            if (!last) {
                std::vector<CellSpec> sep;
                for (const SummaryColumn& col : columns)
                    sep.push_back({col.width, col.align, SideTop | SideBottom});
                setCells(c, sep);
                c.println(QString(int(columns.size()), QLatin1Char('\t')));
            }
            // IndexSums is cleared only here, so it spans all symbol groups of the index, across
            // pages as well.
            IndexSums.clear();
            dataCells();
        }
    }

    // Reaching the end means the last row fitted together with the total, which was counted for
    // it. With no entries the loop never runs and the total prints at once.
    const bool done = Next >= e.size();
    if (done) {
        // Total layout: lines only around the caption cells 8 and 9 and the amounts from column 10
        // on; earlier columns stay blank and unboxed.
        std::vector<CellSpec> cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            unsigned sides = NoSides;
            if (i == 8)
                sides = SideLeft | SideTop | SideBottom;
            else if (i == 9 || i == 11)
                sides = SideTop | SideBottom;
            else if (i >= 10)
                sides = AllSides;
            cells.push_back({columns[i].width, columns[i].align, sides});
        }
        setCells(c, cells);
        // With no sales, currencies() lists one empty currency, so a single total line of zeros is
        // printed.
        for (const QString& cur : Total.currencies()) {
            const MoneyGrosze m = Total.of(cur);
            c.println(tabbed({{}, {}, {}, {}, {}, {}, {}, {}, {}, WithCurrency(QStringLiteral("R A Z E M:"), cur),
                              MoneyText(m.Net), {}, MoneyText(m.Vat), MoneyText(m.Gross)}));
        }
    }
    PrintReportFooter(c);
    // Tells the caller whether this page took at least one row.
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

void ItemsSalesRun::AfterPrintItemsSales(Canvas&)
{
    // Assigning a fresh object drops the entries and documents once printing ends.
    Data = GoodsSalesData();
}

void ItemsSalesRun::BeforePrintItemsSalesTotal(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    // A single flexible column, Symbol, takes all the width left over.
    W = FlexibleWidth(c, 130);
    Request = CurrentSummaryRequest();
    Captions = FilterCaptionsOf(Request.Filter);
    // Starts at 0 because the page loop raises it before each new goods.
    RowNo = 0;
    // Asks PrepareItemsSalesData for one entry per index, symbol and currency.
    Detail = false;
    PrepareItemsSalesData();
}

report::PageResult ItemsSalesRun::PrintPageItemsSalesTotal(Canvas& c)
{
    PrintFilterTitle(c, QStringLiteral("Zbiorcza sprzedaż z podziałem na towary "), Captions);
    const std::vector<SummaryColumn> columns = {{"Lp.", 10, Align::Right},   {"Indeks", 30, Align::Left},
                                                {"Symbol", W, Align::Left},  {"Ilość", 15, Align::Right},
                                                {"Netto", 20, Align::Right}, {"VAT", 20, Align::Right},
                                                {"Brutto", 20, Align::Right}};
    PrintSummaryHeader(c, columns);

    using namespace report;
    // Prints the current index's subtotal, one line per currency, with shaded cells and boxed
    // amounts. It then clears IndexSums and restores the data layout. The caller must already have
    // counted these lines in its fit check.
    auto indexRows = [&](const QString& indeks) {
        std::vector<CellSpec> cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            unsigned sides = SideTop | SideBottom;
            if (i == 0)
                sides |= SideLeft;
            if (i >= 4)
                sides |= SideLeft | SideRight;
            cells.push_back({columns[i].width, columns[i].align, sides, headerShade()});
        }
        setCells(c, cells);
        PrintSumRows(c, IndexSums, [&](const QString& cur) {
            return tabbed({{}, WithCurrency(QStringLiteral("RAZEM DLA ") + quoted(indeks), cur), {}, {}});
        });
        IndexSums.clear();
        SetSummaryDataCells(c, columns);
    };

    // Aggregated entries: one per index, symbol and currency.
    const std::vector<GoodsEntry>& e = Data.Entries;
    bool printed = false;
    while (Next < e.size()) {
        const GoodsEntry& cur = e[Next];
        const bool last = Next + 1 >= e.size();
        const bool indexEnd = last || e[Next + 1].Indeks != cur.Indeks;
        // True for the first entry, or when index or symbol differs from the previous entry; a
        // goods with rows in several currencies keeps one ordinal for all of them.
        const bool newGoods = Next == 0 || e[Next - 1].Indeks != cur.Indeks || e[Next - 1].Symbol != cur.Symbol;
        CurrencySums index = IndexSums, total = Total;
        index.add(cur.Currency, cur.Sums);
        total.add(cur.Currency, cur.Sums);
        // The row, plus the index subtotal when this entry ends its index, plus the total when it
        // is the last entry.
        const int needed = 1 + (indexEnd ? index.rowCount() : 0) + (last ? total.rowCount() : 0);
        if (!RowsFit(c, needed))
            break;
        if (newGoods)
            ++RowNo;
        c.print(QLatin1Char('\t') + (newGoods ? ui::format5d(RowNo) : QString()));
        c.printFitted(cur.Indeks);
        // The symbol carries the entry's currency, since one goods can have a row for each
        // currency.
        c.printFitted(WithCurrency(cur.Symbol, cur.Currency));
        c.println(tabbed({QuantityText(cur.Sums.Qty), MoneyText(cur.Sums.Net), MoneyText(cur.Sums.Vat),
                          MoneyText(cur.Sums.Gross)}));
        IndexSums = index;
        Total = total;
        ++Next;
        printed = true;
        // The last index's subtotal is left to the end-of-report branch, which prints it right
        // before the total.
        if (indexEnd && !last)
            indexRows(cur.Indeks);
    }

    const bool done = Next >= e.size();
    if (done) {
        // The last index's sums (an empty run: an empty index with zeros),
        // then the total.
        indexRows(e.empty() ? QString() : e.back().Indeks);
        // Total layout: lines over the blank leading cells, a box around the caption cells 2 and
        // 3, and boxed amounts.
        setCells(c, {{columns[0].width, Align::Right, SideTop},
                     {columns[1].width, Align::Right, SideTop},
                     {columns[2].width, Align::Right, SideLeft | SideTop | SideBottom},
                     {columns[3].width, Align::Right, SideRight | SideTop | SideBottom},
                     {columns[4].width, Align::Right, AllSides},
                     {columns[5].width, Align::Right, AllSides},
                     {columns[6].width, Align::Right, AllSides}});
        PrintSumRows(c, Total, [](const QString& cur) {
            return tabbed({{}, {}, {}, WithCurrency(QStringLiteral("R A Z E M:"), cur)});
        });
    }
    PrintReportFooter(c);
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

// ---- sales by customer ----

void CustomerSalesRun::BeforePrintCustomerSales(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    Request = CurrentSummaryRequest();
    Captions = FilterCaptionsOf(Request.Filter);
    const CustomerRequest& k = Request.Customers;
    // Non-cash filtering is shown by lengthening the state caption.
    if (k.nonCash)
        Captions.state += QStringLiteral(" - BEZGOTÓWKOWE");
    switch (k.who) {
    case CustomerRequest::Who::All: CustomerCaption = QStringLiteral("Wszyscy"); break;
    case CustomerRequest::Who::Blocked: CustomerCaption = QStringLiteral("Zablokowani"); break;
    // A chosen customer is shown as its code in parentheses followed by its name.
    case CustomerRequest::Who::Chosen:
        CustomerCaption = QStringLiteral("Wybrany: (") + QString::number(k.kodFi) + QStringLiteral(") ") + k.name;
        break;
    }
    RowNo = 1;
    GroupRows = 0;
    // The wait cursor covers the database read and ends with the method.
    ui::WaitCursor wait;
    // Rows come ordered by customer symbol, customer code, date and document; the page loop relies
    // on this order to find each customer's run.
    Rows = ReadCustomerSales(db::Database::main(), Request.Filter, k);
}

report::PageResult CustomerSalesRun::PrintPageCustomerSales(Canvas& c)
{
    PrintFilterTitle(c, QStringLiteral("Sprzedaż z podziałem na kontrahentów "), Captions,
                     QStringLiteral("Kontrahenci :"), CustomerCaption);
    // Kontrahent takes whatever width the fixed columns leave.
    const double w = FlexibleWidth(c, 136);
    const std::vector<SummaryColumn> columns = {{"Lp.", 10, Align::Right},      {"Kontrahent", w, Align::Left},
                                                {"Dokument", 34, Align::Right},  {"Data wyst.", 17, Align::Center},
                                                {"Netto", 25, Align::Right},     {"VAT", 25, Align::Right},
                                                {"Brutto", 25, Align::Right}};
    PrintSummaryHeader(c, columns);

    using namespace report;
    bool printed = false;
    while (Next < Rows.size()) {
        const CustomerSalesRow& r = Rows[Next];
        const bool last = Next + 1 >= Rows.size();
        // True when the next row belongs to another customer, or when there is no next row.
        const bool groupEnd = last || Rows[Next + 1].KodFi != r.KodFi;
        CurrencySums group = GroupSums, total = Total;
        group.add(r.Currency, r.Amount);
        total.add(r.Currency, r.Amount);
        // A customer subtotal is counted only when this row is not the customer's first, because
        // customers with one document get none.
        const int needed = 1 + (groupEnd && GroupRows > 0 ? group.rowCount() : 0) + (last ? total.rowCount() : 0);
        if (!RowsFit(c, needed))
            break;

        const bool first = GroupRows == 0;
        c.print(QLatin1Char('\t') + (first ? ui::format5d(RowNo) : QString()));
        c.printFitted(first ? r.Symbol : QString());
        // The document number and date, followed by the amount cells that AmountCells builds from
        // the row's money.
        c.print(tabbed({r.NumerStr, ui::formatDate(r.DataWyst)}) + AmountCells(r.Amount));
        GroupSums = group;
        Total = total;
        ++GroupRows;
        ++Next;
        printed = true;
        // Within a customer, the row simply ends.
        if (!groupEnd) {
            c.newLine();
            continue;
        }
        // The ordinal advances once per customer, not once per document.
        ++RowNo;
        if (GroupRows == 1) {
            // A customer of one document: its row boxed on every side.
            c.resetTab();
            for (size_t i = 0; i < columns.size(); ++i)
                c.tab(SideMode::Thin, SideMode::Thin, SideMode::Thin, SideMode::Thin);
            c.newLine();
        } else {
            // The last document row ends first, and the subtotal lines follow under it.
            c.newLine();
            std::vector<CellSpec> cells;
            for (size_t i = 0; i < columns.size(); ++i)
                cells.push_back({columns[i].width, columns[i].align,
                                 i >= 4 ? unsigned(AllSides) : unsigned(SideTop | SideBottom) | (i == 0 ? unsigned(SideLeft) : 0u)});
            setCells(c, cells);
            // Each subtotal line shows only its currency, in the date column.
            PrintSumRows(c, GroupSums, [](const QString& cur) { return tabbed({{}, {}, {}, cur}); });
            SetSummaryDataCells(c, columns);
        }
        // The next row starts a new customer.
        GroupRows = 0;
        GroupSums.clear();
    }

    const bool done = Next >= Rows.size();
    if (done) {
        // The same widths as the columns, written out. The caption goes in the date cell, the
        // document and date cells are framed together, and the amounts are boxed.
        setCells(c, {{columns[0].width, Align::Right, NoSides},
                     {w, Align::Right, NoSides},
                     {34, Align::Right, SideLeft | SideTop | SideBottom},
                     {17, Align::Right, SideTop | SideBottom},
                     {25, Align::Right, AllSides},
                     {25, Align::Right, AllSides},
                     {25, Align::Right, AllSides}});
        PrintSumRows(c, Total, [](const QString& cur) {
            return tabbed({{}, {}, {}, WithCurrency(QStringLiteral("R A Z E M:"), cur)});
        });
    }
    PrintReportFooter(c);
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

void CustomerSalesRun::AfterPrintCustomerSales(Canvas&)
{
    // Both vectors are cleared so that either customer kind's After step frees what it read.
    Rows.clear();
    Totals.clear();
}

void CustomerSalesRun::BeforePrintCustomerSalesTotal(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    Request = CurrentSummaryRequest();
    Captions = FilterCaptionsOf(Request.Filter);
    // Starts at 0; the page loop raises it before each customer.
    RowNo = 0;
    ui::WaitCursor wait;
    // Reads every customer's documents with a default-constructed CustomerRequest and folds them
    // into one CustomerTotal per run of equal KodFi.
    Totals = TotalByCustomer(ReadCustomerSales(db::Database::main(), Request.Filter, CustomerRequest{}));
}

report::PageResult CustomerSalesRun::PrintPageCustomerSalesTotal(Canvas& c)
{
    PrintFilterTitle(c, QStringLiteral("Zbiorcza sprzedaż z podziałem na kontrahentów"), Captions);
    const double w = FlexibleWidth(c, 85);
    const std::vector<SummaryColumn> columns = {{"Lp.", 10, Align::Right},  {"Kontrahent", w, Align::Left},
                                                {"Netto", 25, Align::Right}, {"VAT", 25, Align::Right},
                                                {"Brutto", 25, Align::Right}};
    PrintSummaryHeader(c, columns);

    bool printed = false;
    while (Next < Totals.size()) {
        const CustomerTotal& t = Totals[Next];
        const bool last = Next + 1 >= Totals.size();
        CurrencySums total = Total;
        total.add(t.Sums);
        // A customer's currency lines, and on the last customer also the total, must fit together;
        // otherwise the whole customer moves to the next page.
        if (!RowsFit(c, t.Sums.rowCount() + (last ? total.rowCount() : 0)))
            break;
        ++RowNo;
        bool first = true;
        // One line per currency. Only the first carries the ordinal, and each shows the symbol
        // with its currency.
        for (const QString& cur : t.Sums.currencies()) {
            const MoneyGrosze m = t.Sums.of(cur);
            c.print(QLatin1Char('\t') + (first ? ui::format5d(RowNo) : QString()));
            c.printFitted(WithCurrency(t.Symbol, cur));
            c.println(AmountCells(m));
            first = false;
        }
        // Commits the total only after the customer has been printed.
        Total = total;
        ++Next;
        printed = true;
    }

    const bool done = Next >= Totals.size();
    if (done) {
        using namespace report;
        // Total layout: the caption sits in the customer cell, boxed like the amounts, with only a
        // top line over the ordinal cell.
        setCells(c, {{10, Align::Right, SideTop},
                     {w, Align::Right, AllSides},
                     {25, Align::Right, AllSides},
                     {25, Align::Right, AllSides},
                     {25, Align::Right, AllSides}});
        PrintSumRows(c, Total, [](const QString& cur) {
            return tabbed({{}, WithCurrency(QStringLiteral("R A Z E M:"), cur)});
        });
    }
    PrintReportFooter(c);
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

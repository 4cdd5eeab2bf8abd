/*
 * Registers report kinds 3 and 4 through BindSummaryRun and holds their page handlers. The
 * document list reads its rows once in BeforePrint. Each page prints as many rows as leave room
 * for its closing rows, which per currency are a page sum and, from page 2 on, the carried-over
 * and running totals. Carried accumulates the page sums across pages. The month or day totals
 * print groups of rows that share a period, a month's sums after its last day in day mode, and the
 * overall sums on the last page. MonthSums and Total carry across pages.
 */
#include "printing/reports/DocListReport.h"

#include "core/ReportPages.h"
#include "core/Util.h"
#include "platform/db/Database.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/WaitCursor.h"
#include "printing/DoReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/TReportForm.h"

// One run of the totals by month or by day.
class MonthSalesTotalRun
{
public:
    void BeforePrintMonthSalesTotal(report::Canvas& c);
    report::PageResult PrintPageMonthSalesTotal(report::Canvas& c);
    void AfterPrintMonthSalesTotal(report::Canvas& c);
    void PrepareMonthSalesTotalData();

    // Request is copied from the current summary request's Period in BeforePrint.
    PeriodRequest Request;
    QString PeriodCaption, IndexCaption, SymbolCaption;
    std::vector<PeriodRow> Rows;
    // Next is the first row not yet printed. RowNo numbers periods, not rows.
    size_t Next = 0;
    int RowNo = 1;
    // Total sums every printed row by currency. MonthSums holds the month in progress in day mode.
    CurrencySums Total, MonthSums;
};

using report::Align;
using report::Canvas;
using report::SideMode;

namespace {

std::vector<SummaryColumn> docListColumns(int w)
{
    // Only the customer column takes the width w. All the other widths are fixed.
    return {{"Lp.", 8, Align::Right},          {"Numer", 29, Align::Right},     {"Typ", 8, Align::Center},
            {"Kontrahent", double(w), Align::Left}, {"Data wyst", 17, Align::Center}, {"Data płat.", 17, Align::Center},
            {"Netto", 20, Align::Right},       {"VAT", 20, Align::Right},       {"Brutto", 20, Align::Right},
            {"Zapł.", 8, Align::Center}};
}

} // namespace

void RegisterDocListReports()
{
    RegisterReportKind(3, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<DocListRun>(form, rs, &DocListRun::BeforePrintDocList, &DocListRun::PrintPageDocList,
                         &DocListRun::AfterPrintDocList);
    });
    RegisterReportKind(4, [](TReportForm& form, report::ReportSystem& rs) {
        BindSummaryRun<MonthSalesTotalRun>(form, rs, &MonthSalesTotalRun::BeforePrintMonthSalesTotal,
                                 &MonthSalesTotalRun::PrintPageMonthSalesTotal,
                                 &MonthSalesTotalRun::AfterPrintMonthSalesTotal);
    });
}

// ---- the document list ----

void DocListRun::BeforePrintDocList(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    W = FlexibleWidth(c, 147);
    Request = CurrentSummaryRequest();
    Captions = FilterCaptionsOf(Request.Filter);
    RowNo = 1;
    // Carried is reset so that a new run starts its running totals from zero.
    Carried.clear();
    {
        ui::WaitCursor wait;
        Rows = ReadDocList(db::Database::main(), Request.Filter, Request.SortByDate);
    }
    // Adding an empty amount for each row only gathers the set of currencies that the rows use.
    CurrencySums all;
    for (const DocListRow& r : Rows)
        all.add(r.Currency, {});
    Currencies = all.currencies();
}

report::PageResult DocListRun::PrintPageDocList(Canvas& c)
{
    ++PageNo;
    PrintFilterTitle(c, QStringLiteral("Lista dokumentów "), Captions);
    const auto columns = docListColumns(W);
    PrintSummaryHeader(c, columns);

    // Page 1 reserves one closing row per currency, and later pages reserve three (page sum,
    // carried over, running total). Two currencies on page 3 reserve 6 rows, plus 1 for the row
    // itself.
    const int closingRows = int(Currencies.size()) * (PageNo == 1 ? 1 : 3);
    CurrencySums page;
    bool printed = false;
    while (Next < Rows.size() && RowsFit(c, 1 + closingRows)) {
        const DocListRow& r = Rows[Next];
        c.print(QLatin1Char('\t') + ui::format5d(RowNo) + QLatin1Char('\t') + r.NumerStr);
        c.printFitted(r.Typ);
        c.printFitted(r.Kontrah);
        c.print(QLatin1Char('\t') + ui::formatDate(r.DataWyst) + QLatin1Char('\t') + ui::formatDate(r.PlatnoscData)
                + AmountCells(r.Amount) + QLatin1Char('\t') + r.Zaplacona);
        c.newLine();
        page.add(r.Currency, r.Amount);
        ++Next;
        ++RowNo;
        printed = true;
    }

    const bool done = Next >= Rows.size();
    // The caption cell is W+45 wide and the next cell 34, together W+79, which equals the first
    // six columns (8+29+8+W+17+17). This lines the three money cells up with Netto, VAT and
    // Brutto, and the last cell with Zapł.
    auto closingCells = [&] {
        c.clearTabs();
        c.setTab(c.sectionLeft(), Align::Right, W + 45, 5);
        c.setTab(-1, Align::Right, 34, 5, report::AllSides);
        for (int i = 0; i < 3; ++i)
            c.setTab(-1, Align::Right, 20, 5, report::AllSides);
        c.setTab(-1, Align::Center, 8, 5);
    };
    closingCells();
    // A foreign currency's symbol stands after its sums, in the last cell.
    for (const QString& cur : Currencies) {
        c.tab(SideMode::Own, SideMode::Own, SideMode::Thin);
        // On page 1, when every row fit, the page sum is the whole total and is labelled "R A Z E
        // M:".
        c.printFitted((PageNo == 1 && done ? QStringLiteral("R A Z E M:") : QStringLiteral("suma strony")).left(30));
        c.print(AmountCells(page.of(cur)));
        // tab returns the currency cell, and the symbol is centered inside its margins.
        if (const report::Cell* d = c.tab(SideMode::Own, SideMode::Own, SideMode::Thin))
            c.printBetween(cur, d->left + d->margin, d->left + d->width - d->margin, c.yPos(), Align::Center);
        c.newLine();
    }
    if (PageNo > 1) {
        for (const QString& cur : Currencies) {
            // The running total is the carried sum plus this page's. On the final page it is
            // labelled "R A Z E M".
            MoneyGrosze total = Carried.of(cur);
            c.print(QStringLiteral("\t"));
            c.printFitted(QStringLiteral("z poprzedniej strony"));
            c.println(AmountCells(total) + QLatin1Char('\t') + cur);
            total.add(page.of(cur));
            c.print(QStringLiteral("\t"));
            c.printFitted(done ? QStringLiteral("R A Z E M") : QStringLiteral("razem do przeniesienia"));
            c.println(AmountCells(total) + QLatin1Char('\t') + cur);
        }
    }
    // This page's sums join Carried only after the closing rows are printed, so the next page
    // shows them as carried over.
    Carried.add(page);
    PrintReportFooter(c);
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

void DocListRun::AfterPrintDocList(Canvas&)
{
    Rows.clear();
    // shrink_to_fit releases the rows' memory, not just their contents.
    Rows.shrink_to_fit();
}

// ---- the totals by month or by day ----

void MonthSalesTotalRun::BeforePrintMonthSalesTotal(Canvas& c)
{
    c.setStatusFormat(QStringLiteral("Proszę czekać"));
    SetupPortraitPage(c);
    Request = CurrentSummaryRequest().Period;
    const PeriodRequest& r = Request;
    // Each caption shows "Wszystkie" when its choice is off. Day mode shows full dates, and month
    // mode shows month names with years.
    if (!r.monthsChosen)
        PeriodCaption = QStringLiteral("Wszystkie");
    else if (r.byDay)
        PeriodCaption = ui::formatDate(r.dateFrom) + QStringLiteral(" - ") + ui::formatDate(r.dateTo);
    else
        PeriodCaption = ui::monthName(r.dateFrom.month()) + QStringLiteral("  ") + QString::number(r.dateFrom.year())
                        + QStringLiteral(" - ") + ui::monthName(r.dateTo.month()) + QStringLiteral("  ")
                        + QString::number(r.dateTo.year());
    IndexCaption = r.indexChosen ? r.index : QStringLiteral("Wszystkie");
    SymbolCaption = r.symbolChosen ? r.symbol : QStringLiteral("Wszystkie");
    RowNo = 1;
    Total.clear();
    MonthSums.clear();
    PrepareMonthSalesTotalData();
}

void MonthSalesTotalRun::PrepareMonthSalesTotalData()
{
    ui::WaitCursor wait;
    Rows = ReadPeriodTotals(db::Database::main(), Request);
    // Next is reset here so that every reading starts the walk from the first row.
    Next = 0;
}

report::PageResult MonthSalesTotalRun::PrintPageMonthSalesTotal(Canvas& c)
{
    const bool byDay = Request.byDay;
    c.setStatusFormat(QStringLiteral("Wydruk strony %p"));
    PrintReportTitle(c,
                     byDay ? QStringLiteral("Zbiorcza sprzedaż z podziałem na dni ")
                           : QStringLiteral("Zbiorcza sprzedaż z podziałem na miesiące "),
                     QStringLiteral(" "), QString(),
                     byDay ? QStringLiteral("Dni     :      ") : QStringLiteral("Miesiące:      "), PeriodCaption,
                     QStringLiteral("Indeks towaru: "), IndexCaption, QStringLiteral("Symbol towaru: "),
                     SymbolCaption);
    const std::vector<SummaryColumn> columns = {{"Lp.", 10, Align::Right},    {"Rok", 15, Align::Center},
                                                {"Miesiąc", 50, Align::Left}, {"Netto", 25, Align::Right},
                                                {"VAT", 25, Align::Right},    {"Brutto", 25, Align::Right}};
    PrintSummaryHeader(c, columns);

    // Consecutive rows with equal year, month and day form one period, one row per currency.
    auto samePeriod = [](const PeriodRow& a, const PeriodRow& b) {
        return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
    };
    auto periodEnd = [&](size_t from) {
        size_t to = from;
        while (to < Rows.size() && samePeriod(Rows[to], Rows[from]))
            ++to;
        return to;
    };
    auto rowAmounts = [](const MoneyGrosze& m) {
        // Sums are kept in grosze and printed divided by 100.
        return QLatin1Char('\t') + FormatMoney(m.Net / 100.0) + QLatin1Char('\t') + FormatMoney(m.Vat / 100.0)
               + QLatin1Char('\t') + FormatMoney(m.Gross / 100.0);
    };
    // Prints one sum row per currency of the month, then clears MonthSums for the next month.
    auto monthRows = [&](const PeriodRow& last) {
        for (const QString& cur : MonthSums.currencies())
            c.println(QStringLiteral("\t\t\t")
                      + WithCurrency(QStringLiteral("Razem ") + ui::monthName(last.Month) + QLatin1Char(' ')
                                         + QString::number(last.Year),
                                     cur)
                      + rowAmounts(MonthSums.of(cur)));
        MonthSums.clear();
    };

    bool printed = false;
    while (Next < Rows.size()) {
        const size_t end = periodEnd(Next);
        const bool last = end >= Rows.size();
        // In day mode a month ends when the next period has another month or year, or when no
        // period follows.
        const bool monthEnds = byDay && (last || Rows[end].Month != Rows[Next].Month || Rows[end].Year != Rows[Next].Year);
        // The period's rows with the rows they bring: the month's sums and
        // the separator, the overall sums after the last one.
        CurrencySums month = MonthSums;
        // month and total are trial copies used only to count the sum rows. The real sums are
        // updated below, after the period fits.
        for (size_t i = Next; i < end; ++i)
            month.add(Rows[i].Currency, Rows[i].Sums);
        CurrencySums total = Total;
        for (size_t i = Next; i < end; ++i)
            total.add(Rows[i].Currency, Rows[i].Sums);
        // A day with PLN and EUR rows that closes a month with PLN and EUR sums, and is not the
        // last, needs 2 + 2 + 1 = 5 rows.
        int needed = int(end - Next);
        if (monthEnds)
            needed += month.rowCount() + (last ? 0 : 1);
        if (last)
            needed += total.rowCount();
        // A period that does not fit moves whole to the next page.
        if (!RowsFit(c, needed))
            break;

        const PeriodRow& p = Rows[Next];
        // In month mode day 1 only makes the date valid, and the printed period is the month name.
        const QDate date(p.Year, p.Month, byDay ? p.Day : 1);
        const QString period = byDay ? ui::formatDate(date) + QStringLiteral(" (") + ui::shortDayName(date) + QLatin1Char(')')
                                     : ui::monthName(p.Month);
        for (size_t i = Next; i < end; ++i) {
            const PeriodRow& r = Rows[i];
            // Lp appears only on a period's first row, and RowNo advances once per period.
            c.println(QLatin1Char('\t') + (i == Next ? ui::format5d(RowNo) : QString()) + QLatin1Char('\t')
                      + QString::number(r.Year) + QLatin1Char('\t') + WithCurrency(period, r.Currency)
                      + rowAmounts(r.Sums));
            MonthSums.add(r.Currency, r.Sums);
            Total.add(r.Currency, r.Sums);
        }
        Next = end;
        ++RowNo;
        printed = true;
        if (monthEnds) {
            monthRows(p);
            if (!last)
                c.println(QStringLiteral("\t \t \t \t \t \t "));
        }
    }

    const bool done = Next >= Rows.size();
    // The cells are 25 + 50 = 75, the same as Lp, Rok and Miesiąc (10+15+50), so the three money
    // cells line up with Netto, VAT and Brutto.
    c.clearTabs();
    c.setTab(c.sectionLeft(), Align::Center, 25, 5, report::SideTop);
    c.setTab(-1, Align::Right, 50, 5, report::AllSides);
    for (int i = 0; i < 3; ++i)
        c.setTab(-1, Align::Right, 25, 5, report::AllSides);
    // The overall sums print only on the page where the last row was printed.
    if (done) {
        PrintSumRows(c, Total, [](const QString& cur) {
            return QStringLiteral("\t\t") + WithCurrency(QStringLiteral("R A Z E M"), cur);
        });
    }
    PrintReportFooter(c);
    return done ? report::PageResult::last() : report::PageResult::next(printed);
}

void MonthSalesTotalRun::AfterPrintMonthSalesTotal(Canvas&)
{
    Rows.clear();
    Rows.shrink_to_fit();
}

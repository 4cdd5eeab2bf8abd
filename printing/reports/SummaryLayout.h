#pragma once
// What the chooser asks of the sales summaries, and the cells and texts
// their pages share.
#include "printing/reports/SalesSummaries.h"

#include "platform/report/ReportSystem.h"
#include "printing/reports/TReportForm.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct SummaryRequest
{
    DocumentFilter Filter;
    bool SortByDate = false;       // the document list in issue-date order
    PeriodRequest Period;          // the totals by month or day
    CustomerRequest Customers;     // the sales by customer
};

// The choices the next summary run prints; the chooser sets them before DoReport.
void SetSummaryRequest(const SummaryRequest& request);
const SummaryRequest& CurrentSummaryRequest();

struct SummaryColumn
{
    const char* title;
    double width;
    report::Align align;
};

// Header cells (centred, boxed, shaded), their titles fitted and a new line,
// then the data cells (lines at the left and right).
void PrintSummaryHeader(report::Canvas& c, const std::vector<SummaryColumn>& columns);
void SetSummaryDataCells(report::Canvas& c, const std::vector<SummaryColumn>& columns);

// The title block with the four document-filter pairs (and a fifth).
void PrintFilterTitle(report::Canvas& c, const QString& title, const FilterCaptions& captions,
                      const QString& label5 = {}, const QString& value5 = {});

// Whether `rows` lines fit above the page footer.
bool RowsFit(const report::Canvas& c, int rows);

// "%12.2n" of whole grosze.
QString MoneyText(qint64 grosze);
// The net, VAT and gross, each after a tab.
QString AmountCells(const MoneyGrosze& m);
// One line per currency of the sums: the cells `lead` gives for the
// currency, then its net, VAT and gross.
void PrintSumRows(report::Canvas& c, const CurrencySums& sums, const std::function<QString(const QString&)>& lead);
// A quantity with at most 8 significant digits, a decimal comma, no grouping.
QString QuantityText(double value);
// The width left for the flexible columns: the printable width less the
// fixed ones, in whole millimetres.
int FlexibleWidth(const report::Canvas& c, int fixed);

// Binds a run object's three handlers for one run; the engine keeps the object.
template <class Run>
void BindSummaryRun(TReportForm& form, report::ReportSystem& rs, void (Run::*before)(report::Canvas&),
                    report::PageResult (Run::*page)(report::Canvas&), void (Run::*after)(report::Canvas&))
{
    auto run = std::make_shared<Run>();
    form.Handler = run;
    Run* r = run.get();
    rs.onBeforePrint = [r, before](report::Canvas& c) { (r->*before)(c); };
    rs.onPrintPage = [r, page](report::Canvas& c) { return (r->*page)(c); };
    rs.onAfterPrint = [r, after](report::Canvas& c) { (r->*after)(c); };
}

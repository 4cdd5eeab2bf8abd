#pragma once
// What the chooser asks of the sales summaries, and the cells and texts
// their pages share.
#include "printing/SalesSummaries.h"

#include <QString>
#include <vector>

namespace report { class Canvas; enum class Align; }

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
// A quantity with at most 8 significant digits, a decimal comma, no grouping.
QString QuantityText(double value);
// "pon." ... "niedz.".
QString ShortDayName(const QDate& date);
// The width left for the flexible columns: the printable width less the
// fixed ones, in whole millimetres.
int FlexibleWidth(const report::Canvas& c, int fixed);

#pragma once
// Report kind 2, the VAT sales register of one month: what the chooser asks
// for and the binding of the engine's handlers.
#include "printing/reports/ReportTotal.h"
#include "printing/reports/SalesVatRegister.h"

#include <QList>
#include <map>

struct SalesVatRequest
{
    int Year = 0;
    int Month = 0;
    QList<int> SeriesIds;   // empty: every series
};

// The month the next run of kind 2 prints; the chooser sets it before DoReport.
void SetSalesVatRequest(const SalesVatRequest& request);
const SalesVatRequest& CurrentSalesVatRequest();

// The state of one run of the register.
class SalesVatRun
{
public:
    SalesVatRequest Request;
    SalesVatRegister Data;
    int C = 0;                 // rate columns
    double A = 25;             // width of an amount column, mm
    size_t Next = 0;           // the row printed next
    int PositionNo = 0;
    TReportTotal PositionSums{0};
    // Page sums per currency, in the order of Data.Currencies.
    std::vector<TReportTotal> PageSums;

    int currencyIndex(const QString& currency) const;
    // Lines a page keeps free for its sums below the positions.
    int summaryRows() const { return 3 * std::max<int>(1, int(PageSums.size())); }
};

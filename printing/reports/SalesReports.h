#pragma once
// Report kinds 5 to 8: sales by goods and by customer, in detail and in total.
#include "printing/reports/SummaryLayout.h"

// Kinds 5 (every line, landscape) and 6 (one row per goods, portrait).
class ItemsSalesRun
{
public:
    explicit ItemsSalesRun(bool detail = true) : Detail(detail) {}
    void BeforePrintItemsSales(report::Canvas& c);
    report::PageResult PrintPageItemsSales(report::Canvas& c);
    void AfterPrintItemsSales(report::Canvas& c);
    void BeforePrintItemsSalesTotal(report::Canvas& c);
    report::PageResult PrintPageItemsSalesTotal(report::Canvas& c);
    void AfterPrintItemsSalesTotal(report::Canvas& c) { AfterPrintItemsSales(c); }
    void PrepareItemsSalesData();

    bool Detail;
    SummaryRequest Request;
    FilterCaptions Captions;
    GoodsSalesData Data;
    size_t Next = 0;
    int RowNo = 1;
    int GroupRows = 0;
    double W = 0;
    CurrencySums GroupSums, IndexSums, Total;
};

#pragma once
// Report kinds 3 (the document list) and 4 (the totals by month or by day).
#include "printing/reports/SummaryLayout.h"

namespace report { class Canvas; struct PageResult; }

// Binds kinds 3 and 4 to their handlers.
void RegisterDocListReports();

// One run of the document list.
class DocListRun
{
public:
    void BeforePrintDocList(report::Canvas& c);
    report::PageResult PrintPageDocList(report::Canvas& c);
    void AfterPrintDocList(report::Canvas& c);

    SummaryRequest Request;
    FilterCaptions Captions;
    std::vector<DocListRow> Rows;
    QStringList Currencies;   // of the whole run, local first
    size_t Next = 0;
    int RowNo = 1;
    int PageNo = 0;
    int W = 0;
    CurrencySums Carried;
};

// One run of the totals by month or by day.
class MonthSalesTotalRun
{
public:
    void BeforePrintMonthSalesTotal(report::Canvas& c);
    report::PageResult PrintPageMonthSalesTotal(report::Canvas& c);
    void AfterPrintMonthSalesTotal(report::Canvas& c);
    void PrepareMonthSalesTotalData();

    PeriodRequest Request;
    QString PeriodCaption, IndexCaption, SymbolCaption;
    std::vector<PeriodRow> Rows;
    size_t Next = 0;
    int RowNo = 1;
    CurrencySums Total, MonthSums;
};

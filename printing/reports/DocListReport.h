#pragma once
// Report kinds 3 (the document list) and 4 (the totals by month or by day).
#include "printing/reports/SummaryLayout.h"

namespace report { class Canvas; struct PageResult; }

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

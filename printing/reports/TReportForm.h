#pragma once
// The report engine of one run of the registers and summaries: created by
// DoReport, its handlers bound to the document editor's report system, freed
// when the run ends. Holds what the handlers keep for the run.
#include "printing/reports/ReportFilter.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace report { class Canvas; class ReportSystem; struct PageResult; }
class SalesVatRun;

class TReportForm : public QObject
{
    Q_OBJECT
public:
    explicit TReportForm(QObject* owner = nullptr);
    ~TReportForm() override;

    report::ReportSystem* ReportSystem = nullptr;
    bool DirectPrint = false;

    // Per-run state of the handlers; a new run starts from zero.
    int RunningNo = 0;
    double PageSum = 0, CarriedSum = 0, GroupSum = 0, TotalSum = 0;
    // The captions of the chooser's filter, built by a before-print handler.
    FilterCaptions Captions;
    QString CustomerCaption, PeriodCaption, IndexCaption, SymbolCaption;
    // The VAT sales register (kind 2).
    void BeforePrintSalesVat(report::Canvas& c);
    report::PageResult PrintPageSalesVat(report::Canvas& c);
    void AfterPrintSalesVat(report::Canvas& c);
    void PrintHeaderSalesVat(report::Canvas& c);
    void PrintPositionSalesVat(report::Canvas& c);
    void PrintSummarySideSalesVat(report::Canvas& c);
    void PrintFooterSalesVat(report::Canvas& c);
    std::shared_ptr<SalesVatRun> SalesVat;

    // A handler object a run creates for itself; freed with the engine.
    std::shared_ptr<void> Handler;
};

// The engine of the run in progress; null outside a run.
extern TReportForm* ReportForm;

/*
 * Defines the run's engine pointer, null by default, and the QObject form.
 */
#include "printing/reports/TReportForm.h"

TReportForm* ReportForm = nullptr;

TReportForm::TReportForm(QObject* owner) : QObject(owner) {}
TReportForm::~TReportForm() = default;

#pragma once
// Used only inside printing/reports/.
// The address labels as the customer file runs them.
#include "platform/report/ReportSystem.h"

class TFirmyForm;

// The customer file's report system for the labels (made on first use).
report::ReportSystem& LabelReportSystem(TFirmyForm& window);

// The customer file's run: the dialog, the sheet, and the marks cleared
// once the sheet was printed whole.
void PrintAddressLabels(TFirmyForm& window);

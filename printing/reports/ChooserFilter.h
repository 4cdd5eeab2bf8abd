#pragma once
// The document filter of the chooser's document-list page, as the report
// handlers of a run read it.
#include "printing/reports/ReportFilter.h"

class QObject;
class TfrmZestawienia;

DocumentFilter ChooserDocumentFilter(const TfrmZestawienia& chooser);

// The chooser that started a run: the owner of the run's engine, or null
// when the run came from elsewhere.
const TfrmZestawienia* ChooserOfRun(const QObject* engine);

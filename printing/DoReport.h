#pragma once
// The dispatcher through which the document editor's report system prints
// the document, the registers and summaries, the customer list and the
// price list.
#include <functional>

class QWidget;
class TReportForm;
namespace report { class ReportSystem; }

// Binds the handlers of one report kind for one run: to the engine's own
// handlers, or to a handler object it creates and keeps in form.Handler.
using ReportBinder = std::function<void(TReportForm& form, report::ReportSystem& rs)>;

// The kinds 1 to 11 are filled in by the printouts as they come; returns the
// binder that was there before.
ReportBinder RegisterReportKind(int kind, ReportBinder binder);
bool HasReportKind(int kind);

// Runs report `kind` on the document editor's report system. True when the
// run completed; false when cancelled or aborted, when it failed (the error
// box has been shown) and for a kind without handlers. An exception of the
// run reaches the caller after the after-print handler ran.
bool DoReport(QWidget* owner, int kind);
// The same on a given report system.
bool DoReport(QWidget* owner, int kind, report::ReportSystem& rs);

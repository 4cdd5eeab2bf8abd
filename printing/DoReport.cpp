/*
 * Keeps a registry that maps report kind numbers to binders and runs a report by kind. DoReport
 * checks that the kind lies in 1–11 and is registered. It then creates a TReportForm for this run
 * and publishes it as the global ReportForm. Next it sets up the ReportSystem and calls the
 * binder, which attaches the print handlers, and finally executes. A scope object clears the
 * events and the global form on every return path.
 */
#include "printing/DoReport.h"

#include "core/ReportPages.h"
#include "documents/sales/TDokumentForm.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/MessageBox.h"
#include "printing/reports/TReportForm.h"

#include <map>

namespace {

std::map<int, ReportBinder>& kinds()
{
    // The map is created on its first call, so registrations work whenever they run.
    static std::map<int, ReportBinder> k;
    return k;
}

// The name of a report's print job and PDF file; a document's print names
// them by its number.
QString kindTitle(int kind)
{
    static const char* const titles[] = {
        "Wydruk",
        "Dokument",
        "Rejestr sprzedaży VAT",
        "Lista dokumentów",
        "Zbiorcza sprzedaż",
        "Sprzedaż z podziałem na towary",
        "Zbiorcza sprzedaż z podziałem na towary",
        "Sprzedaż z podziałem na kontrahentów",
        "Zbiorcza sprzedaż z podziałem na kontrahentów",
        "Sprzedaż z podziałem na kontrahentów i towary",
        "Lista kontrahentów",
        "Cennik towarów i usług",
    };
    // Any kind outside 1–11 gets the generic title at index 0.
    return QString::fromUtf8(titles[kind >= 1 && kind <= 11 ? kind : 0]);
}

bool refuse(QWidget* owner)
{
    ui::MessageBox::error(QStringLiteral("Ten wydruk nie jest dostępny w tej wersji programu."),
                          ui::MessageBox::Button::Ok, QString(), owner);
    // Always returns false, so callers can return its result directly.
    return false;
}

} // namespace

ReportBinder RegisterReportKind(int kind, ReportBinder binder)
{
    // operator[] inserts an empty binder for a new kind. An empty binder argument then erases that
    // entry. The previous binder, or an empty one, is returned.
    ReportBinder previous = kinds()[kind];
    if (binder)
        kinds()[kind] = std::move(binder);
    else
        kinds().erase(kind);
    return previous;
}

bool HasReportKind(int kind)
{
    const auto it = kinds().find(kind);
    // An entry that holds an empty binder counts as absent.
    return it != kinds().end() && it->second;
}

bool DoReport(QWidget* owner, int kind)
{
    // Prints through the current document editor's ReportPrinter. With no editor, or an editor
    // without a printer, the report is refused.
    TDokumentForm* editor = TDokumentForm::Editor();
    if (!editor || !editor->ReportPrinter)
        return refuse(owner);
    return DoReport(owner, kind, *editor->ReportPrinter);
}

bool DoReport(QWidget* owner, int kind, report::ReportSystem& rs)
{
    if (kind < 1 || kind > 11 || !HasReportKind(kind))
        return refuse(owner);

    // The engine and every binding live for this run only.
    struct Run
    {
        report::ReportSystem& rs;
        std::unique_ptr<TReportForm> form;
        // Runs on every return after this point, including a refusal after the binder. It clears
        // the events and nulls ReportForm before the form itself is destroyed.
        ~Run()
        {
            rs.clearEvents();
            ReportForm = nullptr;
        }
    } run{rs, std::make_unique<TReportForm>(owner)};
    ReportForm = run.form.get();

    ReportForm->DirectPrint = UsePreviewSwitch(rs);
    rs.allowPrintFromPreview = true;
    rs.allowDestPrinter = true;
    rs.allowDestFile = true;
    ReportForm->ReportSystem = &rs;
    // Handlers left from an earlier run are cleared before the binder attaches new ones.
    rs.clearEvents();
    rs.documentTitle = kindTitle(kind);
    kinds()[kind](*ReportForm, rs);
    // A binder that set no page handler is refused rather than executed.
    if (!rs.hasPageHandler())
        return refuse(owner);
    UseSettingsPrinter();
    return rs.execute(owner);
}

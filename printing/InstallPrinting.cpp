/*
 * Hooks sales document printing into start-up. Once the main window exists, it adds the layout
 * designer action, registers report kind 1, and sets the print hooks of the editor and the
 * document list. Every form hooked under "DokumentForm" gets its print set-up button and menu item
 * wired to the set-up dialog. Kind 1 binds a TReport00 job to the current editor's document, and
 * printing from the list goes through that same editor. The designer and the set-up dialog both
 * run modally and read the shared document settings.
 */
#include "printing/InstallPrinting.h"

#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDokumentForm.h"
#include "platform/report/ReportSystem.h"
#include "printing/DoReport.h"
#include "printing/TPrintSetupForm.h"
#include "printing/TReport00.h"
#include "printing/reports/TReportForm.h"
#include "printing/designer/TfrmDocConfig.h"
#include "core/startup/TSetup.h"
#include "documents/sales/TSpecItem.h"

#include <QAction>
#include <QToolButton>

void RegisterDocumentPrint()
{
    RegisterReportKind(1, [](TReportForm& form, report::ReportSystem& rs) {
        // Without an open editor this binder binds nothing for the run.
        if (!DokumentForm)
            return;
        rs.documentTitle = DokumentForm->Doc->NumerStr;
        // Keeping the job in form.Handler holds it for the run; the bound handlers share it as
        // well.
        form.Handler = TReport00::Bind(rs, *DokumentForm->Doc);
    });
}

bool PrintEditorDocument(TDokumentForm& form)
{
    // Runs on this form's own report system rather than the default one.
    return DoReport(&form, 1, *form.ReportPrinter);
}

bool PrintListedDocument(int documentNo)
{
    TDokumentForm* editor = TDokumentForm::Editor();
    if (!editor)
        return false;
    editor->PrintCurrentDocument(documentNo);
    // The result comes from the editor's LastPrintDone flag, read after the call returns.
    return editor->LastPrintDone;
}

void OpenPrintSetup()
{
    TPrintSetupForm form(TDokumentForm::Editor());
    form.exec();
}

void WirePrintSetup(TDokumentForm& form)
{
    form.spbParamDruk->setEnabled(true);
    QObject::connect(form.spbParamDruk, &QToolButton::clicked, &form, OpenPrintSetup);
    form.miParametryWydruku->setEnabled(true);
    QObject::connect(form.miParametryWydruku, &QAction::triggered, &form, OpenPrintSetup);
}

void ApplyPrintMargins(TfrmDocConfig& designer)
{
    const TSetup& settings = DocumentSettings();
    for (TPaper* page : {&designer.Header, &designer.Footer}) {
        page->PageMarginLeft = settings.PrintMarginLeft;
        page->PageMarginRight = settings.PrintMarginRight;
        page->PageMarginTop = settings.PrintMarginTop;
        page->PageMarginBottom = settings.PrintMarginBottom;
    }
    // Page2 uses the item table's left margin rather than the general one. For example, 15 and 10
    // leave 210 - 15 - 10 = 185 mm.
    designer.Page2->PageWidth = 210.0 - settings.PrintSpecMarginLeft - settings.PrintMarginRight;
    // Relayout comes after all margins are set, so the designer lays out with the new values.
    designer.Relayout();
}

void OpenLayoutDesigner(QWidget* owner)
{
    // The window borrows the editor's document for the layout names and the
    // named values; without an editor a document of its own serves.
    std::unique_ptr<TDocument> own;
    TDokumentForm* editor = TDokumentForm::Editor();
    TDocument* doc = editor ? editor->Doc : nullptr;
    if (!doc) {
        own = std::make_unique<TDocument>();
        doc = own.get();
    }
    TfrmDocConfig designer(*doc, owner);
    ApplyPrintMargins(designer);
    designer.exec();
}

void InstallPrinting(TStartup& startup)
{
    startup.addMainFormHook([](TMainForm& m) {
        // The action captures the main window by reference, so it must not outlive that window.
        m.setAction(QStringLiteral("Layouts"), [&m] { OpenLayoutDesigner(&m); });
        RegisterDocumentPrint();
        TDokumentForm::PrintDocument = PrintEditorDocument;
        TDocListForm::PrintDocument = PrintListedDocument;
    });
    startup.addFormHook(QStringLiteral("DokumentForm"),
                        [](QObject& form) { WirePrintSetup(static_cast<TDokumentForm&>(form)); });
}

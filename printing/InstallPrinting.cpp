#include "printing/InstallPrinting.h"

#include "core/Startup.h"
#include "core/TMainForm.h"
#include "documents/TDocument.h"
#include "documents/TDocListForm.h"
#include "documents/TDokumentForm.h"
#include "platform/report/ReportSystem.h"
#include "printing/TPrintSetupForm.h"
#include "printing/TReport00.h"

#include <QAction>
#include <QToolButton>

namespace {

// Set while the document list prints its documents one after another: they
// go straight to the printer.
bool batchPrint = false;

bool printFromEditor(TDokumentForm& form)
{
    report::ReportSystem system;
    const bool preview = !batchPrint && MainForm && MainForm->PreviewOn && MainForm->PreviewOn->isChecked();
    system.allowSetup = preview;
    system.defaultDest = preview ? report::Destination::Preview : report::Destination::Printer;
    system.documentTitle = form.Doc->NumerStr;
    return TReport00::Run(system, *form.Doc, &form);
}

void openPrintSetup()
{
    TPrintSetupForm form(DokumentForm);
    form.exec();
}

} // namespace

void InstallPrinting(TStartup& startup)
{
    startup.addMainFormHook([](TMainForm&) {
        TDokumentForm::PrintDocument = printFromEditor;
        TDocListForm::PrintDocument = [](int documentNo) {
            batchPrint = true;
            struct Reset {
                ~Reset() { batchPrint = false; }
            } reset;
            DokumentForm->PrintCurrentDocument(documentNo);
            return DokumentForm->LastPrintDone;
        };
        if (DokumentForm) {
            DokumentForm->spbParamDruk->setEnabled(true);
            QObject::connect(DokumentForm->spbParamDruk, &QToolButton::clicked, DokumentForm, openPrintSetup);
            DokumentForm->miParametryWydruku->setEnabled(true);
            QObject::connect(DokumentForm->miParametryWydruku, &QAction::triggered, DokumentForm, openPrintSetup);
        }
    });
}

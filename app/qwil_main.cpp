/*
 * Starts the program: the guarded application gets the Polish language, its version and dialog
 * titles fitted, then documents, printing, reports, list reports and payments are installed into
 * one startup object, which runs the application.
 */
#include "core/startup/Startup.h"
#include "documents/InstallDocuments.h"
#include "payments/InstallPayments.h"
#include "platform/db/GuardedApplication.h"
#include "platform/ui/PolishLanguage.h"
#include "platform/ui/ProgramVersion.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/reports/InstallListReports.h"
#include "printing/InstallPrinting.h"
#include "printing/reports/TfrmZestawienia.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    ui::usePolishLanguage(app);
    QCoreApplication::setApplicationVersion(ui::programVersion());
    ui::FitTitlesOfDialogs();

    TStartup startup;
    InstallDocuments(startup);
    InstallPrinting(startup);
    InstallReports();
    InstallListReports();
    InstallPayments(startup);
    return startup.Run(app);
}

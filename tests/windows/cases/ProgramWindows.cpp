/*
 * Each window test starts on the fixture's fresh data folder with a stored-values file of its own,
 * a settings scope naming that folder, and the main window with its operator table open and the
 * standard layouts written. TearDown undoes these in reverse order. Windows returns factories, so
 * each window is made only when a test asks for it. What a factory needs beyond its call (the
 * layouts document, a recorded preview page, a help engine) is held in shared_ptrs captured by the
 * lambdas, so it lives as long as the returned list.
 */
#include "ProgramWindows.h"

#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUpDelete.h"
#include "core/controls/FormBuild.h"
#include "core/maintenance/TReindexForm.h"
#include "core/operators/TLoginForm.h"
#include "core/operators/TOperForm.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/customers/TfrmTools.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/numbering/TfrmNbrStyl.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmPrzelewPrev.h"
#include "platform/db/Table.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/StoredValues.h"
#include "printing/designer/TfrmDocConfig.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/reports/TfrmZestawienia.h"

#include "support/PrinterStandIn.h"

#include <QCoreApplication>
#include <QHelpEngine>
#include <QScreen>

using ui::Placement;
using report::Canvas;
using report::FakeMetrics;
using report::Recording;
using report::ReportPreview;
using report::ReportSystem;

// Formats a rectangle for failure messages: QRect(10, 20, 300, 150) gives "10,20 300x150".
QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void ProgramWindowsTest::SetUp()
{
    // Kept in this test's own store folder, so values stored by one test never reach the next.
    ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
    // The settings point Data_path at the fixture's data folder, the one TempDataFolder created
    // and opened main on.
    setup = std::make_unique<SetupScope>(QStringLiteral("[Database]\nData_path=") + folder.path() + "\n");
    main = std::make_unique<TMainForm>();
    main->ShowTipAtStartup = false;
    // Opened here only if the main window left it closed, because the operators factory below
    // prepares its window from this table.
    if (!main->datblOPERATOR->isOpen())
        main->datblOPERATOR->open();
    // Written through folder.db(), the main connection the fixture opened.
    WriteStandardLayouts(folder.db());
}

void ProgramWindowsTest::TearDown()
{
    ::Setup->NoBackupRem = true;
    // NoBackupRem is set just before this, so no backup reminder is due as the main window goes.
    // The window is destroyed before the settings scope it was made under, and the storage file is
    // cleared last.
    main.reset();
    setup.reset();
    ui::StoredValues::setStorageFile(QString());
}

QRect ProgramWindowsTest::ShowMainOn(QScreen* screen)
{
    main->hide();
    main->move(screen->availableGeometry().topLeft());
    main->show();
    // Handles the pending move and show before the frame is read.
    QCoreApplication::processEvents();
    // frameGeometry includes the window decoration; the tests compare other windows against this
    // rectangle.
    return main->frameGeometry();
}

std::vector<ProgramWindow> ProgramWindowsTest::Windows()
{
    // Shared so the layout designer's factory keeps the document alive as long as the returned
    // list exists.
    auto layouts = std::make_shared<TDocument>();
    // A page taller than the small screen.
    struct Preview
    {
        ReportSystem rs;
        Recording rec;
    };
    auto preview = std::make_shared<Preview>();
    {
        // A canvas with fake metrics and one begun page; its recording is moved into the shared
        // preview, and the canvas itself ends with this block.
        Canvas canvas(std::make_shared<FakeMetrics>());
        canvas.beginPage();
        preview->rec = canvas.takeRecording();
    }
    // The help window on an empty collection of its own.
    struct Help
    {
        QTemporaryDir dir;
        // Member order matters: dir is built first, so the collection file lies inside it, and the
        // engine is destroyed before dir removes that folder.
        QHelpEngine engine{dir.filePath(QStringLiteral("help.qhc"))};
    };
    auto help = std::make_shared<Help>();
    // BesideMain windows are tested to stay clear of the main window's frame; Centred ones are
    // tested to be centred within a pixel on the screen's available area.
    return {
        {"document list", [](QWidget* m) { return std::make_unique<TDocListForm>(m); }, Placement::BesideMain},
        {"customers", [](QWidget* m) { return std::make_unique<TFirmyForm>(m); }, Placement::BesideMain},
        {"goods", [](QWidget* m) { return std::make_unique<TTowaryForm>(m); }, Placement::BesideMain},
        {"tools", [](QWidget* m) { return std::make_unique<TfrmTools>(m); }, Placement::BesideMain},
        {"currencies", [](QWidget* m) { return std::make_unique<TfrmWalutaKurs>(m); }, Placement::BesideMain},
        {"document editor", [](QWidget* m) { return std::make_unique<TDokumentForm>(m); }, Placement::BesideMain},
        {"numbering", [](QWidget* m) { return std::make_unique<TfrmNbrStyl>(m); }, Placement::BesideMain},
        {"cash desk", [](QWidget* m) { return std::make_unique<TfrmKasa>(m); }, Placement::BesideMain},
        {"transfer", [](QWidget* m) { return std::make_unique<TPrzelewForm>(m); }, Placement::BesideMain},
        {"transfer list", [](QWidget* m) { return std::make_unique<TfrmPrzelewPrev>(m); }, Placement::BesideMain},
        {"layout designer", [layouts](QWidget* m) { return std::make_unique<TfrmDocConfig>(*layouts, m); },
         Placement::BesideMain},
        {"settings", [](QWidget* m) { return std::make_unique<TConfigForm>(m); }, Placement::BesideMain},
        {"report chooser", [](QWidget* m) { return std::make_unique<TfrmZestawienia>(m); }, Placement::BesideMain},
        {"operators",
         [this](QWidget* m) {
             auto w = std::make_unique<TOperForm>(m);
             // The lambda captures this, so it reads main when called and must only be called
             // while the fixture's main window exists.
             w->Prepare(*main->datblOPERATOR);
             return w;
         },
         Placement::Centred},
        {"backup choice",
         [](QWidget* m) {
             auto w = std::make_unique<TdlgSelect>(m);
             // What the restore does before it shows the choice.
             CentreOnScreen(*w);
             return w;
         },
         Placement::Centred},
        {"login",
         [](QWidget* m) {
             auto w = std::make_unique<TLoginForm>(m);
             CentreOnScreen(*w);
             return w;
         },
         Placement::Centred},
        {"print preview", [preview](QWidget* m) { return std::make_unique<ReportPreview>(preview->rs, preview->rec, m); },
         Placement::BesideMain},
        {"rebuild", [](QWidget* m) { return std::make_unique<TReindexForm>(m); }, Placement::Centred},
        {"printer set-up",
         [](QWidget* m) {
             static StandInPrintService service{QString()};
             return std::make_unique<TPrinterSetupDialog>(service, QStringLiteral("Biuro"), m);
         },
         Placement::BesideMain},
        {"help", [help](QWidget* m) { return std::make_unique<ui::HelpWindow>(&help->engine, m); },
         Placement::BesideMain},
        {"backup deletion",
         [](QWidget* m) {
             auto w = std::make_unique<TfrmBackUpDelete>(m);
             // Centred before it is returned, because a caller shows the window right after making
             // it.
             CentreOnScreen(*w);
             return w;
         },
         Placement::Centred},
    };
}

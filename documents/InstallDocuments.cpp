#include "documents/InstallDocuments.h"

#include "core/startup/Startup.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/numbering/TfrmNbrStyl.h"
#include "documents/customers/TfrmTools.h"
#include "documents/currencies/TfrmWalutaKurs.h"

#include <QTabBar>

namespace {

void wireMenu(TMainForm& m)
{
    m.setCustomerAction([](int filter) { TFirmyForm::Window()->ShowWithFilter(filter); });
    m.setAction(QStringLiteral("Goods"), [] { TTowaryForm::Window()->ShowCatalogue(); });
    m.setAction(QStringLiteral("Tools"), [] { TfrmTools::Execute(MainForm); });
    m.setAction(QStringLiteral("Currencies"), [] { TfrmWalutaKurs::ShowWindow(); });
    m.setAction(QStringLiteral("NewDocument"), [] { TDokumentForm::Editor()->NewDocument(); });
    m.setAction(QStringLiteral("DocumentList"), [] {
        DocListForm->show();
        DocListForm->raise();
        DocListForm->activateWindow();
    });
    m.setAction(QStringLiteral("Numbering"), [] {
        TfrmNbrStyl form(MainForm);
        form.exec();
    });
}

void wireHooks()
{
    TDocListForm::EditDocument = [](int documentNo) { TDokumentForm::Editor()->EditCurrentDocument(documentNo); };
    TDokumentForm::ShowSavedDocument = [](int documentNo, int kindTab) {
        if (DocListForm)
            DocListForm->ShowSavedDocument(kindTab, documentNo);
    };
    TConfigForm::AfterSave = [] {
        if (TowaryForm)
            TowaryForm->SetStockMode();
        if (DocListForm && DocListForm->tbctrlDocs && DocListForm->tbctrlDocs->count() > 0)
            DocListForm->tbctrlDocs->setTabText(DocListForm->tbctrlDocs->count() - 1, Setup->UserDocName);
    };
}

} // namespace

void InstallDocuments(TStartup& startup)
{
    // The customer file and the goods catalogue are made on first use (many
    // sessions open neither); their tables open when they are first shown.
    startup.setFactory(QStringLiteral("FirmyForm"),
                       [] { return new TFirmyForm(MainForm, TRecordWindow::Tables::OpenOnFirstUse); },
                       TStartup::Creation::OnFirstUse);
    startup.setFactory(QStringLiteral("TowaryForm"),
                       [] { return new TTowaryForm(MainForm, TRecordWindow::Tables::OpenOnFirstUse); },
                       TStartup::Creation::OnFirstUse);
    startup.setFactory(QStringLiteral("DocListForm"), [] { return new TDocListForm(MainForm, false); });
    startup.setFactory(QStringLiteral("SaveAsForm"), [] { return new TSaveAsForm(MainForm); },
                       TStartup::Creation::OnFirstUse);
    // The editor is the costliest window to build: it waits for its first use,
    // and builds its line editor when the first line is written. The
    // document list holds its own filter window: no spare one is made.
    startup.setFactory(QStringLiteral("DokumentForm"), [] { return new TDokumentForm(MainForm); },
                       TStartup::Creation::OnFirstUse);
    startup.addMainFormHook([](TMainForm& m) {
        wireHooks();
        wireMenu(m);
    });
}

// The program's start-up with the sales-document windows installed: every
// long-lived form in its order, and the menu entries of these windows live.
#include "core/Startup.h"
#include "core/TMainForm.h"
#include "core/TSetup.h"
#include "documents/InstallDocuments.h"
#include "documents/TDocListForm.h"
#include "documents/TDokumentForm.h"
#include "documents/TFirmyForm.h"
#include "documents/TTowaryForm.h"
#include "platform/db/Database.h"

#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <gtest/gtest.h>

TEST(InstallDocuments, FormsInStartUpOrderAndTheirMenuEntries)
{
    TempDataFolder folder(false);
    TempIni ini(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    TSetup* previous = ::Setup;
    ::Setup = new TSetup(ini.path());
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        ASSERT_TRUE(startup.Start({"qwil"}));
        QStringList order;
        for (QObject* o : startup.Forms())
            order << o->objectName();
        EXPECT_EQ(order, (QStringList{"MainForm", "FirmyForm", "SpecEditForm", "TowaryForm", "DocListFilterForm",
                                      "DocListForm", "SaveAsForm", "DokumentForm", "UprawnieniaForm",
                                      "frmProgressInfo"}));
        ASSERT_NE(MainForm, nullptr);
        for (const char* entry : {"NewDocument", "DocumentList", "Goods", "Currencies", "Numbering", "Tools",
                                  "Settings", "Operators"})
            EXPECT_TRUE(MainForm->isEntryEnabled(QString::fromLatin1(entry))) << entry;
        // Windows of later subsystems stay disabled.
        for (const char* entry : {"NewTransfer", "TransferList", "CashDesk", "Layouts"})
            EXPECT_FALSE(MainForm->isEntryEnabled(QString::fromLatin1(entry))) << entry;
        EXPECT_TRUE(TDocListForm::EditDocument != nullptr);
        EXPECT_TRUE(TDokumentForm::ShowSavedDocument != nullptr);
        EXPECT_NE(FirmyForm, nullptr);
        EXPECT_NE(TowaryForm, nullptr);
        EXPECT_NE(DokumentForm, nullptr);
    }
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_FALSE(db::Database::main().isOpen());
    delete ::Setup;
    ::Setup = previous;
}

// Printing wired into the program: the editor's print parameters and the
// document list printing saved documents straight to the printer.
#include "core/Startup.h"
#include "core/TMainForm.h"
#include "core/TSetup.h"
#include "documents/DefaultSeries.h"
#include "documents/InstallDocuments.h"
#include "documents/TDocListForm.h"
#include "documents/TDokumentForm.h"
#include "platform/db/Database.h"
#include "platform/report/ReportSystem.h"
#include "printing/InstallPrinting.h"
#include "printing/StandardLayouts.h"

#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(InstallPrinting, DocumentListPrintsSavedDocumentsStraightToThePrinter)
{
    TempDataFolder folder(false);
    {
        db::Database conn(QStringLiteral("INSTALL_PRINTING"));
        conn.open(folder.path());
        WriteStandardLayouts(conn);
        SeedDefaultNumberingSeries(conn);
        conn.exec("insert into FAKTURA (DocumentNo, NumerStr, DataWyst, DataSprz, Waluta, VAT, CenyNetto, "
                  "RabatOdCeny, NumerStylNo) values (1, 'FV 1/2026', '2026-03-07', '2026-03-07', 'PLN', 1, 1, 1, 2)");
        conn.exec("insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Cena, Ilosc, Rabat, VATst, Nazwa) "
                  "values (1, 1, 1, 100, 2, 0, '23', 'Towar')");
        conn.closeAll();
    }
    QTemporaryDir out;
    const QString pdf = out.filePath("wydruk.pdf");
    report::ReportSystem::setPrinterProvider([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    TempIni ini(QStringLiteral("[Database]\nData_path=") + folder.path() + QStringLiteral("\n"));
    TSetup* previous = ::Setup;
    ::Setup = new TSetup(ini.path());
    MessageRecorder boxes;
    {
        TStartup startup;
        InstallDocuments(startup);
        InstallPrinting(startup);
        ASSERT_TRUE(startup.Start({"qwil"}));
        ASSERT_NE(DokumentForm, nullptr);
        MainForm->Rights = QStringLiteral("/FAWY/");
        EXPECT_TRUE(DokumentForm->spbParamDruk->isEnabled());
        EXPECT_TRUE(DokumentForm->miParametryWydruku->isEnabled());
        ASSERT_TRUE(TDocListForm::PrintDocument != nullptr);
        EXPECT_TRUE(TDocListForm::PrintDocument(1)) << boxes.texts().join(" | ").toStdString();
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
        EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    }
    report::ReportSystem::setPrinterProvider(nullptr);
    TDocListForm::PrintDocument = nullptr;
    TDokumentForm::PrintDocument = nullptr;
    delete ::Setup;
    ::Setup = previous;
}

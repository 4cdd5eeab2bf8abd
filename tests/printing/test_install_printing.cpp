// Printing wired into the program: the editor's print parameters and the
// document list printing saved documents straight to the printer, one
// after another, stopping at the first that does not print.
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "core/startup/TSetup.h"
#include "documents/numbering/DefaultSeries.h"
#include "documents/InstallDocuments.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDokumentForm.h"
#include "platform/db/Database.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "printing/DoReport.h"
#include "printing/InstallPrinting.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/designer/TfrmDocConfig.h"

#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/PrinterStandIn.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The program started on a data folder with three saved invoices of March
// 2026, printed by "Lista dokumentów" to printers that each write a file.
class ListPrint : public ::testing::Test {
protected:
    TempDataFolder folder{false};
    FixedClock clock{QDate(2026, 3, 15)};
    QTemporaryDir out;
    MessageRecorder boxes;
    std::unique_ptr<TempIni> ini;
    // Holds the global setup that was in place before the test, so TearDown can restore it after
    // deleting this test's own TSetup.
    TSetup* previous = ::Setup;
    std::unique_ptr<TStartup> startup;
    // The printers asked for; from the failing one on, no printer is there.
    int printers = 0;
    // Zero means every printer is there; set to n, the nth request and every later one get
    // nullptr.
    int failingPrinter = 0;

    void SetUp() override
    {
        {
            // The seeding connection lives in its own scope and is closed with closeAll before the
            // program starts and opens the folder itself.
            db::Database conn(QStringLiteral("INSTALL_PRINTING"));
            conn.open(folder.path());
            WriteStandardLayouts(conn);
            SeedDefaultNumberingSeries(conn);
            conn.exec("insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca) "
                      "values (1, 'ABC', 'ABC Sp. z o.o.', 'T', 'T', 'F')");
            // Saved invoices have their kind flags written: the list selects by them.
            for (int doc = 1; doc <= 3; ++doc) {
                // Invoice n is "FV n/2026", issued and sold on March n. Its single line is "Towar
                // n" at 100 with quantity n; the third invoice, for example, comes to 3 × 100.
                conn.exec(QStringLiteral("insert into FAKTURA (DocumentNo, Numer, NumerStr, PlatnikNo, OdbiorcaNo, "
                                         "DataWyst, DataSprz, PlatnoscData, Waluta, ProForma, VAT, Korekta, UserType, "
                                         "CenyNetto, RabatOdCeny, NumerStylNo) values (%1, %1, 'FV %1/2026', 1, 1, "
                                         "'2026-03-0%1', '2026-03-0%1', '2026-03-20', 'PLN', 0, 1, 0, 0, 1, 1, 2)")
                              .arg(doc));
                conn.exec(QStringLiteral("insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Cena, Ilosc, Rabat, "
                                         "VATst, Nazwa) values (%1, 1, 1, 100, %1, 0, '23', 'Towar %1')")
                              .arg(doc));
            }
            conn.closeAll();
        }
        // Each request counts up and writes wydruk<count>.pdf. With failingPrinter = 2, the first
        // request writes wydruk1.pdf and the second gets nullptr.
        report::ReportSystem::setPrinterProvider([this]() -> std::unique_ptr<QPrinter> {
            ++printers;
            if (failingPrinter && printers >= failingPrinter)
                return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf(printers));
            return printer;
        });
        // The ini points the program's data path at the seeded folder; a new TSetup reads it and
        // replaces the global one.
        ini = std::make_unique<TempIni>(QStringLiteral("[Database]\nData_path=") + folder.path()
                                        + QStringLiteral("\n"));
        ::Setup = new TSetup(ini->path());
        startup = std::make_unique<TStartup>();
        // Documents are installed before printing, and then the program starts; the editor must
        // exist before its print commands can be checked.
        InstallDocuments(*startup);
        InstallPrinting(*startup);
        ASSERT_TRUE(startup->Start({"qwil"}));
        ASSERT_NE(TDokumentForm::Editor(), nullptr);
        // Rights without MODO; the layouts test adds MODO where it needs it.
        MainForm->Rights = QStringLiteral("/FAWY/");
    }
    void TearDown() override
    {
        // The program is reset before the provider and both hooks are cleared, and the global
        // setup is then put back so the next test starts from the setup it had.
        startup.reset();
        report::ReportSystem::setPrinterProvider(nullptr);
        RegisterReportKind(1, nullptr);
        TDocListForm::PrintDocument = nullptr;
        TDokumentForm::PrintDocument = nullptr;
        delete ::Setup;
        ::Setup = previous;
    }

    // The file written by the nth printer requested, inside out.
    QString pdf(int n) const { return out.filePath(QStringLiteral("wydruk%1.pdf").arg(n)); }
    QString pdfText(int n) const
    {
        QProcess p;
        // Given "-", pdftotext writes the text to stdout, which is read back as UTF-8.
        p.start(QStringLiteral("pdftotext"), {pdf(n), QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // "Drukuj" > "Lista dokumentów" of the document list, confirmed.
    void printTheList()
    {
        // A fresh list form each time; its "Lista dokumentów" entry must be enabled before it is
        // triggered.
        TDocListForm list;
        ASSERT_TRUE(list.mitemListaDokumentow->isEnabled());
        // Answers the list's question "Czy chcesz wydrukować dokumenty z listy?" with Yes, so
        // printing goes ahead.
        boxes.answerNext(ui::MessageBox::Button::Yes);
        list.mitemListaDokumentow->trigger();
    }
};

} // namespace

TEST_F(ListPrint, WiresTheEditorsPrintCommands)
{
    // Startup in SetUp must leave the editor's print parameter commands enabled, report kind 1
    // registered and both print hooks set.
    EXPECT_TRUE(DokumentForm->spbParamDruk->isEnabled());
    EXPECT_TRUE(DokumentForm->miParametryWydruku->isEnabled());
    EXPECT_TRUE(HasReportKind(1));
    EXPECT_TRUE(TDocListForm::PrintDocument != nullptr);
    EXPECT_TRUE(TDokumentForm::PrintDocument != nullptr);
}

TEST_F(ListPrint, TheLayoutsEntryOpensTheDesignerWithTheSettingsMarginsForOperatorsWithTheRight)
{
    ::Setup->PrintMarginLeft = 12;
    ::Setup->PrintMarginRight = 8;
    ::Setup->PrintMarginTop = 15;
    ::Setup->PrintMarginBottom = 5;
    ::Setup->PrintSpecMarginLeft = 20;
    MainForm->Rights = QStringLiteral("/FAWY/");
    // Without MODO in the rights, the entry does not run.
    EXPECT_FALSE(MainForm->runEntry(QStringLiteral("Layouts"))) << "MODO is needed";

    MainForm->Rights = QStringLiteral("/FAWY/MODO/");
    ASSERT_TRUE(MainForm->isEntryEnabled(QStringLiteral("Layouts")));
    bool opened = false;
    // The designer must open with the main form as its parent. Its spec page width is 210 - 20 - 8
    // = 182, because the spec left margin replaces the left margin of 12, while header and footer
    // keep all four margins.
    OnNextModal([&opened](QWidget* w) {
        auto* d = qobject_cast<TfrmDocConfig*>(w);
        ASSERT_NE(d, nullptr);
        opened = true;
        EXPECT_EQ(d->parentWidget(), MainForm);
        EXPECT_DOUBLE_EQ(d->Page2->PageWidth, 210.0 - 20 - 8);
        for (const TPaper* page : {&d->Header, &d->Footer}) {
            EXPECT_EQ(page->PageMarginLeft, 12);
            EXPECT_EQ(page->PageMarginRight, 8);
            EXPECT_EQ(page->PageMarginTop, 15);
            EXPECT_EQ(page->PageMarginBottom, 5);
        }
        EXPECT_GT(d->Header.ObjectCount(), 0) << "the standard layout is shown";
        d->BitBtn1->click();
    });
    EXPECT_TRUE(MainForm->runEntry(QStringLiteral("Layouts")));
    EXPECT_TRUE(opened);
    EXPECT_EQ(MainForm->findChild<TfrmDocConfig*>(), nullptr) << "released after it closes";
}

TEST_F(ListPrint, ListedDocumentsGoStraightToThePrinterWithoutPreview)
{
    // Preview switched on must not hold the list back: each document goes straight to its own
    // printer, and the switch is on again afterwards.
    MainForm->PreviewOn->setChecked(true);
    printTheList();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Czy chcesz wydrukować dokumenty z listy?")});
    // One printer request per document: three invoices give three files.
    ASSERT_EQ(printers, 3);
    // Each file holds its own document's number and goods; wydruk2.pdf, for example, contains "FV
    // 2/2026" and "Towar 2".
    for (int n = 1; n <= 3; ++n) {
        const QString text = pdfText(n);
        EXPECT_TRUE(text.contains(QStringLiteral("FV %1/2026").arg(n))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Towar %1").arg(n))) << text.toStdString();
    }
    EXPECT_TRUE(MainForm->PreviewOn->isChecked());   // the switch is given back
    EXPECT_FALSE(DokumentForm->isVisible());
}

TEST_F(ListPrint, PrintingStopsAtTheFirstDocumentThatDoesNotPrint)
{
    // The second printer request gets nullptr, so the first invoice prints to wydruk1.pdf, the
    // second fails and the third is never tried.
    failingPrinter = 2;
    printTheList();
    EXPECT_EQ(printers, 2);   // the third was never tried
    EXPECT_TRUE(QFileInfo::exists(pdf(1)));
    EXPECT_FALSE(QFileInfo::exists(pdf(3)));
    EXPECT_EQ(boxes.count(), 2) << boxes.texts().join(" | ").toStdString();   // the question and the printer's error
}

namespace {

// The same program printing through the settings' printer among the queues
// of a stand-in print service; the PDF files are proposed in `out`.
class ListPrintToPrinters : public ListPrint {
protected:
    // The print service is given the out folder, where its job files are written.
    std::shared_ptr<StandInPrintService> service = std::make_shared<StandInPrintService>(out.path());

    void SetUp() override
    {
        ListPrint::SetUp();
        // With the provider cleared, printers come from the print service, and PDF names are
        // proposed in out.
        report::ReportSystem::setPrinterProvider(nullptr);
        report::ReportSystem::setPrintService(service);
        report::ReportSystem::setPdfFolder(out.path());
    }
    void TearDown() override
    {
        // Resets the service, the PDF folder and the printer choice before the base teardown runs.
        report::ReportSystem::setPrintService(nullptr);
        report::ReportSystem::setPdfFolder(QString());
        report::ReportSystem::setPrinterChoice(QString(), -1);
        ListPrint::TearDown();
    }
    // Works like pdfText but reads any file, such as the proposed PDF names and the service's job
    // files.
    QString text(const QString& pdf) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(ListPrintToPrinters, ThePdfPrinterChosenInTheSetUpTakesTheListStraightToOneFilePerDocument)
{
    // A desktop without any print queue: the PDF printer is the one entry.
    OnNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<TPrinterSetupDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // With no queues, the PDF printer is the only combo entry and is already selected.
        EXPECT_EQ(dialog->cboDrukarka->count(), 1);
        EXPECT_EQ(dialog->PrinterName(), report::pdfPrinterName());
        dialog->OKBtn->click();
    });
    MainForm->findChild<QAction*>(QStringLiteral("mnuPrinterSetup"))->trigger();
    // OK stores the choice both in the setup and in the ini, with index 0 for the single entry.
    EXPECT_EQ(::Setup->PrinterName, report::pdfPrinterName());
    EXPECT_TRUE(ini->text().contains(QStringLiteral("PrinterName=Drukuj do pliku (PDF)\n")));
    EXPECT_TRUE(ini->text().contains(QStringLiteral("PrinterIdx=0\n")));

    // Each document asks for its file, proposing its own number.
    QStringList proposed;
    // A 5 ms timer answers each PDF file dialog once it becomes the active modal widget, recording
    // the proposed name and accepting it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<report::PdfFileDialog*>(QApplication::activeModalWidget())) {
            proposed << d->edtPlik->text();
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }
    });
    answer.start(5);
    printTheList();
    answer.stop();
    // The proposed name follows the document number: "FV 1/2026" becomes FV_1_2026.pdf in out.
    ASSERT_EQ(proposed, (QStringList{out.filePath("FV_1_2026.pdf"), out.filePath("FV_2_2026.pdf"),
                                     out.filePath("FV_3_2026.pdf")}));
    for (int doc = 1; doc <= 3; ++doc) {
        const QString t = text(proposed[doc - 1]);
        EXPECT_TRUE(t.contains(QStringLiteral("FV %1/2026").arg(doc))) << doc;
        EXPECT_TRUE(t.contains(QStringLiteral("Towar %1").arg(doc))) << doc;
    }
    // No job reaches the print service, and the list's question is the only message shown.
    EXPECT_TRUE(service->jobs.isEmpty());
    EXPECT_EQ(boxes.count(), 1) << boxes.texts().join(" | ").toStdString();   // the list's own question
}

TEST_F(ListPrintToPrinters, ThePrinterSetUpOnlyChoosesThePrinter)
{
    // Biuro refuses jobs and Magazyn is the system default; each entry shows its own state text.
    service->queues = {QStringLiteral("Biuro"), QStringLiteral("Magazyn")};
    service->defaultQueue = QStringLiteral("Magazyn");
    service->refusing = {QStringLiteral("Biuro")};
    // The last PDF went to a folder of the user's choosing.
    const QString lastPdfFolder = QDir(out.path()).filePath(QStringLiteral("faktury"));
    // This last PDF folder must survive every round of the set-up unchanged.
    report::ReportSystem::setPdfFolder(lastPdfFolder);

    struct Case {
        const char* what;
        QString choose;          // empty: cancelled
        QString storedAfter;
    };
    const Case cases[] = {
        {"a queue", QStringLiteral("Biuro"), QStringLiteral("Biuro")},
        {"the PDF printer", report::pdfPrinterName(), report::pdfPrinterName()},
        {"cancelled", QString(), report::pdfPrinterName()},
    };
    ::Setup->PrinterName.clear();
    ::Setup->PrinterIdx = -1;
    // With nothing stored, the set-up preselects the default queue; each later round must
    // preselect whatever the round before stored.
    QString offered = QStringLiteral("Magazyn");   // nothing chosen yet: the system's default
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList buttons, entries, states;
        QString preselected;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TPrinterSetupDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ustawienia drukarki"));
            preselected = dialog->PrinterName();
            for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                buttons << b->text();
            // Every entry is selected once to read its state label, so the actual choice is made
            // after the loop.
            for (int i = 0; i < dialog->cboDrukarka->count(); ++i) {
                entries << dialog->cboDrukarka->itemText(i);
                dialog->cboDrukarka->setCurrentIndex(i);
                states << dialog->lblStan->text();
            }
            // An empty choice cancels, which must keep the PDF printer stored by the round before.
            if (c.choose.isEmpty()) {
                dialog->CancelBtn->click();
                return;
            }
            dialog->cboDrukarka->setCurrentText(c.choose);
            dialog->OKBtn->click();
        });
        MainForm->findChild<QAction*>(QStringLiteral("mnuPrinterSetup"))->trigger();
        // The set-up confirms with "OK"; no button of it claims to print.
        buttons.sort();
        // Sorting removes any dependence on the order in which the buttons are found.
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Anuluj"), QStringLiteral("OK")}));
        // Queues come first, in the service's order, followed by the PDF printer.
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Biuro"), QStringLiteral("Magazyn"), report::pdfPrinterName()}));
        EXPECT_EQ(states, (QStringList{QString::fromUtf8("Nie przyjmuje wydruków. Włącz przyjmowanie zadań w ustawieniach "
                                                         "drukarek systemu (np. poleceniem cupsaccept Biuro)."),
                                       QString::fromUtf8("Gotowa (drukarka domyślna systemu)."),
                                       QString::fromUtf8("Każdy wydruk zapisywany do pliku PDF, o którego nazwę "
                                                         "program zapyta.")}));
        EXPECT_EQ(preselected, offered);
        EXPECT_EQ(::Setup->PrinterName, c.storedAfter);
        EXPECT_TRUE(ini->text().contains(QStringLiteral("PrinterName=") + c.storedAfter + QLatin1Char('\n')));
        EXPECT_EQ(report::ReportSystem::pdfFolder(), lastPdfFolder);
        // Choosing a printer prints nothing; the next round expects this round's stored name as
        // its preselection.
        EXPECT_TRUE(service->jobs.isEmpty()) << "nothing prints";
        offered = c.storedAfter;
    }
}

TEST_F(ListPrintToPrinters, AQueueRefusingJobsIsReportedAndTheListStops)
{
    // The only queue refuses jobs. One job is recorded but its file is absent, and the list stops
    // after the question and one refusal message.
    service->queues = {QStringLiteral("Biuro")};
    service->refusing = {QStringLiteral("Biuro")};
    ::Setup->PrinterName = QStringLiteral("Biuro");
    printTheList();
    EXPECT_EQ(service->jobs.size(), 1);
    EXPECT_FALSE(QFile::exists(service->jobFile(1)));
    ASSERT_EQ(boxes.count(), 2) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Drukarka „Biuro” nie przyjmuje wydruków.")));
}

TEST_F(ListPrintToPrinters, ThePrinterChosenByNameIsFoundAfterAnotherIsAddedBeforeItAndMissedWhenGone)
{
    service->queues = {QStringLiteral("Biuro")};
    // The printer dialog is replaced by a function that picks Biuro, and the set-up stores that
    // name in the ini.
    MainForm->PrinterDialog = [](QString& printer) {
        printer = QStringLiteral("Biuro");
        return true;
    };
    MainForm->findChild<QAction*>(QStringLiteral("mnuPrinterSetup"))->trigger();
    EXPECT_TRUE(ini->text().contains(QStringLiteral("PrinterName=Biuro\n")));

    // Archiwum is added ahead of Biuro and made the default, which moves Biuro's place in the
    // list; all three jobs still go to Biuro, found by its name.
    service->queues = {QStringLiteral("Archiwum"), QStringLiteral("Biuro")};
    service->defaultQueue = QStringLiteral("Archiwum");
    printTheList();
    EXPECT_EQ(service->jobs, QStringList(3, QStringLiteral("Biuro")));
    EXPECT_TRUE(text(service->jobFile(3)).contains(QStringLiteral("Towar 3")));

    // Gone: said so, with the printer set-up offered. Declined, the list stops.
    service->queues = {QStringLiteral("Archiwum")};
    // Answering No declines the offer to choose a printer now. No job is added, and two messages
    // appear: the list's question and the missing-printer notice.
    boxes.clear();
    boxes.answer(ui::MessageBox::Button::No);
    printTheList();
    EXPECT_EQ(service->jobs.size(), 3);
    ASSERT_EQ(boxes.count(), 2) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("„Biuro”, wybrana w ustawieniach programu, nie jest już zainstalowana")));
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("Czy wybrać drukarkę teraz?")));

    // Accepted, the printer chosen there takes this job and the rest.
    MainForm->PrinterDialog = [](QString& printer) {
        printer = QStringLiteral("Archiwum");
        return true;
    };
    // The replaced dialog now picks Archiwum; after Yes, jobs 4 to 6 go there and the new name is
    // stored in the setup.
    boxes.clear();
    boxes.answer(ui::MessageBox::Button::Yes);
    printTheList();
    EXPECT_EQ(boxes.count(), 2) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(service->jobs.mid(3), QStringList(3, QStringLiteral("Archiwum")));
    EXPECT_EQ(::Setup->PrinterName, QStringLiteral("Archiwum"));
}

TEST_F(ListPrintToPrinters, APausedQueueTakesTheWholeListAndIsSaidToHoldItOnce)
{
    // A stopped queue still takes all three jobs, and one message after the list's question says
    // that it holds them.
    service->queues = {QStringLiteral("Biuro")};
    service->stopped = {QStringLiteral("Biuro")};
    ::Setup->PrinterName = QStringLiteral("Biuro");
    printTheList();
    ASSERT_EQ(service->jobs.size(), 3);
    for (int doc = 1; doc <= 3; ++doc)
        EXPECT_TRUE(text(service->jobFile(doc)).contains(QStringLiteral("FV %1/2026").arg(doc))) << doc;
    ASSERT_EQ(boxes.count(), 2) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Drukarka „Biuro” jest wstrzymana: wydruk czeka")));

    // The next list is told again.
    printTheList();
    // A second list prints three more jobs, six in all, and adds its own question and paused
    // message, four boxes in all.
    EXPECT_EQ(service->jobs.size(), 6);
    EXPECT_EQ(boxes.count(), 4) << boxes.texts().join(" | ").toStdString();
}

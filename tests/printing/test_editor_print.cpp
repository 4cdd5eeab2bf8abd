// Printing from the document editor: "&Drukuj" through the report set-up to
// a file, a cancelled set-up, the copy modes chosen in "Parametry wydruku",
// and a wide layout turning the pages.
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "printing/DoReport.h"
#include "printing/InstallPrinting.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/TPrintSetupForm.h"
#include "tests/documents/sales/DocumentEditorFixture.h"
#include "tests/printing/PrintQString.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

namespace {

class EditorPrint : public DocumentEditorTest {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        WriteStandardLayouts(folder.db());
        RegisterDocumentPrint();
        TDokumentForm::PrintDocument = PrintEditorDocument;
        WirePrintSetup(*form);
        // No printer in these tests: a print that reaches it fails loudly.
        report::ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
    }
    void TearDown() override
    {
        report::ReportSystem::setPrinterProvider(nullptr);
        RegisterReportKind(1, nullptr);
        DocumentEditorTest::TearDown();
    }

    // A saved VAT invoice, the main button showing "&Drukuj".
    void savedInvoice()
    {
        settings->CheckMagazyn = false;
        writeInvoice();
        ASSERT_TRUE(save(1));
        ASSERT_EQ(form->PrintSaveBitBtn->text(), QStringLiteral("&Drukuj"));
    }

    // Clicks "&Drukuj" and answers the report set-up: the PDF file, or
    // "Anuluj" when pdf is empty. LastPrintDone afterwards.
    bool printThroughSetUp(const QString& pdf)
    {
        // Each print writes a new file: an existing one would be asked about.
        if (!pdf.isEmpty())
            QFile::remove(pdf);
        whenModal<report::ReportSetupDialog>([pdf](report::ReportSetupDialog* d) {
            if (pdf.isEmpty()) {
                QTest::mouseClick(d->btnAnuluj, Qt::LeftButton);
                return;
            }
            d->rbPlik->setChecked(true);
            d->edtPlik->setText(pdf);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(form->PrintSaveBitBtn, Qt::LeftButton);
        return form->LastPrintDone;
    }

    // Chooses the copy mode and the duplicate switch in "Parametry wydruku".
    void chooseCopies(int mode, bool duplicate)
    {
        whenModal<TPrintSetupForm>([mode, duplicate](TPrintSetupForm* w) {
            w->findChild<QRadioButton*>(QStringLiteral("PrintAS%1").arg(mode))->setChecked(true);
            w->DuplikatCB->setChecked(duplicate);
            QTest::mouseClick(w->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(form->spbParamDruk, Qt::LeftButton);
    }

    const report::Recording& printed() const { return form->ReportPrinter->lastRecording(); }

    // The copy label on each printed page.
    QStringList pageLabels() const
    {
        QStringList labels;
        for (const report::Page& page : printed().pages)
            for (const report::TextOp* t : page.texts())
                if (t->text.contains(QStringLiteral("ORYGINAŁ")) || t->text == QLatin1String("KOPIA"))
                    labels << t->text;
        return labels;
    }
    bool pageShows(int page, const QString& text) const
    {
        for (const report::TextOp* t : printed().pages.at(page).texts())
            if (t->text.contains(text))
                return true;
        return false;
    }
};

} // namespace

TEST_F(EditorPrint, PrintButtonWritesTheSavedInvoiceToTheChosenFile)
{
    savedInvoice();
    const QString pdf = dir.filePath(QStringLiteral("faktura.pdf"));
    EXPECT_TRUE(printThroughSetUp(pdf)) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(form->ReportPrinter->lastDestination(), report::Destination::File);
    ASSERT_EQ(printed().pageCount(), 1);
    EXPECT_TRUE(pageShows(0, form->Doc->NumerStr));
    EXPECT_TRUE(pageShows(0, QString::fromUtf8("Montaż regałów")));
    EXPECT_FALSE(printed().pages.at(0).landscape);
    // Nothing stays bound or loaded after the run.
    EXPECT_FALSE(form->ReportPrinter->hasPageHandler());
    EXPECT_FALSE(form->Doc->HeaderPaper || form->Doc->SpecTable || form->Doc->Summary);
}

TEST_F(EditorPrint, CancelledSetUpPrintsNothingAndSaysSo)
{
    savedInvoice();
    form->LastPrintDone = true;
    EXPECT_FALSE(printThroughSetUp(QString()));
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    EXPECT_FALSE(form->ReportPrinter->hasPageHandler());
    EXPECT_FALSE(form->Doc->HeaderPaper || form->Doc->SpecTable);
}

TEST_F(EditorPrint, CopyModesChosenInPrintParametersLabelTheCopiesInMemoryOnly)
{
    struct Case {
        int mode;
        bool duplicate;
        QStringList labels;
    };
    const Case cases[] = {
        {0, false, {"ORYGINAŁ"}},
        {1, true, {"KOPIA"}},
        {2, false, {"ORYGINAŁ/KOPIA"}},
        {3, true, {"ORYGINAŁ", "KOPIA", "KOPIA"}},
    };
    settings->IleKopii = 2;
    settings->IniFile->WriteString("Global", "PrintDocAs", "0");
    savedInvoice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        chooseCopies(c.mode, c.duplicate);
        EXPECT_EQ(settings->PrintDocAs, c.mode);
        EXPECT_EQ(settings->Duplikat, c.duplicate);
        ASSERT_TRUE(printThroughSetUp(dir.filePath(QStringLiteral("kopie.pdf"))));
        EXPECT_EQ(pageLabels(), c.labels);
        EXPECT_EQ(printed().pageCount(), c.labels.size());
        for (int page = 0; page < printed().pageCount(); ++page)
            EXPECT_EQ(pageShows(page, QStringLiteral("duplikat")), c.duplicate) << "page " << page;
    }
    EXPECT_EQ(settings.read("Global", "PrintDocAs"), QStringLiteral("0"));

    // "Anuluj" in the dialog keeps the last choice.
    whenModal<TPrintSetupForm>([](TPrintSetupForm* w) {
        EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("PrintAS3"))->isChecked());
        EXPECT_TRUE(w->DuplikatCB->isChecked());
        w->findChild<QRadioButton*>(QStringLiteral("PrintAS0"))->setChecked(true);
        QTest::mouseClick(w->CancelBtn, Qt::LeftButton);
    });
    form->miParametryWydruku->trigger();
    EXPECT_EQ(settings->PrintDocAs, 3);
}

TEST_F(EditorPrint, LayoutWiderThanA4PrintsLandscape)
{
    exec("update DOCSETUP set MMWidth = 297 where PageNo = 1 and ObjectNo = -1");
    savedInvoice();
    const QString pdf = dir.filePath(QStringLiteral("szeroka.pdf"));
    ASSERT_TRUE(printThroughSetUp(pdf));
    // The 100 mm header and the lines leave no room on a 210 mm high page
    // for the summary and the 52 mm footer: they go on together overleaf.
    ASSERT_EQ(printed().pageCount(), 2);
    const double bottom = 210 - settings->PrintMarginBottom;
    for (int page = 0; page < 2; ++page) {
        EXPECT_TRUE(printed().pages.at(page).landscape) << "page " << page;
        EXPECT_EQ(printed().pages.at(page).size, QSizeF(297, 210)) << "page " << page;
        for (const report::TextOp* t : printed().pages.at(page).texts())
            EXPECT_LE(t->y, bottom) << t->text.toStdString() << " on page " << page;
    }
    EXPECT_TRUE(pageShows(0, QString::fromUtf8("Montaż regałów")));
    EXPECT_FALSE(pageShows(0, QStringLiteral("RAZEM")));
    EXPECT_TRUE(pageShows(1, QStringLiteral("RAZEM")));
    EXPECT_TRUE(pageShows(1, QStringLiteral("podpis osoby")));
    // The file's pages themselves are turned: wider than high.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("2"), pdf});
    ASSERT_TRUE(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QRegularExpressionMatchIterator sizes =
        QRegularExpression(QStringLiteral("Page +\\d+ size:\\s+([0-9.]+) x ([0-9.]+)")).globalMatch(out);
    int pages = 0;
    for (; sizes.hasNext(); ++pages) {
        const QRegularExpressionMatch m = sizes.next();
        EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << out.toStdString();
    }
    EXPECT_EQ(pages, 2) << out.toStdString();
}

// The document print job: copies and their labels, the page set-up by the
// layout's width, and the layout released however the run ends.
#include "documents/sales/TDocument.h"
#include "platform/report/ReportSystem.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/TPrintSetupForm.h"
#include "printing/TReport00.h"
#include "tests/documents/SettingsScope.h"
#include "tests/printing/PrintQString.h"
#include "support/FixedClock.h"
#include "support/TempDataFolder.h"

#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests the document print job, which TReport00 runs against a report system that writes a PDF
// into a temporary folder, uses fake metrics and has a printer provider that returns no printer.
// The parameterised cases check only the list of copy labels for each mode and extra count. The
// fixture tests run the whole job and read the recorded pages: their text ops, their line ops and
// their orientation. They also check that the document's HeaderPaper and SpecTable are empty after
// a run, whether it succeeds or throws. The last test checks that the setup form changes settings
// in memory and leaves the stored value as it was.
struct LabelCase {
    int mode;
    int extra;
    QStringList labels;
};

// Lets gtest name each case in failure output by its mode and extra count instead of dumping raw
// bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << "mode " << c.mode << " extra " << c.extra; }

class CopyLabels : public ::testing::TestWithParam<LabelCase> {};

class PrintJobTest : public DataFolderTest {
protected:
    SettingsScope settings;
    // Pins today's date, so the duplicate marker on each page is checked against 07.03.2026 rather
    // than the real date.
    FixedClock clock{QDate(2026, 3, 7)};
    QTemporaryDir dir;
    report::ReportSystem system;
    TDocument doc;

    void SetUp() override
    {
        WriteStandardLayouts(folder.db());
        // The provider is static, so TearDown resets it to nullptr; otherwise the empty-printer
        // provider would carry over into later tests.
        report::ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        system.allowSetup = false;
        system.defaultDest = report::Destination::File;
        system.outputFileName = dir.filePath("faktura.pdf");
        // Fake metrics fix text measurements, so the positions of line ops, such as the leftmost x
        // of 20, do not depend on the fonts on the machine.
        system.setMetrics(std::make_shared<report::FakeMetrics>());
        doc.NumerStr = QStringLiteral("FV 1/2026");
        // One goods line gives the specification table a row to lay out.
        TSpecItem line;
        line.Nazwa = {QStringLiteral("Towar")};
        line.Cena = 10;
        doc.AddItem(line);
    }
    void TearDown() override { report::ReportSystem::setPrinterProvider(nullptr); }

    // The copy label printed on each page.
    QStringList pageLabels() const
    {
        QStringList labels;
        // Collects labels in page order; contains() also catches the combined "ORYGINAŁ/KOPIA"
        // label of mode 2.
        for (const report::Page& page : system.lastRecording().pages)
            for (const report::TextOp* t : page.texts())
                if (t->text.contains(QStringLiteral("ORYGINAŁ")) || t->text == QLatin1String("KOPIA"))
                    labels << t->text;
        return labels;
    }
};

} // namespace

TEST_P(CopyLabels, ByTheCopyMode)
{
    EXPECT_EQ(TReport00::CopyLabels(GetParam().mode, GetParam().extra), GetParam().labels);
}

// Mode 3 with extra 2 gives the original plus two copies; a negative extra, or the unknown mode 7,
// falls back to the original alone.
INSTANTIATE_TEST_SUITE_P(Modes, CopyLabels,
                         ::testing::Values(LabelCase{0, 2, {"ORYGINAŁ"}}, LabelCase{1, 2, {"KOPIA"}},
                                           LabelCase{2, 2, {"ORYGINAŁ/KOPIA"}},
                                           LabelCase{3, 2, {"ORYGINAŁ", "KOPIA", "KOPIA"}},
                                           LabelCase{3, -4, {"ORYGINAŁ"}}, LabelCase{7, 1, {"ORYGINAŁ"}}));

TEST_F(PrintJobTest, EveryCopyStartsAPageAndDuplicatesShowTheirDate)
{
    // Mode 3 with two copies should give three pages, one for each label, and each page carries
    // the duplicate marker.
    settings->PrintDocAs = 3;
    settings->IleKopii = 2;
    settings->Duplikat = true;
    ASSERT_TRUE(TReport00::Run(system, doc));
    EXPECT_EQ(system.lastRecording().pageCount(), 3);
    EXPECT_EQ(pageLabels(), (QStringList{"ORYGINAŁ", "KOPIA", "KOPIA"}));
    for (const report::Page& page : system.lastRecording().pages) {
        QStringList texts;
        for (const report::TextOp* t : page.texts())
            texts << t->text;
        EXPECT_TRUE(texts.contains(QStringLiteral("duplikat")));
        EXPECT_TRUE(texts.contains(QStringLiteral("07.03.2026")));
        EXPECT_FALSE(page.landscape);
    }
    // The run releases its layout objects even on success, and it leaves no print handler set on
    // the system.
    EXPECT_FALSE(doc.HeaderPaper || doc.SpecTable);
    EXPECT_FALSE(system.onPrint);
}

TEST_F(PrintJobTest, WideLayoutPrintsLandscapeWithTheTableAtTheDocumentsMargin)
{
    // Widening page 1's object -1 to 297 mm is what should turn the pages to landscape.
    folder.db().exec("update DOCSETUP set MMWidth = 297 where PageNo = 1 and ObjectNo = -1");
    settings->PrintMarginLeft = 10;
    settings->PrintSpecMarginLeft = 10;
    ASSERT_TRUE(TReport00::Run(system, doc));
    const report::Page& page = system.lastRecording().pages.at(0);
    EXPECT_TRUE(page.landscape);
    // 1000 only needs to exceed any x on the page; the expected minimum of 20 is the two 10 mm
    // left margins added together.
    double leftmost = 1000;
    for (const report::LineOp* l : page.lines())
        leftmost = std::min(leftmost, std::min(l->from.x(), l->to.x()));
    EXPECT_DOUBLE_EQ(leftmost, 20);
}

TEST_F(PrintJobTest, LayoutWithoutColumnsEndsTheRunBeforeAnyPage)
{
    // With page 2's layout rows deleted there are no columns, so the run throws; the layout is
    // still released afterwards.
    folder.db().exec("delete from DOCSETUP where PageNo = 2");
    EXPECT_THROW(TReport00::Run(system, doc), DocumentError);
    EXPECT_FALSE(doc.HeaderPaper || doc.SpecTable);
}

TEST(PrintSetupForm, ChangesTheSettingsInMemoryOnly)
{
    // Both the ini text and the in-memory values start at PrintDocAs 1, so the test can show later
    // whether anything changed and where.
    SettingsScope settings(QStringLiteral("[Global]\nPrintDocAs=1\n"));
    settings->PrintDocAs = 1;
    settings->Duplikat = false;
    {
        TPrintSetupForm form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Ustalenie parametrów wydruku"));
        EXPECT_TRUE(form.findChild<QRadioButton*>("PrintAS1")->isChecked());
        form.findChild<QRadioButton*>("PrintAS3")->setChecked(true);
        form.findChild<QCheckBox*>("DuplikatCB")->setChecked(true);
        // Cancel must discard the radio button and check box changes made above.
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    }
    EXPECT_EQ(settings->PrintDocAs, 1);
    EXPECT_FALSE(settings->Duplikat);
    {
        TPrintSetupForm form;
        form.findChild<QRadioButton*>("PrintAS3")->setChecked(true);
        form.findChild<QCheckBox*>("DuplikatCB")->setChecked(true);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings->PrintDocAs, 3);
    EXPECT_TRUE(settings->Duplikat);
    // The stored value is still 1 after OK, so the form changed only the in-memory settings.
    EXPECT_EQ(settings.read("Global", "PrintDocAs"), QStringLiteral("1"));
}

// The run driver: a single print call breaking its own pages, the abort
// button of the status window, and margins that leave no page.
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"

#include "support/MessageRecorder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Each test writes to a PDF in its own temporary directory, with no printer and no setup step;
// after counts the calls to onAfterPrint.
struct ReportSystemTest : ::testing::Test
{
    QTemporaryDir dir;
    ReportSystem rs;
    MessageRecorder boxes;
    int after = 0;
    void SetUp() override
    {
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        rs.setMetrics(std::make_shared<FakeMetrics>());
        rs.allowSetup = false;
        rs.defaultDest = Destination::File;
        rs.outputFileName = dir.filePath(QStringLiteral("r.pdf"));
        rs.onAfterPrint = [this](Canvas&) { ++after; };
    }
    void TearDown() override { ReportSystem::setPrinterProvider(nullptr); }
};

// Returns the first visible status window, or null; callers dereference the result, so they must
// call this while a run is showing the window.
ReportStatusWindow* StatusWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<ReportStatusWindow*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

} // namespace

TEST_F(ReportSystemTest, SinglePrintCallBreaksItsOwnPages)
{
    rs.defaultOrientation = Orientation::Landscape;
    QStringList status;
    rs.onPrint = [&](Canvas& c) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                c.newPage();
            c.printXY(20, 20, QStringLiteral("Strona ") + Canvas::pageNumberMacro());
            // Read right after each page's text, so the list holds one status text per page.
            status << StatusWindow()->lblStatus->text();
        }
    };
    ASSERT_TRUE(rs.execute());
    EXPECT_EQ(rs.lastRecording().pageCount(), 3);
    EXPECT_TRUE(rs.lastRecording().pages[2].landscape);
    EXPECT_EQ(status, (QStringList{QStringLiteral("Tworzenie strony 1"), QStringLiteral("Tworzenie strony 2"),
                                   QStringLiteral("Tworzenie strony 3")}));
    // Called once for the whole run, even though three pages were printed.
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(QFile::exists(rs.outputFileName));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportSystemTest, StatusLinesAreLinesOfTheStatusWindow)
{
    QString shown;
    rs.onBeforePrint = [](Canvas& c) {
        c.setStatusArgs(QString(), QStringLiteral("Selekcja danych do raportu"));
        // Each \r starts a new line, and %p is the page number; with an empty first argument, the
        // expected text has an empty middle line.
        c.setStatusFormat(QStringLiteral("Przygotowanie raportu %p\r%0\r%1"));
    };
    rs.onPrint = [&](Canvas& c) {
        c.printXY(20, 20, QStringLiteral("x"));
        shown = StatusWindow()->lblStatus->text();
    };
    ASSERT_TRUE(rs.execute());
    EXPECT_EQ(shown, QStringLiteral("Przygotowanie raportu 1\n\nSelekcja danych do raportu"));
}

TEST_F(ReportSystemTest, AbortStopsTheRunAndWritesNothing)
{
    int pages = 0;
    rs.onPrintPage = [&](Canvas& c) {
        c.printXY(20, 20, QStringLiteral("x"));
        if (++pages == 2)
            QTest::mouseClick(StatusWindow()->btnPrzerwij, Qt::LeftButton);
        return PageResult::next(true);
    };
    EXPECT_FALSE(rs.execute());
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(after, 1);
    // An aborted run leaves no output file.
    EXPECT_FALSE(QFile::exists(rs.outputFileName));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportSystemTest, MarginsLeavingNoPageEndTheRunWithAnError)
{
    int pages = 0;
    // The test expects these margins to leave no page at all: onPrintPage is never called,
    // onAfterPrint still runs once, and exactly one message box is shown.
    rs.onBeforePrint = [](Canvas& c) { c.setMargins(10, 150, 10, 150); };
    rs.onPrintPage = [&](Canvas&) { ++pages; return PageResult::last(); };
    EXPECT_FALSE(rs.execute());
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Marginesy wydruku nie zostawiają miejsca")));
    EXPECT_FALSE(QFile::exists(rs.outputFileName));
}

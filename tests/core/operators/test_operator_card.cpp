// The operator card: its layout on the recording canvas, and the real window
// printing it to the preview, a PDF file and a printer.
#include "core/operators/OperatorCard.h"
#include "core/startup/TMainForm.h"
#include "core/operators/TOperForm.h"
#include "core/operators/TOperFormEditor.h"
#include "core/startup/TSetup.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/ReportDialogs.h"
#include "platform/ui/StoredValues.h"

#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds card data with fixed header values and the given number of rights named from "Prawo 1"
// upward; even indexes are granted, so three rights read granted, denied, granted.
OperatorCardData Card(int rights)
{
    OperatorCardData d{QStringLiteral("Żółkiewska"), QStringLiteral("Ewa"), QStringLiteral("EŻ"), 7, true, {}};
    for (int i = 0; i < rights; ++i)
        d.rights.append({QStringLiteral("Prawo %1").arg(i + 1), i % 2 == 0});
    return d;
}

// Runs the card as the driver does; the pages and whether each printed a right.
std::vector<PageResult> Record(OperatorCard& card, Canvas& c)
{
    // Stops when a page reports no more rights, or when a page printed none, which would otherwise
    // loop forever on a page with no room; newPage is called only between pages.
    std::vector<PageResult> out;
    card.beforePrint(c);
    c.beginPage();
    for (;;) {
        out.push_back(card.printPage(c));
        if (!out.back().more || !out.back().printedEntry)
            return out;
        c.newPage();
    }
}

// Runs an external tool, waits up to 30 s and returns its standard output as UTF-8; if the tool
// cannot start, the output is empty and the contains checks below fail.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(OperatorCardLayout, HeaderColumnsEndAtTheRightMarginAndRightsFollow)
{
    SetupScope setup;
    // A recording canvas with fake metrics, whose sizes the comments below use.
    Canvas c(std::make_shared<FakeMetrics>());
    OperatorCard card(Card(3));
    const auto pages = Record(card, c);
    ASSERT_EQ(pages.size(), 1u);
    const Page& p = c.recording().pages[0];
    const auto t = p.texts();
    // Header in 10 pt (2 mm a character, 5 mm a line), cells with a 2 mm margin.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0]->text, QStringLiteral("Nazwisko"));
    // 10 mm left margin plus the 2 mm cell margin.
    EXPECT_DOUBLE_EQ(t[0]->x, 12);
    EXPECT_DOUBLE_EQ(t[0]->y, 13);
    // ":" centred in the 5 mm cell, made as small as its 1 mm between the margins asks.
    EXPECT_DOUBLE_EQ(t[1]->x, 52.5 - 0.5);
    EXPECT_DOUBLE_EQ(t[1]->font.size, 5);
    EXPECT_EQ(t[2]->text, QStringLiteral("Żółkiewska"));
    // The ":" cell is 5 mm wide and centred on 52.5, so it spans 50 to 55; the value column starts
    // at 55, plus the 2 mm margin gives 57.
    EXPECT_DOUBLE_EQ(t[2]->x, 57);
    QStringList all;
    for (const TextOp* x : t)
        all << x->text;
    EXPECT_TRUE(all.contains(QStringLiteral("Kod wew.")));
    EXPECT_TRUE(all.contains(QStringLiteral("7")));
    // The rule spans the three columns, from the left to the right margin.
    const auto l = p.lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->from, QPointF(10, 45));                   // under seven 5 mm lines
    EXPECT_EQ(l[0]->to, QPointF(200, 45));
    // Rights in 8 pt after two empty lines: caption, ":", "Tak" / "Nie".
    const auto rightsStart = std::find_if(t.begin(), t.end(), [](const TextOp* x) {
        return x->text == QStringLiteral("Prawo 1");
    });
    ASSERT_NE(rightsStart, t.end());
    // The rule at 45 plus two empty 5 mm lines gives 55.
    EXPECT_DOUBLE_EQ((*rightsStart)->y, 55 + 2.4);
    EXPECT_DOUBLE_EQ((*rightsStart)->font.size, 8);
    EXPECT_EQ((*(rightsStart + 2))->text, QStringLiteral("Tak"));
    EXPECT_DOUBLE_EQ((*(rightsStart + 2))->x, 135 + 2);        // after 120 and 5 mm
    // The third right has index 2, which is even, so it is granted.
    EXPECT_EQ(t.back()->text, QStringLiteral("Tak"));          // the third right is granted
}

TEST(OperatorCardLayout, RightsBreakOntoPagesWhileFourLinesRemain)
{
    SetupScope setup;
    Canvas c(std::make_shared<FakeMetrics>());
    // Seventy rights are more than one page holds.
    OperatorCard card(Card(70));
    const auto pages = Record(card, c);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].more);
    EXPECT_FALSE(pages[1].more);
    // Page 1: lines 55..287 hold 58 lines, 55 of them with four left. Page 2: the other 15.
    auto rightsOn = [&](int i) {
        int n = 0;
        for (const TextOp* t : c.recording().pages[i].texts())
            n += t->text.startsWith(QStringLiteral("Prawo"));
        return n;
    };
    EXPECT_EQ(rightsOn(0), 55);
    EXPECT_EQ(rightsOn(1), 15);
    // printed counts every right over both pages.
    EXPECT_EQ(card.printed(), 70);
    // The second page repeats no header; its first text is the next right.
    EXPECT_EQ(c.recording().pages[1].texts()[0]->text, QStringLiteral("Prawo 56"));
}

TEST(OperatorCardLayout, APageWithoutRoomForARightSaysSo)
{
    SetupScope setup;
    // A bottom margin this large leaves no room for four lines below the header, so page 1 reports
    // more rights but prints none, and Record stops there.
    setup->PrintMarginBottom = 230;
    Canvas c(std::make_shared<FakeMetrics>());
    OperatorCard card(Card(3));
    const auto pages = Record(card, c);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].more);
    EXPECT_FALSE(pages[0].printedEntry);
}

namespace {

// A real main form over a temporary data folder, with a new operator as the current user, the
// operator table open, and an operator form prepared on it; printing goes to a PDF printer file,
// or to no printer when havePrinter is false.
class OperatorCardWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings point the data path at the temporary folder and turn off the start-up tip.
        setup = std::make_unique<SetupScope>(QStringLiteral("[Database]\nData_path=") + folder.path()
                                             + QStringLiteral("\n[Global]\nShowTipAtStartup=0\n"));
        // Values the windows store go to a file in the temporary directory.
        ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
        main = std::make_unique<TMainForm>();
        db::Query q(QStringLiteral("INSERT INTO Operator (Nazwisko, Imie, Inicjaly, Uprawnienia, Haslo, Aktywny, "
                                   "AccesCode) VALUES ('Żółkiewska', 'Łucja', 'ŁŻ', 'FAWY\nMOOP', '', 'T', 3)"));
        q.exec();
        (*setup)->UserNo = int(q.lastInsertId());
        main->datblOPERATOR->open();
        form = std::make_unique<TOperForm>();
        form->Prepare(*main->datblOPERATOR);
        printerFile = dir.filePath(QStringLiteral("drukarka.pdf"));
        // The provider reads havePrinter on each call, so a test can remove the printer after
        // SetUp.
        ReportSystem::setPrinterProvider([this]() -> std::unique_ptr<QPrinter> {
            if (!havePrinter)
                return nullptr;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(printerFile);
            return p;
        });
    }
    void TearDown() override
    {
        // The provider is cleared first because it captures this; the objects are then destroyed
        // in reverse order of creation.
        ReportSystem::setPrinterProvider(nullptr);
        form.reset();
        main.reset();
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }
    TOperFormEditor& ed() { return form->Editor(); }

    QTemporaryDir dir;
    TempDataFolder folder;
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TOperForm> form;
    QString printerFile;
    bool havePrinter = true;
};

} // namespace

TEST_F(OperatorCardWindow, PreviewSwitchOnOpensSetUpThenAMaximisedPreviewThenAFile)
{
    // With preview on, printing goes through the set-up dialog and then the preview window.
    main->PreviewOn->setChecked(true);
    (*setup)->MaxPrintPreview = true;
    (*setup)->PrintMarginBottom = 220;          // the card takes two pages
    ASSERT_TRUE(ed().btnDrukuj->isEnabled());

    QStringList seen;
    // singleShot(0) defers the checks until the preview's own event loop runs, so they see the
    // shown window; p as context drops the call if the window is gone.
    QObject::connect(ed().ReportPrinter, &ReportSystem::previewOpened, [&](ReportPreview* p) {
        QTimer::singleShot(0, p, [&, p] {
            seen << p->windowTitle() << p->lblStrona->text();
            seen << (p->isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal"));
            // Moving to the last page must update the label and disable the next button.
            QTest::mouseClick(p->btnNastepna, Qt::LeftButton);
            seen << p->lblStrona->text();
            seen << (p->btnNastepna->isEnabled() ? QStringLiteral("next on") : QStringLiteral("next off"));
            // Closing the preview ends its loop, so the print click below can return.
            QTest::mouseClick(p->btnZamknij, Qt::LeftButton);
        });
    });
    // Answers the next modal dialog: it must be the report set-up with preview preselected, and OK
    // accepts it.
    OnNextModal([](QWidget* w) {
        auto* setupDlg = qobject_cast<ReportSetupDialog*>(w);
        ASSERT_NE(setupDlg, nullptr);
        EXPECT_EQ(setupDlg->windowTitle(), QStringLiteral("Ustawienia raportu"));
        EXPECT_TRUE(setupDlg->rbPodglad->isChecked());
        QTest::mouseClick(setupDlg->btnOK, Qt::LeftButton);
    });
    // The click runs the whole chain synchronously, so seen is filled when it returns.
    QTest::mouseClick(ed().btnDrukuj, Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Podgląd wydruku"), QStringLiteral("Strona 1 z 2"),
                                 QStringLiteral("maximised"), QStringLiteral("Strona 2 z 2"),
                                 QStringLiteral("next off")}));
    EXPECT_EQ(ed().ReportPrinter->lastRecording().pageCount(), 2);
    // The page handler is unbound once the run ends.
    EXPECT_FALSE(ed().ReportPrinter->onPrintPage);              // nothing stays bound

    // The same card to a PDF file chosen in the set-up.
    const QString pdf = dir.filePath(QStringLiteral("karta.pdf"));
    // The second run chooses the file option and a path in the temporary directory.
    OnNextModal([&](QWidget* w) {
        auto* setupDlg = qobject_cast<ReportSetupDialog*>(w);
        ASSERT_NE(setupDlg, nullptr);
        setupDlg->rbPlik->setChecked(true);
        setupDlg->edtPlik->setText(pdf);
        QTest::mouseClick(setupDlg->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ed().PrintCard());
    // pdftotext writes the text to standard output ("-"), keeping the layout.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Żółkiewska"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Inicjały")));
    EXPECT_TRUE(text.contains(QStringLiteral("ŁŻ")));
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    // Every font embedded: the "emb" column of each font row says "yes".
    const QStringList rows = fonts.split(QLatin1Char('\n'));
    // Takes the column position of the "emb" heading from the header row; mid(2) skips the header
    // and its dashed underline, and every non-empty row must show "yes" at that position.
    const int emb = int(rows[0].indexOf(QStringLiteral("emb")));
    for (const QString& row : rows.mid(2)) {
        if (!row.trimmed().isEmpty()) {
            EXPECT_EQ(row.mid(emb, 3), QStringLiteral("yes")) << row.toStdString();
        }
    }
    // Neither the preview nor the file run asked the printer provider for a printer.
    EXPECT_FALSE(QFile::exists(printerFile));
}

TEST_F(OperatorCardWindow, PreviewSwitchOffPrintsStraightToThePrinter)
{
    // With preview off, PrintCard goes straight to the printer, with no dialog or box.
    main->PreviewOn->setChecked(false);
    MessageRecorder boxes;
    EXPECT_TRUE(ed().PrintCard());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ed().ReportPrinter->lastDestination(), Destination::Printer);
    // The printer's PDF output is read back to confirm that the card reached it.
    const QString text = RunTool(QStringLiteral("pdftotext"), {printerFile, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Aktywny"))) << text.toStdString();

    // No printer: a Polish error and no success.
    QFile::remove(printerFile);
    // From now on the provider returns no printer.
    havePrinter = false;
    EXPECT_FALSE(ed().PrintCard());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Nie zainstalowano żadnej drukarki")));
    EXPECT_FALSE(QFile::exists(printerFile));
}

TEST_F(OperatorCardWindow, MarginsLeavingNoRoomEndTheRunWithAnError)
{
    main->PreviewOn->setChecked(false);
    (*setup)->PrintMarginBottom = 240;
    MessageRecorder boxes;
    EXPECT_FALSE(ed().PrintCard());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Na stronie 1 nie zmieściła się")));
    EXPECT_FALSE(QFile::exists(printerFile));
}

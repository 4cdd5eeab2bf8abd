// Output "to the printer": the printer of the settings found by name among
// the queues there are, the PDF file printer, the queues' states (paused,
// busy, refusing jobs) as the set-up shows them and as a job meets them, the
// options saved for an instance carried by its jobs, pages at the paper's
// origin on a printer with hardware margins, and the PDF file each printout
// proposes.
#include "platform/report/Playback.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"

#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/NamedCase.h"
#include "support/PrinterStandIn.h"

#include <QFile>
#include <QLineEdit>
#include <QMultiHash>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <iostream>
#include <tuple>
#include <utility>

using namespace report;

namespace {

// ---- the choice among the queues ----

struct ChoiceCase
{
    // Used only to name the case, by PrintTo and by the instantiation's name generator, so each
    // must be a distinct valid test-name suffix.
    const char* name;
    QStringList queues;
    QString defaultQueue;
    bool running;
    // The saved choice: a name, or an empty name with an index, the form the OlderFile cases give
    // to a settings file that kept only an index.
    QString chosen;
    int index;
    PrinterTarget::Kind kind;
    // When kind is None only the error is checked, and only for containing this text; otherwise
    // the resolved name must equal it.
    QString expected;   // the queue, or a piece of the message
};

// gtest finds this overload by argument-dependent lookup, so a failing case is shown by its name
// rather than as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PrinterChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PrinterChoice, ResolvedAmongTheQueuesThereAre)
{
    const ChoiceCase& c = GetParam();
    // No folder is given, since these cases check only the resolved target and never a job file.
    StandInPrintService service{QString()};
    service.queues = c.queues;
    service.defaultQueue = c.defaultQueue;
    service.serviceRunning = c.running;
    // The cases below show the order resolvePrinter keeps. A name wins over any index, as with
    // Magazyn at index 7. A saved name that is gone is an error, not a fallback. An empty name
    // uses the index, then the default, then the first queue. The PDF printer resolves even with
    // no queues and a stopped service. A stopped service, or no queue at all, gives None with a
    // message.
    const PrinterTarget t = resolvePrinter(service, c.chosen, c.index);
    EXPECT_EQ(t.kind, c.kind);
    // The substring match keeps each case tied only to the part of the message it is about.
    if (c.kind == PrinterTarget::None)
        EXPECT_TRUE(t.error.contains(c.expected)) << t.error.toStdString();
    else
        EXPECT_EQ(t.name, c.expected);
}

// Taken from the library rather than spelled out, and used both as the chosen name and as the
// expected result of the PDF case.
const QString kPdf = pdfPrinterName();

// Example, OlderFileIndexOutOfRangeTakesTheDefault: two queues have indexes 0 and 1, so index 2 is
// out of range and the default, Magazyn, is taken. In the next case there is no default, so the
// single queue, Biuro, is taken. The last argument turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterChoice,
    ::testing::Values(
        ChoiceCase{"ByNameAfterAnotherSortsBeforeIt", {"Archiwum", "Biuro"}, "Archiwum", true, "Biuro", 0,
                   PrinterTarget::Queue, "Biuro"},
        ChoiceCase{"ByNameWhateverTheIndex", {"Biuro", "Magazyn"}, {}, true, "Magazyn", 7, PrinterTarget::Queue,
                   "Magazyn"},
        ChoiceCase{"VanishedIsReported", {"Magazyn"}, "Magazyn", true, "Biuro", 0, PrinterTarget::None,
                   "Drukarka „Biuro”, wybrana w ustawieniach programu, nie jest już zainstalowana"},
        ChoiceCase{"OlderFileByIndex", {"Biuro", "Magazyn"}, "Biuro", true, {}, 1, PrinterTarget::Queue,
                   "Magazyn"},
        ChoiceCase{"OlderFileIndexOutOfRangeTakesTheDefault", {"Biuro", "Magazyn"}, "Magazyn", true, {}, 2,
                   PrinterTarget::Queue, "Magazyn"},
        ChoiceCase{"OlderFileIndexOutOfRangeWithoutDefaultTakesTheFirst", {"Biuro"}, {}, true, {}, 1,
                   PrinterTarget::Queue, "Biuro"},
        ChoiceCase{"PdfFileWithoutAnyQueue", {}, {}, false, kPdf, 0, PrinterTarget::PdfFile, kPdf},
        ChoiceCase{"StoppedServiceSaysSo", {}, {}, false, "Biuro", 0, PrinterTarget::None,
                   "Usługa drukowania systemu (CUPS) nie działa"},
        ChoiceCase{"NoQueuePointsToTheSetUp", {}, {}, true, {}, 1, PrinterTarget::None,
                   "„Plik” → „Ustawienia drukarki...”"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterIndex, CountsTheQueuesWithThePdfFileAfterThem)
{
    const QStringList queues = {"Biuro", "Magazyn"};
    EXPECT_EQ(printerIndex(queues, "Magazyn"), 1);
    // The PDF printer is counted right after the queues, so with two queues its index is 2, and a
    // name that is neither gives -1.
    EXPECT_EQ(printerIndex(queues, pdfPrinterName()), 2);
    EXPECT_EQ(printerIndex(queues, "Archiwum"), -1);
}

TEST(SafeFileName, KeepsPolishLettersAndDropsWhatAPathCannotHold)
{
    // Traced from the rows: slashes and spaces become underscores ("FV 1/2026" → "FV_1_2026"), and
    // path climbing is dropped ("../..\\tajne" → "tajne"). A run such as ": \"" collapses to one
    // underscore, and trailing punctuation goes. Polish letters stay. A blank or empty title falls
    // back to "wydruk".
    const std::pair<QString, QString> cases[] = {
        {"FV 1/2026", "FV_1_2026"},
        {"Rejestr sprzedaży VAT", "Rejestr_sprzedaży_VAT"},
        {"../..\\tajne", "tajne"},
        {"KP 3/12/2026: \"Łódź\"?", "KP_3_12_2026_Łódź"},
        {"  ", "wydruk"},
        {"", "wydruk"},
    };
    // The title is streamed on failure so the failing row can be told apart.
    for (const auto& [title, name] : cases)
        EXPECT_EQ(safeFileName(title), name) << title.toStdString();
}

// ---- the pages on a printer ----

// The words of a PDF with their top-left corners in points, page by page.
QStringList wordBoxes(const QString& pdf)
{
    QProcess p;
    // With -bbox and "-" as the output file, pdftotext writes an HTML-like listing to standard
    // output, giving each page's size and each word's box.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Two alternatives: a page tag captures width and height in groups 1 and 2, and a word tag
    // captures xMin, yMin and the text in groups 3, 4 and 5. The pattern is static, so it is built
    // once.
    static const QRegularExpression re(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 1 is non-empty only for a page match, which tells the two alternatives apart. Page
        // sizes are rounded to whole points. Word corners keep one decimal, so a shift of a
        // fraction of a millimetre still changes the text.
        if (!m.captured(1).isEmpty())
            out << QStringLiteral("page %1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
        else
            out << QStringLiteral("%1 at %2, %3")
                       .arg(m.captured(5))
                       .arg(m.captured(3).toDouble(), 0, 'f', 1)
                       .arg(m.captured(4).toDouble(), 0, 'f', 1);
    }
    // Entries are in document order, so equal lists mean equal page sizes, equal words and equal
    // positions.
    return out;
}

// Two pages with three words: one near the origin and one far from it on the first page, and one
// on a second page after the orientation changes. With the two page entries, wordBoxes returns
// five lines.
Recording TwoPages()
{
    Canvas c{realMetrics()};
    c.beginPage();
    c.printXY(5, 8, QStringLiteral("Róg"));
    c.printXY(150, 280, QStringLiteral("Dół"));
    c.setOrientation(Orientation::Landscape);
    c.newPage();
    c.printXY(5, 8, QStringLiteral("Poziomo"));
    return c.takeRecording();
}

TEST(PrinterPages, StartAtThePapersOriginOnAPrinterWithHardwareMargins)
{
    QTemporaryDir dir;
    const Recording rec = TwoPages();
    const QString expected = dir.filePath("plik.pdf");
    // The reference file is written straight to PDF with no printer margins; the printer's output
    // must match it word for word.
    ASSERT_TRUE(writePdf(rec, expected, *realMetrics()));

    // 12 points: the margins that moved everything by 4.23 mm.
    HardMarginPrinter printer(dir.filePath("drukarka.pdf"), 12);
    QString error;
    // The error text is streamed, so a failed print says why.
    ASSERT_TRUE(printRecording(rec, printer.printer(), *realMetrics(), &error)) << error.toStdString();
    const QStringList printed = wordBoxes(dir.filePath("drukarka.pdf"));
    // Two page entries plus three words; a different count would make the comparison below
    // meaningless.
    ASSERT_EQ(printed.size(), 5) << printed.join(" | ").toStdString();
    // Compared as joined strings, so a failure shows both listings whole.
    EXPECT_EQ(printed.join(" | ").toStdString(), wordBoxes(expected).join(" | ").toStdString());
    // 595 × 842 points is A4 portrait, so the first page kept the layout's paper.
    EXPECT_EQ(printed.first().toStdString(), "page 595 x 842");
}

// ---- a run to the printer ----

struct PrinterRun : ::testing::Test
{
    // Holds the job files and PDFs of one test and is removed with the fixture.
    QTemporaryDir dir;
    // Shared, because the report system keeps the service through a static setter for every report
    // system in the process.
    std::shared_ptr<StandInPrintService> service = std::make_shared<StandInPrintService>(dir.path());
    ReportSystem rs;
    // The message boxes the run raises are read back from here: their count, text, kind and
    // default button.
    MessageRecorder boxes;
    // Counts calls to onPrintPage, so a test can prove a refusal came before any page was drawn.
    int pages = 0;
    void SetUp() override
    {
        // These setters are static. TearDown resets each of them, or the next test would inherit
        // this test's service, printer choice and folder.
        ReportSystem::setPrintService(service);
        ReportSystem::setPdfFolder(dir.path());
        // With set-up off, no set-up dialog comes first and the run goes straight to the default
        // destination; the set-up tests turn it back on.
        rs.allowSetup = false;
        rs.defaultDest = Destination::Printer;
        rs.documentTitle = QStringLiteral("FV 1/2026");
        // A single page whose text is what the tests look for in job files; PageResult::last ends
        // the run after it.
        rs.onPrintPage = [this](Canvas& c) {
            ++pages;
            c.printXY(20, 20, QStringLiteral("Pozycja faktury"));
            return PageResult::last();
        };
    }
    void TearDown() override
    {
        ReportSystem::setPrintService(nullptr);
        // An empty name with index -1 clears the saved choice.
        ReportSystem::setPrinterChoice(QString(), -1);
        ReportSystem::setPdfFolder(QString());
    }
    QString pdfText(const QString& pdf) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(PrinterRun, GoesToTheQueueChosenByNameUnderTheDocumentsTitle)
{
    service->queues = {"Biuro", "Magazyn"};
    // The name decides; index 0 would point at Biuro.
    ReportSystem::setPrinterChoice("Magazyn", 0);
    ASSERT_TRUE(rs.execute());
    // jobs lists, in order, the printer each job was sent to; job files are numbered from 1.
    EXPECT_EQ(service->jobs, QStringList{"Magazyn"});
    EXPECT_TRUE(pdfText(service->jobFile(1)).contains("Pozycja faktury"));
    // The job's name, which a queue lists, is the printer's document name:
    // a PDF printer writes it as the title.
    QProcess info;
    // pdfinfo prints a "Title:" line padded with spaces, hence " +" in the pattern.
    info.start(QStringLiteral("pdfinfo"), {service->jobFile(1)});
    info.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Title: +FV 1/2026\n")));
    // A job to a ready queue raises no box at all.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrinterRun, AQueueRefusingJobsIsReportedBeforeAnyPage)
{
    service->queues = {"Biuro"};
    service->refusing = {"Biuro"};
    ReportSystem::setPrinterChoice("Biuro", 0);
    // The refusal is found before rendering: no page is counted and no job file is written.
    EXPECT_FALSE(rs.execute());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Drukarka „Biuro” nie przyjmuje wydruków.")) << boxes.last().text.toStdString();
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(QFile::exists(service->jobFile(1)));
    // The box and lastError carry the same text, so callers that never see the box still get the
    // reason.
    EXPECT_EQ(rs.lastError(), boxes.last().text);
}

TEST_F(PrinterRun, ThePdfFilePrinterAsksForTheFileProposingTheDocumentsNumber)
{
    ReportSystem::setPrinterChoice(pdfPrinterName(), 0);
    QString proposed;
    // The handler runs on the next modal widget only. It checks that the widget is the PDF file
    // dialog, keeps the proposed path and presses OK.
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<PdfFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        proposed = d->edtPlik->text();
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(rs.execute());
    // Traced: the PDF folder is dir, and safeFileName("FV 1/2026") is FV_1_2026, so the proposal
    // is dir/FV_1_2026.pdf.
    EXPECT_EQ(proposed, dir.filePath("FV_1_2026.pdf"));
    EXPECT_TRUE(pdfText(proposed).contains("Pozycja faktury"));
    // The PDF file printer writes the file itself; nothing reaches the service's queues.
    EXPECT_TRUE(service->jobs.isEmpty());

    // Cancelled, nothing is printed and nothing said.
    OnNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<PdfFileDialog*>(w)->btnAnuluj, Qt::LeftButton); });
    // Reset so the count covers only the cancelled run.
    pages = 0;
    EXPECT_FALSE(rs.execute());
    EXPECT_EQ(pages, 0);
    EXPECT_TRUE(boxes.empty());
}

// ---- the PDF file of the set-up dialog ----

TEST_F(PrinterRun, TwoPrintoutsInARowProposeTwoNamesInTheFolderLastUsed)
{
    // With set-up on, each run opens the set-up dialog, and toFile arms one handler per run.
    rs.allowSetup = true;
    QStringList proposed;
    auto toFile = [&] {
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<ReportSetupDialog*>(w);
            ASSERT_NE(d, nullptr);
            proposed << d->edtPlik->text();
            // Choosing the file destination makes OK write the proposed PDF.
            d->rbPlik->setChecked(true);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        });
    };
    toFile();
    ASSERT_TRUE(rs.execute());
    // The second printout on the same report system, another title.
    QTemporaryDir other;
    // The folder is changed between the runs; the second proposal must follow it and take the new
    // title.
    ReportSystem::setPdfFolder(other.path());
    rs.documentTitle = QStringLiteral("Rejestr sprzedaży VAT");
    toFile();
    ASSERT_TRUE(rs.execute());
    // Expected: FV_1_2026.pdf in dir, then Rejestr_sprzedaży_VAT.pdf in other, each title passed
    // through safeFileName.
    EXPECT_EQ(proposed, (QStringList{dir.filePath("FV_1_2026.pdf"), other.filePath("Rejestr_sprzedaży_VAT.pdf")}));
    EXPECT_TRUE(QFile::exists(proposed[0]));
    EXPECT_TRUE(QFile::exists(proposed[1]));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PrinterRun, AnExistingFileIsReplacedOnlyAfterTak)
{
    // The file is made beforehand, so the proposed name clashes with it.
    const QString pdf = dir.filePath("FV_1_2026.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("faktura sprzed tygodnia");
    }
    rs.allowSetup = true;
    bool stayedOpen = false;
    QByteArray afterNie;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<ReportSetupDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->rbPlik->setChecked(true);
        // The answer is queued before OK is clicked, since the question is asked during the click.
        boxes.answerNext(ui::MessageBox::Button::No);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        // After No the dialog must still be open and the old bytes still there; only then is Yes
        // given and OK clicked again.
        stayedOpen = d->isVisible();
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        afterNie = f.readAll();
        boxes.answerNext(ui::MessageBox::Button::Yes);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(rs.execute());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(afterNie, "faktura sprzed tygodnia");
    ASSERT_EQ(boxes.count(), 2);
    // The same question is asked both times.
    EXPECT_EQ(boxes.boxes()[0].text, boxes.boxes()[1].text);
    EXPECT_TRUE(boxes.last().text.contains("już istnieje")) << boxes.last().text.toStdString();
    // No is the default, so pressing Enter keeps the existing file.
    EXPECT_EQ(boxes.last().defaultButton, ui::MessageBox::Button::No);
    EXPECT_TRUE(pdfText(pdf).contains("Pozycja faktury"));
}

// ---- the queues' states ----

// The printer under test: the queue "Biuro" itself, or its instance
// "Biuro/dwustronnie", which the service knows only by its queue.
struct PrinterCase
{
    const char* name;
    QString printer;
    // The part after the slash, empty for the queue itself; it must match the instance the service
    // records in asked.
    QString instance;   // as the service is asked for it
};

// Every state and job case runs once for each of these two printers.
const PrinterCase kPrinters[] = {
    {"Queue", "Biuro", ""},
    {"Instance", "Biuro/dwustronnie", "dwustronnie"},
};

// The queue "Biuro" with its instance in one state, the other queue
// "Magazyn" ready.
struct QueueCase
{
    // The defaults describe a listed, ready, non-default queue on a running service; the tables
    // set only the fields that differ.
    bool listed = true;
    bool stopped = false;
    bool busy = false;
    bool refusing = false;
    bool serviceRunning = true;
    bool isDefault = false;
};

void putInState(StandInPrintService& service, const QueueCase& c, const QString& printer)
{
    // Unlisted removes both Biuro and its instance, and Magazyn stays.
    service.queues = c.listed ? QStringList{"Biuro", "Biuro/dwustronnie", "Magazyn"} : QStringList{"Magazyn"};
    // The printer under test, queue or instance, becomes the default; otherwise Magazyn is.
    service.defaultQueue = c.isDefault ? printer : "Magazyn";
    service.serviceRunning = c.serviceRunning;
    // States are always set on "Biuro", never on the instance name: the service keeps them per
    // queue.
    if (c.stopped)
        service.stopped << "Biuro";
    if (c.busy)
        service.busy << "Biuro";
    if (c.refusing)
        service.refusing << "Biuro";
}

// Whatever the state, the service heard of the queue with the instance apart.
void expectAskedForTheQueue(const StandInPrintService& service, const PrinterCase& p)
{
    // Every query made must be for Biuro with the case's instance; a run that asked nothing passes
    // this check trivially.
    for (const auto& [queue, instance] : service.asked) {
        EXPECT_EQ(queue, "Biuro");
        EXPECT_EQ(instance, p.instance);
    }
}

template <class Case>
std::string CaseAndPrinterName(const ::testing::TestParamInfo<std::tuple<Case, PrinterCase>>& info)
{
    // For example "Paused_Instance".
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// The leading space lets it follow the state sentence directly.
const QString kWaits = QStringLiteral(" Wydruki będą czekać w jej kolejce, dopóki nie zostanie wznowiona.");
// As the message of a refused job says it, for the queue of the printer.
const QString kAccept =
    QStringLiteral(" Włącz przyjmowanie zadań w ustawieniach drukarek systemu (np. poleceniem cupsaccept Biuro).");
// A paused queue that refuses: taking jobs again alone would leave them held.
const QString kResumeAndAccept =
    QStringLiteral(" Wznów drukarkę i włącz przyjmowanie zadań w ustawieniach drukarek systemu (np. poleceniami "
                   "cupsenable Biuro i cupsaccept Biuro).");

struct StateTextCase
{
    const char* name;
    QueueCase queue;
    QString text;
};
NAMED_CASE_PRINTS_ITS_NAME(StateTextCase)
NAMED_CASE_PRINTS_ITS_NAME(PrinterCase)

class QueueStateText : public ::testing::TestWithParam<std::tuple<StateTextCase, PrinterCase>> {};

TEST_P(QueueStateText, SaysWhatTheServiceReports)
{
    // The case and the printer come from one Combine tuple.
    const auto& [c, p] = GetParam();
    StandInPrintService service{QString()};
    putInState(service, c.queue, p.printer);
    EXPECT_EQ(printerStateText(service, p.printer), c.text);
    expectAskedForTheQueue(service, p);
}

// As the rows show, refusing outranks printing, and paused with refusing gives one sentence with
// both commands. The system default is noted in parentheses before the full stop. A missing
// printer or a stopped service comes with no such note.
const StateTextCase kStateTexts[] = {
    {"Ready", {}, "Gotowa."},
    {"ReadyDefault", {.isDefault = true}, "Gotowa (drukarka domyślna systemu)."},
    {"Printing", {.busy = true}, "Drukuje."},
    {"Paused", {.stopped = true}, "Wstrzymana." + kWaits},
    {"PausedDefault", {.stopped = true, .isDefault = true}, "Wstrzymana (drukarka domyślna systemu)." + kWaits},
    {"Refusing", {.refusing = true}, "Nie przyjmuje wydruków." + kAccept},
    {"RefusingDefault", {.refusing = true, .isDefault = true},
     "Nie przyjmuje wydruków (drukarka domyślna systemu)." + kAccept},
    {"PrintingAndRefusing", {.busy = true, .refusing = true}, "Nie przyjmuje wydruków." + kAccept},
    {"PausedAndRefusing", {.stopped = true, .refusing = true},
     "Wstrzymana i nie przyjmuje wydruków." + kResumeAndAccept},
    {"PausedAndRefusingDefault", {.stopped = true, .refusing = true, .isDefault = true},
     "Wstrzymana i nie przyjmuje wydruków (drukarka domyślna systemu)." + kResumeAndAccept},
    {"Missing", {.listed = false}, "Tej drukarki nie ma już w systemie."},
    {"ServiceStopped", {.serviceRunning = false}, "Usługa drukowania nie działa."},
};

// Each of the 12 states is combined with each of the 2 printers, giving 24 tests named like
// "Refusing_Queue".
INSTANTIATE_TEST_SUITE_P(Cases, QueueStateText,
                         ::testing::Combine(::testing::ValuesIn(kStateTexts), ::testing::ValuesIn(kPrinters)),
                         CaseAndPrinterName<StateTextCase>);

TEST(QueueStateText, ThePdfFilePrinterHasNoQueue)
{
    StandInPrintService service{QString()};
    // The service is stopped here, yet the PDF printer's text takes no notice of it.
    service.serviceRunning = false;
    EXPECT_EQ(printerStateText(service, pdfPrinterName()),
              "Każdy wydruk zapisywany do pliku PDF, o którego nazwę program zapyta.");
}

// The service would answer for any instance of a queue it has: one the
// system no longer lists is gone all the same.
TEST(QueueStateText, AnInstanceRemovedWhileItsQueueStaysIsMissing)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Magazyn"};
    service.stopped << "Biuro";
    // The queue Biuro is stopped, yet the unlisted instance is Missing rather than Stopped, while
    // the queue still reports Stopped.
    EXPECT_EQ(service.queueState("Biuro/dwustronnie").kind, QueueState::Missing);
    EXPECT_EQ(printerStateText(service, "Biuro/dwustronnie"), "Tej drukarki nie ma już w systemie.");
    EXPECT_EQ(service.queueState("Biuro").kind, QueueState::Stopped);
}

TEST(QueueStateText, TheServiceIsAskedForTheQueueWithTheInstanceApart)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Biuro/dwustronnie"};
    // The results are not used; only the requests the service records are checked, in call order.
    service.queueState("Biuro/dwustronnie");
    service.queueState("Biuro");
    using Asked = std::pair<QString, QString>;
    EXPECT_EQ(service.asked, (QList<Asked>{{"Biuro", "dwustronnie"}, {"Biuro", ""}}));
    // queueOf keeps what comes before the slash, and a bare queue name is returned unchanged.
    EXPECT_EQ(queueOf("Biuro/dwustronnie"), "Biuro");
    EXPECT_EQ(queueOf("Biuro"), "Biuro");
}

// The notice names the printer chosen; the command resumes its queue, the
// one thing the system can pause.
QString heldText(const QString& printer)
{
    // %1 is the printer chosen, queue or instance, while the commands always name the queue Biuro.
    return QStringLiteral("Drukarka „%1” jest wstrzymana: wydruk czeka w jej kolejce i zostanie wydrukowany dopiero "
                          "po jej wznowieniu.\rWznów drukarkę w ustawieniach drukarek systemu (np. poleceniem "
                          "cupsenable Biuro).")
        .arg(printer);
}
// The notice for the queue itself, used by the preview test.
const QString kHeld = heldText("Biuro");

// The command lets the queue take jobs: an instance takes them with it.
QString refusingText(const QString& printer)
{
    return QStringLiteral("Drukarka „%1” nie przyjmuje wydruków.\rWłącz przyjmowanie zadań w ustawieniach drukarek "
                          "systemu (np. poleceniem cupsaccept Biuro) albo wybierz inną drukarkę w menu „Plik” → "
                          "„Ustawienia drukarki...”.")
        .arg(printer);
}
// Paused as well: resumed too, or the jobs it takes would wait in it.
QString pausedRefusingText(const QString& printer)
{
    return QStringLiteral("Drukarka „%1” nie przyjmuje wydruków.\rWznów drukarkę i włącz przyjmowanie zadań w "
                          "ustawieniach drukarek systemu (np. poleceniami cupsenable Biuro i cupsaccept Biuro) albo "
                          "wybierz inną drukarkę w menu „Plik” → „Ustawienia drukarki...”.")
        .arg(printer);
}

// A job sent to "Biuro" or its instance in each state: whether it went to
// the queue, and the one box the user reads, after the job or instead of it.
struct JobCase
{
    // As in the other tables, the name becomes the test suffix.
    const char* name;
    QueueCase queue;
    // Whether a job file must exist and execute must return true.
    bool sent;
    ui::MessageBox::Kind boxKind;
    QString box;   // the whole text, or its start for an error, "%1" the printer; empty: no box
};
NAMED_CASE_PRINTS_ITS_NAME(JobCase)

struct JobToAQueue : PrinterRun, ::testing::WithParamInterface<std::tuple<JobCase, PrinterCase>> {};

TEST_P(JobToAQueue, IsSentOrRefusedAndTheUserToldWhereItWaits)
{
    const auto& [c, p] = GetParam();
    putInState(*service, c.queue, p.printer);
    ReportSystem::setPrinterChoice(p.printer, 0);
    bool jobWrittenBeforeTheBox = false;
    // Each box records whether the job file already existed when the box was raised, and is
    // answered with its default button.
    boxes.respondWith([&](const ui::MessageBox::Request& r) {
        jobWrittenBeforeTheBox = QFile::exists(service->jobFile(1));
        return r.defaultButton;
    });
    EXPECT_EQ(rs.execute(), c.sent);
    // A job file exists exactly when the run reports success.
    EXPECT_EQ(QFile::exists(service->jobFile(1)), c.sent);
    expectAskedForTheQueue(*service, p);
    if (c.sent) {
        EXPECT_EQ(service->jobs, QStringList{p.printer});
        EXPECT_TRUE(pdfText(service->jobFile(1)).contains("Pozycja faktury"));
    }
    // The tables built their texts with arg("%1"), which leaves the placeholder in place; it is
    // filled with the printer only here.
    const QString box = QString(c.box).replace(QLatin1String("%1"), p.printer);
    // Ready and Printing expect no box, so their boxKind is never checked.
    if (box.isEmpty()) {
        EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
        return;
    }
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(boxes.last().kind, c.boxKind);
    // A notice after a sent job must match in full; a refusal is checked only by its start, since
    // more text may follow.
    if (c.sent) {
        EXPECT_EQ(boxes.last().text, box);
        EXPECT_TRUE(jobWrittenBeforeTheBox) << "the notice comes after the job";
        EXPECT_TRUE(rs.lastError().isEmpty()) << "the job went: no failure";
    } else {
        EXPECT_TRUE(boxes.last().text.startsWith(box)) << boxes.last().text.toStdString();
        EXPECT_EQ(pages, 0) << "refused before any page";
    }
}

using Kind = ui::MessageBox::Kind;

// Paused is the only state that is sent and still raises a box, a warning after the job. Refusing,
// missing and a stopped service get no job.
const JobCase kJobs[] = {
    {"Ready", {}, true, Kind::Information, {}},
    {"Printing", {.busy = true}, true, Kind::Information, {}},
    {"Paused", {.stopped = true}, true, Kind::Warning, heldText("%1")},
    {"Refusing", {.refusing = true}, false, Kind::Error, refusingText("%1")},
    {"PausedAndRefusing", {.stopped = true, .refusing = true}, false, Kind::Error, pausedRefusingText("%1")},
    {"Missing", {.listed = false}, false, Kind::Error,
     "Drukarka „%1”, wybrana w ustawieniach programu, nie jest już zainstalowana."},
    {"ServiceStopped", {.serviceRunning = false}, false, Kind::Error, "Usługa drukowania systemu (CUPS) nie działa."},
};

// 7 states × 2 printers give 14 tests.
INSTANTIATE_TEST_SUITE_P(Cases, JobToAQueue,
                         ::testing::Combine(::testing::ValuesIn(kJobs), ::testing::ValuesIn(kPrinters)),
                         CaseAndPrinterName<JobCase>);

// Printing from the preview sends the recorded pages the same way.
TEST_F(PrinterRun, PagesPrintedFromThePreviewToAPausedQueueAreSaidToWait)
{
    service->queues = {"Biuro"};
    service->stopped = {"Biuro"};
    ReportSystem::setPrinterChoice("Biuro", 0);
    rs.allowSetup = false;
    rs.defaultDest = Destination::Preview;
    // The single-shot timer defers the click until the preview's own event loop runs. Closing the
    // preview afterwards lets execute return.
    QObject::connect(&rs, &ReportSystem::previewOpened, [](ReportPreview* p) {
        QTimer::singleShot(0, p, [p] {
            p->btnDrukuj->click();
            p->close();
        });
    });
    ASSERT_TRUE(rs.execute());
    // The run's own printer gave the pages their size; the preview's job is the last.
    EXPECT_TRUE(pdfText(service->jobFile(int(service->jobs.size()))).contains("Pozycja faktury"));
    ASSERT_EQ(boxes.count(), 1);
    // One box only, the paused-queue notice for Biuro, raised by the preview's job.
    EXPECT_EQ(boxes.last().text, kHeld);
}

// ---- the options saved for an instance ----

// A job to "Biuro" or to an instance of it, with options saved for either
// (lpoptions -p Biuro/dwustronnie -o sides=...): what the job's printer sends
// beside its pages.
struct SavedOptionsCase
{
    const char* name;
    QString printer;
    // Keyed by "Biuro" or "Biuro/dwustronnie", as lpoptions would save them.
    QHash<QString, PrintOptions> saved;
    // Whether the queue Biuro can print on two sides.
    bool twoSidedQueue;
    // The duplex and copies the job's printer is set to, taken from the instance's sides and
    // copies.
    QPrinter::DuplexMode duplex;
    int copies;
    QStringList options;   // handed to the system's engine
};
NAMED_CASE_PRINTS_ITS_NAME(SavedOptionsCase)

struct JobToAnInstance : PrinterRun, ::testing::WithParamInterface<SavedOptionsCase> {};

TEST_P(JobToAnInstance, CarriesTheInstancesOwnOptionsAndTheProgramsPage)
{
    const SavedOptionsCase& c = GetParam();
    // Both the queue and its instance are listed, so either can be chosen.
    service->queues = {"Biuro", "Biuro/dwustronnie"};
    service->saved = c.saved;
    if (c.twoSidedQueue)
        service->twoSided = {"Biuro"};
    ReportSystem::setPrinterChoice(c.printer, 0);
    ASSERT_TRUE(rs.execute()) << rs.lastError().toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
    ASSERT_EQ(service->jobs, QStringList{c.printer});
    const SentJob& sent = service->sent.front();
    EXPECT_EQ(sent.duplex, c.duplex);
    EXPECT_EQ(sent.copies, c.copies);
    EXPECT_EQ(sent.options, c.options);
    // The page is the layout's, whatever size or turn the instance keeps.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {service->jobFile(1)});
    info.waitForFinished();
    const QString pdf = QString::fromUtf8(info.readAllStandardOutput());
    // 595 × 842 points with "(A4)", whatever media or orientation was saved.
    EXPECT_TRUE(pdf.contains(QRegularExpression("Page size: +595 x 842 pts \\(A4\\)"))) << pdf.toStdString();
    EXPECT_TRUE(pdfText(service->jobFile(1)).contains("Pozycja faktury"));
}

const QString kInstance = QStringLiteral("Biuro/dwustronnie");
// Name and value pairs as lpoptions stores them.
const PrintOptions kTwoSidedTwoUp{{"number-up", "2"}, {"sides", "two-sided-long-edge"}};

// Traced from the rows. A job to the queue sends none of the saved options. For the instance,
// sides becomes the duplex mode and copies the count, and only the other options stay in the list.
// Sides falls to none when the queue is one-sided. Options the queue saved too are not sent:
// number-up 4 and InputSlot give way, and number-up 2 goes. Media, page size, orientation and job
// name are dropped.
const SavedOptionsCase kSavedOptions[] = {
    {"QueueSendsNothingOfItsSavedOptions", "Biuro", {{"Biuro", kTwoSidedTwoUp}}, true, QPrinter::DuplexNone, 1, {}},
    {"QueueSendsNothingOfItsInstances", "Biuro", {{kInstance, kTwoSidedTwoUp}}, true, QPrinter::DuplexNone, 1, {}},
    {"InstanceTwoSidedTwoUp", kInstance, {{kInstance, kTwoSidedTwoUp}}, true, QPrinter::DuplexLongSide, 1,
     {"number-up", "2"}},
    {"InstanceShortEdgeAndCopies", kInstance,
     {{kInstance, {{"sides", "two-sided-short-edge"}, {"copies", "3"}, {"print-color-mode", "monochrome"}}}}, true,
     QPrinter::DuplexShortSide, 3, {"print-color-mode", "monochrome"}},
    {"InstanceOnAQueueWithOneSide", kInstance, {{kInstance, kTwoSidedTwoUp}}, false, QPrinter::DuplexNone, 1,
     {"number-up", "2"}},
    // What the queue has of its own it has for the queue too.
    {"InstanceSendsOnlyWhatDiffersFromItsQueue", kInstance,
     {{"Biuro", {{"number-up", "4"}, {"InputSlot", "Tray2"}}}, {kInstance, {{"number-up", "2"}}}}, true,
     QPrinter::DuplexNone, 1, {"number-up", "2"}},
    {"InstanceOfNothingOfItsOwn", kInstance, {{"Biuro", kTwoSidedTwoUp}}, true, QPrinter::DuplexNone, 1, {}},
    {"InstancesPageAndNameStayTheProgramsOwn", kInstance,
     {{kInstance,
       {{"media", "A5"}, {"PageSize", "A5"}, {"orientation-requested", "4"}, {"landscape", "true"},
        {"job-name", "kopia"}, {"number-up", "2"}}}},
     true, QPrinter::DuplexNone, 1, {"number-up", "2"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, JobToAnInstance, ::testing::ValuesIn(kSavedOptions), CaseTestName<SavedOptionsCase>);

// A printer whose engine would drop the instance's options gets no job: the
// user chose the instance for them.
TEST_F(PrinterRun, AnInstanceWhoseOptionsThePrinterWouldDropGetsNoJob)
{
    // Only the instance has saved options, and the engine is set to refuse any option handed to
    // it.
    service->queues = {"Biuro", "Biuro/dwustronnie"};
    service->saved = {{kInstance, kTwoSidedTwoUp}};
    service->enginesTakeOptions = false;
    ReportSystem::setPrinterChoice(kInstance, 0);
    EXPECT_FALSE(rs.execute());
    EXPECT_EQ(pages, 0);
    EXPECT_FALSE(QFile::exists(service->jobFile(1)));
    ASSERT_EQ(boxes.count(), 1);
    // The message names number-up=2 but not sides from the same saved set.
    EXPECT_EQ(boxes.last().text, "Nie można przekazać drukarce „Biuro/dwustronnie” ustawień zapisanych dla niej "
                                 "w systemie (number-up=2).\rWydruk nie został wysłany.");
    EXPECT_EQ(rs.lastError(), boxes.last().text);
}

// ---- by hand, on the machine's print service ----

// The job's attributes as the service keeps them: each name with its values
// as the service writes them ("two-sided-long-edge", "2", "none,none").
QMultiHash<QByteArray, QByteArray> jobAttributes(int id)
{
    QMultiHash<QByteArray, QByteArray> found;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // When the service gives no answer, the map comes back empty and each later expectation fails
    // on its own.
    if (!response)
        return found;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Only named attributes of the job group count; operation attributes in the response are
        // skipped.
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char value[1024];
        // ippAttributeString joins several values with commas, as in "none,none", and cuts the
        // text at the buffer's size.
        ippAttributeString(a, value, sizeof value);
        found.insert(ippGetName(a), value);
    }
    ippDelete(response);
    return found;
}

int lastJobOf(const QByteArray& queue)
{
    cups_job_t* jobs = nullptr;
    // All jobs of the queue, from any user and in any state, so a job that finished at once is
    // still found.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = std::max(last, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return last;
}

PrintOptions savedOptions(const QByteArray& queue, const QByteArray& instance)
{
    PrintOptions options;
    // A null instance asks for the queue itself; the options returned include those saved with
    // lpoptions.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    // An unknown destination gives no options.
    if (!dest)
        return options;
    for (int i = 0; i < dest->num_options; ++i)
        options.append({QByteArray(dest->options[i].name), QByteArray(dest->options[i].value)});
    cupsFreeDests(1, dest);
    return options;
}

// By hand, on a real CUPS instance made with lpoptions -p queue/instance -o
// ...: QWIL_REAL_INSTANCE names it ("Biuro/dwustronnie"). A two-page
// printout goes to it through the program's own print path; the job the
// service then holds carries each option of the instance's own once, two
// sides where the queue prints them, and the layout's A4.
TEST(JobToAnInstanceByHand, TheMachinesInstance)
{
    const QString name = qEnvironmentVariable("QWIL_REAL_INSTANCE");
    if (name.isEmpty())
        GTEST_SKIP() << "QWIL_REAL_INSTANCE names no instance";
    ASSERT_TRUE(name.contains(u'/')) << "not queue/instance";
    const QByteArray queue = queueOf(name).toUtf8();
    // Only the options the instance holds beyond its queue's saved ones are checked below; they
    // are printed for whoever runs it.
    const PrintOptions own = instanceOptions(savedOptions(queue, {}), savedOptions(queue, name.section(u'/', 1).toUtf8()));
    for (const auto& [option, value] : own)
        std::cout << "Opcja instancji: " << option.toStdString() << "=" << value.toStdString() << std::endl;
    ASSERT_FALSE(own.isEmpty()) << "the instance has no options of its own";

    // The highest job id before printing, so a new job can be told from older ones.
    const int before = lastJobOf(queue);
    MessageRecorder boxes;
    ReportSystem rs;
    rs.allowSetup = false;
    rs.defaultDest = Destination::Printer;
    rs.documentTitle = QStringLiteral("FV 1/2026");
    int page = 0;
    rs.onPrintPage = [&page](Canvas& c) {
        ++page;
        c.printXY(20, 20, QStringLiteral("Faktura VAT FV 1/2026 – strona %1 z 2").arg(page));
        c.printXY(20, 30, QStringLiteral("Zażółć gęślą jaźń"));
        // next(true) asks for another page after the first; the second page ends the run.
        return page < 2 ? PageResult::next(true) : PageResult::last();
    };
    ReportSystem::setPrinterChoice(name, 0);
    const bool sent = rs.execute();
    // Cleared before the assertion, since a failed ASSERT returns at once and would leave the
    // static choice set for later tests.
    ReportSystem::setPrinterChoice(QString(), -1);
    ASSERT_TRUE(sent) << rs.lastError().toStdString();
    const int job = lastJobOf(queue);
    ASSERT_GT(job, before) << "no job reached the queue";
    const auto attributes = jobAttributes(job);
    std::cout << "Zadanie: " << queue.toStdString() << "-" << job << std::endl;
    // Printed for the person running the test, to compare with the queue's own listing.
    for (const char* a : {"job-name", "media", "sides", "copies", "number-up", "orientation-requested"})
        for (const QByteArray& v : attributes.values(a))
            std::cout << "  " << a << " = " << v.toStdString() << std::endl;

    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    const QHash<QByteArray, QPrinter::DuplexMode> sides{{"one-sided", QPrinter::DuplexNone},
                                                        {"two-sided-long-edge", QPrinter::DuplexLongSide},
                                                        {"two-sided-short-edge", QPrinter::DuplexShortSide}};
    for (const auto& [option, value] : own) {
        const QByteArray key = option.toLower();
        if (key == "sides") {
            // An unknown sides value maps to DuplexNone through QHash's default value. When the
            // queue supports the mode, the value must reach the job; otherwise the job prints
            // one-sided.
            const bool twoSidedQueue = info.supportedDuplexModes().contains(sides.value(value));
            EXPECT_EQ(attributes.values("sides"), QList<QByteArray>{twoSidedQueue ? value : "one-sided"});
        } else if (key == "copies") {
            // Copies are checked only above one.
            if (value.toInt() > 1) {
                EXPECT_EQ(attributes.values("copies"), QList<QByteArray>{value});
            }
        } else if (key != "collate" && key != "media" && key != "pagesize" && key != "pageregion"
                   && key != "landscape" && key != "orientation-requested" && key != "job-name") {
            EXPECT_EQ(attributes.values(key), QList<QByteArray>{value}) << key.toStdString();
        }
    }
    // The page is the layout's A4 whatever the instance saved, and the job's name is the
    // document's title.
    EXPECT_EQ(attributes.values("media"), QList<QByteArray>{"A4"});
    EXPECT_EQ(attributes.values("job-name"), QList<QByteArray>{"FV 1/2026"});
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join(" | ").toStdString();
}

} // namespace

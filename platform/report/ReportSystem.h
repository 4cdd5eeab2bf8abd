#pragma once
// The run driver of the report canvas, one per window that prints. A run
// asks for the destination (preview, printer or PDF file), records every page
// through the bound handlers, runs the after-print handler, and only then
// plays the pages back: no data set stays open while the preview waits.
#include "platform/report/Canvas.h"
#include "platform/report/PrintService.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QPrinter;
class QWidget;

namespace report {

enum class Destination { Preview, Printer, File };

// What a page handler tells the driver after printing one page.
struct PageResult
{
    bool more = false;          // another page follows
    bool printedEntry = true;   // the page printed at least one entry
    static PageResult last() { return {false, true}; }
    static PageResult next(bool printedEntry) { return {true, printedEntry}; }
};

// Thrown by the driver or a handler to end a run with a Polish error box.
struct ReportError : std::runtime_error
{
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), message(text) {}
    QString message;
};

class ReportPreview;

class ReportSystem : public QObject
{
    Q_OBJECT
public:
    explicit ReportSystem(QObject* parent = nullptr);
    ~ReportSystem() override;

    // Window titles and status texts ("%p" is the page number).
    QString setupTitle = QStringLiteral("Ustawienia raportu");
    QString statusTitle = QStringLiteral("Status wydruku");
    QString previewTitle = QStringLiteral("Podgląd wydruku");
    QString statusCreating = QStringLiteral("Tworzenie strony %p");
    QString statusPrinting = QStringLiteral("Drukowanie strony %p");
    // The three window titles and the two status texts at once.
    void setTexts(const QString& setup, const QString& status, const QString& preview,
                  const QString& creating, const QString& printing)
    {
        setupTitle = setup;
        statusTitle = status;
        previewTitle = preview;
        statusCreating = creating;
        statusPrinting = printing;
    }

    // Destinations: with allowSetup the set-up dialog opens preset to
    // defaultDest; without it the pages go straight to defaultDest.
    Destination defaultDest = Destination::Preview;
    bool allowSetup = true;
    bool allowDestPrinter = true;
    bool allowDestFile = true;
    bool allowPrintFromPreview = true;
    bool previewMaximized = false;
    bool modalPreview = true;
    // The PDF file of the file destination: given by the caller when the run
    // has no set-up dialog, else what the set-up dialog or the PDF file
    // printer asked for.
    QString outputFileName;
    // The document's number or the report's title: the title of a PDF, the
    // name of a print job and the name proposed for a PDF file.
    QString documentTitle;
    // The orientation a run starts with (before-print may change it).
    Orientation defaultOrientation = Orientation::Portrait;

    // Events. A run calls onBeforePrint once, then either onPrint once (it
    // breaks pages itself with Canvas::newPage) or onPrintPage per page while
    // it asks for another, then onAfterPrint, also after a cancel, an abort
    // or an error.
    std::function<void(Canvas&)> onBeforePrint;
    std::function<PageResult(Canvas&)> onPrintPage;
    std::function<void(Canvas&)> onPrint;
    std::function<void(Canvas&)> onAfterPrint;
    // Removes every handler (a dispatcher binds afresh for each run).
    void clearEvents();
    bool hasPageHandler() const { return bool(onPrintPage) || bool(onPrint); }

    // Runs one report. True when it completed; false when the user cancelled
    // the set-up or aborted the run, or when it failed (the error box has
    // been shown). An exception from a handler reaches the caller after the
    // after-print handler ran.
    bool execute(QWidget* parent = nullptr);

    // What the last run recorded and where it went.
    const Recording& lastRecording() const { return m_last; }
    Destination lastDestination() const { return m_lastDest; }
    QString lastError() const { return m_lastError; }
    bool running() const { return m_running; }

    // The metrics laid out with (the real fonts unless a test says otherwise).
    void setMetrics(std::shared_ptr<TextMetrics> m) { m_metrics = std::move(m); }
    std::shared_ptr<TextMetrics> metrics() const { return m_metrics; }

    // The printer every report prints on: the settings' choice by name (the
    // index for older settings files), resolved among the printers of the
    // print service at each printout.
    static void setPrinterChoice(const QString& name, int index);
    // The print service (null for the system's); tests give a stand-in.
    static void setPrintService(std::shared_ptr<PrintService> service);
    static PrintService& printService();
    // The program's printer set-up, offered when the chosen printer is gone
    // or none can be found; true when the user chose one (and passed it to
    // setPrinterChoice).
    using PrinterSetup = std::function<bool(QWidget* parent)>;
    static void setPrinterSetup(PrinterSetup setup);
    // A printer given directly, before any choice (tests give a printer
    // writing a file); null means no printer. Unset, the choice holds.
    using PrinterProvider = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterProvider(PrinterProvider provider);

    // The folder a PDF file is proposed in: the one last written to.
    static void setPdfFolder(const QString& folder);
    static QString pdfFolder();
    // The PDF file proposed for this printout: its title in that folder.
    QString proposedPdfFile() const;

    // Documents printed one run after another: while a Series lives, a
    // paused queue is said to hold the jobs once, not after each of them.
    class Series
    {
    public:
        Series();
        ~Series();
        Series(const Series&) = delete;
        Series& operator=(const Series&) = delete;
    };

    // Plays a recording to the printer; false with the error box shown.
    bool printPages(const Recording& rec, QWidget* parent, int from = 0, int to = 0);

signals:
    // The preview of a run, just before it is shown (tests drive it).
    void previewOpened(report::ReportPreview* preview);

private:
    struct Output
    {
        PrinterTarget target;
        std::unique_ptr<QPrinter> printer;
        bool fromProvider = false;
    };
    static Output findPrinter();
    // Before any page: the reason there is no printer, the PDF file's name,
    // or a queue that refuses jobs. False when the printout cannot go on
    // (the box has been shown) or the user cancelled.
    bool readyToPrint(Output& out, QWidget* parent);
    bool sendToPrinter(Output& out, const Recording& rec, QWidget* parent, int from, int to);
    // Writes the pages to outputFileName; false with the error box shown.
    bool writePdfFile(const Recording& rec, QWidget* parent);
    bool fail(QWidget* parent, const QString& message);
    bool printOn(QPrinter& printer, const Recording& rec, QWidget* parent, int from, int to);
    // False, with the error box, when a page spilled to the temporary file could not be read back.
    bool pagesReadBack(const Recording& rec, QWidget* parent);

    std::shared_ptr<TextMetrics> m_metrics;
    Recording m_last;
    Destination m_lastDest = Destination::Preview;
    QString m_lastError;
    bool m_running = false;
};

} // namespace report

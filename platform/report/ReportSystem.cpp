/*
 * Drives a report run: handlers draw pages onto a Canvas, and the resulting Recording is then
 * played to a preview, a printer queue or a PDF file. Printer-wide settings live in function-local
 * statics shared by every ReportSystem: the provider, print service, printer choice, set-up
 * callback, PDF folder and held-queue notices. execute resolves the printer through findPrinter
 * and readyToPrint before recording any page, so the recorded pages use that printer's paper and
 * strips. It runs the after-print handler before sending. printPages replays an existing recording
 * through the same findPrinter, readyToPrint and sendToPrinter path.
 */
#include "platform/report/ReportSystem.h"

#include "platform/report/Playback.h"
#include "platform/report/ReportDialogs.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>

namespace report {

namespace {

// Shown when the printer provider returns no printer.
const QString kNoPrinter = QStringLiteral("Nie zainstalowano żadnej drukarki.\rWydruk nie jest możliwy.");

// Each accessor returns a static created on first use, so every ReportSystem instance sees the
// same setting.
ReportSystem::PrinterProvider& provider()
{
    static ReportSystem::PrinterProvider p;
    return p;
}

std::shared_ptr<PrintService>& service()
{
    static std::shared_ptr<PrintService> s;
    return s;
}

struct Choice
{
    QString name;
    // -1 until setPrinterChoice is called; resolvePrinter receives it alongside the name.
    int index = -1;
};

Choice& choice()
{
    static Choice c;
    return c;
}

ReportSystem::PrinterSetup& printerSetup()
{
    static ReportSystem::PrinterSetup s;
    return s;
}

// The queues said to hold jobs during the series of documents printing now.
struct HeldSaid
{
    // Number of Series objects alive; queues are remembered only while it is above zero.
    int series = 0;
    QSet<QString> queues;
};

HeldSaid& heldSaid()
{
    static HeldSaid h;
    return h;
}

QString& pdfFolderSetting()
{
    static QString folder;
    return folder;
}

// Calls the after-print handler once, whatever way the run leaves.
struct AfterPrint
{
    ReportSystem& rs;
    Canvas& canvas;
    bool done = false;
    // done is set before the handler is called, so a handler that throws is not called a second
    // time by the destructor.
    void run()
    {
        if (done)
            return;
        done = true;
        if (rs.onAfterPrint)
            rs.onAfterPrint(canvas);
    }
    ~AfterPrint()
    {
        if (!done) {
            done = true;
            // An exception from a destructor during unwinding would end the program, so the
            // handler's exception is swallowed here.
            try {
                if (rs.onAfterPrint)
                    rs.onAfterPrint(canvas);
            } catch (...) {
                // The run's own exception is on its way to the caller already.
            }
        }
    }
};

double mmPerUnit(QPageLayout::Unit u)
{
    switch (u) {
    case QPageLayout::Millimeter: return 1.0;
    case QPageLayout::Point: return 25.4 / 72;
    case QPageLayout::Inch: return 25.4;
    case QPageLayout::Pica: return 25.4 / 6;
    case QPageLayout::Didot: return 0.376;
    case QPageLayout::Cicero: return 4.512;
    }
    return 1.0;
}

} // namespace

ReportSystem::ReportSystem(QObject* parent) : QObject(parent), m_metrics(realMetrics()) {}
ReportSystem::~ReportSystem() = default;

void ReportSystem::clearEvents()
{
    onBeforePrint = nullptr;
    onPrintPage = nullptr;
    onPrint = nullptr;
    onAfterPrint = nullptr;
}

void ReportSystem::setPrinterProvider(PrinterProvider p) { provider() = std::move(p); }
void ReportSystem::setPrintService(std::shared_ptr<PrintService> s) { service() = std::move(s); }
// Falls back to the system service whenever none has been set or it was reset to null.
PrintService& ReportSystem::printService() { return service() ? *service() : *systemPrintService(); }
void ReportSystem::setPrinterChoice(const QString& name, int index) { choice() = {name, index}; }

void ReportSystem::setPrinterSetup(PrinterSetup s) { printerSetup() = std::move(s); }
void ReportSystem::setPdfFolder(const QString& folder) { pdfFolderSetting() = folder; }

QString ReportSystem::pdfFolder()
{
    // An explicit folder wins; otherwise the documents folder if it exists, else the home folder.
    if (!pdfFolderSetting().isEmpty())
        return pdfFolderSetting();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

QString ReportSystem::proposedPdfFile() const
{
    return QDir(pdfFolder()).filePath(safeFileName(documentTitle) + QStringLiteral(".pdf"));
}

ReportSystem::Output ReportSystem::findPrinter()
{
    Output out;
    // A provider overrides the choice. fromProvider later skips the queue-state check, the
    // held-job notice and the set-up offer, because that printer does not come from the print
    // service.
    if (provider()) {
        out.fromProvider = true;
        out.printer = provider()();
        if (out.printer)
            out.target = {PrinterTarget::Queue, out.printer->printerName(), {}};
        else
            out.target.error = kNoPrinter;
        return out;
    }
    out.target = resolvePrinter(printService(), choice().name, choice().index);
    if (out.target.kind == PrinterTarget::Queue) {
        QString error;
        // A queue that resolves but cannot be opened becomes None, carrying the service's error,
        // so readyToPrint reports it.
        out.printer = printService().printer(out.target.name, &error);
        if (!out.printer)
            out.target = {PrinterTarget::None, {}, error};
    }
    return out;
}

bool ReportSystem::readyToPrint(Output& out, QWidget* parent)
{
    switch (out.target.kind) {
    case PrinterTarget::None:
        if (out.fromProvider || !printerSetup())
            return fail(parent, out.target.error);
        // Said once, with the set-up offered; a printer chosen there takes the job.
        m_lastError = out.target.error;
        if (!ui::MessageBox::askYesNo(out.target.error + QStringLiteral("\r\rCzy wybrać drukarkę teraz?"),
                                      QString(), parent)
            || !printerSetup()(parent))
            return false;
        // The printer is looked up again after set-up; a second None fails at once, so the
        // recursion below never asks twice.
        out = findPrinter();
        if (out.target.kind == PrinterTarget::None)
            return fail(parent, out.target.error);
        m_lastError.clear();
        return readyToPrint(out, parent);
    case PrinterTarget::PdfFile: {
        PdfFileDialog dialog(proposedPdfFile(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        outputFileName = dialog.fileName();
        // The folder written to becomes the next proposal.
        setPdfFolder(QFileInfo(outputFileName).absolutePath());
        return true;
    }
    case PrinterTarget::Queue:
        if (!out.fromProvider) {
            const QueueState state = printService().queueState(out.target.name);
            if (!state.accepting)
                return fail(parent, refusingQueueText(out.target.name, state));
        }
        return true;
    }
    return false;
}

bool ReportSystem::sendToPrinter(Output& out, const Recording& rec, QWidget* parent, int from, int to)
{
    const bool sent = out.target.kind == PrinterTarget::PdfFile ? writePdfFile(rec, parent)
                                                                   : printOn(*out.printer, rec, parent, from, to);
    // The read-back check runs only after a successful send, so a single error box is shown.
    if (!sent || !pagesReadBack(rec, parent))
        return false;
    // A stopped queue takes the job without a word and keeps it: the user
    // would wait at the printer for nothing.
    if (out.target.kind == PrinterTarget::Queue && !out.fromProvider) {
        const QString notice = heldJobNotice(out.target.name, printService().queueState(out.target.name));
        HeldSaid& said = heldSaid();
        // Outside a Series nothing is remembered, so each printout on a paused queue warns again;
        // inside one, each queue warns once.
        if (!notice.isEmpty() && !said.queues.contains(out.target.name)) {
            if (said.series > 0)
                said.queues.insert(out.target.name);
            ui::MessageBox::warning(notice, ui::MessageBox::Button::Ok, QString(), parent);
        }
    }
    return true;
}

ReportSystem::Series::Series() { ++heldSaid().series; }

ReportSystem::Series::~Series()
{
    // Series may nest; the remembered queues are cleared only when the outermost one ends.
    if (--heldSaid().series == 0)
        heldSaid().queues.clear();
}

bool ReportSystem::writePdfFile(const Recording& rec, QWidget* parent)
{
    QString error;
    // fail always returns false, so this is false exactly when writing failed, and then the box
    // has been shown.
    return writePdf(rec, outputFileName, *m_metrics, &error, documentTitle) || fail(parent, error);
}

bool ReportSystem::fail(QWidget* parent, const QString& message)
{
    m_lastError = message;
    ui::MessageBox::error(message, ui::MessageBox::Button::Ok, QString(), parent);
    return false;
}

bool ReportSystem::printPages(const Recording& rec, QWidget* parent, int from, int to)
{
    Output out = findPrinter();
    return readyToPrint(out, parent) && sendToPrinter(out, rec, parent, from, to);
}

bool ReportSystem::printOn(QPrinter& printer, const Recording& rec, QWidget* parent, int from, int to)
{
    ReportStatusWindow status(statusTitle, parent);
    status.show();
    // from 0 means the whole recording, so the first page shown is 1.
    status.setStatus(QString(statusPrinting).replace(QLatin1String("%p"), QString::number(std::max(from, 1))));
    printer.setDocName(documentTitle.isEmpty() ? QStringLiteral("QWIL") : documentTitle);
    QString error;
    const bool ok = printRecording(rec, printer, *m_metrics, &error, from, to);
    status.hide();
    return ok || fail(parent, error);
}

// A page that could not be read back from the spill file printed empty: the
// printout is incomplete, whichever way it was sent.
bool ReportSystem::pagesReadBack(const Recording& rec, QWidget* parent)
{
    if (!rec.pages.readFailed())
        return true;
    return fail(parent, QStringLiteral("Nie można odczytać stron wydruku z pliku tymczasowego.\rWydruk jest niepełny."));
}

bool ReportSystem::execute(QWidget* parent)
{
    // Refuses a nested run. Reset puts m_running back on every exit, including an exception from a
    // handler.
    if (m_running)
        return false;
    m_running = true;
    struct Reset { bool& b; ~Reset() { b = false; } } reset{m_running};
    // Cleared up front so a cancelled or failed run leaves no earlier recording or error behind.
    m_last = Recording{};
    m_lastError.clear();

    Canvas canvas(m_metrics);
    canvas.setSpillAfter(kSpillAfterOps);
    // Declared after canvas, so its destructor still sees a live canvas when it calls the handler
    // during unwinding.
    AfterPrint after{*this, canvas};

    Destination dest = defaultDest;
    if (allowSetup) {
        ReportSetupDialog setup(*this, parent);
        if (setup.exec() != QDialog::Accepted) {
            after.run();
            return false;
        }
        dest = setup.destination();
        if (dest == Destination::File) {
            outputFileName = setup.fileName();
            setPdfFolder(QFileInfo(outputFileName).absolutePath());
        }
    }
    m_lastDest = dest;

    // One layout for every output: the page and strips of the printer, A4 without one.
    Output out = findPrinter();
    if (dest == Destination::Printer && !readyToPrint(out, parent)) {
        after.run();
        return false;
    }
    if (const QPrinter* printer = out.printer.get()) {
        const QPageLayout pl = printer->pageLayout();
        QSizeF size = pl.pageSize().size(QPageSize::Millimeter);
        // A landscape-reported page is turned to portrait size (297×210 becomes 210×297);
        // orientation is set separately from defaultOrientation.
        if (size.width() > size.height())
            size.transpose();
        canvas.setPaperSize(size);
        canvas.setUnprintable(pl.minimumMargins() * mmPerUnit(pl.units()));
    }
    // Without the set-up dialog, the file name must come from the caller.
    if (dest == Destination::File && outputFileName.isEmpty()) {
        after.run();
        return fail(parent, QStringLiteral("Nie podano nazwy pliku wydruku."));
    }

    canvas.setOrientation(defaultOrientation);
    ReportStatusWindow status(statusTitle, parent);
    status.show();
    // Every page start shows its number and notices the abort button, also
    // inside a single print call that breaks its pages itself.
    struct Aborted {};
    // Throwing out of the status callback unwinds through a handler mid-page; it is caught below
    // as an abort.
    canvas.onStatus = [&status](const QString& s) {
        status.setStatus(s);
        if (status.aborted())
            throw Aborted{};
    };
    QString error;
    bool aborted = false;
    try {
    // Already the first status notices an abort, so it is inside the try.
    canvas.setStatusFormat(statusCreating);
    if (onBeforePrint)
        onBeforePrint(canvas);
    if (!canvas.hasPrintableArea()) {
        error = QStringLiteral("Marginesy wydruku nie zostawiają miejsca na stronie.\rZmień marginesy w ustawieniach programu.");
    } else if (!hasPageHandler()) {
        error = QStringLiteral("Ten wydruk nie ma treści.");
    } else {
        canvas.beginPage();
        if (onPrint) {
            onPrint(canvas);
            aborted = status.aborted();
        } else {
            for (;;) {
                const PageResult r = onPrintPage(canvas);
                // The abort is checked before more, so an abort on the last page still counts as
                // an abort.
                if (status.aborted()) {
                    aborted = true;
                    break;
                }
                if (!r.more)
                    break;
                // A page that printed nothing would be repeated forever, so the loop stops and
                // reports the page number.
                if (!r.printedEntry) {
                    error = QStringLiteral("Na stronie %1 nie zmieściła się żadna pozycja wydruku.\r"
                                           "Zmniejsz marginesy wydruku.").arg(canvas.currentPage());
                    break;
                }
                canvas.newPage();
            }
        }
    }
    } catch (const ReportError& e) {
        error = e.message;
    } catch (const Aborted&) {
        aborted = true;
    }
    // Runs before any playback, so the handler's work is finished while the preview waits.
    after.run();
    status.hide();
    // The callback captures status, which is destroyed on return.
    canvas.onStatus = nullptr;
    if (aborted)
        return false;
    if (!error.isEmpty())
        return fail(parent, error);

    m_last = canvas.takeRecording();
    switch (dest) {
    case Destination::Preview: {
        ReportPreview preview(*this, m_last, parent);
        // Emitted before exec so connected slots can drive the modal preview.
        emit previewOpened(&preview);
        if (previewMaximized)
            preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        preview.setModal(modalPreview);
        preview.exec();
        return true;
    }
    case Destination::Printer:
        // 0, 0 sends every recorded page.
        return sendToPrinter(out, m_last, parent, 0, 0);
    case Destination::File:
        return writePdfFile(m_last, parent) && pagesReadBack(m_last, parent);
    }
    return false;
}

} // namespace report

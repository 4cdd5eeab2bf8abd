#pragma once
// The printers of the system as the report system sees them, and the choice
// of the settings resolved among them. The PDF file is a printer like the
// others: chosen by its own name, it asks for a file at each printout.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class QPrinter;

namespace report {

// A queue as the print service reports it at the moment of asking.
struct QueueState
{
    enum Kind { Idle, Printing, Stopped, Missing, Unknown };
    Kind kind = Unknown;
    // False only when the queue is known to refuse new jobs.
    bool accepting = true;
};

// What the print service answers when asked for one destination: a queue,
// or an instance of one (the queue with options of its own, which has no
// state of its own).
struct QueueAnswer
{
    enum Answer { Found, NotFound, NoAnswer };
    Answer answer = NoAnswer;
    // The queue's attributes in the service's words: "printer-state" 3 idle,
    // 4 processing, 5 stopped; "printer-is-accepting-jobs" "true" or "false".
    QByteArray printerState;
    QByteArray acceptingJobs;
};

// Options as the print service keeps them for a destination, name and value
// in its own words ("sides", "two-sided-long-edge"), in its order.
using PrintOptions = QList<std::pair<QByteArray, QByteArray>>;

class PrintService
{
public:
    virtual ~PrintService() = default;
    // Queues, and their instances as "queue/instance".
    virtual QStringList printerNames() const = 0;
    // Empty when the system has no default printer.
    virtual QString defaultPrinterName() const = 0;
    // False only when the print service is known to be stopped.
    virtual bool running() const = 0;
    // The state of a queue or of an instance (its queue's); Unknown when the
    // service cannot be asked.
    QueueState queueState(const QString& name) const;
    // A printer on the queue, or on the instance with the instance's own
    // options on it; null, with why in *error, when there is none or it
    // cannot carry the instance's options.
    std::unique_ptr<QPrinter> printer(const QString& name, QString* error = nullptr) const;

protected:
    // The service asked for a queue, with the instance's name when there is one.
    virtual QueueAnswer askQueue(const QByteArray& queue, const QByteArray& instance) const = 0;
    // A printer on the queue or instance as the system makes it; null when
    // there is no such one.
    virtual std::unique_ptr<QPrinter> queuePrinter(const QString& name) const = 0;
    // The options the service keeps for the queue (instance empty) or for one
    // of its instances; none when it does not know the destination.
    virtual std::optional<PrintOptions> askOptions(const QByteArray& queue, const QByteArray& instance) const = 0;
};

// What a job to an instance carries beyond what its queue gets: the options
// the instance has and the queue has not, or has otherwise, without the
// queue's description the service lists among them (its state, make, URI).
PrintOptions instanceOptions(const PrintOptions& queue, const PrintOptions& instance);

// Puts the options on a printer before its first page: those the printer
// has a setting for through it, the rest handed to the system's print
// engine for the job. Page size and orientation stay the program's. False,
// with the options left out ("number-up=2"), when the printer would send the
// job without some.
bool applyPrintOptions(QPrinter& printer, const PrintOptions& options, QStringList* leftOut);

// The print engine property under which Qt's CUPS print engine takes
// options for the job, a flat list: name, value, name, value... Qt calls it
// PPK_CupsOptions in a header it keeps to itself; its own print dialog hands
// the engine the options chosen there through it. The engine sends them after
// its own (media, copies, sides), and gives the list back when asked; any
// other engine ignores the property and gives nothing back.
constexpr int kJobOptionsProperty = 0xfe00;

// The queue of a printer name: "Biuro" of "Biuro/dwustronnie" and of "Biuro".
QString queueOf(const QString& name);

// The printers of the machine: Qt's list of queues, their states from the
// print service (CUPS) itself.
std::shared_ptr<PrintService> systemPrintService();

// The name of the PDF file printer. Print queues have no spaces in their
// names, so no queue can be mistaken for it.
QString pdfPrinterName();

// Where the user chooses the printer, as the messages name it.
QString printerSetupMenu();

// What the printer set-up shows of a printer: a queue's state ("Gotowa.",
// "Wstrzymana ...") with the system's default printer marked, or what the
// PDF file printer does.
QString printerStateText(const PrintService& service, const QString& name);

// Said after a job went to a queue that holds it: the queue is stopped, the
// job waits in it. Empty when the queue prints.
QString heldJobNotice(const QString& name, const QueueState& state);

// How to let the queue of a printer that refuses jobs take them again, with
// the commands for its queue: one that also is paused is resumed too, or it
// would only hold them. The printer set-up's state and the message of a
// refused job both say it.
QString acceptingHint(const QString& name, const QueueState& state);

// Said when a job is refused because the queue accepts none; it names the
// commands that let the queue take jobs again and print them.
QString refusingQueueText(const QString& name, const QueueState& state);

// Where the pages of a printout go when they go "to the printer".
struct PrinterTarget
{
    enum Kind { Queue, PdfFile, None };
    Kind kind = None;
    QString name;    // the queue
    QString error;   // why there is none, in Polish
};

// The printer of the settings among those there are now: by its name when
// the settings have one (the PDF file printer included); an older settings
// file has only the index, which counts the queues only. Without a usable
// choice: the system's default printer, else the first one.
PrinterTarget resolvePrinter(const PrintService& service, const QString& chosenName, int chosenIndex);

// The index kept beside the name for older settings files: the position
// among the queues, the PDF file printer after them; -1 when not listed.
int printerIndex(const QStringList& queues, const QString& name);

// A title made fit for a file name: no path separators, no characters other
// systems refuse, no spaces; "wydruk" when nothing is left.
QString safeFileName(const QString& title);

} // namespace report

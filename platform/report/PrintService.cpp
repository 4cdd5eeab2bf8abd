/*
 * Talks to the CUPS scheduler through PrintService, whose protected hooks queuePrinter, askQueue
 * and askOptions are answered here by SystemPrintService from QPrinterInfo and libcups. Printers
 * are named "queue" or "queue/instance". queueState() and printer() split that name, ask the
 * service about the queue, and for an instance carry only the options that differ from the queue's
 * onto the QPrinter through its engine's job-options property. The free functions choose the
 * target a job goes to and turn queue states and failures into the Polish texts the user sees. The
 * PDF pseudo-printer has its own name and never reaches the service.
 */
#include "platform/report/PrintService.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cups/cups.h>

namespace report {

namespace {

class SystemPrintService : public PrintService
{
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
    bool running() const override
    {
        // The scheduler's own address, a local socket as a rule: nobody
        // listening there means no service.
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
        if (!http)
            return false;
        httpClose(http);
        return true;
    }

protected:
    std::unique_ptr<QPrinter> queuePrinter(const QString& name) const override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (info.isNull())
            return nullptr;
        // HighResolution gives the printer its own resolution, which printRecording draws at.
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // The queue's attributes with the user's saved options over them, as
    // lp reads them for a job: the instance's from the lpoptions files.
    std::optional<PrintOptions> askOptions(const QByteArray& queue, const QByteArray& instance) const override
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData());
        if (!dest)
            return std::nullopt;
        PrintOptions options;
        for (int i = 0; i < dest->num_options; ++i)
            options.append({QByteArray(dest->options[i].name), QByteArray(dest->options[i].value)});
        // The option strings belong to dest, so they are copied into QByteArrays before it is
        // freed.
        cupsFreeDests(1, dest);
        return options;
    }
    QueueAnswer askQueue(const QByteArray& queue, const QByteArray& instance) const override
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData());
        // cupsLastError tells a queue the scheduler does not know (NotFound) apart from no usable
        // answer at all (NoAnswer).
        if (!dest)
            return {cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? QueueAnswer::NotFound : QueueAnswer::NoAnswer,
                    {}, {}};
        const auto option = [dest](const char* name) {
            return QByteArray(cupsGetOption(name, dest->num_options, dest->options));
        };
        // cupsGetOption yields null for a missing attribute, which becomes an empty QByteArray. An
        // empty state then reads as 0 and ends up as Unknown below.
        QueueAnswer found{QueueAnswer::Found, option("printer-state"), option("printer-is-accepting-jobs")};
        cupsFreeDests(1, dest);
        return found;
    }
};

PrinterTarget queueTarget(const QString& name) { return {PrinterTarget::Queue, name, {}}; }
PrinterTarget none(const QString& error) { return {PrinterTarget::None, {}, error}; }

} // namespace

QueueState PrintService::queueState(const QString& name) const
{
    // Listed as "queue/instance"; the service knows the queue by its own name.
    const qsizetype slash = name.indexOf(u'/');
    // "office/draft" gives queue "office" and instance "draft"; plain "office" gives an empty
    // instance, which askQueue passes on as null.
    const QByteArray queue = queueOf(name).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : name.mid(slash + 1).toUtf8();
    const QueueAnswer answer = askQueue(queue, instance);
    // Without a scheduler the library says "not found" of every queue.
    if (answer.answer != QueueAnswer::Found)
        return {answer.answer == QueueAnswer::NotFound && running() ? QueueState::Missing : QueueState::Unknown,
                true};
    // The service finds any instance of a queue it has, one removed since
    // the list was made too.
    if (slash >= 0 && !printerNames().contains(name))
        return {QueueState::Missing, true};
    QueueState s;
    switch (answer.printerState.toInt()) {
    case IPP_PSTATE_IDLE: s.kind = QueueState::Idle; break;
    case IPP_PSTATE_PROCESSING: s.kind = QueueState::Printing; break;
    case IPP_PSTATE_STOPPED: s.kind = QueueState::Stopped; break;
    default: s.kind = QueueState::Unknown; break;
    }
    // Only the literal "false" counts as refusing, so a missing attribute leaves the queue
    // accepting.
    s.accepting = answer.acceptingJobs != "false";
    return s;
}

// section() returns the whole name when there is no slash.
QString queueOf(const QString& name) { return name.section(u'/', 0, 0); }

std::unique_ptr<QPrinter> PrintService::printer(const QString& name, QString* error) const
{
    std::unique_ptr<QPrinter> p = queuePrinter(name);
    if (!p) {
        if (error)
            *error = QStringLiteral("Drukarka „%1” nie jest dostępna.").arg(name);
        return nullptr;
    }
    // The system's printer on an instance is its queue's: the instance's
    // options would stay behind.
    const qsizetype slash = name.indexOf(u'/');
    if (slash < 0)
        return p;
    const QByteArray queue = queueOf(name).toUtf8();
    // Both sets are needed: an instance option whose value equals the queue's is already in the
    // printer and is dropped.
    const std::optional<PrintOptions> own = askOptions(queue, {});
    const std::optional<PrintOptions> instance = askOptions(queue, name.mid(slash + 1).toUtf8());
    // A failed lookup stops the job rather than printing without the instance's settings.
    if (!own || !instance) {
        if (error)
            *error = QStringLiteral("Nie udało się odczytać ustawień drukarki „%1” z usługi drukowania.\r"
                                    "Wydruk nie został wysłany.")
                         .arg(name);
        return nullptr;
    }
    QStringList leftOut;
    if (!applyPrintOptions(*p, instanceOptions(*own, *instance), &leftOut)) {
        if (error)
            *error = QStringLiteral("Nie można przekazać drukarce „%1” ustawień zapisanych dla niej w systemie (%2).\r"
                                    "Wydruk nie został wysłany.")
                         .arg(name, leftOut.join(QStringLiteral(", ")));
        return nullptr;
    }
    return p;
}

namespace {

QByteArray lower(const QByteArray& s) { return s.toLower(); }

// What the service lists of the queue itself beside the options: never
// options of a job.
bool describesTheQueue(const QByteArray& name)
{
    static const QByteArrayList names{
        "auth-info-required", "device-uri",         "printer-commands",          "printer-info",
        "printer-is-accepting-jobs", "printer-is-shared", "printer-is-temporary", "printer-location",
        "printer-make-and-model", "printer-state",  "printer-state-change-time", "printer-state-reasons",
        "printer-type",       "printer-uri-supported"};
    // Attributes starting with "marker-" are treated as describing the queue, along with the fixed
    // names above.
    return name.startsWith("marker-") || names.contains(name);
}

// The page is the program's, from the layout; the job's name is the
// document's. The system's engine sends these itself, and a job with an
// attribute twice is malformed.
bool programsOwn(const QByteArray& name)
{
    static const QByteArrayList names{"media", "pagesize", "pageregion", "landscape", "orientation-requested",
                                      "job-name"};
    return names.contains(name);
}

} // namespace

// Names are compared case-insensitively, values exactly. With queue sides=one-sided and copies=1,
// an instance with sides=one-sided and copies=2 keeps only copies=2. Queue-describing attributes
// are never kept.
PrintOptions instanceOptions(const PrintOptions& queue, const PrintOptions& instance)
{
    PrintOptions own;
    for (const auto& [name, value] : instance) {
        const QByteArray key = lower(name);
        if (describesTheQueue(key))
            continue;
        const auto same = std::find_if(queue.begin(), queue.end(), [&](const auto& o) {
            return lower(o.first) == key && o.second == value;
        });
        if (same == queue.end())
            own.append({name, value});
    }
    return own;
}

bool applyPrintOptions(QPrinter& printer, const PrintOptions& options, QStringList* leftOut)
{
    QStringList rest;
    for (const auto& [name, value] : options) {
        const QByteArray key = lower(name);
        // An unknown value, or one the queue cannot print, leaves the duplex setting unchanged.
        if (key == "sides") {
            // A queue that cannot print on both sides keeps one side.
            if (value == "one-sided")
                printer.setDuplex(QPrinter::DuplexNone);
            else if (value == "two-sided-long-edge")
                printer.setDuplex(QPrinter::DuplexLongSide);
            else if (value == "two-sided-short-edge")
                printer.setDuplex(QPrinter::DuplexShortSide);
        } else if (key == "copies") {
            bool ok = false;
            const int n = value.toInt(&ok);
            // A value that is not a number, or is below 1, leaves the copy count unchanged.
            if (ok && n >= 1)
                printer.setCopyCount(n);
        } else if (key == "collate") {
            // Any value other than "true", in any case, turns collation off.
            printer.setCollateCopies(lower(value) == "true");
        } else if (!programsOwn(key)) {
            // rest alternates name and value, e.g. {"ColorModel", "Gray"}, the form the
            // job-options property takes.
            rest << QString::fromUtf8(name) << QString::fromUtf8(value);
        }
    }
    if (rest.isEmpty())
        return true;
    QPrintEngine* engine = printer.printEngine();
    const auto property = QPrintEngine::PrintEnginePropertyKey(kJobOptionsProperty);
    // The new pairs are appended after options the engine already holds rather than replacing
    // them.
    const QStringList all = engine->property(property).toStringList() + rest;
    engine->setProperty(property, all);
    // Reading the property back shows whether the engine took it. If not, the options are reported
    // as name=value pairs and the caller refuses the job.
    if (engine->property(property).toStringList() == all)
        return true;
    if (leftOut)
        for (qsizetype i = 0; i + 1 < rest.size(); i += 2)
            *leftOut << rest[i] + u'=' + rest[i + 1];
    return false;
}

std::shared_ptr<PrintService> systemPrintService()
{
    static const auto service = std::make_shared<SystemPrintService>();
    return service;
}

QString pdfPrinterName() { return QStringLiteral("Drukuj do pliku (PDF)"); }

QString printerSetupMenu() { return QStringLiteral("menu „Plik” → „Ustawienia drukarki...”"); }

// Order of choice: the PDF pseudo-printer, then a listed name the settings chose, then the index,
// then the system default, then the first queue.
PrinterTarget resolvePrinter(const PrintService& service, const QString& chosenName, int chosenIndex)
{
    if (chosenName == pdfPrinterName())
        return {PrinterTarget::PdfFile, chosenName, {}};
    const QStringList names = service.printerNames();
    // running() is asked only when no queue is listed, to tell a stopped service from a system
    // without printers.
    if (names.isEmpty() && !service.running())
        return none(QStringLiteral("Usługa drukowania systemu (CUPS) nie działa.\r"
                                   "Uruchom ją albo wybierz „%1” w %2.")
                        .arg(pdfPrinterName(), printerSetupMenu()));
    // A chosen name that is no longer installed is an error, with no fallback to another queue.
    if (!chosenName.isEmpty()) {
        if (names.contains(chosenName))
            return queueTarget(chosenName);
        return none(QStringLiteral("Drukarka „%1”, wybrana w ustawieniach programu, nie jest już "
                                   "zainstalowana.\rWybierz drukarkę w %2.")
                        .arg(chosenName, printerSetupMenu()));
    }
    // The index is used only when no name was chosen, and only within the current list.
    if (chosenIndex >= 0 && chosenIndex < names.size())
        return queueTarget(names.at(chosenIndex));
    const QString def = service.defaultPrinterName();
    if (!def.isEmpty() && names.contains(def))
        return queueTarget(def);
    if (!names.isEmpty())
        return queueTarget(names.front());
    return none(QStringLiteral("Nie zainstalowano żadnej drukarki.\rWydruk nie jest możliwy.\r"
                               "Do pliku PDF można drukować po wybraniu „%1” w %2.")
                    .arg(pdfPrinterName(), printerSetupMenu()));
}

QString printerStateText(const PrintService& service, const QString& name)
{
    if (name == pdfPrinterName())
        return QStringLiteral("Każdy wydruk zapisywany do pliku PDF, o którego nazwę program zapyta.");
    if (!service.running())
        return QStringLiteral("Usługa drukowania nie działa.");
    const QueueState state = service.queueState(name);
    QString text;
    switch (state.kind) {
    case QueueState::Missing: return QStringLiteral("Tej drukarki nie ma już w systemie.");
    case QueueState::Idle: text = QStringLiteral("Gotowa"); break;
    case QueueState::Printing: text = QStringLiteral("Drukuje"); break;
    case QueueState::Stopped: text = QStringLiteral("Wstrzymana"); break;
    case QueueState::Unknown: text = QStringLiteral("Stan nieznany"); break;
    }
    // Refusing jobs replaces the state word, except that a stopped queue keeps "Wstrzymana" in
    // front.
    if (!state.accepting)
        text = state.kind == QueueState::Stopped ? QStringLiteral("Wstrzymana i nie przyjmuje wydruków")
                                                 : QStringLiteral("Nie przyjmuje wydruków");
    if (name == service.defaultPrinterName())
        text += QStringLiteral(" (drukarka domyślna systemu)");
    text += QLatin1Char('.');
    // A stopped queue that still accepts jobs gets "Wstrzymana." followed by the note that jobs
    // wait in its queue.
    if (!state.accepting)
        text += QLatin1Char(' ') + acceptingHint(name, state) + QLatin1Char('.');
    else if (state.kind == QueueState::Stopped)
        text += QStringLiteral(" Wydruki będą czekać w jej kolejce, dopóki nie zostanie wznowiona.");
    return text;
}

QString heldJobNotice(const QString& name, const QueueState& state)
{
    // Only a stopped queue holds a job, so any other state gives an empty notice.
    if (state.kind != QueueState::Stopped)
        return {};
    return QStringLiteral("Drukarka „%1” jest wstrzymana: wydruk czeka w jej kolejce i zostanie wydrukowany "
                          "dopiero po jej wznowieniu.\r"
                          "Wznów drukarkę w ustawieniach drukarek systemu (np. poleceniem cupsenable %2).")
        .arg(name, queueOf(name));
}

QString acceptingHint(const QString& name, const QueueState& state)
{
    // A paused queue that takes jobs again still holds them.
    if (state.kind == QueueState::Stopped)
        return QStringLiteral("Wznów drukarkę i włącz przyjmowanie zadań w ustawieniach drukarek systemu "
                              "(np. poleceniami cupsenable %1 i cupsaccept %1)")
            .arg(queueOf(name));
    return QStringLiteral("Włącz przyjmowanie zadań w ustawieniach drukarek systemu (np. poleceniem cupsaccept %1)")
        .arg(queueOf(name));
}

QString refusingQueueText(const QString& name, const QueueState& state)
{
    return QStringLiteral("Drukarka „%1” nie przyjmuje wydruków.\r%2 albo wybierz inną drukarkę w %3.")
        .arg(name, acceptingHint(name, state), printerSetupMenu());
}

int printerIndex(const QStringList& queues, const QString& name)
{
    // The PDF pseudo-printer sits just after the queues, at index size(); an unlisted name gives
    // -1.
    if (name == pdfPrinterName())
        return int(queues.size());
    return int(queues.indexOf(name));
}

QString safeFileName(const QString& title)
{
    // Matches runs of path separators, characters that are reserved in file names, whitespace and
    // control characters. Each run becomes one underscore.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s\\x00-\\x1f]+"));
    static const QRegularExpression runs(QStringLiteral("_{2,}"));
    QString s = title;
    s.replace(unsafe, QStringLiteral("_"));
    // This also collapses underscore runs that were in the title itself.
    s.replace(runs, QStringLiteral("_"));
    // No hidden file, no name ending in a dot or an underscore.
    while (!s.isEmpty() && (s.front() == u'.' || s.front() == u'_'))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == u'.' || s.back() == u'_'))
        s.chop(1);
    // " .Zestaw? " becomes "_.Zestaw_", then "Zestaw" after trimming both ends. A title with
    // nothing left becomes "wydruk", and the result is cut to 120 UTF-16 units.
    return s.isEmpty() ? QStringLiteral("wydruk") : s.left(120);
}

} // namespace report

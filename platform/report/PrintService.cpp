#include "platform/report/PrintService.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>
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
    QueueState queueState(const QString& name) const override
    {
        const QByteArray queue = name.toUtf8();
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
        // Without a scheduler the library says "not found" of every queue.
        if (!dest)
            return {cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND && running() ? QueueState::Missing
                                                                                : QueueState::Unknown,
                    true};
        QueueState s;
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        switch (state ? std::atoi(state) : 0) {
        case IPP_PSTATE_IDLE: s.kind = QueueState::Idle; break;
        case IPP_PSTATE_PROCESSING: s.kind = QueueState::Printing; break;
        case IPP_PSTATE_STOPPED: s.kind = QueueState::Stopped; break;
        default: s.kind = QueueState::Unknown; break;
        }
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        s.accepting = !accepting || std::strcmp(accepting, "false") != 0;
        cupsFreeDests(1, dest);
        return s;
    }
    std::unique_ptr<QPrinter> printer(const QString& name) const override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

PrinterTarget queue(const QString& name) { return {PrinterTarget::Queue, name, {}}; }
PrinterTarget none(const QString& error) { return {PrinterTarget::None, {}, error}; }

} // namespace

std::shared_ptr<PrintService> systemPrintService()
{
    static const auto service = std::make_shared<SystemPrintService>();
    return service;
}

QString pdfPrinterName() { return QStringLiteral("Drukuj do pliku (PDF)"); }

QString printerSetupMenu() { return QStringLiteral("menu „Plik” → „Ustawienia drukarki...”"); }

PrinterTarget resolvePrinter(const PrintService& service, const QString& chosenName, int chosenIndex)
{
    if (chosenName == pdfPrinterName())
        return {PrinterTarget::PdfFile, chosenName, {}};
    const QStringList names = service.printerNames();
    if (names.isEmpty() && !service.running())
        return none(QStringLiteral("Usługa drukowania systemu (CUPS) nie działa.\r"
                                   "Uruchom ją albo wybierz „%1” w %2.")
                        .arg(pdfPrinterName(), printerSetupMenu()));
    if (!chosenName.isEmpty()) {
        if (names.contains(chosenName))
            return queue(chosenName);
        return none(QStringLiteral("Drukarka „%1”, wybrana w ustawieniach programu, nie jest już "
                                   "zainstalowana.\rWybierz drukarkę w %2.")
                        .arg(chosenName, printerSetupMenu()));
    }
    if (chosenIndex >= 0 && chosenIndex < names.size())
        return queue(names.at(chosenIndex));
    const QString def = service.defaultPrinterName();
    if (!def.isEmpty() && names.contains(def))
        return queue(def);
    if (!names.isEmpty())
        return queue(names.front());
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
    if (!state.accepting)
        text = state.kind == QueueState::Stopped ? QStringLiteral("Wstrzymana i nie przyjmuje wydruków")
                                                 : QStringLiteral("Nie przyjmuje wydruków");
    if (name == service.defaultPrinterName())
        text += QStringLiteral(" (drukarka domyślna systemu)");
    text += QLatin1Char('.');
    if (state.kind == QueueState::Stopped && state.accepting)
        text += QStringLiteral(" Wydruki będą czekać w jej kolejce, dopóki nie zostanie wznowiona.");
    return text;
}

QString heldJobNotice(const QString& name, const QueueState& state)
{
    if (state.kind != QueueState::Stopped)
        return {};
    return QStringLiteral("Drukarka „%1” jest wstrzymana: wydruk czeka w jej kolejce i zostanie wydrukowany "
                          "dopiero po jej wznowieniu.\r"
                          "Wznów drukarkę w ustawieniach drukarek systemu (np. poleceniem cupsenable %1).")
        .arg(name);
}

int printerIndex(const QStringList& queues, const QString& name)
{
    if (name == pdfPrinterName())
        return int(queues.size());
    return int(queues.indexOf(name));
}

QString safeFileName(const QString& title)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s\\x00-\\x1f]+"));
    static const QRegularExpression runs(QStringLiteral("_{2,}"));
    QString s = title;
    s.replace(unsafe, QStringLiteral("_"));
    s.replace(runs, QStringLiteral("_"));
    // No hidden file, no name ending in a dot or an underscore.
    while (!s.isEmpty() && (s.front() == u'.' || s.front() == u'_'))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == u'.' || s.back() == u'_'))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("wydruk") : s.left(120);
}

} // namespace report

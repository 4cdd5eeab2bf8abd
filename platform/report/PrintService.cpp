#include "platform/report/PrintService.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <optional>

namespace report {

namespace {

// The print service's client answers in English under the C locale; null
// when it cannot be asked at all.
std::optional<QString> lpstat(const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

class SystemPrintService : public PrintService
{
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
    bool running() const override
    {
        const auto out = lpstat({QStringLiteral("-r")});
        return !out || !out->contains(QLatin1String("not running"), Qt::CaseInsensitive);
    }
    bool accepting(const QString& name) const override
    {
        const auto out = lpstat({QStringLiteral("-a"), name});
        return !out || !out->contains(QLatin1String(" not accepting"));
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

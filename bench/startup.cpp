// The program's start-up beside a bare Qt main window with a menu.
//
// Starts, one after the other and several times each, two child processes of
// this program: "bare" shows a plain QMainWindow with a menu bar, "program"
// runs QWIL's own start-up (settings, data file, every long-lived window,
// the main window) on the shared benchmark data folder. Each child reports
// when its main window has painted for the first time; the parent prints
// the median time from starting the process to that moment, for both, with
// their ratio, and the program's time per start-up step.
//
//   bench_startup [--runs N] [--docs N] [--customers N] [--goods N] [--folder DIR]
#include "BenchData.h"

#include "platform/ini/Paths.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "documents/InstallDocuments.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reports the first paint of the watched window on stdout and ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::printf("shown\n");
            std::fflush(stdout);
            std::_Exit(0);   // the time to tear down is no part of the start-up
        }
        return QObject::eventFilter(watched, event);
    }
};

int bareChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Faktury"));
    for (const char* title : {"&Plik", "&Dokumenty", "&Kartoteki", "&Raporty", "&Narzędzia", "Pomo&c"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 1; i <= 6; ++i)
            menu->addAction(QStringLiteral("Polecenie %1").arg(i));
    }
    window.statusBar()->showMessage(QStringLiteral("Gotowy"));
    window.resize(640, 480);
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}

int programChild(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    const auto step = [&clock](const char* name, qint64 ns) {
        std::printf("step %s %.3f\n", name, ns / 1e6);
        clock.restart();
    };
    QApplication app(argc, argv);
    step("application", clock.nsecsElapsed());
    InitStartDir();
    TStartup startup;
    InstallDocuments(startup);
    QElapsedTimer inStart;
    qint64 counted = 0;
    startup.onStepDone = [&counted](const QString& name, qint64 ns) {
        counted += ns;
        std::printf("step %s %.3f\n", name.toUtf8().constData(), ns / 1e6);
    };
    inStart.start();
    if (!startup.Start(app.arguments().mid(0, 1)))
        return 1;
    step("settings and splash", inStart.nsecsElapsed() - counted);
    FirstPaint watch;
    MainForm->installEventFilter(&watch);
    MainForm->show();
    step("show (before the first paint)", clock.nsecsElapsed());
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts this program as a child of the given kind in `dir`; the time in ms
// until it reported its window, and its step lines.
double startChild(const QString& kind, const QString& dir, QStringList* steps)
{
    QProcess child;
    child.setWorkingDirectory(dir);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
    double shownAt = -1;
    while (child.state() != QProcess::NotRunning || child.canReadLine()) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000))
            break;
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line == QLatin1String("shown"))
                shownAt = timer.nsecsElapsed() / 1e6;
            else if (steps && line.startsWith(QLatin1String("step ")))
                *steps << line.mid(5);
        }
        if (shownAt >= 0)
            break;
    }
    child.waitForFinished(30000);
    if (shownAt < 0)
        std::fprintf(stderr, "%s child did not show its window: %s\n", kind.toUtf8().constData(),
                     child.readAllStandardError().constData());
    return shownAt;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "bare" ? bareChild(argc, argv) : programChild(argc, argv);

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const BenchDataOptions options = BenchDataOptionsFrom(args);
    const int runs = options.runs ? options.runs : 11;

    QTemporaryDir temp;
    const QString folder = options.folder.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("dane")) : options.folder;
    try {
        const BenchSeries series = OpenBenchData(folder, options, [&out](const QString& line) {
            out << line << "\n";
            out.flush();
        });
        db::Database::main().closeAll();
        IniFile ini(QDir(temp.path()).filePath(QStringLiteral("QWIL.INI")));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Data_path"), folder);
        ini.WriteInteger(QStringLiteral("Numeracja"), QStringLiteral("DomCiagFakturyVat"), series.vat);
        ini.WriteInteger(QStringLiteral("Numeracja"), QStringLiteral("DomCiagProForma"), series.proForma);
        ini.WriteInteger(QStringLiteral("Numeracja"), QStringLiteral("DomCiagRachunki"), series.bills);
    } catch (const std::exception& e) {
        out << "error: " << e.what() << "\n";
        return 1;
    }

    std::vector<double> bare, program;
    QMap<QString, std::vector<double>> steps;
    QStringList stepOrder;
    for (int run = 0; run <= runs; ++run) {
        QStringList lines;
        const double b = startChild(QStringLiteral("bare"), temp.path(), nullptr);
        const double p = startChild(QStringLiteral("program"), temp.path(), &lines);
        if (b < 0 || p < 0)
            return 1;
        if (run == 0)
            continue;   // the first start fills the file caches
        bare.push_back(b);
        program.push_back(p);
        for (const QString& l : lines) {
            const QString name = l.section(QLatin1Char(' '), 0, -2);
            if (!stepOrder.contains(name))
                stepOrder << name;
            steps[name].push_back(l.section(QLatin1Char(' '), -1).toDouble());
        }
    }
    out << QStringLiteral("median of %1 starts, from starting the process to the first paint of its main window\n")
               .arg(runs);
    out << QStringLiteral("  bare Qt main window with a menu   %1 ms\n").arg(median(bare), 8, 'f', 1);
    out << QStringLiteral("  QWIL start-up                     %1 ms   x%2\n")
               .arg(median(program), 8, 'f', 1)
               .arg(median(program) / median(bare), 0, 'f', 2);
    out << "QWIL start-up steps (median ms)\n";
    for (const QString& name : stepOrder)
        out << QStringLiteral("  %1 %2\n").arg(name, -20).arg(median(steps[name]), 8, 'f', 2);
    return 0;
}

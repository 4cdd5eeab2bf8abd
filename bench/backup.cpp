// The "Gęsto" backup of a data folder beside `zip -9` of the same files.
//
// Builds the shared benchmark data folder (by default 100 000 documents, some
// 200 MB) and adds the settings file, then prints the median time of the
// backup (ZIP level 9 per file, the archive written and renamed into place)
// and of `zip -9 -q -j` on the same files, with both throughputs and their ratio.
// The consistent copy of the data file that the backup packs is timed on its
// own as well: it is the work the backup does beyond what zip does.
//
//   bench_backup [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
#include "BenchData.h"
#include "BenchRun.h"
#include "core/backup/BackUpEngine.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

namespace {

QTextStream out(stdout);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BenchDataOptions options = BenchDataOptionsFrom(app.arguments());
    const int runs = options.runs > 0 ? options.runs : 3;

    QTemporaryDir tmp;
    const QString data = options.folder.isEmpty() ? tmp.filePath(QStringLiteral("dane")) : options.folder;
    const QString prog = tmp.filePath(QStringLiteral("prog"));
    const QString dest = tmp.filePath(QStringLiteral("kopie"));
    QDir().mkpath(data);
    QDir().mkpath(prog);
    OpenBenchData(data, options, [](const QString& line) { out << line << Qt::endl; });
    db::Database::main().closeAll();
    {
        QFile ini(prog + QStringLiteral("/QWIL.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Database]\r\nData_path=dane\r\n[Firma]\r\nNazwa=Zakład Usługowy\r\n");
    }

    backup::BackUpEngine engine;
    engine.FileNames = {QStringLiteral("%data%*.*"), QStringLiteral("%prog%*.ini")};
    engine.BackUpName = QStringLiteral("Kopia QWIL");
    engine.DestDir = dest;
    engine.GetPath = [&](const QString& m) { return m == QLatin1String("data") ? data : prog; };

    QStringList files;
    qint64 bytes = 0;
    for (const backup::FoundFile& f : engine.CollectFiles()) {
        files << f.Path;
        bytes += QFileInfo(f.Path).size();
    }
    out << "files: " << files.size() << ", " << QString::number(bytes / 1e6, 'f', 1) << " MB" << Qt::endl;

    std::vector<double> ours, bare, snapshot;
    qint64 archiveSize = 0, zipSize = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QString archive = engine.Backup(1, QDateTime::currentDateTime());
        ours.push_back(t.nsecsElapsed() / 1e9);
        archiveSize = QFileInfo(archive).size();

        const QString zip = tmp.filePath(QStringLiteral("bare.zip"));
        QFile::remove(zip);
        QProcess p;
        t.restart();
        p.start(QStringLiteral("zip"), QStringList{QStringLiteral("-9"), QStringLiteral("-q"), QStringLiteral("-j"), zip} + files);
        p.waitForFinished(-1);
        bare.push_back(t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0)
            out << "zip failed: " << p.readAllStandardError() << Qt::endl;
        zipSize = QFileInfo(zip).size();

        const QString copy = tmp.filePath(QStringLiteral("snapshot.db"));
        t.restart();
        backup::SnapshotDataFile(db::Database::dataFilePath(data), copy);
        snapshot.push_back(t.nsecsElapsed() / 1e9);
        QFile::remove(copy);
    }
    const double mb = bytes / 1e6;
    const double o = Median(ours), b = Median(bare);
    out << "backup \"Gęsto\": " << QString::number(o, 'f', 2) << " s, " << QString::number(mb / o, 'f', 1)
        << " MB/s, archive " << QString::number(archiveSize / 1e6, 'f', 1) << " MB" << Qt::endl;
    out << "  of which the data file's consistent copy: " << QString::number(Median(snapshot), 'f', 2) << " s"
        << Qt::endl;
    out << "zip -9:          " << QString::number(b, 'f', 2) << " s, " << QString::number(mb / b, 'f', 1)
        << " MB/s, archive " << QString::number(zipSize / 1e6, 'f', 1) << " MB" << Qt::endl;
    out << "throughput ratio (backup / zip -9): " << QString::number(b / o, 'f', 2) << Qt::endl;
    return 0;
}

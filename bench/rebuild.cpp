// The structure check at start-up and the rebuild ("Indeksowanie baz") on a
// data folder of many years.
//
// On the shared benchmark data folder (100 000 documents by default), prints:
// the median time of the start-up structure check beside the bare read of the
// file's schema; then, on a copy of the data file (the shared one stays as it
// is), the rebuild's time by step beside the engine's own VACUUM INTO a new
// file and VACUUM in place of the same file (the bare work of copying a file
// afresh), in rounds of VACUUM INTO and rebuild one after the other.
//
//   bench_rebuild [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
#include "BenchData.h"
#include "BenchRun.h"

#include "core/maintenance/MaintenanceSql.h"
#include "core/maintenance/TReindexTables.h"
#include "core/maintenance/TableStructure.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

QTextStream out(stdout);

double timedMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()>& f)
{
    f();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(timedMs(f));
    return Median(t);
}

double fileMb(const QString& path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchDataOptions options = BenchDataOptionsFrom(app.arguments());
    const int runs = options.runs > 0 ? options.runs : 7;
    QTemporaryDir temp;
    const QString folder = OpenBenchFolder(options, temp);
    try {
        db::Database& database = db::Database::main();
        out << QStringLiteral("Data file: %1 MB; %2 documents, %3 lines\n\n")
                   .arg(fileMb(database.filePath()), 0, 'f', 1)
                   .arg(maint::value(database.handle(), "SELECT count(*) FROM FAKTURA").toLongLong())
                   .arg(maint::value(database.handle(), "SELECT count(*) FROM FAKSPEC").toLongLong());

        // The start-up check on the program's own connection, as the first activation runs it.
        bool needs = false;
        const double check = medianMs(runs, [&] { needs = DatabaseNeedsUpdate(database); });
        const double bareSchema = medianMs(runs, [&] {
            maint::rows(database.handle(), "SELECT name, sql FROM sqlite_master");
        });
        out << QStringLiteral("%1 %2 ms   bare schema read %3 ms   x%4   (goal: under 50 ms; update needed: %5)\n")
                   .arg("structure check", -20)
                   .arg(check, 8, 'f', 2)
                   .arg(bareSchema, 8, 'f', 2)
                   .arg(bareSchema > 0 ? check / bareSchema : 0, 0, 'f', 1)
                   .arg(needs ? "yes" : "no");
        const QString shared = database.filePath();
        database.closeAll();

        // A copy of the shared file: the rebuild and the bare work change the file they run on.
        const QString file = QDir(temp.path()).filePath(QStringLiteral("rebuild.db"));
        QFile::remove(file);
        if (!QFile::copy(shared, file)) {
            out << "error: the data file cannot be copied\n";
            return 1;
        }
        out.flush();

        // Rounds of the bare VACUUM INTO of the file and the rebuild of the same
        // file, one after the other, so that both meet the same load of the
        // machine; the median round is shown by step.
        const int rounds = std::clamp(runs, 1, 3);
        struct Round
        {
            double rebuild = 0, vacuumInto = 0;
            TReindexTables r;
        };
        std::vector<std::unique_ptr<Round>> done;
        const double sizeBefore = fileMb(file);
        const QString into = QDir(temp.path()).filePath(QStringLiteral("vacuum-into.db"));
        for (int i = 0; i < rounds; ++i) {
            auto round = std::make_unique<Round>();
            round->vacuumInto = timedMs([&] {
                maint::Connection c(file, true);
                maint::rows(c.handle(), "VACUUM INTO ?1", {into});
            });
            QFile::remove(into);
            round->r.PathName = file;
            round->rebuild = timedMs([&] { round->r.Execute(); });
            if (!round->r.Succeeded())
                out << "rebuild failed: " << round->r.Failures.join("; ") << "\n";
            done.push_back(std::move(round));
        }
        const double sizeAfter = fileMb(file);
        const double vacuum = timedMs([&] {
            maint::Connection c(file, true);
            maint::exec(c.handle(), "VACUUM");
        });
        std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) {
            return a->rebuild / a->vacuumInto < b->rebuild / b->vacuumInto;
        });
        for (const auto& d : done)
            out << QStringLiteral("  round: rebuild %1 ms, bare VACUUM INTO %2 ms, x%3\n")
                       .arg(d->rebuild, 0, 'f', 0)
                       .arg(d->vacuumInto, 0, 'f', 0)
                       .arg(d->rebuild / d->vacuumInto, 0, 'f', 2);
        const Round& m = *done[done.size() / 2];
        out << QStringLiteral("%1 %2 ms   bare VACUUM INTO %3 ms   x%4   bare VACUUM %5 ms   x%6   (%7 MB -> %8 MB; %9)\n")
                   .arg("rebuild (median)", -20)
                   .arg(m.rebuild, 8, 'f', 0)
                   .arg(m.vacuumInto, 0, 'f', 0)
                   .arg(m.rebuild / m.vacuumInto, 0, 'f', 2)
                   .arg(vacuum, 0, 'f', 0)
                   .arg(vacuum > 0 ? m.rebuild / vacuum : 0, 0, 'f', 2)
                   .arg(sizeBefore, 0, 'f', 1)
                   .arg(sizeAfter, 0, 'f', 1)
                   .arg(m.r.CopiedWhole ? "file copied whole" : "rows copied table by table");
        for (const auto& [phase, ms] : m.r.PhaseMs)
            out << QStringLiteral("  %1 %2 ms\n").arg(phase, -30).arg(ms, 8, 'f', 0);
        if (!m.r.CheckMs.empty()) {
            out << "  checks alongside the write-back (longest first):\n";
            for (const auto& [check, ms] : m.r.CheckMs)
                if (ms >= 20)
                    out << QStringLiteral("    %1 %2 ms\n").arg(check, -28).arg(ms, 8, 'f', 0);
        }
        QFile::remove(file);
    } catch (const db::DbError& e) {
        out << "error: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

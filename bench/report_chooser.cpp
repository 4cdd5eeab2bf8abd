// The report chooser "Wydruki" opened with a long stored list of numbering
// series (Zestawienia/WybraneCiagiNumerID).
//
// On the shared benchmark data folder the stored list holds the keys of the
// folder's series among many keys of series that do not exist (100 000 keys
// by default). Prints the median time to open the chooser with no stored
// list and with the long one, and beside them the bare work on the same
// data in the same run: the stored text split into a set of keys and the
// series table read by raw SQL and looked up in that set.
//
//   bench_report_chooser [--keys N] [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
#include "BenchData.h"
#include "BenchRun.h"

#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/ui/StoredValues.h"
#include "printing/reports/TfrmZestawienia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int keys = BenchIntOption(args, QStringLiteral("--keys"), 100000);
    BenchDataOptions options = BenchDataOptionsFrom(args);
    const int runs = options.runs > 0 ? options.runs : 5;
    QTemporaryDir dir;
    OpenBenchFolder(options, dir);
    TSetup::CreateGlobal();
    ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
    sqlite3* h = db::Database::main().handle();

    // The folder's series first, then keys no series has.
    QStringList stored;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select NumerStylNo from NumeracjaStyl", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            stored << QString::number(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
    }
    const int series = int(stored.size());
    for (int k = 0; stored.size() < keys; ++k)
        stored << QString::number(1000000 + k);
    const QString storedText = stored.join(QLatin1Char(','));

    auto open = [](const QString& text) {
        ui::StoredValues(QStringLiteral("Zestawienia")).writeString(QStringLiteral("WybraneCiagiNumerID"), text);
        return seconds([] { TfrmZestawienia chooser; });
    };
    std::vector<double> bare, empty, full;
    int chosen = 0;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(open(QString()));
        full.push_back(open(storedText));
        bare.push_back(seconds([&] {
            QSet<int> set;
            for (const QStringView part : QStringView(storedText).split(QLatin1Char(',')))
                set.insert(part.toInt());
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "select NumerStylNo, Nazwa from NumeracjaStyl order by Nazwa", -1, &st, nullptr);
            chosen = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                chosen += set.contains(sqlite3_column_int(st, 0)) ? 1 : 0;
            sqlite3_finalize(st);
        }));
    }
    {
        TfrmZestawienia check;
        std::printf("series in the folder: %d, stored keys: %d, kept by the chooser: %lld\n", series,
                    int(stored.size()), static_cast<long long>(check.SelectedSeriesIds.split(QLatin1Char(',')).size()));
    }
    std::printf("open the chooser, nothing stored:       %8.3f s\n", Median(empty));
    std::printf("open the chooser, %6d stored keys:    %8.3f s\n", int(stored.size()), Median(full));
    std::printf("  of which the stored keys (difference): %8.3f s\n", Median(full) - Median(empty));
    std::printf("bare: split the keys into a set and look the %d series up: %8.3f s\n", chosen, Median(bare));
    ui::StoredValues::setStorageFile(QString());
    return 0;
}

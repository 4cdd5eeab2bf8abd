// The sales summaries on a data folder of many years.
//
// On the shared benchmark data folder (100 000 documents of 1 to 20 lines
// over ten years by default), prints the median of several runs of:
//   - the totals by goods (kind 6) over every document: the data ready, and
//     the whole run to a PDF file;
//   - the document list (kind 3) of the busiest month to a PDF file;
//   - the sales by goods (kind 5) of the last whole year, laid out into a
//     recording of pages (no PDF) as the program records them and with every
//     page held in memory, and the whole run to a PDF file;
// and beside each, the bare SQL reading the same rows on the same connection,
// and the peak memory of the run above the process's own before it.
//
//   bench_reports [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
#include "BenchData.h"
#include "BenchRun.h"

#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "printing/reports/DocListReport.h"
#include "printing/reports/SalesReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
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

// The process's resident memory in MB: the peak since the last reset, and now.
double statusMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The most a piece of work took above the memory the process held before it,
// over several runs.
class PeakMemory
{
public:
    void measure(const std::function<void()>& work)
    {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
        f.close();
        const double before = statusMb("VmRSS:");
        work();
        const double peak = statusMb("VmHWM:");
        m_above = std::max(m_above, peak - before);
        m_peak = std::max(m_peak, peak);
    }
    double above() const { return m_above; }
    double peak() const { return m_peak; }

private:
    double m_above = 0;
    double m_peak = 0;
};

template <class Run>
bool toPdf(report::ReportSystem& rs, Run& run, void (Run::*before)(report::Canvas&),
           report::PageResult (Run::*page)(report::Canvas&), void (Run::*after)(report::Canvas&))
{
    rs.clearEvents();
    rs.onBeforePrint = [&](report::Canvas& c) { (run.*before)(c); };
    rs.onPrintPage = [&](report::Canvas& c) { return (run.*page)(c); };
    rs.onAfterPrint = [&](report::Canvas& c) { (run.*after)(c); };
    if (!rs.execute()) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(rs.lastError()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchDataOptions options = BenchDataOptionsFrom(app.arguments());
    const int runs = options.runs > 0 ? options.runs : 3;
    QTemporaryDir dir;
    OpenBenchFolder(options, dir);
    TSetup::CreateGlobal();
    sqlite3* h = db::Database::main().handle();

    report::ReportSystem rs;
    rs.setMetrics(report::realMetrics());
    rs.allowSetup = false;
    rs.defaultDest = report::Destination::File;
    const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
    rs.outputFileName = pdf;

    const qint64 docs = RawStatement(h, "select count(*) from FAKTURA").run();
    const qint64 lines = RawStatement(h, "select count(*) from FAKSPEC").run();
    std::printf("%lld documents, %lld lines (median of %d runs)\n", static_cast<long long>(docs),
                static_cast<long long>(lines), runs);

    // Kind 6 over everything.
    {
        std::vector<double> ready, whole, sql;
        size_t entries = 0;
        int pages = 0;
        PeakMemory memory;
        for (int r = 0; r < runs; ++r) {
            SetSummaryRequest({});
            ready.push_back(seconds([&] {
                ItemsSalesRun run(false);
                run.PrepareItemsSalesData();
                entries = run.Data.Entries.size();
            }));
            memory.measure([&] {
                whole.push_back(seconds([&] {
                    ItemsSalesRun run;
                    toPdf(rs, run, &ItemsSalesRun::BeforePrintItemsSalesTotal,
                          &ItemsSalesRun::PrintPageItemsSalesTotal, &ItemsSalesRun::AfterPrintItemsSalesTotal);
                }));
            });
            pages = rs.lastRecording().pageCount();
            sql.push_back(seconds([&] {
                StepAll(h, "select F.DocumentNo, F.KorektaNo, F.Waluta, S.Indeks, S.Symbol, S.Cena, S.Rabat, S.VATst, "
                        "S.Ilosc, S.Netto, S.VAT from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo "
                        "where F.ProForma = 0 order by F.DocumentNo");
            }));
        }
        std::printf("\nkind 6, totals by goods, every document: %zu rows, %d pages, PDF %lld bytes\n", entries, pages,
                    static_cast<long long>(QFileInfo(pdf).size()));
        std::printf("  data ready             %8.3f s\n", Median(ready));
        std::printf("  whole run to PDF       %8.3f s  peak memory %.0f MB above the process's own (peak %.0f MB)\n",
                    Median(whole), memory.above(), memory.peak());
        std::printf("  bare SQL, the lines    %8.3f s  ratio (ready) %.1f  ratio (whole) %.1f\n", Median(sql),
                    Median(ready) / std::max(Median(sql), 1e-9), Median(whole) / std::max(Median(sql), 1e-9));
    }

    // Kind 3 of the busiest month.
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select substr(DataWyst, 1, 7) from FAKTURA group by 1 order by count(*) desc limit 1",
                           -1, &st, nullptr);
        QString ym = QStringLiteral("2020-06");
        if (sqlite3_step(st) == SQLITE_ROW)
            ym = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        const QDate from = QDate::fromString(ym + QStringLiteral("-01"), Qt::ISODate);
        const QDate to = from.addMonths(1).addDays(-1);
        SummaryRequest req;
        req.Filter.dataOd = from;
        req.Filter.dataDo = to;
        req.Filter.dataOdText = from.toString(QStringLiteral("dd.MM.yyyy"));
        req.Filter.dataDoText = to.toString(QStringLiteral("dd.MM.yyyy"));
        std::vector<double> whole, sql;
        int pages = 0;
        qint64 rows = 0;
        PeakMemory memory;
        for (int r = 0; r < runs; ++r) {
            SetSummaryRequest(req);
            memory.measure([&] {
                whole.push_back(seconds([&] {
                    DocListRun run;
                    toPdf(rs, run, &DocListRun::BeforePrintDocList, &DocListRun::PrintPageDocList,
                          &DocListRun::AfterPrintDocList);
                }));
            });
            pages = rs.lastRecording().pageCount();
            sql.push_back(seconds([&] {
                rows = StepAll(h, "select F.*, K.Symbol, C.TotalNetto, C.TotalVAT, C.TotalBrutto from FAKTURA F "
                               "left join FIRMY K on K.Kod_fi = F.PlatnikNo left join FAKTURA C on F.KorektaNo <> 0 "
                               "and C.DocumentNo = F.KorektaNo where F.DataWyst >= ?1 and F.DataWyst <= ?2 and "
                               "F.ProForma = 0 order by F.DocumentNo",
                            from.toString(Qt::ISODate), to.toString(Qt::ISODate));
            }));
        }
        std::printf("\nkind 3, document list of %s: %lld documents, %d pages\n", qPrintable(ym),
                    static_cast<long long>(rows), pages);
        std::printf("  whole run to PDF       %8.3f s  peak memory %.0f MB above the process's own (peak %.0f MB)\n",
                    Median(whole), memory.above(), memory.peak());
        std::printf("  bare SQL               %8.3f s  ratio %.1f\n", Median(sql),
                    Median(whole) / std::max(Median(sql), 1e-9));
    }

    // Kind 5 of the last whole year, laid out into pages.
    {
        const int year = ui::Clock::today().year() - 1;
        SummaryRequest req;
        req.Filter.dataOd = QDate(year, 1, 1);
        req.Filter.dataDo = QDate(year, 12, 31);
        req.Filter.dataOdText = QStringLiteral("01.01.%1").arg(year);
        req.Filter.dataDoText = QStringLiteral("31.12.%1").arg(year);
        // Laid out into pages: as the program records them (finished pages
        // spilled to a temporary file past the first ones), and every page
        // held in memory.
        auto record = [&](size_t spillAfter, int& pages, size_t& entries) {
            report::Canvas c(report::realMetrics());
            c.setSpillAfter(spillAfter);
            ItemsSalesRun run;
            run.BeforePrintItemsSales(c);
            entries = run.Data.Entries.size();
            c.beginPage();
            while (run.PrintPageItemsSales(c).more)
                c.newPage();
            run.AfterPrintItemsSales(c);
            pages = c.currentPage();
        };
        std::vector<double> spilled, whole, pdf, sql;
        int pages = 0, pdfPages = 0;
        size_t entries = 0;
        PeakMemory spilledMemory, wholeMemory, pdfMemory;
        for (int r = 0; r < runs; ++r) {
            SetSummaryRequest(req);
            spilledMemory.measure([&] { spilled.push_back(seconds([&] { record(report::kSpillAfterOps, pages, entries); })); });
            pdfMemory.measure([&] {
                pdf.push_back(seconds([&] {
                    ItemsSalesRun run;
                    toPdf(rs, run, &ItemsSalesRun::BeforePrintItemsSales, &ItemsSalesRun::PrintPageItemsSales,
                          &ItemsSalesRun::AfterPrintItemsSales);
                }));
            });
            pdfPages = rs.lastRecording().pageCount();
            sql.push_back(seconds([&] {
                StepAll(h, "select F.DocumentNo, F.KorektaNo, F.Waluta, S.Indeks, S.Symbol, S.Cena, S.Rabat, S.VATst, "
                        "S.Ilosc, S.Netto, S.VAT from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo "
                        "where F.DataWyst >= ?1 and F.DataWyst <= ?2 and F.ProForma = 0 order by F.DocumentNo",
                     QDate(year, 1, 1).toString(Qt::ISODate), QDate(year, 12, 31).toString(Qt::ISODate));
            }));
        }
        // Last and once: the memory it takes stays with the process afterwards.
        const double own = statusMb("VmRSS:");
        SetSummaryRequest(req);
        wholeMemory.measure([&] { whole.push_back(seconds([&] { record(SIZE_MAX, pages, entries); })); });
        const double bare = std::max(Median(sql), 1e-9);
        std::printf("\nkind 5, sales by goods of %d: %zu rows, %d pages (%d to PDF), PDF %lld bytes\n", year, entries,
                    pages, pdfPages, static_cast<long long>(QFileInfo(pdf.empty() ? QString() : rs.outputFileName).size()));
        std::printf("  recorded               %8.3f s  ratio %.1f  peak memory %.0f MB above the process's own (peak %.0f MB)\n",
                    Median(spilled), Median(spilled) / bare, spilledMemory.above(), spilledMemory.peak());
        std::printf("  recorded, all in memory%8.3f s  ratio %.1f  peak memory %.0f MB above the process's own"
                    " (peak %.0f MB, one run)\n", Median(whole), Median(whole) / bare, wholeMemory.above(), wholeMemory.peak());
        std::printf("  whole run to PDF       %8.3f s  ratio %.1f  peak memory %.0f MB above the process's own (peak %.0f MB)\n",
                    Median(pdf), Median(pdf) / bare, pdfMemory.above(), pdfMemory.peak());
        std::printf("  bare SQL, the lines    %8.3f s\n", Median(sql));
        std::printf("  process's own memory   %8.0f MB before the run all in memory\n", own);
    }
    return 0;
}

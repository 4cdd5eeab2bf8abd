// The VAT sales register of one busy month printed to PDF.
//
// On the shared benchmark data folder (100 000 documents by default) one
// month is filled up to about 4 000 documents with copies of other documents
// and their lines; then the register of that month runs through the report
// driver to a PDF file (all data read, pages laid out with the real fonts,
// file written). Beside it, the bare work on the same data in the same run:
// the three reads of the register as raw SQL, stepped to their last row.
// Last, whether every row of the register adds up.
//
//   bench_sales_register [--docs N] [--runs N] [--folder DIR] [--month-docs N] [--pdf FILE]
#include "BenchData.h"
#include "RegisterCheck.h"

#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/report/Metrics.h"
#include "platform/report/Playback.h"
#include "platform/report/ReportSystem.h"
#include "printing/reports/SalesVatReport.h"
#include "printing/reports/TReportForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Wall time and the process's CPU time: on a busy machine the CPU time says
// more about the program than the wall clock does.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpu0 = 0;
    static double cpuNow()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    }
    void start()
    {
        wall.start();
        cpu0 = cpuNow();
    }
    double seconds() const { return wall.nsecsElapsed() / 1e9; }
    double cpu() const { return cpuNow() - cpu0; }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Fills month `ym` ("2019-06") up to `target` documents with copies.
void fillMonth(sqlite3* h, const QString& ym, int target)
{
    const QString from = ym + QStringLiteral("-01"), to = ym + QStringLiteral("-28");
    RawStatement count(h, "select count(*) from FAKTURA where DataWyst between ?1 and ?2");
    const qint64 have = count.t(1, from).t(2, ym + QStringLiteral("-31")).run();
    if (have >= target)
        return;
    RawStatement(h, "begin").run();
    RawStatement(h, "drop table if exists temp.f").run();
    RawStatement(h, "drop table if exists temp.s").run();
    RawStatement(h, "create temp table f as select * from FAKTURA where ProForma = 0 and KorektaNo = 0 "
                    "order by DocumentNo limit ?1")
        .i(1, target - have)
        .run();
    RawStatement(h, "create temp table s as select S.* from FAKSPEC S join temp.f F on F.DocumentNo = S.DocumentNo")
        .run();
    const qint64 offset = RawStatement(h, "select max(DocumentNo) from FAKTURA").run();
    RawStatement(h, "update temp.f set DocumentNo = DocumentNo + ?1, "
                    "DataWyst = date(?2, '+' || (DocumentNo % 28) || ' days')")
        .i(1, offset)
        .t(2, from)
        .run();
    RawStatement(h, "update temp.s set DocumentNo = DocumentNo + ?1").i(1, offset).run();
    RawStatement(h, "insert into FAKTURA select * from temp.f").run();
    RawStatement(h, "insert into FAKSPEC select * from temp.s").run();
    RawStatement(h, "commit").run();
    Q_UNUSED(to);
}

qint64 bareReads(sqlite3* h, const QString& from, const QString& to)
{
    const char* sqls[] = {
        "select F.DocumentNo, F.KorektaNo, F.NumerStr, F.DataWyst, F.DataSprz, F.PlatnoscData, F.Waluta, "
        "F.TotalBrutto, F.TotalVAT, K.Kod_fi, K.Adr_Nazwa, K.Adr_Prefix, K.Adr_Ulica, K.Adr_Kod, K.Adr_Poczta, "
        "K.VAT_NIP, C.DocumentNo, C.TotalBrutto, C.TotalVAT from FAKTURA F left join FIRMY K on K.Kod_fi = "
        "F.PlatnikNo left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo where F.DataWyst "
        "between ?1 and ?2 and F.ProForma = 0 order by F.NumerStylNo, F.DataWyst, F.NumerStr, F.DocumentNo",
        "select S.*, F.CenyNetto, F.RabatOdCeny from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo "
        "where F.DataWyst between ?1 and ?2 and F.ProForma = 0 order by S.DocumentNo, S.PozycjaNo",
        "select S.*, B.CenyNetto, B.RabatOdCeny from FAKTURA B join FAKSPEC S on S.DocumentNo = B.DocumentNo "
        "where B.DocumentNo in (select F.KorektaNo from FAKTURA F where F.DataWyst between ?1 and ?2 and "
        "F.ProForma = 0 and F.KorektaNo <> 0) order by S.DocumentNo, S.PozycjaNo"};
    qint64 rows = 0;
    for (const char* sql : sqls)
        rows += StepAll(h, sql, from, to);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    int monthDocs = 4000;
    QString keepPdf;
    for (int i = 1; i + 1 < args.size();)
        if (args[i] == QLatin1String("--month-docs")) {
            monthDocs = args[i + 1].toInt();
            args.remove(i, 2);
        } else if (args[i] == QLatin1String("--pdf")) {
            keepPdf = args[i + 1];
            args.remove(i, 2);
        } else {
            ++i;
        }
    BenchDataOptions options = BenchDataOptionsFrom(args);
    const int runs = options.runs > 0 ? options.runs : 3;
    QTemporaryDir dir;
    OpenBenchFolder(options, dir);
    TSetup::CreateGlobal();
    sqlite3* h = db::Database::main().handle();

    // The busiest month of the folder, filled up to the wanted size.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select substr(DataWyst, 1, 7) from FAKTURA group by 1 order by count(*) desc limit 1", -1,
                       &st, nullptr);
    QString ym = QStringLiteral("2020-06");
    if (sqlite3_step(st) == SQLITE_ROW)
        ym = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    fillMonth(h, ym, monthDocs);
    const int year = ym.left(4).toInt(), month = ym.mid(5, 2).toInt();
    const QString from = ym + QStringLiteral("-01");
    const QString to = QDate(year, month, 1).addMonths(1).addDays(-1).toString(Qt::ISODate);

    report::ReportSystem rs;
    rs.setMetrics(report::realMetrics());
    rs.allowSetup = false;
    rs.defaultDest = report::Destination::File;
    const QString pdf = keepPdf.isEmpty() ? dir.filePath(QStringLiteral("rejestr.pdf")) : keepPdf;
    rs.outputFileName = pdf;
    SetSalesVatRequest({year, month, {}});

    std::vector<double> program, programCpu, bare;
    int pages = 0;
    qint64 rows = 0;
    for (int r = 0; r < runs; ++r) {
        Stopwatch t;
        t.start();
        {
            TReportForm form;
            ReportForm = &form;
            rs.clearEvents();
            rs.onBeforePrint = [&form](report::Canvas& c) { form.BeforePrintSalesVat(c); };
            rs.onPrintPage = [&form](report::Canvas& c) { return form.PrintPageSalesVat(c); };
            rs.onAfterPrint = [&form](report::Canvas& c) { form.AfterPrintSalesVat(c); };
            if (!rs.execute()) {
                std::fprintf(stderr, "run failed: %s\n", qPrintable(rs.lastError()));
                return 1;
            }
            ReportForm = nullptr;
        }
        program.push_back(t.seconds());
        programCpu.push_back(t.cpu());
        pages = rs.lastRecording().pageCount();
        t.start();
        rows = bareReads(h, from, to);
        bare.push_back(t.seconds());
    }
    // Where the program's time goes: the same run by hand, step by step.
    std::vector<double> readT, layoutT, pdfT;
    for (int r = 0; r < runs; ++r) {
        TReportForm form;
        ReportForm = &form;
        report::Canvas canvas(report::realMetrics());
        canvas.setOrientation(report::Orientation::Landscape);
        Stopwatch t;
        t.start();
        form.BeforePrintSalesVat(canvas);
        readT.push_back(t.cpu());
        t.start();
        canvas.beginPage();
        while (form.PrintPageSalesVat(canvas).more)
            canvas.newPage();
        form.AfterPrintSalesVat(canvas);
        layoutT.push_back(t.cpu());
        ReportForm = nullptr;
        const report::Recording rec = canvas.takeRecording();
        t.start();
        report::writePdf(rec, pdf, *report::realMetrics());
        pdfT.push_back(t.cpu());
    }
    RawStatement count(h, "select count(*) from FAKTURA where DataWyst between ?1 and ?2 and ProForma = 0");
    const qint64 docs = count.t(1, from).t(2, to).run();
    std::printf("month %s: %lld documents, %d pages, PDF %lld bytes (median of %d runs)\n", qPrintable(ym),
                static_cast<long long>(docs), pages, static_cast<long long>(QFileInfo(pdf).size()), runs);
    std::printf("register to PDF    %8.3f s  (CPU %.3f s)\n", median(program), median(programCpu));
    std::printf("bare reads (SQL)   %8.3f s  (%lld rows)  ratio %.1f\n", median(bare), static_cast<long long>(rows),
                median(program) / std::max(median(bare), 1e-9));
    std::printf("  CPU by step: data read %.3f s, pages laid out %.3f s, PDF written %.3f s\n", median(readT),
                median(layoutT), median(pdfT));
    const RegisterCheck check = CheckSalesRegister(db::Database::main(), year, month);
    std::printf("rows that add up   %d of %d%s%s\n", check.addingUp, check.rows, check.firstOff.isEmpty() ? "" : "; first not: ",
                qPrintable(check.firstOff));
    return 0;
}

// The cash desk on a data folder of many years.
//
// On a data folder with 100 000 cash documents over ten years (bare inserts,
// every one in no report), prints the median of several runs of: the list
// of the current month, the first screen of "Wszystkie" (the list opened on
// its last row and painted), building the reports of one day of 50
// documents, and building every report from scratch - each beside the same
// work as bare SQL on the same connection.
//
//   bench_cash_desk [--kasa N] [--runs N]
#include "BenchData.h"

#include "core/startup/TSetup.h"
#include "core/controls/TVLMDBGrid.h"
#include "payments/cashdesk/CashDesk.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "platform/db/Database.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median in milliseconds of `runs` calls of f, each after prepare (untimed).
double timed(int runs, const std::function<void()>& f, const std::function<void()>& prepare = {})
{
    std::vector<double> t;
    for (int i = 0; i <= runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        f();
        if (i > 0)   // the first run warms up
            t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(t);
}

void line(const char* what, double program, double bare)
{
    out << QStringLiteral("%1 %2 ms   bare SQL %3 ms   ratio %4\n")
               .arg(QLatin1String(what), -40)
               .arg(program, 9, 'f', 1)
               .arg(bare, 9, 'f', 1)
               .arg(bare > 0 ? program / bare : 0, 6, 'f', 1);
    out.flush();
}

const QDate kToday(2026, 6, 15);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int kasa = 100000, runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--kasa"))
            kasa = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    BenchDataOptions options;
    options.docs = 0;
    options.customers = 5000;
    options.goods = 0;
    OpenBenchData(dir.path(), options, [](const QString& s) { out << s << '\n'; out.flush(); });
    TSetup::CreateGlobal();
    ui::Clock::setFixed(kToday);
    db::Database& database = db::Database::main();
    sqlite3* h = database.handle();

    // Ten years back from today, about 27 documents a day.
    {
        database.begin();
        RawStatement ins(h, "insert into Kasa (Numer, DataWystawienia, Sporzadzil, KP, NumerKP, NumerKW, NumerStr,"
                            " Kwota, KontrahentNo, RaportNo, RaportPozNo, NumerStylNo, NumerYear, NumerMonth)"
                            " values (?1, ?2, 'Anna Kasjer', ?3, '', '', ?4, ?5, ?6, -1, -1, 0, ?7, ?8)");
        const QDate first = kToday.addYears(-10);
        const qint64 span = first.daysTo(kToday);
        for (int n = 1; n <= kasa; ++n) {
            const QDate day = first.addDays(qint64(n - 1) * span / kasa);
            ins.i(1, n).t(2, day.toString(Qt::ISODate)).t(3, n % 3 ? QStringLiteral("T") : QStringLiteral("F"))
                .t(4, QStringLiteral("KP %1/%2").arg(n).arg(day.year())).d(5, (n % 997) + 0.37)
                .i(6, 1 + n % 5000).i(7, day.year()).i(8, day.month()).run();
        }
        database.commit();
        out << kasa << " cash documents written\n";
    }

    auto resetReports = [&] {
        database.exec(QStringLiteral("delete from RaportKasowy; update Kasa set RaportNo = -1, RaportPozNo = -1"));
    };
    const double all = timed(1, [&] { BuildCashReports(database, QStringLiteral("Anna Kasjer")); }, resetReports);
    const double allBare = timed(1, [&] {
        // The same assignment as bare SQL: a report per day, positions by number.
        database.begin();
        RawStatement(h, "insert into RaportKasowy (RaportNo, Data, Sporzadzil, Suma) select row_number() over"
                        " (order by DataWystawienia), DataWystawienia, 'Anna Kasjer', 0 from Kasa where RaportNo = -1"
                        " group by DataWystawienia").run();
        RawStatement(h, "update Kasa set RaportNo = R.RaportNo, RaportPozNo = P.Poz from RaportKasowy R, (select"
                        " Numer, row_number() over (partition by DataWystawienia order by Numer) as Poz from Kasa) P"
                        " where R.Data = Kasa.DataWystawienia and P.Numer = Kasa.Numer").run();
        RawStatement(h, "update RaportKasowy set Suma = (select round(sum(case when KP = 'T' then Kwota else -Kwota"
                        " end), 2) from Kasa where RaportNo = RaportKasowy.RaportNo)").run();
        database.commit();
    }, resetReports);
    resetReports();
    BuildCashReports(database, QStringLiteral("Anna Kasjer"));

    int next = kasa;
    const QDate newDay = kToday.addDays(1);
    auto addDay = [&] {
        database.exec(QStringLiteral("delete from Kasa where DataWystawienia >= '%1'; delete from RaportKasowy where"
                                     " Data >= '%1'").arg(newDay.toString(Qt::ISODate)));
        database.begin();
        RawStatement ins(h, "insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, RaportNo,"
                            " RaportPozNo) values (?1, ?2, 'T', 'KP', 12.5, 1, -1, -1)");
        for (int i = 0; i < 50; ++i)
            ins.i(1, ++next).t(2, newDay.toString(Qt::ISODate)).run();
        database.commit();
    };
    const double day = timed(runs, [&] { BuildCashReports(database, QStringLiteral("Anna Kasjer")); }, addDay);
    const double dayBare = timed(runs, [&] {
        database.begin();
        RawStatement(h, "insert into RaportKasowy (RaportNo, Data, Sporzadzil, Suma) select max(RaportNo) + 1, ?1,"
                        " 'Anna Kasjer', 0 from RaportKasowy").t(1, newDay.toString(Qt::ISODate)).run();
        RawStatement(h, "update Kasa set RaportNo = (select max(RaportNo) from RaportKasowy), RaportPozNo = Numer"
                        " where RaportNo = -1").run();
        RawStatement(h, "update RaportKasowy set Suma = (select sum(Kwota) from Kasa where RaportNo ="
                        " RaportKasowy.RaportNo) where RaportNo = (select max(RaportNo) from RaportKasowy)").run();
        database.commit();
    }, addDay);

    TfrmKasa form;
    form.show();
    QApplication::processEvents();
    // The list reopened on its last row and that screen painted.
    auto showRange = [&](int range) {
        form.cbZakres->setCurrentIndex(range);
        form.RefreshList();
        form.grdKasa->viewport()->repaint();
    };
    const double month = timed(runs, [&] { showRange(4); });
    const double monthBare = timed(runs, [&] {
        RawStatement st(h, "select K.*, F.Symbol from Kasa K, Firmy F where K.KontrahentNo = F.Kod_Fi and"
                           " K.DataWystawienia between ?1 and ?2 order by K.Numer");
        st.t(1, QStringLiteral("2026-06-01")).t(2, QStringLiteral("2026-06-30")).run();
    });
    const double everything = timed(runs, [&] { showRange(6); });
    // The least a last screen needs: the row count and the last rows.
    const double everythingBare = timed(runs, [&] {
        RawStatement(h, "select count(*) from Kasa K, Firmy F where K.KontrahentNo = F.Kod_Fi").run();
        RawStatement(h, "select K.*, F.Symbol from Kasa K, Firmy F where K.KontrahentNo = F.Kod_Fi"
                        " order by K.Numer desc limit 200").run();
    });

    line("month's list", month, monthBare);
    line("first screen of \"Wszystkie\"", everything, everythingBare);
    line("building a day of 50 documents", day, dayBare);
    line("building every report from scratch", all, allBare);
    return 0;
}

// The document list on a data folder of many years.
//
// On the shared benchmark data folder (by default 100 000 documents of 1 to
// 20 lines over ten years, 5 000 customers, 10 000 goods with their stock
// movements, written by bare inserts), prints the median
// of several runs of: opening the list window, the list on the current month
// and on "Wszystkie", a symbol filter, a series filter, the paid toggle,
// saving a 20-line document, and the same list queries as bare SQL on the same
// connection, so that the ratio to the database's own speed can be read.
//
//   bench_doc_list [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
//
// With --folder the data folder is kept there and reused when it already
// holds a data file.
#include "BenchData.h"

#include "core/startup/TSetup.h"
#include "documents/sales/DocList.h"
#include "documents/goods/Goods.h"
#include "documents/sales/TDocListFilterForm.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDocument.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

QTextStream out(stdout);

// Only the run count and the data folder are kept here; every other option stays in the shared
// benchmark options read from the same arguments.
struct Options {
    int runs = 7;
    QString folder;
};

double ms(qint64 ns) { return double(ns) / 1e6; }

// Sorts a copy and takes the middle value, or the mean of the two middle values for an even count:
// 7 runs give v[3], 4 runs give (v[1] + v[2]) / 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median time in milliseconds of `runs` calls, after one call to warm up.
double timed(int runs, const std::function<void()>& f)
{
    // The untimed first call fills caches and prepares statements, so the median covers only the
    // steady state; f therefore runs runs + 1 times in all.
    f();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(ms(timer.nsecsElapsed()));
    }
    return median(t);
}

// ---------------------------------------------------------------------------
// Bare SQL on the same connection: prepare, bind, read the first page.

double bareSql(sqlite3* h, const DocListSql& sql, int rows)
{
    // Only the first page is read, as the list shows it: 200 rows give "LIMIT 200 OFFSET 0" after
    // the list's own SQL, ORDER BY included.
    const QByteArray text = (sql.text() + QStringLiteral("\nLIMIT %1 OFFSET 0").arg(rows)).toUtf8();
    sqlite3_stmt* st = nullptr;
    // A failed prepare prints SQLite's message and counts as 0, which printRow shows as a row
    // without the bare column.
    if (sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        out << "prepare failed: " << sqlite3_errmsg(h) << "\n";
        return 0;
    }
    for (auto it = sql.Params.cbegin(); it != sql.Params.cend(); ++it) {
        // Parameters are bound by name, so each key gets the ':' prefix the list SQL uses; a key
        // the text does not use has index 0 and is skipped.
        const QByteArray name = (QStringLiteral(":") + it.key()).toUtf8();
        const int idx = sqlite3_bind_parameter_index(st, name.constData());
        if (idx == 0)
            continue;
        const QVariant& v = it.value();
        // Dates are bound as ISO text, the form the data file holds; booleans and integers as
        // integers, all else as UTF-8 text.
        if (v.typeId() == QMetaType::QDate) {
            const QByteArray d = v.toDate().toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(st, idx, d.constData(), d.size(), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int) {
            sqlite3_bind_int(st, idx, v.toInt());
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
        }
    }
    // Every column of every row is read and summed by type, so the bare timing pays for reading
    // the values as the list does; the sum itself has no meaning.
    double sink = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink += double(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: sink += sqlite3_column_double(st, c); break;
            case SQLITE_TEXT: sink += sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sink;
}

// Each row of EXPLAIN QUERY PLAN carries its readable step in column 3; a prepare failure yields
// the error message as the only line of the plan.
QStringList queryPlan(sqlite3* h, const DocListSql& sql)
{
    QStringList plan;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql.text()).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(h))};
    while (sqlite3_step(st) == SQLITE_ROW)
        plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return plan;
}

// Counts every row the list query would give, not just the first page, by wrapping it in select
// count(*) from ( ... ).
int countRows(sqlite3* h, const DocListSql& sql)
{
    QStringList lines = sql.Lines;
    // The last line of the list SQL is taken to be its ORDER BY, which a count does not need.
    lines.removeLast();   // the order
    DocListSql c;
    c.Lines << QStringLiteral("select count(*) from (") << lines << QStringLiteral(")");
    c.Params = sql.Params;
    const QByteArray text = c.text().toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr);
    for (auto it = c.Params.cbegin(); it != c.Params.cend(); ++it) {
        const int idx = sqlite3_bind_parameter_index(st, (QStringLiteral(":") + it.key()).toUtf8().constData());
        if (idx == 0)
            continue;
        const QVariant& v = it.value();
        // The text form is made for every parameter but bound only when the value is neither Bool
        // nor Int.
        const QByteArray t = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                            : v.toString().toUtf8();
        if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int)
            sqlite3_bind_int(st, idx, v.toInt());
        else
            sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
    // -1 stands for a count that could not be read.
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// bare stays 0 for timings with no bare SQL counterpart, and rows stays -1 where no count is
// taken; printRow then prints only the program's time.
struct Row {
    explicit Row(const QString& what) : what(what) {}
    QString what;
    double list = 0;
    double bare = 0;
    int rows = -1;
};

void printRow(const Row& r)
{
    // The x column is the program's time over the bare SQL time, e.g. 12.0 ms over 3.0 ms prints
    // x4.0.
    if (r.bare > 0)
        out << QStringLiteral("%1 %2 ms   bare SQL %3 ms   x%4   (%5 rows)\n")
                   .arg(r.what, -34)
                   .arg(r.list, 8, 'f', 2)
                   .arg(r.bare, 7, 'f', 2)
                   .arg(r.list / r.bare, 5, 'f', 1)
                   .arg(r.rows);
    else
        out << QStringLiteral("%1 %2 ms\n").arg(r.what, -34).arg(r.list, 8, 'f', 2);
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    // Without a platform chosen the windows are made offscreen, so the benchmark runs without a
    // display; a platform already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const BenchDataOptions dataOptions = BenchDataOptionsFrom(app.arguments());
    Options o;
    // A run count of 0 in the shared options keeps the default of 7.
    if (dataOptions.runs)
        o.runs = dataOptions.runs;
    o.folder = dataOptions.folder;

    QTemporaryDir temp;
    const QString folder = o.folder.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("dane")) : o.folder;
    // The global settings object is made on an INI file in the temporary folder, before the data
    // is opened, and deleted at the end of main.
    Setup = new TSetup(QDir(temp.path()).filePath(QStringLiteral("QWIL.INI")));
    db::Database& database = db::Database::main();
    // Building or opening the data folder may throw; either kind of error is printed and ends the
    // run with exit code 1.
    try {
        OpenBenchData(folder, dataOptions, [](const QString& line) {
            out << line << "\n";
            out.flush();
        });
    } catch (const db::DbError& e) {
        out << "error: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        out << "error: " << e.what() << "\n";
        return 1;
    }
    sqlite3* h = database.handle();
    {
        db::Query c(database);
        c.setSql(QStringLiteral("select (select count(*) from FAKTURA), (select count(*) from FAKSPEC), "
                                "(select count(*) from FIRMY), (select count(*) from TOWARY), "
                                "(select count(*) from MAGRUCH)"));
        c.open();
        // The data file's size is shown in MB of 1048576 bytes, beside the row counts of the five
        // tables.
        out << QStringLiteral("Data file: %1 MB; %2 documents, %3 lines, %4 customers, %5 goods, %6 stock movements\n")
                   .arg(QFileInfo(database.filePath()).size() / 1048576.0, 0, 'f', 1)
                   .arg(c.value(0).toInt())
                   .arg(c.value(1).toInt())
                   .arg(c.value(2).toInt())
                   .arg(c.value(3).toInt())
                   .arg(c.value(4).toInt());
    }
    out << QStringLiteral("Median of %1 runs each (first page of the list: 200 rows)\n\n").arg(o.runs);
    out.flush();

    std::vector<Row> rows;
    std::vector<QPair<QString, QStringList>> plans;

    // Opening the window: its data sets and the first list.
    {
        Row r{QStringLiteral("window created (OpenTables)")};
        // Opening the window is slow, so it runs half as often, but at least once; each call
        // creates the form and destroys it at once.
        r.list = timed(std::max(1, o.runs / 2), [] { TDocListForm f; });
        rows.push_back(r);
        printRow(r);
    }

    // One window serves all the list measurements, so its period, filter and series settings carry
    // over from one measure to the next.
    TDocListForm form;
    TDocListFilterForm& filter = *form.Filter;
    // The list is built on the tab chosen by setUp; its SQL is taken after that build, so the bare
    // timing, the row count and the query plan all use the same statement.
    auto measure = [&](const QString& what, const std::function<void()>& setUp) {
        setUp();
        const int tab = form.tbctrlDocs->currentIndex();
        Row r{what};
        r.list = timed(o.runs, [&] { form.BuildList(tab); });
        const DocListSql sql = form.ListSql();
        r.bare = timed(o.runs, [&] { bareSql(h, sql, 200); });
        r.rows = countRows(h, sql);
        rows.push_back(r);
        printRow(r);
        plans.push_back({what, queryPlan(h, sql)});
    };

    form.tbctrlDocs->setCurrentIndex(dtFakturyVAT);
    measure(QStringLiteral("list: current month"), [&] {
        form.OkresLB->setCurrentIndex(dpCurrentMonth);
        form.OkresLBChange();
    });
    measure(QStringLiteral("list: \"Wszystkie\""), [&] {
        form.OkresLB->setCurrentIndex(dpAll);
        form.OkresLBChange();
    });
    measure(QStringLiteral("list: symbol filter \"AB*\""), [&] {
        filter.btnWyczyscClick();
        filter.Symbol->setText(QStringLiteral("AB*"));
        form.OkresLB->setCurrentIndex(dpFilter);
        form.OkresLBChange();
    });
    // Adds the unpaid state to the symbol filter set by the measure before, so these two must stay
    // in this order.
    measure(QStringLiteral("list: symbol \"AB*\", unpaid"), [&] { filter.Stan2->setChecked(true); });
    measure(QStringLiteral("list: symbol \"*A*\""), [&] {
        filter.btnWyczyscClick();
        filter.Symbol->setText(QStringLiteral("*A*"));
    });
    // The symbol of the customer with Kod_fi 1 is looked up first, so the filter matches one
    // existing symbol exactly.
    measure(QStringLiteral("list: one payer's exact symbol"), [&] {
        db::Query s(database);
        s.setSql(QStringLiteral("select Symbol from FIRMY where Kod_fi = 1"));
        s.open();
        filter.btnWyczyscClick();
        filter.Symbol->setText(s.asString("Symbol"));
    });
    measure(QStringLiteral("list: series, \"Wszystkie\""), [&] {
        filter.btnWyczyscClick();
        form.OkresLB->setCurrentIndex(dpAll);
        form.OkresLBChange();
        // If no series has that text, findText gives -1 and the combo is left with no selection.
        form.cboStylNo->setCurrentIndex(form.cboStylNo->findText(QStringLiteral("Faktury eksport")));
    });
    // The series chosen for "Wszystkie" stays selected; only the period changes.
    measure(QStringLiteral("list: series, current year"), [&] {
        form.OkresLB->setCurrentIndex(dpCurrentYear);
        form.OkresLBChange();
    });

    // The paid toggle on a row of the current month, there and back.
    {
        // Series index 0 and the current month restore the list before the toggle is timed.
        form.cboStylNo->setCurrentIndex(0);
        form.OkresLB->setCurrentIndex(dpCurrentMonth);
        form.OkresLBChange();
        // Picks row 100, or the last row when the month has fewer; with 7 runs the toggle runs 8
        // times with the warm-up, an even count, so the row ends in its first state.
        form.SelectRow(std::min(100, form.FakturaQ->rowCount() - 1));
        const int doc = form.CurrentDocumentNo();
        Row r{QStringLiteral("paid toggle (current month)")};
        r.list = timed(o.runs, [&] { form.mitemZmienStanClick(); });
        const DocListSql sql = form.ListSql();
        // The bare counterpart flips the same column in one UPDATE, then reads the first page
        // again, as the window must show the new state.
        r.bare = timed(o.runs, [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "update Faktura set ZaplataCalosc = 1 - ZaplataCalosc where DocumentNo = ?", -1,
                               &st, nullptr);
            sqlite3_bind_int(st, 1, doc);
            sqlite3_step(st);
            sqlite3_finalize(st);
            bareSql(h, sql, 200);
        });
        r.rows = countRows(h, sql);
        rows.push_back(r);
        printRow(r);
        // The window should still point at the same document after the toggles.
        if (form.CurrentDocumentNo() != doc)
            out << "  (the toggle lost its row!)\n";
    }

    // Saving a 20-line VAT invoice, as the editor saves a new one.
    {
        db::Query s(database);
        s.setSql(QStringLiteral("select NumerStylNo from NumeracjaStyl where Nazwa = 'Faktury VAT'"));
        s.open();
        const int vat = s.asInt("NumerStylNo");
        // Each call clears the document and its items and fills it anew, so every timed save
        // writes a new 20-line document rather than changing the last one.
        auto fill = [vat](TDocument& d) {
            d.Clear();
            d.ClearItems();
            d.PlatnikNo = 1;
            d.OdbiorcaNo = 1;
            d.VAT = true;
            d.SaveMode = 3;
            d.NumerStylNo = vat;
            for (int l = 0; l < 20; ++l) {
                TSpecItem item;
                item.Indeks = QStringLiteral("T%1").arg(l + 1, 5, 10, QLatin1Char('0'));
                item.Symbol = QStringLiteral("TOWAR %1").arg(l + 1);
                item.Nazwa = QStringList{QStringLiteral("Towar numer %1").arg(l + 1)};
                item.Cena = 10.5 + l;
                item.Ilosc = 2;
                d.AddItem(item);
            }
        };
        TDocument d;
        Row r{QStringLiteral("save a 20-line document")};
        r.list = timed(o.runs, [&] {
            fill(d);
            d.SaveToTable();
        });
        rows.push_back(r);
        printRow(r);
        Row r2{QStringLiteral("  ... with its stock issue")};
        r2.list = timed(o.runs, [&] {
            fill(d);
            // The save and its 20 stock movements share one transaction, committed once, so the
            // time includes both in a single commit.
            db::Transaction t(database);
            d.SaveToTable();
            for (int l = 1; l <= 20; ++l)
                WriteStockMovement(l, true, d.DataWyst, 2, 1);
            t.commit();
        });
        rows.push_back(r2);
        printRow(r2);
    }

    // Query plans are printed after every timing, in the order the list measurements ran.
    out << QStringLiteral("\nQuery plans\n");
    for (const auto& p : plans) {
        out << "  " << p.first << "\n";
        for (const QString& l : p.second)
            out << "      " << l << "\n";
    }
    out.flush();
    // The global settings made before the data was opened are released and the global pointer is
    // left null.
    delete Setup;
    Setup = nullptr;
    return 0;
}

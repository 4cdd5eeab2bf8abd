// The structure check at start-up and the rebuild ("Indeksowanie baz") on a
// data folder of many years.
//
// Builds a data folder by bare inserts in one transaction (by default 100 000
// documents of 1 to 30 lines, 5 000 customers, 10 000 goods), then prints:
// the median time of the start-up structure check beside the bare read of the
// file's schema, and the rebuild's time beside the engine's own VACUUM of the
// same file (the bare work of copying a file afresh).
//
//   bench_rebuild [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
//
// With --folder the data folder is kept there and reused when it already holds a data file.
#include "core/MaintenanceSql.h"
#include "core/TReindexTables.h"
#include "core/TableStructure.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

QTextStream out(stdout);

struct Options
{
    int docs = 100000;
    int customers = 5000;
    int goods = 10000;
    int runs = 7;
    QString folder;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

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
    return median(t);
}

struct Stmt
{
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* h, const char* sql) { sqlite3_prepare_v2(h, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    void run(sqlite3* h)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw db::Database::errorOf(h, rc);
    }
};

void bindText(sqlite3_stmt* s, int i, const QByteArray& t) { sqlite3_bind_text(s, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

// Bare inserts in one transaction: customers, goods, documents and their lines.
void fill(const QString& file, const Options& o)
{
    maint::Connection c(file, false);
    sqlite3* h = c.handle();
    std::mt19937 rnd(26);
    maint::exec(h, "BEGIN");
    {
        Stmt st(h, "INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, VAT_NIP, Aktywny, Odbiorca) VALUES (?1, ?2, ?3, ?4, 'T', 'T')");
        for (int i = 1; i <= o.customers; ++i) {
            sqlite3_bind_int(st.s, 1, i);
            bindText(st.s, 2, QStringLiteral("KLIENT%1").arg(i).toUtf8());
            bindText(st.s, 3, QStringLiteral("Przedsiębiorstwo Handlowe nr %1 sp. z o.o.").arg(i).toUtf8());
            bindText(st.s, 4, QStringLiteral("%1").arg(1000000000 + i).toUtf8());
            st.run(h);
        }
    }
    {
        Stmt st(h, "INSERT INTO TOWARY (Kod_tw, Indeks, Symbol, Nazwa, jm, Cena, VAT_st) VALUES (?1, ?2, ?3, ?4, 'szt.', ?5, '23')");
        for (int i = 1; i <= o.goods; ++i) {
            sqlite3_bind_int(st.s, 1, i);
            bindText(st.s, 2, QStringLiteral("T%1").arg(i).toUtf8());
            bindText(st.s, 3, QStringLiteral("TOWAR%1").arg(i).toUtf8());
            bindText(st.s, 4, QStringLiteral("Towar numer %1 — opis").arg(i).toUtf8());
            sqlite3_bind_double(st.s, 5, 1 + int(rnd() % 100000) / 100.0);
            st.run(h);
        }
    }
    Stmt doc(h, "INSERT INTO FAKTURA (DocumentNo, Numer, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, "
                "TotalNetto, TotalVAT, TotalBrutto, Waluta, VAT, NumerStylNo, NumerYear, NumerMonth) "
                "VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?5, ?6, ?7, ?8, 'PLN', 1, 1, ?9, ?10)");
    Stmt line(h, "INSERT INTO FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, Symbol, jm, Cena, Ilosc, Rabat, VATst, "
                 "Netto, VAT, Nazwa) VALUES (?1, ?2, 1, ?3, ?4, 'szt.', ?5, ?6, 0, '23', ?7, ?8, ?9)");
    const QDate first(2015, 1, 1);
    struct Line
    {
        int goods;
        double price;
        double qty;
    };
    std::vector<Line> lines;
    for (int d = 1; d <= o.docs; ++d) {
        const QDate date = first.addDays(qint64(d) * 3650 / o.docs);
        lines.clear();
        double net = 0;
        for (int p = 1 + int(rnd() % 30); p > 0; --p) {
            lines.push_back({1 + int(rnd() % o.goods), 1 + int(rnd() % 10000) / 100.0, double(1 + int(rnd() % 20))});
            net += lines.back().price * lines.back().qty;
        }
        // The document first: its lines refer to it.
        sqlite3_bind_int(doc.s, 1, d);
        sqlite3_bind_int(doc.s, 2, d);
        bindText(doc.s, 3, QStringLiteral("FV %1/%2").arg(d).arg(date.year()).toUtf8());
        sqlite3_bind_int(doc.s, 4, 1 + int(rnd() % o.customers));
        bindText(doc.s, 5, date.toString(Qt::ISODate).toUtf8());
        sqlite3_bind_double(doc.s, 6, net);
        sqlite3_bind_double(doc.s, 7, net * 0.23);
        sqlite3_bind_double(doc.s, 8, net * 1.23);
        sqlite3_bind_int(doc.s, 9, date.year());
        sqlite3_bind_int(doc.s, 10, date.month());
        doc.run(h);
        for (size_t p = 0; p < lines.size(); ++p) {
            const Line& l = lines[p];
            sqlite3_bind_int(line.s, 1, d);
            sqlite3_bind_int(line.s, 2, int(p) + 1);
            bindText(line.s, 3, QStringLiteral("T%1").arg(l.goods).toUtf8());
            bindText(line.s, 4, QStringLiteral("TOWAR%1").arg(l.goods).toUtf8());
            sqlite3_bind_double(line.s, 5, l.price);
            sqlite3_bind_double(line.s, 6, l.qty);
            sqlite3_bind_double(line.s, 7, l.price * l.qty);
            sqlite3_bind_double(line.s, 8, l.price * l.qty * 0.23);
            bindText(line.s, 9, QStringLiteral("Towar numer %1 — opis").arg(l.goods).toUtf8());
            line.run(h);
        }
    }
    maint::exec(h, "COMMIT");
}

double fileMb(const QString& path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& a = args[i];
        const QString& v = args[i + 1];
        if (a == QLatin1String("--docs"))
            o.docs = std::max(1, v.toInt());
        else if (a == QLatin1String("--customers"))
            o.customers = std::max(1, v.toInt());
        else if (a == QLatin1String("--goods"))
            o.goods = std::max(1, v.toInt());
        else if (a == QLatin1String("--runs"))
            o.runs = std::max(1, v.toInt());
        else if (a == QLatin1String("--folder"))
            o.folder = QFileInfo(v).absoluteFilePath();
    }
    QTemporaryDir temp;
    const QString folder = o.folder.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("dane")) : o.folder;
    const QString file = db::Database::dataFilePath(folder);
    try {
        if (!QFileInfo::exists(file)) {
            out << QStringLiteral("Building %1 documents, %2 customers, %3 goods in %4\n")
                       .arg(o.docs).arg(o.customers).arg(o.goods).arg(folder);
            out.flush();
            db::createDataFile(folder);
            const double ms = timedMs([&] { fill(file, o); });
            out << QStringLiteral("  built in %1 s\n").arg(ms / 1000, 0, 'f', 1);
        } else {
            out << QStringLiteral("Reusing %1\n").arg(folder);
        }
        {
            maint::Connection c(file, false);
            out << QStringLiteral("Data file: %1 MB; %2 documents, %3 lines\n\n")
                       .arg(fileMb(file), 0, 'f', 1)
                       .arg(maint::value(c.handle(), "SELECT count(*) FROM FAKTURA").toLongLong())
                       .arg(maint::value(c.handle(), "SELECT count(*) FROM FAKSPEC").toLongLong());
        }

        // The start-up check on the program's own connection, as the first activation runs it.
        {
            db::Database database(QStringLiteral("BENCH_REBUILD"));
            database.open(folder);
            bool needs = false;
            const double check = medianMs(o.runs, [&] { needs = DatabaseNeedsUpdate(database); });
            const double bare = medianMs(o.runs, [&] {
                maint::rows(database.handle(), "SELECT name, sql FROM sqlite_master");
            });
            out << QStringLiteral("%1 %2 ms   bare schema read %3 ms   x%4   (goal: under 50 ms; update needed: %5)\n")
                       .arg("structure check", -20)
                       .arg(check, 8, 'f', 2)
                       .arg(bare, 8, 'f', 2)
                       .arg(bare > 0 ? check / bare : 0, 0, 'f', 1)
                       .arg(needs ? "yes" : "no");
            database.closeAll();
        }

        // The rebuild, then the engine's own VACUUM of the same file.
        TReindexTables r;
        r.PathName = file;
        const double sizeBefore = fileMb(file);
        const double rebuild = timedMs([&] { r.Execute(); });
        if (!r.Succeeded())
            out << "rebuild failed: " << r.Failures.join("; ") << "\n";
        const double sizeAfter = fileMb(file);
        const double vacuum = timedMs([&] {
            maint::Connection c(file, true);
            maint::exec(c.handle(), "VACUUM");
        });
        out << QStringLiteral("%1 %2 ms   bare VACUUM %3 ms   x%4   (%5 MB -> %6 MB)\n")
                   .arg("rebuild", -20)
                   .arg(rebuild, 8, 'f', 0)
                   .arg(vacuum, 8, 'f', 0)
                   .arg(vacuum > 0 ? rebuild / vacuum : 0, 0, 'f', 2)
                   .arg(sizeBefore, 0, 'f', 1)
                   .arg(sizeAfter, 0, 'f', 1);
    } catch (const db::DbError& e) {
        out << "error: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

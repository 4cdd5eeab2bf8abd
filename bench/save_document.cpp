// Saving a sales document on a data folder of many years.
//
// Builds a data folder (by default 100 000 documents of 1 to 9 lines each
// over ten years, 5 000 customers, 10 000 goods with their stock levels and a
// stock movement for every catalogue line) with plain SQL in one transaction,
// then saves 20-line documents the way the document editor does: the document
// model's save with a new number of its series followed by the stock issue of
// its catalogue lines, all in one transaction. Prints the median, the fastest
// and the slowest of the runs, for a new document and for a saved document
// saved again keeping its number.
//
//   bench_save_document [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
//
// With --folder the data folder is kept there and reused when it already
// holds a data file.
#include "core/TSetup.h"
#include "documents/SaveDocument.h"
#include "documents/TDocument.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

QTextStream out(stdout);

struct Options {
    int docs = 100000;
    int customers = 5000;
    int goods = 10000;
    int runs = 15;
    QString folder;
};

constexpr int kSeries = 1;
constexpr int kLinesPerSave = 20;
constexpr int kTypedLinesPerSave = 4;   // the rest come from the catalogue

// A prepared statement of the filler, on the raw connection.
class Insert {
public:
    Insert(sqlite3* h, const char* sql)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    Insert& i(int pos, qint64 v)
    {
        sqlite3_bind_int64(stmt_, pos, v);
        return *this;
    }
    Insert& d(int pos, double v)
    {
        sqlite3_bind_double(stmt_, pos, v);
        return *this;
    }
    Insert& t(int pos, const QByteArray& v)
    {
        sqlite3_bind_text(stmt_, pos, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        sqlite3_reset(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* h, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

int scalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.value(0).toInt();
}

QByteArray goodsIndex(int i) { return QByteArray("T") + QByteArray::number(i); }
QByteArray goodsSymbol(int i) { return QByteArray("TOWAR-") + QByteArray::number(i); }

// The filler: customers, goods with stock, one numbering series, and the
// documents with their lines and the stock movements of their catalogue lines.
void fill(const Options& o)
{
    sqlite3* h = db::Database::main().handle();
    std::mt19937 rnd(20240310);
    QElapsedTimer timer;
    timer.start();
    exec(h, "BEGIN IMMEDIATE");

    exec(h, "insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
            "values (1, 'Faktury VAT', 2, 'FV <NR>/<rrrr>', 0)");
    {
        Insert c(h, "insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_kod, Adr_poczta, Adr_prefix, Adr_ulica, "
                    "VAT_NIP, VAT_status, Blokada, Aktywny, Odbiorca, Dostawca) "
                    "values (?1, ?2, ?3, '00-950', 'Warszawa', 'ul.', 'Długa 5', ?4, 1, 0, 'T', 'T', 'F')");
        for (int k = 1; k <= o.customers; ++k)
            c.i(1, k)
                .t(2, "FIRMA" + QByteArray::number(k))
                .t(3, "Firma handlowa nr " + QByteArray::number(k))
                .t(4, QByteArray::number(5260000000LL + k))
                .run();
    }
    {
        Insert g(h, "insert into TOWARY (Kod_tw, Indeks, Symbol, Nazwa, jm, Cena, Rabat, VAT_st, SWW, WalutaNo) "
                    "values (?1, ?2, ?3, ?4, 'szt.', ?5, 0, '23', '-', 1)");
        Insert s(h, "insert into MAGSTAN (TowarNo, Stan) values (?1, 1000000)");
        for (int k = 1; k <= o.goods; ++k) {
            g.i(1, k).t(2, goodsIndex(k)).t(3, goodsSymbol(k)).t(4, "Towar numer " + QByteArray::number(k)).d(5, 1 + k % 500).run();
            s.i(1, k).run();
        }
    }

    Insert head(h, "insert into FAKTURA (DocumentNo, Numer, NumerYear, NumerMonth, NumerStylNo, NumerStr, PlatnikNo, "
                   "OdbiorcaNo, DataWyst, DataSprz, PlatnoscDni, PlatnoscData, PlatnoscForma, PlatnoscOdWyst, "
                   "ZaplataCalosc, Waluta, ProForma, VAT, Korekta, UserType, KorektaNo, OperatorNo, CenyNetto, "
                   "RabatOdCeny, TotalNetto, TotalVAT, TotalBrutto, WalutaTabelaNo, WalutaTabelaData) "
                   "values (?1, ?2, ?3, 1, 1, ?4, ?5, ?5, ?6, ?6, 14, ?6, 1, 1, 0, 'PLN', 0, 1, 0, 0, 0, 1, 1, 1, "
                   "?7, ?8, ?9, 1, ?6)");
    Insert line(h, "insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, SWW, Symbol, jm, Cena, Ilosc, Rabat, "
                   "VATst, Netto, VAT, Nazwa) values (?1, ?2, 1, ?3, '-', ?4, 'szt.', ?5, ?6, 0, '23', ?7, ?8, ?9)");
    Insert move(h, "insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) "
                   "values (?1, ?2, ?3, 1, ?4, ?5)");
    Insert counter(h, "insert into LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth) "
                      "values (1, ?1, 1, ?2, ?3, 0)");

    struct Line {
        bool typed = false;
        int goods = 0;
        double price = 0, qty = 0;
    };

    // Ten years up to today, the documents spread evenly and numbered per year.
    const QDate today = ui::Clock::today();
    const QDate first = today.addYears(-10);
    const qint64 span = first.daysTo(today);
    int numberInYear = 0, year = 0, pozycja = 0, lineCount = 0;
    QList<QPair<int, int>> years;   // year, last number in it
    std::vector<Line> body;
    for (int n = 1; n <= o.docs; ++n) {
        const QDate date = first.addDays(span * (n - 1) / o.docs);
        if (date.year() != year) {
            if (year)
                years.append({year, numberInYear});
            year = date.year();
            numberInYear = 0;
        }
        ++numberInYear;
        const int payer = 1 + static_cast<int>(rnd() % o.customers);
        const QByteArray day = date.toString(Qt::ISODate).toLatin1();

        body.clear();
        const int lines = 1 + static_cast<int>(rnd() % 9);
        double net = 0;
        for (int p = 0; p < lines; ++p) {
            Line l;
            l.typed = rnd() % 4 == 0;
            l.goods = 1 + static_cast<int>(rnd() % o.goods);
            l.price = 1 + l.goods % 500;
            l.qty = 1 + static_cast<int>(rnd() % 10);
            net += l.price * l.qty;
            body.push_back(l);
        }
        head.i(1, n)
            .i(2, n)
            .i(3, numberInYear)
            .t(4, "FV " + QByteArray::number(numberInYear) + "/" + QByteArray::number(date.year()))
            .i(5, payer)
            .t(6, day)
            .d(7, net)
            .d(8, net * 0.23)
            .d(9, net * 1.23)
            .run();
        for (int p = 0; p < lines; ++p) {
            const Line& l = body[p];
            const double lineNet = l.price * l.qty;
            line.i(1, n)
                .i(2, p + 1)
                .t(3, l.typed ? QByteArray() : goodsIndex(l.goods))
                .t(4, l.typed ? QByteArray("USLUGA") : goodsSymbol(l.goods))
                .d(5, l.price)
                .d(6, l.qty)
                .d(7, lineNet)
                .d(8, lineNet * 0.23)
                .t(9, l.typed ? QByteArray("Usługa") : "Towar numer " + QByteArray::number(l.goods))
                .run();
            ++lineCount;
            if (!l.typed)
                move.i(1, l.goods).t(2, day).i(3, ++pozycja).d(4, l.qty).i(5, payer).run();
        }
    }
    years.append({year, numberInYear});
    for (const auto& [y, last] : years)
        counter.i(1, y).i(2, o.docs).i(3, last).run();
    exec(h, "COMMIT");
    exec(h, "ANALYZE");
    out << QStringLiteral("data folder built in %1 s: %2 documents, %3 lines, %4 stock movements, %5 customers, "
                          "%6 goods\n")
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
               .arg(o.docs)
               .arg(lineCount)
               .arg(pozycja)
               .arg(o.customers)
               .arg(o.goods);
    out.flush();
}

// A 20-line document for a payer: most lines from the catalogue, some typed.
void makeDocument(TDocument& doc, int payer, std::mt19937& rnd, int goods)
{
    doc.Clear();
    doc.PlatnikNo = payer;
    doc.OdbiorcaNo = payer;
    doc.NumerStylNo = kSeries;
    doc.DataWyst = ui::Clock::today();
    doc.DataSprz = doc.DataWyst;
    doc.PlatnoscData = doc.DataWyst.addDays(14);
    doc.WalutaTabelaNo = 1;
    doc.WalutaTabelaData = doc.DataWyst;
    doc.Waluta = QStringLiteral("PLN");
    for (int p = 0; p < kLinesPerSave; ++p) {
        auto line = std::make_unique<TSpecItem>();
        const int g = 1 + static_cast<int>(rnd() % goods);
        if (p < kLinesPerSave - kTypedLinesPerSave) {
            line->Indeks = QString::fromLatin1(goodsIndex(g));
            line->Symbol = QString::fromLatin1(goodsSymbol(g));
            line->Nazwa = QStringList{QStringLiteral("Towar numer %1").arg(g)};
        } else {
            line->Symbol = QStringLiteral("USLUGA");
            line->Nazwa = QStringList{QString::fromUtf8("Usługa montażu"), QString::fromUtf8("wraz z dojazdem")};
        }
        line->Cena = 1 + g % 500;
        line->Ilosc = 1 + static_cast<int>(rnd() % 10);
        doc.AddItem(std::move(line));
    }
}

struct Figures {
    double median = 0, fastest = 0, slowest = 0;
};

Figures figures(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return {n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2, t.front(), t.back()};
}

void print(const char* what, const Figures& f, int runs)
{
    out << QStringLiteral("%1: median %2 ms (fastest %3 ms, slowest %4 ms, %5 runs)\n")
               .arg(QLatin1String(what))
               .arg(f.median, 0, 'f', 2)
               .arg(f.fastest, 0, 'f', 2)
               .arg(f.slowest, 0, 'f', 2)
               .arg(runs);
}

Options parse(const QStringList& args)
{
    Options o;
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
            o.folder = v;
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app.arguments());

    QTemporaryDir temp;
    const QString folder = o.folder.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("dane")) : o.folder;
    const bool reuse = QFileInfo::exists(db::Database::dataFilePath(folder));
    TSetup settings(QDir(temp.path()).filePath(QStringLiteral("QWIL.INI")));
    settings.CheckMagazyn = true;
    Setup = &settings;

    int result = 0;
    try {
        if (!reuse) {
            QDir().mkpath(folder);
            db::createDataFile(folder);
        }
        db::Database::main().open(folder);
        if (!reuse)
            fill(o);
        else
            out << QStringLiteral("data folder reused: %1 documents\n")
                       .arg(scalar(QStringLiteral("select count(*) from FAKTURA")));
        const int customers = scalar(QStringLiteral("select count(*) from FIRMY"));
        const int goods = scalar(QStringLiteral("select count(*) from TOWARY"));

        std::mt19937 rnd(7);
        TDocument doc;
        std::vector<double> check, fresh, again;
        for (int run = 0; run <= o.runs; ++run) {
            makeDocument(doc, 1 + static_cast<int>(rnd() % customers), rnd, goods);
            doc.SaveMode = 3;   // a new numbered document, as "Numerowany - Dokument"
            QElapsedTimer timer;
            timer.start();
            // The stock check the editor makes before the save.
            if (LinesMissingFromCatalogue(doc).size() != kTypedLinesPerSave)
                throw std::runtime_error("the stock check missed catalogue lines");
            const double checked = timer.nsecsElapsed() / 1e6;
            timer.restart();
            SaveDocumentWithStock(doc, IssueDocumentStock);
            const double first = timer.nsecsElapsed() / 1e6;

            doc.SaveMode = 4;   // saved again keeping its number
            timer.restart();
            SaveDocumentWithStock(doc, {});
            const double second = timer.nsecsElapsed() / 1e6;
            if (run > 0) {   // the first run warms the caches up
                check.push_back(checked);
                fresh.push_back(first);
                again.push_back(second);
            }
        }
        out << QStringLiteral("documents now: %1; last number: %2\n")
                   .arg(scalar(QStringLiteral("select count(*) from FAKTURA")))
                   .arg(doc.NumerStr);
        print("stock check of a 20-line document (before the save)", figures(check), o.runs);
        print("new 20-line document, numbered, with its stock issue", figures(fresh), o.runs);
        print("the same document saved again keeping its number", figures(again), o.runs);
    } catch (const db::DbError& e) {
        out << QStringLiteral("database error: %1\n").arg(e.message());
        result = 1;
    } catch (const DocumentError& e) {
        out << QStringLiteral("document error: %1\n").arg(e.message());
        result = 1;
    } catch (const std::exception& e) {
        out << QStringLiteral("error: %1\n").arg(QString::fromUtf8(e.what()));
        result = 1;
    }
    out.flush();
    db::Database::main().closeAll();
    Setup = nullptr;
    return result;
}

/*
 * Builds the benchmark data folder when it has no data file, and opens it either way. It seeds the
 * numbering series, then fills customers, goods with opening stock, and sales documents with their
 * lines. All of this runs in one immediate transaction of RawStatement inserts, driven by a
 * fixed-seed generator. Document numbers follow per-series counters, yearly except the export
 * series, which counts per month. The LastNumbers rows and stock levels are derived at the end
 * from what was inserted, and line values and totals come from TDocument pricing. The rest parses
 * the command-line options, steps a bare statement over all its rows, and formats the goods index
 * and symbol.
 */
#include "BenchData.h"
#include "BenchRun.h"

#include <cstdio>

#include "documents/numbering/DefaultSeries.h"
#include "documents/sales/TDocument.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/Clock.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Surname pool for customers; build draws indexes 0 to 29, so the 30 entries must all stay.
const char* const kNames[] = {"KOWALSKI", "NOWAK", "WIŚNIEWSKI", "WÓJCIK", "KOWALCZYK", "KAMIŃSKI", "LEWANDOWSKI",
                              "ZIELIŃSKI", "SZYMAŃSKI", "WOŹNIAK", "DĄBROWSKI", "KOZŁOWSKI", "JANKOWSKI", "MAZUR",
                              "KWIATKOWSKI", "KRAWCZYK", "PIOTROWSKI", "GRABOWSKI", "NOWAKOWSKI", "PAWŁOWSKI",
                              "MICHALSKI", "NOWICKI", "ADAMCZYK", "DUDEK", "ZAJĄC", "WIECZOREK", "JABŁOŃSKI",
                              "KRÓL", "MAJEWSKI", "OLSZEWSKI"};
// Goods names, picked by (k - 1) % 20, so goods 1 and 21 share a name.
const char* const kGoods[] = {"ŚRUBA", "NAKRĘTKA", "PODKŁADKA", "KABEL", "PRZEWÓD", "TAŚMA", "KLEJ", "FARBA",
                              "PĘDZEL", "WAŁEK", "DESKA", "PŁYTA", "PROFIL", "KĄTOWNIK", "ZAWIAS", "ZAMEK",
                              "KLAMKA", "USŁUGA MONTAŻU", "TRANSPORT", "PAPIER"};
// Drawn with uniform(0, 5): "23" fills three of the six slots, so about half the goods get it, and
// each other entry about one in six.
const char* const kRates[] = {"23", "23", "23", "8", "5", "zw"};

using Insert = RawStatement;

// Runs SQL directly on the raw handle and turns a failure into std::runtime_error with SQLite's
// text; the message is copied before sqlite3_free releases the buffer sqlite3_exec allocated.
void exec(sqlite3* h, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Key of the numbering series with this name, or 0 when no row matches; seedSeries treats 0 as
// absent.
int seriesKey(db::Database& database, const QString& name)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select NumerStylNo from NumeracjaStyl where Nazwa = :n"));
    q.setParam(QStringLiteral("n"), name);
    q.open();
    return q.isEmpty() ? 0 : q.asInt("NumerStylNo");
}

// Gathers the series keys the generator needs: the defaults that SeedDefaultNumberingSeries
// returns, matched by their setting names, plus an export series that is inserted when missing.
BenchSeries seedSeries(db::Database& database)
{
    BenchSeries s;
    for (const auto& p : SeedDefaultNumberingSeries(database)) {
        if (p.first == QLatin1String("DomCiagProForma"))
            s.proForma = p.second;
        else if (p.first == QLatin1String("DomCiagFakturyVat"))
            s.vat = p.second;
        else if (p.first == QLatin1String("DomCiagRachunki"))
            s.bills = p.second;
        else if (p.first == QLatin1String("DomCiagKorektyVat"))
            s.corrVat = p.second;
        else if (p.first == QLatin1String("DomCiagKorektyRach"))
            s.corrBills = p.second;
        else if (p.first == QLatin1String("DomCiagDokUzytk"))
            s.user = p.second;
    }
    // Runs on every open, so a reused folder gets its export series too; it is created only on the
    // first run.
    s.vatExport = seriesKey(database, QStringLiteral("Faktury eksport"));
    if (!s.vatExport) {
        db::Query ins(database);
        // The new key is one past the current maximum, and the row is read back by name rather
        // than computed here.
        ins.setSql(QStringLiteral("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                                  "select max(NumerStylNo) + 1, 'Faktury eksport', 3, 'FE <NM>/<mm>/<rr>', 0 "
                                  "from NumeracjaStyl"));
        ins.exec();
        s.vatExport = seriesKey(database, QStringLiteral("Faktury eksport"));
    }
    return s;
}

// Fills a freshly created data file. Customers and goods come first, because documents refer to
// them by key 1..customers and 1..goods. Then come the documents in date order, then the
// LastNumbers counters, and last the stock levels recomputed from the movements.
void build(db::Database& database, const BenchDataOptions& o, const BenchSeries& series,
           const std::function<void(const QString&)>& report)
{
    sqlite3* h = database.handle();
    // Fixed seed: the same options and the same day of building give the same rows.
    std::mt19937 rnd(20240501);
    // Both ends inclusive: uniform(1, 20) can return 1 and 20.
    auto uniform = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    QElapsedTimer timer;
    timer.start();
    // IMMEDIATE takes the write lock at once, and the whole build is one commit instead of one per
    // insert.
    exec(h, "BEGIN IMMEDIATE");

    {
        Insert c(h, "insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_kod, Adr_poczta, Adr_ulica, VAT_NIP, "
                    "Aktywny, Odbiorca, Dostawca) values (?1, ?2, ?3, '00-950', 'WARSZAWA', ?4, ?5, 'T', 'T', 'F')");
        for (int k = 1; k <= o.customers; ++k) {
            // Two random capital letters, so symbols and names vary beyond the 30 surnames.
            const QString prefix = QString(QChar('A' + uniform(0, 25))) + QChar('A' + uniform(0, 25));
            const QString name = QString::fromUtf8(kNames[uniform(0, 29)]);
            // Kod_fi is k, matching the payer draws uniform(1, o.customers) further down.
            c.i(1, k)
                .t(2, QStringLiteral("%1 %2 %3").arg(prefix, name).arg(k))
                .t(3, QStringLiteral("%1 %2 Sp. z o.o.").arg(name, prefix))
                .t(4, QStringLiteral("ul. Długa %1").arg(uniform(1, 200)))
                .t(5, QString::number(1000000000LL + k * 7919LL))
                .run();
        }
    }

    // The price and rate of each goods item, kept to price the document lines later without
    // reading them back.
    struct Goods {
        QString rate;
        double price;
    };
    // One slot more than the goods count so the goods number indexes directly; slot 0 is never
    // used.
    std::vector<Goods> goods(size_t(o.goods) + 1);
    // Counts every MAGRUCH row, both the opening receipts and the issues; it gives each movement
    // its Pozycja and is reported as the movement count.
    int pozycja = 0;
    const QDate today = ui::Clock::today();
    // Documents spread from ten years before today up to today.
    const QDate first = today.addYears(-10);
    {
        Insert t(h, "insert into TOWARY (Kod_tw, Indeks, Symbol, Nazwa, jm, Cena, VAT_st) "
                    "values (?1, ?2, ?3, ?4, 'szt.', ?5, ?6)");
        // The stock value here is overwritten by the update after the documents, so it is only an
        // initial row.
        Insert stock(h, "insert into MAGSTAN (TowarNo, Stan, StanMin, StanMax) values (?1, 1000000, 0, 0)");
        // Opening receipt (Wydanie 0) on the first day, large enough that issues never drive stock
        // below zero.
        Insert move(h, "insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) "
                       "values (?1, ?2, ?3, 0, 1000000, 0)");
        const QString opening = first.toString(Qt::ISODate);
        for (int k = 1; k <= o.goods; ++k) {
            Goods& g = goods[size_t(k)];
            g.rate = QString::fromUtf8(kRates[uniform(0, 5)]);
            // Prices in grosz steps from 1.00 to 999.99: uniform(100, 99999) / 100.
            g.price = uniform(100, 99999) / 100.0;
            t.i(1, k)
                .t(2, BenchGoodsIndex(k))
                .t(3, BenchGoodsSymbol(k))
                .t(4, QStringLiteral("%1, rozmiar %2").arg(QString::fromUtf8(kGoods[(k - 1) % 20])).arg(uniform(1, 99)))
                .d(5, g.price)
                .t(6, g.rate)
                .run();
            stock.i(1, k).run();
            // The parameters bound in the SQL text stay fixed; only the goods key, date and
            // Pozycja change per row.
            move.i(1, k).t(2, opening).i(3, ++pozycja).run();
        }
    }

    // ?7 fills both the payer and the recipient, and ?8 fills the issue date, the sale date and
    // the currency table date. The payment date ?9 is fourteen days after ?8, matching the fixed
    // 14 days.
    Insert head(h, "insert into FAKTURA (DocumentNo, Numer, NumerYear, NumerMonth, NumerStylNo, NumerStr, PlatnikNo, "
                   "OdbiorcaNo, DataWyst, DataSprz, PlatnoscDni, PlatnoscData, PlatnoscForma, PlatnoscOdWyst, "
                   "ZaplataCalosc, Waluta, ProForma, VAT, Korekta, UserType, KorektaNo, OperatorNo, CenyNetto, "
                   "RabatOdCeny, TotalNetto, TotalVAT, TotalBrutto, WalutaTabelaNo, WalutaTabelaData) "
                   "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?8, 14, ?9, 1, 1, ?10, 'PLN', ?11, ?12, ?13, ?14, "
                   "?15, 1, 1, 1, ?16, ?17, ?18, 1, ?8)");
    // FAKSPEC has no goods key; the index and symbol identify the goods line.
    Insert line(h, "insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, SWW, Symbol, jm, Cena, Ilosc, Rabat, "
                   "VATst, Netto, VAT, Nazwa) values (?1, ?2, ?3, ?4, '', ?5, 'szt.', ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    // Issue movement (Wydanie 1) for one line, with the line's quantity and the payer as the firm.
    Insert issue(h, "insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) "
                    "values (?1, ?2, ?3, 1, ?4, ?5)");

    // Counters per series: the total, and per (year, month) of the counter row.
    std::map<int, int> totals;
    // Key (series, year, month, or 1 for yearly series) to the yearly and monthly numbers last
    // given. Documents come in date order, so the last write holds the highest numbers.
    std::map<std::tuple<int, int, int>, std::pair<int, int>> counterRows;   // -> year number, month number
    std::map<std::pair<int, int>, int> inYear;
    std::map<std::tuple<int, int, int>, int> inMonth;
    // Documents that a correction may point to, split by VAT document and bill.
    std::vector<int> vatDocs, bills;
    const qint64 span = first.daysTo(today);
    int lineCount = 0;
    TDocument priced;
    priced.CenyNetto = true;
    priced.RabatOdCeny = true;
    for (int n = 1; n <= o.docs; ++n) {
        // Dates are spread evenly: with span 3652, docs 5 and n 3, 3652 * 2 / 4 puts the date 1826
        // days after first. n = docs lands on today, and max(1, ...) keeps docs = 1 from dividing
        // by zero.
        const QDate date = first.addDays(span * (n - 1) / std::max(1, o.docs - 1));
        const QString day = date.toString(Qt::ISODate);
        const int payer = uniform(1, o.customers);
        // Documents older than 60 days are paid about 95% of the time, newer ones 30%.
        const bool paid = date.daysTo(today) > 60 ? uniform(0, 99) < 95 : uniform(0, 99) < 30;
        // Rolls 0-7 give a pro forma, 8-69 a VAT invoice, 70-77 an export invoice and 78-89 a
        // bill. Rolls 90-96 give a correction once something exists to correct. The rest, and
        // 90-96 before any invoice or bill, give a user document.
        const int roll = uniform(0, 99);
        int stylNo = series.vat, correctionOf = 0;
        bool proForma = false, vat = true, korekta = false, user = false, stockIssue = true;
        if (roll < 8) {
            proForma = true;
            stylNo = series.proForma;
            stockIssue = false;
        } else if (roll < 70) {
            vatDocs.push_back(n);
        } else if (roll < 78) {
            stylNo = series.vatExport;
            vatDocs.push_back(n);
        } else if (roll < 90) {
            vat = false;
            stylNo = series.bills;
            bills.push_back(n);
        } else if (roll < 97 && (!vatDocs.empty() || !bills.empty())) {
            // With both pools filled, rolls 90-94 correct a VAT document and 95-96 a bill; with
            // only one pool, that pool is used.
            const bool ofVat = bills.empty() || (!vatDocs.empty() && roll < 95);
            const std::vector<int>& pool = ofVat ? vatDocs : bills;
            correctionOf = pool[size_t(uniform(0, int(pool.size()) - 1))];
            vat = ofVat;
            korekta = true;
            stylNo = ofVat ? series.corrVat : series.corrBills;
            // Pro formas and corrections move no stock.
            stockIssue = false;
        } else {
            user = true;
            stylNo = series.user;
        }

        // The number: yearly series count within the year, the export series within the month.
        const bool monthly = stylNo == series.vatExport;
        // total counts over all years, y within the series and year, m within the series, year and
        // month; each map creates its counter at 0 on first use.
        const int total = ++totals[stylNo];
        const int y = ++inYear[{stylNo, date.year()}];
        const int m = ++inMonth[{stylNo, date.year(), date.month()}];
        // Yearly series keep one counter row per year under month 1; the export series keeps one
        // per month.
        counterRows[{stylNo, date.year(), monthly ? date.month() : 1}] = {y, m};
        // Two-digit year: 2005 gives "05".
        const QString yy = QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
        const QString mm = QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
        QString numer;
        // Export numbers restart each month, as "FE 3/05/24" for the third of that month. The
        // others use the yearly count and the full year, as "FV 12/2024".
        if (monthly)
            numer = QStringLiteral("FE %1/%2/%3").arg(m).arg(mm, yy);
        else {
            const char* prefix = proForma ? "PF" : korekta ? (vat ? "KFV" : "KR") : user ? "DW" : vat ? "FV" : "R";
            numer = QStringLiteral("%1 %2/%3").arg(QLatin1String(prefix)).arg(y).arg(date.year());
        }

        // Priced by the program's own document model, as a save would: the
        // lines on net prices with the discount on the unit price, the
        // totals from the VAT summary.
        priced.Loading = true;
        // The single TDocument is reused for every document, so its items are cleared before this
        // document's lines are added.
        priced.Items.clear();
        priced.VAT = vat;
        const int lines = uniform(1, 20);
        // The goods number of each line, needed to write the index and symbol, since TSpecItem is
        // given no goods key here.
        std::vector<int> lineGoods;
        for (int k = 0; k < lines; ++k) {
            const int goodsNo = uniform(1, o.goods);
            const Goods& g = goods[size_t(goodsNo)];
            auto l = std::make_unique<TSpecItem>();
            // Each line takes the document's pricing flags so GetNet and GetVAT follow the same
            // rules as the totals.
            l->CenyNetto = priced.CenyNetto;
            l->RabatOdCeny = priced.RabatOdCeny;
            l->VATFromNet = priced.VATFromNet;
            l->CzyVAT = vat;
            l->Cena = g.price;
            l->Ilosc = uniform(1, 20);
            // A 5 discount on about one line in ten.
            l->Rabat = uniform(0, 9) == 0 ? 5 : 0;
            l->VATst = g.rate;
            priced.Items.push_back(std::move(l));
            lineGoods.push_back(goodsNo);
        }
        // Loading is cleared before RebuildVATSummary, which then runs once over the full line
        // set.
        priced.Loading = false;
        priced.RebuildVATSummary();
        // This local hides the per-series totals map for the rest of the loop body; the map was
        // already incremented above.
        const TDocument::StoredTotals totals = priced.GetStoredTotals();
        head.i(1, n)
            .i(2, total)
            .i(3, y)
            .i(4, m)
            .i(5, stylNo)
            .t(6, numer)
            .i(7, payer)
            .t(8, day)
            .t(9, date.addDays(14).toString(Qt::ISODate))
            .i(10, paid ? 1 : 0)
            .i(11, proForma ? 1 : 0)
            .i(12, vat ? 1 : 0)
            .i(13, korekta ? 1 : 0)
            .i(14, user ? 1 : 0)
            .i(15, correctionOf)
            .d(16, totals.Netto)
            .d(17, totals.VAT)
            .d(18, totals.Brutto)
            .run();
        // GetItem is 1-based, matching lineGoods[p - 1].
        for (int p = 1; p <= lines; ++p) {
            const TSpecItem& l = *priced.GetItem(p);
            const int goodsNo = lineGoods[size_t(p - 1)];
            line.i(1, n)
                .i(2, p)
                .i(3, l.CzyVAT ? 1 : 0)
                .t(4, BenchGoodsIndex(goodsNo))
                .t(5, BenchGoodsSymbol(goodsNo))
                .d(6, l.Cena)
                .d(7, l.Ilosc)
                .d(8, l.Rabat)
                .t(9, l.VATst)
                .d(10, l.GetNet())
                .d(11, l.GetVAT())
                .t(12, QStringLiteral("%1 %2").arg(QString::fromUtf8(kGoods[(goodsNo - 1) % 20])).arg(goodsNo))
                .run();
            ++lineCount;
            if (stockIssue)
                issue.i(1, goodsNo).t(2, day).i(3, ++pozycja).d(4, l.Ilosc).i(5, payer).run();
        }
        // Progress line every 20000 documents, with the seconds since the build began.
        if (n % 20000 == 0)
            report(QStringLiteral("  %1 documents: %2 s").arg(n).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }
    {
        // One counter row per key gathered above, each with the series total over all years as
        // NbrTotal.
        Insert counter(h, "insert into LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth) "
                          "values (?1, ?2, ?3, ?4, ?5, ?6)");
        for (const auto& [key, numbers] : counterRows) {
            const auto& [stylNo, year, month] = key;
            counter.i(1, stylNo).i(2, year).i(3, month).i(4, totals[stylNo]).i(5, numbers.first).i(6, numbers.second).run();
        }
    }
    // Stock becomes receipts minus issues. A goods item with issues of 3 and 5 ends at 1000000 - 8
    // = 999992. Every goods item has its opening receipt, so the sum is never null.
    exec(h, "update MAGSTAN set Stan = (select sum(case when Wydanie = 1 then -Ilosc else Ilosc end) "
            "from MAGRUCH where MAGRUCH.TowarNo = MAGSTAN.TowarNo)");
    exec(h, "COMMIT");
    // Statistics gathered after the commit, on the filled tables, for the benchmarks' queries.
    exec(h, "ANALYZE");
    report(QStringLiteral("data folder built in %1 s: %2 documents, %3 lines, %4 stock movements, %5 customers, "
                          "%6 goods")
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
               .arg(o.docs)
               .arg(lineCount)
               .arg(pozycja)
               .arg(o.customers)
               .arg(o.goods));
}

} // namespace

// Prepares the SQL up to its terminating NUL; a failure throws with the connection's message.
RawStatement::RawStatement(sqlite3* h, const char* sql)
{
    if (sqlite3_prepare_v2(h, sql, -1, &st_, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
}

RawStatement::~RawStatement() { sqlite3_finalize(st_); }

// Binds a 1-based parameter and returns the statement for chaining. Bindings survive the reset in
// run, so only changed parameters need rebinding.
RawStatement& RawStatement::i(int pos, qint64 v)
{
    sqlite3_bind_int64(st_, pos, v);
    return *this;
}

RawStatement& RawStatement::d(int pos, double v)
{
    sqlite3_bind_double(st_, pos, v);
    return *this;
}

RawStatement& RawStatement::t(int pos, const QString& v)
{
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because b is destroyed when this returns.
    sqlite3_bind_text(st_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    return *this;
}

// Steps until no rows remain, keeping column 0 of the first row. Any end other than SQLITE_DONE
// throws. The reset lets the same statement run again with its current bindings.
qint64 RawStatement::run()
{
    qint64 first = 0;
    bool seen = false;
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW)
        if (!seen) {
            first = sqlite3_column_int64(st_, 0);
            seen = true;
        }
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st_)));
    sqlite3_reset(st_);
    return first;
}

// Zero-padded to five digits: 42 gives "T00042"; larger numbers simply grow longer.
QString BenchGoodsIndex(int k) { return QStringLiteral("T%1").arg(k, 5, 10, QLatin1Char('0')); }

// The catalogue name plus k: 21 gives the first name followed by " 21".
QString BenchGoodsSymbol(int k) { return QStringLiteral("%1 %2").arg(QString::fromUtf8(kGoods[(k - 1) % 20])).arg(k); }

// Whether to build is decided before the data file is created and opened. seedSeries runs on both
// paths so the series keys are always returned.
BenchSeries OpenBenchData(const QString& folder, const BenchDataOptions& options,
                          const std::function<void(const QString&)>& report)
{
    const bool exists = QFileInfo::exists(db::Database::dataFilePath(folder));
    if (!exists)
        db::createDataFile(folder);
    db::Database& database = db::Database::main();
    database.open(folder);
    const BenchSeries series = seedSeries(database);
    if (!exists)
        build(database, options, series, report);
    else
        report(QStringLiteral("data folder reused: %1").arg(folder));
    return series;
}

BenchDataOptions BenchDataOptionsFrom(const QStringList& arguments)
{
    BenchDataOptions o;
    o.docs = BenchIntOption(arguments, QStringLiteral("--docs"), o.docs);
    o.customers = BenchIntOption(arguments, QStringLiteral("--customers"), o.customers);
    o.goods = BenchIntOption(arguments, QStringLiteral("--goods"), o.goods);
    o.runs = BenchIntOption(arguments, QStringLiteral("--runs"), o.runs);
    // --folder needs a value after it; position 0 is skipped as the program name. The value is
    // made absolute.
    const qsizetype folder = arguments.indexOf(QStringLiteral("--folder"));
    if (folder >= 1 && folder + 1 < arguments.size())
        o.folder = QFileInfo(arguments[folder + 1]).absoluteFilePath();
    return o;
}

// Binds both texts only when from is non-empty. Reading each column value makes every row cost its
// full fetch; returns the row count.
qint64 StepAll(sqlite3* h, const char* sql, const QString& from, const QString& to)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    if (!from.isEmpty()) {
        sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
    }
    qint64 rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

QString OpenBenchFolder(const BenchDataOptions& options, const QTemporaryDir& temp)
{
    // Without --folder the data lives under temp and lasts only as long as that QTemporaryDir.
    const QString folder = options.folder.isEmpty() ? temp.filePath(QStringLiteral("data")) : options.folder;
    OpenBenchData(folder, options, [](const QString& s) { std::printf("%s\n", qPrintable(s)); });
    return folder;
}

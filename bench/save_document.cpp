// Saving a sales document on a data folder of many years.
//
// On the shared benchmark data folder (by default 100 000 documents over ten
// years, 5 000 customers, 10 000 goods with stock), saves 20-line documents
// the way the document editor does: the stock check of its lines against the
// catalogue, then the document model's save with a new number of its series
// and the stock issue of its catalogue lines, all in one transaction; then the
// same document saved again keeping its number. Beside every figure it prints
// the same reads and writes as bare SQL on the same connection in the same
// run, and their ratio.
//
//   bench_save_document [--docs N] [--customers N] [--goods N] [--runs N] [--folder DIR]
//
// With --folder the data folder is kept there and reused when it already
// holds a data file. Run it with --goods 10000 and --goods 100000 to see
// whether the stock check grows with the catalogue.
#include "BenchData.h"

#include "core/startup/TSetup.h"
#include "documents/sales/SaveDocument.h"
#include "documents/sales/TDocument.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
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

constexpr int kLinesPerSave = 20;
constexpr int kTypedLinesPerSave = 4;   // the rest come from the catalogue

int scalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.value(0).toInt();
}

using Raw = RawStatement;

void exec(sqlite3* h, const char* sql)
{
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(h));
}

// A 20-line document for a payer: most lines from the catalogue, some typed.
void makeDocument(TDocument& doc, int payer, int series, std::mt19937& rnd, int goods)
{
    doc.Clear();
    doc.ClearItems();
    doc.PlatnikNo = payer;
    doc.OdbiorcaNo = payer;
    doc.NumerStylNo = series;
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
            line->Indeks = BenchGoodsIndex(g);
            line->Symbol = BenchGoodsSymbol(g);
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

// The same work as bare SQL: the reads and writes the program makes, each
// statement prepared once per run.
struct Bare {
    sqlite3* h;

    // The stock check: every line looked up in the catalogue by its index and symbol.
    int check(const TDocument& doc)
    {
        Raw find(h, "select Kod_tw from TOWARY where Indeks = ?1 collate PL and Symbol = ?2 collate PL");
        int found = 0;
        for (const auto& line : doc.Items)
            found += find.t(1, line->Indeks).t(2, line->Symbol).run() != 0;
        return found;
    }

    void writeLines(const TDocument& doc, qint64 documentNo)
    {
        Raw line(h, "insert into FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, SWW, Symbol, jm, Cena, Ilosc, "
                    "Rabat, VATst, Netto, VAT, Nazwa) values (?1, ?2, 1, ?3, '', ?4, 'szt.', ?5, ?6, 0, '23', ?7, ?8, ?9)");
        int p = 0;
        for (const auto& l : doc.Items)
            line.i(1, documentNo)
                .i(2, ++p)
                .t(3, l->Indeks)
                .t(4, l->Symbol)
                .d(5, l->Cena)
                .d(6, l->Ilosc)
                .d(7, l->GetNet())
                .d(8, l->GetVAT())
                .t(9, l->Nazwa.join(QLatin1Char('\n')))
                .run();
    }

    // A new numbered document with its stock issue, in one transaction.
    qint64 saveNew(const TDocument& doc, const std::vector<int>& goodsKeys)
    {
        exec(h, "BEGIN IMMEDIATE");
        const QDate day = doc.DataWyst;
        Raw(h, "select BreakStyle from NumeracjaStyl where NumerStylNo = ?1").i(1, doc.NumerStylNo).run();
        Raw(h, "select NbrTotal from LastNumbers where NumerStylNo = ?1 and YearVal = ?2 and MonthVal = 1")
            .i(1, doc.NumerStylNo).i(2, day.year()).run();
        const qint64 total = Raw(h, "select max(NbrTotal) from LastNumbers where NumerStylNo = ?1").i(1, doc.NumerStylNo).run() + 1;
        const qint64 inYear = Raw(h, "select max(NbrYear) from LastNumbers where NumerStylNo = ?1 and YearVal = ?2")
                                  .i(1, doc.NumerStylNo).i(2, day.year()).run() + 1;
        Raw(h, "update LastNumbers set NbrTotal = ?1, NbrYear = ?2 where NumerStylNo = ?3 and YearVal = ?4 and MonthVal = 1")
            .i(1, total).i(2, inYear).i(3, doc.NumerStylNo).i(4, day.year()).run();
        Raw(h, "select NumerPicture from NumeracjaStyl where NumerStylNo = ?1").i(1, doc.NumerStylNo).run();
        Raw(h, "insert into FAKTURA (Numer, NumerYear, NumerMonth, NumerStylNo, NumerStr, PlatnikNo, OdbiorcaNo, "
               "DataWyst, DataSprz, PlatnoscData, PlatnoscDni, Waluta, ProForma, VAT, Korekta, UserType, CenyNetto, "
               "RabatOdCeny, TotalNetto, TotalVAT, TotalBrutto, WalutaTabelaNo, WalutaTabelaData) "
               "values (?1, ?2, 1, ?3, ?4, ?5, ?5, ?6, ?6, ?7, 14, 'PLN', 0, 1, 0, 0, 1, 1, ?8, ?9, ?10, 1, ?6)")
            .i(1, total).i(2, inYear).i(3, doc.NumerStylNo)
            .t(4, QStringLiteral("FV %1/%2").arg(inYear).arg(day.year()))
            .i(5, doc.PlatnikNo).t(6, day.toString(Qt::ISODate)).t(7, doc.PlatnoscData.toString(Qt::ISODate))
            .d(8, doc.TotalNet()).d(9, doc.TotalVAT()).d(10, doc.TotalGross())
            .run();
        const qint64 documentNo = sqlite3_last_insert_rowid(h);
        writeLines(doc, documentNo);
        Raw next(h, "select max(Pozycja) from MAGRUCH");
        Raw move(h, "insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) values (?1, ?2, ?3, 1, ?4, ?5)");
        Raw level(h, "update MAGSTAN set Stan = coalesce(Stan, 0) - ?1 where TowarNo = ?2");
        for (size_t i = 0; i < goodsKeys.size(); ++i) {
            if (goodsKeys[i] == -1)
                continue;
            const double qty = doc.Items[i]->Ilosc;
            move.i(1, goodsKeys[i]).t(2, day.toString(Qt::ISODate)).i(3, next.run() + 1).d(4, qty).i(5, doc.PlatnikNo).run();
            level.d(1, qty).i(2, goodsKeys[i]).run();
        }
        exec(h, "COMMIT");
        return documentNo;
    }

    // The saved document written again keeping its number.
    void saveAgain(const TDocument& doc, qint64 documentNo)
    {
        exec(h, "BEGIN IMMEDIATE");
        Raw(h, "select NumerYear, NumerMonth, NumerStylNo from FAKTURA where DocumentNo = ?1").i(1, documentNo).run();
        Raw(h, "update FAKTURA set PlatnikNo = ?1, OdbiorcaNo = ?1, DataWyst = ?2, DataSprz = ?2, TotalNetto = ?3, "
               "TotalVAT = ?4, TotalBrutto = ?5 where DocumentNo = ?6")
            .i(1, doc.PlatnikNo).t(2, doc.DataWyst.toString(Qt::ISODate))
            .d(3, doc.TotalNet()).d(4, doc.TotalVAT()).d(5, doc.TotalGross()).i(6, documentNo)
            .run();
        Raw(h, "delete from FAKSPEC where DocumentNo = ?1").i(1, documentNo).run();
        writeLines(doc, documentNo);
        exec(h, "COMMIT");
    }
};

struct Figures {
    double median = 0, fastest = 0, slowest = 0;
};

Figures figures(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return {n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2, t.front(), t.back()};
}

void print(const char* what, const std::vector<double>& program, const std::vector<double>& bare)
{
    const Figures p = figures(program), b = figures(bare);
    out << QStringLiteral("%1\n    program %2 ms (fastest %3, slowest %4)   bare SQL %5 ms   x%6\n")
               .arg(QLatin1String(what))
               .arg(p.median, 0, 'f', 3)
               .arg(p.fastest, 0, 'f', 3)
               .arg(p.slowest, 0, 'f', 3)
               .arg(b.median, 0, 'f', 3)
               .arg(p.median / b.median, 0, 'f', 2);
}

double since(QElapsedTimer& timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const BenchDataOptions options = BenchDataOptionsFrom(args);
    const int runs = options.runs ? options.runs : 15;
    QTemporaryDir temp;
    const QString folder = options.folder.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("dane")) : options.folder;
    TSetup settings(QDir(temp.path()).filePath(QStringLiteral("QWIL.INI")));
    settings.CheckMagazyn = true;
    Setup = &settings;

    int result = 0;
    try {
        const BenchSeries series = OpenBenchData(folder, options, [](const QString& line) {
            out << line << "\n";
            out.flush();
        });
        const int customers = scalar(QStringLiteral("select count(*) from FIRMY"));
        const int goods = scalar(QStringLiteral("select count(*) from TOWARY"));
        out << QStringLiteral("%1 documents, %2 goods; median of %3 runs\n")
                   .arg(scalar(QStringLiteral("select count(*) from FAKTURA")))
                   .arg(goods)
                   .arg(runs);
        Bare bare{db::Database::main().handle()};

        std::mt19937 rnd(7);
        TDocument doc;
        std::vector<double> check, fresh, again, bareCheck, bareFresh, bareAgain;
        for (int run = 0; run <= runs; ++run) {
            makeDocument(doc, 1 + static_cast<int>(rnd() % customers), series.vat, rnd, goods);
            doc.SaveMode = 3;   // a new numbered document, as "Numerowany - Dokument"
            QElapsedTimer timer;
            timer.start();
            if (LinesMissingFromCatalogue(doc).size() != kTypedLinesPerSave)
                throw std::runtime_error("the stock check missed catalogue lines");
            const double checked = since(timer);
            SaveDocumentWithStock(doc, IssueDocumentStock);
            const double first = since(timer);
            doc.SaveMode = 4;   // saved again keeping its number
            SaveDocumentWithStock(doc, {});
            const double second = since(timer);

            // The same work as bare SQL; the goods keys of the stock issue are
            // taken before the clock starts.
            const std::vector<int> keys = CatalogueKeysOfLines(doc);
            timer.restart();
            if (bare.check(doc) != kLinesPerSave - kTypedLinesPerSave)
                throw std::runtime_error("the bare stock check missed catalogue lines");
            const double bareChecked = since(timer);
            const qint64 documentNo = bare.saveNew(doc, keys);
            const double bareFirst = since(timer);
            bare.saveAgain(doc, documentNo);
            const double bareSecond = since(timer);
            if (run > 0) {   // the first run warms the caches up
                check.push_back(checked);
                fresh.push_back(first);
                again.push_back(second);
                bareCheck.push_back(bareChecked);
                bareFresh.push_back(bareFirst);
                bareAgain.push_back(bareSecond);
            }
        }
        std::vector<double> checkAndSave, bareCheckAndSave;
        for (size_t i = 0; i < check.size(); ++i) {
            checkAndSave.push_back(check[i] + fresh[i]);
            bareCheckAndSave.push_back(bareCheck[i] + bareFresh[i]);
        }
        print("stock check of a 20-line document (before the save)", check, bareCheck);
        print("new 20-line document, numbered, with its stock issue", fresh, bareFresh);
        print("stock check plus the new document", checkAndSave, bareCheckAndSave);
        print("the same document saved again keeping its number", again, bareAgain);
    } catch (const db::DbError& e) {
        out << QStringLiteral("database error: %1\n").arg(e.message());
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

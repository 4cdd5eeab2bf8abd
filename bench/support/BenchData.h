#pragma once
// The data folder the benchmarks share: many years of sales documents with
// their lines, customers, goods with stock, numbering series and counters,
// written by bare inserts in one transaction so that it is quick to rebuild.
// Line values and document totals are what the program's pricing gives.
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Database; }
class QTemporaryDir;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the raw connection: the bare SQL of the
// benchmarks and the generator's inserts.
class RawStatement {
public:
    RawStatement(sqlite3* h, const char* sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    RawStatement& i(int pos, qint64 v);
    RawStatement& d(int pos, double v);
    RawStatement& t(int pos, const QString& v);
    // Steps to the end; the first column of the first row (0 without one).
    qint64 run();

private:
    sqlite3_stmt* st_ = nullptr;
};

// Steps a bare statement to its end reading every column of every row; the
// text values from and to, when given, bound to ?1 and ?2. Returns the rows.
qint64 StepAll(sqlite3* h, const char* sql, const QString& from = {}, const QString& to = {});

struct BenchDataOptions {
    int docs = 100000;
    int customers = 5000;
    int goods = 10000;
    int runs = 0;        // 0: the benchmark's own number of runs
    QString folder;      // empty: a temporary folder
};

// The numbering series of the generated documents.
struct BenchSeries {
    int proForma = 0, vat = 0, vatExport = 0, bills = 0, corrVat = 0, corrBills = 0, user = 0;
};

// Goods k (1-based) of the catalogue: its index and symbol.
QString BenchGoodsIndex(int k);
QString BenchGoodsSymbol(int k);

// Opens `folder` as the main connection, making and filling its data file
// first when there is none (progress lines go to `report`). A folder that
// already holds a data file is reused as it stands.
BenchSeries OpenBenchData(const QString& folder, const BenchDataOptions& options,
                          const std::function<void(const QString&)>& report);

// OpenBenchData on the folder given by --folder, else on "data" in `temp`,
// with its progress on standard output; the folder's path.
QString OpenBenchFolder(const BenchDataOptions& options, const QTemporaryDir& temp);

// The options parsed from "--docs N --customers N --goods N --runs N --folder DIR".
BenchDataOptions BenchDataOptionsFrom(const QStringList& arguments);

#pragma once
// The data folder the benchmarks share: many years of sales documents with
// their lines, customers, goods with stock, numbering series and counters,
// written by bare inserts in one transaction so that it is quick to rebuild.
#include <QString>

#include <functional>

namespace db { class Database; }

struct BenchDataOptions {
    int docs = 100000;
    int customers = 5000;
    int goods = 10000;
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

// The options parsed from "--docs N --customers N --goods N"; other
// arguments are left to the caller.
BenchDataOptions BenchDataOptionsFrom(const QStringList& arguments);

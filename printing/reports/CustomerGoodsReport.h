#pragma once
// Report kind 9, sales by customer and goods: per customer one line per
// goods (index and symbol) and currency, a sum per customer and the total.
// Corrections count by their difference from the corrected document.
#include "platform/report/ReportSystem.h"
#include "printing/reports/ReportFilter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Database; }

// One printed line: a customer's goods in one currency. Lines of the
// documents are rounded to the grosz as item tables print them, then added.
struct TDaneDoWydruku
{
    int DocumentNo = 0;   // the first document that added to the line
    int PlatnikNo = 0;
    QString Indeks;
    QString Symbol;
    QString Currency;     // empty for the local currency
    double Ilosc = 0;
    qint64 Netto = 0;     // grosze
    qint64 Vat = 0;
    qint64 Brutto() const { return Netto + Vat; }
};

// The data step of kind 9, on any data file.
class CustomerGoodsSales
{
public:
    // Reads the documents the filter selects in one snapshot: two queries
    // over the lines (the documents' own and their corrected documents').
    void PrepareData(db::Database& db, const DocumentFilter& filter);

    // By customer key, index, symbol (Polish order) and currency (local first).
    std::vector<TDaneDoWydruku> Records;
    // Customer key -> symbol; a key without a customer row is missing here.
    QHash<int, QString> CustomerSymbols;
    // The currencies of the records, local ("") first; local alone when empty.
    QStringList Currencies;
};

// The handlers of one run of kind 9.
class TReport12
{
public:
    explicit TReport12(const DocumentFilter& filter, db::Database& db);

    void BeforePrint(report::Canvas& c);
    report::PageResult PrintPage(report::Canvas& c);
    void AfterPrint(report::Canvas& c);
    void PrepareData();

    DocumentFilter Filter;
    FilterCaptions Captions;
    CustomerGoodsSales Data;

private:
    struct Sums
    {
        qint64 Netto = 0, Vat = 0;
    };
    // The end of the customer block that starts at `from`, and its currencies.
    size_t CustomerEnd(size_t from) const;
    QStringList CurrenciesOf(size_t from, size_t to) const;
    Sums SumOf(size_t from, size_t to, const QString& currency) const;
    void PrintHeader(report::Canvas& c);
    void PrintLine(report::Canvas& c, const TDaneDoWydruku& r, bool firstOfCustomer);
    void PrintCustomerEnd(report::Canvas& c, size_t from, size_t to);
    void PrintTotal(report::Canvas& c);

    db::Database& m_db;
    size_t m_next = 0;
    size_t m_customerStart = 0;
    int m_lp = 1;
};

// Binds kind 9 to a new TReport12 reading the chooser that starts the run.
void RegisterCustomerGoodsReport();

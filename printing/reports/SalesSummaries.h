#pragma once
// The data of the sales summaries printed from the chooser: the document
// list, the totals by month or day, the sales by goods and by customer.
// Plain reads a test can call; the report handlers only lay them out.
//
// Money is rounded to the grosz once per printed row and summed in whole
// grosze, so a sum row always equals the rows above it. Amounts of different
// currencies are never added: every sum is kept per currency.
#include "printing/reports/ReportFilter.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Database; }

// Net, VAT and gross in whole grosze, and a quantity.
struct MoneyGrosze
{
    double Qty = 0;
    qint64 Net = 0, Vat = 0, Gross = 0;

    void add(const MoneyGrosze& m)
    {
        Qty += m.Qty;
        Net += m.Net;
        Vat += m.Vat;
        Gross += m.Gross;
    }
    void subtract(const MoneyGrosze& m)
    {
        Qty -= m.Qty;
        Net -= m.Net;
        Vat -= m.Vat;
        Gross -= m.Gross;
    }
    bool isZero() const { return Qty == 0 && Net == 0 && Vat == 0 && Gross == 0; }
    // Each amount rounded to the grosz; gross is net + VAT.
    static MoneyGrosze fromNetVat(double net, double vat, double qty = 0);
    static MoneyGrosze fromTotals(double net, double vat, double gross);
};

// A caption with the currency's symbol after it (nothing for the local one).
QString WithCurrency(const QString& caption, const QString& currency);

// Sums kept apart per currency.
class CurrencySums
{
public:
    void add(const QString& currency, const MoneyGrosze& m);
    void add(const CurrencySums& other);
    void clear() { items_.clear(); }
    bool isEmpty() const { return items_.empty(); }
    // The currencies held in printing order; with none, the local one alone
    // (an empty run still prints its zero sums).
    QStringList currencies() const;
    MoneyGrosze of(const QString& currency) const;
    int rowCount() const { return std::max<int>(1, int(items_.size())); }

private:
    std::vector<std::pair<QString, MoneyGrosze>> items_;
};

// The document-type letter of the document list.
QString DocumentTypeLetter(bool proForma, bool vat, bool korekta, bool userType);

// ---- the document list ----

struct DocListRow
{
    int DocumentNo = 0;
    QString NumerStr;   // with the currency's symbol for a foreign document
    QString Typ, Kontrah, Zaplacona, Currency;
    QDate DataWyst, PlatnoscData;
    // The stored totals; a correction's less those of the document it corrects.
    MoneyGrosze Amount;
};

std::vector<DocListRow> ReadDocList(db::Database& db, const DocumentFilter& filter, bool sortByDate);

// ---- totals by month or by day ----

struct PeriodRequest
{
    bool monthsChosen = false;   // "Wybrane": only the dates below
    QDate dateFrom, dateTo;      // by month the whole months of these dates
    bool byDay = false;
    bool indexChosen = false;
    QString index;
    bool symbolChosen = false;
    QString symbol;

    bool goodsFilter() const { return indexChosen || symbolChosen; }
    // The first and last day read (null when months are not chosen).
    QDate firstDay() const;
    QDate lastDay() const;
};

struct PeriodRow
{
    int Year = 0, Month = 0, Day = 0;   // Day 0 by month
    QString Currency;
    MoneyGrosze Sums;
};

// One row per period and currency, in date order, local currency first.
// Without a goods filter the stored document totals; with one, the line
// values of the chosen goods, corrections by their difference per line.
std::vector<PeriodRow> ReadPeriodTotals(db::Database& db, const PeriodRequest& request);

// ---- sales by goods ----

struct GoodsEntry
{
    int DocumentNo = 0;   // 0 in the totals
    QString Indeks, Symbol;
    double Cena = 0, Rabat = 0;
    QString VatSt;
    QString Currency;
    MoneyGrosze Sums;
};

struct GoodsDocument
{
    QString NumerStr;   // with the currency's symbol for a foreign document
    QDate DataWyst;
    QString Payer;
};

class GoodsSalesData
{
public:
    // detail: one entry per document and line group (index, symbol, price,
    // discount, rate), a correction by its difference per group; otherwise
    // one entry per index, symbol and currency.
    void Read(db::Database& db, const DocumentFilter& filter, bool detail);

    // Sorted by index, symbol (Polish order), currency, document.
    std::vector<GoodsEntry> Entries;
    QHash<int, GoodsDocument> Documents;
};

// ---- sales by customer ----

struct CustomerRequest
{
    enum class Who { All, Blocked, Chosen } who = Who::All;
    int kodFi = 0;
    QString name;
    bool nonCash = false;   // only documents with a payment form other than 0
};

struct CustomerSalesRow
{
    int DocumentNo = 0;
    int KodFi = 0;
    QString Symbol;
    QString NumerStr;   // with the currency's symbol for a foreign document
    QDate DataWyst;
    QString Currency;
    MoneyGrosze Amount;   // as the document list takes it
};

// Ordered by the customer's symbol (Polish order), key, issue date.
std::vector<CustomerSalesRow> ReadCustomerSales(db::Database& db, const DocumentFilter& filter,
                                                const CustomerRequest& customers);

struct CustomerTotal
{
    int KodFi = 0;
    QString Symbol;
    CurrencySums Sums;
};
// The rows summed per customer, in their order.
std::vector<CustomerTotal> TotalByCustomer(const std::vector<CustomerSalesRow>& rows);

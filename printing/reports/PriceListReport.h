#pragma once
// Report kind 11, the price list: the goods catalogue's goods in the
// window's order and filter with their stock and its value.
#include "platform/report/ReportSystem.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Table; }

struct PriceListRow
{
    QString Indeks, Symbol, Sww, VatSt, Jm;
    QString Currency;    // of the price; empty for the local currency
    double Cena = 0;
    double Stan = 0;     // 0 without a stock row
    qint64 Value = 0;    // Cena x Stan in grosze, as printed
};

struct PriceList
{
    std::vector<PriceListRow> Rows;
    // The currencies of the rows, local ("") first; local alone when empty.
    QStringList Currencies;
    // The stock value of one currency: the sum of the printed values.
    qint64 StockValue(const QString& currency) const;
};

// The rows a data set of TOWARY shows, in its order, read by one query with
// the stock and the price's currency joined; the data set does not move.
PriceList ReadPriceList(const db::Table& towary);

class TReport14
{
public:
    explicit TReport14(const db::Table& towary) : m_towary(towary) {}

    void BeforePrint(report::Canvas& c);
    report::PageResult PrintPage(report::Canvas& c);
    void AfterPrint(report::Canvas& c);

    PriceList Data;

private:
    const db::Table& m_towary;
    size_t m_next = 0;
    int m_lp = 1;
};

// Binds kind 11 to the goods catalogue that runs it (the program's one otherwise).
void RegisterPriceListReport();

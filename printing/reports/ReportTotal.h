#pragma once
// Per-column sums of a paged report: the sums carried over from the previous
// pages and the sum of the current page, kept in whole grosze so that the
// printed page sums always add up to the printed running total.
#include <QString>
#include <QtGlobal>
#include <vector>

struct TTotalItem
{
    qint64 Carried = 0;   // grosze
    qint64 PageSum = 0;   // grosze
};

class TReportTotal
{
public:
    // Value kinds and caption numbers.
    enum Kind { KindCarried = 1, KindPageSum = 2, KindTotal = 3 };

    explicit TReportTotal(int columnCount);

    // Columns are numbered from 1; a column outside 1..Count reads as 0 and
    // takes nothing.
    void Clear(int column);
    void ClearAll();
    void NextPage();
    int Count() const { return static_cast<int>(Items.size()); }
    // Adds the amount rounded to the grosz.
    void Add(int column, double value);
    double Carried(int column) const;
    double PageSum(int column) const;
    double Total(int column) const;
    double Value(int column, int kind) const;
    QString Caption(int kind) const;

    std::vector<TTotalItem> Items;

private:
    const TTotalItem* item(int column) const;
};

// An amount in whole grosze, rounded as money is rounded everywhere.
qint64 ToGrosze(double value);

/*
 * Keeps per-column report sums as integer grosze. Add rounds each amount once into the page sum,
 * NextPage moves the page sum into the carried sum, and the readers divide by 100 to return money.
 * Columns are 1-based; indices out of range are ignored on write and read as zero.
 */
#include "printing/reports/ReportTotal.h"

#include "core/Util.h"

#include <cmath>

qint64 ToGrosze(double value)
{
    // The rounded amount times 100 can land just off an integer, such as 1233.9999 for 12.34;
    // llround brings it to 1234.
    return std::llround(RoundMoney(value) * 100);
}

// A negative column count gives no columns.
TReportTotal::TReportTotal(int columnCount) : Items(static_cast<size_t>(std::max(columnCount, 0))) {}

const TTotalItem* TReportTotal::item(int column) const
{
    if (column < 1 || column > Count())
        return nullptr;
    return &Items[static_cast<size_t>(column - 1)];
}

void TReportTotal::Clear(int column)
{
    if (column >= 1 && column <= Count())
        Items[static_cast<size_t>(column - 1)] = TTotalItem{};
}

void TReportTotal::ClearAll()
{
    for (int i = 1; i <= Count(); ++i)
        Clear(i);
}

void TReportTotal::NextPage()
{
    for (TTotalItem& it : Items) {
        // Calling this twice in a row carries nothing more, since the second call finds a zero
        // page sum.
        it.Carried += it.PageSum;
        it.PageSum = 0;
    }
}

void TReportTotal::Add(int column, double value)
{
    if (column >= 1 && column <= Count())
        Items[static_cast<size_t>(column - 1)].PageSum += ToGrosze(value);
}

double TReportTotal::Carried(int column) const
{
    const TTotalItem* it = item(column);
    return it ? it->Carried / 100.0 : 0;
}

double TReportTotal::PageSum(int column) const
{
    const TTotalItem* it = item(column);
    return it ? it->PageSum / 100.0 : 0;
}

double TReportTotal::Total(int column) const
{
    const TTotalItem* it = item(column);
    return it ? (it->Carried + it->PageSum) / 100.0 : 0;
}

double TReportTotal::Value(int column, int kind) const
{
    switch (kind) {
    case KindCarried: return Carried(column);
    case KindPageSum: return PageSum(column);
    case KindTotal: return Total(column);
    default: return 0;
    }
}

QString TReportTotal::Caption(int kind) const
{
    switch (kind) {
    case KindCarried: return QStringLiteral("Z przeniesienia");
    case KindPageSum: return QStringLiteral("Suma strony");
    case KindTotal: return QStringLiteral("Suma razem");
    default: return QString();
    }
}

/*
 * Holds the chooser's request for the sales summaries, plus the helpers their pages share for
 * cells, title, room checks and number texts. The request lives in one function-local static:
 * SetSummaryRequest fills it before DoReport and CurrentSummaryRequest reads it during the run.
 * PrintSummaryHeader prints a shaded, boxed title row and then calls SetSummaryDataCells, so the
 * rows printed next fall into columns of the same widths with only side lines. Money is passed as
 * whole grosze and shown with two decimals, and quantities are shown with a decimal separator.
 */
#include "printing/reports/SummaryLayout.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "platform/report/Canvas.h"
#include "platform/ui/PolishFormat.h"

#include <cmath>

using report::Align;
using report::Canvas;

namespace {

SummaryRequest& summaryRequest()
{
    static SummaryRequest r;
    return r;
}

constexpr double kSummaryMargin = 5;

} // namespace

void SetSummaryRequest(const SummaryRequest& r) { summaryRequest() = r; }
const SummaryRequest& CurrentSummaryRequest() { return summaryRequest(); }

void PrintSummaryHeader(Canvas& c, const std::vector<SummaryColumn>& columns)
{
    // Header shading comes from the setup, or 5 when there is no setup.
    const int shade = Setup ? Setup->HeaderShade : 5;
    c.clearTabs();
    bool first = true;
    for (const SummaryColumn& col : columns) {
        // The first column is anchored at the section's left edge, and the others follow it.
        c.setTab(first ? c.sectionLeft() : -1, Align::Center, col.width, kSummaryMargin, report::AllSides, shade);
        first = false;
    }
    for (const SummaryColumn& col : columns)
        c.printFitted(QString::fromUtf8(col.title));
    c.newLine();
    SetSummaryDataCells(c, columns);
}

void SetSummaryDataCells(Canvas& c, const std::vector<SummaryColumn>& columns)
{
    c.clearTabs();
    bool first = true;
    for (const SummaryColumn& col : columns) {
        // Data cells use each column's own alignment, with lines only at the left and right, so
        // rows stack inside the header's boxes.
        c.setTab(first ? c.sectionLeft() : -1, col.align, col.width, kSummaryMargin, report::SideLeft | report::SideRight);
        first = false;
    }
}

void PrintFilterTitle(Canvas& c, const QString& title, const FilterCaptions& f, const QString& label5,
                      const QString& value5)
{
    c.setStatusFormat(QStringLiteral("Wydruk strony %p"));
    PrintReportTitle(c, title, QStringLiteral("Typ dokumentu : "), f.type, QStringLiteral("Zakres dat :    "),
                     f.dateRange, QStringLiteral("Ciąg numeracji :"), f.series, QStringLiteral("Stan :          "),
                     f.state, label5, value5);
}

bool RowsFit(const Canvas& c, int rows)
{
    // The footer takes the section's last line.
    return rows + 1 <= c.linesLeft();
}

QString MoneyText(qint64 grosze)
{
    // Whole grosze are turned into the currency unit before formatting; for example, 12345 becomes
    // 123.45 in the "%12.2n" style.
    return ui::format12_2n(double(grosze) / 100.0);
}

QString AmountCells(const MoneyGrosze& m)
{
    return QLatin1Char('\t') + MoneyText(m.Net) + QLatin1Char('\t') + MoneyText(m.Vat) + QLatin1Char('\t')
           + MoneyText(m.Gross);
}

void PrintSumRows(Canvas& c, const CurrencySums& sums, const std::function<QString(const QString&)>& lead)
{
    for (const QString& currency : sums.currencies())
        c.println(lead(currency) + AmountCells(sums.of(currency)));
}

QString QuantityText(double value)
{
    // Up to 8 significant digits in 'g' form, with the point replaced by the decimal separator.
    // For example, 2.5 becomes "2,5" and 1/3 becomes "0,33333333".
    QString s = QString::number(value, 'g', 8);
    s.replace(QLatin1Char('.'), ui::DecimalSeparator);
    return s;
}

int FlexibleWidth(const Canvas& c, int fixed)
{
    // The small epsilon keeps a result such as 109.9999999999 from flooring to 109. A section of
    // 180 with 70 fixed gives 110.
    return int(std::floor(c.sectionWidth() - fixed + 1e-9));
}

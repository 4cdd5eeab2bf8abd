/*
 * Page helpers for the list reports: the room left above the page footer, the shaded column-title
 * row, the start of a list run, and copying a window's filter and order into a report query.
 */
#include "printing/reports/ReportRows.h"

#include "core/ReportPages.h"
#include "core/startup/TSetup.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <cmath>

using report::Align;

int LinesAboveFooter(const report::Canvas& c)
{
    report::FontSpec footer;
    footer.name = kReportFont;
    footer.size = 7;   // the size PrintPageFooter prints in
    // The footer's top is one 7-point footer line above the section bottom, measured in the report
    // font.
    const double footerTop = c.sectionBottom() - c.metrics().lineHeight(footer);
    const double lh = c.lineHeight();
    // A zero line height would divide by zero, so no room is reported.
    if (lh <= 0)
        return 0;
    // The epsilon keeps an exact fit, such as 3 lines computed as 2.9999999, counting as 3.
    const double n = std::floor((footerTop - c.lineTop()) / lh + 1e-9);
    return n > 0 ? int(n) : 0;
}

void PrintColumnTitles(report::Canvas& c, std::span<const double> widths, std::span<const char* const> captions)
{
    c.clearTabs();
    // Without settings the title cells are shaded 5.
    const int shade = Setup ? Setup->HeaderShade : 5;
    for (size_t i = 0; i < widths.size(); ++i)
        c.setTab(i == 0 ? c.sectionLeft() : -1, Align::Center, widths[i], 5, report::AllSides, shade);
    for (const char* caption : captions)
        c.printFitted(QString::fromUtf8(caption));
    c.newLine();
}

void BeginListReport(report::Canvas& c)
{
    c.setStatusArgs(QString(), QStringLiteral("Selekcja danych do raportu"));
    c.setStatusFormat(QStringLiteral("Przygotowanie raportu %p\r%0\r%1"));
    SetupPortraitPage(c);
}

void SelectAsShown(db::Query& q, const db::Table& shown, const QString& alias)
{
    // No WHERE is added when the window has no filter; the ORDER BY is appended either way.
    const QString where = shown.whereClause(alias);
    if (!where.isEmpty())
        q.add(QStringLiteral("where ") + where);
    q.add(shown.orderByClause(alias));
    const QVariantMap params = shown.whereParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
}

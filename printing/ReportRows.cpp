/*
 * Counts the whole lines of the canvas's current font that fit between the current line and the
 * top of the 7-point report-font footer line. The 1e-9 keeps an exact fit from flooring one line
 * short.
 */
#include "printing/ReportRows.h"

#include "core/ReportPages.h"

#include <cmath>

int LinesAboveFooter(const report::Canvas& c)
{
    report::FontSpec footer;
    footer.name = kReportFont;
    footer.size = 7;   // the size PrintPageFooter prints in
    const double footerTop = c.sectionBottom() - c.metrics().lineHeight(footer);
    const double lh = c.lineHeight();
    if (lh <= 0)
        return 0;
    const double n = std::floor((footerTop - c.lineTop()) / lh + 1e-9);
    return n > 0 ? int(n) : 0;
}

#pragma once
// Room on a page of the registers and summaries, and the pieces their
// list printouts share.
#include <QString>
#include <span>

namespace db { class Query; class Table; }
namespace report { class Canvas; }

// Whole lines of the current font between the current line and the page
// footer's line: a row printed on them never touches the footer.
int LinesAboveFooter(const report::Canvas& c);

// The column titles: cells of the widths from the left edge, centred, boxed
// and shaded by the settings, one caption each; then a new line.
void PrintColumnTitles(report::Canvas& c, std::span<const double> widths, std::span<const char* const> captions);

// The start of a list printed from a window: its status texts and the page.
void BeginListReport(report::Canvas& c);

// Appends the WHERE and ORDER BY of what a window's data set shows, with
// their values, to a query over the same table under `alias`.
void SelectAsShown(db::Query& q, const db::Table& shown, const QString& alias);

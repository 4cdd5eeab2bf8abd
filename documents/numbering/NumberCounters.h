#pragma once
// Used only inside documents/numbering/.
// The counter rows of the numbering series and their periods, as the series
// window edits them, and the expansion of a number picture.
#include <QDate>
#include <QString>

namespace db { class Database; }

// Period of counting of a series (NumeracjaStyl.BreakStyle).
enum NumberBreakStyle {
    BreakContinuous = 1,
    BreakYearly = 2,
    BreakMonthly = 3
};

// The year of the single counter row of a continuous series.
constexpr int kContinuousYear = 1995;

// The counter row of a series for one period (YearVal, MonthVal as stored).
bool NumberStreamExists(db::Database& database, int NumerStylNo, int YearVal, int MonthVal);
void InsertNumberStream(db::Database& database, int NumerStylNo, int YearVal, int MonthVal, int Total,
                        int YearNumber, int MonthNumber);

// The largest year number on the rows of a series' year (0 when none), and
// the year number written on all of them.
int MaxYearNumber(db::Database& database, int NumerStylNo, int Year);
void WriteYearNumber(db::Database& database, int NumerStylNo, int Year, int YearNumber);

// Writes a series' counters: the total on every row of the series, the year
// number on the year's rows (yearly and monthly series), the month number on
// the month's row (monthly series). Runs inside the caller's transaction.
void WriteNumberCounters(db::Database& database, int NumerStylNo, int BreakStyle, int Year, int Month,
                         int Total, int YearNumber, int MonthNumber);

// Expands a number picture: literal text with tokens in angle brackets
// (<NT>, <NR>, <NM> with an optional width, and date tokens such as <rrrr>).
QString ExpandNumberPicture(const QString& Picture, int Total, int YearNumber, int MonthNumber,
                            const QDate& date);

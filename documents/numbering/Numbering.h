#pragma once
// Document numbering: counters of the numbering series and number pictures.
//
// The counter routines run inside their caller's transaction (a document or
// cash document save); they never begin, commit or roll back one themselves.
#include <QDate>
#include <QString>
#include <QStringList>

namespace db { class Database; class Query; }

// Period of counting of a series (NumeracjaStyl.BreakStyle).
enum NumberBreakStyle {
    BreakContinuous = 1,
    BreakYearly = 2,
    BreakMonthly = 3
};

// The year of the single counter row of a continuous series.
constexpr int kContinuousYear = 1995;

// Takes the next numbers of a series for a date and records them in
// LastNumbers. Raises DocumentError ("Odwołanie do niezdefiniowanego ciągu
// numeracji.") when the series does not exist; nothing is written then.
void GetNextDocNumber(db::Database& database, int NumerStylNo, const QDate& date,
                      int& Total, int& YearNumber, int& MonthNumber);

// Start values for a counter row that does not exist yet.
void SeedNumberStream(db::Database& database, int NumerStylNo, int BreakStyle, int Year,
                      int& Total, int& YearNumber);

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

// The number text by the series' picture ("" when the series has no picture).
QString FormatDocNumber(db::Database& database, int Total, int YearNumber, int MonthNumber,
                        int NumerStylNo, const QDate& date);

// Expands a number picture: literal text with tokens in angle brackets
// (<NT>, <NR>, <NM> with an optional width, and date tokens such as <rrrr>).
QString ExpandNumberPicture(const QString& Picture, int Total, int YearNumber, int MonthNumber,
                            const QDate& date);

// The next Numer of a document kind in the month (YearPeriod 0) or year of the
// date, or DefaultText read as a number (1 when it is not one) when the period
// holds no such document.
int NextNumberInPeriod(db::Database& database, int Kind, int YearPeriod, const QString& DefaultText,
                       const QDate& date, bool IsVAT, bool IsKorekta, bool IsUserType);

// Adds the WHERE part of NextNumberInPeriod (the issue-date period and the
// document kind) to the query's lines and sets its parameters.
void AddNumberConditions(db::Query& query, int Kind, int YearPeriod, const QDate& date, bool IsVAT,
                         bool IsKorekta, bool IsUserType);

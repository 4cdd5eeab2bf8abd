#pragma once
// Document numbering: counters of the numbering series and number pictures.
//
// The counter routines run inside their caller's transaction (a document or
// cash document save); they never begin, commit or roll back one themselves.
#include <QDate>
#include <QString>
#include <QStringList>

namespace db { class Database; }

// Takes the next numbers of a series for a date and records them in
// LastNumbers. Raises DocumentError ("Odwołanie do niezdefiniowanego ciągu
// numeracji.") when the series does not exist; nothing is written then.
void GetNextDocNumber(db::Database& database, int NumerStylNo, const QDate& date,
                      int& Total, int& YearNumber, int& MonthNumber);

// The number text by the series' picture ("" when the series has no picture).
QString FormatDocNumber(db::Database& database, int Total, int YearNumber, int MonthNumber,
                        int NumerStylNo, const QDate& date);

// The next Numer of a document kind in the month (YearPeriod 0) or year of the
// date, or DefaultText read as a number (1 when it is not one) when the period
// holds no such document.
int NextNumberInPeriod(db::Database& database, int Kind, int YearPeriod, const QString& DefaultText,
                       const QDate& date, bool IsVAT, bool IsKorekta, bool IsUserType);


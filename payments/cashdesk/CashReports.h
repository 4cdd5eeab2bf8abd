#pragma once
// The daily cash reports: every cash document is assigned once to the report
// of its issue day with a position in it, and each report stores its balance
// (receipts minus payments). Report 0 is the opening balance.
#include <QDate>
#include <QString>

namespace db { class Database; }

// The day the opening balance row carries (the zero date number).
QDate CashReportZeroDate();

// Assigns every unreported document to the report of its day (a new report
// for a new day, numbered maximum plus one, made out by `sporzadzil`) after
// that report's last position, then stores every daily report's balance
// rounded to the grosz. One BEGIN IMMEDIATE transaction: all or nothing.
// Returns the number of documents assigned.
int BuildCashReports(db::Database& database, const QString& sporzadzil);

// Who built a report: the trimmed first name, a blank and the trimmed
// surname, cut to 30 characters.
QString CashReportAuthor(const QString& imie, const QString& nazwisko);

// The sum of every report's balance, the opening balance included.
double CashState(db::Database& database);
// "  Stan kasy: " with the money text and " zł".
QString CashStateText(double state);

bool OpeningBalanceExists(db::Database& database);
// Inserts report 0; a failure (an existing one included) raises DbError.
void InsertOpeningBalance(db::Database& database, double amount);
// Deletes report 0, releases its documents and inserts the new amount, in
// one transaction: a failure keeps the old balance.
void ReplaceOpeningBalance(db::Database& database, double amount);

// The largest amount, either way, that the cash printouts show in their cells.
inline constexpr double kCashAmountLimit = 999999999.99;
// "Kwota musi się mieścić ..." with the limits.
QString CashAmountRangeMessage();
// Empty when the value, rounded to the grosz, is a finite amount within the
// limit (then in `amount`, never -0); else the Polish refusal.
QString CheckCashAmount(double value, double& amount);
// An amount typed by the user: digits with a decimal comma or point, blanks
// between thousands, an optional sign; an empty text is 0. Empty when read
// (into `amount`, as CheckCashAmount gives it), else the Polish refusal:
// "Podana wartość nie jest liczbą." or the range message.
QString ReadCashAmount(const QString& text, double& amount);

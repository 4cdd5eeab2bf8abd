#pragma once
// The daily cash reports: every cash document is assigned once to the report
// of its issue day with a position in it, and each report stores its balance
// (receipts minus payments). Report 0 is the opening balance.
#include <QDate>
#include <QString>

namespace db { class Database; }

// Assigns every unreported document to the report of its day (a new report
// for a new day, numbered maximum plus one, made out by `sporzadzil`) after
// that report's last position, then stores every daily report's balance
// rounded to the grosz. One BEGIN IMMEDIATE transaction: all or nothing.
// Returns the number of documents assigned.
int BuildCashReports(db::Database& database, const QString& sporzadzil);

// Who built a report: the trimmed first name, a blank and the trimmed
// surname, cut to 30 characters.
QString CashReportAuthor(const QString& imie, const QString& nazwisko);

// Inserts report 0; a failure (an existing one included) raises DbError.
void InsertOpeningBalance(db::Database& database, double amount);

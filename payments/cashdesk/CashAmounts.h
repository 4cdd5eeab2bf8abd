#pragma once
// Used only inside payments/cashdesk/.
// The cash state and the opening balance as the desk shows and changes them,
// and the checks of the amounts the cash windows take.
#include <QString>

namespace db { class Database; }

// The sum of every report's balance, the opening balance included.
double CashState(db::Database& database);
// "  Stan kasy: " with the money text and " zł".
QString CashStateText(double state);

bool OpeningBalanceExists(db::Database& database);
// Deletes report 0, releases its documents and inserts the new amount, in
// one transaction: a failure keeps the old balance.
void ReplaceOpeningBalance(db::Database& database, double amount);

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

#pragma once
// Whether the VAT sales register of a month adds up row by row: each row's
// rate columns (net and VAT) plus its lines outside VAT give its gross, and
// its VAT columns its VAT. Stored totals that are not what the program's
// pricing gives for the stored lines show here as rows that do not.
#include <QString>

namespace db { class Database; }

struct RegisterCheck {
    int rows = 0;
    int addingUp = 0;
    QString firstOff;   // the first row that does not add up, described
};

RegisterCheck CheckSalesRegister(db::Database& database, int year, int month);

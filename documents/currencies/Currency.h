#pragma once
// Currencies, their rate tables and the rates by date: the rate in force on a
// day, and deleting a currency or a rate table with everything under it.
#include <QDate>
#include <QString>

class QWidget;

// The home currency goes by its code or by its sign (new documents carry "zł").
bool IsZloty(const QString& symbol);

// What the rate look-up found for one rate table.
struct CurrencyRateInfo
{
    double Rate = 1.0;                 // per one unit of the currency
    QString Symbol;                    // the table's currency, "PLN" when no table
    QString Name;                      // the rate table's name, "Polski złoty" when no table
    bool TableFound = false;
    bool RateFound = false;            // a rate on or before the date (tables above 1 only)
    QDate RateDate;                    // the day of the rate used
};

// The rate of table n in force on the date, without asking anything. Table 1
// is the home currency's and always gives 1.0; so does a table without a rate
// on or before the date. A currency whose multiplier is not positive raises
// DocumentError.
CurrencyRateInfo LookUpCurrencyRate(int walutaTabelaNo, const QDate& date);

// The same for the document editor: fills the symbol and the table's name
// and returns the rate per one unit. When an existing table above 1 has no
// rate on or before the date the rate is 1.0 and the user is warned.
double GetCurrencyRate(int walutaTabelaNo, QString& symbol, QString& name, const QDate& date,
                       QWidget* parent = nullptr);

// The warning shown when no rate was found.
QString NoRateMessage(const QString& symbol, const QDate& date);

// KURS / MNOZNIK: the rate per one unit; a multiplier below 1 raises DocumentError.
double RatePerUnit(double kurs, int mnoznik, const QString& symbol);

// Detail deletes of the currency window; they run in the caller's transaction.
void DeleteRatesOfTable(int walutaTabelaNo);
void DeleteRateTablesOfCurrency(int walutaNo);   // the tables with their rates

// A rate table with its rates, and a currency with its tables and their rates,
// each in one transaction (a nested one inside the caller's).
void DeleteRateTable(int walutaTabelaNo);
void DeleteCurrency(int walutaNo);

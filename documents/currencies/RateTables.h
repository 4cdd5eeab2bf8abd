#pragma once
// Used only inside documents/currencies/.
// The rate per unit of a table's rate, and the deletes of the currency window.
#include <QString>

// KURS / MNOZNIK: the rate per one unit; a multiplier below 1 raises DocumentError.
double RatePerUnit(double kurs, int mnoznik, const QString& symbol);

// Detail deletes of the currency window; they run in the caller's transaction.
void DeleteRatesOfTable(int walutaTabelaNo);
void DeleteRateTablesOfCurrency(int walutaNo);   // the tables with their rates

// A rate table with its rates, and a currency with its tables and their rates,
// each in one transaction (a nested one inside the caller's).
void DeleteRateTable(int walutaTabelaNo);
void DeleteCurrency(int walutaNo);

#pragma once
// Currencies, their rate tables and the rates by date: the home currency and
// the rate of a rate table in force on a day.
#include <QDate>
#include <QString>

class QWidget;

// The home currency goes by its code or by its sign (new documents carry "zł").
bool IsZloty(const QString& symbol);

// The rate of table n in force on the date, for the document editor: fills
// the symbol and the table's name and returns the rate per one unit. When an existing table above 1 has no
// rate on or before the date the rate is 1.0 and the user is warned.
double GetCurrencyRate(int walutaTabelaNo, QString& symbol, QString& name, const QDate& date,
                       QWidget* parent = nullptr);

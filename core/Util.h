#pragma once
// Shared helper routines: money, numbers in words, text, dates, questions.
#include "platform/ui/MessageBox.h"

#include <QChar>
#include <QDate>
#include <QString>

class QWidget;

// Money rounding: a small bias toward larger magnitude, then ties to even,
// worked in extended precision so 2.345 and 1.005 round up as a clerk expects.
double RoundMoney(double value);
double RoundToDecimals(int decimals, double value);
// -1, 0 or 1 after rounding both values to the given decimals.
int CompareRounded(int decimals, double a, double b);

// "%9.2n" of the rounded value: "  1 234,50" with a no-break space.
QString FormatMoney(double value);

// Lenient reading of a number typed or stored as text. "-" or "(" anywhere
// makes it negative; only digits and the decimal separator count. A text with
// a comma takes the comma as the separator (points are grouping); a text
// without one takes a point. Empty text gives 0, text that cannot be read
// gives the default (never negated).
double TextToFloatDef(const QString& text, double defaultValue);

double IfThenFloat(bool flag, double a, double b);
void IncFloat(double& x, double delta);

// Polish words. Every group of words ends with a blank, as printed forms expect.
QString HundredsToWordsPL(int n);
QString PolishPluralForm(int n, const QString& form1, const QString& form2to4, const QString& form5);
QString NumberToWordsPL(double value);
QString AmountInWordsPLN(double amount);
QString AmountInWordsPL(const QString& code, double amount);

// English words, hyphenated; up to six digits, beyond that "INPUT TOO LARGE".
QString AmountInWordsEN(const QString& code, double amount);
QString IntegerToWordsEN(double value);
QString NumberToWordsEN(const QString& digits);

// Text routines; "blank" means the space character only.
QString RTrim(const QString& s);
QString LTrim(const QString& s);
QString AllTrim(const QString& s);
QString ReplicateChar(QChar ch, int n);
QString PadLeft(const QString& s, int width, QChar ch);
QString RemoveChar(const QString& s, QChar ch);
QString ReplaceChar(const QString& s, QChar oldCh, QChar newCh);
bool IsNumericText(const QString& s);
// The n-th (1-based) field of s split at delim; the last field runs to the end.
QString GetToken(const QString& s, const QString& delim, int n);
QString ReplaceAll(const QString& oldText, const QString& newText, const QString& s);
QString IfThenStr(bool flag, const QString& a, const QString& b);
int IfThenInt(bool flag, int a, int b);

// Dates.
QDate FirstDayOfMonth(int year, int month);
QDate LastDayOfMonth(int year, int month);
void MonthBounds(const QDate& date, QDate& first, QDate& last);
int YearOfDate(const QDate& date);
int MonthOfDate(const QDate& date);
int DayOfDate(const QDate& date);

// The two standard questions about unsaved changes.
bool ConfirmDiscardChanges(QWidget* parent = nullptr);
// Button::Yes or Button::Cancel.
ui::MessageBox::Button ConfirmSaveChanges(QWidget* parent = nullptr);

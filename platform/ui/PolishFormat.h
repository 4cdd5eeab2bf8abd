#pragma once
// Polish number and date formats, fixed in code so that printouts and screens
// look the same whatever locale the machine runs under.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace ui {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = QChar(0x00A0); // no-break space
inline constexpr const char* ShortDateFormat = "dd.MM.yyyy";

// "%W.Dn": thousands separators, D decimals, right-aligned to at least W characters.
// Halves are rounded away from zero on the value's 15-digit decimal image, so
// 2.345 gives "2,35"; a value that rounds to zero never shows a minus sign.
QString formatFloatN(double value, int width, int decimals);
// "%W.Df": the same without thousands separators.
QString formatFloatF(double value, int width, int decimals);
// "%Wd": a whole number right-aligned to at least W characters.
QString formatInt(long long value, int width);

// The formats the program uses by name.
inline QString format9_2n(double value) { return formatFloatN(value, 9, 2); }
inline QString format12_2n(double value) { return formatFloatN(value, 12, 2); }
inline QString format12_0f(double value) { return formatFloatF(value, 12, 0); }
inline QString format5d(long long value) { return formatInt(value, 5); }

// A Delphi-style format string: %[-][width][.prec](d|u|x|f|n|s) and %%.
// Numbers take the Polish separators; %s takes any text; precision of %s cuts
// the text, precision of %d gives the minimum digits. "-" aligns left.
// Unknown specifiers are copied as they stand; missing arguments print nothing.
QString format(const QString& pattern, std::initializer_list<QVariant> args);

// Short date "dd.MM.yyyy"; an invalid date gives an empty text.
QString formatDate(const QDate& date);
// A date typed as a whole, the one reading every date field and report uses:
// "14.12.2026", "1.2.2026", "14122026", "141226", "2026-12-14"; between the
// parts "." or "-" or "/", the same one twice. A two-digit year means 20yy
// below 50 and 19yy from 50 up; years run from 1900 to 2099. Blanks around
// the text are ignored; a blank text is Empty, anything else that is not a
// real day of the calendar ("31.02.2026", "abc") is NotADate.
struct DateReading
{
    enum class Kind { Empty, Date, NotADate };
    Kind kind = Kind::Empty;
    QDate date;   // valid only for Date
};
DateReading readDate(const QString& text);
// The date of readDate, or an invalid date for an empty text or not a date.
QDate parseDate(const QString& text);
// "dd.MM.yyyy hh:mm:ss".
QString formatDateTime(const QDateTime& dateTime);

// 1 = "styczeń" ... 12 = "grudzień"; empty outside 1..12. A month standing alone.
QString monthName(int month);
// "7 marca 2005": with its day the month takes the genitive. Empty for an invalid date.
QString formatLongDate(const QDate& date);
// 1 = "poniedziałek" ... 7 = "niedziela" (Qt's dayOfWeek numbering); empty outside 1..7.
QString dayName(int dayOfWeek);
inline QString dayName(const QDate& date) { return dayName(date.dayOfWeek()); }
// The short day names: 1 = "pon." ... 7 = "niedz."; empty outside 1..7.
QString shortDayName(int dayOfWeek);
inline QString shortDayName(const QDate& date) { return shortDayName(date.dayOfWeek()); }
// 1 = "sty" ... 12 = "gru"; empty outside 1..12.
QString shortMonthName(int month);

// Date numbers: days since 30 December 1899; the fraction is the time of day
// (for days before that date the fraction counts backwards, as the original did).
double dateToNumber(const QDate& date);
double dateTimeToNumber(const QDateTime& dateTime);
// The date part of a date number (the fraction is ignored); invalid for NaN/inf.
QDate dateFromNumber(double number);
QDateTime dateTimeFromNumber(double number);

} // namespace ui

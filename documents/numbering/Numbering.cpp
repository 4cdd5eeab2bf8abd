/*
 * Keeps the LastNumbers counter rows of numbering series: one row per series and period (YearVal,
 * MonthVal), holding the series total, the in-year number and the in-month number.
 * GetNextDocNumber reads a series' BreakStyle, finds or creates the row for the date's period,
 * computes the next numbers and writes them back through WriteNumberCounters. FormatDocNumber then
 * turns those numbers into text by expanding the series' picture with ExpandNumberPicture.
 * NextNumberInPeriod works apart from the counters: it derives a number from the largest Numer of
 * matching documents in faktura. None of these routines opens or ends a transaction.
 */
#include "documents/numbering/Numbering.h"
#include "documents/numbering/NumberCounters.h"

#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/PolishFormat.h"

#include <limits>

// Start values for a counter row that does not exist yet.
void SeedNumberStream(db::Database& database, int NumerStylNo, int BreakStyle, int Year,
                      int& Total, int& YearNumber);

// Adds the WHERE part of NextNumberInPeriod (the issue-date period and the
// document kind) to the query's lines and sets its parameters.
void AddNumberConditions(db::Query& query, int Kind, int YearPeriod, const QDate& date, bool IsVAT,
                         bool IsKorekta, bool IsUserType);

namespace {

// This is the text of the DocumentError thrown when GetNextDocNumber finds no such series.
const char* const kUnknownSeries = "Odwołanie do niezdefiniowanego ciągu numeracji.";

// Widths of a number token beyond this are typing errors, not a wish for
// hundreds of zeros.
constexpr int kMaxNumberWidth = 20;

// Reads a whole decimal number the way the settings' number fields do:
// leading blanks, an optional sign, digits and nothing after them.
// Values beyond the integer range saturate.
bool readInteger(const QString& text, long long& value)
{
    // Only spaces are skipped at the start; tabs or other blanks make the text fail.
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty text, blanks only, or a sign with nothing after it gives false.
    if (i >= n)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // Any other character fails the whole read, trailing blanks included: "12 " gives false,
        // while " 12" gives 12.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Digits stop being added once v reaches the int maximum. "99999999999" becomes 9999999999
        // after ten digits and the eleventh is dropped, so the result can still exceed int and
        // callers check the range.
        if (v < std::numeric_limits<int>::max())
            v = v * 10 + (c.unicode() - '0');
    }
    value = negative ? -v : v;
    return true;
}

QString twoDigits(int n)
{
    // Pads to at least two digits: 7 gives "07", while 123 stays "123".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// The value of one date token of a number picture.
QString dateToken(const QString& token, const QDate& date)
{
    // Without a valid date every date token expands to an empty text.
    if (!date.isValid())
        return QString();
    if (token == QLatin1String("c") || token == QLatin1String("ddddd"))
        return ui::formatDate(date);
    if (token == QLatin1String("dddddd"))
        return ui::formatLongDate(date);
    if (token == QLatin1String("dddd"))
        return ui::dayName(date);
    if (token == QLatin1String("ddd"))
        return ui::shortDayName(date);
    if (token == QLatin1String("dd"))
        return twoDigits(date.day());
    if (token == QLatin1String("d"))
        return QString::number(date.day());
    if (token == QLatin1String("mmmm"))
        return ui::monthName(date.month());
    if (token == QLatin1String("mmm"))
        return ui::shortMonthName(date.month());
    if (token == QLatin1String("mm"))
        return twoDigits(date.month());
    if (token == QLatin1String("m"))
        return QString::number(date.month());
    // "rrrr" is padded to four digits. Any token reaching the end is treated as "rr", whose double
    // modulo keeps it within 0 to 99 even for a negative year; 2005 gives "05".
    if (token == QLatin1String("rrrr"))
        return QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    // "rr"
    return twoDigits(((date.year() % 100) + 100) % 100);
}

// Expands the text between one pair of brackets: the first token found (in
// this fixed order) is replaced; the rest of the text stays as written.
QString expandToken(const QString& text, int total, int yearNumber, int monthNumber, const QDate& date)
{
    // Longer forms come before their prefixes, so "<dddd>" is not taken as "dd". Only one token is
    // replaced: "<dd.mm>" on 9 March gives "09.mm".
    static const char* const tokens[] = {"c",  "dddddd", "ddddd", "dddd", "ddd", "dd",
                                         "d",  "mmmm",   "mmm",   "mm",   "m",   "rrrr",
                                         "rr", "NT",     "NR",    "NM"};
    for (const char* t : tokens) {
        const QString token = QLatin1String(t);
        const int at = text.indexOf(token);
        if (at < 0)
            continue;
        const QString before = text.left(at);
        const QString after = text.mid(at + token.size());
        // For the number tokens the rest of the bracket is a width and is not output. With a year
        // number of 7, "<NR4>" gives "0007", "<NRx>" gives "7", and "<A NR>" gives "A 7".
        if (token == QLatin1String("NT") || token == QLatin1String("NR") || token == QLatin1String("NM")) {
            const int number = token == QLatin1String("NT") ? total
                               : token == QLatin1String("NR") ? yearNumber
                                                              : monthNumber;
            // An unreadable width means no padding; a zero or negative width also leaves the
            // number as it is.
            long long width = 0;
            if (!readInteger(after, width))
                width = 0;
            if (width > kMaxNumberWidth)
                width = kMaxNumberWidth;
            QString value = QString::number(number);
            if (width > 0)
                value = value.rightJustified(static_cast<int>(width), QLatin1Char('0'));
            return before + value;
        }
        return before + dateToken(token, date) + after;
    }
    // Text with no known token is returned without its brackets: "<X>" gives "X".
    return text;
}

} // namespace

QString ExpandNumberPicture(const QString& Picture, int Total, int YearNumber, int MonthNumber,
                            const QDate& date)
{
    // With year number 7 and a date in 2005, "FV <NR>/<rrrr>" becomes "FV " + "7", then "/" +
    // "2005", giving "FV 7/2005".
    QString result;
    QString rest = Picture;
    while (!rest.isEmpty()) {
        const int open = rest.indexOf(QLatin1Char('<'));
        if (open < 0) {
            result += rest;
            break;
        }
        const int close = rest.indexOf(QLatin1Char('>'));
        // Both brackets are searched from the start of the remaining text. A '>' before the first
        // '<', as in "a>b<NR>", or a '<' with no '>' copies the rest literally and ends the
        // expansion.
        if (close < 0 || close < open) {
            result += rest;
            break;
        }
        result += rest.left(open);
        result += expandToken(rest.mid(open + 1, close - open - 1), Total, YearNumber, MonthNumber, date);
        rest = rest.mid(close + 1);
    }
    return result;
}

namespace {

// The counters of LastNumbers by level: the series' total, the year's number
// and the month's.
enum CounterLevel { kTotal, kInYear, kInMonth };
// Indexed by CounterLevel, so kTotal selects NbrTotal, kInYear NbrYear and kInMonth NbrMonth.
const char* const kCounters[] = {"NbrTotal", "NbrYear", "NbrMonth"};

// The rows of a series, narrowed to its year from kInYear on and to its month
// at kInMonth.
void whereCounters(db::Query& q, int level, int numerStylNo, int year, int month)
{
    // At kTotal the filter covers every row of the series, whatever its period.
    q.add("where NumerStylNo = :NumerStylNo");
    q.setParam("NumerStylNo", numerStylNo);
    if (level >= kInYear) {
        q.add("  and YearVal = :YearVal");
        q.setParam("YearVal", year);
    }
    if (level >= kInMonth) {
        q.add("  and MonthVal = :MonthVal");
        q.setParam("MonthVal", month);
    }
}

// The largest counter of its level (kTotal or kInYear) over the rows of that level.
int maxCounter(db::Database& database, int level, int numerStylNo, int year = 0)
{
    db::Query q(database);
    // The year parameter matters only at kInYear; at kTotal whereCounters adds no year condition.
    q.add(QStringLiteral("Select Max(%1) as MaxValue from LastNumbers").arg(QLatin1String(kCounters[level])));
    whereCounters(q, level, numerStylNo, year, 0);
    q.open();
    return q.asInt("MaxValue");
}

void writeCounter(db::Database& database, int level, int numerStylNo, int year, int month, int value)
{
    db::Query q(database);
    // Writing at kTotal updates every row of the series and at kInYear every row of the year. This
    // is how all rows keep the same total and the months of a year keep the same year number.
    q.add(QStringLiteral("Update LastNumbers set %1 = :Value").arg(QLatin1String(kCounters[level])));
    q.setParam("Value", value);
    whereCounters(q, level, numerStylNo, year, month);
    q.exec();
}

} // namespace

bool NumberStreamExists(db::Database& database, int NumerStylNo, int YearVal, int MonthVal)
{
    db::Query q(database);
    q.add("select 1 from LastNumbers");
    // Checks the exact row with all three keys, so rows of other months of the same year do not
    // count.
    whereCounters(q, kInMonth, NumerStylNo, YearVal, MonthVal);
    q.open();
    return !q.isEmpty();
}

void InsertNumberStream(db::Database& database, int NumerStylNo, int YearVal, int MonthVal, int Total,
                        int YearNumber, int MonthNumber)
{
    db::Query ins(database);
    ins.add("Insert Into LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal, NbrYear, NbrMonth)");
    ins.add("Values (:NumerStylNo, :YearVal, :MonthVal, :NbrTotal, :NbrYear, :NbrMonth)");
    ins.setParam("NumerStylNo", NumerStylNo);
    ins.setParam("YearVal", YearVal);
    ins.setParam("MonthVal", MonthVal);
    ins.setParam("NbrTotal", Total);
    ins.setParam("NbrYear", YearNumber);
    ins.setParam("NbrMonth", MonthNumber);
    ins.exec();
}

int MaxYearNumber(db::Database& database, int NumerStylNo, int Year)
{
    return maxCounter(database, kInYear, NumerStylNo, Year);
}

void WriteYearNumber(db::Database& database, int NumerStylNo, int Year, int YearNumber)
{
    writeCounter(database, kInYear, NumerStylNo, Year, 0, YearNumber);
}

void SeedNumberStream(db::Database& database, int NumerStylNo, int BreakStyle, int Year,
                      int& Total, int& YearNumber)
{
    // The total continues from the largest total of the series: with rows holding 40, the new
    // stream starts at 41.
    Total = maxCounter(database, kTotal, NumerStylNo) + 1;
    // Only monthly series continue the year number, so March after February's NbrYear 12 gets 13.
    // For yearly series the caller's value of 1 stays, because a new year row starts again.
    if (BreakStyle >= BreakMonthly)
        YearNumber = maxCounter(database, kInYear, NumerStylNo, Year) + 1;
}

void GetNextDocNumber(db::Database& database, int NumerStylNo, const QDate& date,
                      int& Total, int& YearNumber, int& MonthNumber)
{
    // The counters are read and written back by separate statements: only the
    // caller's transaction (BEGIN IMMEDIATE) keeps two programs apart.
    Q_ASSERT(database.inTransaction());

    // These are the starting values of a new period; counters that the series' style does not use
    // stay at 1.
    Total = 1;
    YearNumber = 1;
    MonthNumber = 1;

    int breakStyle = 0;
    {
        db::Query q(database);
        q.add("SELECT BREAKSTYLE FROM NUMERACJASTYL WHERE  NUMERSTYLNO = :NumerStylNo");
        q.setParam("NumerStylNo", NumerStylNo);
        q.open();
        if (q.isEmpty())
            throw DocumentError(QString::fromUtf8(kUnknownSeries));
        breakStyle = q.asInt("BreakStyle");
    }

    const int year = date.year();
    const int month = date.month();
    // Dated 10 March 2005, a continuous series uses row (1995, 1), a yearly series (2005, 1) and a
    // monthly series (2005, 3). A stored style above 3 counts as monthly, and one below 2 as
    // continuous.
    const int yearVal = breakStyle >= BreakYearly ? year : kContinuousYear;
    const int monthVal = breakStyle >= BreakMonthly ? month : 1;

    db::Query find(database);
    find.add("Select NbrTotal, NbrYear, NbrMonth from LastNumbers");
    whereCounters(find, kInMonth, NumerStylNo, yearVal, monthVal);
    find.open();

    // For a found row, a continuous series keeps YearNumber and MonthNumber at 1; only the total
    // moves.
    if (!find.isEmpty()) {
        // Every row of a series should hold the same total; taking the largest
        // never repeats a number when they differ.
        Total = maxCounter(database, kTotal, NumerStylNo) + 1;
        // The year and month numbers continue from this row only, while the total above comes from
        // all rows.
        if (breakStyle >= BreakYearly)
            YearNumber = find.asInt("NbrYear") + 1;
        if (breakStyle >= BreakMonthly)
            MonthNumber = find.asInt("NbrMonth") + 1;
    } else {
        SeedNumberStream(database, NumerStylNo, breakStyle, year, Total, YearNumber);
        // The row is inserted with zeros because WriteNumberCounters only updates existing rows.
        // Without the insert, the numbers taken would never be stored.
        InsertNumberStream(database, NumerStylNo, yearVal, monthVal, 0, 0, 0);
    }
    find.close();

    // The date's own year and month are passed. Each level written filters only on keys that equal
    // yearVal and monthVal for that style, and the total filters on the series alone.
    WriteNumberCounters(database, NumerStylNo, breakStyle, year, month, Total, YearNumber, MonthNumber);
}

QString FormatDocNumber(db::Database& database, int Total, int YearNumber, int MonthNumber,
                        int NumerStylNo, const QDate& date)
{
    QString picture;
    {
        db::Query q(database);
        q.add("Select NumerPicture from NumeracjaStyl where NumerStylNo = :NumerStylNo");
        q.setParam("NumerStylNo", NumerStylNo);
        q.open();
        if (!q.isEmpty())
            picture = q.asString("NumerPicture");
    }
    return ExpandNumberPicture(picture, Total, YearNumber, MonthNumber, date);
}

void AddNumberConditions(db::Query& query, int Kind, int YearPeriod, const QDate& date, bool IsVAT,
                         bool IsKorekta, bool IsUserType)
{
    // YearPeriod 0 takes the date's month, for example 2024-02-01 to 2024-02-29; any other value
    // takes 1 January to 31 December of the date's year.
    query.add("where DataWyst between :DataWystOd and :DataWystDo");
    if (YearPeriod != 0) {
        query.setParam("DataWystOd", QDate(date.year(), 1, 1));
        query.setParam("DataWystDo", QDate(date.year(), 12, 31));
    } else {
        query.setParam("DataWystOd", QDate(date.year(), date.month(), 1));
        query.setParam("DataWystDo", QDate(date.year(), date.month(), date.daysInMonth()));
    }
    // Each kind keeps one more sort of document apart: 1 the user-named
    // documents, 2 also the corrections, 3 also bills from VAT invoices.
    if (Kind < 1 || Kind > 3)
        return;
    query.add("and UserType=:UserType");
    query.setParam("UserType", IsUserType);
    // Kind 1, and every user-named document, is filtered on UserType only, so Korekta and VAT are
    // not compared there.
    if (Kind == 1 || IsUserType)
        return;
    query.add("and Korekta=:Korekta");
    query.setParam("Korekta", IsKorekta);
    // Corrections of kind 3 are not split by VAT; only other documents are.
    if (Kind == 3 && !IsKorekta) {
        query.add("and VAT=:VAT");
        query.setParam("VAT", IsVAT);
    }
}

int NextNumberInPeriod(db::Database& database, int Kind, int YearPeriod, const QString& DefaultText,
                       const QDate& date, bool IsVAT, bool IsKorekta, bool IsUserType)
{
    db::Query q(database);
    q.add("select max(Numer) as max_numer from faktura");
    AddNumberConditions(q, Kind, YearPeriod, date, IsVAT, IsKorekta, IsUserType);
    q.open();
    if (!q.isEmpty()) {
        // Numer is read as a double and cut to int. A maximum of 0 counts as no document and falls
        // through to the default text.
        const int maxNumer = static_cast<int>(q.asDouble("max_numer"));
        if (maxNumer != 0)
            return maxNumer + 1;
    }
    long long value = 0;
    // Only the first 20 characters are read. "  15" gives 15, "15a" gives 1, and a value outside
    // int gives 1; zero and negative defaults are returned as read.
    if (readInteger(DefaultText.left(20), value) && value >= std::numeric_limits<int>::min()
        && value <= std::numeric_limits<int>::max())
        return static_cast<int>(value);
    return 1;
}

void WriteNumberCounters(db::Database& database, int NumerStylNo, int BreakStyle, int Year, int Month,
                         int Total, int YearNumber, int MonthNumber)
{
    // The total is written first to every row of the series, then the year number to the year's
    // rows, then the month number to the month's row.
    writeCounter(database, kTotal, NumerStylNo, Year, Month, Total);
    if (BreakStyle >= BreakYearly)
        writeCounter(database, kInYear, NumerStylNo, Year, Month, YearNumber);
    if (BreakStyle >= BreakMonthly)
        writeCounter(database, kInMonth, NumerStylNo, Year, Month, MonthNumber);
}

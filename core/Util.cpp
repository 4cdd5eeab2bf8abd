/*
 * Free helpers shared across the program: money rounding and lenient number reading, amounts and
 * whole numbers spelled out in Polish and English, space-only text routines, month arithmetic on
 * QDate, and the two standard unsaved-changes questions. Amounts pass through RoundMoney first,
 * then split into a whole part for the word builders and hundredths from hundredthsOf. Polish
 * words are built one three-digit group at a time through HundredsToWordsPL and pluralForm.
 * English words recurse on the digit string, choosing the wording by its length. Only constant
 * tables are shared, and no state is kept between calls.
 */
#include "core/Util.h"

#include "platform/ui/PolishFormat.h"

#include <cmath>
#include <functional>

// ---------------------------------------------------------------- money

double RoundToDecimals(int decimals, double value)
{
    // NaN and infinities come back unchanged; decimals outside 0..18 are clamped, so m =
    // 10^decimals always fits in long long.
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    long long m = 1;
    for (int i = 0; i < decimals; ++i)
        m *= 10;
    // Every step in long double (x87 extended, 64-bit mantissa); only the
    // result goes back to double.
    const long double bias = value >= 0 ? 0.000001L : -0.000001L;
    const long double v = value;
    // Only the fraction is scaled, so the product stays small whatever the whole part. Example,
    // 2.345 at 2 decimals: the stored double lies just below 2.345, so the fraction times 100 is
    // 34.4999…; the bias lifts it to 34.500000…, which rounds to 35, and 2 + 0.35 gives 2.35.
    // Negative values mirror this: -2.345 gives -2.35.
    const long double intPart = std::truncl(v);
    const long double fracPart = v - intPart;
    // nearbyintl follows the default rounding mode: to nearest, ties to even.
    const long double r = std::nearbyintl(fracPart * static_cast<long double>(m) + bias);
    return static_cast<double>(intPart + r / static_cast<long double>(m));
}

double RoundMoney(double value)
{
    return RoundToDecimals(2, value);
}

// Values that round to the same figure compare equal: at 2 decimals, 1.004 and 1.0 both become
// 1.00 and give 0.
int CompareRounded(int decimals, double a, double b)
{
    const double ra = RoundToDecimals(decimals, a);
    const double rb = RoundToDecimals(decimals, b);
    if (ra < rb)
        return -1;
    if (ra > rb)
        return 1;
    return 0;
}

QString FormatMoney(double value)
{
    return ui::formatFloatN(RoundMoney(value), 9, 2);
}

double TextToFloatDef(const QString& text, double defaultValue)
{
    // Empty text gives 0 rather than the default, so a blank field reads as zero.
    if (text.isEmpty())
        return 0.0;
    // The sign is judged on the raw text before the digits are picked out. Example, "(1.234,50)":
    // the comma becomes the separator and the point is dropped, so clean is "1234.50" and the
    // result is -1234.5.
    const bool negative = text.contains(u'-') || text.contains(u'(');
    const QChar sep = text.contains(u',') ? QChar(u',') : QChar(u'.');

    QString clean;
    int digits = 0;
    int seps = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            clean.append(c);
            ++digits;
        } else if (c == sep) {
            clean.append(u'.');
            ++seps;
        }
    }
    // More than one separator, as in "1,2,3", or no digit at all, as in ",", gives the default.
    // Any other character is skipped, so "1e5" reads as 15.
    if (clean.isEmpty() || digits == 0 || seps > 1)
        return defaultValue;
    bool ok = false;
    const double v = clean.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return defaultValue;
    return negative ? -v : v;
}

double IfThenFloat(bool flag, double a, double b)
{
    return flag ? a : b;
}

void IncFloat(double& x, double delta)
{
    x += delta;
}

// ---------------------------------------------------------------- Polish words

namespace {

// Each table is indexed by the digit. Index 0 of units, tens and hundreds is empty, so a zero
// digit adds no word; tens index 1 is empty because a tens digit of 1 goes to PlTeens.
const char16_t* const PlUnits[10] = {u"",      u"jeden", u"dwa",    u"trzy",  u"cztery",
                                     u"pięć",  u"sześć", u"siedem", u"osiem", u"dziewięć"};
const char16_t* const PlTeens[10] = {u"dziesięć",    u"jedenaście",   u"dwanaście",
                                     u"trzynaście",  u"czternaście",  u"piętnaście",
                                     u"szesnaście",  u"siedemnaście", u"osiemnaście",
                                     u"dziewiętnaście"};
const char16_t* const PlTens[10] = {u"",           u"",           u"dwadzieścia",
                                    u"trzydzieści", u"czterdzieści", u"pięćdziesiąt",
                                    u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt",
                                    u"dziewięćdziesiąt"};
const char16_t* const PlHundreds[10] = {u"",        u"sto",      u"dwieście", u"trzysta",
                                        u"czterysta", u"pięćset", u"sześćset", u"siedemset",
                                        u"osiemset", u"dziewięćset"};

struct GroupWords
{
    const char16_t* one;
    const char16_t* few;
    const char16_t* many;
};
// Ordered as NumberToWordsPL walks the groups: thousand millions, millions, thousands. Each entry
// holds the form for one, for 2–4, and for the rest.
const GroupWords PlGroups[3] = {
    {u"miliard", u"miliardy", u"miliardów"},
    {u"milion", u"miliony", u"milionów"},
    {u"tysiąc", u"tysiące", u"tysięcy"},
};

QString w(const char16_t* s)
{
    return QString::fromUtf16(s);
}

int digitOf(QChar c)
{
    // Non-digits, blanks included, give -1, which the callers treat as an absent digit.
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

QString pluralForm(long long n, const QString& form1, const QString& form2to4, const QString& form5)
{
    const long long n10 = n % 10;
    // Up to 100, the number itself stands in for its last two digits. Example: 22 has n10 2 and
    // n100 22, so it takes the 2–4 form (tysiące); 12 has n10 2 but n100 12, so it takes the last
    // form (tysięcy); 0 and 5 also take the last form.
    const long long n100 = n > 100 ? n % 100 : n;
    QString result;
    if (n == 1)
        result = form1;
    else if (n10 >= 2 && n10 <= 4 && !(n100 >= 11 && n100 <= 20))
        result = form2to4;
    else
        result = form5;
    return result.left(20);
}

// Whole value of a group of digits (blanks count as nothing).
long long groupValue(const QString& s)
{
    long long v = 0;
    for (QChar c : s) {
        const int d = digitOf(c);
        if (d >= 0)
            v = v * 10 + d;
    }
    return v;
}

} // namespace

QString HundredsToWordsPL(int n)
{
    // Input out of range keeps its last three digits as a positive value: 1234 and -1234 both
    // become 234.
    if (n < 0 || n > 999)
        n = std::abs(n % 1000);
    const QString s = ui::formatInt(n, 3);
    const int h = digitOf(s.at(0));
    const int t = digitOf(s.at(1));
    const int u = digitOf(s.at(2));

    QString result;
    if (h >= 1)
        result += w(PlHundreds[h]) + u' ';
    // A tens digit of 1 takes the teens word for the unit digit and stops there. Example 215:
    // "dwieście " then "piętnaście ", giving "dwieście piętnaście ".
    if (t == 1)
        return result + w(PlTeens[u]) + u' ';
    if (t >= 2)
        result += w(PlTens[t]) + u' ';
    // A zero or blank unit digit adds only the trailing blank.
    result += w(PlUnits[u < 0 ? 0 : u]) + u' ';
    return result;
}

QString PolishPluralForm(int n, const QString& form1, const QString& form2to4, const QString& form5)
{
    return pluralForm(n, form1.left(20), form2to4.left(20), form5.left(20));
}

QString NumberToWordsPL(double value)
{
    // NaN, infinities and magnitudes from 10^21 up give an empty string. A negative value is
    // spelled as its magnitude with "minus " in front, unless those words are empty.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return QString();
    if (value < 0) {
        const QString words = NumberToWordsPL(-value);
        return words.isEmpty() ? words : QStringLiteral("minus ") + words;
    }
    const QString s = ui::formatFloatF(value, 12, 0);
    // Three groups of three on the right; whatever stands before them is the
    // thousand-millions group (more than three digits only from 10^12 up).
    const QString units = s.right(3);
    const QString thousands = s.mid(s.size() - 6, 3);
    const QString millions = s.mid(s.size() - 9, 3);
    const QString billions = s.left(s.size() - 9);

    QString result;
    const long long groups[3] = {groupValue(billions), groupValue(millions), groupValue(thousands)};
    // A zero group adds nothing, so zero itself yields an empty string. A thousand-millions group
    // above 999 is spelled by recursion before its group word. Example 2 005 000: millions 2 give
    // "dwa miliony ", thousands 5 give "pięć tysięcy ", and units 0 are skipped.
    for (int i = 0; i < 3; ++i) {
        const long long g = groups[i];
        if (g <= 0)
            continue;
        result += g > 999 ? NumberToWordsPL(static_cast<double>(g))
                          : HundredsToWordsPL(static_cast<int>(g));
        result += pluralForm(g, w(PlGroups[i].one), w(PlGroups[i].few), w(PlGroups[i].many));
        result += u' ';
    }
    const long long u = groupValue(units);
    if (u > 0)
        result += HundredsToWordsPL(static_cast<int>(u));
    return result;
}

namespace {
// Hundredths of a money value: its fraction times 100, ties to even, worked in
// extended precision (the product is exact there).
long long hundredthsOf(long double value, long double intPart)
{
    // Example 12.35: the whole part is 12, and the fraction near 0.35 times 100 rounds to 35. A
    // negative value gives a negative count, which the callers treat as no hundredths.
    return static_cast<long long>(std::nearbyintl((value - intPart) * 100.0L));
}

QString codeOf(const QString& code)
{
    // Only the first four characters of the currency code are kept.
    return code.left(4);
}

// "<whole in words> [cc/100] <currency>" of a rounded amount; whole gets the
// whole part, not infinite.
QString AmountWithHundredths(double a, const QString& cur, const std::function<QString(long double)>& whole)
{
    // A non-finite amount prints as "zero  " followed by the code, with no hundredths.
    if (!std::isfinite(a))
        return QStringLiteral("zero  ") + cur;
    const long double intPart = std::truncl(static_cast<long double>(a));
    QString result = whole(intPart);
    const long long c = hundredthsOf(a, intPart);
    // Hundredths appear only when they are above zero. Example, 12.35 with Polish words and "EUR":
    // "dwanaście ", then " 35/100", then " EUR".
    if (c > 0)
        result += u' ' + QString::number(c) + QStringLiteral("/100");
    result += u' ' + cur;
    return result;
}
} // namespace

// Both parts are spelled in words. Example 12.35: "dwanaście " + "zł " + "trzydzieści pięć " +
// "gr". A whole part or hundredths of zero or below print as "zero ", so a negative amount gives
// "zero zł zero gr".
QString AmountInWordsPLN(double amount)
{
    const long double a = amount;
    const long double intPart = std::isfinite(amount) ? std::truncl(a) : 0.0L;
    QString result = intPart > 0 ? NumberToWordsPL(static_cast<double>(intPart)) : QStringLiteral("zero ");
    result += QStringLiteral("zł ");
    const long long c = std::isfinite(amount) ? hundredthsOf(a, intPart) : 0;
    result += c > 0 ? NumberToWordsPL(static_cast<double>(c)) : QStringLiteral("zero ");
    result += QStringLiteral("gr");
    return result;
}

QString AmountInWordsPL(const QString& code, double amount)
{
    const QString cur = codeOf(code);
    const double a = RoundMoney(amount);

    // Only A–Z are lowered, so a code such as "Zł " takes the złoty path but one written with a
    // capital Ł does not. The blank after "zł" must also fall within the first four characters.
    QString lowered = cur;
    for (QChar& ch : lowered)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    if (lowered.contains(QStringLiteral("zł ")))
        return AmountInWordsPLN(a);

    // Other currencies keep the code as given and show the hundredths as digits over 100.
    return AmountWithHundredths(a, cur, [a](long double intPart) {
        return a > 0 ? NumberToWordsPL(static_cast<double>(intPart)) : QStringLiteral("zero ");
    });
}

// ---------------------------------------------------------------- English words

namespace {

const char* const EnUnits[10] = {"",     "one", "two",   "three", "four",
                                 "five", "six", "seven", "eight", "nine"};
// EnPrefix holds the stems that "teen" and "ty" attach to, so 5 and 8 give fifteen, fifty,
// eighteen and eighty.
const char* const EnPrefix[10] = {"",    "one", "two",   "three", "four",
                                  "fif", "six", "seven", "eigh",  "nine"};

QString enUnit(QChar c)
{
    const int d = digitOf(c);
    return d < 0 ? QString() : QString::fromLatin1(EnUnits[d]);
}

QString enTeen(QChar c)
{
    const int d = digitOf(c);
    // Ten to thirteen are irregular; from 4 up the stem takes "teen"; a non-digit gives empty.
    switch (d) {
    case 0:
        return QStringLiteral("ten");
    case 1:
        return QStringLiteral("eleven");
    case 2:
        return QStringLiteral("twelve");
    case 3:
        return QStringLiteral("thirteen");
    case -1:
        return QString();
    default:
        return QString::fromLatin1(EnPrefix[d]) + QStringLiteral("teen");
    }
}

QString enTens(QChar c)
{
    const int d = digitOf(c);
    // Twenty, thirty and forty are irregular. Digits 0 and 1 and non-digits give empty, since a
    // tens digit of 1 is read through enTeen.
    switch (d) {
    case 2:
        return QStringLiteral("twenty");
    case 3:
        return QStringLiteral("thirty");
    case 4:
        return QStringLiteral("forty");
    case -1:
    case 0:
    case 1:
        return QString();
    default:
        return QString::fromLatin1(EnPrefix[d]) + QStringLiteral("ty");
    }
}

} // namespace

QString NumberToWordsEN(const QString& digits)
{
    const QString s = digits.left(10);
    const int len = s.size();
    QString r;
    switch (len) {
    case 0:
        r = QStringLiteral("zero");
        break;
    case 1:
        r = s == QLatin1String("0") ? QStringLiteral("zero") : enUnit(s.at(0));
        break;
    case 2:
        if (s.at(0) == u'0')
            r = enUnit(s.at(1));
        else if (s.at(0) == u'1')
            r = enTeen(s.at(1));
        else
            r = enTens(s.at(0)) + u'-' + enUnit(s.at(1));
        break;
    case 3:
        // A leading zero drops the hundreds. "305" gives "three-hundred-five"; "300" gives
        // "three-hundred-", whose trailing hyphen is chopped below.
        if (s.at(0) == u'0')
            r = NumberToWordsEN(s.right(2));
        else
            r = enUnit(s.at(0)) + QStringLiteral("-hundred") + u'-' + NumberToWordsEN(s.right(2));
        break;
    case 4:
        // Four digits starting with 1 are read as hundreds: "1234" gives
        // "twelve-hundred-thirty-four" and "1500" gives "fifteen-hundred". Only "10xx" says
        // "one-thousand", so "1050" gives "one-thousand-fifty".
        if (s.at(0) == u'1') {
            if (s.at(1) == u'0')
                r = QStringLiteral("one-thousand-") + NumberToWordsEN(s.right(2));
            else if (s.right(2) == QLatin1String("00"))
                r = enTeen(s.at(1)) + QStringLiteral("-hundred");
            else
                r = enTeen(s.at(1)) + QStringLiteral("-hundred") + u'-' + NumberToWordsEN(s.right(2));
        } else {
            // Example: "2345" gives "two-thousand-three-hundred-forty-five".
            r = enUnit(s.at(0)) + QStringLiteral("-thousand") + u'-' + NumberToWordsEN(s.right(3));
        }
        break;
    case 5:
        r = NumberToWordsEN(s.left(2)) + QStringLiteral("-thousand") + u'-' + NumberToWordsEN(s.right(3));
        break;
    case 6:
        r = NumberToWordsEN(s.left(3)) + QStringLiteral("-thousand") + u'-' + NumberToWordsEN(s.right(3));
        break;
    // Seven to ten digits give the fixed warning text.
    default:
        r = QStringLiteral("INPUT TOO LARGE");
        break;
    }
    // The result is cut to 80 characters. One trailing hyphen, left when the last part is empty,
    // is removed; each recursive call does the same for its own part.
    r.truncate(80);
    if (r.endsWith(u'-'))
        r.chop(1);
    return r;
}

QString IntegerToWordsEN(double value)
{
    QString s = ui::formatFloatF(value, 12, 0);
    // Blanks from the fixed-width formatting would otherwise change the length that
    // NumberToWordsEN goes by.
    s.remove(u' ');
    return NumberToWordsEN(s.left(10));
}

QString AmountInWordsEN(const QString& code, double amount)
{
    const QString cur = codeOf(code);
    const double a = RoundMoney(amount);
    return AmountWithHundredths(a, cur, [](long double intPart) {
        // The whole part is tested, so 0.35 gives "zero  35/100" followed by the code.
        return intPart > 0 ? IntegerToWordsEN(static_cast<double>(intPart)) : QStringLiteral("zero ");
    });
}

// ---------------------------------------------------------------- text

QString RTrim(const QString& s)
{
    int n = s.size();
    // Only the space character counts as a blank; tabs and other spaces stay.
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

QString LTrim(const QString& s)
{
    int i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    return s.mid(i);
}

QString AllTrim(const QString& s)
{
    return LTrim(RTrim(s));
}

QString ReplicateChar(QChar ch, int n)
{
    // Counts outside 1..254 give an empty string, so PadLeft adds nothing when 255 or more
    // characters are missing.
    if (n <= 0 || n >= 255)
        return QString();
    return QString(n, ch);
}

QString PadLeft(const QString& s, int width, QChar ch)
{
    // Example: PadLeft("7", 3, '0') gives "007". Longer text is returned uncut.
    if (s.size() < width)
        return ReplicateChar(ch, width - s.size()) + s;
    return s;
}

QString RemoveChar(const QString& s, QChar ch)
{
    QString r = s;
    r.remove(ch);
    return r;
}

QString ReplaceChar(const QString& s, QChar oldCh, QChar newCh)
{
    if (oldCh == newCh)
        return s;
    QString r = s;
    r.replace(oldCh, newCh);
    return r;
}

bool IsNumericText(const QString& s)
{
    // Only ASCII digits pass; empty text, signs and separators all fail.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString GetToken(const QString& s, const QString& delim, int n)
{
    // Example with ";" on "a;b;;c": n=3 gives "", n=4 gives "c", and n=5 gives "" because the
    // delimiters run out. With an empty delimiter, the whole text is field 1.
    if (n < 1)
        return QString();
    if (delim.isEmpty())
        return n == 1 ? s : QString();
    int start = 0;
    for (int field = 1; field < n; ++field) {
        const int at = s.indexOf(delim, start);
        if (at < 0)
            return QString();
        start = at + delim.size();
    }
    const int end = s.indexOf(delim, start);
    return end < 0 ? s.mid(start) : s.mid(start, end - start);
}

QString ReplaceAll(const QString& oldText, const QString& newText, const QString& s)
{
    // The argument order is text to find, replacement, then subject. An empty search text leaves s
    // as it is.
    if (oldText.isEmpty())
        return s;
    QString r = s;
    r.replace(oldText, newText);
    return r;
}

QString IfThenStr(bool flag, const QString& a, const QString& b)
{
    return flag ? a : b;
}

int IfThenInt(bool flag, int a, int b)
{
    return flag ? a : b;
}

// ---------------------------------------------------------------- dates

QDate FirstDayOfMonth(int year, int month)
{
    return QDate(year, month, 1);
}

QDate LastDayOfMonth(int year, int month)
{
    // December rolls over to January of the next year. The day before the next month's first is
    // the last day, so a leap-year February ends on the 29th. If the next-month date cannot be
    // built, the result is an invalid QDate.
    const QDate next = month == 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
    return next.isValid() ? next.addDays(-1) : QDate();
}

void MonthBounds(const QDate& date, QDate& first, QDate& last)
{
    first = FirstDayOfMonth(date.year(), date.month());
    last = LastDayOfMonth(date.year(), date.month());
}

int YearOfDate(const QDate& date)
{
    // An invalid date gives 0; the same holds for the month and day helpers below.
    return date.isValid() ? date.year() : 0;
}

int MonthOfDate(const QDate& date)
{
    return date.isValid() ? date.month() : 0;
}

int DayOfDate(const QDate& date)
{
    return date.isValid() ? date.day() : 0;
}

// ---------------------------------------------------------------- questions

bool ConfirmDiscardChanges(QWidget* parent)
{
    using B = ui::MessageBox::Button;
    // Lines are separated by carriage returns. The result is true only when Yes is chosen; any
    // other answer counts as no.
    const QString text = QStringLiteral(
        "Wprowadzone dane nie zostały zapisane.\r"
        "Ta operacja spowoduje ich utratę.\r"
        "\r"
        "Czy kontynuować ?\r");
    return ui::MessageBox::warning(text, ui::MessageBox::Buttons(B::Yes) | B::No, QString(), parent)
           == B::Yes;
}

ui::MessageBox::Button ConfirmSaveChanges(QWidget* parent)
{
    using B = ui::MessageBox::Button;
    // The chosen button is returned as it is, for the caller to act on.
    return ui::MessageBox::confirmation(QStringLiteral("Czy zapisać poprawki do bazy danych ?"),
                                        ui::MessageBox::Buttons(B::Yes) | B::Cancel, QString(), parent);
}

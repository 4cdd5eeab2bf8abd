/*
 * Formats numbers and dates the Polish way without the system locale, and reads typed dates back.
 * A floating value goes through toFixed, which rounds its 15-digit decimal image by hand;
 * floatText then adds the sign, grouping and comma, and padTo aligns the result. format() parses a
 * printf-like pattern and passes each argument to the same helpers. readDate splits a date either
 * by position or on the first separator found, and dateOfParts checks the parts. Date numbers
 * count days from 30 December 1899.
 */
#include "platform/ui/PolishFormat.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// Significant digits of the decimal image a value is rounded from; 15 keeps
// binary noise (2.345 stored as 2.34499999...) out of the printed digits.
constexpr int ImageDigits = 15;

// Unsigned digits of a rounded value. intDigits is never empty and has no leading zeros;
// fracDigits is exactly the requested number of decimals long.
struct FixedText
{
    bool negative = false;
    QString intDigits;
    QString fracDigits;
};

FixedText toFixed(double value, int decimals)
{
    FixedText out;
    // Decimals are clamped to 0..30, which keeps the digit strings bounded.
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    const double a = std::fabs(value);
    // Zero, -0 included, takes a short path: "0" with zero decimals and never a sign.
    if (a == 0.0) {
        out.intDigits = QStringLiteral("0");
        out.fracDigits = QString(decimals, u'0');
        return out;
    }

    char buf[64];
    // 14 digits after the point give 15 significant digits, so 2.345 prints as
    // "2.34500000000000e+00".
    std::snprintf(buf, sizeof buf, "%.*e", ImageDigits - 1, a);
    // buf: d.ddddddddddddddde[+-]xx
    QString digits;
    digits.reserve(ImageDigits + decimals + 4);
    // buf[1] is the decimal point and is skipped. For 2.345 the digits become "234500000000000"
    // and exp is 0.
    digits.append(QChar::fromLatin1(buf[0]));
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9')
        digits.append(QChar::fromLatin1(*p++));
    const int exp = (*p == 'e') ? std::atoi(p + 1) : 0;

    // The value is 0.<digits> * 10^pointPos.
    int pointPos = exp + 1;
    // keep is the number of digits up to the last decimal shown. For 2.345 at 2 decimals keep is
    // 3, so the '5' at index 3 decides, and the result rounds up to "235".
    const int keep = pointPos + decimals;
    // A value more than one place below the last decimal shown rounds to nothing. 0.0004 at 2
    // decimals gives keep -1 and prints "0,00".
    if (keep < 0) {
        digits.clear();
    } else if (keep >= digits.size()) {
        // When fewer digits exist than are asked for, zeros are appended. Beyond 15 significant
        // digits the integer part is therefore zero-filled: 123456789012345678 prints as
        // 123456789012346000.
        digits.append(QString(keep - digits.size(), u'0'));
    } else {
        // Half-up on the next digit of the image. The sign is handled apart, so halves round away
        // from zero for negatives too.
        const bool up = digits.at(keep).unicode() >= u'5';
        digits.truncate(keep);
        if (up) {
            int i = digits.size() - 1;
            // The carry turns trailing nines into zeros. If every kept digit was 9, a leading '1'
            // is added and the point moves right: 9.996 at 2 decimals turns "999" into "1000" with
            // pointPos 2, giving "10,00". With keep 0 the kept part is empty, so 0.006 at 2
            // decimals becomes "1" with pointPos -1, which prints "0,01".
            while (i >= 0 && digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++pointPos;
            }
        }
    }

    // allZero is checked on the rounded digits, so -0.001 at 2 decimals prints "0,00" without a
    // minus.
    bool allZero = true;
    for (QChar c : digits)
        if (c != u'0') {
            allZero = false;
            break;
        }

    // When the point is at or before the first digit, the integer part is "0" and the fraction
    // starts with -pointPos zeros. For 0.0042 at 3 decimals, keep is 1, the digits are "4", and
    // the fraction is "004".
    if (pointPos <= 0) {
        out.intDigits = QStringLiteral("0");
        QString frac = QString(-pointPos, u'0') + digits;
        if (frac.size() < decimals)
            frac.append(QString(decimals - frac.size(), u'0'));
        out.fracDigits = frac.left(decimals);
    } else {
        QString ip = digits.left(pointPos);
        if (ip.size() < pointPos)
            ip.append(QString(pointPos - ip.size(), u'0'));
        out.intDigits = ip;
        QString frac = digits.mid(pointPos);
        if (frac.size() < decimals)
            frac.append(QString(decimals - frac.size(), u'0'));
        out.fracDigits = frac.left(decimals);
    }
    // Strip leading zeros a carry or padding may have left.
    while (out.intDigits.size() > 1 && out.intDigits.at(0) == u'0')
        out.intDigits.remove(0, 1);
    out.negative = value < 0 && !allZero;
    return out;
}

// Puts the separator before each digit whose position, counted from the right, is a multiple of
// three. "1234567" gives 1 234 567, with no-break spaces.
QString groupThousands(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.append(ThousandSeparator);
        out.append(digits.at(i));
    }
    return out;
}

// Width only pads and never cuts; a longer text is returned whole.
QString padTo(const QString& text, int width, bool leftAlign)
{
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), u' ');
    return leftAlign ? text + fill : fill + text;
}

QString floatText(double value, int decimals, bool grouped)
{
    // NaN and infinities have no digits to round, so they are written as words and their decimals
    // are ignored; they are still padded.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const FixedText f = toFixed(value, decimals);
    QString s;
    if (f.negative)
        s.append(u'-');
    s.append(grouped ? groupThousands(f.intDigits) : f.intDigits);
    // With 0 decimals no comma is written: 12.5 gives "13".
    if (decimals > 0) {
        s.append(DecimalSeparator);
        s.append(f.fracDigits);
    }
    return s;
}

} // namespace

QString formatFloatN(double value, int width, int decimals)
{
    return padTo(floatText(value, decimals, true), width, false);
}

QString formatFloatF(double value, int width, int decimals)
{
    return padTo(floatText(value, decimals, false), width, false);
}

QString formatInt(long long value, int width)
{
    return padTo(QString::number(value), width, false);
}

// Walks the pattern once. Plain text is copied as it is, and each recognised specifier uses up the
// next argument in order. A '%' whose specifier runs off the end of the pattern is copied with the
// rest unchanged.
QString format(const QString& pattern, std::initializer_list<QVariant> args)
{
    QString out;
    auto arg = args.begin();
    const int n = pattern.size();
    int i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < n && pattern.at(i + 1) == u'%') {
            out.append(u'%');
            i += 2;
            continue;
        }
        // "%-10.3f" sets left, width 10 and prec 3. A '.' with no digits after it gives prec 0.
        const int start = i++;
        bool left = false;
        if (i < n && pattern.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < n && pattern.at(i).isDigit())
            width = width * 10 + pattern.at(i++).digitValue();
        int prec = -1;
        if (i < n && pattern.at(i) == u'.') {
            ++i;
            prec = 0;
            while (i < n && pattern.at(i).isDigit())
                prec = prec * 10 + pattern.at(i++).digitValue();
        }
        if (i >= n) {
            out.append(pattern.mid(start));
            break;
        }
        // The letter is not case-sensitive: "%D" works like "%d".
        const QChar kind = pattern.at(i).toLower();
        ++i;
        // An unknown letter copies the whole specifier and uses up no argument.
        if (kind != u'd' && kind != u'u' && kind != u'x' && kind != u'f' && kind != u'n'
            && kind != u's') {
            out.append(pattern.mid(start, i - start));
            continue;
        }
        // A specifier with no argument left prints nothing, not even its width padding.
        if (arg == args.end())
            continue;
        const QVariant& v = *arg++;
        QString text;
        if (kind == u'd' || kind == u'u' || kind == u'x') {
            // All three integer kinds read the argument as long long. %u and %x read a negative
            // value as its 64-bit two's complement, so -1 in %x gives "FFFFFFFFFFFFFFFF".
            const long long value = v.toLongLong();
            bool neg = false;
            QString digits;
            if (kind == u'd') {
                neg = value < 0;
                // The magnitude is taken in unsigned arithmetic, so the most negative long long
                // negates without overflow.
                digits = QString::number(neg ? -static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value));
            } else if (kind == u'u') {
                digits = QString::number(static_cast<unsigned long long>(value));
            } else {
                digits = QString::number(static_cast<unsigned long long>(value), 16).toUpper();
            }
            // Precision pads the digits, not the sign: "%.4d" of -12 gives "-0012".
            if (prec > digits.size())
                digits.prepend(QString(prec - digits.size(), u'0'));
            text = neg ? QStringLiteral("-") + digits : digits;
        } else if (kind == u'f' || kind == u'n') {
            // %f and %n default to 2 decimals; only %n groups the thousands.
            text = floatText(v.toDouble(), prec < 0 ? 2 : prec, kind == u'n');
        } else {
            text = v.toString();
            // The precision of %s cuts the text to that many UTF-16 units before the width pads
            // it.
            if (prec >= 0)
                text.truncate(prec);
        }
        out.append(padTo(text, width, left));
    }
    return out;
}

QString formatDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return date.toString(QString::fromLatin1(ShortDateFormat));
}

namespace {

// Only ASCII digits count, and an empty view fails. This rejects empty parts such as the middle
// one in "1..2026".
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Day, month and year as typed; the year's digit count decides its century.
QDate dateOfParts(QStringView day, QStringView month, QStringView year)
{
    // Day and month take one or two digits and the year exactly two or four. "14.12.26" gives 2026
    // and "1.2.75" gives 1975.
    if (!allDigits(day) || !allDigits(month) || !allDigits(year) || day.size() > 2 || month.size() > 2
        || (year.size() != 2 && year.size() != 4))
        return QDate();
    int y = year.toInt();
    if (year.size() == 2)
        y += y < 50 ? 2000 : 1900;
    // Four-digit years outside 1900..2099 are refused here; two-digit years always fall inside.
    if (y < 1900 || y > 2099)
        return QDate();
    return QDate(y, month.toInt(), day.toInt()); // invalid when no such day
}

} // namespace

DateReading readDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate d;
    // A run of digits only is read by position: "141226" splits into 14, 12 and 26. Any length
    // other than 6 or 8 is NotADate.
    if (allDigits(t)) {
        // ddmmyyyy or ddmmyy
        if (t.size() == 8 || t.size() == 6)
            d = dateOfParts(QStringView(t).left(2), QStringView(t).mid(2, 2), QStringView(t).mid(4));
    } else {
        // The first '.', '-' or '/' found fixes the separator, and the text is split on it alone.
        // Mixed separators ("14.12/2026") therefore never give three parts made only of digits.
        qsizetype sepAt = -1;
        for (qsizetype k = 0; k < t.size() && sepAt < 0; ++k)
            if (t[k] == u'.' || t[k] == u'-' || t[k] == u'/')
                sepAt = k;
        // A text that starts with a separator (sepAt 0) is not a date.
        if (sepAt > 0) {
            const QStringList parts = t.split(t[sepAt]);
            if (parts.size() == 3) {
                // A four-digit first part means year-first order, as in "2026-12-14"; otherwise
                // the parts are taken as day, month, year.
                if (parts[0].size() == 4) // yyyy-mm-dd
                    d = dateOfParts(parts[2], parts[1], parts[0]);
                else
                    d = dateOfParts(parts[0], parts[1], parts[2]);
            }
        }
    }
    // Every non-blank text that fails ends here as NotADate; only a blank text returned Empty
    // above.
    if (!d.isValid())
        return {DateReading::Kind::NotADate, QDate()};
    return {DateReading::Kind::Date, d};
}

QDate parseDate(const QString& text)
{
    return readDate(text).date;
}

QString formatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The time is 24-hour with seconds; an invalid dateTime gives an empty text.
    return formatDate(dateTime.date()) + u' ' + dateTime.time().toString(QStringLiteral("hh:mm:ss"));
}

QString monthName(int month)
{
    static const char16_t* const names[12] = {
        u"styczeń", u"luty",     u"marzec",   u"kwiecień", u"maj",         u"czerwiec",
        u"lipiec",  u"sierpień", u"wrzesień", u"październik", u"listopad", u"grudzień"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

QString formatLongDate(const QDate& date)
{
    static const char16_t* const genitive[12] = {
        u"stycznia", u"lutego",   u"marca",    u"kwietnia",    u"maja",      u"czerwca",
        u"lipca",    u"sierpnia", u"września", u"października", u"listopada", u"grudnia"};
    if (!date.isValid())
        return QString();
    // The day has no leading zero and the year is padded to four digits, so year 5 shows as
    // "0005". A valid date keeps month()-1 within 0..11.
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QString::fromUtf16(genitive[date.month() - 1]))
        .arg(QString::number(date.year()).rightJustified(4, QLatin1Char('0')));
}

QString dayName(int dayOfWeek)
{
    static const char16_t* const names[7] = {u"poniedziałek", u"wtorek", u"środa", u"czwartek",
                                             u"piątek",      u"sobota", u"niedziela"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return QString::fromUtf16(names[dayOfWeek - 1]);
}

QString shortDayName(int dayOfWeek)
{
    static const char16_t* const names[7] = {u"pon.", u"wt.", u"śr.", u"czw.", u"pt.", u"sob.", u"niedz."};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return QString::fromUtf16(names[dayOfWeek - 1]);
}

QString shortMonthName(int month)
{
    static const char16_t* const names[12] = {u"sty", u"lut", u"mar", u"kwi", u"maj", u"cze",
                                              u"lip", u"sie", u"wrz", u"paź", u"lis", u"gru"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

namespace {
const QDate& epoch()
{
    // Day 0 of the date numbers.
    static const QDate d(1899, 12, 30);
    return d;
}
constexpr qint64 MsecsPerDay = 86400000;
} // namespace

double dateToNumber(const QDate& date)
{
    if (!date.isValid())
        return 0.0;
    // Days are counted signed: 31 December 1899 is 1, 1 January 1900 is 2, and 29 December 1899 is
    // -1.
    return static_cast<double>(epoch().daysTo(date));
}

double dateTimeToNumber(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = dateToNumber(dateTime.date());
    const double frac =
        static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / static_cast<double>(MsecsPerDay);
    // Before the epoch the time of day moves the number further from zero: 6:00 on 29 December
    // 1899 is -1.25.
    return days < 0 ? days - frac : days + frac;
}

QDate dateFromNumber(double number)
{
    // NaN, infinities and numbers beyond ±1e8 days are refused. The day is truncated toward zero,
    // so 1.9 gives 31 December 1899 and -1.25 gives 29 December 1899.
    if (!std::isfinite(number) || std::fabs(number) > 1e8)
        return QDate();
    return epoch().addDays(static_cast<qint64>(std::trunc(number)));
}

QDateTime dateTimeFromNumber(double number)
{
    QDate date = dateFromNumber(number);
    if (!date.isValid())
        return QDateTime();
    const double frac = std::fabs(number - std::trunc(number));
    // The fraction's magnitude becomes milliseconds. Rounding can reach a full day (0.9999999999
    // gives 86400000); that rolls over to the next day away from zero, with time 0.
    qint64 ms = std::llround(frac * static_cast<double>(MsecsPerDay));
    if (ms >= MsecsPerDay) {
        ms -= MsecsPerDay;
        date = date.addDays(number < 0 ? -1 : 1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

} // namespace ui

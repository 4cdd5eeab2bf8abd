/*
 * A numeric edit that shows its value through a picture string and takes the typed number back
 * when the focus leaves. FormatFloat splits the picture into positive, negative and zero sections;
 * ParsePicture counts a section's digit places, DecimalDigits rounds the value to digit strings,
 * and Render lays those digits into the section's text. A text that is not a number keeps the old
 * value and is reported by CheckNumber, either deferred from the focus change or through
 * CheckNumbers over a whole window.
 */
#include "core/controls/TNumEditAlign.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/NumberText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

const QChar kDecimalSeparator = QLatin1Char(',');
const QChar kThousandSeparator = QChar(0x00A0);

// For "#,##0.00": intPlaces 4, minInt 1, maxDec 2, minDec 2, thousands set.
struct Picture
{
    QString text;       // the section as written
    int intPlaces = 0;  // digit places in front of the point
    int minInt = 0;     // of them, from the first '0' on
    int maxDec = 0;     // digit places after the point
    int minDec = 0;     // up to the last '0' after the point
    bool thousands = false;
};

Picture ParsePicture(const QString& section)
{
    Picture p;
    p.text = section;
    bool afterPoint = false;
    bool seenZero = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            } else {
                ++p.intPlaces;
                if (c == QLatin1Char('0'))
                    seenZero = true;
                if (seenZero)
                    ++p.minInt;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            p.thousands = true;
        }
    }
    return p;
}

// A semicolon inside quotes stays in its section, and the quote marks are kept so that Render
// treats the quoted text as literal.
QStringList SplitSections(const QString& picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// |value| as decimal digits rounded half away from zero to `decimals` places,
// read at 15 significant figures so that 2.345 is 2.345 and not 2.34499...
void DecimalDigits(double value, int decimals, QString* intDigits, QString* fracDigits)
{
    char buf[64];
    // %.14e gives 15 significant digits; e.g. 2.345 gives mantissa 234500000000000 and exponent 0,
    // so ip is "2" and fp "34500000000000".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    QString mantissa;
    int exponent = 0;
    {
        const QString s = QString::fromLatin1(buf);
        const int e = s.indexOf(QLatin1Char('e'));
        for (int i = 0; i < e; ++i)
            if (s[i].isDigit())
                mantissa += s[i];
        exponent = s.mid(e + 1).toInt();
    }
    QString ip, fp;
    if (exponent >= 0) {
        ip = mantissa.left(exponent + 1);
        while (ip.size() < exponent + 1)
            ip += QLatin1Char('0');
        fp = mantissa.mid(exponent + 1);
    } else {
        ip = QStringLiteral("0");
        fp = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    const bool roundUp = fp.size() > decimals && fp[decimals] >= QLatin1Char('5');
    fp = fp.left(decimals);
    while (fp.size() < decimals)
        fp += QLatin1Char('0');
    QString all = ip + fp;
    // The carry runs through trailing nines across the joined digits: 9.995 at 2 places gives
    // "999", then "1000", so ip is "10" and fp "00".
    if (roundUp) {
        int i = all.size() - 1;
        while (i >= 0 && all[i] == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
        else
            all[i] = QChar(all[i].unicode() + 1);
    }
    ip = all.left(all.size() - decimals);
    fp = all.right(decimals);
    // A value under one leaves intDigits empty; Render pads it back to minInt, and FormatFloat
    // reads empty digits with no nonzero fraction digit as zero.
    while (ip.startsWith(QLatin1Char('0')))
        ip.remove(0, 1);
    *intDigits = ip;
    *fracDigits = fp;
}

QString Render(const Picture& p, double value, const QString& sign)
{
    QString intDigits, fracDigits;
    DecimalDigits(value, p.maxDec, &intDigits, &fracDigits);
    // Optional '#' places after the point drop trailing zeros: with "0.0#", 1.50 shows "1,5" and
    // 1.25 shows "1,25".
    while (fracDigits.size() > p.minDec && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));

    const int n = intDigits.size();
    QString out = sign;
    // A separator follows digit positions 3, 6, ... counted from the right, so 1234567 is written
    // 1 234 567 with no-break spaces.
    auto emitDigit = [&](int fromRight) {
        out += intDigits[n - 1 - fromRight];
        if (p.thousands && fromRight > 0 && fromRight % 3 == 0)
            out += kThousandSeparator;
    };
    auto emitIntFrom = [&](int fromRight) {
        for (int k = n - 1; k >= fromRight; --k)
            emitDigit(k);
    };

    int intSeen = 0;
    int decSeen = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : p.text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
            // E.g. "#,##0" with 12345: the first place (fromRight 3) writes "12" and a separator,
            // the next three write 3, 4 and 5, giving "12 345"; a place with fromRight at or
            // beyond the digit count writes nothing.
            const int fromRight = p.intPlaces - 1 - intSeen;
            if (intSeen == 0)
                emitIntFrom(fromRight);   // digits beyond the places go first
            else if (fromRight < n)
                emitDigit(fromRight);
            ++intSeen;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (decSeen < fracDigits.size())
                out += fracDigits[decSeen];
            ++decSeen;
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                if (p.intPlaces == 0)
                    emitIntFrom(0);
                // No separator is written when no decimals remain, so "0.##" shows 3 as "3", not
                // "3,".
                if (!fracDigits.isEmpty())
                    out += kDecimalSeparator;
                afterPoint = true;
            }
        } else if (c == QLatin1Char(',')) {
            // thousands flag, nothing written here
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString TNumEditAlign::FormatFloat(const QString& picture, double value)
{
    const QStringList sections = SplitSections(picture);
    const Picture positive = ParsePicture(sections[0]);
    const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();

    Picture chosen = positive;
    if (value < 0 && hasNegative)
        chosen = ParsePicture(sections[1]);

    // A value that rounds to nothing is shown as zero, never as "-0,00".
    QString ip, fp;
    // Zero is judged after rounding to the chosen section's decimals, so -0.004 under "0.00" takes
    // the zero section when there is one, and otherwise the positive picture.
    DecimalDigits(value, chosen.maxDec, &ip, &fp);
    const bool isZero = ip.isEmpty() && !fp.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (isZero)
        return Render(hasZero ? ParsePicture(sections[2]) : positive, 0, QString());
    // Without a negative section the positive picture gets a leading "-"; a negative section
    // writes its own sign, e.g. "0;(0)" shows -5 as "(5)".
    if (value < 0)
        return Render(chosen, value, hasNegative ? QString() : QStringLiteral("-"));
    return Render(chosen, value, QString());
}

double TNumEditAlign::TypedValue() const
{
    double v = 0;
    return ParseTyped(text(), &v) ? v : m_value;
}

bool TNumEditAlign::ParseTyped(const QString& text, double* value)
{
    QString t = text.trimmed();
    // An empty text reads as 0, so clearing the field sets the value to zero when the focus
    // leaves.
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    // The negative pictures of the edit show "(...)".
    const bool bracketed = t.size() > 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'));
    if (bracketed)
        t = t.mid(1, t.size() - 2).trimmed();
    double v = 0;
    // A bracketed text must hold a non-negative number: "(5)" reads as -5, and "(-5)" is refused.
    if (!ui::readTypedNumber(t, &v) || (bracketed && v < 0))
        return false;
    if (bracketed)
        v = -v;
    *value = v == 0 ? 0 : v;
    return true;
}

bool TNumEditAlign::CheckNumber()
{
    m_checkPending = false;
    double v = 0;
    if (ParseTyped(text(), &v))
        return true;
    // m_reported holds the last refused text and every edit clears it, so the same bad text is
    // reported only once.
    if (m_reported != text()) {
        m_reported = text();
        ui::MessageBox::warning(ui::notANumberMessage(), ui::MessageBox::Button::Ok, QString(), this);
    }
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool TNumEditAlign::CheckNumbers(QWidget* window)
{
    for (TNumEditAlign* edit : window->findChildren<TNumEditAlign*>())
        if (!edit->CheckNumber())
            return false;
    return true;
}

TNumEditAlign::TNumEditAlign(QWidget* parent)
    : TEditAlign(parent)
{
    SetAlignment(taRightJustify);
    Reformat();
    connect(this, &QLineEdit::textChanged, this, [this] { m_reported.clear(); });
}

double TNumEditAlign::Kept(double value) const
{
    // Integer entry rounds half away from zero: 2.5 becomes 3, -2.5 becomes -3, and -0.4 gives 0,
    // not -0.
    if (m_entryRequired == floatingpointvalue)
        return value;
    const double r = std::round(value);
    return r == 0 ? 0 : r;
}

void TNumEditAlign::Reformat()
{
    setText(FormatFloat(m_displayFormat, m_value));
}

void TNumEditAlign::SetEntryRequired(TNumberEditType value)
{
    m_entryRequired = value;
    // Replaces any display format set before, so SetDisplayFormat must come after
    // SetEntryRequired.
    m_displayFormat = value == floatingpointvalue ? QStringLiteral(",0.00;-,0.00") : QStringLiteral("0;-0");
    m_value = Kept(m_value);
    Reformat();
}

void TNumEditAlign::SetDisplayFormat(const QString& value)
{
    if (value == m_displayFormat)
        return;
    m_displayFormat = value;
    Reformat();
}

void TNumEditAlign::SetValue(double value)
{
    value = Kept(value);
    // Compared after Kept, so in integer mode setting 2.4 while 2 is held changes nothing and does
    // not reformat.
    if (value == m_value)
        return;
    m_value = value;
    Reformat();
}

void TNumEditAlign::focusInEvent(QFocusEvent* event)
{
    TEditAlign::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void TNumEditAlign::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // A popup leaves text and value as they are; on any other focus loss a number that reads
    // becomes the value and is shown again through the picture, e.g. 1234.5 as "1 234,50" in the
    // float format.
    if (reason != Qt::PopupFocusReason) {
        double v = 0;
        if (ParseTyped(text(), &v)) {
            m_value = Kept(v);
            Reformat();
        } else if (reason != Qt::ActiveWindowFocusReason && !m_checkPending) {
            // The value stays as it was and the text as typed; a message box
            // shown inside the focus change would swallow the click that caused it.
            m_checkPending = true;
            // m_checkPending keeps a second timer from starting while one waits, and a CheckNumber
            // call made in between clears it so the deferred check is dropped.
            QTimer::singleShot(0, this, [this] {
                if (m_checkPending)
                    CheckNumber();
            });
        }
    }
    TEditAlign::focusOutEvent(event);
}

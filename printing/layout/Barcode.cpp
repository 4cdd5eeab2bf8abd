/*
 * Turns a barcode's text into a row of printable bars and spaces, then draws that row. Pattern
 * checks and normalises Text for the chosen symbology and returns one character per element:
 * '0'..'3' are spaces, '5'..'8' are full-height bars, and 'A'..'D' are short bars, each with width
 * index 0..3. Elements turns that string into positioned rectangles using the module width and
 * Ratio. DrawOn paints them rotated on a QPainter; StretchInto scales them into a target
 * rectangle, and DrawInto paints that scaled result on a report canvas. Every one of these calls
 * Pattern again, so each call may rewrite Text and Ratio, and any error is thrown as BarcodeError
 * before anything is drawn.
 */
#include "printing/layout/Barcode.h"

#include "platform/report/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Prefix of the error messages thrown by the encoders and by ElementWidth.
const char* const ClassName = "TBarcode";

// Bars and spaces of the two-width symbologies are written as "n"/"w" runs;
// the element characters then follow from the element's position.
const char Bar[4] = {'5', '6', '7', '8'};
// The index into Bar or Space is the width index that ElementWidth resolves. Elements counts every
// character from '5' upward as a bar, so the space characters must stay below '5'.
const char Space[4] = {'0', '1', '2', '3'};

// Alternating bars and spaces, starting with a bar, of the given module
// counts (1..4): Code 128, Code 93 and the EAN family.
void appendWidths(QString& out, const char* widths, bool startWithBar = true)
{
    // Each width digit picks Bar or Space at index digit-1. For example, "212222" becomes
    // '6','0','6','1','6','1'. Only the digits '1'..'4' fit the four-entry arrays.
    bool bar = startWithBar;
    for (const char* p = widths; *p; ++p) {
        const int k = *p - '1';
        out += QLatin1Char(bar ? Bar[k] : Space[k]);
        bar = !bar;
    }
}

// Alternating bars and spaces, starting with a bar: 'n' narrow, 'w' wide.
void appendNarrowWide(QString& out, const char* nw, bool startWithBar = true)
{
    // Any character other than 'w' counts as narrow (index 0), and a 'w' is wide (index 1).
    bool bar = startWithBar;
    for (const char* p = nw; *p; ++p) {
        const int k = *p == 'w' ? 1 : 0;
        out += QLatin1Char(bar ? Bar[k] : Space[k]);
        bar = !bar;
    }
}

// A module string ("1" bar, "0" space) turned into runs of one to four modules.
void appendModules(QString& out, const QString& modules)
{
    // Each run of equal modules becomes one element whose index is the run length minus one, so
    // runs must be one to four modules long. For example, "1011" becomes '5','0','6'.
    int i = 0;
    while (i < modules.size()) {
        int j = i;
        while (j < modules.size() && modules[j] == modules[i])
            ++j;
        const int k = j - i - 1;
        out += QLatin1Char(modules[i] == QLatin1Char('1') ? Bar[k] : Space[k]);
        i = j;
    }
}

// Marked noreturn so the encoders and Pattern can end on it without returning a value.
[[noreturn]] void fail(const QString& message) { throw BarcodeError(message); }

[[noreturn]] void badLength(TBarcodeType typ)
{
    // The message names the symbology, so the caller sees which length rule failed.
    fail(QStringLiteral("Invalid Text len (%1)").arg(BarcodeTypeName(typ)));
}

// ---- 2 of 5 -------------------------------------------------------------

// Narrow/wide of the five elements of each digit (weights 1, 2, 4, 7, parity).
const char* const TwoOfFive[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                   "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// The start pattern is four narrow elements (bar, space, bar, space). Each digit pair is written
// as five bar/space couples: the bars come from the first digit and the spaces from the second.
// For example, "12" gives '6','0','5','1','5','0','5','0','6','1'. An unpaired last digit is
// skipped by the loop, which is why Pattern pads odd counts first.
QString interleaved(const QString& digits)
{
    QString out;
    appendNarrowWide(out, "nnnn");
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const char* bars = TwoOfFive[digits[i].digitValue()];
        const char* spaces = TwoOfFive[digits[i + 1].digitValue()];
        for (int e = 0; e < 5; ++e) {
            out += QLatin1Char(Bar[bars[e] == 'w' ? 1 : 0]);
            out += QLatin1Char(Space[spaces[e] == 'w' ? 1 : 0]);
        }
    }
    appendNarrowWide(out, "wnn");
    return out;
}

// Only the bars carry data; every bar is followed by a narrow space.
QString industrial(const QString& digits)
{
    QString out;
    // Start pattern of the industrial form: wide bar, narrow space, wide bar, then narrow
    // elements.
    appendNarrowWide(out, "wnwnnn");
    for (QChar d : digits)
        for (const char* p = TwoOfFive[d.digitValue()]; *p; ++p) {
            out += QLatin1Char(Bar[*p == 'w' ? 1 : 0]);
            out += QLatin1Char(Space[0]);
        }
    appendNarrowWide(out, "wnnnw");
    return out;
}

// Three bars and two spaces per digit, then a narrow space. The start and
// stop characters open with a bar wider than any wide bar of the data (four
// modules against three at the ratio of 3), so a reader tells them apart.
QString matrix(const QString& digits)
{
    // Index 2 is one and a half wide-bar widths in ElementWidth. It is followed by five narrow
    // elements that start with a space, so the start character ends on a space before the first
    // digit's bar.
    QString out{QLatin1Char(Bar[2])};
    appendNarrowWide(out, "nnnnn", false);
    for (QChar d : digits) {
        appendNarrowWide(out, TwoOfFive[d.digitValue()]);
        out += QLatin1Char(Space[0]);
    }
    // The stop character repeats the start bar and then has four narrow elements beginning with a
    // space, so the symbol ends on a narrow bar.
    out += QLatin1Char(Bar[2]);
    appendNarrowWide(out, "nnnn", false);
    return out;
}

// ---- Code 39 ------------------------------------------------------------

const QLatin1StringView Code39Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
// Nine elements per character, bar first.
const char* const Code39Table[44] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn",
    "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw",
    "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn",
    "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn",
    "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn",
    "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn", "nwnnwnwnn"};
// Index of "*" in Code39Chars and Code39Table. It also serves as the exclusive limit that keeps
// "*" out of the data.
const int Code39Star = 43;

// Full-ASCII sequences of the characters 0..127 in Code 39; Code 93 writes the
// same table with its own four shift characters in place of "$", "%", "/", "+".
const char* const FullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L",
    "$M", "$N", "$O", "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y",
    "$Z", "%A", "%B", "%C", "%D", "%E", " ",  "/A", "/B", "/C", "/D", "/E", "/F",
    "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O", "0",  "1",  "2",  "3",
    "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J", "%V",
    "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",
    "N",  "O",  "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",
    "%K", "%L", "%M", "%N", "%O", "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G",
    "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O", "+P", "+Q", "+R", "+S", "+T",
    "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// Each ASCII character is replaced by its one- or two-character sequence; for example, 'a' (97)
// becomes "+A". Characters of 128 and above are dropped without an error.
QString code39FullAscii(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() < 128)
            out += QLatin1StringView(FullAscii[c.unicode()]);
    return out;
}

// Indexes in `set` of the text's characters below `limit`; the others are
// skipped.
QList<int> valuesIn(const QString& text, QLatin1StringView set, int limit)
{
    // The unicode test comes before indexOf, so only ASCII is looked up. A character that is
    // missing from the set, or whose index is at or above `limit`, is left out with no error.
    QList<int> values;
    for (QChar c : text) {
        const int v = c.unicode() < 128 ? int(set.indexOf(c)) : -1;
        if (v >= 0 && v < limit)
            values.append(v);
    }
    return values;
}

// Characters of a two-width symbology, one narrow space between them.
QString spacedCharacters(const QList<int>& values, const char* const table[])
{
    // Every character after the first is preceded by one narrow space, which is the intercharacter
    // gap these tables leave out.
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(Space[0]);
        appendNarrowWide(out, table[values[i]]);
    }
    return out;
}

QString code39(const QString& text, bool checksum)
{
    // "*" marks start and stop only: inside the data it would end the symbol.
    QList<int> values = valuesIn(text, Code39Chars, Code39Star);
    // The check character is the sum of the values modulo 43. For example, "AB" gives 10 + 11 =
    // 21, which is "L". It is added before the start and stop characters, so those two are not
    // summed.
    if (checksum) {
        int sum = 0;
        for (int v : values)
            sum += v;
        values.append(sum % 43);
    }
    values.prepend(Code39Star);
    values.append(Code39Star);
    return spacedCharacters(values, Code39Table);
}

// ---- Code 128 -----------------------------------------------------------

const char* const Code128Table[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",
    "211214", "211232", "2331112"};
// Code 128 value written after the start character when an EAN variant is asked for; it is
// weighted as position 1 in the checksum.
const int Fnc1 = 102;
// Start values are 103, 104 and 105 for sets A, B and C, which is why `StartA + set` selects the
// right one.
const int StartA = 103;
const int Stop128 = 106;

// set 0, 1, 2 for A, B, C.
QString code128(const QString& text, int set, bool ean)
{
    // The `set` argument must be 0, 1 or 2, since it is added to the start value and chooses the
    // mapping below.
    QList<int> values{StartA + set};
    if (ean)
        values.append(Fnc1);
    if (set == 2) {
        // Set C takes two digits per value. The loop stops before an unpaired last digit, so
        // callers pad odd lengths.
        for (int i = 0; i + 1 < text.size(); i += 2)
            values.append(text.mid(i, 2).toInt());
    } else {
        for (QChar c : text) {
            const int u = c.unicode();
            int v = 0;  // a character outside the set is written as a space
            if (set == 0 && u < 96)
                v = u >= 32 ? u - 32 : u + 64;
            else if (set == 1 && u >= 32 && u < 128)
                v = u - 32;
            values.append(v);
        }
    }
    // The start value has weight 1 and each later value is weighted by its position. For example,
    // set B with "A" gives values 104 and 33, so the sum is 104 + 33 = 137 and the check is 137 %
    // 103 = 34.
    int sum = values[0];
    for (int i = 1; i < values.size(); ++i)
        sum += i * values[i];
    values.append(sum % 103);
    // The stop pattern has seven widths, so it ends on a bar; all the others have six.
    values.append(Stop128);
    QString out;
    for (int v : values)
        appendWidths(out, Code128Table[v]);
    return out;
}

// ---- Code 93 ------------------------------------------------------------

// The four shift characters ($) (%) (/) (+) are "[", "]", "{", "}".
const QLatin1StringView Code93Chars("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}");
// Indexed by position in Code93Chars, so the two must list the same 47 characters in the same
// order.
const char* const Code93Table[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
const char* const Code93StartStop = "111141";

QString code93FullAscii(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 128)
            continue;
        // Code 93 has "$", "%", "/" and "+" as data characters of their own.
        if (u == '$' || u == '%' || u == '/' || u == '+') {
            out += c;
            continue;
        }
        QString seq = QLatin1StringView(FullAscii[u]);
        // Only two-character sequences carry a shift. It is replaced by its Code 93 counterpart: $
        // by [, % by ], / by { and + by }.
        if (seq.size() == 2) {
            const QChar shift = seq[0];
            seq[0] = shift == QLatin1Char('$')   ? QLatin1Char('[')
                     : shift == QLatin1Char('%') ? QLatin1Char(']')
                     : shift == QLatin1Char('/') ? QLatin1Char('{')
                                                 : QLatin1Char('}');
        }
        out += seq;
    }
    return out;
}

// `text` is what gets encoded, and `original` is the caller's text, used only in the error
// message. Unlike Code 39, an unknown character here throws instead of being skipped.
QString code93(const QString& text, const QString& original)
{
    QList<int> values;
    for (QChar c : text) {
        const int v = c.unicode() < 128 ? int(Code93Chars.indexOf(c)) : -1;
        if (v < 0)
            fail(QStringLiteral("%1:Code93 bad Data <%2>").arg(QLatin1StringView(ClassName), original));
        values.append(v);
    }
    auto check = [&values](int maxWeight) {
        int sum = 0;
        for (int i = 0; i < values.size(); ++i) {
            // Weights count from the rightmost value, starting at 1 and wrapping after maxWeight.
            // For example, with values {10}, C = 10; then K over {10, 10} uses weights 2 and 1,
            // giving 30.
            const int weight = (values.size() - 1 - i) % maxWeight + 1;
            sum += weight * values[i];
        }
        return sum % 47;
    };
    values.append(check(20));
    // K is computed after C has been appended, so its sum includes C.
    values.append(check(15));
    QString out;
    appendWidths(out, Code93StartStop);
    for (int v : values)
        appendWidths(out, Code93Table[v]);
    appendWidths(out, Code93StartStop);
    appendWidths(out, "1");  // the closing bar
    return out;
}

// ---- MSI, POSTNET, Codabar ----------------------------------------------

QString msi(const QString& digits)
{
    // Modulo 10: the digits from the right alternately doubled (the rightmost
    // first), and the digits of the products summed.
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        int d = digits[digits.size() - 1 - i].digitValue();
        if (i % 2 == 0) {
            d *= 2;
            d = d / 10 + d % 10;
        }
        sum += d;
    }
    // Appends the digit that brings the sum to a multiple of 10. For example, "12" gives 4 + 1 =
    // 5, so the check is 5 and the text becomes "125".
    const QString all = digits + QString::number((10 - sum % 10) % 10);
    QString out;
    // The start is a wide bar and a narrow space; the stop written after the digits is a narrow
    // bar, a wide space and a narrow bar.
    appendNarrowWide(out, "wn");
    for (QChar c : all) {
        const int d = c.digitValue();
        // Four bits per digit, most significant first. A set bit is a wide bar with a narrow
        // space; a clear bit is a narrow bar with a wide space.
        for (int bit = 3; bit >= 0; --bit)
            appendNarrowWide(out, (d >> bit) & 1 ? "wn" : "nw");
    }
    appendNarrowWide(out, "nwn");
    return out;
}

// Five bars per digit, two of them full height (weights 7, 4, 2, 1, 0).
const char* const PostNetTable[10] = {"11000", "00011", "00101", "00110", "01001",
                                      "01010", "01100", "10001", "10010", "10100"};

QString postNet(const QString& digits)
{
    // A full-height frame bar on each side of the digit bars. This encoder appends no check digit.
    QString bars = QStringLiteral("1");
    for (QChar d : digits)
        bars += QLatin1StringView(PostNetTable[d.digitValue()]);
    bars += QLatin1Char('1');
    QString out;
    for (int i = 0; i < bars.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(Space[0]);
        // A '1' becomes a full-height narrow bar ('5') and a '0' becomes a short narrow bar ('A'),
        // which Elements draws at the bottom at two fifths of the height.
        out += bars[i] == QLatin1Char('1') ? QLatin1Char('5') : QLatin1Char('A');
    }
    return out;
}

// A..D sit at indexes 16..19, after the data characters, so CodabarA can double as the data limit.
const QLatin1StringView CodabarChars("0123456789-$:/.+ABCD");
const char* const CodabarTable[20] = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw",
    "nwnnwnn", "nwwnnnn", "wnnwnnn", "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw",
    "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};
// A always starts the symbol and B always stops it, whatever start or stop letters the text
// contained.
const int CodabarA = 16;
const int CodabarB = 17;

QString codabar(const QString& text)
{
    // "A" to "D" start and stop the symbol, so they are not data.
    QList<int> values = valuesIn(text, CodabarChars, CodabarA);
    values.prepend(CodabarA);
    values.append(CodabarB);
    return spacedCharacters(values, CodabarTable);
}

// ---- EAN and UPC --------------------------------------------------------

// Set A (odd parity) of each digit; set C is its complement, set B set C reversed.
const char* const EanA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};

// For example, digit 1 is "0011001" in set A, "1100110" in set C and "0110011" in set B. The `set`
// argument is expected to be 'A', 'B' or 'C'; any other value is treated as B.
QString eanDigit(QChar digit, char set)
{
    QString a = QLatin1StringView(EanA[digit.digitValue()]);
    if (set == 'A')
        return a;
    QString c;
    for (QChar m : a)
        c += m == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    if (set == 'C')
        return c;
    std::reverse(c.begin(), c.end());
    return c;
}

// Sets of the six left digits of EAN-13, chosen by the first digit.
const char* const Ean13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// Sets of the six digits of UPC-E with number system 0, by the check digit.
const char* const UpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                    "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
const char* const Supp5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                     "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
const char* const Supp2Parity[4] = {"AA", "AB", "BA", "BB"};

QString ean(const QString& left, const QString& leftSets, const QString& right)
{
    // Guard 101, the left digits in their sets, the centre guard 01010, the right digits in set C,
    // and guard 101.
    QString m = QStringLiteral("101");
    for (int i = 0; i < left.size(); ++i)
        m += eanDigit(left[i], leftSets[i].toLatin1());
    m += QStringLiteral("01010");
    for (QChar d : right)
        m += eanDigit(d, 'C');
    m += QStringLiteral("101");
    QString out;
    appendModules(out, m);
    return out;
}

QString supplement(const QString& digits, const char* sets)
{
    // The supplement starts with 1011 and puts a 01 separator between digits, with no closing
    // guard.
    QString m = QStringLiteral("1011");
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0)
            m += QStringLiteral("01");
        m += eanDigit(digits[i], sets[i]);
    }
    QString out;
    appendModules(out, m);
    return out;
}

// UPC-E's six digits written out as the UPC-A number they stand for.
QString upcEExpanded(QChar system, const QString& six)
{
    // The last digit selects where the zeros go. For example, "654321" ends in 1, so it expands to
    // "65" + "1" + "0000" + "432"; with system 0 that is "06510000432", eleven digits ready for
    // the check digit.
    const QChar last = six[5];
    QString body;
    switch (last.digitValue()) {
    case 0:
    case 1:
    case 2:
        body = six.left(2) + last + QStringLiteral("0000") + six.mid(2, 3);
        break;
    case 3:
        body = six.left(3) + QStringLiteral("00000") + six.mid(3, 2);
        break;
    case 4:
        body = six.left(4) + QStringLiteral("00000") + six.mid(4, 1);
        break;
    default:
        body = six.left(5) + QStringLiteral("0000") + last;
        break;
    }
    return system + body;
}

int supplementCheck(const QString& digits)
{
    // Weights from the left are 3 and 9 alternately. For example, "12" gives 3 + 18 = 21, so the
    // check is 1.
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 3 : 9);
    return sum % 10;
}

bool isNumeric(TBarcodeType typ)
{
    // Texts of these types are trimmed by Pattern and must then consist of the digits 0..9 only.
    switch (typ) {
    case bcCode_2_5_interleaved:
    case bcCode_2_5_industrial:
    case bcCode_2_5_matrix:
    case bcCode128C:
    case bcCodeEAN128C:
    case bcCodeMSI:
    case bcCodePostNet:
    case bcCodeEAN8:
    case bcCodeEAN13:
    case bcCodeUPC_A:
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
        return true;
    default:
        return false;
    }
}

// rightJustified here never shortens the text, so a text that is too long stays too long and fails
// the length checks that follow.
QString padLeft(const QString& digits, int n) { return digits.rightJustified(n, QLatin1Char('0')); }

}  // namespace

// Weights from the rightmost digit are 3 and 1 alternately, and the digit that completes a
// multiple of 10 is appended. For example, "123" gives 9 + 2 + 3 = 14, so the result is "1236". An
// empty text gets "0".
QString CheckSumModulo10(const QString& digits)
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].digitValue();
        sum += d * (i % 2 == 0 ? 3 : 1);
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

QString BarcodeTypeName(TBarcodeType typ)
{
    // Indexed by the enum value, so the order must match TBarcodeType; this text is also what
    // DrawOn prints for bcoTyp.
    static const char* const names[BarcodeTypeCount] = {
        "2_5_interleaved", "2_5_industrial", "2_5_matrix", "Code39",   "Code39 Extended",
        "Code128A",        "Code128B",       "Code128C",   "Code93",   "Code93 Extended",
        "MSI",             "PostNet",        "Codebar",    "EAN8",     "EAN13",
        "UPC_A",           "UPC_E0",         "UPC_E1",     "UPC Supp2", "UPC Supp5",
        "EAN128A",         "EAN128B",        "EAN128C"};
    // An out-of-range type gives an empty name instead of an error.
    if (typ < 0 || typ >= BarcodeTypeCount)
        return QString();
    return QLatin1StringView(names[typ]);
}

void TBarcode::SetModul(int value)
{
    // A value outside 1..49 is ignored and the previous module width stays.
    if (value >= 1 && value <= 49)
        m_modul = value;
}

QString TBarcode::Pattern()
{
    switch (Typ) {
    case bcCode_2_5_matrix:
        // Ratio is clamped in place, so the caller sees the adjusted value afterwards. The types
        // listed below keep their Ratio unchanged.
        Ratio = std::clamp(Ratio, 2.25, 3.0);
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
    case bcCode93:
    case bcCode93Extended:
    case bcCodeMSI:
    case bcCodePostNet:
        break;
    default:
        Ratio = std::clamp(Ratio, 2.0, 3.0);
        break;
    }
    if (Typ < 0 || Typ >= BarcodeTypeCount)
        fail(QStringLiteral("%1: wrong BarcodeType").arg(QLatin1StringView(ClassName)));
    // Trimming writes back into Text, so leading and trailing blanks are gone after any call.
    if (isNumeric(Typ)) {
        Text = Text.trimmed();
        for (QChar c : Text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                fail(QStringLiteral("Barcode must be numeric"));
    }
    // Only the modulo-10 method adds a check digit in the EAN and UPC branches; `Checksum` alone
    // only changes the expected length.
    const bool modulo10 = Checksum && CheckSumMethod == csmModulo10;

    switch (Typ) {
    case bcCode_2_5_interleaved:
        // Digits go in pairs; an odd count gets a leading zero so none is lost.
        if (Text.size() % 2)
            Text.prepend(QLatin1Char('0'));
        return interleaved(Text);
    case bcCode_2_5_industrial:
        return industrial(Text);
    case bcCode_2_5_matrix:
        return matrix(Text);
    case bcCode39:
        return code39(Text, Checksum);
    case bcCode39Extended:
        return code39(code39FullAscii(Text), Checksum);
    case bcCode128A:
    case bcCodeEAN128A:
        return code128(Text, 0, Typ == bcCodeEAN128A);
    case bcCode128B:
    case bcCodeEAN128B:
        return code128(Text, 1, Typ == bcCodeEAN128B);
    case bcCode128C:
    case bcCodeEAN128C:
        // Padded for the same reason as interleaved: set C encodes pairs of digits.
        if (Text.size() % 2)
            Text.prepend(QLatin1Char('0'));
        return code128(Text, 2, Typ == bcCodeEAN128C);
    case bcCode93:
        return code93(Text, Text);
    case bcCode93Extended:
        return code93(code93FullAscii(Text), Text);
    case bcCodeMSI:
        return msi(Text);
    case bcCodePostNet:
        return postNet(Text);
    case bcCodeCodabar:
        return codabar(Text);
    case bcCodeEAN8:
    case bcCodeEAN13: {
        const int n = Typ == bcCodeEAN8 ? 8 : 13;
        QString digits;
        if (Checksum) {
            // With a checksum, the text fills n-1 digits and the check digit makes n. For example,
            // EAN-8 "123" becomes "0000123" and then "00001236".
            digits = padLeft(Text, n - 1);
            if (modulo10)
                digits = CheckSumModulo10(digits);
        } else {
            digits = padLeft(Text, n);
        }
        if (digits.size() != n)
            badLength(Typ);
        if (n == 8)
            return ean(digits.left(4), QStringLiteral("AAAA"), digits.mid(4));
        // The first digit is not drawn as bars; it only picks the parity sets of the six left
        // digits.
        return ean(digits.mid(1, 6), QLatin1StringView(Ean13Parity[digits[0].digitValue()]), digits.mid(7));
    }
    case bcCodeUPC_A: {
        QString digits = Text;
        if (Checksum) {
            // A text of twelve digits has its last one replaced; a shorter one
            // gets the check digit after all of its digits.
            digits = padLeft(digits.size() == 12 ? digits.left(11) : digits, 11);
            if (modulo10)
                digits = CheckSumModulo10(digits);
        } else {
            digits = padLeft(digits, 12);
        }
        if (digits.size() != 12)
            badLength(Typ);
        // The check digit is written back to Text, so a later call sees twelve digits and replaces
        // the last one rather than adding another.
        if (Checksum)
            Text = digits;
        return ean(digits.left(6), QStringLiteral("AAAAAA"), digits.mid(6));
    }
    case bcCodeUPC_E0:
    case bcCodeUPC_E1: {
        const QChar system = Typ == bcCodeUPC_E0 ? QLatin1Char('0') : QLatin1Char('1');
        QString digits = Text;
        if (Checksum) {
            // A seven-digit text loses its last digit, which is assumed to be an old check digit.
            // The check digit is then computed on the UPC-A expansion, not on the six digits.
            digits = padLeft(digits.size() == 7 ? digits.left(6) : digits, 6);
            if (modulo10 && digits.size() == 6)
                digits += CheckSumModulo10(upcEExpanded(system, digits)).right(1);
        } else {
            digits = padLeft(digits, 7);
        }
        if (digits.size() != 7)
            badLength(Typ);
        if (Checksum)
            Text = digits;
        // The check digit, or the seventh given digit, is not drawn as bars. It only chooses the
        // parity pattern, and UPC-E1 uses the inverse of UPC-E0.
        QString sets = QLatin1StringView(UpcEParity[digits[6].digitValue()]);
        if (Typ == bcCodeUPC_E1)
            for (QChar& s : sets)
                s = s == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QString m = QStringLiteral("101");
        for (int i = 0; i < 6; ++i)
            m += eanDigit(digits[i], sets[i].toLatin1());
        // The UPC-E end guard is 010101, and there is no centre guard.
        m += QStringLiteral("010101");
        QString out;
        appendModules(out, m);
        return out;
    }
    case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5: {
        const int n = Typ == bcCodeUPC_Supp2 ? 2 : 5;
        QString digits = Text;
        // A check digit appended by an earlier encoding is recognised, so
        // encoding again gives the same symbol and text.
        if (Checksum && digits.size() == n + 1
            && supplementCheck(digits.left(n)) == digits[n].digitValue())
            digits.truncate(n);
        // Anything longer than n is rejected, including n+1 digits whose last digit is not a
        // matching check digit.
        if (digits.size() > n)
            badLength(Typ);
        digits = padLeft(digits, n);
        if (Checksum && Text.size() != n + 1)
            Text = digits + QString::number(supplementCheck(digits));
        if (n == 2)
            return supplement(digits, Supp2Parity[digits.toInt() % 4]);
        // The five-digit add-on chooses parity by supplementCheck. For example, "12345" gives 81,
        // so 1, which is "BABAA".
        return supplement(digits, Supp5Parity[supplementCheck(digits)]);
    }
    }
    // Reached only if no case above returned for an in-range type.
    fail(QStringLiteral("%1: wrong BarcodeType").arg(QLatin1StringView(ClassName)));
}

int TBarcode::ElementWidth(QChar c) const
{
    const int w0 = m_modul;
    // The wide width is the module width times Ratio, rounded. Index 2 is one and a half times
    // that and index 3 is twice that. For example, module 2 and Ratio 2.5 give widths 2, 5, 7 and
    // 10.
    const int w1 = int(std::lround(m_modul * Ratio));
    const int widths[4] = {w0, w1, (3 * w1) / 2, 2 * w1};
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '3')
        return widths[ch - '0'];
    if (ch >= '5' && ch <= '8')
        return widths[ch - '5'];
    if (ch >= 'A' && ch <= 'D')
        return widths[ch - 'A'];
    fail(QStringLiteral("%1: internal Error").arg(QLatin1StringView(ClassName)));
}

std::vector<TBarcode::Element> TBarcode::Elements()
{
    const QString pattern = Pattern();
    std::vector<Element> out;
    out.reserve(pattern.size());
    // Short bars are two fifths of Height and sit on the bottom edge. For example, Height 50 gives
    // short bars 20 high starting at Y 30.
    const int shortHeight = Height * 2 / 5;
    int x = 0;
    // Elements are laid out left to right with no gaps, so X is the running sum of the earlier
    // widths.
    for (QChar c : pattern) {
        Element e;
        e.X = x;
        e.W = ElementWidth(c);
        e.Bar = c >= QLatin1Char('5');
        if (c >= QLatin1Char('A')) {
            e.Y = Height - shortHeight;
            e.H = shortHeight;
        } else {
            e.H = Height;
        }
        out.push_back(e);
        x += e.W;
    }
    return out;
}

int TBarcode::Width()
{
    int w = 0;
    for (const Element& e : Elements())
        w += e.W;
    return w;
}

void TBarcode::DrawOn(QPainter& canvas)
{
    // Encoded first: an error leaves the canvas untouched.
    const std::vector<Element> elements = Elements();
    const QFont font = canvas.font();
    const QPen pen = canvas.pen();
    const QBrush brush = canvas.brush();
    const Qt::BGMode bgMode = canvas.backgroundMode();
    const QBrush background = canvas.background();

    // Angle is in degrees. Each corner is rotated about the symbol origin and then moved to
    // Left/Top.
    const double a = Angle * std::numbers::pi / 180.0;
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
    auto corner = [&](int cx, int cy) {
        return QPoint(int(std::lround(cx * cosA + cy * sinA)) + Left,
                      int(std::lround(-cx * sinA + cy * cosA)) + Top);
    };
    for (const Element& e : elements) {
        const QColor colour = e.Bar ? ColorBar : Color;
        canvas.setPen(QPen(colour, 1));
        canvas.setBrush(colour);
        // The right edge is inclusive, and the 1-pixel pen of the same colour outlines the
        // polygon, so each element covers its W pixels.
        const int right = e.X + e.W - 1;
        const int top = e.Y;
        const int bottom = e.Y + e.H;
        const QPoint corners[4] = {corner(e.X, top), corner(e.X, bottom), corner(right, bottom),
                                   corner(right, top)};
        canvas.drawPolygon(corners, 4);
    }

    // The labels use a 4-point font on an opaque white background over the top-left of the symbol,
    // and they are not rotated. The type name sits 14 units below the code text.
    if (ShowText != bcoNone) {
        QFont small = font;
        small.setPointSize(4);
        canvas.setFont(small);
        canvas.setPen(Qt::black);
        canvas.setBrush(Qt::white);
        canvas.setBackground(Qt::white);
        canvas.setBackgroundMode(Qt::OpaqueMode);
        const int ascent = QFontMetrics(small, canvas.device()).ascent();
        if (ShowText == bcoCode || ShowText == bcoBoth)
            canvas.drawText(Left, Top + ascent, Text);
        if (ShowText == bcoTyp || ShowText == bcoBoth)
            canvas.drawText(Left, Top + 14 + ascent, BarcodeTypeName(Typ));
    }

    // The font, pen, brush and background settings saved above are restored, so the caller's
    // painter is left as it was.
    canvas.setFont(font);
    canvas.setPen(pen);
    canvas.setBrush(brush);
    canvas.setBackground(background);
    canvas.setBackgroundMode(bgMode);
}

TBarcode::Stretched TBarcode::StretchInto(const QRectF& target, double pixelsPerMM)
{
    const std::vector<Element> elements = Elements();
    Stretched out;
    out.Target = target;
    out.Background = Color;
    out.BarColor = ColorBar;
    int width = 0;
    for (const Element& e : elements)
        width += e.W;
    // With no width or no height, only the target and colours are returned, with no bars or
    // labels.
    if (width <= 0 || Height <= 0)
        return out;
    // Separate x and y scales stretch the symbol to fill the target exactly, so its proportions
    // follow the target rather than Ratio.
    const double sx = target.width() / width;
    const double sy = target.height() / Height;
    // Only bars are kept; the spaces appear because DrawInto fills the whole target with the
    // background colour first.
    for (const Element& e : elements)
        if (e.Bar)
            out.Bars.emplace_back(target.left() + e.X * sx, target.top() + e.Y * sy, e.W * sx, e.H * sy);
    // A bitmap pixel grows to sy millimetres, so its 4-point text grows with it.
    out.FontPoints = 4.0 * sy * pixelsPerMM;
    if (ShowText == bcoCode || ShowText == bcoBoth)
        out.Labels.push_back({target.topLeft(), Text});
    if (ShowText == bcoTyp || ShowText == bcoBoth)
        out.Labels.push_back({target.topLeft() + QPointF(0, 14 * sy), BarcodeTypeName(Typ)});
    return out;
}

void TBarcode::DrawInto(report::Canvas& canvas, const QRectF& target, double pixelsPerMM)
{
    const Stretched symbol = StretchInto(target, pixelsPerMM);
    const report::FontSpec font = canvas.font();
    const report::PenSpec pen = canvas.pen();
    const report::BrushSpec brush = canvas.brush();
    canvas.setBrush(symbol.Background);
    // This fillRect takes left, top, right and bottom corners, not a width and height.
    canvas.fillRect(target.left(), target.top(), target.right(), target.bottom());
    canvas.setBrush(symbol.BarColor);
    for (const QRectF& r : symbol.Bars) {
        // Black bars are drawn with bar(), which takes a width and height; any other colour goes
        // through fillRect with corner coordinates.
        if (symbol.BarColor == QColor(Qt::black))
            canvas.bar(r.x(), r.y(), r.width(), r.height());
        else
            canvas.fillRect(r.left(), r.top(), r.right(), r.bottom());
    }
    if (!symbol.Labels.empty()) {
        canvas.setFont(QStringLiteral("Arial"), symbol.FontPoints);
        canvas.setFontColor(Qt::black);
        canvas.setBrush(Qt::white);
        for (const Stretched::Label& l : symbol.Labels) {
            // A white box exactly the size of the text (its width, and ascent plus descent) is
            // painted first. printXY then writes at the baseline, one ascent below the label's
            // top.
            canvas.fillRect(l.At.x(), l.At.y(), l.At.x() + canvas.textWidth(l.Text),
                            l.At.y() + canvas.fontAscent() + canvas.fontDescent());
            canvas.printXY(l.At.x(), l.At.y() + canvas.fontAscent(), l.Text);
        }
    }
    // The font, pen and brush specs saved at the start are restored after drawing.
    canvas.setFontSpec(font);
    canvas.setPenSpec(pen);
    canvas.setBrushSpec(brush);
}

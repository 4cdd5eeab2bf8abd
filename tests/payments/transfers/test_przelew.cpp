// The transfer / cash-deposit form read from the canvas recording, laid out
// with fake metrics (a character is 0.2 x size mm wide, the ascent 0.3 x size,
// the descent 0.1 x size, a line 0.5 x size mm high).
#include "payments/transfers/TPrzelew.h"
#include "payments/transfers/TransferTexts.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/NamedCase.h"
#include "core/Util.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportSystem.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using report::Canvas;
using report::Recording;

namespace {

// Tolerance for comparing positions in millimetres.
constexpr double kTol = 1e-6;

// Calls BeforePrint, opens a page, then calls Print on the fake metrics, and returns what the
// canvas recorded. Most drawn-form tests read their positions from this recording.
Recording record(TPrzelew& p)
{
    Canvas c(std::make_shared<report::FakeMetrics>());
    p.BeforePrint(c);
    c.beginPage();
    p.Print(c);
    return c.takeRecording();
}

// The baseline CenterCharInBox gives a character of `font` in a box of height h at top.
double boxBaseline(const report::FontSpec& f, double top, double h)
{
    // With the fake metrics a glyph spans 0.4 × size (ascent 0.3, descent 0.1), centred in the
    // box. For a 9-point font in a box at top 31 that is 5 mm high: 31 + (5 + 3.6) / 2 − 0.9 =
    // 34.4.
    return top + (h + 0.4 * f.size) / 2 - 0.1 * f.size;
}

// Single characters on the baseline y, left to right, with their boxes' left edges.
struct BoxedChars
{
    QString text;
    std::vector<double> lefts;
};
// Collects the one-character texts on baseline y with x in [fromX, toX), sorted left to right.
// Each box's left edge is recovered by assuming the character sits centred in a 4 mm box. A
// 9-point character is 1.8 mm wide, so left = x − 1.1.
BoxedChars boxedAt(const report::Page& page, double y, double fromX, double toX)
{
    std::vector<const report::TextOp*> hits;
    for (const report::TextOp* t : page.texts())
        if (t->text.size() == 1 && std::abs(t->y - y) < kTol && t->x >= fromX && t->x < toX)
            hits.push_back(t);
    std::sort(hits.begin(), hits.end(), [](auto a, auto b) { return a->x < b->x; });
    BoxedChars out;
    for (const report::TextOp* t : hits) {
        out.text += t->text;
        out.lefts.push_back(t->x - (4 - 0.2 * t->font.size) / 2);
    }
    return out;
}

// Exact matches only; a text that merely contains the string is not returned.
std::vector<const report::TextOp*> textsEqual(const report::Page& page, const QString& text)
{
    std::vector<const report::TextOp*> out;
    for (const report::TextOp* t : page.texts())
        if (t->text == text)
            out.push_back(t);
    return out;
}

// A filled-in transfer that every drawn and pre-printed test starts from.
TPrzelew sample()
{
    TPrzelew p;
    p.ClientName = u"Hurtownia Żółw sp. z o.o."_s;
    p.Lk = u"12"_s;
    p.ClientBankNumber = u"10201026"_s;
    p.ClientAccountNumber = u"0000123456789012"_s;
    p.Currency = u"PLN"_s;
    p.Value = 1234.5;
    p.Date = QDate(2026, 3, 7);
    p.SenderName = u"Firma Łęcka"_s;
    p.SenderAccountNumber = u"98765432101234567890123456"_s;
    p.Info = QStringList{u"Faktura FV 12/2026"_s};
    // 12-point fake lines (6 mm) would not fit the drawn form's 5-mm fields.
    p.ClientFont.size = 9;
    p.SenderFont.size = 9;
    return p;
}

} // namespace

// ---- the amount text and words ----

struct AmountCase
{
    // The case's name, which NAMED_CASE_PRINTS_ITS_NAME and CaseTestName use.
    const char* name;
    double value;
    const char16_t* text;
    // When wordsFromNumber is set, whole and hundredths build the expected words; otherwise words
    // is taken as written.
    bool wordsFromNumber;          // the words are the integer in words + hundredths
    double whole;
    int hundredths;
    const char16_t* words;         // otherwise these
};
NAMED_CASE_PRINTS_ITS_NAME(AmountCase)

class PrzelewAmountTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(PrzelewAmountTest, TextAndWordsAgree)
{
    const AmountCase& c = GetParam();
    const PrzelewAmount a = PrzelewAmountText(c.value);
    EXPECT_EQ(a.text, QString::fromUtf16(c.text));
    // For "fifty grosz" this gives "zero 50/100". The hundredths go through QString::number, so
    // "rounded up to whole" expects the words for 2 followed by " 0/100".
    const QString words = c.wordsFromNumber
        ? (c.whole == 0 ? u"zero"_s : NumberToWordsPL(c.whole).trimmed()) + u' ' + QString::number(c.hundredths)
              + u"/100"_s
        : QString::fromUtf16(c.words);
    EXPECT_EQ(a.words, words);
}

// The amount text always has twelve characters: the digits, a comma, two decimals and dashes to
// fill. For example, "0,50" plus eight dashes. Negative, too large and non-finite amounts give
// twelve X-boxes with a message as the words, and zero gives both empty. 0.125 goes to 0,13. 1e300
// gets the too-large message, not the not-a-number one.
INSTANTIATE_TEST_SUITE_P(
    Amounts, PrzelewAmountTest,
    ::testing::Values(AmountCase{"zero", 0, u"", false, 0, 0, u""},
                      AmountCase{"fifty grosz", 0.5, u"0,50--------", true, 0, 50, nullptr},
                      AmountCase{"one comma five", 1234.5, u"1234,50-----", true, 1234, 50, nullptr},
                      AmountCase{"largest", 999999999.99, u"999999999,99", true, 999999999, 99, nullptr},
                      AmountCase{"too large", 1000000000, u"XXXXXXXXX,XX", false, 0, 0,
                                 u"Podana kwota nie może przekraczać 999999999,99"},
                      AmountCase{"negative", -1, u"XXXXXXXXX,XX", false, 0, 0, u"Podano ujemną kwotę"},
                      AmountCase{"rounded up to whole", 1.999, u"2,00--------", true, 2, 0, nullptr},
                      AmountCase{"half grosz", 0.125, u"0,13--------", true, 0, 13, nullptr},
                      AmountCase{"infinity", INFINITY, u"XXXXXXXXX,XX", false, 0, 0, u"Kwota nie jest liczbą"},
                      AmountCase{"not a number", NAN, u"XXXXXXXXX,XX", false, 0, 0, u"Kwota nie jest liczbą"},
                      AmountCase{"beyond any number of boxes", 1e300, u"XXXXXXXXX,XX", false, 0, 0,
                                 u"Podana kwota nie może przekraczać 999999999,99"}),
    CaseTestName<AmountCase>);

TEST(PrzelewAmount, WordsSpellTheIntegerOnce)
{
    // The words hold the integer in words once, followed by the hundredths; the digits do not
    // appear a second time.
    EXPECT_EQ(PrzelewAmountText(1234.5).words, u"jeden tysiąc dwieście trzydzieści cztery 50/100"_s);
}

// ---- the drawn form ----

TEST(PrzelewDrawn, AmountInTwelveBoxesAtFiveMillimetrePitch)
{
    TPrzelew p = sample();
    const Recording rec = record(p);
    ASSERT_EQ(rec.pageCount(), 1);
    EXPECT_TRUE(rec.pages[0].landscape);
    // Part 1's amount row: baseline from a 5 mm box at top 31, searched between x 80 and 141.
    const BoxedChars b = boxedAt(rec.pages[0], boxBaseline(p.ClientFont, 31, 5), 80, 141);
    EXPECT_EQ(b.text, u"1234,50-----"_s);
    ASSERT_EQ(b.lefts.size(), 12u);
    // Twelve boxes at a 5 mm pitch from 81: 81, 86, … 136.
    for (size_t i = 0; i < b.lefts.size(); ++i)
        EXPECT_NEAR(b.lefts[i], 81 + 5.0 * i, kTol) << i;
    // The currency boxes of part 1 at 55, 26 from the corner (7, 5).
    EXPECT_EQ(boxedAt(rec.pages[0], boxBaseline(p.ClientFont, 31, 5), 61, 77).text, u"PLN"_s);
}

// Each of the four parts has its caption rotated 90 degrees at its corner plus (139, 65), its date
// at corner plus (2, 94), and a framed, unfilled 141 × 99 outline.
TEST(PrzelewDrawn, FourPartsWithTheirCaptions)
{
    TPrzelew p = sample();
    const Recording rec = record(p);
    const report::Page& page = rec.pages[0];
    // The part corners: the left column at x 7, the right at 148, the rows at y 5 and 104.
    const struct { const char16_t* caption; double x, y; } parts[] = {
        {u"odcinek dla banku odbiorcy", 7, 5},
        {u"odcinek dla odbiorcy", 7, 104},
        {u"odcinek dla banku zleceniodawcy", 148, 5},
        {u"odcinek dla zleceniodawcy", 148, 104},
    };
    for (const auto& part : parts) {
        const auto hits = textsEqual(page, QString::fromUtf16(part.caption));
        ASSERT_EQ(hits.size(), 1u) << QString::fromUtf16(part.caption).toStdString();
        EXPECT_NEAR(hits[0]->x, part.x + 139, kTol);
        EXPECT_NEAR(hits[0]->y, part.y + 65, kTol);
        EXPECT_EQ(hits[0]->font.rotation, 90);
        // Every part has its date and its outline.
        const auto dates = textsEqual(page, u"2026.03.07"_s);
        EXPECT_TRUE(std::any_of(dates.begin(), dates.end(), [&](auto t) {
            return std::abs(t->x - (part.x + 2)) < kTol && std::abs(t->y - (part.y + 94)) < kTol;
        }));
        const auto shapes = page.shapes();
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](auto s) {
            return s->framed && !s->filled && s->rect == QRectF(part.x, part.y, 141, 99);
        }));
    }
    // Texts after the caption are upright again.
    EXPECT_EQ(page.texts().back()->font.rotation, 0);
}

// The grey falls from white at shading 0 to 204 at 40 and 128 at 100; shading 250 gives the same
// grey as 100.
TEST(PrzelewDrawn, ShadingLightensTheGreyBackground)
{
    const struct { int shading; QColor colour; } cases[] = {
        {0, QColor(255, 255, 255)}, {40, QColor(204, 204, 204)}, {100, QColor(128, 128, 128)},
        {250, QColor(128, 128, 128)}};
    for (const auto& c : cases) {
        TPrzelew p = sample();
        p.Shading = c.shading;
        const Recording rec = record(p);
        const auto shapes = rec.pages[0].shapes();
        const auto bg = std::find_if(shapes.begin(), shapes.end(),
                                     [](auto s) { return s->rect == QRectF(7, 5, 136, 85); });
        ASSERT_NE(bg, shapes.end());
        EXPECT_TRUE((*bg)->filled);
        EXPECT_EQ((*bg)->brush.color, c.colour) << c.shading;
        // The amount's separators carry the same shade.
        const int marks = int(std::count_if(shapes.begin(), shapes.end(), [&](auto s) {
            return s->filled && s->brush.color == c.colour && s->rect.size() == QSizeF(1, 1)
                && std::abs(s->rect.top() - 35) < kTol && s->rect.left() < 148;
        }));
        EXPECT_EQ(marks, 3 + 11) << c.shading;
    }
}

// Each title line appears four times, once per part, so none of the three lines is cut.
TEST(PrzelewDrawn, TitleOfThreeLinesPrintsWhole)
{
    TPrzelew p = sample();
    p.Info = QStringList{u"FV 1/2026"_s, u"FV 2/2026"_s, u"FV 3/2026"_s};
    const Recording rec = record(p);
    for (const QString& line : p.Info)
        EXPECT_EQ(textsEqual(rec.pages[0], line).size(), 4u) << line.toStdString();
}

// ---- layouts, origins and sheets ----

struct LayoutCase
{
    const char* name;
    int type;
    bool fullPrint;
    // The expected part origins, read from the dates: x1 and x2 are the columns, y1 and y2 the
    // rows.
    double x1, x2, y1, y2;         // with dX 3 and dY -2 on the pre-printed layouts
    double dateY;
    // The cross's top-left corner, relative to the part's origin; the diagonal runs 5 mm right and
    // 5 mm down from there.
    double crossX, crossY;         // the cross over "W", from the part's corner
};
NAMED_CASE_PRINTS_ITS_NAME(LayoutCase)

class PrzelewLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The offsets move only the pre-printed layouts. "first layout" lands at (10, 0), its (7, 2)
// origin plus (3, −2). "second layout" lands at (11, 3), from (8, 5). The drawn forms stay at (7,
// 5).
TEST_P(PrzelewLayoutTest, PartsAtTheirOriginsWithTheCrossOverW)
{
    const LayoutCase& c = GetParam();
    TPrzelew p = sample();
    p.TypPrzelewu = c.type;
    p.FullPrint = c.fullPrint;
    p.Przelew_dX = 3;
    p.Przelew_dY = -2;
    const Recording rec = record(p);
    // Printing leaves TypPrzelewu at -1 whatever type it started with.
    EXPECT_EQ(p.TypPrzelewu, -1);
    ASSERT_EQ(rec.pageCount(), 1);
    const report::Page& page = rec.pages[0];
    std::vector<QPointF> dates;
    for (auto t : textsEqual(page, u"2026.03.07"_s))
        dates.emplace_back(t->x - 2, t->y - c.dateY);
    const std::vector<QPointF> expected{{c.x1, c.y1}, {c.x1, c.y2}, {c.x2, c.y1}, {c.x2, c.y2}};
    EXPECT_EQ(dates, expected);
    // Two diagonals, twice the thin pen, over "W" of every part.
    const auto lines = page.lines();
    // Counts the lines heavier than 0.3 that run from origin plus (crossX, crossY) 5 mm right and
    // down. This is the descending diagonal of each part's cross, so four are expected.
    const int crosses = int(std::count_if(lines.begin(), lines.end(), [&](auto l) {
        return l->pen.width > 0.3 && std::any_of(expected.begin(), expected.end(), [&](QPointF o) {
                   return QLineF(l->from, l->to) == QLineF(o.x() + c.crossX, o.y() + c.crossY,
                                                          o.x() + c.crossX + 5, o.y() + c.crossY + 5);
               });
    }));
    EXPECT_EQ(crosses, 4);
    // Pre-printed forms get data only: no captions, no background.
    const bool drawn = c.type != 1 && c.type != 2 && (c.type != -1 || c.fullPrint);
    EXPECT_EQ(textsEqual(page, u"odcinek dla odbiorcy"_s).size(), drawn ? 1u : 0u);
    EXPECT_EQ(textsEqual(page, u"W"_s).size(), drawn ? 4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PrzelewLayoutTest,
    ::testing::Values(LayoutCase{"drawn by FullPrint", -1, true, 7, 148, 5, 104, 94, 39, 26},
                      LayoutCase{"drawn", 0, false, 7, 148, 5, 104, 94, 39, 26},
                      LayoutCase{"unknown type drawn", 5, false, 7, 148, 5, 104, 94, 39, 26},
                      LayoutCase{"first layout by FullPrint", -1, false, 10, 160.2, 0, 105.8, 94, 39.2, 27.6},
                      LayoutCase{"first layout", 1, true, 10, 160.2, 0, 105.8, 94, 39.2, 27.6},
                      LayoutCase{"second layout", 2, true, 11, 158.3, 3, 108, 93, 38.2, 26.6}),
    CaseTestName<LayoutCase>);

// Pojedyncze 0, -1 and -5 give the four-part sheet. The value 1 gives one sheet, 3 and 4 give that
// many sheets, each with part 1's date only, and -6 gives one page with no dates. On single
// sheets, part 1's date sits at x 9, its corner 7 plus 2.
TEST(PrzelewSheets, SingleSheetsHoldPartOneOnly)
{
    const struct { int pojedyncze; int pages; int datesPerPage; } cases[] = {
        {0, 1, 4}, {1, 1, 1}, {3, 3, 1}, {4, 4, 1}, {-1, 1, 4}, {-5, 1, 4}, {-6, 1, 0}};
    for (const auto& c : cases) {
        for (int type : {0, 1}) {
            TPrzelew p = sample();
            p.Pojedyncze = c.pojedyncze;
            p.TypPrzelewu = type;
            const Recording rec = record(p);
            ASSERT_EQ(rec.pageCount(), c.pages) << c.pojedyncze;
            for (const report::Page& page : rec.pages) {
                const auto dates = textsEqual(page, u"2026.03.07"_s);
                EXPECT_EQ(int(dates.size()), c.datesPerPage) << c.pojedyncze << " type " << type;
                if (c.datesPerPage == 1) {
                    EXPECT_NEAR(dates[0]->x, 9, kTol);
                }
                // The drawn caption appears only for type 0 on a four-part sheet that has dates.
                EXPECT_EQ(textsEqual(page, u"odcinek dla banku odbiorcy"_s).size(),
                          type == 0 && c.pojedyncze <= 0 && c.datesPerPage > 0 ? 1u : 0u)
                    << c.pojedyncze;
            }
            EXPECT_EQ(p.TypPrzelewu, -1);
        }
    }
}

// ---- data on the pre-printed layouts ----

TEST(PrzelewPrePrinted, BoxesHoldExactlyTheTypedCharacters)
{
    TPrzelew p = sample();
    p.TypPrzelewu = 1;
    // The bank number follows Lk in the first row's boxes ("12" then "10201026"). The account's
    // first 17 characters fill the rest of that row and its last 7 start the next row.
    p.ClientAccountNumber = u"123456789012345678901234"_s;   // 17 + 7 boxes
    p.Info = QStringList{u"pierwsza"_s, u"druga"_s, u"trzecia"_s};
    const Recording rec = record(p);
    const report::Page& page = rec.pages[0];
    const double X = 7, Y = 2;
    const auto& cf = p.ClientFont;
    EXPECT_EQ(boxedAt(page, boxBaseline(cf, Y + 18.6, 6), X, X + 49).text, u"1210201026"_s);
    EXPECT_EQ(boxedAt(page, boxBaseline(cf, Y + 18.6, 6), X + 50, X + 141).text, u"12345678901234567"_s);
    EXPECT_EQ(boxedAt(page, boxBaseline(cf, Y + 27.5, 6), X, X + 36).text, u"8901234"_s);
    // The amount row on this layout: 5 mm boxes at 27.5, from X + 74.
    EXPECT_EQ(boxedAt(page, boxBaseline(cf, Y + 27.5, 5), X + 74, X + 141).text, u"1234,50-----"_s);
    EXPECT_EQ(boxedAt(page, boxBaseline(p.SenderFont, Y + 36.2, 5), X, X + 141).text,
              u"98765432101234567890123456"_s);
    // The title lines sit at 61.5 and 70 from the layout's origin.
    EXPECT_EQ(boxedAt(page, boxBaseline(p.SenderFont, Y + 61.5, 5), X, X + 141).text, u"pierwsza"_s);
    EXPECT_EQ(boxedAt(page, boxBaseline(p.SenderFont, Y + 70, 5), X, X + 141).text, u"druga"_s);
}

// With condensing, the CR LF is dropped from ClientName itself. The 280 characters wrap at 135 per
// line, with no regard to words: 135 A's, then 5 A's and 130 B's. Two 2.5 mm lines fill the 6 mm
// field, so the rest is not printed.
TEST(PrzelewPrePrinted, CondensedTextWrapsByCharactersWithinItsHeight)
{
    TPrzelew p = sample();
    p.TypPrzelewu = 1;
    p.Zageszczanie = true;
    p.ClientFont.size = 5;          // 1 mm a character, 2.5 mm a line: two lines in 6 mm
    p.ClientName = QString(140, u'A') + u"\r\n"_s + QString(140, u'B');
    const Recording rec = record(p);
    EXPECT_EQ(p.ClientName, QString(140, u'A') + QString(140, u'B'));
    const double X = 7, Y = 2;
    std::vector<const report::TextOp*> name;
    for (const report::TextOp* t : rec.pages[0].texts())
        if (t->text.startsWith(u'A') || t->text.startsWith(u'B'))
            if (t->x >= X && t->x < X + 141 && t->y < Y + 10)
                name.push_back(t);
    ASSERT_EQ(name.size(), 2u);
    EXPECT_EQ(name[0]->text, QString(135, u'A'));
    EXPECT_NEAR(name[0]->y, Y + 2 + 2.5, kTol);
    EXPECT_EQ(name[1]->text, QString(5, u'A') + QString(130, u'B'));
    EXPECT_NEAR(name[1]->y, Y + 2 + 5, kTol);
}

// A deposit on the second layout, origin (8, 5). The amount in words is printed in each of the
// four parts; part 1's sits at X + 1 with its baseline one fake ascent (0.3 × size) below Y + 35.
// The cross is drawn over "P" from (X + 44.2, Y + 26.6).
TEST(PrzelewPrePrinted, DepositPrintsTheAmountInWordsAndCrossesP)
{
    TPrzelew p = sample();
    p.Przelew = false;
    p.TypPrzelewu = 2;
    const Recording rec = record(p);
    const double X = 8, Y = 5;
    const auto words = textsEqual(rec.pages[0], PrzelewAmountText(1234.5).words);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_NEAR(words[0]->x, X + 1, kTol);
    EXPECT_NEAR(words[0]->y, Y + 35 + 0.3 * p.OtherFont.size, kTol);
    const auto lines = rec.pages[0].lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto l) {
        return QLineF(l->from, l->to) == QLineF(X + 44.2, Y + 26.6, X + 49.2, Y + 31.6);
    }));
    // The sender's account belongs to a transfer only.
    EXPECT_TRUE(boxedAt(rec.pages[0], boxBaseline(p.SenderFont, Y + 35, 5), X, X + 141).text.isEmpty());
}

// Texts laid out with the real font metrics, as a customer's printout.
Recording recordReal(TPrzelew& p)
{
    // The same steps as record, on the real font metrics.
    Canvas c(report::realMetrics());
    p.BeforePrint(c);
    c.beginPage();
    p.Print(c);
    return c.takeRecording();
}

// For 777 777 777,77 in words, each line's ascent and descent must stay inside the field, and its
// right end at X + 136 or left of it. Only texts of two or more characters, left of X + 100 and
// within the field's band, count.
TEST(PrzelewDeposit, WordsOfTwoLinesStandInsideTheirField)
{
    // The field of the words: drawn form 6.3 mm high at 34, pre-printed 5 mm at 36.2 and 35.
    const struct { int type; double X, Y, top, height; } layouts[] = {
        {0, 7, 5, 34, 6.3}, {1, 7, 2, 36.2, 5}, {2, 8, 5, 35, 5}};
    const report::TextMetrics& metrics = *report::realMetrics();
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.type);
        TPrzelew p = sample();
        p.Przelew = false;
        p.Value = 777777777.77;
        p.TypPrzelewu = l.type;
        const QString words = PrzelewAmountText(p.Value).words;
        const Recording rec = recordReal(p);
        // Part 1's words: the texts in its field, top to bottom.
        QString printed;
        int lines = 0;
        for (const report::TextOp* t : rec.pages[0].texts()) {
            if (t->x > l.X + 100 || t->y < l.Y + l.top + 0.5 || t->y > l.Y + l.top + l.height + 3 || t->text.size() < 2)
                continue;
            ++lines;
            printed += (printed.isEmpty() ? QString() : u" "_s) + t->text;
            EXPECT_GE(t->y - metrics.ascent(t->font), l.Y + l.top - kTol);
            EXPECT_LE(t->y + metrics.descent(t->font), l.Y + l.top + l.height + kTol);
            EXPECT_LE(t->x + metrics.width(t->font, t->text), l.X + 136);
        }
        // Two lines at 8 points on the drawn form; on the lower pre-printed
        // fields a smaller font may take them on one.
        EXPECT_EQ(lines, l.type == 0 ? 2 : lines);
        // The lines read in order and joined by spaces must give back the whole words.
        EXPECT_EQ(printed, words);
    }
}

// A 20 000-character title line is wrapped. Its lines in part 1 must end above the signature box
// at Y + 75, and three or four of them must be printed.
TEST(PrzelewDrawn, ALongTitleKeepsToItsFieldAboveTheSignatureBox)
{
    TPrzelew p = sample();
    p.Info = QStringList{QString(20000, u'Ś'), u"druga linia"_s};
    const report::TextMetrics& metrics = *report::realMetrics();
    const Recording rec = recordReal(p);
    const double X = 7, Y = 5;
    int titleLines = 0;
    for (const report::TextOp* t : rec.pages[0].texts()) {
        if (!t->text.startsWith(u'Ś') || t->x > X + 10 || t->y > Y + 99)
            continue;
        ++titleLines;
        EXPECT_LE(t->y + metrics.descent(t->font), Y + 75 + kTol);
    }
    EXPECT_GE(titleLines, 3);
    EXPECT_LE(titleLines, 4);
}

// The editor keeps two lines as typed, cuts six lines to four, and cuts one 240-character line to
// kPrzelewTitleLength. Empty text stays empty.
TEST(PrzelewTitle, TheEditorTakesWhatAFormPrints)
{
    const QString line(60, u'a');
    EXPECT_EQ(PrzelewTitleLimited(u"FV 1/2026\nFV 2/2026"_s), u"FV 1/2026\nFV 2/2026"_s);
    EXPECT_EQ(PrzelewTitleLimited(u"1\n2\n3\n4\n5\n6"_s), u"1\n2\n3\n4"_s);
    EXPECT_EQ(PrzelewTitleLimited(line + line + line + line), (line + line + line + line).left(kPrzelewTitleLength));
    EXPECT_EQ(PrzelewTitleLimited(QString()), QString());
}

// ---- the run ----

class PrzelewRunTest : public ::testing::Test
{
protected:
    // Fake metrics and a provider that gives no printer. There is no set-up dialog, and output
    // goes to a PDF in the temporary folder.
    void SetUp() override
    {
        rs.setMetrics(std::make_shared<report::FakeMetrics>());
        report::ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        rs.allowSetup = false;
        rs.defaultDest = report::Destination::File;
        rs.outputFileName = dir.filePath(u"przelew.pdf"_s);
    }
    // The printer provider is shared beyond this fixture, so it is cleared after each test.
    void TearDown() override { report::ReportSystem::setPrinterProvider(nullptr); }

    QTemporaryDir dir;
    report::ReportSystem rs;
    // Records every message box shown during a test.
    MessageRecorder boxes;
};

// During Execute the caller's handlers are not called. Afterwards onBeforePrint and onAfterPrint
// are set again, and calling onBeforePrint reaches the caller's counter, while onPrint and
// onPrintPage are left empty. A transfer with no ReportSystem fails.
TEST_F(PrzelewRunTest, ExecuteGivesTheCallersHandlersBack)
{
    int before = 0, after = 0;
    rs.onBeforePrint = [&](Canvas&) { ++before; };
    rs.onAfterPrint = [&](Canvas&) { ++after; };
    TPrzelew p = sample();
    p.ReportSystem = &rs;
    EXPECT_TRUE(p.Execute());
    EXPECT_EQ(before + after, 0);
    EXPECT_EQ(rs.lastRecording().pageCount(), 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(rs.onBeforePrint && rs.onAfterPrint);
    EXPECT_FALSE(rs.onPrint || rs.onPrintPage);
    Canvas scratch(std::make_shared<report::FakeMetrics>());
    rs.onBeforePrint(scratch);
    EXPECT_EQ(before, 1);

    TPrzelew none;
    EXPECT_FALSE(none.Execute());
}

TEST_F(PrzelewRunTest, AnAccountThatDoesNotFitItsBoxesStopsThePrint)
{
    // The pre-printed rows hold 24 recipient characters (17 + 7) and 27 for the sender, so 25 and
    // 28 fail. At 1.8 mm a character, 46 take 82.8 mm and 47 take 84.6 mm, past 83; 75 take 135 mm
    // and 76 take 136.8 mm.
    const struct { const char* name; int type; bool condensed; QString client, sender; const char16_t* error; } cases[] = {
        {"recipient 25 in boxes", 1, false, QString(25, u'1'), u"1"_s, u"Rachunek odbiorcy nie mieści się w kratkach blankietu."},
        {"sender 28 in boxes", 2, false, u"1"_s, QString(28, u'2'), u"Rachunek zleceniodawcy nie mieści się w kratkach blankietu."},
        // 1.8 mm a character: 46 fit the 83 mm of the drawn form's line, 75 the 135 mm.
        {"recipient wider than the drawn line", 0, false, QString(47, u'1'), u"1"_s, u"Rachunek odbiorcy nie mieści się w kratkach blankietu."},
        {"sender wider than the condensed line", 1, true, u"1"_s, QString(76, u'2'), u"Rachunek zleceniodawcy nie mieści się w kratkach blankietu."},
    };
    for (const auto& c : cases) {
        // Set anew each case, so each case checks that a failed run hands back the caller's
        // handler.
        rs.onAfterPrint = [](Canvas&) {};
        TPrzelew p = sample();
        p.ReportSystem = &rs;
        p.TypPrzelewu = c.type;
        p.Zageszczanie = c.condensed;
        p.ClientAccountNumber = c.client;
        p.SenderAccountNumber = c.sender;
        // Each failing run must add exactly one box and record no page.
        const int shown = boxes.count();
        EXPECT_FALSE(p.Execute()) << c.name;
        ASSERT_EQ(boxes.count(), shown + 1) << c.name;
        EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf16(c.error))) << c.name;
        EXPECT_EQ(rs.lastRecording().pageCount(), 0) << c.name;
        EXPECT_EQ(p.TypPrzelewu, -1) << c.name;
        EXPECT_TRUE(bool(rs.onAfterPrint)) << c.name;
        EXPECT_FALSE(rs.onPrint || rs.onBeforePrint) << c.name;
    }
    // An amount a damaged row holds is reported, not printed.
    for (const double value : {double(INFINITY), double(NAN), -double(INFINITY)}) {
        TPrzelew p = sample();
        p.ReportSystem = &rs;
        p.Value = value;
        const int shown = boxes.count();
        EXPECT_FALSE(p.Execute()) << value;
        ASSERT_EQ(boxes.count(), shown + 1) << value;
        EXPECT_TRUE(boxes.last().text.contains(u"Kwota przelewu nie jest liczbą"_s)) << value;
        EXPECT_EQ(rs.lastRecording().pageCount(), 0) << value;
    }
    // The longest that fits prints.
    TPrzelew p = sample();
    p.ReportSystem = &rs;
    p.TypPrzelewu = 1;
    p.ClientAccountNumber = QString(24, u'1');
    p.SenderAccountNumber = QString(27, u'2');
    EXPECT_TRUE(p.Execute());
}

/*
 * Exercises the shared numeric, text and date helpers, mostly through case tables whose input is
 * named in each failure message. Money rounding is checked on chosen edge values and also
 * exhaustively over every half cent below 10 000. The remaining tests cover the money formatter, a
 * lenient number reader, numbers and amounts in Polish and English words, fixed-width text
 * routines, month boundaries, and the two confirmation questions answered through a message
 * recorder.
 */
#include "core/Util.h"

#include "support/MessageRecorder.h"
#include "support/NoBreakText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Turns the UTF-8 literals that hold Polish letters into QString for comparison.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// ---------------------------------------------------------------- rounding

TEST(RoundMoneyTest, RoundsByTheBiasedRule)
{
    struct Case
    {
        double in, out;
    };
    // Halves round away from zero. A value 5e-9 below a half cent (0.004999995) still rounds up,
    // while one 1e-7 below (0.0049999, 12.3449999) does not. 1e17 is too large to carry cents and
    // comes back unchanged.
    const Case cases[] = {
        {2.345, 2.35},       {1.005, 1.01},       {0.125, 0.13},      {0.0049999, 0.0},
        {0.004999995, 0.01}, {0.005, 0.01},       {0.015, 0.02},      {0.375, 0.38},
        {0.625, 0.63},       {1.0049, 1.0},       {12.3449999, 12.34}, {1234567.895, 1234567.90},
        {0.0, 0.0},          {100.0, 100.0},      {19.99, 19.99},     {0.994999, 0.99},
        {0.995, 1.0},        {999999.995, 1000000.0}, {4.35, 4.35},  {1.115, 1.12},
        {1e17, 1e17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundMoney(c.in), c.out) << c.in;
        // Negative values mirror positive ones.
        EXPECT_EQ(RoundMoney(-c.in), -c.out) << -c.in;
    }
}

TEST(RoundMoneyTest, EveryHalfCentRoundsAwayFromZeroAndCentsStayPut)
{
    // Covers every half cent from 0.005 to 9999.995, each built as an integer over 1000 so it is
    // the double nearest the decimal. ASSERT stops at the first failure instead of reporting up to
    // three million.
    for (long long k = 0; k < 1000000; ++k) {
        const double half = static_cast<double>(10 * k + 5) / 1000.0;
        const double up = static_cast<double>(k + 1) / 100.0;
        const double cents = static_cast<double>(k) / 100.0;
        ASSERT_EQ(RoundMoney(half), up) << half;
        ASSERT_EQ(RoundMoney(-half), -up) << -half;
        ASSERT_EQ(RoundMoney(cents), cents) << cents;
    }
}

TEST(RoundMoneyTest, OtherDecimalsAndComparison)
{
    // At zero decimals the same rule gives 3 for 2.5 and -3 for -2.5, while 2.4999989, about
    // 1.1e-6 below the half, rounds down.
    EXPECT_EQ(RoundToDecimals(0, 2.5), 3.0);
    EXPECT_EQ(RoundToDecimals(0, -2.5), -3.0);
    EXPECT_EQ(RoundToDecimals(0, 2.4999989), 2.0);
    EXPECT_EQ(RoundToDecimals(3, 1.0005), 1.001);
    EXPECT_EQ(RoundToDecimals(4, 4.32155), 4.3216);
    EXPECT_EQ(RoundToDecimals(2, 2.345), RoundMoney(2.345));

    // Both sides are rounded before they are compared: 1.004 becomes 1.00 and equals 1.0, and
    // 1.005 becomes 1.01 and is greater. At zero decimals, 0.4 and 0.6 become 0 and 1.
    EXPECT_EQ(CompareRounded(2, 1.004, 1.0), 0);
    EXPECT_EQ(CompareRounded(2, 1.005, 1.0), 1);
    EXPECT_EQ(CompareRounded(2, -1.005, -1.0), -1);
    EXPECT_EQ(CompareRounded(0, 0.4, 0.6), -1);
}

TEST(RoundMoneyTest, NonFiniteValuesPassThrough)
{
    EXPECT_TRUE(std::isinf(RoundMoney(INFINITY)));
    EXPECT_TRUE(std::isnan(RoundMoney(NAN)));
}

// ---------------------------------------------------------------- money text

TEST(FormatMoneyTest, NinePlacesTwoDecimalsNoBreakGrouping)
{
    struct Case
    {
        double in;
        const char* out;
    };
    // Results are right-aligned in nine places with a decimal comma and two decimals, and the
    // underscores in the expected texts mark the grouping separator. Wider numbers such as
    // -1_234_567,89 (13 places) are not cut. -0.004 rounds to zero and shows no minus sign.
    const Case cases[] = {
        {1234.5, " 1_234,50"},        {0.0, "     0,00"},        {2.345, "     2,35"},
        {1.005, "     1,01"},         {-0.004, "     0,00"},     {-12.5, "   -12,50"},
        {-1234567.891, "-1_234_567,89"}, {999999.995, "1_000_000,00"}, {999.999, " 1_000,00"},
        {123456.78, "123_456,78"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoney(c.in), nb(c.out)) << c.in;
}

TEST(TextToFloatDefTest, ReadsLeniently)
{
    struct Case
    {
        const char* in;
        double out;
    };
    const double def = 7.0;
    // Empty text reads as 0 rather than the default. A trailing minus or surrounding parentheses
    // make the value negative, and blanks between groups are skipped. When both a dot and a comma
    // are present, the last one is the decimal mark, so 1.234,50 is 1234.5; a repeated mark, as in
    // 1,2,3, gives the default.
    const Case cases[] = {
        {"", 0.0},           {"abc", def},          {"-", def},          {" ", def},
        {"zw", def},         {"12-", -12.0},        {"12,50", 12.5},     {"12.50", 12.5},
        {"1.234,50", 1234.5}, {"(1 234,50 zł)", -1234.5}, {"1,2,3", def}, {"1.2.3", def},
        {"  5 ", 5.0},       {"-3,5", -3.5},        {"1 234 567", 1234567.0}, {"23%", 23.0},
        {",5", 0.5},         {"5,", 5.0},           {"-,", def},         {"12.345,67", 12345.67},
        {"1\xc2\xa0" "234,5", 1234.5}, {"0", 0.0}, {"(0,01)", -0.01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToFloatDef(u8(c.in), def), c.out) << c.in;
}

TEST(SmallHelpersTest, ChooseAndIncrement)
{
    EXPECT_EQ(IfThenFloat(true, 1.5, 2.5), 1.5);
    EXPECT_EQ(IfThenFloat(false, 1.5, 2.5), 2.5);
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    double x = 1.25;
    // IncFloat adds the step in place: 1.25 + (-0.5) = 0.75.
    IncFloat(x, -0.5);
    EXPECT_EQ(x, 0.75);
}

// ---------------------------------------------------------------- Polish words

TEST(PolishWordsTest, HundredsKeepTheirBlanks)
{
    struct Case
    {
        int in;
        const char* out;
    };
    // Each word is followed by one blank, and a missing part still leaves its blank. So 100, 20
    // and 340 end in two blanks, while teens such as 15 and 110 end in one.
    const Case cases[] = {
        {100, "sto  "},
        {20, "dwadzieścia  "},
        {15, "piętnaście "},
        {5, "pięć "},
        {101, "sto jeden "},
        {110, "sto dziesięć "},
        {119, "sto dziewiętnaście "},
        {340, "trzysta czterdzieści  "},
        {999, "dziewięćset dziewięćdziesiąt dziewięć "},
        {208, "dwieście osiem "},
        {57, "pięćdziesiąt siedem "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HundredsToWordsPL(c.in), u8(c.out)) << c.in;
}

TEST(PolishWordsTest, PluralForms)
{
    // Index n holds the expected form for n: 1 takes the first form, 2 to 4 and 22 to 24 the
    // second, and 0, 5 to 21 and 25 the third.
    const char* expected[] = {"5", "1", "2", "2", "2", "5", "5", "5", "5", "5", "5", "5", "5",
                              "5", "5", "5", "5", "5", "5", "5", "5", "5", "2", "2", "2", "5"};
    for (int n = 0; n <= 25; ++n)
        EXPECT_EQ(PolishPluralForm(n, "1", "2", "5"), QString::fromLatin1(expected[n])) << n;

    struct Case
    {
        int n;
        const char* form;
    };
    // The second form needs a last digit of 2 to 4 outside 12 to 14, so 102, 122 and 1002 take it
    // while 112, 114 and 1012 do not. 101 and 91 end in 1 but are not 1, so they take the third.
    const Case more[] = {{100, "5"}, {101, "5"}, {102, "2"}, {104, "2"}, {111, "5"}, {112, "5"},
                         {114, "5"}, {120, "5"}, {122, "2"}, {1002, "2"}, {1012, "5"}, {1000, "5"},
                         {34, "2"},  {91, "5"}};
    for (const Case& c : more)
        EXPECT_EQ(PolishPluralForm(c.n, "1", "2", "5"), QString::fromLatin1(c.form)) << c.n;

    // Forms are short texts of at most 20 characters.
    EXPECT_EQ(PolishPluralForm(1, QString(30, u'x'), "2", "5"), QString(20, u'x'));
}

TEST(PolishWordsTest, NumbersInWords)
{
    struct Case
    {
        double in;
        const char* out;
    };
    // Zero gives an empty text. Thousands, millions and billions take the same 1 / 2-4 / other
    // forms, e.g. 2001 gives tysiące and 5000 tysięcy. The double blank of a round hundred
    // survives inside a longer number, as in 100000.
    const Case cases[] = {
        {0, ""},
        {1, "jeden "},
        {20, "dwadzieścia  "},
        {1000, "jeden tysiąc "},
        {2000000, "dwa miliony "},
        {1234, "jeden tysiąc dwieście trzydzieści cztery "},
        {112000, "sto dwanaście tysięcy "},
        {22000000, "dwadzieścia dwa miliony "},
        {100000, "sto  tysięcy "},
        {2001, "dwa tysiące jeden "},
        {5000, "pięć tysięcy "},
        {1000001, "jeden milion jeden "},
        {1000000000, "jeden miliard "},
        {5000000000, "pięć miliardów "},
        {3000000000, "trzy miliardy "},
        {999999999999.0,
         "dziewięćset dziewięćdziesiąt dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć "
         "milionów dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt "
         "dziewięć "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToWordsPL(c.in), u8(c.out)) << c.in;
}

TEST(PolishWordsTest, ZlotyAmounts)
{
    struct Case
    {
        double in;
        const char* out;
    };
    // A zero part is spelled zero, unlike NumberToWordsPL(0). Also unlike RoundMoney, which gives
    // 0.13 for 0.125, this gives twelve grosze.
    const Case cases[] = {
        {0, "zero zł zero gr"},
        {1.01, "jeden zł jeden gr"},
        {100.00, "sto  zł zero gr"},
        {12.50, "dwanaście zł pięćdziesiąt  gr"},
        {1000.00, "jeden tysiąc zł zero gr"},
        {112000, "sto dwanaście tysięcy zł zero gr"},
        {22000000, "dwadzieścia dwa miliony zł zero gr"},
        {1234.56, "jeden tysiąc dwieście trzydzieści cztery zł pięćdziesiąt sześć gr"},
        {0.05, "zero zł pięć gr"},
        {0.99, "zero zł dziewięćdziesiąt dziewięć gr"},
        // The fraction is used as given: hundredths by ties to even.
        {0.015, "zero zł jeden gr"},
        {0.125, "zero zł dwanaście gr"},
        {0.375, "zero zł trzydzieści osiem gr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWordsPLN(c.in), u8(c.out)) << c.in;
}

TEST(PolishWordsTest, AmountsInAnyCurrency)
{
    struct Case
    {
        const char* code;
        double in;
        const char* out;
    };
    // Other codes give the words, two blanks, the cents as n/100 without a leading zero, and the
    // code cut to four characters. A zero fraction leaves its place empty, giving three blanks in
    // sto   EUR. The integer part is spelled zero only when the fraction is zero too. Amounts are
    // rounded to cents first, so 12.345 shows 35/100 and 2.999 becomes three.
    const Case cases[] = {
        {"EUR", 12.50, "dwanaście  50/100 EUR"},
        {"EUR", 12.05, "dwanaście  5/100 EUR"},
        {"PLN", 12.50, "dwanaście  50/100 PLN"},
        {"EUR", 100, "sto   EUR"},
        {"EUR", 0, "zero  EUR"},
        {"EUR", 0.5, " 50/100 EUR"},
        {"EUR", 12.345, "dwanaście  35/100 EUR"},
        {"USDXY", 1, "jeden  USDX"},
        // The złoty form needs "zł " after lower-casing the ASCII letters only.
        {"zł ", 12.50, "dwanaście zł pięćdziesiąt  gr"},
        {"Zł ", 1.01, "jeden zł jeden gr"},
        {"ZŁ ", 1, "jeden  ZŁ "},
        {"zł", 2, "dwa  zł"},
        {"zł ", 2.999, "trzy zł zero gr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWordsPL(u8(c.code), c.in), u8(c.out)) << c.code << " " << c.in;
}

// ---------------------------------------------------------------- English words

TEST(EnglishWordsTest, DigitStrings)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Digit strings are read up to 999999, and from a million on the text INPUT TOO LARGE replaces
    // the words. From 1100 to 1999, unless the hundreds digit is zero, the thousands and hundreds
    // are read together, as in eleven-hundred. 1005 and 1010 keep one-thousand.
    const Case cases[] = {
        {"", "zero"},
        {"0", "zero"},
        {"00", ""},
        {"7", "seven"},
        {"14", "fourteen"},
        {"15", "fifteen"},
        {"18", "eighteen"},
        {"20", "twenty"},
        {"40", "forty"},
        {"58", "fifty-eight"},
        {"80", "eighty"},
        {"99", "ninety-nine"},
        {"101", "one-hundred-one"},
        {"110", "one-hundred-ten"},
        {"200", "two-hundred"},
        {"1005", "one-thousand-five"},
        {"1010", "one-thousand-ten"},
        {"1100", "eleven-hundred"},
        {"1200", "twelve-hundred"},
        {"1250", "twelve-hundred-fifty"},
        {"1999", "nineteen-hundred-ninety-nine"},
        {"2000", "two-thousand"},
        {"2305", "two-thousand-three-hundred-five"},
        {"10010", "ten-thousand-ten"},
        {"21000", "twenty-one-thousand"},
        {"100000", "one-hundred-thousand"},
        {"999999", "nine-hundred-ninety-nine-thousand-nine-hundred-ninety-nine"},
        {"1000000", "INPUT TOO LARGE"},
        {"12345678901", "INPUT TOO LARGE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberToWordsEN(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    // The number form gives the same reading, and 1e11 is past the limit.
    EXPECT_EQ(IntegerToWordsEN(0), "zero");
    EXPECT_EQ(IntegerToWordsEN(42), "forty-two");
    EXPECT_EQ(IntegerToWordsEN(1e11), "INPUT TOO LARGE");
}

TEST(EnglishWordsTest, Amounts)
{
    struct Case
    {
        double in;
        const char* out;
    };
    // A zero integer part is spelled zero even when there are cents, and the cents follow as
    // n/100. 1000.999 rounds to one-thousand-one.
    const Case cases[] = {
        {5, "five USD"},
        {0.50, "zero  50/100 USD"},
        {0, "zero  USD"},
        {1000000, "INPUT TOO LARGE USD"},
        {999999, "nine-hundred-ninety-nine-thousand-nine-hundred-ninety-nine USD"},
        {1250.75, "twelve-hundred-fifty 75/100 USD"},
        {20.05, "twenty 5/100 USD"},
        {1000.999, "one-thousand-one USD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWordsEN("USD", c.in), QString::fromLatin1(c.out)) << c.in;
    // The code is cut to four characters, as in the Polish form.
    EXPECT_EQ(AmountInWordsEN("EURO2", 3), "three EURO");
}

// ---------------------------------------------------------------- text

TEST(TextRoutinesTest, TrimsTouchBlanksOnly)
{
    // Only the space character is trimmed; tabs and line breaks stay.
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(AllTrim(" a b "), "a b");
    EXPECT_EQ(LTrim("   "), "");
    EXPECT_EQ(RTrim("   "), "");
    EXPECT_EQ(RTrim("a\t"), "a\t");
    EXPECT_EQ(LTrim("\na"), "\na");
}

TEST(TextRoutinesTest, ReplicateAndPad)
{
    // Counts from 1 to 254 are honoured, while zero, a negative count and 255 give an empty text.
    EXPECT_EQ(ReplicateChar(u'x', 3), "xxx");
    EXPECT_EQ(ReplicateChar(u'x', 0), "");
    EXPECT_EQ(ReplicateChar(u'x', -1), "");
    EXPECT_EQ(ReplicateChar(u'x', 254).size(), 254);
    EXPECT_EQ(ReplicateChar(u'x', 255), "");
    // A text already longer than the width comes back as it is. A width of 255 fills 254
    // characters before a one-character text, and a width of 300 on an empty text gives nothing.
    EXPECT_EQ(PadLeft("12", 5, u'0'), "00012");
    EXPECT_EQ(PadLeft("123456", 5, u'0'), "123456");
    EXPECT_EQ(PadLeft("a", 255, u'*'), QString(254, u'*') + "a");
    EXPECT_EQ(PadLeft("", 300, u' '), "");
}

TEST(TextRoutinesTest, CharactersAndDigits)
{
    EXPECT_EQ(RemoveChar("1-2-3", u'-'), "123");
    EXPECT_EQ(ReplaceChar("a.b.c", u'.', u','), "a,b,c");
    EXPECT_EQ(ReplaceChar("a.b", u'.', u'.'), "a.b");

    struct Case
    {
        const char* in;
        bool numeric;
    };
    // Only a non-empty run of digits counts. A sign, a blank or a decimal comma fails, and a
    // letter after nine digits is still found.
    const Case cases[] = {{"", false},  {"7", true},    {"12a", false}, {"123456789a", false},
                          {"0123", true}, {" 1", false}, {"-1", false}, {"1,5", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNumericText(QString::fromLatin1(c.in)), c.numeric) << c.in;
}

TEST(TextRoutinesTest, GetTokenFields)
{
    struct Case
    {
        const char* s;
        const char* delim;
        int n;
        const char* out;
    };
    // Fields are numbered from 1, and the delimiter may be several characters long. A number of 0
    // or less, or one past the last field, gives an empty text. Empty fields count, and nothing is
    // trimmed.
    const Case cases[] = {
        {"a;b;c", ";", 1, "a"},   {"a;b;c", ";", 2, "b"},    {"a;b;c", ";", 3, "c"},
        {"a;b;c", ";", 4, ""},    {"a;", ";", 1, "a"},       {"a;", ";", 2, ""},
        {"a;", ";", 3, ""},       {";b", ";", 1, ""},        {"a;b", ";", 0, ""},
        {"a;b", ";", -1, ""},     {"a::b::c", "::", 2, "b"}, {"a::b::c", "::", 3, "c"},
        {"abc", ";", 1, "abc"},   {"abc", ";", 2, ""},       {"12,50 : Hurt", ":", 1, "12,50 "},
        {"", ";", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetToken(QString::fromLatin1(c.s), QString::fromLatin1(c.delim), c.n),
                  QString::fromLatin1(c.out))
            << c.s << " " << c.n;
}

TEST(TextRoutinesTest, ReplaceAllScansOnceAndKeepsLongTexts)
{
    // The arguments are the search, the replacement and the text. The text is scanned once, left
    // to right, so a replacement containing the search is not scanned again: a to aa turns three a
    // into six. An empty search leaves the text alone.
    EXPECT_EQ(ReplaceAll("ab", "x", "abcabab"), "xcxx");
    EXPECT_EQ(ReplaceAll("a", "aa", "aaa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("", "x", "abc"), "abc");
    EXPECT_EQ(ReplaceAll("q", "x", "abc"), "abc");
    EXPECT_EQ(ReplaceAll("%Nazwa", "Kowalski", "Pan %Nazwa i %Nazwa"), "Pan Kowalski i Kowalski");

    // In a 20005-character text, every marker is replaced, including the one at the very end, and
    // the length is unchanged.
    const QString longText = QString(20000, u'.') + "@end@";
    const QString replaced = ReplaceAll("@", "#", longText);
    EXPECT_EQ(replaced.size(), longText.size());
    EXPECT_TRUE(replaced.endsWith("#end#"));
}

// ---------------------------------------------------------------- dates

TEST(DateRoutinesTest, MonthBoundaries)
{
    // Leap years follow the Gregorian rule: 2000 has 29 February and 1900 does not. Month 13 gives
    // an invalid date rather than an error.
    EXPECT_EQ(FirstDayOfMonth(2024, 2), QDate(2024, 2, 1));
    EXPECT_EQ(LastDayOfMonth(2000, 2), QDate(2000, 2, 29));
    EXPECT_EQ(LastDayOfMonth(1900, 2), QDate(1900, 2, 28));
    EXPECT_EQ(LastDayOfMonth(2023, 2), QDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(1999, 12), QDate(1999, 12, 31));
    EXPECT_EQ(LastDayOfMonth(2023, 4), QDate(2023, 4, 30));
    EXPECT_FALSE(LastDayOfMonth(2023, 13).isValid());

    QDate first, last;
    // MonthBounds fills both dates through its reference arguments, here for the leap February of
    // 2024.
    MonthBounds(QDate(2024, 2, 15), first, last);
    EXPECT_EQ(first, QDate(2024, 2, 1));
    EXPECT_EQ(last, QDate(2024, 2, 29));
    MonthBounds(QDate(2023, 12, 31), first, last);
    EXPECT_EQ(first, QDate(2023, 12, 1));
    EXPECT_EQ(last, QDate(2023, 12, 31));

    const QDate d(2024, 3, 5);
    EXPECT_EQ(YearOfDate(d), 2024);
    EXPECT_EQ(MonthOfDate(d), 3);
    EXPECT_EQ(DayOfDate(d), 5);
}

// ---------------------------------------------------------------- questions

TEST(QuestionsTest, DiscardChangesIsAWarningWithYesAndNo)
{
    // The recorder answers the boxes in the order queued, Yes then No, and keeps what each box
    // showed.
    MessageRecorder boxes;
    boxes.answerNext(ui::MessageBox::Button::Yes);
    boxes.answerNext(ui::MessageBox::Button::No);
    EXPECT_TRUE(ConfirmDiscardChanges());
    EXPECT_FALSE(ConfirmDiscardChanges());

    ASSERT_EQ(boxes.count(), 2);
    const auto& box = boxes.last();
    EXPECT_EQ(box.kind, ui::MessageBox::Kind::Warning);
    // The lines of the question are separated by carriage returns.
    EXPECT_EQ(box.text, u8("Wprowadzone dane nie zostały zapisane.\rTa operacja spowoduje ich "
                           "utratę.\r\rCzy kontynuować ?\r"));
    EXPECT_EQ(box.buttons, ui::MessageBox::Buttons(ui::MessageBox::Button::Yes) | ui::MessageBox::Button::No);
}

TEST(QuestionsTest, SaveChangesReturnsTheButton)
{
    MessageRecorder boxes;
    // The result is the button pressed, not a yes/no flag, so a caller can tell Cancel apart.
    boxes.answer(ui::MessageBox::Button::Cancel);
    EXPECT_EQ(ConfirmSaveChanges(), ui::MessageBox::Button::Cancel);
    boxes.answer(ui::MessageBox::Button::Yes);
    EXPECT_EQ(ConfirmSaveChanges(), ui::MessageBox::Button::Yes);

    const auto& box = boxes.last();
    EXPECT_EQ(box.kind, ui::MessageBox::Kind::Confirmation);
    EXPECT_EQ(box.text, u8("Czy zapisać poprawki do bazy danych ?"));
    EXPECT_EQ(box.buttons,
              ui::MessageBox::Buttons(ui::MessageBox::Button::Yes) | ui::MessageBox::Button::Cancel);
}

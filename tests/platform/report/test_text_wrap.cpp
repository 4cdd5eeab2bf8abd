// Word wrapping of printed text, measured with one millimetre per character.
#include "platform/report/TextWrap.h"

#include <gtest/gtest.h>

using report::WrapText;

namespace {

struct WrapCase {
    const char* name;
    QString text;
    double width;
    QStringList lines;
};

// Lets gtest show the case name instead of the bytes of the struct.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

const QString nbsp(QChar(0x00A0));

} // namespace

TEST_P(WrapTest, Lines)
{
    const WrapCase& c = GetParam();
    // Width is the QString size in UTF-16 units, so a surrogate pair counts 2: "ab" fills 2 of 3,
    // and the pair plus "c" fills exactly 3.
    const auto oneMmPerChar = [](const QString& s) { return double(s.size()); };
    EXPECT_EQ(WrapText(c.text, c.width, oneMmPerChar), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        WrapCase{"fits", "Ala ma kota", 11, {"Ala ma kota"}},
        WrapCase{"breaksAtBlanks", "Ala ma kota", 7, {"Ala ma", "kota"}},
        WrapCase{"keepsAmountWithNoBreakSpace", "Razem 1" + nbsp + "234,56", 9, {"Razem", "1" + nbsp + "234,56"}},
        WrapCase{"breaksLongWordBetweenCharacters", "Konstantynopolitańczykowianeczka", 10,
                 {"Konstantyn", "opolitańcz", "ykowianecz", "ka"}},
        WrapCase{"noWrapAtZeroWidth", "Ala ma kota", 0, {"Ala ma kota"}},
        WrapCase{"noWrapAtNegativeWidth", "Ala ma kota", -3, {"Ala ma kota"}},
        WrapCase{"lineBreaksStartLines", "pierwsza\r\ndruga\nbardzo długa", 8, {"pierwsza", "druga", "bardzo", "długa"}},
        WrapCase{"finalLineBreakAddsNoLine", "uwagi\n", 20, {"uwagi"}},
        WrapCase{"emptyTextIsOneEmptyLine", "", 20, {""}},
        WrapCase{"surrogatePairStaysWhole", "ab" + QString::fromUcs4(U"\U0001D11E") + "cd", 3,
                 {"ab", QString::fromUcs4(U"\U0001D11E") + "c", "d"}},
        WrapCase{"controlCharactersDropped", QString("a\tb") + QChar(7) + "c", 20, {"abc"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// A long word is measured in pieces of about a line, not as its whole rest
// for every line: the characters measured grow with the text, not its square.
TEST(WrapWork, LongWordIsMeasuredLinearly)
{
    // Two lengths ten times apart, under the same bound.
    for (const qsizetype n : {qsizetype(10'000), qsizetype(100'000)}) {
        qsizetype measured = 0;
        const auto counting = [&measured](const QString& s) {
            measured += s.size();
            return double(s.size());
        };
        const QString word(n, QLatin1Char('x'));
        const QStringList lines = WrapText(QStringLiteral("Tytuł ") + word, 60, counting);
        // "Tytuł" takes one line, and the word fills ceil(n/60) lines: for n = 10000 that is 1 +
        // 167 = 168.
        ASSERT_EQ(lines.size(), 1 + (n + 59) / 60);
        // Only the blank at the break is dropped: 5 characters of "Tytuł" plus n.
        EXPECT_EQ(lines.join(QString()).size(), 5 + n);
        // Measuring the whole rest of the word for every line would sum to about n²/120, over 83
        // million for n = 100000, against a bound of 4 million.
        EXPECT_LT(measured, 40 * n) << n << " characters";
    }
}

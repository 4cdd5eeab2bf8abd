// Numbers as typed into a field: what is read and what is refused.
#include "platform/ui/NumberText.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct Case
{
    const char* name;
    const char* text;
    std::optional<double> value;   // none: refused
};

// Prints the case name and its text in quotes for failing parameters.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " \"" << c.text << '"'; }

class TypedNumber : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(TypedNumber, IsReadOrRefused)
{
    const Case& c = GetParam();
    // -12345 is a sentinel, so that a refused text that still writes to v is caught.
    double v = -12345;
    const bool ok = ui::readTypedNumber(QString::fromUtf8(c.text), &v);
    // Acceptance must match whether the case expects a value.
    ASSERT_EQ(ok, c.value.has_value());
    if (ok)
        EXPECT_DOUBLE_EQ(v, *c.value);
    else
        EXPECT_EQ(v, -12345) << "the value is left alone";
}

// Accepted: a point or a comma as the decimal mark, one blank or a no-break space between
// thousands, a sign with blanks around it, and a missing whole or decimal part. Refused: empty
// text, letters or a suffix, two decimal marks, a point between thousands, doubled blanks, a blank
// before the comma, a bare sign or point, and an exponent.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedNumber,
    ::testing::Values(Case{"Point", "12.50", 12.5}, Case{"Comma", "12,50", 12.5},
                      Case{"BlankBetweenThousands", "1 234,56", 1234.56},
                      Case{"NoBreakSpaces", "1\u00a0234\u00a0567.5", 1234567.5}, Case{"SignAndBlanksAround", " -3 ", -3.0},
                      Case{"Plus", "+7", 7.0}, Case{"NoWholePart", ",5", 0.5}, Case{"NoDecimals", "5.", 5.0},
                      Case{"MinusZero", "-0", 0.0}, Case{"Empty", "", std::nullopt}, Case{"Letters", "abc", std::nullopt},
                      Case{"Currency", "12zł", std::nullopt}, Case{"TwoCommas", "1,2,3", std::nullopt},
                      Case{"PointBetweenThousands", "1.234,56", std::nullopt},
                      Case{"DoubledBlank", "1  234", std::nullopt}, Case{"BlankBeforeComma", "12 ,5", std::nullopt},
                      Case{"SignAlone", "-", std::nullopt}, Case{"PointAlone", ".", std::nullopt},
                      Case{"Exponent", "1e3", std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

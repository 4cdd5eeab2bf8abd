/*
 * Checks the Polish-style formatting of numbers and dates, serial day numbers, the test clock
 * override, per-section stored values and the wait cursor, mostly by comparing outputs against
 * tables of expected results. Number cases compare against strings passed through nb. Date text
 * goes through parseDate, or through readDate, which also reports whether the input was empty or
 * not a date at all. StoredValuesTest points storage at a file in a fresh temporary folder before
 * each test and resets it afterwards, so no two tests share stored values. The clock and cursor
 * tests check that nested scopes bring back the earlier state as they end.
 */
#include "platform/ui/Clock.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WaitCursor.h"

#include "support/FixedClock.h"
#include "support/NoBreakText.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

TEST(PolishNumberFormatTest, NumberWithSeparators)
{
    struct Case
    {
        double value;
        int width, decimals;
        const char* out;
    };
    // Rounding goes half away from zero even where the binary double lies just below the half, as
    // 1.005 giving 1,01. A result that rounds to zero loses its sign, so -0.001 gives 0,00. Width
    // 0 means no padding, and a text longer than its width is not cut: -1_234_567,89 is 13
    // characters against a width of 12.
    const Case cases[] = {
        {1234.5, 9, 2, " 1_234,50"},
        {0.0, 9, 2, "     0,00"},
        {-0.0, 9, 2, "     0,00"},
        {-0.001, 9, 2, "     0,00"},
        {2.345, 0, 2, "2,35"},
        {1.005, 0, 2, "1,01"},
        {0.125, 0, 2, "0,13"},
        {-0.125, 0, 2, "-0,13"},
        {999.995, 0, 2, "1_000,00"},
        {-1234567.891, 12, 2, "-1_234_567,89"},
        {1234567.891, 12, 2, "1_234_567,89"},
        {12.5, 12, 2, "       12,50"},
        {1e6, 12, 0, "   1_000_000"},
        {0.05, 0, 1, "0,1"},
        {0.04, 0, 1, "0,0"},
        {123.456, 0, 4, "123,4560"},
        {100, 0, 0, "100"},
        {1000, 0, 0, "1_000"},
        {0.000123, 0, 2, "0,00"},
    };
    // The failure message rebuilds the pattern, such as 1234.5 %9.2n, so a failing row can be
    // found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(ui::formatFloatN(c.value, c.width, c.decimals), nb(c.out))
            << c.value << " %" << c.width << "." << c.decimals << "n";
    // Compared without nb because -5,00 has no thousands group to separate.
    EXPECT_EQ(ui::format9_2n(-5), "    -5,00");
    EXPECT_EQ(ui::format12_2n(1234.5), nb("    1_234,50"));
}

TEST(PolishNumberFormatTest, FixedAndWhole)
{
    // The f form puts no separators between groups. 999999999999 fills all twelve places exactly,
    // and 0.5 rounds up to 1 while 0.49 rounds down to 0.
    EXPECT_EQ(ui::format12_0f(1234), "        1234");
    EXPECT_EQ(ui::format12_0f(999999999999.0), "999999999999");
    EXPECT_EQ(ui::format12_0f(0.5), "           1");
    EXPECT_EQ(ui::format12_0f(0.49), "           0");
    EXPECT_EQ(ui::formatFloatF(-1234.567, 0, 2), "-1234,57");
    EXPECT_EQ(ui::formatFloatF(4.32151, 4, 4), "4,3215");
    // Large values come out digit by digit rather than in exponent form.
    EXPECT_EQ(ui::formatFloatF(1e20, 0, 0), "100000000000000000000");

    EXPECT_EQ(ui::format5d(7), "    7");
    EXPECT_EQ(ui::format5d(-12), "  -12");
    // As with the other widths, a sixth digit widens the text instead of being dropped.
    EXPECT_EQ(ui::format5d(123456), "123456");
}

TEST(PolishNumberFormatTest, FormatPatterns)
{
    // format fills a printf-like pattern from a list of mixed values; %4.4f rounds 4.32155 to four
    // places and writes a decimal comma.
    EXPECT_EQ(ui::format("wg kursu: 1%s =%4.4f %s", {"EUR", 4.32155, "PLN"}),
              "wg kursu: 1EUR =4,3216 PLN");
    EXPECT_EQ(ui::format("%5d|%-5d|%.3d", {42, 42, 7}), "   42|42   |007");
    EXPECT_EQ(ui::format("%9.2n", {1234.5}), nb(" 1_234,50"));
    EXPECT_EQ(ui::format("%n %f", {1234.5, 1234.5}), nb("1_234,50 1234,50"));
    // %x writes upper-case hex, 255 giving FF, and %% gives a single percent sign.
    EXPECT_EQ(ui::format("%x %u %%", {255, 3}), "FF 3 %");
    EXPECT_EQ(ui::format("[%-6s][%6s][%.2s]", {"ab", "ab", "abcdef"}), "[ab    ][    ab][ab]");
    // A specifier with no value left writes nothing; unknown or unfinished specifiers stay as
    // typed.
    EXPECT_EQ(ui::format("%d%s", {1}), "1");
    EXPECT_EQ(ui::format("%q %5", {1}), "%q %5");
}

TEST(PolishDateFormatTest, ShortDateAndNames)
{
    EXPECT_EQ(ui::formatDate(QDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(ui::formatDate(QDate()), "");
    EXPECT_EQ(ui::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "05.03.2024 07:08:09");

    struct Case
    {
        const char* in;
        QDate out;
    };
    // Dots or dashes, surrounding spaces and ISO order are all accepted. Two-digit years split by
    // century, 24 giving 2024 and 99 giving 1999. An impossible day or a missing part gives a null
    // QDate.
    const Case cases[] = {
        {"05.03.2024", QDate(2024, 3, 5)}, {"5.3.2024", QDate(2024, 3, 5)},
        {" 31-12-1999 ", QDate(1999, 12, 31)}, {"2024-02-29", QDate(2024, 2, 29)},
        {"1.2.24", QDate(2024, 2, 1)},    {"1.2.99", QDate(1999, 2, 1)},
        {"30.02.2024", QDate()},          {"", QDate()},
        {"12.2024", QDate()},             {"a.b.c", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::parseDate(QString::fromLatin1(c.in)), c.out) << c.in;

    // Everything typed into a date field goes through readDate.
    using K = ui::DateReading::Kind;
    struct Typed
    {
        const char* in;
        K kind;
        QDate date;
    };
    // Eight bare digits read as day, month and four-digit year, and six as day, month and
    // two-digit year. Mixed separators, a trailing dot, day 0, a leading sign, a three-digit year,
    // a missing year and 2100 all give NotADate, while blank input gives Empty.
    const Typed typed[] = {
        {"14.12.2026", K::Date, {2026, 12, 14}}, {"1.2.2026", K::Date, {2026, 2, 1}},
        {"14122026", K::Date, {2026, 12, 14}},   {"141226", K::Date, {2026, 12, 14}},
        {"2026-11-01", K::Date, {2026, 11, 1}},  {"01.11.26", K::Date, {2026, 11, 1}},
        {"1/11/2026", K::Date, {2026, 11, 1}},   {"29.02.2028", K::Date, {2028, 2, 29}},
        {"31.12.2099", K::Date, {2099, 12, 31}}, {"", K::Empty, {}},
        {"   ", K::Empty, {}},                   {"31.02.2026", K::NotADate, {}},
        {"abc", K::NotADate, {}},                {"0.1.2026", K::NotADate, {}},
        {"1.11-2026", K::NotADate, {}},          {"1.11.2026.", K::NotADate, {}},
        {"1412202", K::NotADate, {}},            {"01.01.2100", K::NotADate, {}},
        {"1.1.026", K::NotADate, {}},            {"+1.1.2026", K::NotADate, {}},
        {"14.12", K::NotADate, {}},
    };
    for (const Typed& c : typed) {
        const ui::DateReading r = ui::readDate(QString::fromLatin1(c.in));
        EXPECT_EQ(r.kind, c.kind) << c.in;
        EXPECT_EQ(r.date, c.date) << c.in;
    }

    const char* months[] = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                            "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(ui::monthName(m), QString::fromUtf8(months[m - 1]));
    // Months outside 1 to 12 give an empty name rather than failing.
    EXPECT_EQ(ui::monthName(0), "");
    EXPECT_EQ(ui::monthName(13), "");

    // With its day the month takes the genitive.
    const char* genitive[] = {"stycznia", "lutego",   "marca",    "kwietnia",    "maja",      "czerwca",
                              "lipca",    "sierpnia", "września", "października", "listopada", "grudnia"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(ui::formatLongDate(QDate(2005, m, 7)), QString::fromUtf8(genitive[m - 1]).prepend("7 ").append(" 2005"));
    EXPECT_EQ(ui::formatLongDate(QDate()), "");

    const char* days[] = {"poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela"};
    // 1 January 2024 was a Monday.
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(ui::dayName(QDate(2024, 1, 1 + d)), QString::fromUtf8(days[d]));
    // The numeric form takes a day of the week; 0, and 8 below, lie outside it and give an empty
    // name.
    EXPECT_EQ(ui::dayName(0), "");

    // The short names the number pictures and the summaries by day share.
    const char* shortDays[] = {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(ui::shortDayName(QDate(2024, 1, 1 + d)), QString::fromUtf8(shortDays[d]));
    EXPECT_EQ(ui::shortDayName(0), "");
    EXPECT_EQ(ui::shortDayName(8), "");
    EXPECT_EQ(ui::shortMonthName(10), QString::fromUtf8("paź"));
    EXPECT_EQ(ui::shortMonthName(13), "");
}

TEST(PolishDateFormatTest, DateNumbersCountFrom30December1899)
{
    // Day 0 is 30 December 1899, so 31 December is 1 and 1 January 1900 is 2; earlier dates go
    // negative.
    EXPECT_EQ(ui::dateToNumber(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(ui::dateToNumber(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(ui::dateToNumber(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(ui::dateToNumber(QDate(1899, 12, 29)), -1.0);
    // Only the whole part picks the day: 45000.75 is still 15 March 2023.
    EXPECT_EQ(ui::dateFromNumber(45000.75), QDate(2023, 3, 15));
    EXPECT_EQ(ui::dateFromNumber(-1.25), QDate(1899, 12, 29));
    EXPECT_FALSE(ui::dateFromNumber(NAN).isValid());

    EXPECT_EQ(ui::dateTimeFromNumber(36526.5), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // For negative numbers the fraction still counts forward from the day's start, so -1.25 is
    // 06:00 on day -1 and not on day -2.
    EXPECT_EQ(ui::dateTimeFromNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(ui::dateTimeToNumber(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(ui::dateTimeToNumber(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    // A fraction a hair short of midnight is the next day.
    EXPECT_EQ(ui::dateTimeFromNumber(36526.9999999999), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));

    // Round trips every 37 days over fifty years, each with an afternoon time, so that both the
    // day part and the fraction survive conversion and back.
    for (QDate d(1990, 1, 1); d < QDate(2040, 1, 1); d = d.addDays(37)) {
        const QDateTime t(d, QTime(13, 45, 30));
        ASSERT_EQ(ui::dateFromNumber(ui::dateToNumber(d)), d);
        ASSERT_EQ(ui::dateTimeFromNumber(ui::dateTimeToNumber(t)), t);
    }
}

// Fixing only a date sets the time to noon. An inner FixedClock overrides the outer one and hands
// it back on leaving scope, and after the last scope the real clock returns.
TEST(ClockTest, FixedClockRestoresWhatWasBefore)
{
    EXPECT_FALSE(ui::Clock::isFixed());
    {
        FixedClock outer(QDate(2024, 5, 17));
        EXPECT_EQ(ui::Clock::today(), QDate(2024, 5, 17));
        EXPECT_EQ(ui::Clock::now(), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
        {
            FixedClock inner(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
            EXPECT_EQ(ui::Clock::today(), QDate(2001, 2, 3));
            EXPECT_EQ(ui::Clock::now().time(), QTime(4, 5, 6));
        }
        EXPECT_EQ(ui::Clock::today(), QDate(2024, 5, 17));
    }
    EXPECT_FALSE(ui::Clock::isFixed());
    // Reading the system date on both sides of today() lets the check pass even when midnight
    // falls between the calls.
    const QDate before = QDate::currentDate();
    const QDate today = ui::Clock::today();
    EXPECT_TRUE(today == before || today == QDate::currentDate());
}

class StoredValuesTest : public ::testing::Test
{
protected:
    // Every test writes to its own stored.ini inside a new temporary folder, and TearDown sets an
    // empty path in its place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui::StoredValues::setStorageFile(dir.filePath("stored.ini"));
    }
    void TearDown() override { ui::StoredValues::setStorageFile(QString()); }
    QTemporaryDir dir;
};

TEST_F(StoredValuesTest, SectionsKeepTheirValuesApart)
{
    {
        ui::StoredValues firmy("Firmy");
        firmy.writeInt("cboFiltr.ItemIndex", 2);
        firmy.writeBool("chkAktywni", true);
        // Non-Latin letters, quotes, a semicolon and an equals sign must all survive a round trip
        // unchanged.
        firmy.writeString("edtSzukaj", QString::fromUtf8("Łódź; \"ząb\" = 1"));
        firmy.writeDouble("Kurs", 4.3215);
        ui::StoredValues login("LastLogin");
        login.writeString("User", "ADMIN");
        ui::StoredValues filter("TfrmKasaFiltr", "", "QWIL");
        filter.writeString("User", "other key");
    }
    ui::StoredValues firmy("Firmy");
    EXPECT_EQ(firmy.readInt("cboFiltr.ItemIndex", -1), 2);
    EXPECT_TRUE(firmy.readBool("chkAktywni", false));
    EXPECT_EQ(firmy.readString("edtSzukaj"), QString::fromUtf8("Łódź; \"ząb\" = 1"));
    EXPECT_EQ(firmy.readDouble("Kurs"), 4.3215);
    EXPECT_FALSE(firmy.contains("User"));
    EXPECT_EQ(ui::StoredValues("LastLogin").readString("User"), "ADMIN");
    EXPECT_EQ(ui::StoredValues("TfrmKasaFiltr", "", "QWIL").readString("User"), "other key");
    EXPECT_EQ(ui::StoredValues("TfrmKasaFiltr").readString("User", "none"), "none");

    // Missing values and values of another kind give the default.
    EXPECT_EQ(firmy.readInt("missing", 9), 9);
    // A string stored under a name asked for as an int or a bool gives the default.
    EXPECT_EQ(firmy.readInt("edtSzukaj", 9), 9);
    EXPECT_TRUE(firmy.readBool("edtSzukaj", true));

    firmy.remove("chkAktywni");
    EXPECT_FALSE(firmy.contains("chkAktywni"));
    // Clearing empties only this section; LastLogin keeps its value.
    firmy.clear();
    EXPECT_TRUE(firmy.names().isEmpty());
    EXPECT_EQ(ui::StoredValues("LastLogin").readString("User"), "ADMIN");
}

TEST(WaitCursorTest, NestedScopesLeaveNoCursorBehind)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        ui::WaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ui::WaitCursor inner;
            // Calling restore twice and then destroying the object removes just this object's own
            // override, since the outer wait cursor is still there afterwards.
            inner.restore();
            inner.restore();
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        // Leaving the outer scope by an exception must still remove its override.
        throw std::runtime_error("leave by exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

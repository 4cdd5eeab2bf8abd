// Number pictures and the counters of the numbering series.
#include "documents/numbering/DefaultSeries.h"
#include "documents/numbering/NumberCounters.h"
#include "documents/numbering/Numbering.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Query.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QSet>
#include <tuple>

namespace {

// ---------------------------------------------------------------- pictures

struct PictureCase {
    // Each case expands its picture with these numbers; when a case omits them it gets total 42,
    // year number 7, month number 3 and 7 March 2005.
    const char* picture;
    const char* expected;
    int total = 42;
    int year = 7;
    int month = 3;
    QDate date = QDate(2005, 3, 7); // a Monday
};

// Digits after NR, NT or NM give a minimum width that never truncates (123 to 0123, 12345 stays as
// is) and is capped at 20 characters; any other trailing text cancels the padding; unmatched
// brackets and unknown or upper-case tokens stay literal; inside one bracket pair, text that is
// not a token is copied and any tokens found in it are expanded, as "<abc>" gives "ab07.03.2005".
const PictureCase kPictures[] = {
    {"FV <NR>/<rrrr>", "FV 7/2005"},
    {"<NT5>/<mm>/<rr>", "00042/03/05"},
    {"<NR1>", "7"},
    {"<dd.mm>", "07.mm"},
    {"<NR4>", "0123", 42, 123},
    {"<NR4>", "12345", 42, 12345},
    {"<NRx>", "7"},
    {"<NR0>", "7"},
    {"<NM2>", "03"},
    {"<NT3>", "042"},
    {"<NT 5>", "00042"},
    {"<NT5a>", "42"},
    {"<NT-3>", "42"},
    {"<NT+4>", "0042"},
    {"<NT99>", "00000000000000000042"},
    {"<NT99999999999999999999>", "00000000000000000042"},
    {"<x-NT3>", "x-042"},
    {"<NT><NR><NM>", "4273"},
    {"no brackets at all", "no brackets at all"},
    {"A>B<NT>", "A>B<NT>"},
    {"X <NT", "X <NT"},
    {"<NT>/<X", "42/<X"},
    {"<<NT>", "<42"},
    {"<>", ""},
    {"<abc>", "ab07.03.2005"},
    {"<xyz>", "xyz"},
    {"<RRRR>", "RRRR"},
    {"", ""},
    {"<c>", "07.03.2005"},
    {"<ddddd>", "07.03.2005"},
    {"<dddddd>", "7 marca 2005"},
    {"<dddd>", "poniedziałek"},
    {"<ddd>", "pon."},
    {"<dd>", "07"},
    {"<d>", "7"},
    {"<mmmm>", "marzec"},
    {"<mmm>", "mar"},
    {"<mm>", "03"},
    {"<m>", "3"},
    {"<rrrr>", "2005"},
    {"<rr>", "05"},
    {"<rrrrr>", "2005r"},
    {"<mmddrr>", "mm07rr"},
    {"<NTc>", "NT07.03.2005"},
    {"<Nr d>", "Nr 7"},
    {"<mmmm> <dddd>", "grudzień sobota", 1, 1, 1, QDate(2005, 12, 24)},
    {"<mmm>/<ddd>", "paź/niedz.", 1, 1, 1, QDate(2005, 10, 30)},
    {"<rr>/<NT>", "00/1", 1, 1, 1, QDate(2000, 1, 1)},
    {"<dddddd>", "1 stycznia 2000", 1, 1, 1, QDate(2000, 1, 1)},
    {"<dddddd>", "24 grudnia 2006", 1, 1, 1, QDate(2006, 12, 24)},
    {"<mmmm>", "grudzień", 1, 1, 1, QDate(2006, 12, 24)},
};

TEST(NumberPicture, ExpandsEveryTokenAndOddity)
{
    for (const PictureCase& c : kPictures) {
        // The picture is printed with each failing case, since every case shares this one test.
        EXPECT_EQ(ExpandNumberPicture(QString::fromUtf8(c.picture), c.total, c.year, c.month, c.date),
                  QString::fromUtf8(c.expected))
            << "picture: " << c.picture;
    }
}

// ---------------------------------------------------------------- counters

class CounterTest : public DataFolderTest {
protected:
    // The break style is a QVariant so that a NULL can be stored, as the empty break style test
    // requires; every series here gets KsztaltDok 0.
    void addSeries(int key, QVariant breakStyle, const QString& picture = QStringLiteral("<NT>"))
    {
        db::Query q(folder.db());
        q.add("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok)");
        q.add("values (:No, :Nazwa, :Break, :Picture, 0)");
        q.setParam("No", key);
        q.setParam("Nazwa", QStringLiteral("Ciąg %1").arg(key));
        q.setParam("Break", breakStyle);
        q.setParam("Picture", picture);
        q.exec();
    }

    std::tuple<int, int, int> take(int series, const QDate& date)
    {
        // GetNextDocNumber runs inside a transaction that is committed, and its three out
        // parameters come back as (total, year, month).
        db::Transaction t(folder.db());
        int total = 0, year = 0, month = 0;
        GetNextDocNumber(folder.db(), series, date, total, year, month);
        t.commit();
        return {total, year, month};
    }

    // Counter rows of a series as "year/month:total,year,month", in key order.
    QStringList rows(int series)
    {
        db::Query q(folder.db());
        q.add("select * from LastNumbers where NumerStylNo = :No order by YearVal, MonthVal");
        q.setParam("No", series);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QStringLiteral("%1/%2:%3,%4,%5")
                       .arg(q.asInt("YearVal"))
                       .arg(q.asInt("MonthVal"))
                       .arg(q.asInt("NbrTotal"))
                       .arg(q.asInt("NbrYear"))
                       .arg(q.asInt("NbrMonth"));
        return out;
    }
};

using Numbers = std::tuple<int, int, int>;

// A continuous series keeps one row at (1995, 1) whatever the date, even an earlier one, and
// returns year and month numbers of 1 each time.
TEST_F(CounterTest, ContinuousSeriesCountsAcrossYears)
{
    addSeries(1, BreakContinuous);
    EXPECT_EQ(take(1, QDate(2004, 12, 31)), Numbers(1, 1, 1));
    EXPECT_EQ(rows(1), QStringList{"1995/1:1,0,0"});
    EXPECT_EQ(take(1, QDate(2005, 1, 1)), Numbers(2, 1, 1));
    EXPECT_EQ(take(1, QDate(2003, 6, 1)), Numbers(3, 1, 1));
    EXPECT_EQ(rows(1), QStringList{"1995/1:3,0,0"});
}

TEST_F(CounterTest, EmptyBreakStyleCountsContinuously)
{
    // A NULL break style counts like a continuous series, into the same single 1995/1 row.
    addSeries(2, QVariant());
    EXPECT_EQ(take(2, QDate(2005, 3, 7)), Numbers(1, 1, 1));
    EXPECT_EQ(take(2, QDate(2006, 3, 7)), Numbers(2, 1, 1));
    EXPECT_EQ(rows(2), QStringList{"1995/1:2,0,0"});
}

TEST_F(CounterTest, YearlySeriesStartsEachYearAtOne)
{
    addSeries(3, BreakYearly);
    // The months cycle 2 to 12 and then 1 to 3 within 2004, yet the year number keeps rising,
    // since a yearly series counts by year alone in one month-1 row that stores NbrMonth 0.
    for (int i = 1; i <= 15; ++i)
        ASSERT_EQ(take(3, QDate(2004, 1 + i % 12, 1)), Numbers(i, i, 1));
    EXPECT_EQ(take(3, QDate(2005, 1, 3)), Numbers(16, 1, 1));
    // Going back to 2004 goes on from that year's 15 to 16, while the total, shared by the series,
    // becomes 17.
    EXPECT_EQ(take(3, QDate(2004, 12, 30)), Numbers(17, 16, 1));
    EXPECT_EQ(take(3, QDate(2005, 2, 1)), Numbers(18, 2, 1));
    EXPECT_EQ(rows(3), (QStringList{"2004/1:18,16,0", "2005/1:18,2,0"}));
}

TEST_F(CounterTest, MonthlySeriesContinuesTheYearNumberAcrossMonths)
{
    addSeries(4, BreakMonthly);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(take(4, QDate(2005, 1, i)), Numbers(i, i, i));
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(take(4, QDate(2005, 2, i)), Numbers(5 + i, 5 + i, i));
    EXPECT_EQ(take(4, QDate(2005, 3, 7)), Numbers(9, 9, 1));
    // Back in January: the month goes on, the year number follows the year.
    EXPECT_EQ(take(4, QDate(2005, 1, 31)), Numbers(10, 10, 6));
    // A new year starts both again.
    EXPECT_EQ(take(4, QDate(2006, 1, 2)), Numbers(11, 1, 1));
    EXPECT_EQ(take(4, QDate(2006, 2, 2)), Numbers(12, 2, 1));
    // Each row of a year holds the same year number (10 in 2005) and every row holds the same
    // total, 12.
    EXPECT_EQ(rows(4), (QStringList{"2005/1:12,10,6", "2005/2:12,10,3", "2005/3:12,10,1", "2006/1:12,2,1",
                                    "2006/2:12,2,1"}));
}

TEST_F(CounterTest, TotalFollowsTheLargestCounterOfTheSeries)
{
    addSeries(5, BreakYearly);
    {
        db::Query q(folder.db());
        // The total comes from the largest NbrTotal of the series, 20 in 2005, so a 2004 document
        // gets 21 and 2004's year number goes from 10 to 11.
        q.add("insert into LastNumbers values (5, 2004, 1, 10, 10, 0), (5, 2005, 1, 20, 4, 0)");
        q.exec();
    }
    EXPECT_EQ(take(5, QDate(2004, 5, 5)), Numbers(21, 11, 1));
    EXPECT_EQ(rows(5), (QStringList{"2004/1:21,11,0", "2005/1:21,4,0"}));
}

TEST_F(CounterTest, UnknownSeriesIsRefusedAndNothingWritten)
{
    addSeries(1, BreakContinuous);
    take(1, QDate(2005, 1, 1));
    db::Transaction t(folder.db());
    int total = 0, year = 0, month = 0;
    try {
        // Key 99 has no series, so the call throws DocumentError and changes no counter row.
        GetNextDocNumber(folder.db(), 99, QDate(2005, 1, 1), total, year, month);
        FAIL() << "no error for an unknown series";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Odwołanie do niezdefiniowanego ciągu numeracji."));
    }
    t.commit();
    db::Query q(folder.db());
    q.add("select count(*) as n from LastNumbers");
    q.open();
    // Only series 1's row exists, unchanged at total 1, so the failed call inserted nothing.
    EXPECT_EQ(q.asInt("n"), 1);
    EXPECT_EQ(rows(1), QStringList{"1995/1:1,0,0"});
}

TEST_F(CounterTest, FormatDocNumberUsesTheSeriesPicture)
{
    addSeries(6, BreakYearly, QStringLiteral("FV <NR>/<rrrr>"));
    // Arguments are total, year number, month number, series key and date; an unknown series (77)
    // gives an empty string.
    EXPECT_EQ(FormatDocNumber(folder.db(), 42, 7, 3, 6, QDate(2005, 3, 7)), QStringLiteral("FV 7/2005"));
    EXPECT_EQ(FormatDocNumber(folder.db(), 42, 7, 3, 77, QDate(2005, 3, 7)), QString());
}

TEST_F(CounterTest, DefaultSeriesAreYearlyAndNamedForTheIni)
{
    // The seeding returns pairs of INI name and series key, in the order of iniKeys, and each key
    // is distinct.
    const auto keys = SeedDefaultNumberingSeries(folder.db());
    const QStringList iniKeys{"DomCiagProForma", "DomCiagFakturyVat", "DomCiagRachunki", "DomCiagKorektyVat",
                              "DomCiagKorektyRach", "DomCiagDokUzytk", "DomCiagKP", "DomCiagKW"};
    ASSERT_EQ(keys.size(), iniKeys.size());
    QSet<int> distinct;
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].first, iniKeys[i]);
        distinct.insert(keys[i].second);
    }
    EXPECT_EQ(distinct.size(), keys.size());

    db::Query q(folder.db());
    q.add("select * from NumeracjaStyl where NumerStylNo = :No");
    // Index 1 is DomCiagFakturyVat, the yearly series with the FV picture.
    q.setParam("No", keys[1].second);
    q.open();
    EXPECT_EQ(q.asInt("BreakStyle"), BreakYearly);
    EXPECT_EQ(q.asString("NumerPicture"), QStringLiteral("FV <NR>/<rrrr>"));
    q.close();

    // A first invoice can be numbered at once.
    EXPECT_EQ(take(keys[1].second, QDate(2005, 3, 7)), Numbers(1, 1, 1));
    EXPECT_EQ(FormatDocNumber(folder.db(), 1, 1, 1, keys[1].second, QDate(2005, 3, 7)),
              QStringLiteral("FV 1/2005"));

    // Running it again reuses the series.
    EXPECT_EQ(SeedDefaultNumberingSeries(folder.db()), keys);
}

// ---------------------------------------------------------------- period query

class PeriodTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        // Seven invoices with numbers, issue dates and flags; every row is stored with ProForma 0.
        struct Doc {
            int numer;
            QDate date;
            bool vat, korekta, userType;
        } docs[] = {
            {4, QDate(2005, 3, 2), true, false, false},   {9, QDate(2005, 3, 20), false, false, false},
            {6, QDate(2005, 3, 15), true, true, false},   {12, QDate(2005, 3, 10), true, false, true},
            {30, QDate(2005, 2, 28), true, false, false}, {50, QDate(2004, 3, 5), true, false, false},
            {70, QDate(2005, 4, 1), false, false, false},
        };
        for (const Doc& d : docs) {
            db::Query q(folder.db());
            q.add("insert into FAKTURA (Numer, DataWyst, VAT, Korekta, UserType, ProForma)");
            q.add("values (:Numer, :DataWyst, :VAT, :Korekta, :UserType, 0)");
            q.setParam("Numer", d.numer);
            q.setParam("DataWyst", d.date);
            q.setParam("VAT", d.vat);
            q.setParam("Korekta", d.korekta);
            q.setParam("UserType", d.userType);
            q.exec();
        }
    }
};

TEST_F(PeriodTest, NextNumberByKindAndPeriod)
{
    const QDate march(2005, 3, 7);
    // A yearPeriod of 0 counts within the date's month and 1 within its year: 13 is the March 2005
    // maximum of 12 plus 1, 71 is 70 plus 1 for 2005, and 51 is 50 plus 1 for 2004.
    const struct {
        int kind, yearPeriod;
        QDate date;
        bool vat, korekta, userType;
        const char* defaultText;
        int expected;
    } cases[] = {
        {0, 0, march, true, false, false, "1", 13},
        {0, 1, march, true, false, false, "1", 71},
        {0, 1, QDate(2004, 8, 1), true, false, false, "1", 51},
        {1, 0, march, true, false, false, "1", 10},
        {1, 0, march, true, false, true, "1", 13},
        {2, 0, march, true, false, false, "1", 10},
        {2, 0, march, true, true, false, "1", 7},
        {2, 0, march, true, true, true, "1", 13},
        {3, 0, march, true, false, false, "1", 5},
        {3, 0, march, false, false, false, "1", 10},
        {3, 0, march, false, true, false, "1", 7},
        {3, 0, march, false, false, true, "1", 13},
        {9, 0, march, true, false, false, "1", 13},
        {0, 0, QDate(2005, 5, 1), true, false, false, "ProForma", 1},
        {0, 0, QDate(2005, 5, 1), true, false, false, "5", 5},
        {3, 0, QDate(2005, 4, 30), true, false, false, "", 1},
    };
    // The kind picks which documents count: kind 1 excludes user documents (9 plus 1 gives 10);
    // kind 2 also separates corrections (6 plus 1 gives 7); kind 3 also matches the VAT flag (4
    // plus 1 gives 5); the user type flag counts only user documents (12 plus 1 gives 13); kind 9
    // counts like kind 0. With no document in the period, a numeric default text ("5") is returned
    // as is, while "ProForma" and an empty text give 1.
    for (const auto& c : cases) {
        EXPECT_EQ(NextNumberInPeriod(folder.db(), c.kind, c.yearPeriod, QString::fromUtf8(c.defaultText), c.date,
                                     c.vat, c.korekta, c.userType),
                  c.expected)
            << "kind " << c.kind << " year " << c.yearPeriod << " " << c.date.toString().toStdString() << " vat "
            << c.vat << " korekta " << c.korekta << " user " << c.userType;
    }
}

} // namespace

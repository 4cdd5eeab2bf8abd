// Building the daily cash reports, the opening balance and the cash state on
// a data file.
#include "tests/payments/cashdesk/KasaFixture.h"
#include "tests/payments/cashdesk/MayDays.h"

#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

class CashReportsTest : public KasaTest
{
protected:
    int next = 1;
    // A cash document stored straight, in no report, with one described line.
    int doc(const QDate& day, bool kp, double kwota, int customerNo = 0)
    {
        // The number text is "KP n/2026" for a receipt and "KW n/2026" for a payment. A customerNo
        // of 0 means the fixture's buyer.
        const int numer = next++;
        exec("insert into Kasa (Numer, DataWystawienia, Sporzadzil, KP, NumerKP, NumerKW, NumerStr, Kwota,"
             " KontrahentNo, RaportNo, RaportPozNo, NumerStylNo, NumerYear, NumerMonth)"
             " values (:n, :d, 'Anna', :kp, '', '', :s, :k, :c, -1, -1, 0, 2026, 5)",
             {{"n", numer}, {"d", day}, {"kp", kp ? "T" : "F"}, {"s", u"%1 %2/2026"_s.arg(kp ? "KP" : "KW").arg(numer)},
              {"k", kwota}, {"c", customerNo ? customerNo : buyer}});
        // Every document gets a two-line description that starts with its own number.
        exec("insert into KasaSpec (Numer, PozycjaNo, Opis, Kwota) values (:n, 1, :o, :k)",
             {{"n", numer}, {"o", u"Opis %1\ndruga linia"_s.arg(numer)}, {"k", kwota}});
        return numer;
    }
    // Returns how many documents this build placed in reports.
    static int build() { return BuildCashReports(db::Database::main(), u"Anna Kasjer"_s); }
    // One "Numer|RaportNo|RaportPozNo" string per document, in number order.
    static QStringList assignments() { return rows("select Numer, RaportNo, RaportPozNo from Kasa order by Numer"); }
};


} // namespace

TEST_F(CashReportsTest, DaysGetReportsAndLaterDocumentsAppendToTheirDay)
{
    // Stored out of date order: the build goes by date, then number.
    doc(may6, true, 1);
    doc(may5, true, 2);
    doc(may5, false, 3);
    doc(may6, true, 4);
    doc(may5, true, 5);
    // Report 1 for May 5 takes documents 2, 3 and 5 as positions 1 to 3, with a sum of 2 - 3 + 5 =
    // 4. Report 2 for May 6 takes documents 1 and 4, with a sum of 1 + 4 = 5.
    EXPECT_EQ(build(), 5);
    EXPECT_EQ(assignments(), QStringList({"1|2|1", "2|1|1", "3|1|2", "4|2|2", "5|1|3"}));
    EXPECT_EQ(rows("select RaportNo, Data, Sporzadzil, Suma from RaportKasowy order by RaportNo"),
              QStringList({"1|2026-05-05|Anna Kasjer|4", "2|2026-05-06|Anna Kasjer|5"}));

    doc(may6, true, 10);
    // The later May 6 document joins report 2 as position 3 and raises its sum to 5 + 10 = 15. No
    // third report is made.
    EXPECT_EQ(build(), 1);
    EXPECT_EQ(assignments().last(), "6|2|3");
    EXPECT_EQ(value("select count(*) from RaportKasowy").toInt(), 2);
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 2").toDouble(), 15.0);
    // Documents already in a report are not counted again.
    EXPECT_EQ(build(), 0);
}

TEST_F(CashReportsTest, BalanceAndCashStateWithTheOpeningBalance)
{
    EXPECT_EQ(CashState(folder.db()), 0.0);
    doc(may5, true, 100);
    doc(may5, false, 30);
    // Float noise of the sum does not reach the stored balance.
    doc(may6, true, 0.1);
    doc(may6, true, 0.2);
    build();
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 1").toDouble(), 70.0);
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 2").toDouble(), 0.3);
    InsertOpeningBalance(folder.db(), 50);
    // The state is 50 + 70 + 0.3 = 120.3.
    EXPECT_EQ(CashState(folder.db()), 120.3);
    EXPECT_EQ(CashStateText(120.3), u"  Stan kasy:    120,30 zł"_s);
    // Both parts are trimmed, then the joined name is cut to 30 characters. "Anna
    // Kowalska-Wiśniewska-Długo" is exactly 30.
    EXPECT_EQ(CashReportAuthor(u"  Anna "_s, u" Kowalska-Wiśniewska-Długonazwisko "_s),
              u"Anna Kowalska-Wiśniewska-Długo"_s);
}

TEST_F(CashReportsTest, FailureDuringTheBuildLeavesNothingAssigned)
{
    doc(may5, true, 100);
    doc(may6, true, 50);
    const int third = doc(may6, false, 20);
    // The build goes by date and then number, so the third document is updated last. The abort
    // comes after the first two have already been assigned.
    exec(u"create temp trigger fail_third before update on Kasa when new.Numer = %1"
         " begin select raise(abort, 'forced'); end"_s.arg(third));
    // The error reaches the caller. Every assignment and report row written before it is undone,
    // and no transaction stays open.
    EXPECT_THROW(build(), db::DbError);
    EXPECT_FALSE(folder.db().inTransaction());
    EXPECT_EQ(value("select count(*) from Kasa where RaportNo <> -1 or RaportPozNo <> -1").toInt(), 0);
    EXPECT_EQ(value("select count(*) from RaportKasowy").toInt(), 0);
}

TEST_F(CashReportsTest, BooksStayBalancedThroughSavesDeletionsAndBuilds)
{
    // A fixed seed makes every run follow the same 200 steps.
    QRandomGenerator rng(2026);
    QDate day(2026, 1, 2);
    QList<int> open;
    for (int step = 0; step < 200; ++step) {
        // Values 0 to 5 add a document, 6 and 7 delete an unbuilt one, and the rest build. With
        // nothing unbuilt, 6 and 7 fall through to a build.
        const int action = rng.bounded(10);
        if (action < 6) {
            // A new document is never dated before the last report's day.
            if (rng.bounded(3) == 0)
                day = day.addDays(1);
            // Amounts run from 0.01 to 999.99 in whole grosze.
            open << doc(day, rng.bounded(2) == 0, rng.bounded(1, 100000) / 100.0);
        } else if (action < 8 && !open.isEmpty()) {
            // Only documents not yet in a report are deleted. The list is emptied after every
            // build.
            const int numer = open.takeAt(rng.bounded(open.size()));
            exec("delete from KasaSpec where Numer = :n", {{"n", numer}});
            exec("delete from Kasa where Numer = :n", {{"n", numer}});
        } else {
            build();
            open.clear();
        }
    }
    build();
    // RaportNo <= 0 catches both unassigned documents (-1) and any document pointing at the
    // opening balance (0).
    EXPECT_EQ(value("select count(*) from Kasa where RaportNo <= 0").toInt(), 0);
    // Each balance is its receipts minus its payments.
    EXPECT_EQ(value("select count(*) from RaportKasowy R where RaportNo > 0 and round(Suma, 2) <> round(coalesce("
                    "(select sum(case when KP = 'T' then Kwota else -Kwota end) from Kasa where RaportNo = R.RaportNo),"
                    " 0), 2)")
                  .toInt(),
              0);
    // Positions 1..k without gaps or repeats.
    EXPECT_EQ(value("select count(*) from (select RaportNo, count(*) n, count(distinct RaportPozNo) d,"
                    " min(RaportPozNo) lo, max(RaportPozNo) hi from Kasa group by RaportNo)"
                    " where n <> d or lo <> 1 or hi <> n")
                  .toInt(),
              0);
    // One report per day, numbers in day order, each document in its day's report.
    EXPECT_EQ(value("select count(*) from RaportKasowy A, RaportKasowy B where A.RaportNo < B.RaportNo"
                    " and A.Data >= B.Data")
                  .toInt(),
              0);
    // Each document sits in the report whose day is its own issue date.
    EXPECT_EQ(value("select count(*) from Kasa K join RaportKasowy R on R.RaportNo = K.RaportNo"
                    " where R.Data <> K.DataWystawienia")
                  .toInt(),
              0);
    EXPECT_GT(value("select count(*) from RaportKasowy").toInt(), 10);
}

TEST_F(CashReportsTest, OpeningBalanceIsReplacedWholeOrNotAtAll)
{
    EXPECT_FALSE(OpeningBalanceExists(folder.db()));
    InsertOpeningBalance(folder.db(), 50);
    EXPECT_TRUE(OpeningBalanceExists(folder.db()));
    // The opening balance is report 0, dated 1899-12-30, with no author.
    EXPECT_EQ(rows("select RaportNo, Data, Sporzadzil is null, Suma from RaportKasowy"),
              QStringList({"0|1899-12-30|1|50"}));
    try {
        InsertOpeningBalance(folder.db(), 60);
        ADD_FAILURE() << "a second opening balance was stored";
    } catch (const db::DbError& e) {
        // The second insert is refused by a database constraint, not by a check in code.
        EXPECT_TRUE(e.isConstraint());
    }
    ReplaceOpeningBalance(folder.db(), 75.5);
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 0").toDouble(), 75.5);

    exec("create temp trigger fail_insert before insert on RaportKasowy begin select raise(abort, 'forced'); end");
    // The forced failure comes while the new row is inserted. The old balance of 75.5 survives, so
    // the replacement happens whole or not at all.
    EXPECT_THROW(ReplaceOpeningBalance(folder.db(), 99), db::DbError);
    EXPECT_EQ(value("select Suma from RaportKasowy where RaportNo = 0").toDouble(), 75.5);
}

TEST(CashAmountText, ReadsAmountsWithPointOrComma)
{
    // Spaces group thousands, a point or a comma separates the fraction, and a leading separator
    // is allowed. More than one separator or any letter is refused.
    const struct { const char* text; bool ok; double amount; } cases[] = {
        {"12,50", true, 12.5}, {"12.50", true, 12.5}, {" 1 234,5 ", true, 1234.5}, {"-7", true, -7},
        {",5", true, 0.5}, {"abc", false, 0}, {"12a", false, 0}, {"1,2,3", false, 0}, {"-", false, 0}};
    for (const auto& c : cases) {
        double amount = -999;
        // An empty message means the text was read.
        EXPECT_EQ(ReadCashAmount(QString::fromUtf8(c.text), amount).isEmpty(), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(amount, c.amount) << c.text;
        else
            EXPECT_EQ(amount, -999) << c.text << ": a refused text changes nothing";
    }
}

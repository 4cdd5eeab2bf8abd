// The cash desk's list conditions, marks, deletion and lock without a window.
#include "tests/payments/cashdesk/KasaFixture.h"
#include "tests/payments/cashdesk/OtherProgramLock.h"

#include "payments/cashdesk/CashDesk.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/KasaList.h"

#include "support/NamedCase.h"

#include <QDir>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

class CashDeskLogicTest : public KasaTest
{
protected:
    // Documents with the given keys, the odd ones for NOWAK, the even for HURT.
    void docs(std::initializer_list<int> numbers, const QDate& day = QDate(2026, 3, 10), double kwota = 12.5)
    {
        // Odd keys go to the buyer and even ones to the supplier: 1 and 3 to the buyer, 2 to the
        // supplier. RaportNo and RaportPozNo of -1 leave the document outside any report.
        for (int n : numbers)
            exec("insert into Kasa (Numer, DataWystawienia, KP, NumerStr, Kwota, KontrahentNo, RaportNo, RaportPozNo)"
                 " values (:n, :d, 'T', :s, :k, :c, -1, -1)",
                 {{"n", n}, {"d", day}, {"s", u"KP %1/2026"_s.arg(n)}, {"k", kwota}, {"c", n % 2 ? buyer : supplier}});
    }
    // Runs the list's own statement with its order clause and the conditions applied, and returns
    // each row's Numer as text in list order, so expected lists are written as QStringList.
    static QStringList listed(const KasaConditions& c)
    {
        db::Query q;
        q.setSql(KasaListSql());
        q.add(u"order by "_s + QLatin1String(kKasaListOrder));
        ApplyKasaConditions(q, c);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.asString("Numer");
        return out;
    }
    static KasaConditions filter(const QString& symbol, double kwota = 0, int strona = 0)
    {
        KasaFilter f;
        f.symbol = symbol;
        f.kwota = kwota;
        f.strona = strona;
        // Filter range with an empty chosen day and the fixture's day; only symbol, amount and
        // side are set, so the filter's dates stay default.
        return KasaListConditions(KasaRange::Filter, {}, QDate(2026, 3, 10), f);
    }
    // Marks belong to an operator number, and these tests act as operator 1.
    static QList<int> marks() { return MarkedKasaNumbers(db::Database::main(), 1); }
};

} // namespace

// January's previous month crosses into December of the year before, and 31 March of the leap year
// 2024 gives 29 February as the last day.
TEST(KasaRanges, PreviousMonthOfJanuaryIsDecember)
{
    QDate first, last;
    PreviousMonth(QDate(2026, 1, 15), first, last);
    EXPECT_EQ(first, QDate(2025, 12, 1));
    EXPECT_EQ(last, QDate(2025, 12, 31));
    PreviousMonth(QDate(2024, 3, 31), first, last);
    EXPECT_EQ(last, QDate(2024, 2, 29));
    // The range reaches the statement as the DateStart and DateEnd parameters, and the All range
    // adds no macros.
    const KasaConditions c = KasaListConditions(KasaRange::PreviousMonth, {}, QDate(2026, 1, 15), {});
    EXPECT_EQ(c.params.value("DateStart").toDate(), QDate(2025, 12, 1));
    EXPECT_EQ(c.params.value("DateEnd").toDate(), QDate(2025, 12, 31));
    EXPECT_TRUE(KasaListConditions(KasaRange::All, {}, QDate(2026, 1, 15), {}).macros.isEmpty());
}

TEST_F(CashDeskLogicTest, ListShowsCalculatedColumnsAndFollowsTheRange)
{
    docs({1, 2});
    docs({3}, QDate(2026, 2, 27));
    // Numer 2 becomes the other kind, so its amount shows in MA and leaves WN null.
    exec("update Kasa set KP = 'F' where Numer = 2");
    // Numer 1 is tied to report 4 at position 2, so its report columns show numbers while Numer
    // 2's stay empty.
    exec("update Kasa set RaportNo = 4, RaportPozNo = 2 where Numer = 1");
    db::Query q;
    q.setSql(KasaListSql());
    q.add(u"order by "_s + QLatin1String(kKasaListOrder));
    // The current month of 10 March takes Numer 1 and 2 but not 3, which is dated 27 February.
    ApplyKasaConditions(q, KasaListConditions(KasaRange::CurrentMonth, {}, QDate(2026, 3, 10), {}));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.asString("Symbol"), "NOWAK");
    EXPECT_EQ(q.value("WN").toDouble(), 12.5);
    EXPECT_TRUE(q.isNull("MA"));
    EXPECT_EQ(q.asString("RaportKasowy"), "4");
    EXPECT_EQ(q.asString("RaportPozycja"), "2");
    q.next();
    EXPECT_TRUE(q.isNull("WN"));
    EXPECT_EQ(q.asString("RaportKasowy"), "");
    // Numer 3 is found both through the previous month of 10 March and through the chosen day 27
    // February.
    EXPECT_EQ(listed(KasaListConditions(KasaRange::PreviousMonth, {}, QDate(2026, 3, 10), {})), QStringList{"3"});
    EXPECT_EQ(listed(KasaListConditions(KasaRange::ChosenDay, QDate(2026, 2, 27), QDate(2026, 3, 10), {})),
              QStringList{"3"});
}

TEST_F(CashDeskLogicTest, FilterMasksAndAmountsAreBoundValues)
{
    docs({1, 2, 3});
    // The stored amount is the database's sum of 0.1 and 0.2, and the case with 0.3 expects it
    // found, so the amount filter must not rely on exact binary equality.
    exec("update Kasa set Kwota = 0.1 + 0.2 where Numer = 3");
    // * and ? work as wildcards (NO* takes 1 and 3, H?RT takes HURT), and the quoted text with "or
    // 1=1" matches nothing because the mask is bound as a value. Every document was inserted with
    // KP 'T', so side 1 keeps all three and side 2 none.
    const struct { QString symbol; double kwota; int strona; QStringList expected; } cases[] = {
        {u"NO*"_s, 0, 0, {"1", "3"}},
        {u"H?RT"_s, 0, 0, {"2"}},
        {u"AB*"_s, 0, 0, {}},
        {u"A\" or 1=1 --"_s, 0, 0, {}},
        {u"*"_s, 0.3, 0, {"3"}},
        {u"*"_s, 0, 2, {}},
        {u"*"_s, 0, 1, {"1", "2", "3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(filter(c.symbol, c.kwota, c.strona)), c.expected) << c.symbol.toStdString() << " " << c.kwota;
    // All three rows are still there, so no mask ran as statement text.
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 3);
}

TEST_F(CashDeskLogicTest, MarksToggleInvertAndComeOutInNumericOrder)
{
    docs({9, 10, 11, 12});
    // Toggled in the order 11, 10, 9, the marks still come back as 9, 10, 11.
    ToggleKasaMark(folder.db(), 1, 11);
    ToggleKasaMark(folder.db(), 1, 10);
    ToggleKasaMark(folder.db(), 1, 9);
    EXPECT_EQ(marks(), QList<int>({9, 10, 11}));
    ToggleKasaMark(folder.db(), 1, 10);
    EXPECT_EQ(marks(), QList<int>({9, 11}));

    // Another operator's marks are not touched by this operator's commands.
    ToggleKasaMark(folder.db(), 2, 12);
    const KasaConditions all = KasaListConditions(KasaRange::All, {}, QDate(2026, 3, 10), {});
    // Inverting for operator 1 over all four unmarks 9 and 11 and marks 10 and 12; operator 2's
    // mark on 12 is a separate row.
    InvertListed(folder.db(), 1, all);
    EXPECT_EQ(marks(), QList<int>({10, 12}));
    MarkAllListed(folder.db(), 1, all);
    EXPECT_EQ(marks(), QList<int>({9, 10, 11, 12}));
    InvertListed(folder.db(), 1, all);
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_EQ(MarkedKasaNumbers(folder.db(), 2), QList<int>({12}));

    // Only the listed documents are inverted.
    InvertListed(folder.db(), 1, filter(u"HURT"_s));
    // From no marks, inverting only HURT's documents, the even keys, marks 10 and 12.
    EXPECT_EQ(marks(), QList<int>({10, 12}));
    // ClearKasaMarks takes no operator, and the table is empty afterwards, operator 2's mark
    // included.
    ClearKasaMarks(folder.db());
    EXPECT_EQ(value("select count(*) from KasaZnacz").toInt(), 0);
}

TEST_F(CashDeskLogicTest, DeletionTakesLinesAndMarksButNeverAReportedDocument)
{
    docs({1, 2});
    exec("insert into KasaSpec (Numer, PozycjaNo, Opis, Kwota) values (1, 1, 'a', 12.5), (2, 1, 'b', 12.5)");
    ToggleKasaMark(folder.db(), 1, 1);
    exec("update Kasa set RaportNo = 1, RaportPozNo = 1 where Numer = 2");
    // Numer 2 is tied to report 1, so deletion refuses it and returns false; deleting Numer 1 also
    // takes its KasaSpec line and its mark.
    EXPECT_FALSE(DeleteKasaDocument(folder.db(), 2));
    EXPECT_TRUE(DeleteKasaDocument(folder.db(), 1));
    EXPECT_EQ(rows("select Numer from Kasa"), QStringList{"2"});
    EXPECT_EQ(rows("select Numer from KasaSpec"), QStringList{"2"});
    EXPECT_EQ(value("select count(*) from KasaZnacz").toInt(), 0);
    EXPECT_EQ(KasaReportOf(folder.db(), 2), 1);
    // The deleted Numer 1 gives -1, the same as a document without a report.
    EXPECT_EQ(KasaReportOf(folder.db(), 1), -1);
}

TEST_F(CashDeskLogicTest, LockHeldByAnotherProcessUntilItIsKilled)
{
    // The lock is taken in a forked child, so it is held by another process, not by another object
    // in this one.
    OtherProgramLock other(folder.path());
    ASSERT_TRUE(other.acquired());
    {
        CashDeskLock lock;
        EXPECT_EQ(lock.acquire(folder.path()), CashDeskLock::Result::Busy);
        // A busy lock leaves the failure message empty; the message is set only when the lock
        // cannot be made.
        EXPECT_EQ(lock.failureMessage(), QString());
    }
    // The child dies without releasing, so the lock is freed by the process ending, not by a
    // release.
    other.kill();
    CashDeskLock lock;
    EXPECT_EQ(lock.acquire(folder.path()), CashDeskLock::Result::Acquired);
    EXPECT_TRUE(QFile::exists(CashDeskLock::fileName(folder.path())));
    lock.release();
    // The lock file stays after release, so its existence alone does not mean the desk is open.
    EXPECT_TRUE(QFile::exists(CashDeskLock::fileName(folder.path())));
}

TEST_F(CashDeskLogicTest, ALockFileThatCannotBeMadeIsNamedInTheFailure)
{
    // A folder where the lock file should be.
    const QString path = CashDeskLock::fileName(folder.path());
    // A directory at the lock file's path makes acquire return Failed rather than Busy.
    ASSERT_TRUE(QDir().mkdir(path));
    CashDeskLock lock;
    EXPECT_EQ(lock.acquire(folder.path()), CashDeskLock::Result::Failed);
    // The message joins the text, the path and the reason with \r.
    EXPECT_EQ(lock.failureMessage(),
              u"Nie można utworzyć pliku blokady kasy\r%1\rW tym miejscu jest folder o tej nazwie."_s.arg(path));
    EXPECT_FALSE(lock.held());
    ASSERT_TRUE(QDir().rmdir(path));

    // A folder without write permission (root writes anyway).
    if (geteuid() != 0) {
        const QString locked = QDir(folder.path()).filePath(u"tylko-odczyt"_s);
        ASSERT_TRUE(QDir().mkdir(locked));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(lock.acquire(locked), CashDeskLock::Result::Failed);
        EXPECT_TRUE(lock.failureMessage().endsWith(u"Brak uprawnień do zapisu w tym miejscu."_s));
        // Write permission comes back so the temporary folder can be removed.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The same object acquires after two failures, so a failure leaves it reusable.
    EXPECT_EQ(lock.acquire(folder.path()), CashDeskLock::Result::Acquired);
}

namespace {

// One row of the amount table: amount is checked only when refusal is null, and otherwise refusal
// is the expected message.
struct AmountCase
{
    const char* name;
    QString text;
    double amount;          // when read
    const char* refusal;    // else
};
NAMED_CASE_PRINTS_ITS_NAME(AmountCase)

class CashAmountLimits : public ::testing::TestWithParam<AmountCase> {};

const QString notANumber = u"Podana wartość nie jest liczbą."_s;

} // namespace

TEST_P(CashAmountLimits, IsFiniteInRangeAndToTheGrosz)
{
    const AmountCase& c = GetParam();
    // -12345 is a sentinel that a refused text must leave untouched.
    double amount = -12345;
    const QString refusal = ReadCashAmount(c.text, amount);
    if (c.refusal) {
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(amount, -12345) << "nothing is read";
    } else {
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(amount, c.amount);
        // -0 and -0,004 both read as zero, and that zero must not carry a minus sign.
        EXPECT_FALSE(std::signbit(amount) && amount == 0) << "no minus zero";
    }
}

// 0,005 rounds up to 0.01 and -0,004 to zero; 999999999,995 rounds to a milliard and is then
// refused, so the range is checked after rounding. A space groups digits, a point works as the
// decimal mark, and an empty text reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CashAmountLimits,
    ::testing::Values(
        AmountCase{"310 digits", QString(310, u'9'), 0, "Podana wartość nie jest liczbą."},
        AmountCase{"exponent", u"1e400"_s, 0, "Podana wartość nie jest liczbą."},
        AmountCase{"NaN", u"NaN"_s, 0, "Podana wartość nie jest liczbą."},
        AmountCase{"inf", u"inf"_s, 0, "Podana wartość nie jest liczbą."},
        AmountCase{"two commas", u"1,2,3"_s, 0, "Podana wartość nie jest liczbą."},
        AmountCase{"half a grosz rounds up", u"0,005"_s, 0.01, nullptr},
        AmountCase{"below half a grosz", u"-0,004"_s, 0, nullptr},
        AmountCase{"minus zero", u"-0"_s, 0, nullptr},
        AmountCase{"point and grouping", u"1 234.5"_s, 1234.5, nullptr},
        AmountCase{"empty", u""_s, 0, nullptr},
        AmountCase{"largest", u"-999 999 999,99"_s, -999999999.99, nullptr},
        AmountCase{"rounds over the limit", u"999999999,995"_s, 0,
                   "Kwota musi się mieścić w przedziale od -999\u00a0999\u00a0999,99 do 999\u00a0999\u00a0999,99."},
        AmountCase{"a milliard", u"1000000000"_s, 0,
                   "Kwota musi się mieścić w przedziale od -999\u00a0999\u00a0999,99 do 999\u00a0999\u00a0999,99."}),
    CaseTestName<AmountCase>);

// CheckCashAmount refuses both infinities and NaN with the same message as unreadable text and
// leaves the output at 7.
TEST(CashAmountValue, NonFiniteValuesAreRefused)
{
    double amount = 7;
    for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(CheckCashAmount(v, amount), notANumber) << v;
    EXPECT_EQ(amount, 7);
}

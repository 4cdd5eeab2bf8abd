// The cash document: its lines, loading and saving with its number, and the
// one-transaction save that leaves nothing behind when it fails.
#include "tests/payments/cashdesk/KasaFixture.h"

#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "platform/db/Database.h"

#include <QString>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

// Each document kind (a KP receipt or a KW payment) is saved once into an empty series. The case
// table pairs the kind with the number column it fills, and expects the other kind's column to
// stay an empty string.
TEST_F(KasaTest, NewDocumentOfEachKindIsNumberedByItsSeriesAndReadsBack)
{
    struct Case { bool isKP; const char* numerKP; const char* numerKW; const char* numerStr; };
    const Case cases[] = {{true, "1", "", "KP 1/2026"}, {false, "", "1", "KW 1/2026"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numerStr);
        // A fresh object per case, so nothing from the previous kind carries over into this save.
        TKasaDok dok;
        fill(dok, c.isKP, c.isKP ? buyer : supplier,
             {line({u"Zapłata za towar"_s, u"część druga"_s}, 100.1), line({u"Opłata"_s}, 0.2)});
        SaveKasaDokInTransaction(dok);
        EXPECT_FALSE(dok.IsNew);
        EXPECT_EQ(dok.NumerStr, QString::fromUtf8(c.numerStr));
        // Only the counter of the document's own series is checked; after the first save into an
        // empty series it is 1.
        EXPECT_EQ(c.isKP ? dok.CounterKP : dok.CounterKW, 1);
        EXPECT_EQ(value("select NumerKP from Kasa where Numer = :n", {{"n", dok.Numer}}).toString(), c.numerKP);
        EXPECT_EQ(value("select NumerKW from Kasa where Numer = :n", {{"n", dok.Numer}}).toString(), c.numerKW);
        // The stored sum is the rounded total, so that reports add up to the grosz.
        EXPECT_EQ(value("select Kwota from Kasa where Numer = :n", {{"n", dok.Numer}}).toDouble(), 100.3);
        // Lines are stored with PozycjaNo counted from 1 in list order, and each amount is stored
        // as given.
        EXPECT_EQ(rows(u"select PozycjaNo, Opis, Kwota from KasaSpec where Numer = %1"_s.arg(dok.Numer)),
                  QStringList({u"1|Zapłata za towar\nczęść druga|100.1"_s, u"2|Opłata|0.2"_s}));

        // Given only the key, Load must fill every other field from the stored row and its lines.
        TKasaDok back;
        back.Numer = dok.Numer;
        back.Load();
        EXPECT_FALSE(back.IsNew);
        EXPECT_EQ(back.IsKP, c.isKP);
        EXPECT_EQ(back.NumerStr, dok.NumerStr);
        EXPECT_EQ(back.NumerKP, QString::fromUtf8(c.numerKP));
        EXPECT_EQ(back.KontrahentNo, c.isKP ? buyer : supplier);
        EXPECT_EQ(back.DataWystawienia, QDate(2026, 3, 10));
        EXPECT_EQ(back.Sporzadzil, u"Anna Kasjer"_s);
        // Both report fields read back as -1, which marks a document that no cash report has taken
        // yet.
        EXPECT_EQ(back.RaportNo, -1);
        EXPECT_EQ(back.RaportPozNo, -1);
        ASSERT_EQ(back.LineCount(), 2);
        EXPECT_EQ(back.GetLine(0).Opis, QStringList({u"Zapłata za towar"_s, u"część druga"_s}));
        // Total sums the loaded line amounts, 100.1 + 0.2, which in doubles need not equal 100.3
        // exactly, hence the ULP-tolerant comparison.
        EXPECT_DOUBLE_EQ(back.Total(), 100.3);
    }
}

// A document with no lines is still saved. Its header row gets Kwota 0 and no KasaSpec row is
// written.
TEST_F(KasaTest, DocumentWithoutLinesSavesAZeroSum)
{
    TKasaDok dok;
    fill(dok, true, buyer, {});
    EXPECT_EQ(dok.Total(), 0.0);
    SaveKasaDokInTransaction(dok);
    EXPECT_EQ(value("select Kwota from Kasa").toDouble(), 0.0);
    EXPECT_EQ(value("select count(*) from KasaSpec").toInt(), 0);
}

TEST_F(KasaTest, FailedSavesLeaveTablesCountersAndTheDocumentAsTheyWere)
{
    // One good document first, so that counters exist to be kept.
    TKasaDok first;
    fill(first, true, buyer, {line({u"a"_s}, 1)});
    SaveKasaDokInTransaction(first);
    // A snapshot of all tables, including the LastNumbers counters, that every failed save below
    // must leave unchanged.
    const QStringList before = dump();

    // Each case breaks the save at a different point: no customer, a number drawn from an
    // undefined series, or the database refusing the first line after the header was inserted.
    // prepare breaks it and undo mends the database side.
    struct Case { const char* what; std::function<void(TKasaDok&)> prepare; std::function<void()> undo; const char* message; };
    const Case cases[] = {
        {"no customer", [](TKasaDok& d) { d.KontrahentNo = -1; }, [] {}, nullptr},
        {"undefined series", [this](TKasaDok&) { settings->DomCiagKP = -1; }, [] {},
         "Odwołanie do niezdefiniowanego ciągu numeracji."},
        {"a line refused after the header",
         [](TKasaDok&) { exec("create trigger fail before insert on KasaSpec begin select raise(abort, 'x'); end"); },
         [] { exec("drop trigger fail"); }, nullptr},
    };
    const int kpSeries = settings->DomCiagKP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKasaDok dok;
        fill(dok, true, buyer, {line({u"b"_s}, 2), line({u"c"_s}, 3)});
        // The key and counter get non-default values, so the checks after a failure can tell that
        // the object's own fields were left as they were, not only the tables.
        dok.Numer = 77;
        dok.CounterKP = 5;
        c.prepare(dok);
        bool failed = false;
        try {
            SaveKasaDokInTransaction(dok);
        } catch (const DocumentError& e) {
            failed = true;
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        } catch (const db::DbError&) {
            failed = true;
            EXPECT_EQ(c.message, nullptr);
        }
        // Any other exception type propagates and fails the test instead of setting failed.
        EXPECT_TRUE(failed);
        // Equal to the snapshot: for the trigger case this means the header row already inserted
        // was rolled back with the refused line, and no number was drawn.
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(dok.IsNew);
        EXPECT_EQ(dok.Numer, 77);
        EXPECT_EQ(dok.NumerStr, QString());
        EXPECT_EQ(dok.NumerKP, QString());
        EXPECT_EQ(dok.CounterKP, 5);
        EXPECT_EQ(dok.LineCount(), 2);
        c.undo();
        // Restored after every case, not only the one that broke the series.
        settings->DomCiagKP = kpSeries;
        // Only the first case cleared the customer; the others keep the buyer.
        if (dok.KontrahentNo < 0)
            dok.KontrahentNo = buyer;
        // Once the cause is mended the same document takes the next number.
        SaveKasaDokInTransaction(dok);
        // Number 2, not 3: with the first document holding 1, the failed attempt consumed no
        // number.
        EXPECT_EQ(dok.NumerStr, u"KP 2/2026"_s);
        // Removing the second document and resetting the KP counters to 1 (the state after the
        // single good save) returns the tables to the snapshot. ASSERT stops the loop if they do
        // not match, so later cases are not run from a wrong start.
        exec("delete from KasaSpec where Numer = :n", {{"n", dok.Numer}});
        exec("delete from Kasa where Numer = :n", {{"n", dok.Numer}});
        exec("update LastNumbers set NbrTotal = 1, NbrYear = 1 where NumerStylNo = :s", {{"s", kpSeries}});
        ASSERT_EQ(dump(), before);
    }
}

TEST_F(KasaTest, ResavingRenumbersTheLinesAndKeepsTheNumber)
{
    TKasaDok dok;
    // A KW document with three lines. A loaded copy drops the middle one and is then saved twice.
    fill(dok, false, supplier, {line({u"pierwsza"_s}, 1), line({u"druga"_s}, 2), line({u"trzecia"_s}, 3)});
    SaveKasaDokInTransaction(dok);
    const QStringList counters = rows("select * from LastNumbers");

    TKasaDok loaded;
    loaded.Numer = dok.Numer;
    loaded.Load();
    // The index is zero-based, so this removes "druga".
    loaded.DeleteLine(1);
    SaveKasaDokInTransaction(loaded);
    // A second save of the same content must not duplicate lines or draw another number.
    SaveKasaDokInTransaction(loaded);

    // The two remaining lines are renumbered 1 and 2 with no gap left by the deleted one, and only
    // one set of rows exists under the key.
    EXPECT_EQ(rows("select Numer, PozycjaNo, Opis, Kwota from KasaSpec"),
              QStringList({u"%1|1|pierwsza|1"_s.arg(dok.Numer), u"%1|2|trzecia|3"_s.arg(dok.Numer)}));
    // Kwota 4 = 1 + 3 after the deletion. NumerKW stays 1 and NumerStylNo is the KW series from
    // the settings.
    EXPECT_EQ(rows("select Numer, NumerStr, NumerKW, NumerStylNo, Kwota from Kasa"),
              QStringList({u"%1|KW 1/2026|1|%2|4"_s.arg(dok.Numer).arg(settings->DomCiagKW)}));
    // Saving a document that is not new leaves every counter as it was.
    EXPECT_EQ(rows("select * from LastNumbers"), counters);
}

TEST_F(KasaTest, ResavingNeverTouchesTheReportFieldsAndIsRefusedOnceInAReport)
{
    TKasaDok dok;
    fill(dok, true, buyer, {line({u"a"_s}, 10)});
    SaveKasaDokInTransaction(dok);

    // Stale report fields in memory are not written over what the reports keep.
    dok.RaportNo = 7;
    dok.RaportPozNo = 3;
    SaveKasaDokInTransaction(dok);
    EXPECT_EQ(rows("select RaportNo, RaportPozNo from Kasa"), QStringList({u"-1|-1"_s}));

    // A cash report took the document meanwhile.
    exec("update Kasa set RaportNo = 12, RaportPozNo = 4");
    // A changed amount, so the refused save would have had something to write.
    dok.GetLine(0).Kwota = 99;
    const QStringList before = dump();
    try {
        SaveKasaDokInTransaction(dok);
        ADD_FAILURE() << "saved a document that is in a cash report";
    } catch (const KasaSaveRefused& e) {
        EXPECT_EQ(e.message(), u"Dokument jest powiązany z raportem kasowym nr 12"_s);
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(KasaTest, NoSaveIsDatedBeforeALaterCashReport)
{
    // A report on a later day than the document's issue date: a new document dated before it is
    // refused.
    addReport(1, QDate(2026, 3, 12));
    TKasaDok dok;
    fill(dok, true, buyer, {line({u"a"_s}, 10)});
    // The refusal comes before numbering: IsNew stays true and no header row exists.
    EXPECT_THROW(SaveKasaDokInTransaction(dok), KasaSaveRefused);
    EXPECT_TRUE(dok.IsNew);
    EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);

    dok.DataWystawienia = QDate(2026, 3, 12);   // the report's own day
    SaveKasaDokInTransaction(dok);
    // Still number 1, so the refused attempt drew nothing.
    EXPECT_EQ(dok.NumerStr, u"KP 1/2026"_s);

    // A correction moved back before the report is refused as well.
    dok.DataWystawienia = QDate(2026, 3, 11);
    EXPECT_THROW(SaveKasaDokInTransaction(dok), KasaSaveRefused);
    // The refused correction leaves the stored issue date as it was saved before.
    EXPECT_EQ(value("select DataWystawienia from Kasa").toString(), u"2026-03-12"_s);
}

TEST_F(KasaTest, BadLineIndexesAreRefusedAndChangeNothing)
{
    TKasaDok dok;
    dok.AddLine(line({u"a"_s}, 1));
    dok.AddLine(line({u"b"_s}, 2));
    // With two lines the valid indexes are 0 and 1, so -1 and 2 fall just outside on each side.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        try {
            dok.GetLine(index);
            ADD_FAILURE() << "GetLine accepted the index";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.message(), u"SpecIndex out of range."_s);
        }
        EXPECT_THROW(dok.DeleteLine(index), DocumentError);
    }
    EXPECT_EQ(dok.LineCount(), 2);
    // Total 3 = 1 + 2: neither refused delete removed a line.
    EXPECT_EQ(dok.Total(), 3.0);
}

TEST_F(KasaTest, AddedLinesAreCopiesAndClearKeepsTheKey)
{
    TKasaDok dok;
    TKasaSpec mine = line({u"a"_s}, 1);
    // AddLine keeps its own copy, so the changes to mine below do not reach the document.
    dok.AddLine(mine);
    mine.Kwota = 5;
    mine.Opis << u"b"_s;
    EXPECT_EQ(dok.GetLine(0).Kwota, 1.0);
    EXPECT_EQ(dok.GetLine(0).Opis, QStringList({u"a"_s}));

    dok.Numer = 42;
    dok.NumerStr = u"KP 3/2026"_s;
    dok.IsNew = false;
    // Clear resets every shown field to its new-document state except the key Numer.
    dok.Clear();
    EXPECT_EQ(dok.Numer, 42);
    EXPECT_EQ(dok.NumerStr, QString());
    EXPECT_TRUE(dok.IsNew);
    EXPECT_EQ(dok.LineCount(), 0);
    EXPECT_EQ(dok.KontrahentNo, -1);
    EXPECT_EQ(dok.Currency, u"zł"_s);
}

TEST_F(KasaTest, LoadingAKeyNotStoredIsAnError)
{
    TKasaDok dok;
    dok.Numer = 404;
    try {
        // No row has key 404, so Load throws a DocumentError whose message names the key, and the
        // document stays new.
        dok.Load();
        ADD_FAILURE() << "loaded a document that does not exist";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.message(), u"Nie ma dokumentu kasowego o kluczu 404."_s);
    }
    EXPECT_TRUE(dok.IsNew);
}

TEST_F(KasaTest, ProvisionalNumberComparesStoredNumbersAsNumbers)
{
    // With no KP rows the provisional KP number is 1.
    EXPECT_EQ(ProvisionalKasaNumber(folder.db(), true), 1);
    for (const char* nr : {"9", "10", "2"})
        exec("insert into Kasa (Numer, KP, NumerKP, NumerKW, KontrahentNo, Kwota) values "
             "((select coalesce(max(Numer), 0) + 1 from Kasa), 'T', :nr, '', :k, 0)",
             {{"nr", QString::fromLatin1(nr)}, {"k", buyer}});
    // The stored numbers are text. Compared as numbers the largest is 10, giving 11; compared as
    // text "9" would be the largest, giving 10.
    EXPECT_EQ(ProvisionalKasaNumber(folder.db(), true), 11);
    // The KW number ignores the KP rows, whose NumerKW is empty, so it is still 1.
    EXPECT_EQ(ProvisionalKasaNumber(folder.db(), false), 1);
}

TEST_F(KasaTest, AmountsAreStoredToTheGroszAndWhatThePrintoutCannotShowIsRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QString range = CashAmountRangeMessage();
    const QString notANumber = u"Podana wartość nie jest liczbą."_s;
    struct Case { const char* what; QList<double> amounts; QString refusal; QStringList stored; };
    // An infinite or NaN amount is refused as not a number, prefixed with its line's position.
    // 1e300 is beyond the printable range. Two lines of 600000000 are each accepted, but their sum
    // of 1.2e9 is refused under "Suma dokumentu". The last case rounds 0.005 up to 0.01, stores
    // -0.0 as "0" and 1.004 as 1, for a total of 1.01.
    const Case cases[] = {
        {"infinity", {1, inf}, u"Pozycja 2: "_s + notANumber, {}},
        {"NaN", {std::numeric_limits<double>::quiet_NaN()}, u"Pozycja 1: "_s + notANumber, {}},
        {"beyond the printout", {1e300}, u"Pozycja 1: "_s + range, {}},
        {"a total beyond it", {600000000, 600000000}, u"Suma dokumentu: "_s + range, {}},
        {"half a grosz and minus zero", {0.005, -0.0, 1.004}, QString(), {"0.01", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tables are emptied per case, so the counts and rows below see only this case's
        // document.
        exec("delete from KasaSpec");
        exec("delete from Kasa");
        TKasaDok dok;
        QList<TKasaSpec> lines;
        for (double a : c.amounts)
            lines << line({u"Pozycja"_s}, a);
        fill(dok, true, buyer, lines);
        if (!c.refusal.isEmpty()) {
            try {
                SaveKasaDokInTransaction(dok);
                ADD_FAILURE() << "saved";
            } catch (const KasaSaveRefused& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            EXPECT_TRUE(dok.IsNew);
            EXPECT_EQ(value("select count(*) from Kasa").toInt(), 0);
            // A refused case stops here; only the accepted case reaches the save below.
            continue;
        }
        SaveKasaDokInTransaction(dok);
        EXPECT_EQ(rows("select Kwota from KasaSpec order by PozycjaNo"), c.stored);
        EXPECT_EQ(rows("select Kwota from Kasa"), QStringList{"1.01"});
    }
}

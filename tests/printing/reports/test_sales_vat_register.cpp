// The data of the VAT sales register and its page-total class.
#include "printing/reports/ReportTotal.h"
#include "printing/reports/SalesVatRegister.h"

#include "tests/printing/reports/SalesVatFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every test reads March 2024, and this date falls inside it.
const QDate kMarch(2024, 3, 10);

class SalesVatRegisterTest : public SalesVatFixture
{
protected:
    // Reads March 2024, limited to the given series. An empty list means no series filter.
    SalesVatRegister read(const QList<int>& series = {})
    {
        SalesVatRegister r;
        r.Read(folder.db(), 2024, 3, series);
        return r;
    }
};

// ---- rate columns ----

struct RateCase
{
    const char* name;
    std::vector<const char*> rates;   // one line at 100,00 net per rate
    QStringList sorted;
    int columns;                      // C
    std::vector<std::pair<int, int>> netVat;   // per sorted rate: net column, VAT column (0: none)
};

// Makes failure messages show the case name instead of the struct's bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

// Taxed rates sort from the highest down (23, 8, 5,5, 5), followed by 0 and then zw. A taxed rate
// takes a net and a VAT column, while 0 and zw take only a net column. For example, 22 and 7 take
// two columns each and 0 and zw one each, which makes 6.
const RateCase kRateCases[] = {
    {"usual_rates", {"7", "zw", "22", "0"}, {"22", "7", "0", "zw"}, 6, {{1, 2}, {3, 4}, {5, 0}, {6, 0}}},
    {"zero_and_exempt", {"zw", "0"}, {"0", "zw"}, 2, {{1, 0}, {2, 0}}},
    {"exempt_alone", {"zw"}, {"zw"}, 1, {{1, 0}}},
    {"fractional_rate", {"5", "5,5", "8", "23"}, {"23", "8", "5,5", "5"}, 8, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
    {"eight_taxed_rates", {"1", "2", "3", "4", "5", "6", "7", "8"}, {"8", "7", "6", "5", "4", "3", "2", "1"}, 16, {}},
};

class RateColumns : public SalesVatRegisterTest, public ::testing::WithParamInterface<RateCase>
{
};

// A single document with one line per rate, so every rate in the case appears in the month.
TEST_P(RateColumns, SortAndNumberTheMonthsRates)
{
    const RateCase& c = GetParam();
    RegDoc d{kMarch, {}};
    for (const char* r : c.rates)
        d.lines.push_back({r, 100});
    addDoc(d);
    const SalesVatRegister r = read();
    EXPECT_EQ(r.Rates, c.sorted);
    // Column numbers are 1-based, and 0 from VatColumn means the rate has no VAT column.
    EXPECT_EQ(r.RateColumnCount(), c.columns);
    for (size_t k = 0; k < c.netVat.size(); ++k) {
        EXPECT_EQ(r.NetColumn(int(k)), c.netVat[k].first) << c.sorted[int(k)].toStdString();
        EXPECT_EQ(r.VatColumn(int(k)), c.netVat[k].second) << c.sorted[int(k)].toStdString();
    }
    // Every rate's net lands in its own column.
    ASSERT_EQ(r.Rows.size(), 1u);
    // Each rate's net of 100 must land in the column NetColumn gives for it, which makes the
    // numbering and the row layout agree.
    for (int k = 0; k < r.Rates.size(); ++k)
        EXPECT_DOUBLE_EQ(r.Rows[0].Amounts[size_t(r.NetColumn(k) - 1)], 100) << r.Rates[k].toStdString();
}

INSTANTIATE_TEST_SUITE_P(SalesVat, RateColumns, ::testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- amounts ----

TEST_F(SalesVatRegisterTest, RateAmountsAreTheDocumentsOwnVatSummary)
{
    // Three lines of 0,99 gross at 23%: the invoice shows 2,41 net and 0,56 VAT.
    addDoc({kMarch, {{"23", 0.99}, {"23", 0.99}, {"23", 0.99}}, false});
    const SalesVatRegister r = read();
    ASSERT_EQ(r.Rows.size(), 1u);
    // Four columns: 23% net, 23% VAT, gross and total VAT.
    const auto& a = r.Rows[0].Amounts;
    ASSERT_EQ(a.size(), 4u);
    // 2,97 gross / 1,23 = 2,4146, which rounds to 2,41 net, leaving 0,56 VAT.
    EXPECT_DOUBLE_EQ(a[0], 2.41);
    EXPECT_DOUBLE_EQ(a[1], 0.56);
    EXPECT_DOUBLE_EQ(a[2], 2.97);
    EXPECT_DOUBLE_EQ(a[3], 0.56);
}

TEST_F(SalesVatRegisterTest, EveryRowsVatIsTheSumOfItsRateVat)
{
    // Mixed rates, quantities and price kinds give amounts where the rounding can drift.
    addDoc({kMarch, {{"23", 0.99}, {"8", 13.37, 3}, {"5", 1.01, 7}, {"zw", 4}}, false});
    addDoc({kMarch, {{"23", 19.99, 1.5}, {"8", 0.33, 9}}, true});
    const SalesVatRegister r = read();
    ASSERT_EQ(r.Rows.size(), 2u);
    for (const SalesVatRow& row : r.Rows) {
        double vat = 0;
        // Only rates that have a VAT column add to the sum, so 0 and zw are left out.
        for (int k = 0; k < r.Rates.size(); ++k)
            if (const int c = r.VatColumn(k))
                vat += row.Amounts[size_t(c - 1)];
        // The total VAT column must equal the sum of the rate VAT columns, up to floating-point
        // error.
        EXPECT_NEAR(vat, row.Amounts[size_t(r.TotalVatColumn() - 1)], 1e-9) << row.NumerStr.toStdString();
    }
}

TEST_F(SalesVatRegisterTest, LinesNotSubjectToVatGetNoColumnButCountInGross)
{
    // The second line has 40,00 that is not subject to VAT, so no rate column is made for it.
    addDoc({kMarch, {{"23", 100}, {"23", 40, 1, false}}});
    const SalesVatRegister r = read();
    EXPECT_EQ(r.Rates, QStringList{QStringLiteral("23")});
    ASSERT_EQ(r.Rows.size(), 1u);
    // The gross and VAT columns keep the document's stored totals.
    const double gross = SqlHelpers::value(QStringLiteral("select TotalBrutto from FAKTURA")).toDouble();
    // Net and VAT cover only the 23% line, but the gross is the document's stored total, which
    // includes the 40,00.
    EXPECT_EQ(r.Rows[0].Amounts, (std::vector<double>{100, 23, gross, 23}));
}

TEST_F(SalesVatRegisterTest, CorrectionCountsByItsDifferenceFromTheCorrectedDocument)
{
    // February's invoice has the month's only 8% line; March's correction removes it.
    const int base = addDoc({QDate(2024, 2, 20), {{"23", 200}, {"8", 50}}});
    // A March correction of the February invoice that drops its 8% line.
    addDoc({kMarch, {{"23", 200}}, true, base});
    const SalesVatRegister r = read();
    EXPECT_EQ(r.Rates, (QStringList{QStringLiteral("23"), QStringLiteral("8")}));
    ASSERT_EQ(r.Rows.size(), 1u);
    // The 23% columns net to zero. 8% gives -50 net and -4 VAT, then gross -54 and total VAT -4.
    // The 8% rate gets columns even though only the corrected February document has it.
    EXPECT_EQ(r.Rows[0].Amounts, (std::vector<double>{0, 0, -50, -4, -54, -4}));
}

TEST_F(SalesVatRegisterTest, EveryNonProFormaDocumentOfTheMonthIsARow)
{
    // Foreign keys are switched off so a document can name a payer (99) that does not exist.
    SqlHelpers::exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    addDoc({kMarch, {}});                                       // no lines
    addDoc({kMarch, {{"23", 10}}, true, 0, 1, 99});             // payer row missing
    addDoc({kMarch, {{"23", 10}}, true, 0, 1, 1, true});        // pro forma
    addDoc({QDate(2024, 4, 1), {{"23", 10}}});                  // next month
    addDoc({QDate(2024, 3, 31), {{"23", 10}}, true, 0, 2});     // other series, last day
    const SalesVatRegister all = read();
    // Rows kept: the empty document, the one with the missing payer, and the other series on the
    // 31st. The pro forma and the April document are left out.
    ASSERT_EQ(all.Rows.size(), 3u);
    EXPECT_EQ(all.Rows[0].DocumentNo, 1);
    EXPECT_EQ(all.Rows[0].Amounts, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(all.Rows[1].DocumentNo, 2);
    // A payer that does not exist leaves the name empty, but the row stays.
    EXPECT_TRUE(all.Rows[1].Name.isEmpty());
    EXPECT_EQ(all.Rows[1].Amounts, (std::vector<double>{10, 2.3, 12.3, 2.3}));
    EXPECT_EQ(all.Rows[2].DocumentNo, 5);

    // A series filter keeps only the listed series, and a series with no documents gives no rows.
    EXPECT_EQ(read({2}).Rows.size(), 1u);
    EXPECT_EQ(read({7}).Rows.size(), 0u);
    // HasDocuments applies the same month, pro-forma and series rules as Read.
    EXPECT_TRUE(SalesVatRegister::HasDocuments(folder.db(), 2024, 3, {}));
    EXPECT_FALSE(SalesVatRegister::HasDocuments(folder.db(), 2024, 5, {}));
    EXPECT_FALSE(SalesVatRegister::HasDocuments(folder.db(), 2024, 3, {7}));
}

TEST_F(SalesVatRegisterTest, AMonthWithoutVatLinesHasNoRateColumns)
{
    addDoc({kMarch, {{"23", 40, 1, false}}});
    const SalesVatRegister r = read();
    EXPECT_TRUE(r.Rates.isEmpty());
    ASSERT_EQ(r.Rows.size(), 1u);
    const double gross = SqlHelpers::value(QStringLiteral("select TotalBrutto from FAKTURA")).toDouble();
    // With no rate columns, the row has only gross and total VAT.
    EXPECT_EQ(r.Rows[0].Amounts, (std::vector<double>{gross, 0}));
}

TEST_F(SalesVatRegisterTest, NameLineBreaksAndForeignCurrencies)
{
    SqlHelpers::exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = :n WHERE Kod_fi = 1"),
                     {{"n", QStringLiteral("Alfa\r\nsp. z o.o.\nOddział\rKraków")}});
    // A document in EUR, one whose currency is stored as "zł", and one with no currency.
    addDoc({kMarch, {{"23", 10}}, true, 0, 1, 1, false, "EUR"});
    addDoc({kMarch, {{"23", 10}}, true, 0, 1, 1, false, "zł"});
    addDoc({kMarch, {{"23", 10}}});
    const SalesVatRegister r = read();
    ASSERT_EQ(r.Rows.size(), 3u);
    // CR LF, LF and CR each become a single space.
    EXPECT_EQ(r.Rows[0].Name, QStringLiteral("Alfa sp. z o.o. Oddział Kraków"));
    EXPECT_EQ(r.Rows[0].Currency, QStringLiteral("EUR"));
    // "zł" is reported as an empty currency, the same as a document without one.
    EXPECT_EQ(r.Rows[1].Currency, QString());
    EXPECT_EQ(r.Rows[2].Currency, QString());
    // The currency list starts with the empty home currency and then the foreign ones.
    EXPECT_EQ(r.Currencies, (QStringList{QString(), QStringLiteral("EUR")}));
}

TEST_F(SalesVatRegisterTest, ReadLeavesNoTransactionAndKeepsTheCallersOpen)
{
    addDoc({kMarch, {{"23", 10}}});
    read();
    // Starting and ending a write transaction after Read shows Read left none open.
    EXPECT_NO_THROW(folder.db().exec(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;")));
    folder.db().begin();
    // Read inside the caller's transaction must neither end it nor fail.
    EXPECT_EQ(read().Rows.size(), 1u);
    EXPECT_TRUE(folder.db().inTransaction());
    EXPECT_NO_THROW(folder.db().rollback());
}

TEST_F(SalesVatRegisterTest, QueriesAreServedByIndexes)
{
    // The plans of the three reads: FAKTURA by its issue-date index, lines
    // and customers by their keys; no full scan of a large table.
    for (const char* sql : {
             "select F.DocumentNo from FAKTURA F left join FIRMY K on K.Kod_fi = F.PlatnikNo "
             "left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo "
             "where F.DataWyst between '2024-03-01' and '2024-03-31' and F.ProForma = 0",
             "select S.* from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo "
             "where F.DataWyst between '2024-03-01' and '2024-03-31' and F.ProForma = 0",
             "select S.* from FAKTURA B join FAKSPEC S on S.DocumentNo = B.DocumentNo where B.DocumentNo in "
             "(select F.KorektaNo from FAKTURA F where F.DataWyst between '2024-03-01' and '2024-03-31' "
             "and F.ProForma = 0 and F.KorektaNo <> 0)"}) {
        const QString plan = SqlHelpers::rows(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(sql)).join('\n');
        // SQLite reports a table read without an index as "SCAN <alias>" with no "USING". Any such
        // line for these aliases fails the test.
        EXPECT_FALSE(plan.contains(QRegularExpression(QStringLiteral("SCAN (F|S|B|K|C)\\b(?! USING)"))))
            << plan.toStdString();
    }
}

class SalesVatNetFromGrossTest : public SalesVatFixture
{
protected:
    // The settings ask for the unit net to be rounded from the gross before it is multiplied by
    // the quantity.
    SalesVatNetFromGrossTest() : SalesVatFixture(QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=1\n")) {}
};

TEST_F(SalesVatNetFromGrossTest, RowsAreRoundedBeforeTheyAreSummed)
{
    // 1,00 x 1,3 at 23% gross with the unit net rounded first: 0,81 x 1,3 =
    // 1,053 net, printed 1,05 on each row; the page shows 2,10, not 2,11.
    addDoc({kMarch, {{"23", 1.00, 1.3}}, false});
    addDoc({kMarch, {{"23", 1.00, 1.3}}, false});
    SalesVatRegister r;
    r.Read(folder.db(), 2024, 3, {});
    ASSERT_EQ(r.Rows.size(), 2u);
    // The page total gets one column per register column, and each row's amounts are added to its
    // own column.
    TReportTotal page(r.ColumnCount());
    for (const SalesVatRow& row : r.Rows) {
        EXPECT_DOUBLE_EQ(row.Amounts[0], 1.05);
        // Columns are 1-based in TReportTotal, so column i takes Amounts[i - 1].
        for (int i = 1; i <= r.ColumnCount(); ++i)
            page.Add(i, row.Amounts[size_t(i - 1)]);
    }
    // Summing the printed 1,05 twice gives 2,10. Summing the unrounded 1,053 twice would give
    // 2,106, which rounds to 2,11.
    EXPECT_DOUBLE_EQ(page.PageSum(1), 2.10);
}

TEST(SalesVatSeriesIds, OnlyWholeNumbersSurvive)
{
    EXPECT_EQ(SalesVatRegister::ParseSeriesIds(QStringLiteral("3,7,12")), (QList<int>{3, 7, 12}));
    // Only parts that are whole integers survive, and a repeated id is kept once. Text, an empty
    // part and the "1)" piece are dropped, while -4 is kept.
    EXPECT_EQ(SalesVatRegister::ParseSeriesIds(QStringLiteral("1) or 1=1 --,2,x,,-4,2")), (QList<int>{2, -4}));
    EXPECT_TRUE(SalesVatRegister::ParseSeriesIds(QString()).isEmpty());
    EXPECT_EQ(SalesVatRegister::JoinSeriesIds({3, 7}), QStringLiteral("3,7"));
}

// ---- page totals ----

TEST(ReportTotal, SumsInWholeGroszeAndCarriesOverPages)
{
    // Two columns. Column numbers outside 1 to 2 are ignored.
    TReportTotal t(2);
    EXPECT_EQ(t.Count(), 2);
    // Two rows of 1,053 print as 1,05 each; the page sum is 2,10, not 2,11.
    t.Add(1, 1.053);
    t.Add(1, 1.053);
    t.Add(2, -0.1);
    // Adding to a column the total does not have changes nothing, and the column's total reads
    // back as 0.
    t.Add(3, 5);   // no such column
    EXPECT_DOUBLE_EQ(t.PageSum(1), 2.10);
    // NextPage moves the page sums into the carried amounts and starts a new page at zero.
    t.NextPage();
    t.Add(1, 0.1);
    t.Add(1, 0.2);
    // Kind values 1, 2 and 3 are carried, page sum and total, matching Caption(1) to Caption(3).
    // Any other kind reads 0.
    EXPECT_DOUBLE_EQ(t.Value(1, TReportTotal::KindCarried), 2.10);
    EXPECT_DOUBLE_EQ(t.Value(1, TReportTotal::KindPageSum), 0.30);
    // Totals are kept in whole grosze, so 2,10 + 0,30 compares exactly equal to 2,40.
    EXPECT_EQ(t.Total(1), 2.40);   // exact: whole grosze
    EXPECT_DOUBLE_EQ(t.Carried(2), -0.1);
    EXPECT_EQ(t.Value(1, 4), 0);
    EXPECT_EQ(t.Total(3), 0);
    EXPECT_EQ(t.Caption(1), QStringLiteral("Z przeniesienia"));
    EXPECT_EQ(t.Caption(2), QStringLiteral("Suma strony"));
    EXPECT_EQ(t.Caption(3), QStringLiteral("Suma razem"));
    EXPECT_EQ(t.Caption(0), QString());
    // Clear resets one column only, and the other keeps its -0,1.
    t.Clear(1);
    EXPECT_EQ(t.Total(1), 0);
    EXPECT_DOUBLE_EQ(t.Total(2), -0.1);
    t.ClearAll();
    EXPECT_EQ(t.Total(2), 0);
}

} // namespace

// The document's VAT summary by rate, its totals, and the life cycle of a
// document in memory.
#include "documents/sales/TDocument.h"
#include "support/FixedClock.h"
#include "tests/documents/SettingsScope.h"
#include "support/NamedCase.h"

#include <gtest/gtest.h>

namespace {

// Expected amounts are exact cents; the tolerance absorbs only floating-point error, never a cent
// of rounding difference.
constexpr double kSumEps = 1e-9;

// One line of a case; each field is copied into the TSpecItem field of the same name, and the line
// is subject to VAT with no discount unless set.
struct Line {
    double cena;
    double ilosc;
    const char* rate;
    bool czyVat = true;
    double rabat = 0;
};

// Expected values of one rate bucket; key is the text GetRateText returns, right-aligned to four
// characters, with "----" for lines outside VAT.
struct Bucket {
    const char* key;
    double net;
    double vat;
    double gross;
};

// cenyNetto and vatFromNet are set both on the document and on every line; sumPerLine goes to the
// SumVATPoz setting.
struct SummaryCase {
    const char* name;
    bool cenyNetto;
    bool vatFromNet;
    bool sumPerLine;
    std::vector<Line> lines;
    // Bucket 1 first (the last key of the order).
    std::vector<Bucket> buckets;
    // The totals add only the VAT buckets: in the first case net is 150 = 100 + 50, while the 30
    // outside VAT shows only in nonVatGross.
    double totalNet;
    double totalVat;
    double totalGross;
    double nonVatGross;
};

// Paired cases share their lines and differ only in where rounding falls. For 2 x 0.10 net at 23%,
// by rate gives 0.20 x 0.23 = 0.046, which rounds to 0.05; per line each 0.023 rounds to 0.02,
// giving 0.04. For 3 x 0.99 gross, by rate gives net 2.97 / 1.23 = 2.4146, rounded to 2.41, with
// VAT the rest, 0.56. Per line each 0.99 / 1.23 = 0.8049 gives 0.80, so the sums are 2.40 and
// 0.57. Gross stays 2.97 either way.
const SummaryCase kSummaryCases[] = {
    {"net three kinds of line", true, false, false,
     {{100.00, 1, "23"}, {50.00, 1, "8"}, {30.00, 1, "23", false}},
     {{"----", 30.00, 0, 30.00}, {"  23", 100.00, 23.00, 123.00}, {"   8", 50.00, 4.00, 54.00}},
     150.00, 27.00, 177.00, 30.00},
    {"net 2 x 0.10 by rate", true, false, false,
     {{0.10, 1, "23"}, {0.10, 1, "23"}},
     {{"  23", 0.20, 0.05, 0.25}},
     0.20, 0.05, 0.25, 0},
    {"net 2 x 0.10 per line", true, false, true,
     {{0.10, 1, "23"}, {0.10, 1, "23"}},
     {{"  23", 0.20, 0.04, 0.24}},
     0.20, 0.04, 0.24, 0},
    {"gross 3 x 0.99 by rate", false, false, false,
     {{0.99, 1, "23"}, {0.99, 1, "23"}, {0.99, 1, "23"}},
     {{"  23", 2.41, 0.56, 2.97}},
     2.41, 0.56, 2.97, 0},
    {"gross 3 x 0.99 per line", false, false, true,
     {{0.99, 1, "23"}, {0.99, 1, "23"}, {0.99, 1, "23"}},
     {{"  23", 2.40, 0.57, 2.97}},
     2.40, 0.57, 2.97, 0},
    // VAT from net: the bucket starts from the lines' net values 5.67.
    {"gross 7 x 1.00 from net", false, true, false,
     {{1.00, 7, "23"}},
     {{"  23", 5.67, 1.30, 6.97}},
     5.67, 1.30, 6.97, 0},
    {"gross two rates", false, false, false,
     {{123.00, 1, "23"}, {108.00, 1, "8"}},
     {{"  23", 100.00, 23.00, 123.00}, {"   8", 100.00, 8.00, 108.00}},
     200.00, 31.00, 231.00, 0},
    {"blanks around the rate share a bucket", true, false, false,
     {{10.00, 1, "23"}, {10.00, 1, " 23"}, {10.00, 1, "23 "}},
     {{"  23", 30.00, 6.90, 36.90}},
     30.00, 6.90, 36.90, 0},
    {"zw in any case shares a bucket", true, false, false,
     {{10.00, 1, "zw"}, {5.00, 1, "ZW"}},
     {{"  zw", 15.00, 0, 15.00}},
     15.00, 0, 15.00, 0},
    {"key order: blank before digits, ---- last", true, false, false,
     {{10.00, 1, "23"}, {10.00, 1, "5,5"}, {10.00, 1, "zw"}, {10.00, 1, "8", false}, {10.00, 1, "0"},
      {10.00, 1, "8"}},
     {{"----", 10.00, 0, 10.00},
      {" 5,5", 10.00, 0.55, 10.55},
      {"  zw", 10.00, 0, 10.00},
      {"  23", 10.00, 2.30, 12.30},
      {"   8", 10.00, 0.80, 10.80},
      {"   0", 10.00, 0, 10.00}},
     50.00, 3.65, 53.65, 10.00},
    // A correction's lines carry negative quantities.
    {"correction lines", true, false, false,
     {{10.00, -2, "23"}, {0.50, -1, "25"}},
     {{"  25", -0.50, -0.13, -0.63}, {"  23", -20.00, -4.60, -24.60}},
     -20.50, -4.73, -25.23, 0},
    // Per line sums line by line rounded amounts; by rate rounds the sum once.
    {"net per line vs by rate", true, false, false,
     {{0.33, 1, "8"}, {0.33, 1, "8"}, {0.33, 1, "8"}},
     {{"   8", 0.99, 0.08, 1.07}},
     0.99, 0.08, 1.07, 0},
    {"net per line", true, false, true,
     {{0.33, 1, "8"}, {0.33, 1, "8"}, {0.33, 1, "8"}},
     {{"   8", 0.99, 0.09, 1.08}},
     0.99, 0.09, 1.08, 0},
    {"gross not subject to VAT", false, false, false,
     {{123.00, 1, "23"}, {40.00, 1, "23", false}},
     {{"----", 40.00, 0, 40.00}, {"  23", 100.00, 23.00, 123.00}},
     100.00, 23.00, 123.00, 40.00},
    // Outside VAT the rate text "23" moves nothing, even with VAT from net.
    {"gross not subject to VAT from net", false, true, false,
     {{123.00, 1, "23"}, {123.00, 1, "23", false}},
     {{"----", 123.00, 0, 123.00}, {"  23", 100.00, 23.00, 123.00}},
     100.00, 23.00, 123.00, 123.00},
};

NAMED_CASE_PRINTS_ITS_NAME(SummaryCase)

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {
protected:
    SettingsScope settings;
};

// Builds one document from the case's lines, then compares every bucket, in GetRate* order
// starting at 1, and the four totals.
TEST_P(SummaryTest, BucketsAndTotals)
{
    const SummaryCase& c = GetParam();
    // Set before the first AddItem, since each AddItem already updates the summary (see
    // LineOperationsKeepTheSummaryCurrent).
    settings->SumVATPoz = c.sumPerLine;
    TDocument doc;
    doc.CenyNetto = c.cenyNetto;
    doc.VATFromNet = c.vatFromNet;
    for (const Line& l : c.lines) {
        TSpecItem line;
        // Each line carries its own price and VAT-from-net flags as well as the document; the
        // cases keep both equal.
        line.CenyNetto = c.cenyNetto;
        line.VATFromNet = c.vatFromNet;
        line.Cena = l.cena;
        line.Ilosc = l.ilosc;
        line.VATst = QString::fromUtf8(l.rate);
        line.CzyVAT = l.czyVat;
        line.Rabat = l.rabat;
        doc.AddItem(line);
    }
    // ASSERT rather than EXPECT, because a wrong count would make the loop below index past
    // c.buckets.
    ASSERT_EQ(doc.RateCount(), static_cast<int>(c.buckets.size()));
    for (int i = 0; i < doc.RateCount(); ++i) {
        const Bucket& b = c.buckets[i];
        SCOPED_TRACE(b.key);
        // Buckets are numbered from 1. Rate texts are trimmed into right-aligned keys: "23 " and "
        // 23" both give "  23", and "ZW" gives "  zw". Bucket 1 holds the greatest key in
        // character order, so "----" comes first, then " 5,5", "  zw", "  23", "   8" and "   0".
        // Likewise "  25" comes before "  23" in the correction.
        EXPECT_EQ(doc.GetRateText(i + 1), QString::fromUtf8(b.key));
        // For VAT from net with 7 x 1.00 gross, the unit net 1.00 / 1.23 = 0.813 rounds to 0.81,
        // giving 7 x 0.81 = 5.67. VAT is 5.67 x 0.23 = 1.3041, which gives 1.30, so gross becomes
        // 6.97 rather than the 7.00 entered.
        EXPECT_NEAR(doc.GetRateNet(i + 1), b.net, kSumEps);
        // Negative amounts round away from zero: -0.50 at 25% is -0.125, expected as -0.13, and
        // 5,5 on 10.00 gives 0.55.
        EXPECT_NEAR(doc.GetRateVAT(i + 1), b.vat, kSumEps);
        // At 8% on 3 x 0.33, by rate gives 0.99 x 0.08 = 0.0792, which is 0.08; per line each
        // 0.0264 becomes 0.03, so the sum is 0.09 and gross 1.08.
        EXPECT_NEAR(doc.GetRateGross(i + 1), b.gross, kSumEps);
    }
    // In "key order" net is 50.00 of the 60.00 entered and VAT is 0.55 + 2.30 + 0.80 = 3.65; the
    // 10.00 outside VAT appears only in NonVATGross.
    EXPECT_NEAR(doc.TotalNet(), c.totalNet, kSumEps);
    EXPECT_NEAR(doc.TotalVAT(), c.totalVat, kSumEps);
    EXPECT_NEAR(doc.TotalGross(), c.totalGross, kSumEps);
    EXPECT_NEAR(doc.NonVATGross(), c.nonVatGross, kSumEps);
}

INSTANTIATE_TEST_SUITE_P(Table, SummaryTest, ::testing::ValuesIn(kSummaryCases), CaseTestName<SummaryCase>);

class DocumentTest : public ::testing::Test {
protected:
    SettingsScope settings;
    // Pins today's date: the document's dates in CreateAndClearSetTheDefaults follow this clock,
    // and clock.set moves it before Clear.
    FixedClock clock{QDate(2005, 3, 7)};
};

TEST_F(DocumentTest, EmptyDocumentHasNoBucket)
{
    TDocument doc;
    EXPECT_EQ(doc.RateCount(), 0);
    // With no bucket, GetRateText answers "X" and the amount getters answer 0; item 1 does not
    // exist, so GetItem yields nullptr.
    EXPECT_EQ(doc.GetRateText(1), QStringLiteral("X"));
    EXPECT_EQ(doc.GetRateNet(1), 0);
    EXPECT_EQ(doc.GetRateVAT(1), 0);
    EXPECT_EQ(doc.GetRateGross(1), 0);
    EXPECT_EQ(doc.TotalNet(), 0);
    EXPECT_EQ(doc.TotalVAT(), 0);
    EXPECT_EQ(doc.TotalGross(), 0);
    EXPECT_EQ(doc.NonVATGross(), 0);
    EXPECT_EQ(doc.GetItem(1), nullptr);
}

TEST_F(DocumentTest, CreateAndClearSetTheDefaults)
{
    // Settings change before the document is built, because the constructor takes its bank,
    // account, payment, operator and price defaults from them.
    settings->Bank = QStringLiteral("Bank Śląski");
    settings->Account = QStringLiteral("12 3456");
    settings->DefaultPayDays = 21;
    settings->DefaultPayment = 2;
    settings->UserNo = 7;
    settings->CenyNetto = false;
    settings->RabatOdCeny = false;
    settings->ZaokraglajNettoJednZBrutto = false;

    TDocument doc;
    EXPECT_FALSE(doc.Loading);
    EXPECT_EQ(doc.NumerStylNo, -1);
    EXPECT_EQ(doc.CopyText, QString::fromUtf8("ORYGINAŁ"));
    EXPECT_EQ(doc.DuplicateText, QStringLiteral("???duplika"));
    EXPECT_EQ(doc.LocalCurrency, QString::fromUtf8("zł"));
    EXPECT_EQ(doc.Waluta, doc.LocalCurrency);
    EXPECT_EQ(doc.WystBankNazwa, QString::fromUtf8("Bank Śląski"));
    EXPECT_EQ(doc.WystRachunek, QStringLiteral("12 3456"));
    EXPECT_EQ(doc.DataWyst, QDate(2005, 3, 7));
    EXPECT_EQ(doc.DataSprz, QDate(2005, 3, 7));
    EXPECT_EQ(doc.ZamowienieData, QDate(2005, 3, 7));
    EXPECT_EQ(doc.ZaliczkaData, QDate(2005, 3, 7));
    EXPECT_EQ(doc.ZaplataData, QDate(2005, 3, 7));
    EXPECT_EQ(doc.PlatnoscDni, 21);
    // The due date is the issue date plus PlatnoscDni, 21 days after the clock's date.
    EXPECT_EQ(doc.PlatnoscData, QDate(2005, 3, 28));
    EXPECT_EQ(doc.PlatnoscForma, 2);
    EXPECT_TRUE(doc.PlatnoscOdWyst);
    EXPECT_EQ(doc.OperatorNo, 7);
    EXPECT_FALSE(doc.CenyNetto);
    EXPECT_FALSE(doc.RabatOdCeny);
    EXPECT_FALSE(doc.VATFromNet);
    EXPECT_TRUE(doc.IsNew);
    EXPECT_TRUE(doc.VAT);
    EXPECT_FALSE(doc.ProForma);
    EXPECT_FALSE(doc.Korekta);
    EXPECT_FALSE(doc.UserType);
    EXPECT_EQ(doc.PaperWidth, 210.0);
    // With VAT set the kind is "Faktura VAT"; with VAT cleared and Korekta set below, it becomes
    // "Rachunek".
    EXPECT_EQ(doc.GetKindName(), QStringLiteral("Faktura VAT"));

    // Clear keeps what the editor chose for the previous document.
    doc.NumerStylNo = 4;
    doc.NumerYear = 9;
    doc.NumerMonth = 2;
    doc.WalutaTabelaNo = 3;
    doc.WalutaTabelaData = QDate(2005, 1, 2);
    doc.RateFactor = 0.25;
    doc.SaveMode = 5;
    // From here on the fields are ones Clear resets: numbers, correction state, VAT flag, notes
    // and both line lists go back to the constructor's values.
    doc.DocumentNo = 12;
    doc.Numer = 8;
    doc.NumerStr = QStringLiteral("FV 8/2005");
    doc.Korekta = true;
    doc.KorektaNo = 11;
    doc.OldTotalBrutto = 5;
    doc.VAT = false;
    doc.Info << QStringLiteral("uwaga");
    doc.AddItem(TSpecItem());
    doc.AddOldItem(std::make_unique<TSpecItem>());
    EXPECT_EQ(doc.GetKindName(), QStringLiteral("Rachunek"));
    // The clock moves before Clear, so the new dates prove Clear reads it again; the due date
    // stays 21 days after the new issue date and crosses a month end.
    clock.set(QDate(2006, 1, 31));
    doc.Clear();
    EXPECT_EQ(doc.NumerStylNo, 4);
    EXPECT_EQ(doc.NumerYear, 9);
    EXPECT_EQ(doc.NumerMonth, 2);
    EXPECT_EQ(doc.WalutaTabelaNo, 3);
    EXPECT_EQ(doc.WalutaTabelaData, QDate(2005, 1, 2));
    EXPECT_EQ(doc.RateFactor, 0.25);
    EXPECT_EQ(doc.SaveMode, 5);
    EXPECT_EQ(doc.DocumentNo, 0);
    EXPECT_EQ(doc.Numer, 0);
    EXPECT_TRUE(doc.NumerStr.isEmpty());
    EXPECT_FALSE(doc.Korekta);
    EXPECT_EQ(doc.KorektaNo, 0);
    EXPECT_EQ(doc.OldTotalBrutto, 0);
    EXPECT_TRUE(doc.VAT);
    EXPECT_TRUE(doc.Info.isEmpty());
    EXPECT_EQ(doc.ItemCount(), 0);
    EXPECT_EQ(doc.OldItemCount(), 0);
    EXPECT_EQ(doc.RateCount(), 0);
    EXPECT_EQ(doc.DataWyst, QDate(2006, 1, 31));
    EXPECT_EQ(doc.PlatnoscData, QDate(2006, 2, 21));
}

TEST_F(DocumentTest, LineOperationsKeepTheSummaryCurrent)
{
    TDocument doc;
    TSpecItem a;
    a.Cena = 100;
    a.VATst = QStringLiteral("23");
    TSpecItem b;
    b.Cena = 50;
    b.VATst = QStringLiteral("8");
    // Default quantity and net pricing give 100 + 23 and 50 + 4, 177 gross in all, and each
    // AddItem updates the summary at once.
    doc.AddItem(a);
    doc.AddItem(b);
    ASSERT_EQ(doc.ItemCount(), 2);
    EXPECT_EQ(doc.RateCount(), 2);
    EXPECT_NEAR(doc.TotalGross(), 177.00, kSumEps);
    EXPECT_EQ(doc.GetItem(2)->Cena, 50);

    // Positions start at 1: deleting 1 removes the 100 line, b moves to position 1, and only its
    // 8% bucket remains, at 54.00 gross.
    doc.DeleteItem(1);
    EXPECT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItem(1)->Cena, 50);
    EXPECT_EQ(doc.RateCount(), 1);
    EXPECT_NEAR(doc.TotalGross(), 54.00, kSumEps);

    // A line changed in place shows after the next rebuild.
    doc.GetItem(1)->Cena = 100;
    doc.RebuildVATSummary();
    // 100 x 1.08 = 108.00; without the rebuild the summary would still show 54.00.
    EXPECT_NEAR(doc.TotalGross(), 108.00, kSumEps);

    // While loading the summary stays as it was.
    doc.Loading = true;
    // Loading holds back the update, so the 23% bucket of this line appears only after the
    // explicit rebuild.
    doc.AddItem(a);
    EXPECT_EQ(doc.RateCount(), 1);
    doc.Loading = false;
    doc.RebuildVATSummary();
    EXPECT_EQ(doc.RateCount(), 2);

    doc.ClearItems();
    // Clearing the lines also empties the buckets.
    EXPECT_EQ(doc.RateCount(), 0);
}

// A description line (quantity 0) has its place in the document and its
// rate's bucket, and adds nothing to the totals.
TEST_F(DocumentTest, LineWithoutQuantityAddsNothing)
{
    TDocument doc;
    TSpecItem good;
    good.Cena = 10;
    // good keeps the default rate; its VAT of 2.30 on 10 shows a 23% bucket separate from note's
    // 8% bucket.
    doc.AddItem(good);
    TSpecItem note;
    note.RabatOdCeny = false;
    note.Rabat = 5;
    note.Ilosc = 0;
    note.Cena = 10;
    note.VATst = QStringLiteral("8");
    // note has quantity 0 and a discount of 5 with RabatOdCeny off, yet net stays the 10 of good
    // alone, so neither price nor discount reaches the totals.
    doc.AddItem(note);
    EXPECT_EQ(doc.ItemCount(), 2);
    EXPECT_EQ(doc.RateCount(), 2);
    EXPECT_NEAR(doc.TotalNet(), 10.00, kSumEps);
    EXPECT_NEAR(doc.TotalVAT(), 2.30, kSumEps);
    EXPECT_NEAR(doc.TotalGross(), 12.30, kSumEps);
}

} // namespace

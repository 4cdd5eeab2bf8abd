// Line pricing: net, VAT and gross of one line under every combination of
// net or gross prices, discount on the price or on the value, VAT from the
// rounded net unit price, and lines not subject to VAT.
#include "core/Util.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Query.h"
#include "platform/report/Canvas.h"
#include "printing/layout/StandardLayouts.h"
#include "tests/documents/SettingsScope.h"
#include "support/NamedCase.h"
#include "support/TempDataFolder.h"
#include "tests/printing/PrintQString.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tolerance for comparing amounts the code should already have rounded to whole grosze, so a
// result off by a single grosz (0.01) fails by a wide margin.
constexpr double kEps = 1e-9;

// Says whether Cena holds a net or a gross price; makeLine maps Net to CenyNetto = true.
enum Price { Net, Gross };
// Says whether the Rabat percent cuts the unit price before it is multiplied by the quantity
// (OnPrice, RabatOdCeny = true) or cuts the line value afterwards (OnValue).
enum Discount { OnPrice, OnValue };

// One row of the pricing table: the line's flags and entered values, then the net, VAT and gross
// the line must report.
struct PriceCase {
    const char* name;
    Price price;
    // True sets VATFromNet: a gross price is first turned into a net unit price rounded to grosze,
    // and the VAT is taken from that net.
    bool vatFromNet;
    Discount discount;
    // False marks the line as not subject to VAT, so net equals gross whatever rate text the line
    // carries.
    bool czyVat;
    double cena;
    double ilosc;
    // A percent, so 10 means 10 %.
    double rabat;
    // The rate text as stored on the line; it may be "zw", use a comma or a point, or carry
    // blanks.
    const char* rate;
    double net;
    double vat;
    double gross;
};

// Builds a line from a table row, setting every flag and value the row names explicitly so that
// none of them is left at the default a fresh TSpecItem starts with.
TSpecItem makeLine(const PriceCase& c)
{
    TSpecItem line;
    line.CenyNetto = c.price == Net;
    line.VATFromNet = c.vatFromNet;
    line.RabatOdCeny = c.discount == OnPrice;
    line.CzyVAT = c.czyVat;
    line.Cena = c.cena;
    line.Ilosc = c.ilosc;
    line.Rabat = c.rabat;
    line.VATst = QString::fromUtf8(c.rate);
    return line;
}

const PriceCase kCases[] = {
    // name                              price  VFN    discount  VAT?   cena    qty   rabat rate   net     vat    gross
    {"net 1 x 100 at 23",                 Net,   false, OnPrice, true,  100.00, 1,    0,  "23",  100.00, 23.00, 123.00},
    {"gross 1 x 123 from net",            Gross, true,  OnPrice, true,  123.00, 1,    0,  "23",  100.00, 23.00, 123.00},
    {"gross 7 x 1.00 from gross",         Gross, false, OnPrice, true,  1.00,   7,    0,  "23",  5.69,   1.31,  7.00},
    {"gross 7 x 1.00 from net",           Gross, true,  OnPrice, true,  1.00,   7,    0,  "23",  5.67,   1.30,  6.97},
    {"gross 3 x 0.99 from gross",         Gross, false, OnPrice, true,  0.99,   3,    0,  "23",  2.41,   0.56,  2.97},
    {"net 3 x 10 value -5%",              Net,   false, OnValue, true,  10.00,  3,    5,  "23",  28.50,  6.56,  35.06},
    {"net 3 x 9.99 price -10%",           Net,   false, OnPrice, true,  9.99,   3,    10, "23",  26.97,  6.20,  33.17},
    {"rate zw",                           Net,   false, OnPrice, true,  100.00, 1,    0,  "zw",  100.00, 0.00,  100.00},
    {"rate 0",                            Net,   false, OnPrice, true,  100.00, 1,    0,  "0",   100.00, 0.00,  100.00},
    {"not subject to VAT at 8",           Net,   false, OnPrice, false, 50.00,  2,    0,  "8",   100.00, 0.00,  100.00},
    {"net negative quantity",             Net,   false, OnPrice, true,  10.00,  -2,   0,  "23",  -20.00, -4.60, -24.60},
    {"net negative quantity value -5%",   Net,   false, OnValue, true,  10.00,  -3,   5,  "23",  -28.50, -6.56, -35.06},
    {"net negative price -15%",           Net,   false, OnPrice, true,  -10.00, 1,    15, "23",  -8.50,  -1.96, -10.46},
    {"rate 5,5",                          Net,   false, OnPrice, true,  3.33,   3,    0,  "5,5", 9.99,   0.55,  10.54},
    {"rate 5.5 with a point",             Net,   false, OnPrice, true,  3.33,   3,    0,  "5.5", 9.99,   0.55,  10.54},
    {"gross 2 x 12.30 price -10%",        Gross, false, OnPrice, true,  12.30,  2,    10, "23",  18.00,  4.14,  22.14},
    {"gross 2 x 12.30 price -10% VFN",    Gross, true,  OnPrice, true,  12.30,  2,    10, "23",  18.00,  4.14,  22.14},
    {"gross 3 x 10 value -5% VFN",        Gross, true,  OnValue, true,  10.00,  3,    5,  "23",  23.16,  5.33,  28.49},
    {"gross 3 x 10 value -5%",            Gross, false, OnValue, true,  10.00,  3,    5,  "23",  23.17,  5.33,  28.50},
    {"gross not subject to VAT, VFN",     Gross, true,  OnPrice, false, 123.00, 1,    0,  "23",  123.00, 0.00,  123.00},
    {"gross not subject to VAT",          Gross, false, OnPrice, false, 123.00, 1,    0,  "23",  123.00, 0.00,  123.00},
    {"half grosz up",                     Net,   false, OnPrice, true,  0.50,   1,    0,  "25",  0.50,   0.13,  0.63},
    {"half grosz down when negative",     Net,   false, OnPrice, true,  0.50,   -1,   0,  "25",  -0.50,  -0.13, -0.63},
    {"gross 5 x 2.16 at 8",               Gross, false, OnPrice, true,  2.16,   5,    0,  "8",   10.00,  0.80,  10.80},
    {"gross 5 x 2.16 at 8 VFN",           Gross, true,  OnPrice, true,  2.16,   5,    0,  "8",   10.00,  0.80,  10.80},
    {"net fractional quantity",           Net,   false, OnPrice, true,  3.99,   2.5,  0,  "23",  9.98,   2.29,  12.27},
    {"gross value -10% at zw",            Gross, false, OnValue, true,  2.50,   4,    10, "zw",  9.00,   0.00,  9.00},
    {"gross negative value -7% at 8",     Gross, false, OnValue, true,  19.99,  -3,   7,  "8",   -51.64, -4.13, -55.77},
    {"gross negative value -7% at 8 VFN", Gross, true,  OnValue, true,  19.99,  -3,   7,  "8",   -51.63, -4.13, -55.76},
    // VAT from the rounded unit price times the quantity, net from the value.
    {"net value -33% tiny price",         Net,   false, OnValue, true,  0.07,   13,   33, "23",  0.61,   0.15,  0.76},
    {"gross 11 x 4.56 price -3% VFN at 5",Gross, true,  OnPrice, true,  4.56,   11,   3,  "5",   46.31,  2.32,  48.63},
    {"rate with blanks",                  Net,   false, OnPrice, true,  100.00, 1,    0,  " 8 ", 100.00, 8.00,  108.00},
};

NAMED_CASE_PRINTS_ITS_NAME(PriceCase)

class PricingTest : public ::testing::TestWithParam<PriceCase> {
protected:
    // Held as a member, so it is built before each test body and destroyed after it; tests reach
    // the settings through it with ->.
    SettingsScope settings;
};

TEST_P(PricingTest, LineValues)
{
    const PriceCase& c = GetParam();
    const TSpecItem line = makeLine(c);
    // All three are checked; in every row of the table the gross equals net plus VAT, so the
    // line's three values must agree with one another as well as with the table.
    EXPECT_NEAR(line.GetNet(), c.net, kEps);
    EXPECT_NEAR(line.GetVAT(), c.vat, kEps);
    EXPECT_NEAR(line.GetGross(), c.gross, kEps);
    // Every read recomputes: a change of the price shows at once.
    TSpecItem changed = makeLine(c);
    // A second line is changed so that the const one stays as checked; with Cena 0 the gross must
    // be 0 whatever the flags.
    changed.Cena = 0;
    EXPECT_NEAR(changed.GetGross(), 0, kEps);
}

// Each row of kCases becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(Table, PricingTest, ::testing::ValuesIn(kCases), CaseTestName<PriceCase>);

class LineTest : public ::testing::Test {
protected:
    SettingsScope settings;
};

TEST_F(LineTest, DefaultsComeFromSettingsAndTextsAreCut)
{
    // Set before the line is built, because the checks below show that a fresh TSpecItem takes its
    // unit and rate from these settings.
    settings->DefaultJM = QStringLiteral("kg");
    settings->DefaultVAT = QStringLiteral("8");
    TSpecItem line;
    EXPECT_EQ(line.Cena, 0);
    EXPECT_EQ(line.Ilosc, 1.0);
    EXPECT_EQ(line.Rabat, 0);
    EXPECT_TRUE(line.CenyNetto);
    EXPECT_FALSE(line.VATFromNet);
    EXPECT_TRUE(line.CzyVAT);
    EXPECT_TRUE(line.RabatOdCeny);
    EXPECT_EQ(line.jm, QStringLiteral("kg"));
    EXPECT_EQ(line.VATst, QStringLiteral("8"));
    EXPECT_TRUE(line.Nazwa.isEmpty());

    // Each text field is cut to its length on assignment: Indeks to 10 characters, Sww to 20,
    // Symbol to 30, VATst to 4 and jm to 10; for example, "23,55" keeps "23,5" and "opakowanie1"
    // keeps "opakowanie".
    line.Indeks = QStringLiteral("12345678901");
    line.Sww = QString(25, QLatin1Char('s'));
    line.Symbol = QString(31, QLatin1Char('y'));
    line.VATst = QStringLiteral("23,55");
    line.jm = QStringLiteral("opakowanie1");
    EXPECT_EQ(line.Indeks, QStringLiteral("1234567890"));
    EXPECT_EQ(line.Sww.size(), 20);
    EXPECT_EQ(line.Symbol.size(), 30);
    EXPECT_EQ(line.VATst, QStringLiteral("23,5"));
    EXPECT_EQ(line.jm, QStringLiteral("opakowanie"));
}

TEST_F(LineTest, AssignCopiesEveryEnteredValue)
{
    TSpecItem source;
    source.CenyNetto = false;
    source.VATFromNet = true;
    source.RabatOdCeny = false;
    source.CzyVAT = false;
    source.Symbol = QStringLiteral("SYM");
    source.Indeks = QStringLiteral("IDX");
    source.Sww = QStringLiteral("12.34");
    source.jm = QStringLiteral("m");
    source.Cena = 12.5;
    source.Ilosc = 3;
    source.Rabat = 7;
    source.VATst = QStringLiteral("zw");
    source.Nazwa = QStringList{QStringLiteral("Pierwsza"), QStringLiteral("Druga")};

    TSpecItem copy;
    // Assign fills a fresh line whose flags and numbers start at the defaults checked in the test
    // above, so each value compared below really was copied and not merely left alone.
    copy.Assign(source);
    EXPECT_EQ(copy.CenyNetto, false);
    EXPECT_EQ(copy.VATFromNet, true);
    EXPECT_EQ(copy.RabatOdCeny, false);
    EXPECT_EQ(copy.CzyVAT, false);
    EXPECT_EQ(copy.Symbol, source.Symbol);
    EXPECT_EQ(copy.Indeks, source.Indeks);
    EXPECT_EQ(copy.Sww, source.Sww);
    EXPECT_EQ(copy.jm, source.jm);
    EXPECT_EQ(copy.Cena, 12.5);
    EXPECT_EQ(copy.Ilosc, 3);
    EXPECT_EQ(copy.Rabat, 7);
    EXPECT_EQ(copy.VATst, source.VATst);
    EXPECT_EQ(copy.Nazwa, source.Nazwa);
    // The gross must match too, so the copy prices exactly as the source does.
    EXPECT_NEAR(copy.GetGross(), source.GetGross(), kEps);
}

TEST_F(LineTest, RateIsTheNumberInTheText)
{
    const struct {
        const char* text;
        double rate;
    } cases[] = {{"23", 23}, {"8", 8}, {"zw", 0}, {"ZW", 0}, {"5,5", 5.5}, {"5.5", 5.5}, {"", 0}, {" 7 ", 7}};
    // The rate is parsed from the text: "zw" in either case gives 0, a comma and a point both act
    // as the decimal separator, and blanks around the number are ignored.
    for (const auto& c : cases) {
        TSpecItem line;
        line.VATst = QString::fromUtf8(c.text);
        EXPECT_DOUBLE_EQ(line.GetRate(), c.rate) << c.text;
    }
}

// A line of quantity 0 is a description: nothing to pay, whichever way the
// discount applies, and its unit net price is that of one unit at the
// discounted price (11.07 gross at 23 % is 9.00 net).
TEST_F(LineTest, ZeroQuantityPricesToZero)
{
    // All eight flag combinations are tried; only the unit net depends on them, and here only
    // through CenyNetto, since VATFromNet makes no difference to it.
    for (Discount discount : {OnPrice, OnValue})
        for (bool netto : {true, false})
            for (bool vatFromNet : {false, true}) {
                SCOPED_TRACE(testing::Message() << (netto ? "net" : "gross") << (vatFromNet ? ", VAT from net" : "")
                                                << (discount == OnPrice ? ", on price" : ", on value"));
                TSpecItem line;
                line.CenyNetto = netto;
                line.VATFromNet = vatFromNet;
                line.RabatOdCeny = discount == OnPrice;
                // 12.30 less 10 % is 11.07 per unit; on gross prices that 11.07 is the gross,
                // giving 9.00 net.
                line.Cena = 12.30;
                line.Ilosc = 0;
                line.Rabat = 10;
                EXPECT_NEAR(line.GetNet(), 0, kEps);
                EXPECT_NEAR(line.GetVAT(), 0, kEps);
                EXPECT_NEAR(line.GetGross(), 0, kEps);
                EXPECT_NEAR(line.GetUnitNet(), netto ? 11.07 : 9.00, kEps);
                // Outside VAT the unit net is simply the discounted price, 11.07, for net and
                // gross prices alike.
                line.CzyVAT = false;
                EXPECT_NEAR(line.GetUnitNet(), 11.07, kEps);
            }
}

// One row of expected unit prices and discount amounts for a line.
struct UnitCase {
    const char* name;
    Price price;
    bool vatFromNet;
    Discount discount;
    double cena;
    double ilosc;
    double rabat;
    const char* rate;
    // Unit prices after the discount, rounded to grosze.
    double unitNet;
    double unitGross;
    // The undiscounted unit net; for gross prices it is not rounded, hence 1.0 / 1.23 in the
    // table.
    double baseUnitNet;
    // How much the undiscounted line value exceeds the discounted one, given separately for net,
    // VAT and gross.
    double discountNet;
    double discountVat;
    double discountGross;
};

// For "net price -10%", 9.99 less 10 % is 8.99, and 8.99 × 1.23 = 11.0577 gives a unit gross of
// 11.06. The undiscounted 29.97 net less 26.97 leaves a discount of 3.00; the VAT of 6.89 less
// 6.20 is 0.69, making 3.69 gross. In "gross 7 x 1.00 VFN" there is no discount at all, yet 0.02,
// 0.01 and 0.03 appear: they are the gap between 7.00 gross and the 6.97 reached from the rounded
// net of 0.81.
const UnitCase kUnitCases[] = {
    // net prices: unit net is the discounted price even with the discount on the value
    {"net price -10%", Net, false, OnPrice, 9.99, 3, 10, "23", 8.99, 11.06, 9.99, 3.00, 0.69, 3.69},
    {"net value -5%", Net, false, OnValue, 10.00, 3, 5, "23", 9.50, 11.69, 10.00, 1.50, 0.34, 1.84},
    {"net no discount", Net, false, OnPrice, 100.00, 1, 0, "23", 100.00, 123.00, 100.00, 0.00, 0.00, 0.00},
    {"gross price -10%", Gross, false, OnPrice, 12.30, 2, 10, "23", 9.00, 11.07, 10.00, 2.00, 0.46, 2.46},
    {"gross 7 x 1.00", Gross, false, OnPrice, 1.00, 7, 0, "23", 0.81, 1.00, 1.0 / 1.23, 0.00, 0.00, 0.00},
    {"gross 7 x 1.00 VFN", Gross, true, OnPrice, 1.00, 7, 0, "23", 0.81, 1.00, 1.0 / 1.23, 0.02, 0.01, 0.03},
    {"gross value -5% VFN", Gross, true, OnValue, 10.00, 3, 5, "23", 7.72, 9.50, 10.0 / 1.23, 1.23, 0.28, 1.51},
};

TEST_F(LineTest, UnitAndDiscountAmounts)
{
    for (const UnitCase& c : kUnitCases) {
        TSpecItem line;
        line.CenyNetto = c.price == Net;
        line.VATFromNet = c.vatFromNet;
        line.RabatOdCeny = c.discount == OnPrice;
        line.Cena = c.cena;
        line.Ilosc = c.ilosc;
        line.Rabat = c.rabat;
        line.VATst = QString::fromUtf8(c.rate);
        // The trace is set up before the checks, so each failure names its case.
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(line.GetUnitNet(), c.unitNet, kEps);
        EXPECT_NEAR(line.GetUnitGross(), c.unitGross, kEps);
        EXPECT_NEAR(line.GetBaseUnitNet(), c.baseUnitNet, kEps);
        EXPECT_NEAR(line.GetDiscountNet(), c.discountNet, kEps);
        EXPECT_NEAR(line.GetDiscountVAT(), c.discountVat, kEps);
        EXPECT_NEAR(line.GetDiscountGross(), c.discountGross, kEps);
    }
}

// A line outside VAT whose rate box still says "23" is priced as at 0 %,
// under every combination of the document's flags: the rate never changes
// what the customer pays.
TEST_F(LineTest, LineNotSubjectToVatIgnoresItsRateText)
{
    const struct {
        double rabat;
        double value;       // net and gross of the line
        double discount;    // discount net and gross
    } amounts[] = {{0, 123.00, 0.00}, {10, 110.70, 12.30}};
    for (const auto& a : amounts)
        for (Price price : {Net, Gross})
            for (bool vatFromNet : {false, true})
                for (Discount discount : {OnPrice, OnValue}) {
                    TSpecItem line;
                    line.CenyNetto = price == Net;
                    line.VATFromNet = vatFromNet;
                    line.RabatOdCeny = discount == OnPrice;
                    line.CzyVAT = false;
                    line.VATst = QStringLiteral("23");
                    line.Cena = 123.00;
                    line.Ilosc = 1;
                    line.Rabat = a.rabat;
                    SCOPED_TRACE(testing::Message()
                                 << (price == Net ? "net" : "gross") << (vatFromNet ? ", VAT from net" : "")
                                 << (discount == OnPrice ? ", discount on price " : ", discount on value ")
                                 << a.rabat << "%");
                    EXPECT_NEAR(line.GetNet(), a.value, kEps);
                    EXPECT_NEAR(line.GetGross(), a.value, kEps);
                    EXPECT_NEAR(line.GetVAT(), 0, kEps);
                    EXPECT_NEAR(line.GetUnitNet(), a.value, kEps);
                    EXPECT_NEAR(line.GetUnitGross(), a.value, kEps);
                    // The undiscounted unit net stays the entered 123.00 however the price is
                    // read.
                    EXPECT_NEAR(line.GetBaseUnitNet(), 123.00, kEps);
                    EXPECT_NEAR(line.GetDiscountVAT(), 0, kEps);
                    EXPECT_NEAR(line.GetDiscountNet(), a.discount, kEps);
                    EXPECT_NEAR(line.GetDiscountGross(), a.discount, kEps);
                    // The rate text is still parsed as 23; only the amounts ignore it.
                    EXPECT_DOUBLE_EQ(line.GetRate(), 23);
                }
}

TEST_F(LineTest, UnitGrossOfNetLineWithoutQuantityIgnoresTheDiscount)
{
    // A default line, which uses net prices, as the defaults test above shows.
    TSpecItem line;
    line.Cena = 10.00;
    line.Ilosc = 0;
    line.Rabat = 50;
    // 12.30 is 10.00 plus 23 %: with no quantity, the 50 % discount is left out of the unit gross,
    // although the zero-quantity test above shows the discount applied to the unit net.
    EXPECT_NEAR(line.GetUnitGross(), 12.30, kEps);
}

// ------------------------------------------------ a printed invoice adds up

// Three lines of 12,31 x 0,5 m at 23 % on gross prices. Each line's values
// are whole grosze, so the printed lines add up to the printed "RAZEM" when
// the VAT is summed line by line; summed by rate, the VAT is that of the
// total and only the side it is taken from adds up.
struct ExampleCase {
    const char* name;
    bool vatFromNet;
    Discount discount;
    double rabat;
    // True sets SumVATPoz, where the document's VAT is the sum of the lines' VAT; false takes the
    // VAT once from each rate's total.
    bool sumPerLine;
    double net, vat, gross;                  // each line
    double totalNet, totalVat, totalGross;   // "RAZEM"
};

// 12.31 × 0.5 = 6.155 gives 6.16 gross, and 6.16 / 1.23 = 5.008 gives 5.01 net and 1.15 VAT. From
// net with 10 % off the price, 12.31 / 1.23 = 10.008 rounds to 10.01. Less 10 % that is 9.009, so
// 9.01, and × 0.5 it is 4.505, so 4.51 net, 1.04 VAT and 5.55 gross. That is one grosz above the
// 5.54 reached from gross. By rate from gross, 18.48 / 1.23 = 15.024 gives 15.02 net and 3.46 VAT.
const ExampleCase kExamples[] = {
    // name                           VFN    discount  rabat perLine  net   vat   gross  RAZEM
    {"from gross, price",             false, OnPrice, 0,  true,  5.01, 1.15, 6.16, 15.03, 3.45, 18.48},
    {"from gross, value",             false, OnValue, 0,  true,  5.01, 1.15, 6.16, 15.03, 3.45, 18.48},
    {"from net, price",               true,  OnPrice, 0,  true,  5.01, 1.15, 6.16, 15.03, 3.45, 18.48},
    {"from net, value",               true,  OnValue, 0,  true,  5.01, 1.15, 6.16, 15.03, 3.45, 18.48},
    {"from gross, price -10%",        false, OnPrice, 10, true,  4.50, 1.04, 5.54, 13.50, 3.12, 16.62},
    {"from gross, value -10%",        false, OnValue, 10, true,  4.50, 1.04, 5.54, 13.50, 3.12, 16.62},
    {"from net, price -10%",          true,  OnPrice, 10, true,  4.51, 1.04, 5.55, 13.53, 3.12, 16.65},
    {"from net, value -10%",          true,  OnValue, 10, true,  4.50, 1.04, 5.54, 13.50, 3.12, 16.62},
    // By rate: the gross (from gross) or the net (from net) adds up.
    {"from gross, by rate",           false, OnPrice, 0,  false, 5.01, 1.15, 6.16, 15.02, 3.46, 18.48},
    {"from net, by rate",             true,  OnPrice, 0,  false, 5.01, 1.15, 6.16, 15.03, 3.46, 18.49},
};

NAMED_CASE_PRINTS_ITS_NAME(ExampleCase)

bool wholeGrosze(double amount)
{
    // Tells whether an amount has no part below a grosz; the 1e-6 allowance absorbs the small
    // error that multiplying a double such as 5.01 by 100 can leave.
    return std::fabs(amount * 100 - std::round(amount * 100)) < 1e-6;
}

class ExampleInvoiceTest : public DataFolderTest, public ::testing::WithParamInterface<ExampleCase> {
protected:
    SettingsScope settings;

    void SetUp() override
    {
        // Stores the standard print layouts in this test's database before any document is built.
        WriteStandardLayouts(folder.db());
        // Numbering series 1, which the document below selects with NumerStylNo = 1, so that the
        // save can give it a number.
        folder.db().exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                         "values (1, 'Faktury VAT', 2, 'FV <NR>/<rrrr>', 0)");
    }
};

TEST_P(ExampleInvoiceTest, PrintedAndStoredLinesAddUpToTheTotal)
{
    const ExampleCase& c = GetParam();
    // These settings are set before TDocument is constructed; each line then copies its flags from
    // the document, so the lines and the document price the same way.
    settings->SumVATPoz = c.sumPerLine;
    settings->ZaokraglajNettoJednZBrutto = c.vatFromNet;
    // Every case here uses gross prices.
    settings->CenyNetto = false;
    settings->RabatOdCeny = c.discount == OnPrice;
    TDocument doc;
    doc.NumerStylNo = 1;
    doc.Waluta = QStringLiteral("PLN");
    for (int i = 0; i < 3; ++i) {
        TSpecItem line;
        line.CenyNetto = doc.CenyNetto;
        line.VATFromNet = doc.VATFromNet;
        line.RabatOdCeny = doc.RabatOdCeny;
        line.Nazwa = {QStringLiteral("Przewód %1").arg(i + 1)};
        line.jm = QStringLiteral("m");
        line.Cena = 12.31;
        line.Ilosc = 0.5;
        line.Rabat = c.rabat;
        line.VATst = QStringLiteral("23");
        doc.AddItem(line);
    }
    for (int i = 1; i <= 3; ++i) {
        // Items are read back by position, counting from 1.
        const TSpecItem& line = *doc.GetItem(i);
        EXPECT_NEAR(line.GetNet(), c.net, kEps);
        EXPECT_NEAR(line.GetVAT(), c.vat, kEps);
        EXPECT_NEAR(line.GetGross(), c.gross, kEps);
    }
    EXPECT_NEAR(doc.TotalNet(), c.totalNet, kEps);
    EXPECT_NEAR(doc.TotalVAT(), c.totalVat, kEps);
    EXPECT_NEAR(doc.TotalGross(), c.totalGross, kEps);

    // The printed copy: each line's net, VAT and gross, then the "RAZEM" row.
    report::Canvas canvas{std::make_shared<report::FakeMetrics>()};
    canvas.setMargins(20, 10, 10, 10);
    canvas.beginPage();
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
    QStringList texts;
    for (const report::TextOp* t : canvas.recording().pages.at(0).texts())
        texts << t->text;
    // Amounts are compared exactly as FormatMoney prints them, without surrounding padding.
    const auto money = [](double v) { return FormatMoney(v).trimmed(); };
    const QStringList lineValues = {money(c.net), QStringLiteral("23"), money(c.vat), money(c.gross)};
    // The search resumes from the previous line's name, so each line's values are looked for after
    // its own name and the "RAZEM:" row after the last line.
    int from = 0;
    for (int i = 1; i <= 3; ++i) {
        from = texts.indexOf(QStringLiteral("Przewód %1").arg(i), from);
        ASSERT_GE(from, 0) << i;
        // The four texts starting at the line's net must be net, rate, VAT and gross, in that
        // order.
        EXPECT_EQ(texts.mid(texts.indexOf(lineValues[0], from), 4), lineValues) << "line " << i;
    }
    const int razem = texts.indexOf(QStringLiteral("RAZEM:"), from);
    ASSERT_GE(razem, 0);
    // In the total row the rate column shows "X" instead of a rate.
    EXPECT_EQ(texts.mid(razem + 1, 4),
              (QStringList{money(c.totalNet), QStringLiteral("X"), money(c.totalVat), money(c.totalGross)}));

    // Stored: whole grosze in every line and in the totals.
    doc.SaveMode = 3;
    doc.SaveToTable();
    db::Query l(folder.db());
    // Ordering by PozycjaNo returns the rows in line order; each must hold the per-line values.
    l.add("select Netto, VAT from FAKSPEC where DocumentNo = :No order by PozycjaNo");
    l.setParam("No", doc.DocumentNo);
    l.open();
    ASSERT_EQ(l.recordCount(), 3);
    for (; !l.eof(); l.next()) {
        EXPECT_TRUE(wholeGrosze(l.asDouble("Netto"))) << l.asDouble("Netto");
        EXPECT_NEAR(l.asDouble("Netto"), c.net, kEps);
        EXPECT_NEAR(l.asDouble("VAT"), c.vat, kEps);
    }
    db::Query h(folder.db());
    h.add("select TotalNetto, TotalVAT, TotalBrutto from FAKTURA where DocumentNo = :No");
    h.setParam("No", doc.DocumentNo);
    h.open();
    for (const char* field : {"TotalNetto", "TotalVAT", "TotalBrutto"})
        EXPECT_TRUE(wholeGrosze(h.asDouble(field))) << field << " " << h.asDouble(field);
    // Only the gross total is compared with RAZEM; the stored net and VAT totals are checked only
    // for whole grosze.
    EXPECT_NEAR(h.asDouble("TotalBrutto"), c.totalGross, kEps);
}

INSTANTIATE_TEST_SUITE_P(Table, ExampleInvoiceTest, ::testing::ValuesIn(kExamples), CaseTestName<ExampleCase>);

} // namespace

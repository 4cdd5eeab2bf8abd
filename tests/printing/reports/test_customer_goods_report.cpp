// Sales by customer and goods (kind 9): the lines its data step makes of
// documents, corrections and currencies, and the printout read from the
// recording of a run.
#include "printing/reports/CustomerGoodsReport.h"
#include "printing/DoReport.h"
#include "printing/reports/TfrmZestawienia.h"
#include "core/controls/TDateEdit.h"
#include "platform/db/Database.h"
#include "platform/report/ReportDialogs.h"
#include "platform/ui/PolishFormat.h"
#include "platform/ui/StoredValues.h"

#include "tests/printing/reports/SalesDocuments.h"

#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NamedCase.h"
#include "support/NextModal.h"
#include "support/ReportToFile.h"
#include "support/QtPrint.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace report;

namespace {

using Line = SaleLine;

struct Doc
{
    QDate date;
    std::vector<Line> lines;
    // A payer of 0 stores the document with a null payer, and its records then carry payer 0.
    int payer = 1;             // 0: no customer row
    // Key of the document this one corrects, using the 1, 2, ... keys SalesData hands out; 0 marks
    // a plain document.
    int korektaNo = 0;
    // Empty means the default currency. The expected records group "zł" and "PLN" with it, so all
    // three land in one blank-currency group.
    const char* waluta = "";
    // false makes the line prices gross, so net and VAT are split out of them: 3 × 123 gross at
    // 23% gives 300.00 net and 69.00 VAT.
    bool cenyNetto = true;
    bool proForma = false;
    bool paid = false;
};

// Stores sale documents for the tests. The two customers, ALFA (1) and BETA (2), are inserted once
// per fixture before any document, so payers 1 and 2 always exist.
class SalesData
{
public:
    SalesData()
    {
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'ALFA'), (2, 'BETA')"));
    }

    // Takes the next key, names the document "FV <key>" and stores it with its lines through
    // StoreSale. It returns the key, which a later Doc can use as korektaNo.
    int add(const Doc& d)
    {
        const int no = ++m_last;
        StoreSale({.no = no, .numerStr = QStringLiteral("FV %1").arg(no), .date = d.date,
                   .payer = d.payer ? QVariant(d.payer) : QVariant(), .proForma = d.proForma,
                   .korektaNo = d.korektaNo, .userType = false, .paid = d.paid, .cenyNetto = d.cenyNetto,
                   .waluta = QString::fromUtf8(d.waluta)},
                  d.lines);
        return no;
    }

private:
    // Last key handed out, so the first add gives 1.
    int m_last = 0;
};

// Converts grosze to two decimals with a dot, matching the expected strings: 86072 → "860.72",
// -460 → "-4.60".
QString money(qint64 grosze)
{
    return QString::number(double(grosze) / 100, 'f', 2);
}

// Flattens each record to "payer|index|symbol|currency|quantity|net|VAT" in the order PrepareData
// leaves them. One string list then checks both content and order. The currency field is empty for
// the default currency.
QStringList records(const CustomerGoodsSales& data)
{
    QStringList out;
    for (const TDaneDoWydruku& r : data.Records)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.PlatnikNo)
                   .arg(r.Indeks, r.Symbol, r.Currency, QString::number(r.Ilosc, 'f', 2), money(r.Netto),
                        money(r.Vat));
    return out;
}

// kMarch falls inside march(), while kFebruary lies before it, which is how the correction cases
// keep a corrected document out of the period.
const QDate kMarch(2024, 3, 10);
const QDate kFebruary(2024, 2, 10);

// A filter for all of March 2024, with each bound given both as a date and as its printed text.
DocumentFilter march()
{
    DocumentFilter f;
    f.dataOd = QDate(2024, 3, 1);
    f.dataDo = QDate(2024, 3, 31);
    f.dataOdText = QStringLiteral("01.03.2024");
    f.dataDoText = QStringLiteral("31.03.2024");
    return f;
}

// A filter for one chosen document type by combo index. Index 3 is the type the chooser test
// prints as "Korekty", and with it only corrections are kept.
DocumentFilter ofType(int index)
{
    DocumentFilter f;
    f.typeChosen = true;
    f.typeIndex = index;
    return f;
}

// A filter that keeps only documents stored with paid set.
DocumentFilter paidOnly()
{
    DocumentFilter f;
    f.paid = DocumentFilter::Paid::Paid;
    return f;
}

// Documents added in order get the keys 1, 2, ...: a correction names its
// document by that key.
struct DataCase
{
    const char* name;
    std::vector<Doc> docs;
    DocumentFilter filter;
    // Records as records() prints them, in the exact order expected.
    QStringList expected;
};
NAMED_CASE_PRINTS_ITS_NAME(DataCase)

const DataCase kDataCases[] = {
    {"lines_rounded_as_item_tables_print_them",
     {{kMarch, {{"A", "a", 215.18, 4, "5"}, {"B", "b", 140.19, 6, "5"}}}},
     {},
     {"1|A|a||4.00|860.72|43.04", "1|B|b||6.00|841.14|42.06"}},
    {"gross_prices",
     {{kMarch, {{"A", "a", 123, 3}, {"B", "b", 10, 1, "8"}}, 1, 0, "", false}},
     {},
     {"1|A|a||3.00|300.00|69.00", "1|B|b||1.00|9.26|0.74"}},
    {"same_goods_of_a_customer_add_up_other_customers_apart",
     {{kMarch, {{"A", "a", 10, 1}, {"A", "a", 10, 2}}}, {kMarch, {{"A", "a", 10, 1}}, 2}, {kMarch, {{"A", "b", 5, 1}}}},
     {},
     {"1|A|a||3.00|30.00|6.90", "1|A|b||1.00|5.00|1.15", "2|A|a||1.00|10.00|2.30"}},
    {"correction_by_its_difference_base_outside_the_period",
     {{kFebruary, {{"A", "a", 100, 2}, {"B", "b", 50, 1}}},
      {kMarch, {{"A", "a", 90, 2}, {"B", "b", 50, 1}, {"C", "c", 10, 1}}, 1, 1}},
     march(),
     {"1|A|a||0.00|-20.00|-4.60", "1|C|c||1.00|10.00|2.30"}},
    {"correction_dropping_a_line_and_one_with_no_lines",
     {{kFebruary, {{"A", "a", 100, 1}, {"B", "b", 10, 1}}},
      {kMarch, {{"A", "a", 100, 1}}, 1, 1},
      {kFebruary, {{"D", "d", 7, 1}}, 2},
      {kMarch, {}, 2, 3}},
     march(),
     {"1|B|b||-1.00|-10.00|-2.30", "2|D|d||-1.00|-7.00|-1.61"}},
    {"currencies_never_added",
     {{kMarch, {{"A", "a", 10, 1}}}, {kMarch, {{"A", "a", 10, 1}}, 1, 0, "EUR"},
      {kMarch, {{"A", "a", 10, 2}}, 1, 0, "zł"}, {kMarch, {{"A", "a", 10, 1}}, 1, 0, "PLN"}},
     {},
     {"1|A|a||4.00|40.00|9.20", "1|A|a|EUR|1.00|10.00|2.30"}},
    {"proforma_never_counts",
     {{kMarch, {{"A", "a", 10, 1}}}, {kMarch, {{"A", "a", 99, 1}}, 1, 0, "", true, true}},
     {},
     {"1|A|a||1.00|10.00|2.30"}},
    {"chosen_type_corrections_only",
     {{kFebruary, {{"A", "a", 10, 1}}}, {kMarch, {{"A", "a", 10, 3}}, 1, 1}, {kMarch, {{"B", "b", 1, 1}}}},
     ofType(3),
     {"1|A|a||2.00|20.00|4.60"}},
    {"paid_only",
     {{kMarch, {{"A", "a", 10, 1}}, 1, 0, "", true, false, true}, {kMarch, {{"B", "b", 10, 1}}}},
     paidOnly(),
     {"1|A|a||1.00|10.00|2.30"}},
    {"missing_customer_drops_nothing",
     {{kMarch, {{"A", "a", 10, 1}}, 0}},
     {},
     {"0|A|a||1.00|10.00|2.30"}},
    {"goods_in_polish_order",
     {{kMarch, {{"MŁOTEK", "m", 1, 1}, {"ŁOPATA", "l", 1, 1}, {"LAMPA", "k", 1, 1}}}},
     {},
     {"1|LAMPA|k||1.00|1.00|0.23", "1|ŁOPATA|l||1.00|1.00|0.23", "1|MŁOTEK|m||1.00|1.00|0.23"}},
};

// Each case gets fresh settings, a fresh data folder and the two customers. Members are built in
// the order declared: settings first, then the folder, then the customer rows.
class CustomerGoodsData : public ::testing::TestWithParam<DataCase>
{
protected:
    // Under these settings each line's VAT is rounded on its own. 860.72 × 5% = 43.036 → 43.04 and
    // 841.14 × 5% = 42.057 → 42.06, as the first case expects.
    SetupScope setup{QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=0\nDefWalutaStr=PLN\n")};
    TempDataFolder folder;
    SalesData sales;
};

// Documents are stored in case order, so the i-th one gets key i + 1. In the first correction
// case, February's 2 × 100 A and 1 × 50 B are corrected in March to 2 × 90 A, 50 B and 10 C. A
// comes out with quantity 0 and net -20.00, B is unchanged and drops out, C adds 1 and 10.00, and
// the February base itself is outside march().
TEST_P(CustomerGoodsData, LinesOfTheSelection)
{
    const DataCase& c = GetParam();
    for (const Doc& d : c.docs)
        sales.add(d);
    CustomerGoodsSales data;
    data.PrepareData(db::Database::main(), c.filter);
    // The whole list is compared, so order counts. The cases expect records by payer, then index
    // in Polish order (LAMPA, ŁOPATA, MŁOTEK), then symbol, with the default currency before EUR.
    EXPECT_EQ(records(data), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kind9, CustomerGoodsData, ::testing::ValuesIn(kDataCases), CaseTestName<DataCase>);

// The parameter is a settings text. The fixture stays empty because the setup, folder and data are
// built inside the test once GetParam is known.
class CustomerGoodsTotals : public ::testing::TestWithParam<const char*>
{
};

// The sums of the lines equal the stored lines rounded one by one, a
// correction's less its corrected document's, whatever the VAT setting.
TEST_P(CustomerGoodsTotals, EqualTheStoredLines)
{
    // The settings go in before the folder and the stored documents, as in CustomerGoodsData.
    SetupScope setup{QString::fromUtf8(GetParam())};
    TempDataFolder folder;
    SalesData sales;
    for (const Doc& d : std::vector<Doc>{
             {kMarch, {{"A", "a", 215.18, 4, "5"}, {"B", "b", 140.19, 6, "5"}, {"C", "c", 0.33, 7, "8"}}},
             {kMarch, {{"A", "a", 19.99, 3, "23"}, {"B", "b", 140.19, 6, "5"}}, 2, 0, "", false},
             {kMarch, {{"A", "a", 200.18, 4, "5"}, {"D", "d", 3.33, 3, "23"}}, 1, 1},
             {kMarch, {{"A", "a", 12.5, 1}}, 2, 0, "EUR"}}) {
        // The four documents are: net-priced lines at 5% and 8%, customer 2's gross-priced
        // document, a March correction of document 1, and customer 2's EUR document. No filter is
        // applied.
        sales.add(d);
    }
    CustomerGoodsSales data;
    data.PrepareData(db::Database::main(), {});
    // "" stands for the default currency in the records; in the SQL it matches documents stored as
    // 'zł' or 'PLN'.
    for (const char* currency : {"", "EUR"}) {
        // Sums the records of one currency group, to be checked against the stored lines below.
        qint64 net = 0, vat = 0;
        for (const TDaneDoWydruku& r : data.Records)
            if (r.Currency == QString::fromUtf8(currency)) {
                net += r.Netto;
                vat += r.Vat;
            }
        // Rounds every stored line to grosze on its own. A document's own lines count +1 and, for
        // a correction, its corrected document's lines count -1. Pro forma documents are left out.
        // The report must reach these sums under either settings group.
        const QString sql = QStringLiteral(
            "select coalesce(sum(round(S.%1 * 100) * case when S.DocumentNo = F.DocumentNo then 1 else -1 end), 0) "
            "from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo "
            "or (F.KorektaNo <> 0 and S.DocumentNo = F.KorektaNo) "
            "where F.ProForma = 0 and (F.Waluta = :w or (:w = '' and F.Waluta in ('zł', 'PLN')))");
        EXPECT_EQ(net, SqlHelpers::value(sql.arg(QStringLiteral("Netto")), {{"w", currency}}).toLongLong())
            << currency;
        EXPECT_EQ(vat, SqlHelpers::value(sql.arg(QStringLiteral("VAT")), {{"w", currency}}).toLongLong())
            << currency;
    }
}

// The first group keeps both settings off; the second turns on per-line VAT and net from gross.
// The test names say which is which.
INSTANTIATE_TEST_SUITE_P(Kind9, CustomerGoodsTotals,
                         ::testing::Values("[Global]\nSumVATPoz=0\nZaokraglajNettoJednZBrutto=0\n",
                                           "[Global]\nSumVATPoz=1\nZaokraglajNettoJednZBrutto=1\n"),
                         [](const auto& info) { return info.index ? std::string("per_line_vat_net_from_gross")
                                                                  : std::string("vat_of_sums"); });

// ---- the printout ----------------------------------------------------------------------------

class CustomerGoodsPrint : public ::testing::Test
{
protected:
    // Replaces the metrics with FakeMetrics and makes the printer provider return an empty
    // pointer, then registers kind 9 so DoReport can find it.
    CustomerGoodsPrint()
    {
        rs.setMetrics(std::make_shared<FakeMetrics>());
        ReportSystem::setPrinterProvider([] { return std::unique_ptr<QPrinter>(); });
        RegisterCustomerGoodsReport();
    }
    // Unregisters kind 9 and clears the provider, so neither outlives this fixture into other
    // tests.
    ~CustomerGoodsPrint() override
    {
        RegisterReportKind(9, nullptr);
        ReportSystem::setPrinterProvider(nullptr);
    }

    // Runs kind 9 into a PDF file; owner is the window that starts it.
    const Recording& print(QWidget* owner = nullptr)
    {
        // Each run writes to the same file in the temporary directory. NextReportToFile is armed
        // again before every DoReport.
        const QString file = dir.filePath(QStringLiteral("k9.pdf"));
        NextReportToFile(file);
        EXPECT_TRUE(DoReport(owner, 9, rs));
        // Returns the recording rs kept of the run just made.
        return rs.lastRecording();
    }

    // The texts of each printed row (same baseline), left to right, trimmed.
    static std::vector<QStringList> rows(const Page& p)
    {
        // Groups texts by y rounded to hundredths, so cells of one printed row that differ only by
        // float noise share a key. The map then yields rows from top to bottom.
        std::map<double, std::vector<const TextOp*>> byLine;
        for (const TextOp* t : p.texts())
            byLine[std::round(t->y * 100) / 100].push_back(t);
        std::vector<QStringList> out;
        for (auto& [y, texts] : byLine) {
            // Within a row, cells go left to right. Blank texts are dropped, so a row made only of
            // blanks stays as an empty list.
            std::sort(texts.begin(), texts.end(), [](auto* a, auto* b) { return a->x < b->x; });
            QStringList row;
            for (const TextOp* t : texts)
                if (!t->text.trimmed().isEmpty())
                    row << t->text.trimmed();
            out.push_back(row);
        }
        return out;
    }
    // Despite the name, this keeps rows in which any cell equals `first` exactly, on every page.
    // So "razem:" does not match a row whose caption is "razem: EUR".
    static std::vector<QStringList> rowsStartingWith(const Recording& rec, const QString& first)
    {
        std::vector<QStringList> out;
        for (const Page& p : rec.pages)
            for (const QStringList& r : rows(p))
                if (!r.isEmpty() && r.contains(first))
                    out.push_back(r);
        return out;
    }

    // 10 mm margins on every side. The rule check expects lines from 10 to 200 mm, and the footer
    // check measures from 297 − 10.
    SetupScope setup{QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=0\nDefWalutaStr=PLN\n"
                                    "PrintMarginLeft=10\nPrintMarginTop=10\nPrintMarginRight=10\n"
                                    "PrintMarginBottom=10\n")};
    TempDataFolder folder;
    SalesData sales;
    // Fixes today's date for every run in the fixture.
    FixedClock clock{QDate(2024, 4, 2)};
    QTemporaryDir dir;
    ReportSystem rs;
    MessageRecorder boxes;
};

TEST_F(CustomerGoodsPrint, CustomerBlocksSumsAndTotalsPerCurrency)
{
    // ALFA's two lines sum to 1701.86 net, 85.10 VAT and 1786.96 gross. Adding BETA's local 10.00
    // / 2.30 gives the grand total of 1711.86 / 87.40 / 1799.26, with EUR kept apart.
    sales.add({kMarch, {{"A", "a", 215.18, 4, "5"}, {"B", "b", 140.19, 6, "5"}}});
    sales.add({kMarch, {{"A", "a", 10, 1}}, 2});
    sales.add({kMarch, {{"A", "a", 10, 1}}, 2, 0, "EUR"});
    const Recording& rec = print();
    ASSERT_EQ(rec.pageCount(), 1);
    const auto all = rows(rec.pages[0]);
    auto has = [&](const QStringList& row) { return std::find(all.begin(), all.end(), row) != all.end(); };
    EXPECT_TRUE(has({"Sprzedaż z podziałem na kontrahentów i towary"}));
    EXPECT_TRUE(has({"Typ dokumentu :", "Wszystkie"}));
    EXPECT_TRUE(has({"Zakres dat :", "Bez znaczenia"}));
    EXPECT_TRUE(has({"Lp.", "Kontrahent", "Indeks", "Symbol", "Ilość", "Netto", "VAT", "Brutto"}));
    EXPECT_TRUE(has({"1", "ALFA", "A", "a", "4,00", "860,72", "43,04", "903,76"}));
    EXPECT_TRUE(has({"B", "b", "6,00", "841,14", "42,06", "883,20"}));
    // Two lines add up to the customer's sum: VAT 85,10, not the document's 85,09.
    EXPECT_TRUE(has({"razem:", "1\u00a0701,86", "85,10", "1\u00a0786,96"}));
    EXPECT_TRUE(has({"2", "BETA", "A", "a", "1,00", "10,00", "2,30", "12,30"}));
    // An EUR line prints its currency after the gross amount.
    EXPECT_TRUE(has({"A", "a", "1,00", "10,00", "2,30", "12,30 EUR"}));
    // BETA has lines in two currencies, so it gets one sum row per currency.
    EXPECT_TRUE(has({"razem:", "10,00", "2,30", "12,30"}));
    EXPECT_TRUE(has({"razem: EUR", "10,00", "2,30", "12,30"}));
    EXPECT_TRUE(has({"R A Z E M:", "1\u00a0711,86", "87,40", "1\u00a0799,26"}));
    EXPECT_TRUE(has({"R A Z E M: EUR", "10,00", "2,30", "12,30"}));
}

TEST_F(CustomerGoodsPrint, SingleLineCustomerHasOnlyItsRuleAndEmptySelectionPrintsZeros)
{
    sales.add({kMarch, {{"A", "a", 10, 1}}});
    const Recording& one = print();
    // A customer with a single line gets no "razem:" row, only the rule under it.
    EXPECT_TRUE(rowsStartingWith(one, QStringLiteral("razem:")).empty());
    // The rule under the customer: top lines across the 190 mm of the eight cells.
    const TextOp* alfa = nullptr;
    for (const TextOp* t : one.pages[0].texts())
        if (t->text == QStringLiteral("ALFA"))
            alfa = t;
    ASSERT_NE(alfa, nullptr);
    // alfa->y − 0.3 * 8 is taken as the top of ALFA's row, the same offset the document-list test
    // uses to reach a row's top.
    const double ruleY = alfa->y - 0.3 * 8 + 4;   // the top of the next 4 mm line
    // Starting at 1000 and 0 means that if no line lies exactly on ruleY, from stays above to and
    // the checks fail.
    double from = 1000, to = 0;
    for (const LineOp* l : one.pages[0].lines())
        if (qAbs(l->from.y() - ruleY) < 1e-6 && qAbs(l->to.y() - ruleY) < 1e-6) {
            from = std::min({from, l->from.x(), l->to.x()});
            to = std::max({to, l->from.x(), l->to.x()});
        }
    // The rule runs from the left margin at 10 mm to 210 − 10 mm.
    EXPECT_DOUBLE_EQ(from, 10);
    EXPECT_DOUBLE_EQ(to, 200);
    const auto total = rowsStartingWith(one, QStringLiteral("R A Z E M:"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0], (QStringList{"R A Z E M:", "10,00", "2,30", "12,30"}));

    // Lines are deleted before their documents. With no data left, the report still prints one
    // page with the header and zero totals.
    SqlHelpers::exec(QStringLiteral("DELETE FROM FAKSPEC"));
    SqlHelpers::exec(QStringLiteral("DELETE FROM FAKTURA"));
    const Recording& none = print();
    ASSERT_EQ(none.pageCount(), 1);
    EXPECT_FALSE(rowsStartingWith(none, QStringLiteral("Lp.")).empty());
    const auto zeros = rowsStartingWith(none, QStringLiteral("R A Z E M:"));
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_EQ(zeros[0], (QStringList{"R A Z E M:", "0,00", "0,00", "0,00"}));
}

TEST_F(CustomerGoodsPrint, NothingReachesTheFooterLineAndTheTotalEqualsItsRows)
{
    // Enough customers of two goods for several pages.
    for (int k = 3; k <= 40; ++k)
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (:k, :s)"),
                         {{"k", k}, {"s", QStringLiteral("K%1").arg(k)}});
    // Customer k buys A at 10.01 × k and k pieces of B at 1.11. Every customer has two lines, so
    // each gets its own "razem:" row.
    for (int k = 1; k <= 40; ++k)
        sales.add({kMarch, {{"A", "a", 10.01 * k, 1}, {"B", "b", 1.11, double(k)}}, k});
    const Recording& rec = print();
    ASSERT_GE(rec.pageCount(), 3);
    // A4 with 10 mm margins: the footer's line (7 pt, 3,5 mm) starts at 283,5 mm.
    const double footerTop = 297 - 10 - 3.5;
    qint64 rowsNet = 0;
    for (const Page& p : rec.pages) {
        for (const TextOp* t : p.texts()) {
            if (t->font.size == 7)
                continue;   // the footer itself
            // Apart from the 7 pt footer, no text or line may pass footerTop on any page.
            EXPECT_LE(t->y + 0.1 * t->font.size, footerTop + 1e-6) << t->text.toStdString();
        }
        for (const LineOp* l : p.lines())
            EXPECT_LE(std::max(l->from.y(), l->to.y()), footerTop + 1e-6);
        // Goods rows are found by a comma in the fourth cell from the end, the quantity such as
        // "1,00". Sum and total rows have only their caption there, and the header has "Ilość".
        // The net cell comes right after the quantity.
        for (const QStringList& r : rows(p)) {
            if (r.size() < 4 || !r[r.size() - 4].contains(QLatin1Char(',')))
                continue;
            QString net = r[r.size() - 3];
            // Dropping the NBSP and turning the comma into a dot reads "1 701,86" as 1701.86
            // before rounding to grosze.
            net.remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
            rowsNet += qRound64(net.toDouble() * 100);
        }
    }
    const auto total = rowsStartingWith(rec, QStringLiteral("R A Z E M:"));
    ASSERT_EQ(total.size(), 1u);
    // The grand total must equal the sum of the printed row nets, so no row is lost or printed
    // twice across page breaks.
    EXPECT_EQ(total[0][1], ui::formatFloatN(double(rowsNet) / 100, 0, 2));
    // Every customer's sum line comes out, each on the page of its lines.
    EXPECT_EQ(rowsStartingWith(rec, QStringLiteral("razem:")).size(), 40u);
}

// The chooser starts kind 9 with the filter of its document-list page.
TEST_F(CustomerGoodsPrint, ChooserRunsItWithItsFilter)
{
    // Values the form stores go to a file in the temporary directory. The storage file is reset to
    // empty once the test is done.
    ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
    sales.add({kFebruary, {{"A", "a", 10, 1}}});
    sales.add({kMarch, {{"A", "a", 10, 3}}, 1, 1});
    sales.add({kMarch, {{"B", "b", 1, 1}}});
    // The RunReport hook is swapped so the report runs through this fixture's rs and its recording
    // can be read. The form is destroyed at the end of the block, before the hook is restored.
    auto previous = TfrmZestawienia::RunReport;
    TfrmZestawienia::RunReport = [this](QWidget* owner, int kind) { return DoReport(owner, kind, rs); };
    {
        TfrmZestawienia f;
        // The tree entry selected here must enable btnPrint, which is checked next.
        f.TreeView->setCurrentItem(f.TreeView->topLevelItem(0)->child(7));
        ASSERT_TRUE(f.btnPrint->isEnabled());
        // Chosen type 3 prints as "Korekty", with only a start date. Only the March correction is
        // left: 3 − 1 = 2 pieces, 20,00 net, 4,60 VAT, 24,60 gross. B is not a correction and is
        // absent.
        f.rbnWybranDok->setChecked(true);
        f.cboTypDok->setCurrentIndex(3);
        f.DataOd->setText(QStringLiteral("01.03.2024"));
        const QString file = dir.filePath(QStringLiteral("k9.pdf"));
        NextReportToFile(file);
        QTest::mouseClick(f.btnPrint, Qt::LeftButton);
    }
    TfrmZestawienia::RunReport = previous;
    ui::StoredValues::setStorageFile(QString());
    const Recording& rec = rs.lastRecording();
    ASSERT_EQ(rec.pageCount(), 1);
    const auto all = rows(rec.pages[0]);
    auto has = [&](const QStringList& row) { return std::find(all.begin(), all.end(), row) != all.end(); };
    EXPECT_TRUE(has({"Typ dokumentu :", "Korekty"}));
    EXPECT_TRUE(has({"Zakres dat :", "od 01.03.2024"}));
    EXPECT_TRUE(has({"1", "ALFA", "A", "a", "2,00", "20,00", "4,60", "24,60"}));
    EXPECT_TRUE(rowsStartingWith(rec, QStringLiteral("B")).empty());
}

} // namespace

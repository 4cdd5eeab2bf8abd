// Sales by goods (kinds 5 and 6) and by customer (kinds 7 and 8): their data
// against independent sums, and their pages as recorded.
#include "printing/reports/DocListReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/SalesReports.h"
#include "printing/reports/TfrmZestawienia.h"
#include "printing/reports/SalesSummaries.h"

#include "tests/printing/reports/SummaryFixture.h"
#include "support/NamedCase.h"

#include "core/controls/TDateEdit.h"
#include "platform/db/Database.h"
#include "platform/ui/StoredValues.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <map>

using namespace report;

namespace {

// Net and VAT of the lines as the item table prints them, summed in SQL:
// the chosen documents' lines less, for a correction, its corrected
// document's lines.
std::pair<qint64, qint64> sqlLineSums(const QString& where = QStringLiteral("1 = 1"))
{
    // Each call sums one column of the non-pro-forma documents' lines in whole grosze, rounding
    // each line before adding it; `join` picks whether a line belongs to the document itself
    // (DocumentNo) or to the document it corrects (KorektaNo).
    auto sum = [&](const char* join, const char* col) {
        return SqlHelpers::value(QStringLiteral("select coalesce(sum(cast(round(S.%1 * 100) as integer)), 0) "
                                                "from FAKTURA F join FAKSPEC S on S.DocumentNo = F.%2 "
                                                "where F.ProForma = 0 and %3")
                                     .arg(QLatin1String(col), QLatin1String(join), where))
            .toLongLong();
    };
    // Taking the corrected document's lines away from a correction's lines leaves only its
    // difference, which is what the goods summaries list for a correction.
    return {sum("DocumentNo", "Netto") - sum("KorektaNo", "Netto"), sum("DocumentNo", "VAT") - sum("KorektaNo", "VAT")};
}

// Registers the goods and customer summaries (kinds 5 to 8) for each test and removes them again
// afterwards.
class SalesReportsTest : public SummaryFixture
{
protected:
    SalesReportsTest() { RegisterSalesReports(); }
    ~SalesReportsTest() override
    {
        // Unregistering kinds 5 to 8 keeps them from staying registered for tests outside this
        // fixture.
        for (int kind = 5; kind <= 8; ++kind)
            RegisterReportKind(kind, nullptr);
    }
    // Formats grosze the way the printed pages show money, so a page cell can be compared with a
    // sum computed in the test.
    static QString money(qint64 grosze) { return plain(MoneyText(grosze)); }

    // Finds the top of the table header from the "Lp." caption, taken as its baseline less 0.3 of
    // its font size.
    static double headerTop(const Page& p)
    {
        for (const TextOp* t : p.texts())
            if (t->text == QStringLiteral("Lp."))
                return t->y - 0.3 * t->font.size;
        // With no "Lp." caption there is no header, and -1 is returned.
        return -1;
    }
};

TEST_F(SalesReportsTest, GoodsEntriesTakeLineValuesAndCorrectionDifferences)
{
    // Each line gives 215.18 x 4 = 860.72, so 86072 grosze net, and 5% VAT on it rounds to 4304
    // grosze, as the expected entries show.
    const int inv = addDoc({QDate(2026, 11, 3), {{"A1", "MŁOTEK", 215.18, 4, "5"}, {"A1", "MŁOTEK", 140.19, 6, "5"},
                                                 {"B1", "LAMPA", 100, 2}, {"C1", "ŁOPATA", 10}}});
    // The price of LAMPA changes, MŁOTEK goes, ŁOPATA stays as it was.
    const int kor = addDoc({QDate(2026, 11, 20), {{"B1", "LAMPA", 90, 2}, {"C1", "ŁOPATA", 10}}, 1, inv});
    // A third document in EUR, so its LAMPA line becomes an entry of its own, marked with the
    // currency.
    addDoc({QDate(2026, 11, 21), {{"B1", "LAMPA", 10}}, 2, 0, "EUR"});

    GoodsSalesData d;
    // With `true` the data keeps one entry per document line, ordered by index and then by price.
    d.Read(db::Database::main(), {}, true);
    QStringList got;
    for (const GoodsEntry& e : d.Entries)
        got << QStringLiteral("%1 %2 %3 %4%5 %6 %7 %8")
                   .arg(e.DocumentNo)
                   .arg(e.Indeks, e.Symbol)
                   .arg(e.Cena)
                   .arg(e.Currency.isEmpty() ? QString() : QLatin1Char(' ') + e.Currency)
                   .arg(e.Sums.Qty)
                   .arg(e.Sums.Net)
                   .arg(e.Sums.Vat);
    // The correction's MŁOTEK and its old LAMPA line appear negated, and its new LAMPA line is
    // added. ŁOPATA is the same in both documents, so the correction has no ŁOPATA entry.
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("1 A1 MŁOTEK 215.18 4 86072 4304"),
                       QStringLiteral("1 A1 MŁOTEK 140.19 6 84114 4206"),
                       QStringLiteral("2 A1 MŁOTEK 215.18 -4 -86072 -4304"),
                       QStringLiteral("2 A1 MŁOTEK 140.19 -6 -84114 -4206"),
                       QStringLiteral("1 B1 LAMPA 100 2 20000 4600"),
                       QStringLiteral("2 B1 LAMPA 100 -2 -20000 -4600"),
                       QStringLiteral("2 B1 LAMPA 90 2 18000 4140"),
                       QStringLiteral("3 B1 LAMPA 10 EUR 1 1000 230"),
                       QStringLiteral("1 C1 ŁOPATA 10 1 1000 230"),
                   }))
        << qPrintable(got.join(QLatin1Char('\n')));
    // The document map is keyed by document number, and a foreign-currency number carries its
    // currency after the number.
    EXPECT_EQ(d.Documents.value(3).NumerStr, QStringLiteral("FV 3/2026 EUR"));
    EXPECT_EQ(d.Documents.value(kor).Payer, QStringLiteral("ALFA"));

    // The totals per goods and currency equal the lines summed in SQL.
    GoodsSalesData t;
    // With `false` the entries are totals per index, goods and currency.
    t.Read(db::Database::main(), {}, false);
    // Expected entries: A1 MŁOTEK (netting to zero), B1 LAMPA, B1 LAMPA in EUR and C1 ŁOPATA.
    ASSERT_EQ(t.Entries.size(), 4u);
    qint64 net = 0, vat = 0;
    for (const GoodsEntry& e : t.Entries)
        if (e.Currency.isEmpty()) {
            net += e.Sums.Net;
            vat += e.Sums.Vat;
        }
    // Only the PLN entries are summed here, because sqlLineSums is limited to documents with an
    // empty currency.
    const auto sql = sqlLineSums(QStringLiteral("F.Waluta = ''"));
    EXPECT_EQ(net, sql.first);
    EXPECT_EQ(vat, sql.second);
    EXPECT_EQ(t.Entries[1].Sums.Net, 18000);   // LAMPA: 200 less 200 plus 180
    // The EUR LAMPA entry comes right after the PLN one, so a currency splits an index into
    // separate entries.
    EXPECT_EQ(t.Entries[2].Currency, QStringLiteral("EUR"));
}

TEST_F(SalesReportsTest, GoodsSortInPolishOrder)
{
    // All four goods share one index, so the order comes from the symbols alone.
    addDoc({QDate(2026, 11, 3), {{"X", "MŁOTEK", 1}, {"X", "ŁOPATA", 1}, {"X", "LAMPA", 1}, {"X", "ZEGAR", 1}}});
    GoodsSalesData d;
    d.Read(db::Database::main(), {}, false);
    QStringList symbols;
    for (const GoodsEntry& e : d.Entries)
        symbols << e.Symbol;
    // Polish collation puts Ł after L and before M, which a plain code-point order would not do.
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("LAMPA"), QStringLiteral("ŁOPATA"), QStringLiteral("MŁOTEK"),
                                    QStringLiteral("ZEGAR")}));
}

TEST_F(SalesReportsTest, ItemsSalesGroupsBySymbolAndIndex)
{
    for (int i = 0; i < 3; ++i)
        addDoc({QDate(2026, 11, 3 + i), {{"A1", "LAMPA", 10}, {"A1", "MŁOTEK", 20}}});
    addDoc({QDate(2026, 11, 9), {{"B1", "PIŁA", 5}}});
    // Kind 5 lists every line under its goods symbol and index, with subtotals.
    const Recording& r = print(5);
    ASSERT_EQ(r.pageCount(), 1);
    const Page& p = r.pages[0];
    EXPECT_TRUE(p.landscape);
    // W = (277 - 210) / 2 for the goods symbol and the customer.
    const std::set<double> edges = headerEdges(p, headerTop(p));
    // The two wide columns are each 33.5 mm wide, since (277 - 210) / 2 = 33.5. That gives 39 to
    // 72.5 for the symbol and 123.5 to 157 for the customer.
    for (double x : {10.0, 19.0, 39.0, 72.5, 106.5, 123.5, 157.0, 287.0})
        EXPECT_TRUE(edges.count(x)) << x;

    QStringList l = lines(p);
    // The first data row is found by its "1 | A1" prefix, so the header lines above it do not
    // matter.
    const int first = int(l.indexOf(QRegularExpression(QStringLiteral("^1 \\| A1.*"))));
    ASSERT_GE(first, 0);
    // The number and index are printed only on a group's first row. A symbol subtotal closes each
    // symbol, and an index subtotal follows the index's last symbol.
    EXPECT_EQ(l.mid(first, 12),
              (QStringList{
                  QStringLiteral("1 | A1 | LAMPA | FV 1/2026 | 03.11.2026 | ALFA | 1 | 10,00 | 0,0 | 10,00 | 10,00 | 23 | 2,30 | 12,30"),
                  QStringLiteral("FV 2/2026 | 04.11.2026 | ALFA | 1 | 10,00 | 0,0 | 10,00 | 10,00 | 23 | 2,30 | 12,30"),
                  QStringLiteral("FV 3/2026 | 05.11.2026 | ALFA | 1 | 10,00 | 0,0 | 10,00 | 10,00 | 23 | 2,30 | 12,30"),
                  QStringLiteral("Podsumowanie dla Symbolu \"LAMPA\" | 3 | 30,00 | 6,90 | 36,90"),
                  QStringLiteral("2 | A1 | MŁOTEK | FV 1/2026 | 03.11.2026 | ALFA | 1 | 20,00 | 0,0 | 20,00 | 20,00 | 23 | 4,60 | 24,60"),
                  QStringLiteral("FV 2/2026 | 04.11.2026 | ALFA | 1 | 20,00 | 0,0 | 20,00 | 20,00 | 23 | 4,60 | 24,60"),
                  QStringLiteral("FV 3/2026 | 05.11.2026 | ALFA | 1 | 20,00 | 0,0 | 20,00 | 20,00 | 23 | 4,60 | 24,60"),
                  QStringLiteral("Podsumowanie dla Symbolu \"MŁOTEK\" | 3 | 60,00 | 13,80 | 73,80"),
                  QStringLiteral("Podsumowanie dla Indeksu \"A1\" | 90,00 | 20,70 | 110,70"),
                  QStringLiteral("3 | B1 | PIŁA | FV 4/2026 | 09.11.2026 | ALFA | 1 | 5,00 | 0,0 | 5,00 | 5,00 | 23 | 1,15 | 6,15"),
                  QStringLiteral("Podsumowanie dla Indeksu \"B1\" | 5,00 | 1,15 | 6,15"),
                  QStringLiteral("R A Z E M: | 95,00 | 21,85 | 116,85"),
              }))
        << qPrintable(l.join(QLatin1Char('\n')));
    // Checks that no printed row runs into the page footer.
    expectFooterClear(r);
}

TEST_F(SalesReportsTest, ManyGoodsBreakPagesAboveTheFooter)
{
    // Forty documents of 31,00 net each. Every fourth (i = 0, 4, ..., 36) is in EUR, which makes
    // ten EUR documents.
    for (int i = 0; i < 40; ++i)
        addDoc({QDate(2026, 11, 1 + i % 28),
                {{"A1", "LAMPA", 10}, {i % 2 ? "B1" : "A1", "MŁOTEK", 20}, {"C1", "PIŁA", 1}}, 1, 0, i % 4 ? "" : "EUR"});
    for (int kind : {5, 6}) {
        const Recording& r = print(kind);
        // Kind 5 prints a row per document line, so the 120 lines need at least three pages. Kind
        // 6 prints only totals and may fit on one.
        EXPECT_GE(r.pageCount(), kind == 5 ? 3 : 1) << kind;
        expectFooterClear(r);
        const QStringList all = allLines(r);
        const QString total = lineStarting(all, QStringLiteral("R A Z E M: |"));
        // The PLN grand total must match the SQL sum of all PLN documents, even when the rows span
        // several pages.
        const auto sql = sqlLineSums(QStringLiteral("F.Waluta = ''"));
        EXPECT_EQ(total.section(QStringLiteral(" | "), 1, 1), money(sql.first)) << kind;
        EXPECT_EQ(total.section(QStringLiteral(" | "), 2, 2), money(sql.second)) << kind;
        // The EUR total is printed on its own line: 10 documents x 3100 grosze = 310,00.
        EXPECT_EQ(lineStarting(all, QStringLiteral("R A Z E M: EUR")).section(QStringLiteral(" | "), 1, 1),
                  money(10 * 3100))
            << kind;
    }
}

TEST_F(SalesReportsTest, ItemsSalesTotalEndsWithTheLastIndexThenTheTotal)
{
    // MŁOTEK's line has a quantity of 2, so its total is 2 x 20,00 = 40,00 net.
    addDoc({QDate(2026, 11, 3), {{"A1", "LAMPA", 10}, {"A1", "MŁOTEK", 20, 2}, {"B1", "PIŁA", 5}}});
    QStringList l = lines(print(6).pages.at(0));
    const int first = int(l.indexOf(QRegularExpression(QStringLiteral("^1 \\| A1.*"))));
    ASSERT_GE(first, 0);
    // Kind 6 prints a "RAZEM DLA" subtotal after each index's last goods row and then the grand
    // total.
    EXPECT_EQ(l.mid(first, 6), (QStringList{QStringLiteral("1 | A1 | LAMPA | 1 | 10,00 | 2,30 | 12,30"),
                                            QStringLiteral("2 | A1 | MŁOTEK | 2 | 40,00 | 9,20 | 49,20"),
                                            QStringLiteral("RAZEM DLA \"A1\" | 50,00 | 11,50 | 61,50"),
                                            QStringLiteral("3 | B1 | PIŁA | 1 | 5,00 | 1,15 | 6,15"),
                                            QStringLiteral("RAZEM DLA \"B1\" | 5,00 | 1,15 | 6,15"),
                                            QStringLiteral("R A Z E M: | 55,00 | 12,65 | 67,65")}));
}

TEST_F(SalesReportsTest, EmptySelectionsPrintZeroSums)
{
    // With no documents, kind 6 still prints one index subtotal with an empty index name.
    const QStringList six = lines(print(6).pages.at(0));
    EXPECT_TRUE(six.contains(QStringLiteral("RAZEM DLA \"\" | 0,00 | 0,00 | 0,00")));
    EXPECT_EQ(lineStarting(six, QStringLiteral("R A Z E M:")), QStringLiteral("R A Z E M: | 0,00 | 0,00 | 0,00"));
    // The other three summaries print a grand total of zero on their first page even when there
    // are no rows.
    for (int kind : {5, 7, 8})
        EXPECT_EQ(lineStarting(lines(print(kind).pages.at(0)), QStringLiteral("R A Z E M:")),
                  QStringLiteral("R A Z E M: | 0,00 | 0,00 | 0,00"))
            << kind;
}

TEST_F(SalesReportsTest, CustomerChoicesSelectTheDocuments)
{
    addDoc({QDate(2026, 11, 3), {{"A", "A", 10}}, 1});                                      // 1 ALFA, cash
    addDoc({QDate(2026, 11, 4), {{"A", "A", 10}}, 2, 0, "", true, false, true, false, false, 1});   // 2 BETA blocked
    addDoc({QDate(2026, 11, 5), {{"A", "A", 10}}, 3, 0, "", true, false, true, false, false, 2});   // 3 other ALFA
    // Each case gives which customers to take, the chosen customer's code and name, and whether
    // only non-cash documents count.
    struct Case { const char* name; CustomerRequest request; std::vector<int> docs; };
    // Rows come ordered by customer name and then by customer code, so both ALFA documents (payers
    // 1 and 3) come before BETA's.
    const Case cases[] = {
        {"all", {}, {1, 3, 2}},
        {"blocked", {CustomerRequest::Who::Blocked, 0, {}, false}, {2}},
        {"chosen", {CustomerRequest::Who::Chosen, 3, QStringLiteral("ALFA"), false}, {3}},
        {"non-cash", {CustomerRequest::Who::All, 0, {}, true}, {3, 2}},
    };
    // Each request must yield exactly the listed document numbers, in that order.
    for (const Case& c : cases) {
        std::vector<int> docs;
        for (const CustomerSalesRow& r : ReadCustomerSales(db::Database::main(), {}, c.request))
            docs.push_back(r.DocumentNo);
        EXPECT_EQ(docs, c.docs) << c.name;
    }
    SummaryRequest req;
    // The same chosen customer with the non-cash flag set, so the printed header shows both
    // choices.
    req.Customers = {CustomerRequest::Who::Chosen, 3, QStringLiteral("ALFA"), true};
    const QStringList l = lines(print(7, req).pages.at(0));
    // The state line is accepted either as a whole line or as the start of a longer one.
    EXPECT_TRUE(l.contains(QStringLiteral("Stan : | Bez znaczenia - BEZGOT"))
                || lineStarting(l, QStringLiteral("Stan : | Bez znaczenia - BEZGOT")).size())
        << qPrintable(l.join(QLatin1Char('\n')));
    EXPECT_EQ(lineStarting(l, QStringLiteral("Kontrahenci : |")), QStringLiteral("Kontrahenci : | Wybrany: (3) ALFA"));
}

TEST_F(SalesReportsTest, CustomerSalesGroupPerCustomerCorrectionsByDifference)
{
    // 1 000,00 net, then corrected to 800,00. The correction counts as -200,00, its difference
    // from the invoice.
    const int inv = addDoc({QDate(2026, 11, 3), {{"A", "A", 1000}}, 1});
    addDoc({QDate(2026, 11, 10), {{"A", "A", 800}}, 1, inv});
    addDoc({QDate(2026, 11, 11), {{"A", "A", 10}}, 1, 0, "EUR"});
    addDoc({QDate(2026, 11, 12), {{"A", "A", 50}}, 3});   // another customer named ALFA
    addDoc({QDate(2026, 11, 4), {{"A", "A", 30}}, 2});

    const Recording& r = print(7);
    const Page& p = r.pages.at(0);
    QStringList l = lines(p);
    const int first = int(l.indexOf(QRegularExpression(QStringLiteral("^1 \\|.*"))));
    ASSERT_GE(first, 0);
    // Customer 1's block lists its documents and then its totals per currency: PLN 1000 - 200 =
    // 800,00, plus a separate EUR line. The grand total adds 800 + 50 + 30 = 880,00 PLN.
    EXPECT_EQ(l.mid(first, 8),
              (QStringList{QStringLiteral("1 | ALFA | FV 1/2026 | 03.11.2026 | 1 000,00 | 230,00 | 1 230,00"),
                           QStringLiteral("KOR 2/2026 | 10.11.2026 | -200,00 | -46,00 | -246,00"),
                           QStringLiteral("FV 3/2026 EUR | 11.11.2026 | 10,00 | 2,30 | 12,30"),
                           QStringLiteral("800,00 | 184,00 | 984,00"),
                           QStringLiteral("EUR | 10,00 | 2,30 | 12,30"),
                           QStringLiteral("2 | ALFA | FV 4/2026 | 12.11.2026 | 50,00 | 11,50 | 61,50"),
                           QStringLiteral("3 | BETA | FV 5/2026 | 04.11.2026 | 30,00 | 6,90 | 36,90"),
                           QStringLiteral("R A Z E M: | 880,00 | 202,40 | 1 082,40")}))
        << qPrintable(l.join(QLatin1Char('\n')));
    // A customer of one document: its row is closed by a bottom line.
    const TextOp* beta = nullptr;
    for (const TextOp* t : p.texts())
        if (t->text == QStringLiteral("BETA"))
            beta = t;
    ASSERT_NE(beta, nullptr);
    // The row's bottom edge is worked out from BETA's baseline, taking the font size as 8: 0.3 of
    // it up to the text's top, then 0.5 of it down past the row.
    const double bottom = beta->y - 0.3 * 8 + 0.5 * 8;
    int bottomLines = 0;
    for (const LineOp* line : p.lines())
        if (line->from.y() == line->to.y() && qAbs(line->from.y() - bottom) < 0.01)
            ++bottomLines;
    // A customer with a single document still needs horizontal segments at the row's bottom, at
    // least seven of them across the table.
    EXPECT_GE(bottomLines, 7);

    const QStringList eight = lines(print(8).pages.at(0));
    const int f8 = int(eight.indexOf(QRegularExpression(QStringLiteral("^1 \\|.*"))));
    ASSERT_GE(f8, 0);
    // Kind 8 prints one total row per customer and currency. The EUR amount goes on an extra line
    // after the customer, and the grand total has an EUR line as well.
    EXPECT_EQ(eight.mid(f8, 6), (QStringList{QStringLiteral("1 | ALFA | 800,00 | 184,00 | 984,00"),
                                             QStringLiteral("ALFA EUR | 10,00 | 2,30 | 12,30"),
                                             QStringLiteral("2 | ALFA | 50,00 | 11,50 | 61,50"),
                                             QStringLiteral("3 | BETA | 30,00 | 6,90 | 36,90"),
                                             QStringLiteral("R A Z E M: | 880,00 | 202,40 | 1 082,40"),
                                             QStringLiteral("R A Z E M: EUR | 10,00 | 2,30 | 12,30")}));
}

TEST_F(SalesReportsTest, CustomerTotalsEqualTheModelTotals)
{
    // Expected totals per payer, accumulated from modelTotals for each document.
    std::map<int, MoneyGrosze> expected;
    for (int i = 0; i < 12; ++i) {
        const int payer = 1 + i % 3;
        // The payer cycles through 1, 2 and 3. Document 10 (i = 9) corrects document 3.
        const int no = addDoc({QDate(2026, 11, 1 + i), {{"A", "A", 10.05 * (i + 1), 1.5}, {"B", "B", 3.33, 3, "8"}},
                               payer, i == 9 ? 3 : 0});
        expected[payer].add(modelTotals(no));
    }
    for (const CustomerTotal& t : TotalByCustomer(ReadCustomerSales(db::Database::main(), {}, {}))) {
        // `of({})` picks the PLN sums, the empty-currency entry.
        const MoneyGrosze m = t.Sums.of({});
        EXPECT_EQ(m.Net, expected[t.KodFi].Net) << t.KodFi;
        EXPECT_EQ(m.Vat, expected[t.KodFi].Vat) << t.KodFi;
        EXPECT_EQ(m.Gross, expected[t.KodFi].Gross) << t.KodFi;
    }
}

TEST_F(SalesReportsTest, ManyCustomerRowsBreakPagesAboveTheFooter)
{
    // 100 documents of 10,00 net each, spread over three customers and 28 days.
    for (int i = 0; i < 100; ++i)
        addDoc({QDate(2026, 11, 1 + i % 28), {{"A", "A", 10}}, 1 + i % 3});
    for (int kind : {7, 8}) {
        const Recording& r = print(kind);
        expectFooterClear(r);
        // The grand total must reach 100 x 1000 grosze = 1 000,00 across all pages.
        EXPECT_EQ(lineStarting(allLines(r), QStringLiteral("R A Z E M:")).section(QStringLiteral(" | "), 1, 1),
                  money(100 * 1000))
            << kind;
    }
}

} // namespace

// ---- the chooser runs every summary ----

class ChooserRunsSummaries : public SalesReportsTest
{
protected:
    // The stored values go to a file in the test's folder, so the chooser's saved choices do not
    // leak between tests.
    ChooserRunsSummaries()
    {
        ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
        RegisterDocListReports();
        // The current runner is saved before being replaced, so the destructor can put it back.
        previousRunner = TfrmZestawienia::RunReport;
        // The replacement answers the setup dialog, records which kind was asked for, and prints
        // into the fixture's recorder.
        TfrmZestawienia::RunReport = [this](QWidget* owner, int kind) {
            answerSetupWithFile();
            kinds << kind;
            return DoReport(owner, kind, rs);
        };
    }
    ~ChooserRunsSummaries() override
    {
        // Restore the runner and the storage file, and unregister kinds 3 and 4, the document list
        // reports registered in the constructor.
        TfrmZestawienia::RunReport = previousRunner;
        ui::StoredValues::setStorageFile(QString());
        RegisterReportKind(3, nullptr);
        RegisterReportKind(4, nullptr);
    }
    QList<int> kinds;
    std::function<bool(QWidget*, int)> previousRunner;
};

TEST_F(ChooserRunsSummaries, EachEntryPrintsItsSummaryWithTheChosenFilter)
{
    // This document is dated before the chosen range, so it shows in a total only where the filter
    // does not cut it out.
    addDoc({QDate(2026, 10, 30), {{"A1", "LAMPA", 7}}});
    addDoc({QDate(2026, 11, 3), {{"A1", "LAMPA", 10}}, 2});
    addDoc({QDate(2026, 11, 4), {{"A1", "LAMPA", 20}}, 1, 0, "", true, false, true, false, false, 1});
    TfrmZestawienia f;
    f.DataOd->setText(QStringLiteral("01.11.2026"));
    f.DataDo->setText(QStringLiteral("30.11.2026"));
    struct Case { int child; const char* title; const char* total; };
    // Child n of the first tree entry runs kind n + 2. The monthly summary's total of 37,00
    // includes the October document of 7,00, while the others stay at 30,00.
    const Case cases[] = {
        {1, "Lista dokumentów", "R A Z E M: | 30,00 | 6,90 | 36,90"},
        {2, "Zbiorcza sprzedaż z podziałem na miesiące", "R A Z E M | 37,00 | 8,51 | 45,51"},
        {3, "Sprzedaż z podziałem na towary", "R A Z E M: | 30,00 | 6,90 | 36,90"},
        {4, "Zbiorcza sprzedaż z podziałem na towary", "R A Z E M: | 30,00 | 6,90 | 36,90"},
        {5, "Sprzedaż z podziałem na kontrahentów", "R A Z E M: | 20,00 | 4,60 | 24,60"},
        {6, "Zbiorcza sprzedaż z podziałem na kontrahentów", "R A Z E M: | 30,00 | 6,90 | 36,90"},
    };
    for (const Case& c : cases) {
        f.TreeView->setCurrentItem(f.TreeView->topLevelItem(0)->child(c.child));
        // The customer summary is asked for all customers but non-cash documents only, which
        // leaves 20,00. These check boxes stay set for child 6 as well.
        if (c.child == 5) {
            f.rbnKWszyscy->setChecked(true);
            f.ckBezgotowkowe->setChecked(true);
        }
        ASSERT_TRUE(f.btnPrint->isEnabled()) << c.child;
        QTest::mouseClick(f.btnPrint, Qt::LeftButton);
        const QStringList l = allLines(rs.lastRecording());
        EXPECT_TRUE(l.contains(QString::fromUtf8(c.title))) << c.title;
        EXPECT_EQ(lineStarting(l, QStringLiteral("R A Z E M")), QString::fromUtf8(c.total)) << c.title;
    }
    // Every entry reached the runner once, in tree order.
    EXPECT_EQ(kinds, (QList<int>{3, 4, 5, 6, 7, 8}));
}

// ---- every summary against the document model, by price kind and VAT rule ----

struct ModelCase
{
    // The name becomes the test's name suffix.
    const char* name;
    // Passed to SummaryFixture's constructor.
    bool sumVatPoz;
    // Copied into each document's cenyNetto.
    bool cenyNetto;
};
NAMED_CASE_PRINTS_ITS_NAME(ModelCase)

class SummariesMatchTheModel : public SummaryFixture, public ::testing::WithParamInterface<ModelCase>
{
protected:
    // The fixture is built with the case's VAT rule before any document exists.
    SummariesMatchTheModel() : SummaryFixture(GetParam().sumVatPoz) {}
};

TEST_P(SummariesMatchTheModel, DocumentTotalsAndLineSums)
{
    const bool net = GetParam().cenyNetto;
    std::vector<int> docs;
    for (int i = 0; i < 8; ++i) {
        // The months cycle from October to December and the days run 1, 4, ..., 22. The quantities
        // and MŁOTEK's rate vary by document, so per-rate and per-line rounding can differ.
        SumDoc d{QDate(2026, 10 + i % 3, 1 + 3 * i), {{"A1", "LAMPA", 215.18, 4.0 + i, "5"},
                                                      {"B1", "MŁOTEK", 140.19, 6, i % 2 ? "5" : "23"},
                                                      {"C1", "PIŁA", 0.33, 7, "8", 12.5}}};
        d.cenyNetto = net;
        d.payer = 1 + i % 3;
        // The seventh document corrects the second, so every summary must count a correction by
        // its difference.
        d.korektaNo = i == 6 ? docs[1] : 0;
        docs.push_back(addDoc(d));
    }
    MoneyGrosze all;
    std::map<int, MoneyGrosze> byCustomer;
    std::map<int, MoneyGrosze> byMonth;
    // Model totals per document are summed three ways: overall, per payer and per issue month. All
    // the documents fall in one year, so the month alone is enough as a key.
    for (int no : docs) {
        const MoneyGrosze m = modelTotals(no);
        all.add(m);
        byCustomer[SqlHelpers::value(QStringLiteral("select PlatnikNo from FAKTURA where DocumentNo = %1").arg(no)).toInt()]
            .add(m);
        byMonth[SqlHelpers::value(QStringLiteral("select DataWyst from FAKTURA where DocumentNo = %1").arg(no))
                    .toDate()
                    .month()]
            .add(m);
    }

    MoneyGrosze list;
    // The document list must add up to the model's overall net, VAT and gross.
    for (const DocListRow& r : ReadDocList(db::Database::main(), {}, false))
        list.add(r.Amount);
    EXPECT_EQ(list.Net, all.Net);
    EXPECT_EQ(list.Vat, all.Vat);
    EXPECT_EQ(list.Gross, all.Gross);

    // Each month's period row must match that month's model sums.
    for (const PeriodRow& r : ReadPeriodTotals(db::Database::main(), {})) {
        EXPECT_EQ(r.Sums.Net, byMonth[r.Month].Net) << r.Month;
        EXPECT_EQ(r.Sums.Vat, byMonth[r.Month].Vat) << r.Month;
    }
    // Customer totals in PLN must match the model for each payer.
    for (const CustomerTotal& t : TotalByCustomer(ReadCustomerSales(db::Database::main(), {}, {}))) {
        EXPECT_EQ(t.Sums.of({}).Net, byCustomer[t.KodFi].Net) << t.KodFi;
        EXPECT_EQ(t.Sums.of({}).Gross, byCustomer[t.KodFi].Gross) << t.KodFi;
    }

    GoodsSalesData goods;
    goods.Read(db::Database::main(), {}, false);
    qint64 goodsNet = 0, goodsVat = 0;
    for (const GoodsEntry& e : goods.Entries) {
        goodsNet += e.Sums.Net;
        goodsVat += e.Sums.Vat;
    }
    // The goods totals are checked against the SQL line sums rather than the model, because they
    // come from lines, not document totals.
    const auto lines = sqlLineSums();
    EXPECT_EQ(goodsNet, lines.first);
    EXPECT_EQ(goodsVat, lines.second);
}

// All four combinations of net or gross prices and per-rate or per-line VAT run the same checks.
INSTANTIATE_TEST_SUITE_P(Prices, SummariesMatchTheModel,
                         ::testing::Values(ModelCase{"net_prices_vat_per_rate", false, true},
                                           ModelCase{"net_prices_vat_per_line", true, true},
                                           ModelCase{"gross_prices_vat_per_rate", false, false},
                                           ModelCase{"gross_prices_vat_per_line", true, false}),
                         CaseTestName<ModelCase>);

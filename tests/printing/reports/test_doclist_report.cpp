// The document list (kind 3) and the totals by month or day (kind 4): their
// data against the document model's totals, and their pages as recorded.
#include "printing/reports/DocListReport.h"
#include "printing/reports/ReportHandlers.h"
#include "printing/reports/SalesSummaries.h"

#include "tests/printing/reports/SummaryFixture.h"
#include "support/NamedCase.h"

#include "documents/numbering/NumberCounters.h"
#include "platform/db/Database.h"
#include "platform/ui/PolishFormat.h"


using namespace report;

namespace {

// Registers the handlers for kinds 3 and 4 for each test and unregisters both afterwards, so other
// suites don't see them.
class DocListTest : public SummaryFixture
{
protected:
    DocListTest() { RegisterDocListReports(); }
    ~DocListTest() override
    {
        RegisterReportKind(3, nullptr);
        RegisterReportKind(4, nullptr);
    }

    // Builds an expected money cell from grosze the same way for every test in this file.
    static QString money(qint64 grosze) { return plain(MoneyText(grosze)); }
};

TEST(DocumentTypeLetter, FollowsTheFlagsLaterRulesWinning)
{
    // The table shows the precedence. A correction wins over pro forma and VAT. userType gives "U"
    // with VAT alone, but an empty letter together with pro forma. With neither VAT nor pro forma
    // the letter is "R".
    struct Case { bool proForma, vat, korekta, userType; const char* letter; };
    const Case cases[] = {
        {true, true, false, false, "P"},  {false, true, false, false, "V"}, {false, false, false, false, "R"},
        {false, true, true, false, "K"},  {true, false, true, false, "K"},  {false, true, false, true, "U"},
        {true, true, false, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentTypeLetter(c.proForma, c.vat, c.korekta, c.userType), QString::fromUtf8(c.letter))
            << c.proForma << c.vat << c.korekta << c.userType;
}

TEST_F(DocListTest, RowsTakeTheModelTotalsACorrectionByItsDifference)
{
    // inv is 2 × 500 = 1000.00 net. kor is customer 2's correction down to 2 × 400 = 800.00, so
    // its row shows -200.00.
    const int inv = addDoc({QDate(2026, 11, 3), {{"A1", "LAMPA", 500, 2}}});
    const int kor = addDoc({QDate(2026, 11, 20), {{"A1", "LAMPA", 400, 2}}, 2, inv});
    // Its corrected document and its customer are gone: the correction keeps
    // its own totals and stays on the list.
    SqlHelpers::exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Payer 9 and corrected key 999 don't exist. Foreign keys are off only around this one insert.
    const int orphan = addDoc({QDate(2026, 11, 21), {{"A1", "LAMPA", 10}}, 9, 999});
    SqlHelpers::exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Lines of 860.72 and 841.14 at 5%. The document's VAT is taken on the 1701.86 sum: 85.093 →
    // 85.09.
    const int eur = addDoc({QDate(2026, 11, 22), {{"B1", "MŁOTEK", 215.18, 4, "5"}, {"B1", "MŁOTEK", 140.19, 6, "5"}},
                            1, 0, "EUR"});
    // Marks inv as fully paid, so row 0 shows "tak" and the unpaid ones show "-".
    SqlHelpers::exec(QStringLiteral("update FAKTURA set ZaplataCalosc = 1 where DocumentNo = :n"), {{"n", inv}});

    // With no filter and false, rows come in key order, which row indexes 0 to 3 rely on.
    const auto rows = ReadDocList(db::Database::main(), {}, false);
    ASSERT_EQ(rows.size(), 4u);
    // Net, VAT and gross of each row must match the document model's totals, a correction's as its
    // difference.
    for (const DocListRow& r : rows) {
        const MoneyGrosze m = modelTotals(r.DocumentNo);
        EXPECT_EQ(r.Amount.Net, m.Net) << r.DocumentNo;
        EXPECT_EQ(r.Amount.Vat, m.Vat) << r.DocumentNo;
        EXPECT_EQ(r.Amount.Gross, m.Gross) << r.DocumentNo;
    }
    EXPECT_EQ(rows[1].Amount.Net, -20000);   // 1000 net lowered to 800
    EXPECT_EQ(rows[1].Typ, QStringLiteral("K"));
    EXPECT_EQ(rows[0].Typ, QStringLiteral("V"));
    EXPECT_EQ(rows[0].Zaplacona, QStringLiteral("tak"));
    EXPECT_EQ(rows[1].Zaplacona, QStringLiteral("-"));
    EXPECT_EQ(rows[1].Kontrah, QStringLiteral("BETA"));
    EXPECT_EQ(rows[2].DocumentNo, orphan);
    EXPECT_EQ(rows[2].Amount.Net, 1000);
    EXPECT_TRUE(rows[2].Kontrah.isEmpty());   // a missing customer drops nothing
    EXPECT_EQ(rows[3].DocumentNo, eur);
    EXPECT_EQ(rows[3].NumerStr, QStringLiteral("FV 4/2026 EUR"));
    EXPECT_EQ(rows[3].Currency, QStringLiteral("EUR"));
    EXPECT_EQ(rows[3].Amount.Vat, 8509);   // the document's VAT, not its lines' 85,10
    Q_UNUSED(kor);
}

TEST_F(DocListTest, FilterAndOrderSelectTheDocuments)
{
    addDoc({QDate(2026, 11, 20), {{"A", "A", 1}}});                      // 1
    addDoc({QDate(2026, 11, 5), {{"A", "A", 1}}, 1, 0, "", true, false, false, false, true});   // 2 paid
    addDoc({QDate(2026, 11, 5), {{"A", "A", 1}}, 1, 0, "", true, true});   // 3 pro forma
    addDoc({QDate(2026, 10, 31), {{"A", "A", 1}}});                      // 4 before the range
    SqlHelpers::exec(QStringLiteral("update FAKTURA set Numer = 1 where DocumentNo = 2"));

    auto keys = [](const std::vector<DocListRow>& rows) {
        std::vector<int> k;
        for (const DocListRow& r : rows)
            k.push_back(r.DocumentNo);
        return k;
    };
    DocumentFilter f;
    // The default filter leaves pro forma 3 out. false orders rows by key. true orders them by
    // date: 4 (31.10), 2 (5.11), 1 (20.11).
    EXPECT_EQ(keys(ReadDocList(db::Database::main(), f, false)), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(keys(ReadDocList(db::Database::main(), f, true)), (std::vector<int>{4, 2, 1}));
    f.dataOd = QDate(2026, 11, 1);
    f.dataDo = QDate(2026, 11, 30);
    f.seriesChosen = true;
    f.seriesKey = 1;
    f.paid = DocumentFilter::Paid::Paid;
    // November, series key 1 and paid together keep only document 2.
    EXPECT_EQ(keys(ReadDocList(db::Database::main(), f, false)), (std::vector<int>{2}));
    f.paid = DocumentFilter::Paid::Any;
    f.typeChosen = true;
    f.typeIndex = 0;   // "ProForma"
    // The date and series filters stay set; choosing type 0 then keeps only the pro forma.
    EXPECT_EQ(keys(ReadDocList(db::Database::main(), f, false)), (std::vector<int>{3}));
}

TEST_F(DocListTest, OnePageHasItsCellsAndOneClosingRow)
{
    const int inv = addDoc({QDate(2026, 11, 3), {{"A1", "LAMPA", 1000}}});
    addDoc({QDate(2026, 11, 20), {{"A1", "LAMPA", 800}}, 2, inv});
    const Recording& r = print(3);
    ASSERT_EQ(r.pageCount(), 1);
    const Page& p = r.pages[0];
    const TextOp* lp = nullptr;
    for (const TextOp* t : p.texts())
        if (t->text == QStringLiteral("Lp."))
            lp = t;
    ASSERT_NE(lp, nullptr);
    // headerEdges gives the column borders at the row top: 11 x positions for ten columns, from 10
    // to 200.
    const double top = lp->y - 0.3 * 8;
    EXPECT_EQ(headerEdges(p, top), (std::set<double>{10, 18, 47, 55, 98, 115, 132, 152, 172, 192, 200}));

    const QStringList l = lines(p);
    EXPECT_TRUE(l.contains(QStringLiteral("Lista dokumentów")));
    // The correction prints its difference: -200,00 net and 23% of it, -46,00 VAT.
    EXPECT_EQ(lineStarting(l, QStringLiteral("2 |")),
              QStringLiteral("2 | KOR 2/2026 | K | BETA | 20.11.2026 | 04.12.2026 | -200,00 | -46,00 | -246,00 | -"));
    // The total is 1000 − 200 = 800,00, with 184,00 VAT and 984,00 gross.
    EXPECT_EQ(lineStarting(l, QStringLiteral("R A Z E M:")),
              QStringLiteral("R A Z E M: | 800,00 | 184,00 | 984,00"));
    // A single page has neither a page sum nor a carried-over line.
    EXPECT_EQ(lineStarting(l, QStringLiteral("suma strony")), QString());
    EXPECT_EQ(lineStarting(l, QStringLiteral("z poprzedniej")), QString());
    expectFooterClear(r);
}

TEST_F(DocListTest, PagesCarryTheirSumsPerCurrency)
{
    // Every third document (i % 3 == 0) is in EUR: 30 in EUR and 60 local, each 10,00 net.
    for (int i = 0; i < 90; ++i)
        addDoc({QDate(2026, 11, 1 + i % 28), {{"A1", "LAMPA", 10}}, 1, 0, i % 3 == 0 ? "EUR" : ""});
    const Recording& r = print(3);
    ASSERT_EQ(r.pageCount(), 2);
    const QStringList p1 = lines(r.pages[0]), p2 = lines(r.pages[1]);
    // Document rows start with Lp. followed by a number beginning with "FV".
    const QStringList rows1 = p1.filter(QRegularExpression(QStringLiteral("^\\d+ \\| FV")));
    const qint64 eur1 = rows1.filter(QStringLiteral(" EUR |")).size() * 1000;
    const qint64 local1 = rows1.size() * 1000 - eur1;
    // The net sum of the line starting with `caption` and ending with the currency.
    auto net = [](const QStringList& l, const QString& caption, const QString& currency) {
        for (const QString& s : l)
            if (s.startsWith(caption) && (currency.isEmpty() ? s.count(QLatin1Char('|')) == 3
                                                                                    : s.endsWith(currency)))
                return s.section(QStringLiteral(" | "), 1, 1);
        return QString();
    };
    const QString eur = QStringLiteral("EUR");
    // Page 1's local sum: net, 23% VAT and 123% gross. local1 is a multiple of 1000, so the
    // integer division is exact.
    EXPECT_EQ(lineStarting(p1, QStringLiteral("suma strony |")), QStringLiteral("suma strony | ") + money(local1) +
              QStringLiteral(" | ") + money(local1 * 23 / 100) + QStringLiteral(" | ") + money(local1 * 123 / 100));
    EXPECT_EQ(net(p1, QStringLiteral("suma strony"), eur), money(eur1));
    // Page 2 opens with page 1's sums carried over, one line per currency.
    EXPECT_EQ(net(p2, QStringLiteral("z poprzedni"), {}), money(local1));
    EXPECT_EQ(net(p2, QStringLiteral("z poprzedni"), eur), money(eur1));
    // The closing totals cover all 60 local and all 30 EUR documents.
    EXPECT_EQ(net(p2, QStringLiteral("R A Z E M"), {}), money(60 * 1000));
    EXPECT_EQ(net(p2, QStringLiteral("R A Z E M"), eur), money(30 * 1000));
    EXPECT_EQ(lineStarting(p2, QStringLiteral("R A Z E M:")), QString());
    expectFooterClear(r);
}

TEST_F(DocListTest, AnEmptySelectionPrintsTheHeaderAndZeroSums)
{
    // With no documents, page 0 still carries the header and the closing row.
    const QStringList l = lines(print(3).pages.at(0));
    // Titles are fitted into their cells: the widest made smaller, none cut.
    EXPECT_EQ(lineStarting(l, QStringLiteral("Lp. |")),
              QStringLiteral("Lp. | Numer | Typ | Kontrahent | Data wyst | Data płat. | Netto | VAT | Brutto | Zapł."));
    EXPECT_EQ(lineStarting(l, QStringLiteral("R A Z E M:")), QStringLiteral("R A Z E M: | 0,00 | 0,00 | 0,00"));
}

// ---- totals by month or day ----

TEST_F(DocListTest, PeriodTotalsCountACorrectionOnItsOwnDate)
{
    // The February document is 200 + 50 + 7 = 257,00 net.
    const int feb = addDoc({QDate(2026, 2, 10), {{"A1", "LAMPA", 100, 2}, {"B1", "MŁOTEK", 50}, {"C1", "PIŁA", 7}}});
    // In March: LAMPA lowered, MŁOTEK removed, PIŁA unchanged, KLUCZ added.
    const int mar = addDoc({QDate(2026, 3, 2), {{"A1", "LAMPA", 100, 1}, {"C1", "PIŁA", 7}, {"D1", "KLUCZ", 30}}, 1, feb});
    addDoc({QDate(2026, 3, 5), {{"A1", "LAMPA", 215.18, 4, "5"}, {"A1", "LAMPA", 140.19, 6, "5"}}});
    addDoc({QDate(2026, 3, 6), {{"A1", "LAMPA", 10}}, 1, 0, "EUR"});
    addDoc({QDate(2026, 3, 7), {{"A1", "LAMPA", 10}}, 1, 0, "", true, true});   // pro forma: never counted

    // Returns zero sums when no row has that month and currency.
    auto find = [](const std::vector<PeriodRow>& rows, int month, const QString& currency) {
        for (const PeriodRow& r : rows)
            if (r.Month == month && r.Currency == currency)
                return r.Sums;
        return MoneyGrosze{};
    };
    PeriodRequest all;
    const auto rows = ReadPeriodTotals(db::Database::main(), all);
    ASSERT_EQ(rows.size(), 3u);   // February, March, March in EUR
    EXPECT_EQ(rows[2].Currency, QStringLiteral("EUR"));
    // March is the correction's model totals plus document 3's.
    MoneyGrosze march = modelTotals(mar);
    march.add(modelTotals(3));
    EXPECT_EQ(find(rows, 2, {}).Net, modelTotals(feb).Net);
    EXPECT_EQ(find(rows, 3, {}).Net, march.Net);
    EXPECT_EQ(find(rows, 3, {}).Vat, march.Vat);
    // Gross is expected as net plus VAT.
    EXPECT_EQ(find(rows, 3, {}).Gross, march.Net + march.Vat);
    EXPECT_EQ(find(rows, 3, QStringLiteral("EUR")).Net, 1000);

    // Filtered by goods: line values, the correction's difference per index.
    struct Case { const char* name; const char* index; const char* symbol; qint64 febNet, marNet, marVat; };
    // A1: February 2 × 100, then in March -100 from the correction plus document 3's lines with
    // their own VAT (43,04 and 42,06, not the document's 85,09). B1: -50,00 and -11,50. C1: no
    // difference. KLUCZ, by symbol: only March, 30,00 and 6,90.
    const Case cases[] = {
        {"lowered", "A1", nullptr, 20000, -10000 + 86072 + 84114, -2300 + 4304 + 4206},
        {"removed", "B1", nullptr, 5000, -5000, -1150},
        {"unchanged", "C1", nullptr, 700, 0, 0},
        {"added", nullptr, "KLUCZ", 0, 3000, 690},
    };
    for (const Case& c : cases) {
        PeriodRequest r;
        r.indexChosen = c.index != nullptr;
        r.index = QString::fromUtf8(c.index);
        r.symbolChosen = c.symbol != nullptr;
        r.symbol = QString::fromUtf8(c.symbol);
        const auto got = ReadPeriodTotals(db::Database::main(), r);
        EXPECT_EQ(find(got, 2, {}).Net, c.febNet) << c.name;
        EXPECT_EQ(find(got, 3, {}).Net, c.marNet) << c.name;
        EXPECT_EQ(find(got, 3, {}).Vat, c.marVat) << c.name;
    }
    // Chosen months are whole months.
    PeriodRequest r;
    r.monthsChosen = true;
    r.dateFrom = QDate(2026, 3, 20);
    r.dateTo = QDate(2026, 3, 21);
    // 20–21 March widens to the whole month, giving the local and EUR March rows even though no
    // document falls on those days.
    EXPECT_EQ(ReadPeriodTotals(db::Database::main(), r).size(), 2u);
    r.byDay = true;
    // By day the same two dates select no document.
    EXPECT_TRUE(ReadPeriodTotals(db::Database::main(), r).empty());
}

TEST_F(DocListTest, ByDayEachMonthEndsWithItsSumsAndASpacer)
{
    // Both 10 November documents merge into one day row of 150,00. Lp. keeps counting across
    // months.
    addDoc({QDate(2026, 11, 10), {{"A1", "LAMPA", 100}}});
    addDoc({QDate(2026, 11, 10), {{"A1", "LAMPA", 50}}});
    addDoc({QDate(2026, 11, 24), {{"A1", "LAMPA", 10}}});
    addDoc({QDate(2026, 12, 1), {{"A1", "LAMPA", 1}}});
    SummaryRequest req;
    req.Period.byDay = true;
    const QStringList l = lines(print(4, req).pages.at(0));
    const int first = int(l.indexOf(QRegularExpression(QStringLiteral("^1 \\|.*"))));
    ASSERT_GE(first, 0);
    EXPECT_EQ(l.mid(first, 5),
              (QStringList{QStringLiteral("1 | 2026 | 10.11.2026 (wt.) | 150,00 | 34,50 | 184,50"),
                           QStringLiteral("2 | 2026 | 24.11.2026 (wt.) | 10,00 | 2,30 | 12,30"),
                           QStringLiteral("Razem listopad 2026 | 160,00 | 36,80 | 196,80"),
                           QStringLiteral("3 | 2026 | 01.12.2026 (wt.) | 1,00 | 0,23 | 1,23"),
                           QStringLiteral("Razem grudzień 2026 | 1,00 | 0,23 | 1,23")}));
    // The grand total is 150 + 10 + 1 = 161,00, with 37,03 VAT and 198,03 gross.
    EXPECT_EQ(l.value(first + 5), QStringLiteral("R A Z E M | 161,00 | 37,03 | 198,03"));
    // No day range was chosen, so the header says all days.
    EXPECT_TRUE(l.contains(QStringLiteral("Dni     : | Wszystkie")));
}

TEST_F(DocListTest, ByDayNamesTheDaysAsANumberPictureDoes)
{
    // Monday 2 to Sunday 8 March 2026.
    for (int d = 2; d <= 8; ++d)
        addDoc({QDate(2026, 3, d), {{"A1", "LAMPA", 10}}});
    SummaryRequest req;
    req.Period.byDay = true;
    const QStringList l = lines(print(4, req).pages.at(0));
    const char* const expected[] = {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."};
    // Row d − 1 holds date d, and its day name must be the one the <ddd> picture gives for that
    // date.
    for (int d = 2; d <= 8; ++d) {
        const QDate date(2026, 3, d);
        const QString name = ExpandNumberPicture(QStringLiteral("<ddd>"), 1, 1, 1, date);
        EXPECT_EQ(name, QString::fromUtf8(expected[d - 2]));
        EXPECT_TRUE(lineStarting(l, QStringLiteral("%1 | 2026 | %2 (%3) |").arg(d - 1).arg(ui::formatDate(date), name))
                        .size())
            << l.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DocListTest, ByMonthWithoutDocumentsPrintsZeroTotal)
{
    // A range from 5 November to 5 December with no documents: the total row is all zeros and no
    // month "Razem" row appears.
    SummaryRequest req;
    req.Period.monthsChosen = true;
    req.Period.dateFrom = QDate(2026, 11, 5);
    req.Period.dateTo = QDate(2026, 12, 5);
    const QStringList l = lines(print(4, req).pages.at(0));
    EXPECT_TRUE(l.contains(QStringLiteral("Zbiorcza sprzedaż z podziałem na miesiące")));
    EXPECT_TRUE(lineStarting(l, QStringLiteral("Miesiące: | listopad  2026 - grudz")).size());
    EXPECT_TRUE(l.contains(QStringLiteral("Lp. | Rok | Miesiąc | Netto | VAT | Brutto")));
    EXPECT_EQ(lineStarting(l, QStringLiteral("R A Z E M")), QStringLiteral("R A Z E M | 0,00 | 0,00 | 0,00"));
    EXPECT_EQ(lineStarting(l, QStringLiteral("Razem")), QString());
}

TEST_F(DocListTest, ManyPeriodsBreakPagesAboveTheFooter)
{
    // 70 documents 5 days apart from 1 January 2026, alternating local and EUR: 35 of each, 10,00
    // net apiece, each on its own day row.
    for (int d = 0; d < 70; ++d)
        addDoc({QDate(2026, 1, 1).addDays(d * 5), {{"A1", "LAMPA", 10}}, 1, 0, d % 2 ? "EUR" : ""});
    SummaryRequest req;
    req.Period.byDay = true;
    const Recording& r = print(4, req);
    ASSERT_GE(r.pageCount(), 2);
    // No text or line on any page may reach the footer.
    expectFooterClear(r);
    const QStringList all = allLines(r);
    EXPECT_EQ(lineStarting(all, QStringLiteral("R A Z E M |")).section(QStringLiteral(" | "), 1, 1), money(35 * 1000));
    EXPECT_EQ(lineStarting(all, QStringLiteral("R A Z E M EUR")).section(QStringLiteral(" | "), 1, 1),
              money(35 * 1000));
}

} // namespace

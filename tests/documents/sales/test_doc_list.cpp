// The document list: its query (kinds, periods, filter, series), the window's
// commands (correction, deletion, paid flag, pick) and the filter dialog.
#include "core/startup/TMainForm.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/sales/DocList.h"
#include "documents/sales/TDocListFilterForm.h"
#include "documents/sales/TDocListForm.h"
#include "platform/db/Query.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "tests/documents/SettingsScope.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Btn = ui::MessageBox::Button;

// Binds every entry of params by name, opens the query and returns the first column of the row it
// stands on as an int; the tests use it for count(*) and single-field checks.
int scalar(const QString& sql, const QVariantMap& params = {})
{
    db::Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.value(0).toInt();
}

// Every flag column is set to 'T', and the generated key is returned; the tests use that key as
// the payer (PlatnikNo) of documents and as the code bounds Kod_od/Kod_do of the filter.
int addListCustomer(const QString& symbol)
{
    db::Query q(QStringLiteral("insert into FIRMY (Symbol, Aktywny, Odbiorca, Dostawca) values (:s, 'T', 'T', 'T')"));
    q.setParam(QStringLiteral("s"), symbol);
    q.exec();
    return int(q.lastInsertId());
}

// The key is given by the caller rather than generated, so it is returned as passed; documents
// refer to it through NumerStylNo and the series combo selects by it.
int addSeries(const QString& name, int key)
{
    db::Query q(QStringLiteral("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                               "values (:k, :n, 2, '<NR>', 1)"));
    q.setParam(QStringLiteral("k"), key);
    q.setParam(QStringLiteral("n"), name);
    q.exec();
    return key;
}

// A stored document; flags as the save modes leave them.
struct Doc {
    // addDoc turns each kind into a flag combination: ProForma sets ProForma and VAT, Vat sets
    // VAT, Bill sets none, CorrVat sets VAT and Korekta, CorrBill sets Korekta, User sets
    // UserType, and UserCorr sets UserType and Korekta.
    enum Kind { ProForma, Vat, Bill, CorrVat, CorrBill, User, UserCorr };
    Doc(const QString& number, const QDate& wyst, int payer, Kind kind = Vat, bool paid = false, int series = 0,
        const QDate& sprz = {}, const QDate& plat = {}, int korektaNo = 0)
        : number(number), wyst(wyst), payer(payer), kind(kind), paid(paid), series(series), sprz(sprz), plat(plat),
          korektaNo(korektaNo)
    {
    }
    QString number;
    QDate wyst;
    int payer;
    Kind kind;
    bool paid;
    // The NumerStylNo key of a series made by addSeries; 0 leaves the document outside any series
    // that addSeries made.
    int series;
    // An invalid sprz makes addDoc store the issue date; an invalid plat makes it store the issue
    // date plus 14 days.
    QDate sprz;
    QDate plat;
    // DocumentNo of the document this one corrects, or 0; deletion of a document that a stored
    // correction points to is refused.
    int korektaNo;
};

// Every header gets Numer 1 and totals 100/23/123, so the documents differ only by NumerStr,
// dates, flags, payer and series. One FAKSPEC line is added so the deletion checks can see that
// lines go with the header.
int addDoc(const Doc& d)
{
    db::Query q;
    q.add(QStringLiteral("insert into FAKTURA (Numer, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, "
                         "PlatnoscData, ZaplataCalosc, Waluta, ProForma, VAT, Korekta, UserType, KorektaNo, "
                         "NumerStylNo, TotalNetto, TotalVAT, TotalBrutto)"));
    q.add(QStringLiteral("values (1, :nr, :p, :p, :w, :s, :pl, :paid, 'zł', :pf, :vat, :kor, :ut, :kno, :ser, "
                         "100, 23, 123)"));
    q.setParam(QStringLiteral("nr"), d.number);
    // A payer of 0 binds NULL; the same :p fills both PlatnikNo and OdbiorcaNo.
    q.setParam(QStringLiteral("p"), d.payer ? QVariant(d.payer) : QVariant());
    q.setParam(QStringLiteral("w"), d.wyst);
    q.setParam(QStringLiteral("s"), d.sprz.isValid() ? d.sprz : d.wyst);
    q.setParam(QStringLiteral("pl"), d.plat.isValid() ? d.plat : d.wyst.addDays(14));
    q.setParam(QStringLiteral("paid"), d.paid);
    q.setParam(QStringLiteral("pf"), d.kind == Doc::ProForma);
    // A pro forma counts as VAT too, so the tab must tell it apart by its ProForma flag.
    q.setParam(QStringLiteral("vat"), d.kind == Doc::Vat || d.kind == Doc::CorrVat || d.kind == Doc::ProForma);
    q.setParam(QStringLiteral("kor"), d.kind == Doc::CorrVat || d.kind == Doc::CorrBill || d.kind == Doc::UserCorr);
    q.setParam(QStringLiteral("ut"), d.kind == Doc::User || d.kind == Doc::UserCorr);
    q.setParam(QStringLiteral("kno"), d.korektaNo);
    q.setParam(QStringLiteral("ser"), d.series);
    q.exec();
    // The header's generated key ties the line to it through FAKSPEC.DocumentNo and is what the
    // caller gets back.
    const int doc = int(q.lastInsertId());
    db::Query line(QStringLiteral("insert into FAKSPEC (DocumentNo, PozycjaNo, Symbol, Ilosc, Cena) "
                                  "values (:d, 1, 'X', 1, 100)"));
    line.setParam(QStringLiteral("d"), doc);
    line.exec();
    return doc;
}

// The list's numbers, every page read.
QStringList listed(TDocListForm& f)
{
    // The model reads in pages, 200 rows as the paging check further down shows, so it is fetched
    // until nothing is left; without this rowCount covers only the first page.
    while (f.FakturaQ->canFetchMore())
        f.FakturaQ->fetchMore();
    QStringList out;
    for (int r = 0; r < f.FakturaQ->rowCount(); ++r)
        out << f.FakturaQ->rawValue(r, QStringLiteral("NumerStr")).toString();
    return out;
}

// For lists whose order is not checked, such as documents sharing one issue date.
QSet<QString> listedSet(TDocListForm& f)
{
    const QStringList l = listed(f);
    return QSet<QString>(l.cbegin(), l.cend());
}

QSet<QString> set(std::initializer_list<const char*> items)
{
    QSet<QString> s;
    for (const char* i : items)
        s << QString::fromUtf8(i);
    return s;
}

// Sets the combo and then calls the form's change handler directly, so the new period takes effect
// whether or not setting the index alone reaches the form.
void choosePeriod(TDocListForm& f, int period)
{
    f.OkresLB->setCurrentIndex(period);
    f.OkresLBChange();
}

// Runs `action` once the next modal window is up.
void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

// The hooks EditDocument, PrintDocument, OpenReports and PickCustomer are static, so TearDown
// clears the first three and restores PickCustomer from saved; otherwise a hook set in one test
// would still point at its captured locals in the next.
class DocListForm : public DataFolderTest {
protected:
    void TearDown() override
    {
        TDocListForm::EditDocument = nullptr;
        TDocListForm::PrintDocument = nullptr;
        TDocListForm::OpenReports = nullptr;
        TDocListFilterForm::PickCustomer = saved;
    }
    SettingsScope settings;
    MessageRecorder messages;
    // Today is 15 March 2024 unless a test moves it, so "Bieżący miesiąc" covers 1 to 31 March
    // 2024 and the current quarter covers January to March.
    FixedClock clock{QDate(2024, 3, 15)};
    // Read when the fixture is built, before any test body can replace the hook.
    std::function<bool(QString&, int&)> saved = TDocListFilterForm::PickCustomer;
};

} // namespace

// ---------------------------------------------------------------- the query

namespace {

// The periods counted from today, with the first and last day they cover
// (none for "Wszystkie").
struct PeriodCase {
    // The date the period is counted from.
    QDate today;
    // One of the dp period values, as given to DocListPeriodBounds or used as the OkresLB index.
    int period;
    // Inclusive bounds; both invalid means the period has no bounds.
    QDate from, to;
};
// The same table drives both the bounds function and the window, so the SQL is checked against the
// dates the function computes.
const PeriodCase kPeriodCases[] = {
    // January: the previous month and quarter lie in the previous year.
    {{2024, 1, 10}, dpPreviousMonth, {2023, 12, 1}, {2023, 12, 31}},
    {{2024, 1, 10}, dpPreviousQuarter, {2023, 10, 1}, {2023, 12, 31}},
    {{2024, 1, 10}, dpCurrentQuarter, {2024, 1, 1}, {2024, 3, 31}},
    {{2024, 1, 10}, dpCurrentMonth, {2024, 1, 1}, {2024, 1, 31}},
    // February: the leap day ends the month.
    {{2024, 2, 20}, dpCurrentMonth, {2024, 2, 1}, {2024, 2, 29}},
    {{2024, 2, 20}, dpPreviousQuarter, {2023, 10, 1}, {2023, 12, 31}},
    {{2024, 2, 20}, dpPreviousMonth, {2024, 1, 1}, {2024, 1, 31}},
    // March's last day still belongs to the first quarter.
    {{2024, 3, 31}, dpCurrentQuarter, {2024, 1, 1}, {2024, 3, 31}},
    {{2024, 3, 31}, dpPreviousMonth, {2024, 2, 1}, {2024, 2, 29}},
    {{2024, 3, 31}, dpCurrentYear, {2024, 1, 1}, {2024, 12, 31}},
    // November.
    {{2024, 11, 5}, dpPreviousQuarter, {2024, 7, 1}, {2024, 9, 30}},
    {{2024, 11, 5}, dpCurrentQuarter, {2024, 10, 1}, {2024, 12, 31}},
    {{2024, 11, 5}, dpPreviousMonth, {2024, 10, 1}, {2024, 10, 31}},
    {{2024, 11, 5}, dpCurrentMonth, {2024, 11, 1}, {2024, 11, 30}},
    {{2024, 11, 5}, dpAll, {}, {}},
};

} // namespace

// Cases without bounds expect the function to return false; the others expect true and both dates
// exactly.
TEST(DocListQuery, PeriodBoundsFollowToday)
{
    for (const PeriodCase& c : kPeriodCases) {
        QDate from, to;
        if (!c.from.isValid()) {
            EXPECT_FALSE(DocListPeriodBounds(c.period, c.today, 1, from, to)) << c.period;
            continue;
        }
        ASSERT_TRUE(DocListPeriodBounds(c.period, c.today, 1, from, to)) << c.period;
        EXPECT_EQ(from, c.from) << c.today.toString(Qt::ISODate).toStdString() << " period " << c.period;
        EXPECT_EQ(to, c.to) << c.today.toString(Qt::ISODate).toStdString() << " period " << c.period;
    }
    QDate from, to;
    // For dpMonth the third argument picks the month of today's year: 2 on 4 July 2024 gives 1 to
    // 29 February 2024.
    ASSERT_TRUE(DocListPeriodBounds(dpMonth, QDate(2024, 7, 4), 2, from, to));
    EXPECT_EQ(from, QDate(2024, 2, 1));
    EXPECT_EQ(to, QDate(2024, 2, 29));
    EXPECT_FALSE(DocListPeriodBounds(dpAll, QDate(2024, 7, 4), 1, from, to));
}

// A trailing "and" is removed in either case, keeping the space before it; a "where" left with no
// condition after it is dropped; a list without either, and an empty list, stay as they are.
TEST(DocListQuery, RemoveTrailingAndTable)
{
    struct Case {
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {{"where", " Faktura.Korekta = 1 and "}, {"where", " Faktura.Korekta = 1 "}},
        {{"where", "x = 1 AND"}, {"where", "x = 1 "}},
        {{"where", "x = 1"}, {"where", "x = 1"}},
        {{"select 1", "where"}, {"select 1"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QStringList lines = c.in;
        RemoveTrailingAnd(lines);
        EXPECT_EQ(lines, c.out) << c.in.join('|').toStdString();
    }
}

// The symbol holds a quote, so finding it in the text would mean it was spliced in instead of
// bound. The '*' becomes '%' in the bound value, psUnpaid binds Zaplacona as false, and with only
// KodOd set just Platnik_od is bound.
TEST(DocListQuery, EveryValueIsBoundAndLogicalFieldsCompareWithNumbers)
{
    DocListRequest r;
    r.Tab = dtRachunki;
    r.Period = dpFilter;
    r.Filter.Symbol = QStringLiteral("O'BRIEN*");
    r.Filter.KodOd = 5;
    r.Filter.Paid = psUnpaid;
    r.AllSeries = false;
    r.SeriesKey = 7;
    const DocListSql sql = BuildDocListSql(r);
    const QString text = sql.text();
    EXPECT_FALSE(text.contains("O'BRIEN"));
    EXPECT_FALSE(text.contains("\"true\"", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains("\"false\"", Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains("Firmy.Symbol like :Symbol"));
    EXPECT_TRUE(text.contains("Faktura.NumerStylNo = :NumerStylNo"));
    EXPECT_EQ(sql.Params.value("Symbol").toString(), "O'BRIEN%");
    EXPECT_EQ(sql.Params.value("NumerStylNo").toInt(), 7);
    EXPECT_EQ(sql.Params.value("Platnik_od").toInt(), 5);
    EXPECT_FALSE(sql.Params.contains("Platnik_do"));
    EXPECT_EQ(sql.Params.value("Zaplacona").toBool(), false);
    // The last condition lost its "and"; the order follows.
    EXPECT_TRUE(sql.Lines.at(sql.Lines.size() - 2).trimmed().endsWith(":NumerStylNo"));
    EXPECT_TRUE(sql.Lines.last().contains("order by Faktura.DataWyst, Faktura.Numer"));
    // Few payers: their documents are found by payer, the value still bound.
    r.FewPayers = true;
    const QString byPayer = BuildDocListSql(r).text();
    EXPECT_TRUE(byPayer.contains("Faktura.PlatnikNo in (select Kod_fi from Firmy where Symbol like :Symbol)"));
    EXPECT_FALSE(byPayer.contains("O'BRIEN"));
}

// ---------------------------------------------------------------- the window

// A wildcard symbol that matches at most one customer in twenty is looked up
// through the payers; a broader one filters the joined list.
TEST_F(DocListForm, FewPayersMeansAtMostOneCustomerInTwenty)
{
    // 38 other customers plus two ABC ones make 40, so ABC* matches 2 of 40, exactly one in
    // twenty, which still counts as few.
    for (int i = 1; i <= 38; ++i)
        addListCustomer(QStringLiteral("INNY %1").arg(i));
    addListCustomer(QStringLiteral("ABC 1"));
    addListCustomer(QStringLiteral("ABC 2"));   // 2 of 40: the limit itself
    EXPECT_TRUE(DocListFewPayers(folder.db(), QStringLiteral("ABC*")));
    // A symbol with no wildcard counts as few however many customers there are.
    EXPECT_TRUE(DocListFewPayers(folder.db(), QStringLiteral("INNY 1")));   // no wildcard
    // INNY* matches 38 of 40, far above one in twenty.
    EXPECT_FALSE(DocListFewPayers(folder.db(), QStringLiteral("INNY*")));
    // 3 matches of 41 customers: 3 × 20 = 60 exceeds 41, so ABC* is no longer few.
    addListCustomer(QStringLiteral("ABC 3"));   // 3 of 41
    EXPECT_FALSE(DocListFewPayers(folder.db(), QStringLiteral("ABC*")));
    // '?' is a wildcard too, and this pattern matches one customer of 41.
    EXPECT_TRUE(DocListFewPayers(folder.db(), QStringLiteral("?BC 3")));
}

// With today fixed at 15 March 2024 the February invoice is outside the month and the bill is on
// another tab, leaving FV 1 and FV 2 in issue-date order.
TEST_F(DocListForm, OpensOnTheCurrentMonthOfVatInvoices)
{
    const int p = addListCustomer("KOWALSKI");
    addDoc({"FV 1", {2024, 3, 1}, p});
    addDoc({"FV 2", {2024, 3, 31}, p, Doc::Vat, true});
    addDoc({"FV 0", {2024, 2, 29}, p});
    addDoc({"R 1", {2024, 3, 5}, p, Doc::Bill});
    TDocListForm f;
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Przeglądanie dokumentów"));
    EXPECT_EQ(f.tbctrlDocs->currentIndex(), dtFakturyVAT);
    EXPECT_EQ(f.OkresLB->currentText(), QString::fromUtf8("Bieżący miesiąc"));
    // The month combo is zero-based: index 2 is March.
    EXPECT_EQ(f.Months->currentIndex(), 2);
    EXPECT_EQ(f.Date_od->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f.Date_do->date(), QDate(2024, 3, 31));
    EXPECT_EQ(f.cboStylNo->currentText(), "Wszystkie");
    EXPECT_EQ(listed(f), QStringList({"FV 1", "FV 2"}));
    // Kontrah and Stan come with the rows.
    EXPECT_EQ(f.FakturaQ->rawValue(0, "Kontrah").toString(), "KOWALSKI");
    // Stan reads "-" for the unpaid invoice and "tak" for the paid one; the amount is shown with a
    // decimal comma.
    EXPECT_EQ(f.FakturaQ->rawValue(0, "Stan").toString(), "-");
    EXPECT_EQ(f.FakturaQ->rawValue(1, "Stan").toString(), "tak");
    EXPECT_EQ(f.FakturaQ->data(f.FakturaQ->index(1, f.FakturaQ->columnOf("TotalBrutto"))).toString(), "123,00");
    // Right after opening, the current row is the first one.
    EXPECT_EQ(f.CurrentValue("NumerStr").toString(), "FV 1");
}

// One document of each kind on one date, so only the tab decides what is listed.
TEST_F(DocListForm, EachTabListsItsKind)
{
    const int p = addListCustomer("A");
    addDoc({"PF", {2024, 3, 2}, p, Doc::ProForma});
    addDoc({"FV", {2024, 3, 2}, p, Doc::Vat});
    addDoc({"R", {2024, 3, 2}, p, Doc::Bill});
    addDoc({"KFV", {2024, 3, 2}, p, Doc::CorrVat});
    addDoc({"KR", {2024, 3, 2}, p, Doc::CorrBill});
    addDoc({"U", {2024, 3, 2}, p, Doc::User});
    addDoc({"KU", {2024, 3, 2}, p, Doc::UserCorr});
    settings->UserDocName = QStringLiteral("Zlecenia");
    TDocListForm f;
    // The user tab's caption comes from the UserDocName setting.
    EXPECT_EQ(f.tbctrlDocs->tabText(dtUser), "Zlecenia");
    const struct {
        int tab;
        QSet<QString> docs;
    } cases[] = {
        {dtProForma, set({"PF"})},
        {dtFakturyVAT, set({"FV"})},
        {dtRachunki, set({"R"})},
        {dtKorekty, set({"KFV", "KR"})},
        {dtUser, set({"U", "KU"})},
    };
    for (const auto& c : cases) {
        // Corrections of both kinds share the Korekty tab; user documents and their corrections
        // share the user tab.
        f.tbctrlDocs->setCurrentIndex(c.tab);   // the tab's change rebuilds the list
        EXPECT_EQ(listedSet(f), c.docs) << "tab " << c.tab;
    }
    // "Wszystkie" with "Wszystkie" series still ends its SQL correctly.
    choosePeriod(f, dpAll);
    // The loop leaves the user tab current, so with every date and series allowed the list is U
    // and KU again.
    EXPECT_EQ(listedSet(f), set({"U", "KU"}));
}

TEST_F(DocListForm, EveryPeriodForSeveralTodays)
{
    const int p = addListCustomer("A");
    // Dates on month, quarter and year edges around the table's todays; each document's NumerStr
    // is its ISO date, so between() derives the expected set from the same array.
    const QDate dates[] = {{2023, 9, 30}, {2023, 10, 1}, {2023, 12, 31}, {2024, 1, 1},  {2024, 1, 31},
                           {2024, 2, 1},  {2024, 2, 29}, {2024, 3, 1},   {2024, 3, 31}, {2024, 4, 1},
                           {2024, 6, 30}, {2024, 7, 1},  {2024, 9, 30},  {2024, 10, 1}, {2024, 10, 31},
                           {2024, 11, 1}, {2024, 11, 30}, {2024, 12, 31}, {2025, 1, 1}};
    for (const QDate& d : dates)
        addDoc({d.toString(Qt::ISODate), d, p});
    // An invalid bound leaves that side open, matching the cases with no bounds and the one-sided
    // ranges below.
    auto between = [&](const QDate& from, const QDate& to) {
        QSet<QString> s;
        for (const QDate& d : dates)
            if ((!from.isValid() || d >= from) && (!to.isValid() || d <= to))
                s << d.toString(Qt::ISODate);
        return s;
    };
    TDocListForm f;
    for (const PeriodCase& c : kPeriodCases) {
        // The clock moves before the period is chosen, so the period is counted from the new
        // today.
        clock.set(c.today);
        choosePeriod(f, c.period);
        EXPECT_EQ(listedSet(f), between(c.from, c.to))
            << c.today.toString(Qt::ISODate).toStdString() << " period " << c.period;
    }
    // "Zadany miesiąc": the month chosen, of the current year.
    clock.set(QDate(2024, 11, 5));
    choosePeriod(f, dpMonth);
    // A child can be visible only once its window is shown, so this checks the month combo's
    // visibility only when the form is on screen.
    EXPECT_TRUE(f.Months->isVisible() || !f.isVisible());
    f.Months->setCurrentIndex(1);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is emitted
    // here as the user's choice; index 1 is February of 2024, a leap year, ending on the 29th.
    emit f.Months->activated(1);
    EXPECT_EQ(listedSet(f), between({2024, 2, 1}, {2024, 2, 29}));
    // "Zadany okres" with one bound applies only that bound.
    choosePeriod(f, dpRange);
    // The dates rebuild the list as they change; with Date_od cleared only the upper bound
    // applies, so every document up to 31 December 2023 is listed.
    f.Date_od->clearDate();
    f.Date_do->setDate(QDate(2023, 12, 31));
    EXPECT_EQ(listedSet(f), between({}, {2023, 12, 31}));
    f.Date_do->clearDate();
    f.Date_od->setDate(QDate(2024, 11, 30));
    EXPECT_EQ(listedSet(f), between({2024, 11, 30}, {}));
    // Choosing "Według filtru" shows its button and leaves the list alone.
    const QSet<QString> before = listedSet(f);
    choosePeriod(f, dpFilter);
    EXPECT_FALSE(f.FilterBB->isHidden());
    EXPECT_TRUE(f.Date_od->isHidden());
    EXPECT_EQ(listedSet(f), before);
}

TEST_F(DocListForm, FilterBySymbolCodesDatesAndPaidState)
{
    const int ab = addListCustomer("AB");
    const int abx = addListCustomer("ABX");
    const int axc = addListCustomer("AXC");
    const int abc = addListCustomer("ABC");
    const int xab = addListCustomer("XAB");
    // Payers, issue dates, sale dates, due dates and paid flags are chosen so that each filter
    // field below cuts a different subset; ab and axc are paid.
    addDoc({"ab", {2020, 1, 5}, ab, Doc::Vat, true, 0, {2020, 1, 4}, {2020, 2, 1}});
    addDoc({"abx", {2021, 6, 5}, abx, Doc::Vat, false, 0, {2021, 6, 5}, {2021, 7, 1}});
    addDoc({"axc", {2022, 3, 5}, axc, Doc::Vat, true, 0, {2022, 3, 1}, {2022, 3, 19}});
    addDoc({"abc", {2023, 9, 5}, abc, Doc::Vat, false, 0, {2023, 9, 5}, {2023, 9, 20}});
    addDoc({"xab", {2024, 3, 5}, xab, Doc::Vat});
    // Customers without documents: a pattern matching few customers looks
    // the documents up by payer, a broad one reads the list in date order.
    for (int i = 0; i < 40; ++i)
        addListCustomer(QStringLiteral("ZZ%1").arg(i));
    TDocListForm f;
    TDocListFilterForm& d = *f.Filter;
    choosePeriod(f, dpFilter);
    // Each case first clears the dialog, so only the fields set by that case apply, and then
    // rebuilds explicitly because no OK is pressed.
    auto filtered = [&](std::function<void()> set) {
        d.btnWyczyscClick();
        set();
        f.BuildList(f.tbctrlDocs->currentIndex());
        return listedSet(f);
    };
    // AB* matches 3 of 45 customers, more than one in twenty (2.25), so the symbol filters the
    // joined list.
    EXPECT_EQ(filtered([&] { d.Symbol->setText("AB*"); }), set({"ab", "abx", "abc"}));
    EXPECT_TRUE(f.ListSql().text().contains("Firmy.Symbol like :Symbol"));
    // A?C matches AXC and ABC, 2 of 45, so it goes through the payer subquery.
    EXPECT_EQ(filtered([&] { d.Symbol->setText("A?C"); }), set({"axc", "abc"}));
    EXPECT_TRUE(f.ListSql().text().contains("select Kod_fi from Firmy where Symbol like :Symbol"));
    // With no wildcard the subquery compares with '=', so AB matches only AB and not ABX or ABC.
    EXPECT_EQ(filtered([&] { d.Symbol->setText("AB"); }), set({"ab"}));
    EXPECT_TRUE(f.ListSql().text().contains("select Kod_fi from Firmy where Symbol = :Symbol"));
    EXPECT_EQ(filtered([&] { d.Symbol->setText("*"); }), set({"ab", "abx", "axc", "abc", "xab"}));
    EXPECT_EQ(filtered([&] {
                  // Codes come in insertion order, so the range from ABX to ABC also takes in AXC.
                  d.Kod_od->setValue(abx);
                  d.Kod_do->setValue(abc);
              }),
              set({"abx", "axc", "abc"}));
    // Stan1 lists the paid documents and Stan2 the unpaid ones, xab among them.
    EXPECT_EQ(filtered([&] { d.Stan1->setChecked(true); }), set({"ab", "axc"}));
    EXPECT_EQ(filtered([&] { d.Stan2->setChecked(true); }), set({"abx", "abc", "xab"}));
    // Issue date bounds are inclusive: 5 March 2022 keeps axc itself.
    EXPECT_EQ(filtered([&] { d.WystDate_od->setDate(QDate(2022, 3, 5)); }), set({"axc", "abc", "xab"}));
    EXPECT_EQ(filtered([&] { d.WystDate_do->setDate(QDate(2021, 6, 5)); }), set({"ab", "abx"}));
    EXPECT_EQ(filtered([&] {
                  // ab's sale date, 4 January 2020, is one day before the lower bound; xab's sale
                  // date is its issue date, 5 March 2024.
                  d.SprzDate_od->setDate(QDate(2020, 1, 5));
                  d.SprzDate_do->setDate(QDate(2022, 3, 4));
              }),
              set({"abx", "axc"}));
    EXPECT_EQ(filtered([&] {
                  // abc's due date, 20 September 2023, is one day past the upper bound; xab's is
                  // its issue date plus 14 days.
                  d.PlatDate_od->setDate(QDate(2021, 1, 1));
                  d.PlatDate_do->setDate(QDate(2023, 9, 19));
              }),
              set({"abx", "axc"}));
}

TEST_F(DocListForm, FilterDialogShowsOkOnChangesAndRebuildsOnOk)
{
    const int a = addListCustomer("ALFA");
    const int b = addListCustomer("BETA");
    addDoc({"a", {2024, 3, 5}, a});
    addDoc({"b", {2024, 3, 6}, b});
    TDocListForm f;
    TDocListFilterForm& d = *f.Filter;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Filtr dokumentów"));
    // OK stays hidden while the dialog matches its cleared state: Stan0 is already the default, so
    // clicking it shows nothing, while Stan2 does.
    EXPECT_TRUE(d.BtnOK->isHidden());
    QTest::mouseClick(d.Stan0, Qt::LeftButton);
    EXPECT_TRUE(d.BtnOK->isHidden());
    QTest::mouseClick(d.Stan2, Qt::LeftButton);
    EXPECT_FALSE(d.BtnOK->isHidden());
    d.btnWyczyscClick();
    EXPECT_TRUE(d.BtnOK->isHidden());
    EXPECT_TRUE(d.Stan0->isChecked());
    d.Symbol->clear();
    QTest::keyClicks(d.Symbol, "be");
    // Typed symbols are upper-cased as they are entered.
    EXPECT_EQ(d.Symbol->text(), "BE");
    EXPECT_FALSE(d.BtnOK->isHidden());
    d.btnWyczyscClick();

    // "..." takes the customer's symbol and code.
    TDocListFilterForm::PickCustomer = [b](QString& symbol, int& kod) {
        symbol = QStringLiteral("BETA");
        kod = b;
        return true;
    };
    d.btnKontrahenciClick();
    EXPECT_EQ(d.Symbol->text(), "BETA");
    EXPECT_EQ(d.Kod_od->value(), b);
    EXPECT_EQ(d.Kod_do->value(), b);
    EXPECT_FALSE(d.BtnOK->isHidden());

    // Choosing the filter period does not apply the dialog's pending values.
    choosePeriod(f, dpFilter);
    EXPECT_EQ(listedSet(f), set({"a", "b"}));   // not rebuilt until OK
    // FilterBBClick shows the dialog modally; the queued click on BtnOK confirms it and the list
    // is rebuilt with BETA's code only.
    whenModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("BtnOK"), Qt::LeftButton); });
    f.FilterBBClick();
    EXPECT_EQ(listedSet(f), set({"b"}));
}

TEST_F(DocListForm, SeriesListFiltersAndKeepsItsChoiceByKey)
{
    const int p = addListCustomer("A");
    addSeries("Faktury", 5);
    addSeries("Rachunki", 9);
    addDoc({"s5", {2024, 3, 2}, p, Doc::Vat, false, 5});
    addDoc({"s9", {2024, 3, 3}, p, Doc::Vat, false, 9});
    TDocListForm f;
    // "Wszystkie" plus the two series.
    ASSERT_EQ(f.cboStylNo->count(), 3);
    // The series is selected by its key, not by its position, and activated stands for the user's
    // choice.
    f.cboStylNo->SetKeyFieldValue(9);
    emit f.cboStylNo->activated(f.cboStylNo->currentIndex());
    EXPECT_EQ(listedSet(f), set({"s9"}));

    // A series named to sort first moves the positions; the choice stays on 9.
    addSeries("Aaa", 12);
    f.FormActivate();
    EXPECT_EQ(f.cboStylNo->itemText(0), "Wszystkie");
    EXPECT_EQ(f.cboStylNo->KeyFieldValue(), 9);
    EXPECT_EQ(f.cboStylNo->currentText(), "Rachunki");

    // The series is gone: back to every series, and the list follows.
    db::Query(QStringLiteral("update FAKTURA set NumerStylNo = 5 where NumerStylNo = 9")).exec();
    db::Query(QStringLiteral("delete from NumeracjaStyl where NumerStylNo = 9")).exec();
    f.FormActivate();
    EXPECT_EQ(f.cboStylNo->currentIndex(), 0);
    EXPECT_EQ(listedSet(f), set({"s5", "s9"}));
}

TEST_F(DocListForm, PaidToggleKeepsTheRow)
{
    const int p = addListCustomer("A");
    addDoc({"1", {2024, 3, 1}, p});
    const int second = addDoc({"2", {2024, 3, 2}, p});
    addDoc({"3", {2024, 3, 3}, p});
    TDocListForm f;
    // Row 1 is document "2", which is unpaid, so the caption offers to set it paid.
    f.SelectRow(1);
    f.UpdateZmienStanCaption();
    EXPECT_EQ(f.mitemZmienStan->text(), "Ustaw zapłacona");
    // The row is kept by its key after the toggle, so the current document is still the second
    // one.
    f.mitemZmienStanClick();
    EXPECT_EQ(scalar("select ZaplataCalosc from FAKTURA where DocumentNo = :d", {{"d", second}}), 1);
    EXPECT_EQ(f.CurrentDocumentNo(), second);
    EXPECT_EQ(f.CurrentValue("Stan").toString(), "tak");
    f.UpdateZmienStanCaption();
    EXPECT_EQ(f.mitemZmienStan->text(), "Ustaw niezapłacona");
    f.mitemZmienStanClick();
    EXPECT_EQ(scalar("select ZaplataCalosc from FAKTURA where DocumentNo = :d", {{"d", second}}), 0);
    EXPECT_EQ(f.CurrentDocumentNo(), second);

    // Listed by "Niezapłacone", the paid document leaves; its place is kept.
    f.Filter->Stan2->setChecked(true);
    choosePeriod(f, dpFilter);
    f.BuildList(dtFakturyVAT);
    f.SelectRow(1);
    // Marking row 1 paid drops document "2" from the list, and the row that takes its place, "3",
    // becomes current.
    f.mitemZmienStanClick();
    EXPECT_EQ(listed(f), QStringList({"1", "3"}));
    EXPECT_EQ(f.CurrentValue("NumerStr").toString(), "3");
}

TEST_F(DocListForm, DeletionAsksThreeTimes)
{
    const int p = addListCustomer("A");
    struct Case {
        QList<Btn> answers;
        bool deleted;
    };
    // Answers are used in order and any No stops the deletion; only three Yes answers delete the
    // document.
    const Case cases[] = {
        {{Btn::No}, false},
        {{Btn::Yes, Btn::No}, false},
        {{Btn::Yes, Btn::Yes, Btn::No}, false},
        {{Btn::Yes, Btn::Yes, Btn::Yes}, true},
    };
    for (const Case& c : cases) {
        // A new document and window for every case; the tables are emptied at the end of each one,
        // so X is always the only document.
        const int doc = addDoc({"X", {2024, 3, 2}, p});
        TDocListForm f;
        ASSERT_TRUE(f.SelectDocument(doc));
        messages.clear();
        for (Btn b : c.answers)
            messages.answerNext(b);
        f.DelDocBtnClick();
        const QStringList asked = messages.texts();
        ASSERT_GE(asked.size(), c.answers.size());
        EXPECT_EQ(asked[0], QString::fromUtf8("Czy usunąć dokument wskazany na liście ?"));
        if (c.answers.size() > 1) {
            EXPECT_EQ(asked[1], QString::fromUtf8("Proszę o potwierdzenie !\rCzy usunąć dokument wskazany na liście ?"));
        }
        if (c.answers.size() > 2) {
            EXPECT_EQ(asked[2], QString::fromUtf8("Uwaga dokonujesz operacji usunięcia dokumentu!!!\rCzy kontynuować!!!"));
            // The third box is a warning without a Help button, while the first carries help
            // context 10501 and a Help button.
            EXPECT_EQ(messages.boxes()[2].kind, ui::MessageBox::Kind::Warning);
            EXPECT_FALSE(messages.boxes()[2].buttons.testFlag(Btn::Help));
        }
        EXPECT_EQ(messages.boxes()[0].helpContext, 10501);
        EXPECT_TRUE(messages.boxes()[0].buttons.testFlag(Btn::Help));
        const int headers = scalar("select count(*) from FAKTURA where DocumentNo = :d", {{"d", doc}});
        const int lines = scalar("select count(*) from FAKSPEC where DocumentNo = :d", {{"d", doc}});
        EXPECT_EQ(headers, c.deleted ? 0 : 1);
        EXPECT_EQ(lines, c.deleted ? 0 : 1);
        if (c.deleted) {
            // After a deletion a fourth box reminds that the numbering may need changing, and the
            // list is rebuilt empty.
            ASSERT_EQ(asked.size(), 4);
            EXPECT_EQ(asked[3], QString::fromUtf8("Należy zmodyfikować ciąg numeracji właściwy dla usuniętego dokumentu."));
            EXPECT_TRUE(listed(f).isEmpty());
        } else {
            EXPECT_EQ(asked.size(), c.answers.size());
        }
        db::Query(QStringLiteral("delete from FAKSPEC")).exec();
        db::Query(QStringLiteral("delete from FAKTURA")).exec();
    }
}

TEST_F(DocListForm, DeletingACorrectedDocumentIsRefused)
{
    const int p = addListCustomer("A");
    const int original = addDoc({"FV 1", {2024, 3, 2}, p});
    // The correction refers to the original through KorektaNo.
    addDoc({"KOR 1", {2024, 3, 9}, p, Doc::CorrVat, false, 0, {}, {}, original});
    TDocListForm f;
    ASSERT_TRUE(f.SelectDocument(original));
    // A standing Yes for every box; the refusal still comes as a single warning naming the
    // correction, before any confirmation is asked.
    messages.answer(Btn::Yes);
    f.DelDocBtnClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageBox::Kind::Warning);
    EXPECT_TRUE(messages.last().text.contains("KOR 1"));
    EXPECT_EQ(scalar("select count(*) from FAKTURA"), 2);
    EXPECT_EQ(scalar("select count(*) from FAKSPEC"), 2);

    // The correction itself may go; then the original may too.
    f.tbctrlDocs->setCurrentIndex(dtKorekty);
    f.DelDocBtnClick();
    EXPECT_EQ(scalar("select count(*) from FAKTURA"), 1);
    f.tbctrlDocs->setCurrentIndex(dtFakturyVAT);
    f.DelDocBtnClick();
    EXPECT_EQ(scalar("select count(*) from FAKTURA"), 0);
    EXPECT_EQ(scalar("select count(*) from FAKSPEC"), 0);
}

TEST_F(DocListForm, CommandsDoNothingOnAnEmptyList)
{
    int edited = 0;
    // The editor hook is set before the window is built so that correction would be available if
    // there were a document.
    TDocListForm::EditDocument = [&](int) { ++edited; };
    TDocListForm f;
    ASSERT_FALSE(f.HasCurrentDocument());
    f.CorDocBtnClick();
    f.DelDocBtnClick();
    f.mitemZmienStanClick();
    f.UpdateZmienStanCaption();
    EXPECT_FALSE(f.mitemZmienStan->isEnabled());
    EXPECT_EQ(edited, 0);
    EXPECT_TRUE(messages.empty());
    whenModal([](QWidget* w) {
        // Pick does nothing with no current row, so the dialog stays open until Cancel, and
        // PickDocument returns mrCancel.
        QTest::mouseClick(w->findChild<QPushButton*>("btnPick"), Qt::LeftButton);   // nothing to use
        QTest::mouseClick(w->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(f.PickDocument(), TDocListForm::mrCancel);
}

TEST_F(DocListForm, CorrectionOpensTheEditorOnTheDocument)
{
    const int p = addListCustomer("A");
    addDoc({"1", {2024, 3, 1}, p});
    const int second = addDoc({"2", {2024, 3, 2}, p});
    QList<int> edited;
    int positioned = 0;
    TDocListForm f;
    // Records the key and where FakturaDB stands when the editor is called; it must already be on
    // the chosen document.
    TDocListForm::EditDocument = [&](int doc) {
        edited << doc;
        positioned = f.FakturaDB->asInt("DocumentNo");
    };
    f.UpdateButtons();
    EXPECT_TRUE(f.CorDocBtn->isEnabled());
    f.SelectRow(1);
    QTest::mouseClick(f.CorDocBtn, Qt::LeftButton);
    EXPECT_EQ(edited, QList<int>({second}));
    EXPECT_EQ(positioned, second);
    // Enter in the grid does the same; with Shift it does not.
    QTest::keyClick(f.DBGrid1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(edited.size(), 1);
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(edited.size(), 2);
    // A document deleted meanwhile by another program is not opened.
    db::Query(QStringLiteral("delete from FAKSPEC where DocumentNo = 1")).exec();
    db::Query(QStringLiteral("delete from FAKTURA where DocumentNo = 1")).exec();
    f.SelectRow(0);
    // Correcting a row whose document no longer exists shows one message, does not call the editor
    // and rebuilds the list.
    f.CorDocBtnClick();
    EXPECT_EQ(edited.size(), 2);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(listed(f), QStringList({"2"}));
}

TEST_F(DocListForm, WithoutTheEditorCorrectionAndPrintingStayDisabled)
{
    // No hook for the editor, printing or reports is set, so correction and the two menu items
    // stay disabled.
    TDocListForm f;
    f.UpdateButtons();
    EXPECT_FALSE(f.CorDocBtn->isEnabled());
    EXPECT_FALSE(f.mitemZestawienia->isEnabled());
    EXPECT_FALSE(f.mitemListaDokumentow->isEnabled());
}

TEST_F(DocListForm, PickDocumentReturnsTheChosenRow)
{
    const int p = addListCustomer("A");
    addDoc({"FV 1", {2024, 3, 1}, p});
    addDoc({"FV 2", {2024, 3, 2}, p});
    TDocListForm f;
    whenModal([&f](QWidget* w) {
        // During the pick the window itself is the modal widget, with the pick button shown and
        // the edit, delete and print buttons hidden.
        EXPECT_EQ(w, &f);
        EXPECT_FALSE(f.btnPick->isHidden());
        EXPECT_TRUE(f.DelDocBtn->isHidden());
        EXPECT_TRUE(f.CorDocBtn->isHidden());
        EXPECT_TRUE(f.PrintBtn->isHidden());
        f.SelectRow(1);
        QTest::mouseClick(f.btnPick, Qt::LeftButton);
    });
    EXPECT_EQ(f.PickDocument(), TDocListForm::mrUse);
    EXPECT_EQ(f.CurrentValue("NumerStr").toString(), "FV 2");
    EXPECT_EQ(f.CurrentValue("TotalBrutto").toDouble(), 123.0);
    EXPECT_EQ(f.CurrentValue("OdbiorcaNo").toInt(), p);
    // After the pick the buttons are back as before, and the chosen row and tab stay current.
    EXPECT_EQ(f.tbctrlDocs->currentIndex(), dtFakturyVAT);
    EXPECT_TRUE(f.btnPick->isHidden());
    EXPECT_FALSE(f.DelDocBtn->isHidden());

    // A double click in pick mode uses the row.
    whenModal([&f](QWidget*) {
        f.SelectRow(0);
        // A click on the cell first, then the double click that must end the pick; if the window
        // is still visible, done(0) ends the loop so the run does not hang.
        const QRect cell = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, 0));
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        if (f.isVisible()) {
            ADD_FAILURE() << "double click did not end the pick";
            f.done(0);
        }
    });
    EXPECT_EQ(f.PickDocument(), TDocListForm::mrUse);
    EXPECT_EQ(f.CurrentValue("NumerStr").toString(), "FV 1");
}

TEST_F(DocListForm, SavedDocumentIsShownOnItsTabBeyondTheFirstPage)
{
    const int p = addListCustomer("A");
    int last = 0;
    {
        db::Transaction t;
        // 450 bills inside one transaction, all dated 1 to 28 March 2024, so all of them lie in
        // the current month.
        for (int i = 0; i < 450; ++i)
            last = addDoc({QString::number(i), QDate(2024, 3, 1).addDays(i % 28), p, Doc::Bill});
        t.commit();
    }
    TDocListForm f;
    // The window opens on the VAT tab, which holds none of them, so no rows are loaded yet.
    EXPECT_EQ(f.FakturaQ->loadedRowCount(), 0);
    // Switches to the bills tab and positions on the saved document.
    f.ShowSavedDocument(dtRachunki, last);
    EXPECT_EQ(f.tbctrlDocs->currentIndex(), dtRachunki);
    EXPECT_EQ(f.CurrentDocumentNo(), last);
    // A document the list does not hold does not make it read everything.
    f.BuildList(dtRachunki);
    // Looking for a key the list does not hold returns false after the first page of 200 rows
    // instead of fetching all 450.
    EXPECT_FALSE(f.SelectDocument(999999));
    EXPECT_EQ(f.FakturaQ->loadedRowCount(), 200);
}

TEST_F(DocListForm, PrintListedStopsAtTheFirstCancelledPrint)
{
    const int p = addListCustomer("A");
    for (int i = 1; i <= 4; ++i)
        addDoc({QString::number(i), {2024, 3, i}, p});
    QList<int> printed;
    // Returns true for the first print and false for the second (printed.size() reaches 2), so the
    // run stops after document 2 and never prints 3 or 4.
    TDocListForm::PrintDocument = [&](int doc) {
        printed << doc;
        return printed.size() < 2;
    };
    TDocListForm f;
    f.PrintListed();
    EXPECT_EQ(printed, QList<int>({1, 2}));
}

TEST_F(DocListForm, ReopenedConnectionRebuildsTheList)
{
    const int p = addListCustomer("A");
    addDoc({"1", {2024, 3, 1}, p});
    TDocListForm f;
    // Closing the connection empties the model; reopening it rebuilds the list without any call
    // from the test.
    db::Database::main().closeAll();
    EXPECT_EQ(f.FakturaQ->rowCount(), 0);
    db::Database::main().reopen();
    EXPECT_EQ(listed(f), QStringList({"1"}));
    EXPECT_TRUE(f.FakturaDB->isOpen());
}

TEST_F(DocListForm, DeletingOrMarkingPaidNeedsTheRightToIssueDocuments)
{
    const int p = addListCustomer("A");
    const QString refused = QString::fromUtf8(
        "Nie masz uprawnień do wykonania tej operacji.\r\rOperacja: Wystawianie faktur\r\r"
        "Skontaktuj się z administratorem systemu jeśli chcesz uzyskać możliwość wykonania tej operacji.");
    // The main window holds Rights, the string the permission check reads.
    TMainForm main;
    struct Case {
        const char* what;
        void (TDocListForm::*command)();
        const char* rights;
        bool allowed;
    };
    // Browsing alone (FAPR) is refused for both commands; FAWY, with or without FAPR, allows them.
    const Case cases[] = {
        {"delete, browsing only", &TDocListForm::DelDocBtnClick, "/FAPR/", false},
        {"delete, issuing", &TDocListForm::DelDocBtnClick, "/FAPR/FAWY/", true},
        {"mark paid, browsing only", &TDocListForm::mitemZmienStanClick, "/FAPR/", false},
        {"mark paid, issuing", &TDocListForm::mitemZmienStanClick, "/FAWY/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int doc = addDoc({"FV 1", {2024, 3, 2}, p});
        TDocListForm f;
        ASSERT_TRUE(f.SelectDocument(doc));
        main.Rights = QString::fromLatin1(c.rights);
        messages.clear();
        messages.answer(Btn::Yes);
        (f.*c.command)();
        const bool deleting = c.command == &TDocListForm::DelDocBtnClick;
        // Counts the document only while it exists and is unpaid, so 0 means deleted or marked
        // paid, and 1 means untouched.
        const QString row = QStringLiteral("select count(*) from FAKTURA where DocumentNo = :d and ZaplataCalosc = 0");
        if (c.allowed) {
            EXPECT_FALSE(messages.texts().contains(refused));
            EXPECT_EQ(scalar(row, {{"d", doc}}), 0) << (deleting ? "deleted" : "marked paid");
        } else {
            // A refusal is the only box shown; no confirmation is asked first.
            EXPECT_EQ(messages.texts(), QStringList{refused});
            EXPECT_EQ(scalar(row, {{"d", doc}}), 1);
            EXPECT_EQ(scalar("select count(*) from FAKSPEC where DocumentNo = :d", {{"d", doc}}), 1);
        }
        db::Query(QStringLiteral("delete from FAKSPEC")).exec();
        db::Query(QStringLiteral("delete from FAKTURA")).exec();
    }
}

TEST_F(DocListForm, ClosedDataAreToldOnceAndTheWindowStillCloses)
{
    const int p = addListCustomer("A");
    addDoc({"1", {2024, 3, 1}, p});
    TDocListForm f;
    f.show();
    ASSERT_EQ(listed(f), QStringList({"1"}));

    // Every box closing activates the list again: it says so once.
    db::Database::main().closeAll();
    messages.clear();
    for (int i = 0; i < 3; ++i)
        f.FormActivate();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Baza danych nie jest otwarta.")});
    f.btnClose->click();
    EXPECT_FALSE(f.isVisible());
    // Opened again, it says so again, once.
    f.show();
    f.FormActivate();
    EXPECT_EQ(messages.count(), 2);

    // Open again, the list is whole; data closed later are told again.
    db::Database::main().reopen();
    // With the data open again the list is rebuilt whole, and a later closing is reported once
    // more.
    f.FormActivate();
    EXPECT_EQ(listed(f), QStringList({"1"}));
    db::Database::main().closeAll();
    f.FormActivate();
    f.FormActivate();
    EXPECT_EQ(messages.count(), 3);
    // Reopened so the data are open again when the test ends.
    db::Database::main().reopen();
}

TEST_F(DocListForm, ClosedDataAreOpenedAgainThroughTheMainWindowWhenTheListNeedsThem)
{
    const int p = addListCustomer("A");
    addDoc({"1", {2024, 3, 1}, p});
    QTemporaryDir empty;
    TMainForm main;
    TDocListForm f;
    f.show();

    // A rebuild that could not open the data again leaves them closed.
    settings->IniFile->WriteString("Database", "Data_path", empty.path());
    ASSERT_TRUE(main.BeforeBackUp());
    messages.answerNext(Btn::Cancel);
    main.AfterBackUp();
    ASSERT_FALSE(db::Database::main().isOpen());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().buttons.testFlag(Btn::Retry));

    // The list offers the reopen once; cancelled, it stays quiet and closable.
    messages.clear();
    messages.answerNext(Btn::Cancel);
    // Three activations offer the reopen once, asked on behalf of the list window, with the main
    // window's failure text at the end.
    for (int i = 0; i < 3; ++i)
        f.FormActivate();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().asker, &f);
    EXPECT_TRUE(messages.last().text.endsWith(TMainForm::ReopenFailedText(QString())));
    f.btnClose->click();
    EXPECT_FALSE(f.isVisible());

    // Opened again once the cause is gone: "Ponów" opens the data and the list.
    messages.clear();
    // The answer first restores the real data path and then picks Retry, so the reopen succeeds.
    messages.respondWith([&](const ui::MessageBox::Request&) {
        settings->IniFile->WriteString("Database", "Data_path", folder.path());
        return Btn::Retry;
    });
    // Showing the window is enough to offer the reopen; after Retry both the data and the list are
    // open with one box shown.
    f.show();
    EXPECT_TRUE(db::Database::main().isOpen());
    EXPECT_EQ(listed(f), QStringList({"1"}));
    EXPECT_EQ(messages.count(), 1);
}

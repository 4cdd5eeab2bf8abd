// The report chooser "Wydruki": periods, the register's series list, the
// stored choices and what "&Drukuj" runs.
#include "printing/reports/TfrmZestawienia.h"
#include "printing/reports/ChooserFilter.h"
#include "printing/reports/CustomerGoodsReport.h"
#include "printing/DoReport.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TRadioGroup.h"
#include "platform/ui/StoredValues.h"

#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NamedCase.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// today is the fixed clock date, tag is passed to UstalDaty, and from and to are the expected
// range.
struct PeriodCase
{
    const char* name;
    QDate today;
    int tag;
    QDate from, to;
};

// gtest prints a failing case by its name only.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

// Worked ranges. Tag 1 from 15 January 2024 goes back over the year end to 1 November to 31
// December 2023. Tag 3 ends today and starts 14 days earlier: 10 March 2024 back to 25 February,
// counting 29 February. Tag 4 in February 2024 ends on the 29th. Tag 111 gives November of today's
// year.
const PeriodCase kPeriods[] = {
    {"january_previous_month", {2024, 1, 15}, 2, {2023, 12, 1}, {2023, 12, 31}},
    {"january_previous_two_months", {2024, 1, 15}, 1, {2023, 11, 1}, {2023, 12, 31}},
    {"february_previous_two_months", {2024, 2, 10}, 1, {2023, 12, 1}, {2024, 1, 31}},
    {"february_current_month_leap", {2024, 2, 10}, 4, {2024, 2, 1}, {2024, 2, 29}},
    {"two_weeks", {2024, 3, 10}, 3, {2024, 2, 25}, {2024, 3, 10}},
    {"current_year", {2024, 3, 10}, 5, {2024, 1, 1}, {2024, 12, 31}},
    {"chosen_month_november", {2024, 3, 10}, 111, {2024, 11, 1}, {2024, 11, 30}},
};

class PeriodDates : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(PeriodDates, UstalDaty)
{
    const PeriodCase& c = GetParam();
    // A local clock, so UstalDaty reads this case's today.
    FixedClock clock(c.today);
    // The start values differ from every expected result, so a tag that left them alone would
    // fail.
    QDate from(2000, 1, 1), to(2000, 1, 2);
    TfrmZestawienia::UstalDaty(c.tag, from, to);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
}

// The case names are already valid test names, so they are used unchanged.
INSTANTIATE_TEST_SUITE_P(Chooser, PeriodDates, ::testing::ValuesIn(kPeriods),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChooserPeriods, UnknownTagKeepsAndClearEmptiesTheDates)
{
    QDate from(2000, 1, 1), to(2000, 1, 2);
    // An unknown tag leaves both dates as they were, while 1000 turns both into null QDates.
    TfrmZestawienia::UstalDaty(77, from, to);
    EXPECT_EQ(from, QDate(2000, 1, 1));
    EXPECT_EQ(to, QDate(2000, 1, 2));
    TfrmZestawienia::UstalDaty(1000, from, to);
    EXPECT_FALSE(from.isValid());
    EXPECT_FALSE(to.isValid());
}

// Seeds three numbering series, one customer and two documents: a regular one in March and a pro
// forma in February. RunReport is replaced by a recorder, so nothing is printed.
class ChooserTest : public ::testing::Test
{
protected:
    ChooserTest()
    {
        ui::StoredValues::setStorageFile(dir.filePath(QStringLiteral("stored.ini")));
        SqlHelpers::exec(QStringLiteral("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES "
                                        "(1, 'Faktury'), (2, 'Rachunki'), (3, 'Korekty')"));
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol) VALUES (1, 'ALFA')"));
        SqlHelpers::exec(QStringLiteral("INSERT INTO FAKTURA (DocumentNo, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, "
                                        "ProForma, NumerStylNo, TotalBrutto) VALUES "
                                        "(1, 'FV 1', 1, 1, '2024-03-05', 0, 1, 10), "
                                        "(2, 'PF 1', 1, 1, '2024-02-05', 1, 1, 10)"));
        // Saved so the destructor can put back the runner that was active before this test.
        previousRunner = TfrmZestawienia::RunReport;
        // Records the kind and what the chooser hands the report at the moment of the run: the
        // sales VAT request, the summary request and the document filter. It returns true as a
        // successful run.
        TfrmZestawienia::RunReport = [this](QWidget* owner, int kind) {
            runs << kind;
            requests.push_back(CurrentSalesVatRequest());
            summaries.push_back(CurrentSummaryRequest());
            // What the sales by customer and goods reads from the chooser as it runs.
            chooserFilters.push_back(ChooserDocumentFilter(*qobject_cast<TfrmZestawienia*>(owner)));
            return true;
        };
    }
    ~ChooserTest() override
    {
        TfrmZestawienia::RunReport = previousRunner;
        ui::StoredValues::setStorageFile(QString());
    }

    // Picks a child of the first top-level item, and that choice switches the page shown (child 1
    // shows tsListaDok).
    static void select(TfrmZestawienia& f, int child)
    {
        f.TreeView->setCurrentItem(f.TreeView->topLevelItem(0)->child(child));
    }
    static QStringList menuItems(const QMenu* m)
    {
        QStringList out;
        for (const QAction* a : m->actions())
            out << a->text();
        return out;
    }
    // Column 0 of every row that has an item.
    static QStringList gridNames(const TfrmZestawienia& f)
    {
        QStringList out;
        for (int r = 0; r < f.sgWybraneCiagi->rowCount(); ++r)
            if (const QTableWidgetItem* i = f.sgWybraneCiagi->item(r, 0))
                out << i->text();
        return out;
    }

    QTemporaryDir dir;
    SetupScope setup;
    TempDataFolder folder;
    FixedClock clock{QDate(2024, 3, 20)};
    MessageRecorder boxes;
    QList<int> runs;
    std::vector<SalesVatRequest> requests;
    std::vector<SummaryRequest> summaries;
    std::vector<DocumentFilter> chooserFilters;
    std::function<bool(QWidget*, int)> previousRunner;
};

// Action data 2 means previous month, so on 20 March 2024 it fills 1 to 29 February.
// WyborOkresu(1000) empties both fields, matching UstalDaty's 1000.
TEST_F(ChooserTest, PeriodMenuFillsTheDocumentListDates)
{
    TfrmZestawienia f;
    select(f, 1);
    EXPECT_EQ(f.PageControl->currentWidget()->objectName(), QStringLiteral("tsListaDok"));
    EXPECT_TRUE(f.DataOd->text().isEmpty());
    for (QAction* a : f.pmZakresy->actions())
        if (a->data().toInt() == 2)
            a->trigger();
    EXPECT_EQ(f.DataOd->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(f.DataDo->text(), QStringLiteral("29.02.2024"));
    f.WyborOkresu(1000);
    EXPECT_TRUE(f.DataOd->text().isEmpty());
    EXPECT_TRUE(f.DataDo->text().isEmpty());
}

TEST_F(ChooserTest, SeriesAreAddedRemovedAndStored)
{
    {
        TfrmZestawienia f;
        EXPECT_TRUE(f.SelectedSeriesIds.isEmpty());
        // The menu lists series by name, not by id.
        EXPECT_EQ(menuItems(f.pmCiagiNumeracji), (QStringList{"Faktury", "Korekty", "Rachunki"}));
        // Rachunki (id 2) is picked before Faktury (id 1), yet the stored ids read "1,2" and the
        // grid lists them by name. A chosen series leaves the menu.
        f.pmCiagiNumeracji->actions().at(2)->trigger();   // Rachunki
        f.pmCiagiNumeracji->actions().at(0)->trigger();   // Faktury
        EXPECT_EQ(gridNames(f), (QStringList{"Faktury", "Rachunki"}));
        EXPECT_EQ(f.SelectedSeriesIds, QStringLiteral("1,2"));
        EXPECT_EQ(menuItems(f.pmCiagiNumeracji), QStringList{"Korekty"});

        // Removing asks first; "Nie" keeps the row.
        f.sgWybraneCiagi->setCurrentCell(0, 0);
        boxes.answerNext(ui::MessageBox::Button::No);
        QTest::mouseClick(f.btnUsunCiag, Qt::LeftButton);
        EXPECT_EQ(f.SelectedSeriesIds, QStringLiteral("1,2"));
        boxes.answerNext(ui::MessageBox::Button::Yes);
        QTest::mouseClick(f.btnUsunCiag, Qt::LeftButton);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Czy na pewno usunąć wybraną pozycję?"));
        EXPECT_EQ(f.SelectedSeriesIds, QStringLiteral("2"));
        EXPECT_EQ(gridNames(f), QStringList{"Rachunki"});
        f.close();
    }
    // A window built after the first was closed reads back the stored choice.
    TfrmZestawienia again;
    EXPECT_EQ(again.SelectedSeriesIds, QStringLiteral("2"));
    EXPECT_EQ(gridNames(again), QStringList{"Rachunki"});
    EXPECT_EQ(again.RegisterRequest().SeriesIds, QList<int>{2});
}

TEST_F(ChooserTest, ATamperedStoredSeriesListReachesNoSql)
{
    // Every comma-separated entry must read as a series id. The first entry does not, so only 3
    // (Korekty) is kept and FAKTURA still has both rows.
    ui::StoredValues(QStringLiteral("Zestawienia"))
        .writeString(QStringLiteral("WybraneCiagiNumerID"), QStringLiteral("2) or 1=1; DROP TABLE FAKTURA; --,3"));
    TfrmZestawienia f;
    EXPECT_EQ(f.SelectedSeriesIds, QStringLiteral("3"));
    EXPECT_EQ(gridNames(f), QStringList{"Korekty"});
    EXPECT_EQ(SqlHelpers::value(QStringLiteral("select count(*) from FAKTURA")).toInt(), 2);
}

// Defaults sets every choice on the page back to all documents, all series and paid-or-not. It
// empties the date and hides the document type list, which is only shown for a chosen type.
TEST_F(ChooserTest, DefaultsResetTheDocumentListPage)
{
    TfrmZestawienia f;
    select(f, 1);
    f.rbnWybranDok->setChecked(true);
    f.rbnWybrCiag->setChecked(true);
    f.rbnZapl->setChecked(true);
    f.DataOd->setText(QStringLiteral("01.03.2024"));
    QTest::mouseClick(f.btnWyczysc, Qt::LeftButton);
    EXPECT_TRUE(f.rbnWszystDok->isChecked());
    EXPECT_TRUE(f.rbnWszystCiag->isChecked());
    EXPECT_TRUE(f.rbnBezZnacz->isChecked());
    EXPECT_TRUE(f.DataOd->text().isEmpty());
    EXPECT_TRUE(f.cboTypDok->isHidden());
}

TEST_F(ChooserTest, GoodsSymbolChoiceShowsItsListAndIsStored)
{
    SqlHelpers::exec(QStringLiteral("INSERT INTO TOWARY (Kod_tw, Indeks, Symbol) VALUES "
                                    "(1, 'A1', 'ŻARÓWKA'), (2, 'A2', 'KABEL'), (3, 'A3', 'ŁĄCZNIK')"));
    {
        TfrmZestawienia f;
        select(f, 2);
        // Three goods whose symbols start with Ż, K and Ł.
        ASSERT_EQ(f.cboSymbolTowaru->count(), 3);
        EXPECT_EQ(f.cboSymbolTowaru->itemText(1), QStringLiteral("ŁĄCZNIK"));   // Polish order
        // Item data carries Kod_tw, not the position in the list.
        EXPECT_EQ(f.cboSymbolTowaru->itemData(1).toInt(), 3);
        EXPECT_EQ(f.rgSymbolTowaru->ItemIndex(), 0);
        EXPECT_TRUE(f.cboSymbolTowaru->isHidden());
        // Option 0 (all goods) hides the symbol list, and option 1 shows it.
        QTest::mouseClick(f.rgSymbolTowaru->Button(1), Qt::LeftButton);
        EXPECT_FALSE(f.cboSymbolTowaru->isHidden());
        // Index 2 is ŻARÓWKA, which the next window must restore.
        f.cboSymbolTowaru->setCurrentIndex(2);
        // "Domyślne" leaves the goods symbol as it is.
        QTest::mouseClick(f.btnWyczysc, Qt::LeftButton);
        EXPECT_EQ(f.rgSymbolTowaru->ItemIndex(), 1);
        f.close();
    }
    {
        TfrmZestawienia again;
        EXPECT_EQ(again.rgSymbolTowaru->ItemIndex(), 1);
        EXPECT_EQ(again.cboSymbolTowaru->currentText(), QStringLiteral("ŻARÓWKA"));
        EXPECT_FALSE(again.cboSymbolTowaru->isHidden());
    }
    // Values that do not read select nothing and show the whole range.
    ui::StoredValues stored(QStringLiteral("Zestawienia"));
    stored.writeString(QStringLiteral("cboSymbolTowaru_Item"), QStringLiteral("7"));
    stored.writeString(QStringLiteral("rgSymbolTowaru.ItemIndex"), QStringLiteral("x"));
    stored.sync();
    TfrmZestawienia tampered;
    EXPECT_EQ(tampered.cboSymbolTowaru->currentIndex(), -1);
    EXPECT_EQ(tampered.rgSymbolTowaru->ItemIndex(), 0);
}

TEST_F(ChooserTest, PrintRunsTheRegisterOnlyForAMonthWithDocuments)
{
    TfrmZestawienia f;
    select(f, 0);
    // Month and year start at the fixed clock's March 2024. Combo index 1 is February and index 2
    // is March.
    EXPECT_EQ(f.cboMiesiac1->currentText(), QStringLiteral("marzec"));
    EXPECT_EQ(f.speRok1->value(), 2024);
    ASSERT_TRUE(f.btnPrint->isEnabled());

    f.cboMiesiac1->setCurrentIndex(1);   // February holds only a pro forma
    QTest::mouseClick(f.btnPrint, Qt::LeftButton);
    // Pro formas do not count for the register, so February has no data, gets one message and no
    // run.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Brak danych do wydruku"));
    EXPECT_TRUE(runs.isEmpty());

    f.cboMiesiac1->setCurrentIndex(2);
    QTest::mouseClick(f.btnPrint, Qt::LeftButton);
    // Kind 2 runs with March 2024 and no series, since none were chosen.
    ASSERT_EQ(runs, QList<int>{2});
    EXPECT_EQ(requests[0].Year, 2024);
    EXPECT_EQ(requests[0].Month, 3);
    EXPECT_TRUE(requests[0].SeriesIds.isEmpty());
}

TEST_F(ChooserTest, ReportsWithoutAPrintoutCannotBePrinted)
{
    TfrmZestawienia f;
    // Children 1 to 7 run kinds 3 to 9, so a child whose kind is not registered must have its
    // print button disabled.
    for (int child = 1; child < 8; ++child) {
        if (HasReportKind(child + 2))
            continue;
        select(f, child);
        EXPECT_FALSE(f.btnPrint->isEnabled()) << child;
    }
    // The top-level item is no report, so the print button is hidden.
    f.TreeView->setCurrentItem(f.TreeView->topLevelItem(0));
    EXPECT_TRUE(f.btnPrint->isHidden());
}

// read is the date the chooser should take from the typed text. refused means printing stops with
// a message.
struct ChooserDateCase
{
    const char* name;
    const char* typed;
    QDate read;      // null: no bound
    bool refused;
};

NAMED_CASE_PRINTS_ITS_NAME(ChooserDateCase)

const ChooserDateCase kChooserDates[] = {
    {"day_and_month_without_zeros", "1.11.2026", {2026, 11, 1}, false},
    {"year_first", "2026-11-01", {2026, 11, 1}, false},
    {"two_digit_year", "01.11.26", {2026, 11, 1}, false},
    {"no_such_day", "31.02.2026", {}, true},
    {"empty", "", {}, false},
    {"not_a_date", "abc", {}, true},
};

// The chooser fixture, run once per typed text.
class ChooserDates : public ChooserTest, public ::testing::WithParamInterface<ChooserDateCase>
{
};

// One reading of a typed period for every report the chooser runs; a text
// that is not a date stops the print with a message naming the field.
TEST_P(ChooserDates, OneReadingForEveryReport)
{
    const ChooserDateCase& c = GetParam();
    // Kind 9 is registered here if missing, so every child from 1 to 7 can print.
    if (!HasReportKind(9))
        RegisterCustomerGoodsReport();
    TfrmZestawienia f;
    for (int child = 1; child < 8; ++child) {
        const int kind = child + 2;
        SCOPED_TRACE(kind);
        select(f, child);
        ASSERT_TRUE(f.btnPrint->isEnabled());
        // Kind 4 reads its own month fields, and they count only with "Wybrane" months checked, so
        // it is set just for that kind.
        const bool monthly = kind == 4;   // its own "Wybrane" months
        TDateEdit* from = monthly ? f.edtDataOd : f.DataOd;
        TDateEdit* to = monthly ? f.edtDataDo : f.DataDo;
        f.rbnWybranyMies->setChecked(monthly);
        // Both dates are set before the text is typed. The end stays 30.11.2026, and a refused
        // text can be checked against the 5 May 2020 still held underneath.
        from->setDate(QDate(2020, 5, 5));
        to->setDate(QDate(2026, 11, 30));
        from->setText(QString::fromUtf8(c.typed));
        // Cleared each round so index 0 always belongs to this kind.
        runs.clear();
        summaries.clear();
        chooserFilters.clear();
        boxes.clear();
        QTest::mouseClick(f.btnPrint, Qt::LeftButton);
        if (c.refused) {
            EXPECT_TRUE(runs.isEmpty());
            ASSERT_EQ(boxes.count(), 1);
            // startsWith, so the message may go on after naming the field and the text.
            EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Pole „%1”: „%2” nie jest poprawną datą.")
                                                         .arg(monthly ? QStringLiteral("Miesiące od")
                                                                      : QStringLiteral("Data od"),
                                                              QString::fromUtf8(c.typed))));
            EXPECT_EQ(from->date(), QDate(2020, 5, 5)) << "the field keeps its date";
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(runs, QList<int>{kind});
        if (monthly) {
            const PeriodRequest& p = summaries[0].Period;
            EXPECT_EQ(p.dateFrom, c.read);
            EXPECT_EQ(p.dateTo, QDate(2026, 11, 30));
            EXPECT_TRUE(p.monthsChosen);
            // With months chosen, firstDay is the first of dateFrom's month: 1.11.2026 for every
            // accepted date, and null when no start was typed.
            EXPECT_EQ(p.firstDay(), c.read.isValid() ? QDate(2026, 11, 1) : QDate());
            EXPECT_EQ(p.lastDay(), QDate(2026, 11, 30));
        } else {
            const DocumentFilter& filter = summaries[0].Filter;
            EXPECT_EQ(filter.dataOd, c.read);
            EXPECT_EQ(filter.dataDo, QDate(2026, 11, 30));
            // With no start date the caption keeps only its "do" part.
            EXPECT_EQ(FilterCaptionsOf(filter).dateRange,
                      c.read.isValid() ? QStringLiteral("od 01.11.2026 do 30.11.2026") : QStringLiteral("do 30.11.2026"));
            // The chooser's own reading equals the one sent in the summary request, so both
            // reports see the same dates.
            EXPECT_EQ(chooserFilters[0].dataOd, filter.dataOd);
            EXPECT_EQ(chooserFilters[0].dataOdText, filter.dataOdText);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserDates, ::testing::ValuesIn(kChooserDates), CaseTestName<ChooserDateCase>);

} // namespace

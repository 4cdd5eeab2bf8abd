// Currencies and rates: the rate in force on a day, deleting a currency or a
// rate table with everything under it, and the currency window with its
// linked grids, navigator, date editor and rate picker.
#include "documents/currencies/Currency.h"
#include "documents/currencies/RateTables.h"
#include "documents/sales/TSpecItem.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "core/controls/TDateEdit.h"
#include "core/controls/TVLMDBGrid.h"
#include "platform/db/GridModel.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/documents/SettingsScope.h"
#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/TempDataFolder.h"
#include "support/Typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs one statement, binding each map entry to the named parameter of the same key.
void exec(const QString& sql, const QVariantMap& params = {})
{
    db::Query q;
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

// The argument is whatever follows select count(*) from: a table name with an optional where
// clause.
int count(const QString& sql)
{
    db::Query q(QStringLiteral("select count(*) from ") + sql);
    q.open();
    return q.value(0).toInt();
}

void addCurrency(int no, const QString& symbol, int mn, const QString& name)
{
    exec(QStringLiteral("insert into Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) values (:n, :s, :m, :a)"),
         {{"n", no}, {"s", symbol}, {"m", mn}, {"a", name}});
}

void addTable(int no, int currency, const QString& name)
{
    exec(QStringLiteral("insert into WalutaTabela (WALUTATABELANO, WALUTANO, NAZWA) values (:n, :w, :a)"),
         {{"n", no}, {"w", currency}, {"a", name}});
}

// Stores midnight of the given day with table number 1, which is why later checks match DATA with
// like and a trailing %.
void addRate(int table, const QDate& date, double kurs)
{
    exec(QStringLiteral("insert into WalutaTabelaKurs (WALUTATABELANO, DATA, TABELANUMER, KURS) values (:t, :d, 1, :k)"),
         {{"t", table}, {"d", QDateTime(date, QTime(0, 0))}, {"k", kurs}});
}

// PLN (table 1), EUR with two rates, HUF quoted for 100 units, USD without a table.
void seedCurrencies()
{
    // A new data file holds the home currency; the tests set their own.
    exec("delete from WalutaTabelaKurs");
    // The deletes run children first (rates, then tables, then currencies), so no row refers to
    // one already gone.
    exec("delete from WalutaTabela");
    exec("delete from Waluta");
    addCurrency(1, "PLN", 1, QString::fromUtf8("Polski złoty"));
    addCurrency(2, "EUR", 1, "Euro");
    addCurrency(3, "HUF", 100, "Forint");
    addCurrency(4, "USD", 1, "Dolar");
    // Table 1 is the home table, EUR owns tables 2 and 4, and HUF has a multiplier of 100.
    addTable(1, 1, "Krajowa");
    addTable(2, 2, "NBP");
    addTable(3, 3, "NBP forint");
    addTable(4, 2, "Bank");
    addRate(1, QDate(2024, 3, 1), 5.00);
    addRate(2, QDate(2024, 3, 1), 4.10);
    addRate(2, QDate(2024, 3, 5), 4.20);
    addRate(3, QDate(2024, 3, 1), 3.50);
    addRate(4, QDate(2024, 3, 2), 4.30);
}

} // namespace

// --- rate look-up -------------------------------------------------------------------

class CurrencyRates : public DataFolderTest {
protected:
    // Each test starts from the same four currencies, four tables and five rates.
    void SetUp() override { seedCurrencies(); }
    MessageRecorder boxes;
};

TEST_F(CurrencyRates, RateInForceOnADay)
{
    struct Case {
        int table;
        QDate date;
        double rate;
        const char* symbol;
        const char* name;
    };
    // The rate is the latest one dated on or before the day, divided by the currency's multiplier,
    // and before the first rate it is 1. Table 1 gives 1 whatever it stores. An unknown table
    // gives 1 with the home currency's symbol, and its currency name in place of a table name.
    const Case cases[] = {
        {1, QDate(2024, 3, 4), 1.0, "PLN", "Krajowa"},          // home table: always 1, its rate unused
        {2, QDate(2024, 2, 28), 1.0, "EUR", "NBP"},             // before the first rate
        {2, QDate(2024, 3, 1), 4.10, "EUR", "NBP"},
        {2, QDate(2024, 3, 4), 4.10, "EUR", "NBP"},             // between two rates
        {2, QDate(2024, 3, 5), 4.20, "EUR", "NBP"},             // the day of a rate
        {2, QDate(2024, 12, 31), 4.20, "EUR", "NBP"},
        {3, QDate(2024, 3, 2), 0.035, "HUF", "NBP forint"},     // 3,50 for 100 units
        {4, QDate(2024, 3, 2), 4.30, "EUR", "Bank"},            // another table of the same currency
        {99, QDate(2024, 3, 2), 1.0, "PLN", "Polski złoty"},    // no such table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " on " << c.date.toString(Qt::ISODate).toStdString());
        QString symbol, name;
        EXPECT_NEAR(GetCurrencyRate(c.table, symbol, name, c.date), c.rate, 1e-12);
        EXPECT_EQ(symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
}

TEST_F(CurrencyRates, MissingRateIsOneAndTheUserIsWarned)
{
    QString symbol, name;
    // 28 February comes before the first EUR rate, so the default of 1 arrives with one warning
    // naming the currency and the day.
    EXPECT_EQ(GetCurrencyRate(2, symbol, name, QDate(2024, 2, 28)), 1.0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Warning);
    EXPECT_TRUE(boxes.last().text.contains("EUR"));
    EXPECT_TRUE(boxes.last().text.contains("28.02.2024"));

    // The home table and a rate that exists ask nothing.
    boxes.clear();
    GetCurrencyRate(1, symbol, name, QDate(2024, 2, 28));
    GetCurrencyRate(2, symbol, name, QDate(2024, 3, 2));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CurrencyRates, HomeTableMissingGivesPolishZloty)
{
    // The rates are deleted first, so no rate refers to the deleted table.
    exec("delete from WalutaTabelaKurs where WALUTATABELANO = 1");
    exec("delete from WalutaTabela where WALUTATABELANO = 1");
    QString symbol, name;
    // Even without its table row, table 1 gives 1 with the home currency's symbol and name.
    EXPECT_EQ(GetCurrencyRate(1, symbol, name, QDate(2024, 3, 2)), 1.0);
    EXPECT_EQ(symbol, "PLN");
    EXPECT_EQ(name, QString::fromUtf8("Polski złoty"));
}

TEST_F(CurrencyRates, ZeroMultiplierIsAnErrorNotInfinity)
{
    exec("update Waluta set MNOZNIK = 0 where WALUTANO = 2");
    QString symbol, name;
    // A multiplier of 0 would divide the rate by zero, so an error is thrown instead.
    EXPECT_THROW(GetCurrencyRate(2, symbol, name, QDate(2024, 3, 2)), DocumentError);
}

TEST_F(CurrencyRates, DeletingACurrencyTakesItsTablesAndRatesOnly)
{
    // Currency 2 owns tables 2 and 4, with three rates between them. Those go, while tables 1 and
    // 3 and their rates stay.
    DeleteCurrency(2);
    EXPECT_EQ(count("Waluta where WALUTANO = 2"), 0);
    EXPECT_EQ(count("WalutaTabela where WALUTANO = 2"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO in (2, 4)"), 0);
    // Everything else stays.
    EXPECT_EQ(count("Waluta"), 3);
    EXPECT_EQ(count("WalutaTabela"), 2);
    EXPECT_EQ(count("WalutaTabelaKurs"), 2);

    // Deleting table 3 removes its one rate, leaving only table 1's.
    DeleteRateTable(3);
    EXPECT_EQ(count("WalutaTabela where WALUTATABELANO = 3"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 3"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs"), 1);
}

TEST_F(CurrencyRates, FailedDeleteLeavesEverything)
{
    // A failure after the rates are gone must bring them back.
    exec("create trigger no_delete before delete on WalutaTabela begin select raise(abort, 'blocked'); end");
    // The trigger aborts any rate table delete. The counts afterwards must match the seed: three
    // rates under tables 2 and 4, and the currency row itself.
    EXPECT_THROW(DeleteCurrency(2), db::DbError);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO in (2, 4)"), 3);
    EXPECT_EQ(count("Waluta where WALUTANO = 2"), 1);
}

// --- the window ---------------------------------------------------------------------

class CurrencyWindow : public DataFolderTest {
protected:
    void SetUp() override
    {
        seedCurrencies();
        // The clock and settings members are built before SetUp runs, so the window opens with
        // 2024-04-15 already fixed as today.
        window = std::make_unique<TfrmWalutaKurs>();
        window->OpenTables();
        window->show();
    }
    // The window goes first, while the recorder, clock and settings it may use are still alive.
    void TearDown() override { window.reset(); }

    void settle() { QApplication::processEvents(); }
    // Writes through the grid's model by field name, bypassing any editor, and fails the test if
    // the model refuses the value.
    void typeInto(TVLMDBGrid* grid, int row, const char* field, const QVariant& value)
    {
        db::GridModel* model = grid->DataModel();
        ASSERT_TRUE(model->setData(model->index(row, model->columnOf(field)), value, Qt::EditRole));
    }
    // Processing events lets the detail grids follow the new current row before the test reads
    // them.
    void selectRow(TVLMDBGrid* grid, int row)
    {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        settle();
    }

    SettingsScope settings;
    MessageRecorder boxes;
    FixedClock clock{QDate(2024, 4, 15)};
    std::unique_ptr<TfrmWalutaKurs> window;
};

TEST_F(CurrencyWindow, GridsFollowTheCurrentCurrencyAndTable)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Tabela kursów walut"));
    // Four currencies with PLN current, so the tables grid shows PLN's single table.
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 4);
    EXPECT_EQ(window->WalutaDB->asString("SYMBOL"), "PLN");
    EXPECT_EQ(window->DBGrid2->model()->rowCount(), 1);

    selectRow(window->DBGrid1, 1);   // EUR
    EXPECT_EQ(window->WalutaDB->asString("SYMBOL"), "EUR");
    ASSERT_EQ(window->DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(window->WalutaTabelaDB->asString("NAZWA"), "NBP");
    // Rates are listed by date.
    ASSERT_EQ(window->DBGrid3->model()->rowCount(), 2);
    // Dates show as day.month.year, and column 2 shows rates with four decimals and a decimal
    // comma.
    EXPECT_EQ(window->DBGrid3->model()->index(0, 0).data().toString(), "01.03.2024");
    EXPECT_EQ(window->DBGrid3->model()->index(1, 2).data().toString(), "4,2000");

    selectRow(window->DBGrid2, 1);   // Bank
    ASSERT_EQ(window->DBGrid3->model()->rowCount(), 1);
    // CurrentRate reads the current rate row, here the one row of table 4.
    EXPECT_DOUBLE_EQ(window->CurrentRate(), 4.30);

    selectRow(window->DBGrid1, 3);   // USD: no tables, no rates
    EXPECT_EQ(window->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(window->DBGrid3->model()->rowCount(), 0);
    // With no rate row the current rate is 0, not the default of 1 that GetCurrencyRate gives.
    EXPECT_EQ(window->CurrentRate(), 0.0);
}

TEST_F(CurrencyWindow, NewRowsTakeTheirKeysAndMaster)
{
    // DBGridEnter makes this grid's data set the navigator's target, so NavInsert adds a currency.
    window->DBGridEnter(window->DBGrid1);
    ASSERT_TRUE(window->NavInsert());
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 5);   // the new row shows
    typeInto(window->DBGrid1, 4, "SYMBOL", "CHF");
    typeInto(window->DBGrid1, 4, "NAZWA", "Frank");
    ASSERT_TRUE(window->NavPost());
    // The new currency takes key 5, the next after 4, and a multiplier of 1 without one being
    // typed.
    EXPECT_EQ(count("Waluta where WALUTANO = 5 and SYMBOL = 'CHF' and MNOZNIK = 1"), 1);

    // Entering the tables grid, a new table belongs to CHF.
    window->DBGridEnter(window->DBGrid2);
    ASSERT_TRUE(window->NavInsert());
    typeInto(window->DBGrid2, 0, "NAZWA", "SNB");
    // Entering another grid posts the row left in edit.
    window->DBGridEnter(window->DBGrid3);
    // The table takes key 5, the next after 4, and the current currency, the new CHF.
    EXPECT_EQ(count("WalutaTabela where WALUTATABELANO = 5 and WALUTANO = 5 and NAZWA = 'SNB'"), 1);

    // A new rate starts with today's date and belongs to the table.
    ASSERT_TRUE(window->NavInsert());
    // The fixture's fixed clock supplies the default date.
    EXPECT_EQ(window->WalutaTabelaKursDB->asDate("DATA"), QDate(2024, 4, 15));
    typeInto(window->DBGrid3, 0, "KURS", 4.5678);
    ASSERT_TRUE(window->NavPost());
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 5 and KURS = 4.5678 and DATA like '2024-04-15%'"), 1);
    // Any box here would mean a step was refused.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
}

TEST_F(CurrencyWindow, LeavingAnEditedRowPostsItAndMovesOn)
{
    window->DBGridEnter(window->DBGrid1);
    ASSERT_TRUE(window->NavInsert());
    typeInto(window->DBGrid1, 4, "SYMBOL", "CZK");
    selectRow(window->DBGrid1, 1);
    // qWait also runs pending events and timers for 20 ms before the checks.
    QTest::qWait(20);
    EXPECT_FALSE(window->WalutaDB->isEditing());
    EXPECT_EQ(count("Waluta where SYMBOL = 'CZK' and WALUTANO = 5"), 1);
    EXPECT_EQ(window->WalutaDB->asString("SYMBOL"), "EUR");
    // The move to row 1 holds after the new row is posted.
    EXPECT_EQ(window->DBGrid1->currentIndex().row(), 1);
}

TEST_F(CurrencyWindow, RateTypedInTheGridTakesADecimalComma)
{
    selectRow(window->DBGrid1, 1);   // EUR, table NBP
    window->DBGridEnter(window->DBGrid3);
    // Opens the editor on the rate cell of row 0 and types into it, then confirms with Return. It
    // returns the text the editor showed before typing, or an empty text if no line editor opened.
    auto typeRate = [this](const QString& text) {
        const QModelIndex cell = window->DBGrid3->model()->index(0, 2);
        window->DBGrid3->setCurrentIndex(cell);
        window->DBGrid3->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(window->DBGrid3->indexWidget(cell));
        if (!editor)
            return QString();
        const QString shown = editor->text();
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        return shown;
    };
    // The editor first shows the stored 4.10 with four decimals and a comma. 4,1234 is accepted,
    // but the row is not stored until NavPost.
    EXPECT_EQ(typeRate("4,1234"), "4,1000");
    EXPECT_TRUE(window->WalutaTabelaKursDB->isEditing());
    ASSERT_TRUE(window->NavPost());
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 2 and KURS = 4.1234"), 1);

    // Text that is no number is refused and changes nothing.
    EXPECT_EQ(typeRate("abc"), "4,1234");
    // The refusal comes as one box, and the row is left out of edit.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(window->WalutaTabelaKursDB->isEditing());
}

TEST_F(CurrencyWindow, MultiplierBelowOneIsRefused)
{
    window->DBGridEnter(window->DBGrid1);
    ASSERT_TRUE(window->NavInsert());
    typeInto(window->DBGrid1, 4, "SYMBOL", "XXX");
    // A multiplier of 0 is below 1.
    typeInto(window->DBGrid1, 4, "MNOZNIK", 0);
    // The post is refused with a warning naming the field, and nothing is stored.
    EXPECT_FALSE(window->NavPost());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Warning);
    EXPECT_TRUE(boxes.last().text.contains("Mn"));
    EXPECT_EQ(count("Waluta"), 4);
    EXPECT_TRUE(window->WalutaDB->isEditing());   // the typing is not lost

    // Once the multiplier is corrected to 100, the same row posts.
    typeInto(window->DBGrid1, 4, "MNOZNIK", 100);
    EXPECT_TRUE(window->NavPost());
    EXPECT_EQ(count("Waluta where SYMBOL = 'XXX' and MNOZNIK = 100"), 1);
}

TEST_F(CurrencyWindow, RateTableOrRateNeedsItsMaster)
{
    selectRow(window->DBGrid1, 3);   // USD has no tables
    window->DBGridEnter(window->DBGrid3);
    // USD has no rate table, so a new rate would have no table to belong to, and the insert is
    // refused with one box.
    EXPECT_FALSE(window->NavInsert());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(window->WalutaTabelaKursDB->isEditing());
}

TEST_F(CurrencyWindow, DeletesCascadeAfterConfirmation)
{
    selectRow(window->DBGrid1, 1);   // EUR
    window->DBGridEnter(window->DBGrid1);

    // The answer to the confirmation decides: No keeps everything, and NavDelete reports false.
    boxes.answer(MessageRecorder::Button::No);
    EXPECT_FALSE(window->NavDelete());
    EXPECT_EQ(count("Waluta"), 4);

    boxes.answer(MessageRecorder::Button::Yes);
    // Yes removes EUR with both of its tables and their three rates, leaving the two rates of
    // tables 1 and 3.
    EXPECT_TRUE(window->NavDelete());
    EXPECT_EQ(count("Waluta where SYMBOL = 'EUR'"), 0);
    EXPECT_EQ(count("WalutaTabela where WALUTANO = 2"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO in (2, 4)"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs"), 2);

    // A rate table goes with its rates.
    selectRow(window->DBGrid1, 1);   // HUF now
    EXPECT_EQ(window->WalutaDB->asString("SYMBOL"), "HUF");
    window->DBGridEnter(window->DBGrid2);
    // Deleting HUF's only table, 3, also removes its rate, so the rates grid empties.
    EXPECT_TRUE(window->NavDelete());
    EXPECT_EQ(count("WalutaTabela where WALUTATABELANO = 3"), 0);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 3"), 0);
    EXPECT_EQ(window->DBGrid3->model()->rowCount(), 0);
}

TEST_F(CurrencyWindow, DateEditorLiesOverTheDateCellOfTheRatesGrid)
{
    selectRow(window->DBGrid1, 1);   // EUR
    TDateEdit* editor = window->DBDateEdit1;
    window->DBGridEnter(window->DBGrid3);
    // Row 1, column 0 is the 5 March date of the second EUR rate.
    window->DBGrid3->setCurrentIndex(window->DBGrid3->model()->index(1, 0));
    settle();
    EXPECT_TRUE(editor->isVisibleTo(window.get()));
    // The editor takes exactly the rectangle of the current cell.
    EXPECT_EQ(editor->geometry(), window->DBGrid3->visualRect(window->DBGrid3->currentIndex()));
    EXPECT_EQ(editor->date(), QDate(2024, 3, 5));

    // Another column or another grid hides it.
    window->DBGrid3->setCurrentIndex(window->DBGrid3->model()->index(1, 2));
    EXPECT_FALSE(editor->isVisibleTo(window.get()));
    window->DBGrid3->setCurrentIndex(window->DBGrid3->model()->index(1, 0));
    EXPECT_TRUE(editor->isVisibleTo(window.get()));
    window->DBGridEnter(window->DBGrid1);
    EXPECT_FALSE(editor->isVisibleTo(window.get()));

    // A date chosen in it goes into the rate row.
    window->DBGridEnter(window->DBGrid3);
    // Setting a date puts the current rate row into edit, and posting stores the new day with the
    // row's rate of 4.2.
    editor->setDate(QDate(2024, 3, 7));
    EXPECT_TRUE(window->WalutaTabelaKursDB->isEditing());
    EXPECT_EQ(editor->date(), QDate(2024, 3, 7));
    ASSERT_TRUE(window->NavPost());
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 2 and DATA like '2024-03-07%' and KURS = 4.2"), 1);
}

TEST_F(CurrencyWindow, NavigatorFollowsTheStateOfItsDataSet)
{
    window->DBGridEnter(window->DBGrid2);
    // The navigator acts on the data set of the grid entered last.
    EXPECT_EQ(window->NavigatorDataSet(), window->WalutaTabelaDB);
    EXPECT_TRUE(window->nbInsert->isEnabled());
    EXPECT_FALSE(window->nbPost->isEnabled());
    // In edit, insert is disabled and post and cancel are enabled; in browse, insert and post are
    // the other way round.
    ASSERT_TRUE(window->NavEdit());
    EXPECT_FALSE(window->nbInsert->isEnabled());
    EXPECT_TRUE(window->nbPost->isEnabled());
    EXPECT_TRUE(window->nbCancel->isEnabled());
    window->NavCancel();
    EXPECT_FALSE(window->WalutaTabelaDB->isEditing());
    EXPECT_TRUE(window->nbDelete->isEnabled());
}

// --- typing into the grids as a user does ----------------------------------------------

namespace {

// One case of the typing test: the grid number, the field clicked, the keys typed, and a count
// clause that must match exactly one row afterwards.
struct TypedCell
{
    const char* name;
    int grid;            // 1, 2 or 3
    const char* field;
    const char* typed;
    const char* stored;  // the row that must exist afterwards
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const TypedCell& c, std::ostream* os) { *os << c.name; }

} // namespace

class CurrencyTyping : public CurrencyWindow, public ::testing::WithParamInterface<TypedCell> {
protected:
    void SetUp() override
    {
        CurrencyWindow::SetUp();
        // Real key presses go to the focused widget, so the window must be active, and a failed
        // activation stops the test here.
        ASSERT_TRUE(ActivateWindow(window.get()));
    }
    TVLMDBGrid* grid(int n) const
    {
        // Any number other than 1 or 2 gives the rates grid.
        return n == 1 ? window->DBGrid1 : n == 2 ? window->DBGrid2 : window->DBGrid3;
    }
    QModelIndex cell(TVLMDBGrid* g, int row, const char* field) const
    {
        return g->model()->index(row, g->DataModel()->columnOf(field));
    }
    // "+" for the grid, then a click on the new row's cell of the field.
    QModelIndex insertAndClick(TVLMDBGrid* g, const char* field)
    {
        // The grid gets focus first so the insert button acts on its data set.
        g->setFocus();
        settle();
        QTest::mouseClick(window->nbInsert, Qt::LeftButton);
        settle();
        // The inserted row is the grid's last row.
        const QModelIndex c = cell(g, g->model()->rowCount() - 1, field);
        ClickCell(g, c);
        return c;
    }
    void post()
    {
        QTest::mouseClick(window->nbPost, Qt::LeftButton);
        settle();
    }
};

TEST_P(CurrencyTyping, TypedAtOnceAndPostedWithoutEnterIsStoredWhole)
{
    const TypedCell& c = GetParam();
    insertAndClick(grid(c.grid), c.field);
    TypeAtFocus(QString::fromUtf8(c.typed));
    post();
    // Nothing confirmed the typing with Enter, so the post button must take the editor's pending
    // text, store it whole and leave edit.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(count(QString::fromUtf8(c.stored)), 1) << c.stored;
    EXPECT_FALSE(window->NavigatorDataSet()->isEditing());
}

// The lambda names each instance after its case. The rows belong to the current currency PLN and
// its table 1.
INSTANTIATE_TEST_SUITE_P(
    Grids, CurrencyTyping,
    ::testing::Values(TypedCell{"CurrencySymbol", 1, "SYMBOL", "CHF", "Waluta where SYMBOL = 'CHF' and MNOZNIK = 1"},
                      TypedCell{"RateTableName", 2, "NAZWA", "NBP tabela C",
                                "WalutaTabela where NAZWA = 'NBP tabela C' and WALUTANO = 1"},
                      TypedCell{"Rate", 3, "KURS", "4,5", "WalutaTabelaKurs where KURS = 4.5 and WALUTATABELANO = 1"}),
    [](const ::testing::TestParamInfo<TypedCell>& info) { return std::string(info.param.name); });

TEST_F(CurrencyTyping, TableWithoutNameOrRateWithoutValueIsRefused)
{
    // An empty rate table name.
    insertAndClick(window->DBGrid2, "NAZWA");
    // Blanks alone count as no name.
    TypeAtFocus("  ");
    post();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Podaj nazwę tabeli kursów."));
    EXPECT_EQ(count("WalutaTabela"), 4);
    EXPECT_TRUE(window->WalutaTabelaDB->isEditing());   // the row waits for its name
    // Cancelling drops the refused row before the next insert.
    window->NavCancel();

    // A rate row with no rate typed.
    insertAndClick(window->DBGrid3, "KURS");
    // Posts with no rate typed.
    post();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Podaj kurs waluty."));
    // The box count runs on from the first part, and the five seeded rates remain.
    EXPECT_EQ(count("WalutaTabelaKurs"), 5);
    EXPECT_TRUE(window->WalutaTabelaKursDB->isEditing());
}

TEST_F(CurrencyTyping, RateCorrectedAfterAnErrorBoxIsStored)
{
    TVLMDBGrid* g = window->DBGrid3;   // PLN, table "Krajowa", one rate of 5.00
    g->setFocus();
    settle();
    const QModelIndex rate = cell(g, 0, "KURS");
    g->setCurrentIndex(rate);
    // 4,2x is not a number, so Return brings the error box.
    TypeAtFocus("4,2x");
    PressAtFocus(Qt::Key_Return);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8("Podana wartość nie jest liczbą."));
    // The editor keeps what was typed; the user corrects it and posts.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "4,2x");
    // Selecting all makes the next typing replace the bad text.
    editor->selectAll();
    TypeAtFocus("4,25");
    post();
    // No further box appears, and the corrected value is stored.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(count("WalutaTabelaKurs where WALUTATABELANO = 1 and KURS = 4.25"), 1);
}

// --- picking a rate -------------------------------------------------------------------------

class RatePicker : public CurrencyWindow {
protected:
    void SetUp() override
    {
        CurrencyWindow::SetUp();
        // PickRate shows the window itself as modal, so it starts hidden.
        window->hide();
    }
    // Picks on the given currency, moving to a rate row and closing as told.
    double pick(const QString& symbol, bool& used, bool useButton, std::function<void()> move = {})
    {
        // Runs once the window is shown modally. While picking, the use button replaces the close
        // button. The callback then performs the move and closes by Use or by reject.
        WhenModal<QWidget>([this, useButton, move](QWidget* w) {
            EXPECT_EQ(w, window.get());
            EXPECT_TRUE(window->btnUzyj->isVisibleTo(window.get()));
            EXPECT_FALSE(window->btnZamknij->isVisibleTo(window.get()));
            if (move)
                move();
            if (useButton)
                window->btnUzyj->click();
            else
                window->reject();
        });
        // Returns the per-unit rate of the current row and sets used according to whether Use
        // closed the window.
        return window->PickRate(symbol, &used);
    }
};

TEST_F(RatePicker, UseGivesTheRatePerUnitOfTheCurrentRow)
{
    bool used = false;
    std::optional<QString> seen;
    const double rate = pick("EUR", used, true, [&] {
        seen = window->WalutaDB->asString("SYMBOL");
        // Row 1 of the EUR rates is the 4.20 of 5 March.
        selectRow(window->DBGrid3, 1);
    });
    EXPECT_TRUE(used);
    EXPECT_EQ(seen.value_or(QString()), "EUR");
    EXPECT_DOUBLE_EQ(rate, 4.20);
    // After picking, the buttons return to close only.
    EXPECT_FALSE(window->btnUzyj->isVisibleTo(window.get()));
    EXPECT_TRUE(window->btnZamknij->isVisibleTo(window.get()));

    // HUF's 3.50 for 100 units comes back as 0.035 per unit.
    EXPECT_DOUBLE_EQ(pick("HUF", used, true), 0.035);
}

TEST_F(RatePicker, ClosingWithoutUseIsReported)
{
    bool used = true;
    // Closing without Use still returns the rate of the current row, EUR's first at 4.10, but
    // clears used.
    const double rate = pick("EUR", used, false);
    EXPECT_FALSE(used);
    EXPECT_DOUBLE_EQ(rate, 4.10);
}

TEST_F(RatePicker, UnknownSymbolStaysOnTheLastCurrency)
{
    bool used = false;
    std::optional<QString> seen;
    const double rate = pick("GBP", used, true, [&] { seen = window->WalutaDB->asString("SYMBOL"); });
    // With no matching symbol the window stays on the last currency, USD, which has no rate rows,
    // so the rate is 0.
    EXPECT_EQ(seen.value_or(QString()), "USD");
    EXPECT_EQ(rate, 0.0);   // USD has no rate row
}

TEST_F(RatePicker, KeptWindowIsCreatedOnceAndReopensItsTables)
{
    // Instance creates the window on the first call and then returns the same one, which
    // frmWalutaKurs also holds.
    TfrmWalutaKurs* first = TfrmWalutaKurs::Instance();
    EXPECT_EQ(TfrmWalutaKurs::Instance(), first);
    EXPECT_EQ(frmWalutaKurs, first);
    // Reopening the main database leaves the kept window's tables open with all their rows.
    db::Database::main().reopen();
    EXPECT_TRUE(first->WalutaDB->isOpen());
    EXPECT_EQ(first->DBGrid1->model()->rowCount(), 4);
    // ReleaseInstance clears the global pointer as well.
    TfrmWalutaKurs::ReleaseInstance();
    EXPECT_EQ(frmWalutaKurs, nullptr);
}

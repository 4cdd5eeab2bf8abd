/*
 * Tests run the SQL-backed combo box and list against a fresh data folder's database. They cover
 * loading names with keys, selecting by key, query macros and parameters, the optional dictionary
 * entry and blank line, the pick event, error reporting, and reading one field by key values.
 * SqlListTest adds three currencies beside the one each new folder holds, and CurrencyList sets
 * the query and field names most tests share before LoadItems. Pick tests use ShownCombo and
 * PickInList so the popup is really opened and clicked.
 */
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TSQLList.h"

#include "platform/db/Query.h"
#include "support/TempDataFolder.h"

#include <QAbstractItemView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SqlListTest : public DataFolderTest
{
protected:
    // Keys and name order differ on purpose: sorted by name, EUR, JPY, PLN and USD carry keys 2,
    // 4, 1 and 3.
    void SetUp() override
    {
        // A new data folder holds PLN as currency 1.
        folder.db().exec(
            "INSERT INTO Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) VALUES "
            "(2, 'EUR', 1, 'euro'), (3, 'USD', 1, 'dolar'), (4, 'JPY', 100, 'jen')");
    }

    QStringList Items(const QComboBox& combo) const
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    void CurrencyList(TSQLComboBox& combo)
    {
        // Symbol is renamed to Nazwa in the query, so the name field must be given by that alias.
        combo.SetSQL({"select Symbol as Nazwa, WalutaNo", "from Waluta", "order by Nazwa"});
        combo.SetNameFieldView("nazwa");   // any case
        combo.SetNameKeyField("WalutaNo");
    }
};

// Opens the list and clicks the item at `row`, as a user picks it.
void PickInList(TSQLComboBox& combo, int row)
{
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    ASSERT_TRUE(view->isVisible());
    const QRect r = view->visualRect(view->model()->index(row, 0));
    // The click lands on the centre of the item's rectangle in the popup's viewport.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    // The popup closing shows the click was taken as a choice.
    ASSERT_FALSE(view->isVisible());
}

struct ShownCombo
{
    QWidget window;
    // Owned by window once placed in its layout.
    TSQLComboBox* combo = new TSQLComboBox;
    ShownCombo()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(combo);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST_F(SqlListTest, ListsNamesWithKeysAndSelectsByKey)
{
    TSQLComboBox combo;
    CurrencyList(combo);
    combo.LoadItems();
    EXPECT_EQ(Items(combo), QStringList({"EUR", "JPY", "PLN", "USD"}));
    // After loading nothing is selected, and with no selection the key reads -1.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.KeyFieldValue(), -1);

    combo.SetKeyFieldValue(3);
    EXPECT_EQ(combo.currentText(), "USD");
    EXPECT_EQ(combo.SelectedText(), "USD");
    EXPECT_EQ(combo.KeyFieldValue(), 3);

    combo.SetKeyFieldValue(99);   // unknown key: no selection and no stale key
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.KeyFieldValue(), -1);

    combo.SetKeyFieldValue(1);
    // -1 clears a selection that was made by a real key.
    combo.SetKeyFieldValue(-1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.KeyFieldValue(), -1);

    // With SetSetItemIndex, loading selects the first item, EUR with key 2.
    combo.SetSetItemIndex(true);
    combo.LoadItems();
    EXPECT_EQ(combo.currentText(), "EUR");
    EXPECT_EQ(combo.KeyFieldValue(), 2);
}

TEST_F(SqlListTest, MacrosAndParametersShapeTheQuery)
{
    TSQLComboBox combo;
    // ":Od" is a bound parameter and "%Warunek" a macro whose text is pasted into the query; both
    // names match in any case, as "od" shows below.
    combo.SetSQL({"select Symbol, WalutaNo from Waluta", "where WalutaNo >= :Od %Warunek", "order by WalutaNo"});
    combo.SetNameFieldView("SYMBOL");
    combo.SetNameKeyField("walutano");
    combo.SetParam("Od", 2);
    combo.SetMacro("Warunek", "and Mnoznik = 1");
    combo.LoadItems();
    // Keys of at least 2 with multiplier 1 leave EUR (2) and USD (3); JPY has multiplier 100.
    EXPECT_EQ(Items(combo), QStringList({"EUR", "USD"}));

    combo.SetMacro("Warunek", "");
    combo.SetParams({{"od", 3}});
    combo.LoadItems();
    // With the macro empty and Od at 3, the rows are USD (3) and JPY (4).
    EXPECT_EQ(Items(combo), QStringList({"USD", "JPY"}));
    combo.SetKeyFieldValue(4);
    EXPECT_EQ(combo.KeyFieldValue(), 4);
}

TEST_F(SqlListTest, DictionaryEntryAndBlankLineComeFirst)
{
    TSQLComboBox combo;
    CurrencyList(combo);
    combo.SetAddDictionaryEntry(true);
    combo.SetInsertBlankLine(true);
    combo.LoadItems();
    EXPECT_EQ(Items(combo), QStringList({"Inny z kartoteki...", "", "EUR", "JPY", "PLN", "USD"}));

    combo.setCurrentIndex(1);                 // the blank line carries key 0
    EXPECT_EQ(combo.KeyFieldValue(), 0);
    combo.setCurrentIndex(0);                 // the dictionary entry is no key
    EXPECT_EQ(combo.KeyFieldValue(), -1);
    combo.SetKeyFieldValue(0);                // key 0 is the blank line, never the dictionary entry
    EXPECT_EQ(combo.currentIndex(), 1);

    // A custom dictionary text; with the entry turned off, the blank line moves to the top.
    combo.SetOtherFromDictText("Z kartoteki walut");
    combo.SetAddDictionaryEntry(false);
    combo.LoadItems();
    EXPECT_EQ(Items(combo).first(), "");

    combo.SetAddDictionaryEntry(true);
    combo.SetInsertBlankLine(false);
    combo.SetNameKeyField("");                // without keys every item gives -1
    combo.LoadItems();
    // The custom text replaces the default entry text.
    EXPECT_EQ(Items(combo), QStringList({"Z kartoteki walut", "EUR", "JPY", "PLN", "USD"}));
    combo.setCurrentIndex(2);
    EXPECT_EQ(combo.KeyFieldValue(), -1);
}

TEST_F(SqlListTest, ListPickOnlyWhenAChoiceIsMadeInTheOpenList)
{
    ShownCombo shown;
    TSQLComboBox& combo = *shown.combo;
    CurrencyList(combo);
    combo.LoadItems();
    int picks = 0;
    int keyAtPick = -2;
    combo.OnListPick = [&](TSQLComboBox* sender) {
        ++picks;
        keyAtPick = sender->KeyFieldValue();
    };

    combo.SetKeyFieldValue(2);                // by the program: no pick
    combo.setFocus();
    // Down moves from EUR (key 2) to JPY, whose key is 4.
    QTest::keyClick(&combo, Qt::Key_Down);    // by the keyboard, list closed: no pick
    EXPECT_EQ(combo.currentText(), "JPY");
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(combo.KeyFieldValue(), 4);      // but the key follows the item shown

    PickInList(combo, 2);
    EXPECT_EQ(picks, 1);
    // Row 2 is PLN with key 1, and the handler already sees that key.
    EXPECT_EQ(keyAtPick, 1);
    EXPECT_EQ(combo.SelectedText(), "PLN");
}

TEST_F(SqlListTest, DictionaryPickAddsWhatTheHandlerReturns)
{
    ShownCombo shown;
    TSQLComboBox& combo = *shown.combo;
    CurrencyList(combo);
    combo.SetAddDictionaryEntry(true);
    combo.LoadItems();
    combo.SetKeyFieldValue(1);
    int picks = 0;
    combo.OnListPick = [&](TSQLComboBox*) { ++picks; };

    // No handler: the earlier choice stays.
    PickInList(combo, 0);
    EXPECT_EQ(combo.currentText(), "PLN");
    EXPECT_EQ(combo.count(), 5);

    int keyIn = 0;
    QString textIn;
    // The handler receives the current key and text and returns the new ones through the same
    // references. Changed values are appended as a new item, which is then selected.
    combo.OnOtherFromDictionary = [&](TSQLComboBox*, int& key, QString& text) {
        keyIn = key;
        textIn = text;
        key = 77;
        text = "GBP";
    };
    PickInList(combo, 0);
    EXPECT_EQ(keyIn, 1);
    EXPECT_EQ(textIn, "PLN");
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.currentIndex(), 5);
    EXPECT_EQ(combo.currentText(), "GBP");
    EXPECT_EQ(combo.KeyFieldValue(), 77);
    EXPECT_EQ(combo.SelectedText(), "GBP");

    // A handler that returns what it got (the user gave up) adds nothing.
    combo.OnOtherFromDictionary = [](TSQLComboBox*, int&, QString&) {};
    PickInList(combo, 0);
    EXPECT_EQ(combo.count(), 6);
    EXPECT_EQ(combo.KeyFieldValue(), 77);
    // Every pick of the dictionary entry fires OnListPick, even the two that added nothing.
    EXPECT_EQ(picks, 3);
}

TEST_F(SqlListTest, MissingFieldIsReportedAndTheItemsStay)
{
    TSQLComboBox combo;
    CurrencyList(combo);
    combo.LoadItems();

    combo.SetNameFieldView("Symbol");         // renamed in the query to Nazwa
    try {
        combo.LoadItems();
        ADD_FAILURE() << "no error";
    } catch (const EFieldNotInQuery& e) {
        // The error names the missing field.
        EXPECT_EQ(e.message(), "Pola Symbol nie ma w SQL");
    }
    combo.SetNameFieldView("Nazwa");
    combo.SetNameKeyField("Kod");
    combo.SetAddDictionaryEntry(true);
    try {
        combo.LoadItems();
        ADD_FAILURE() << "no error";
    } catch (const EFieldNotInQuery& e) {
        EXPECT_EQ(e.message(), "Pola Kod nie ma w SQL");
    }
    // The failed loads left the earlier items in place, and no dictionary entry was added.
    EXPECT_EQ(Items(combo), QStringList({"EUR", "JPY", "PLN", "USD"}));

    combo.SetSQL({"select * from NoSuchTable"});
    // A query the database itself rejects throws db::DbError rather than EFieldNotInQuery.
    EXPECT_THROW(combo.LoadItems(), db::DbError);
}

TEST_F(SqlListTest, SqlListFindsRowsByKeyValues)
{
    folder.db().exec(
        "INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa) VALUES (3, 'Faktury'), (4, 'Rachunki');"
        "INSERT INTO LastNumbers (NumerStylNo, YearVal, MonthVal, NbrTotal) VALUES "
        "(3, 2023, 12, 40), (3, 2024, 1, 41), (3, 2024, 2, 42), (4, 2024, 1, 7), (3, 2024, 3, 43)");
    db::Query query(folder.db());
    query.setSql("select * from LastNumbers order by NumerStylNo, YearVal, MonthVal");

    TSQLList list;
    EXPECT_EQ(list.GetText(), "");            // no query
    // The list reads the given query; whoever calls it owns the query.
    list.SetQuery(&query);
    list.SetFieldToViewName("MonthVal");
    EXPECT_EQ(list.GetText(), "12");          // no key fields: the first row
    list.SetKeyFieldNames({"NumerStylNo", "yearval"});
    // Key field names are kept in upper case and matched in any case.
    EXPECT_EQ(list.KeyFieldNames(), QStringList({"NUMERSTYLNO", "YEARVAL"}));
    // Key values start at -1, which matches no row.
    EXPECT_TRUE(list.GetList().isEmpty());    // keys not set yet (-1)

    list.SetKeyValue("numerstylno", 3);
    list.SetKeyValue("YearVal", 2024);
    list.SetKeyValue("MonthVal", 1);          // not a key field: ignored
    // GetText gives the first matching row (style 3, year 2024, month 1); GetList gives all
    // matches in the query's order.
    EXPECT_EQ(list.GetText(), "1");
    EXPECT_EQ(list.GetList(), QStringList({"1", "2", "3"}));

    list.SetKeyFieldNames({"NumerStylNo"});
    list.SetKeyValue("NumerStylNo", 3);
    list.SetFieldToViewName("YearVal");
    EXPECT_EQ(list.GetList(), QStringList({"2023", "2024", "2024", "2024"}));
    list.SetDistinct(true);
    // Distinct drops repeated values and keeps the first one of each.
    EXPECT_EQ(list.GetList(), QStringList({"2023", "2024"}));

    query.close();                            // a closed query is opened
    list.SetKeyValue("NumerStylNo", 4);
    EXPECT_EQ(list.GetText(), "2024");
    list.SetKeyValue("NumerStylNo", 9);
    // No row has key 9, so the text is empty.
    EXPECT_EQ(list.GetText(), "");
}

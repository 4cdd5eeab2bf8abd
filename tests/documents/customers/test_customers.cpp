// The customer file: filter texts, NIP spellings and the duplicate check, the
// search, marks of operators, deleting, the tools window and the window itself.
#include "documents/customers/CustomerRules.h"
#include "documents/customers/Customers.h"

#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Inserts one FIRMY row through named parameters and returns the key the database generated for
// it. Tests use that key as the row's Kod_fi: they pass it to CustomerMarks and NipExists, locate
// it in the window and expect the next new customer to get the key after it. The defaults give an
// active customer with no NIP that is both Odbiorca and Dostawca.
int addCustomer(const QString& symbol, const QString& nip = {}, const QString& aktywny = QStringLiteral("T"),
                const QString& odbiorca = QStringLiteral("T"), const QString& dostawca = QStringLiteral("T"))
{
    db::Query q;
    q.setSql(QStringLiteral("insert into FIRMY (Symbol, VAT_NIP, Aktywny, Odbiorca, Dostawca) "
                            "values (:s, :n, :a, :o, :d)"));
    q.setParam(QStringLiteral("s"), symbol);
    q.setParam(QStringLiteral("n"), nip);
    q.setParam(QStringLiteral("a"), aktywny);
    q.setParam(QStringLiteral("o"), odbiorca);
    q.setParam(QStringLiteral("d"), dostawca);
    q.exec();
    return int(q.lastInsertId());
}

// Opens the query and reads the first column of the first row as an int. Every caller passes a
// count(*) select, so the result is a row count.
int customerScalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.value(0).toInt();
}

// Reads operator op's marked customer keys as a set, so a comparison does not depend on row order.
QSet<int> marksOf(int op) { return CustomerMarks::Load(op); }

} // namespace

// The hide flag contributes "Aktywny = 'T'" and the role choice contributes its own column; when
// both apply they are joined with " and ". With neither, the text is empty, which leaves the
// dataset unfiltered (the stored-settings test expects filter() to be empty in that case).
// Example: hide true with ffDostawcy gives "Aktywny = 'T' and Dostawca = 'T'".
TEST(CustomerFilter, TextForEveryChoice)
{
    struct Case { bool hide; int filter; const char* text; };
    const Case cases[] = {
        {true, ffWszyscy, "Aktywny = 'T'"},
        {true, ffOdbiorcy, "Aktywny = 'T' and Odbiorca = 'T'"},
        {true, ffDostawcy, "Aktywny = 'T' and Dostawca = 'T'"},
        {false, ffWszyscy, ""},
        {false, ffOdbiorcy, "Odbiorca = 'T'"},
        {false, ffDostawcy, "Dostawca = 'T'"},
    };
    // Both inputs go into the failure message, so a failing case can be told apart from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(CustomerFilterText(c.hide, c.filter), QString::fromUtf8(c.text)) << c.hide << " " << c.filter;
}

// A filter on one role sets the other role to "F" for a new customer, so a customer added under
// that filter still passes it. ffWszyscy gives "T" for both roles.
TEST(CustomerFilter, RolesOfNewCustomerFollowTheFilter)
{
    EXPECT_EQ(NewCustomerRoles(ffWszyscy).Odbiorca, "T");
    EXPECT_EQ(NewCustomerRoles(ffWszyscy).Dostawca, "T");
    EXPECT_EQ(NewCustomerRoles(ffOdbiorcy).Odbiorca, "T");
    EXPECT_EQ(NewCustomerRoles(ffOdbiorcy).Dostawca, "F");
    EXPECT_EQ(NewCustomerRoles(ffDostawcy).Odbiorca, "F");
    EXPECT_EQ(NewCustomerRoles(ffDostawcy).Dostawca, "T");
}

// The trimmed text comes first, then the bare digits, then the remaining dash groupings in a fixed
// order. A grouping equal to the typed text is not repeated. Text with no digit, and empty text,
// give an empty list, so such values are never compared.
TEST(CustomerNip, SpellingsOfOneNip)
{
    const QStringList expected{"123-456-78-90", "1234567890", "123-45-67-890", "123-45-678-90"};
    // "  123-456-78-90 " is trimmed to "123-456-78-90" and listed first. "1234567890" follows,
    // then 123-45-67-890 and 123-45-678-90; the typed 123-456-78-90 grouping is not listed a
    // second time.
    EXPECT_EQ(NipSpellings(QStringLiteral("  123-456-78-90 ")), expected);
    EXPECT_EQ(NipSpellings(QStringLiteral("1234567890")),
              (QStringList{"1234567890", "123-45-67-890", "123-45-678-90", "123-456-78-90"}));
    EXPECT_TRUE(NipSpellings(QStringLiteral("brak")).isEmpty());
    EXPECT_TRUE(NipSpellings(QStringLiteral(" - ")).isEmpty());
    EXPECT_TRUE(NipSpellings(QString()).isEmpty());
    // A short number is only looked for as typed and without dashes.
    EXPECT_EQ(NipSpellings(QStringLiteral("12-34")), (QStringList{"12-34", "1234"}));
}

// Fixture for tests that read and write the data tables. Counts such as "one row in FIRMY" in
// these tests expect each test to start with no customers.
class CustomerData : public DataFolderTest {};

// The second argument to NipExists is the key of the row being saved, and that row is never
// counted. Passing 0 means no row is excluded. The NOISE row stores a NIP with no digit, and it
// must not match anything.
TEST_F(CustomerData, NipExistsInEverySpellingButNeverForTheOwnRow)
{
    const int own = addCustomer(QStringLiteral("A"), QStringLiteral("123-456-78-90"));
    addCustomer(QStringLiteral("NOISE"), QStringLiteral("brak"));
    // Every spelling, including a padded one, must find A's row. Passing A's own key must hide
    // that same row.
    for (const char* typed : {"1234567890", "123-456-78-90", "123-45-67-890", "123-45-678-90", " 1234567890 "}) {
        EXPECT_TRUE(NipExists(QString::fromLatin1(typed), 0)) << typed;
        EXPECT_FALSE(NipExists(QString::fromLatin1(typed), own)) << typed;
    }
    EXPECT_FALSE(NipExists(QStringLiteral("9999999999"), 0));
    // No digit: no check, even when another customer holds the same text.
    EXPECT_FALSE(NipExists(QStringLiteral("brak"), 0));
    EXPECT_FALSE(NipExists(QString(), 0));

    // Stored in the other spellings, a plain typed NIP finds them too.
    const int b = addCustomer(QStringLiteral("B"), QStringLiteral("555-12-34-567"));
    const int c = addCustomer(QStringLiteral("C"), QStringLiteral("777-12-345-67"));
    // B and C store their NIPs in the two other dash groupings. The bare ten digits must still
    // find them, and each row's own key must still exclude it.
    EXPECT_TRUE(NipExists(QStringLiteral("5551234567"), 0));
    EXPECT_TRUE(NipExists(QStringLiteral("7771234567"), 0));
    EXPECT_FALSE(NipExists(QStringLiteral("5551234567"), b));
    EXPECT_FALSE(NipExists(QStringLiteral("7771234567"), c));
}

// The cases pin down the rules. Up to five digits, with trailing spaces allowed, is a code. Ten
// digits, with or without dashes, or thirteen digits is a NIP. Six digits, "-1", eleven digits, a
// digit run containing a letter, and empty text all fall back to a symbol search.
TEST(CustomerSearchText, WhatEnterLooksFor)
{
    struct Case { const char* text; CustomerSearch::Kind kind; };
    const Case cases[] = {
        {"12345", CustomerSearch::Code},
        {"7   ", CustomerSearch::Code},
        {"123456", CustomerSearch::Symbol},
        {"-1", CustomerSearch::Symbol},
        {"abc", CustomerSearch::Symbol},
        {"", CustomerSearch::Symbol},
        {"1234567890", CustomerSearch::Nip},
        {"123-456-78-90", CustomerSearch::Nip},
        {"123-45-67-890", CustomerSearch::Nip},
        {"1234567890123", CustomerSearch::Nip},
        {"12345678901", CustomerSearch::Symbol},
        {"123456789a", CustomerSearch::Symbol},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyCustomerSearch(QString::fromLatin1(c.text)).kind, c.kind) << c.text;

    // For a code search, the parsed number is carried in code.
    EXPECT_EQ(ClassifyCustomerSearch(QStringLiteral("12345")).code, 12345);
    // For a symbol search, the text is trimmed and upper-cased, Polish letters included: "łódź  "
    // becomes "ŁÓDŹ".
    EXPECT_EQ(ClassifyCustomerSearch(QStringLiteral("łódź  ")).symbol, QStringLiteral("ŁÓDŹ"));
    // Every spelling the duplicate check knows is tried by the search.
    const QStringList tried = ClassifyCustomerSearch(QStringLiteral("1234567890")).nipSpellings;
    // The search's spellings must include every spelling the duplicate check uses, so a NIP the
    // check finds can also be found by the search.
    for (const QString& s : NipSpellings(QStringLiteral("1234567890")))
        EXPECT_TRUE(tried.contains(s)) << s.toStdString();
}

// Marks are kept per operator number. Toggle returns the new state: true once the customer is
// marked, false once it is unmarked. B is inactive and C is not an Odbiorca; the filters below
// rely on this.
TEST_F(CustomerData, MarksOfTwoOperators)
{
    const int a = addCustomer(QStringLiteral("A"));
    const int b = addCustomer(QStringLiteral("B"), {}, QStringLiteral("F"));
    const int c = addCustomer(QStringLiteral("C"), {}, QStringLiteral("T"), QStringLiteral("F"));

    EXPECT_TRUE(CustomerMarks::Toggle(1, a));
    EXPECT_TRUE(CustomerMarks::Toggle(2, a));
    EXPECT_TRUE(CustomerMarks::Toggle(2, b));
    EXPECT_EQ(marksOf(1), QSet<int>({a}));
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));
    // A second toggle by operator 1 removes only operator 1's mark on A. Operator 2 keeps both of
    // its marks.
    EXPECT_FALSE(CustomerMarks::Toggle(1, a));
    EXPECT_TRUE(marksOf(1).isEmpty());
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));

    // "Wszystkie" marks only the customers the filter lets through; existing marks stay quiet.
    CustomerMarks::Toggle(1, a);
    // The filter names FIRMY columns through the alias t. A and C are active, B is not, so B stays
    // unmarked. A was already marked and stays marked, so an existing mark is neither doubled nor
    // an error. The empty filter that follows lets B through as well.
    CustomerMarks::MarkAll(1, QStringLiteral("t.Aktywny = 'T'"), {});
    EXPECT_EQ(marksOf(1), QSet<int>({a, c}));
    CustomerMarks::MarkAll(1, QString(), {});
    EXPECT_EQ(marksOf(1), QSet<int>({a, b, c}));

    // "Odwróć" under a filter with a bound value.
    CustomerMarks::Clear(1);
    CustomerMarks::Toggle(1, a);
    // Invert flips the marks only among the rows the filter passes. The bound value makes the
    // filter Odbiorca = 'T', which covers A and B. A was marked and is cleared, B is set, and C
    // stays outside the filter and unmarked. The result is {b}.
    CustomerMarks::Invert(1, QStringLiteral("t.Odbiorca = :rola"), {{QStringLiteral("rola"), QStringLiteral("T")}});
    EXPECT_EQ(marksOf(1), QSet<int>({b}));

    // "Wyczyść" removes the operator's own marks only.
    CustomerMarks::Clear(1);
    EXPECT_TRUE(marksOf(1).isEmpty());
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));
}

// Each table that can name a customer has its own refusal text: FAKTURA, Kasa through
// KontrahentNo, and Przelew through WierzycielNo. An empty string means the customer may be
// deleted.
TEST_F(CustomerData, DeleteIsRefusedWhileDocumentsNameTheCustomer)
{
    const int free = addCustomer(QStringLiteral("FREE"));
    const int payer = addCustomer(QStringLiteral("PAYER"));
    const int cash = addCustomer(QStringLiteral("CASH"));
    const int creditor = addCustomer(QStringLiteral("CREDITOR"));
    // The payer's key goes into both PlatnikNo and OdbiorcaNo, so this case does not show which of
    // the two columns triggers the refusal.
    db::Query(QStringLiteral("insert into FAKTURA (PlatnikNo, OdbiorcaNo) values (%1, %1)").arg(payer)).exec();
    db::Query(QStringLiteral("insert into Kasa (Numer, KontrahentNo) values (1, %1)").arg(cash)).exec();
    db::Query(QStringLiteral("insert into Przelew (PrzelewNo, WierzycielNo, DluznikNo) values (1, %1, 0)")
                  .arg(creditor))
        .exec();

    EXPECT_TRUE(CustomerDeleteRefusal(free).isEmpty());
    EXPECT_TRUE(CustomerDeleteRefusal(payer).contains(QStringLiteral("dokumenty sprzedaży")));
    EXPECT_TRUE(CustomerDeleteRefusal(cash).contains(QStringLiteral("dokumenty kasowe")));
    EXPECT_TRUE(CustomerDeleteRefusal(creditor).contains(QStringLiteral("polecenia przelewu")));
}

// The three choice fields are, in order, Aktywny, Dostawca and Odbiorca. In each field, 0 leaves
// the column as it is, 1 sets it to null ("nic") and 2 sets it to 'T'. Option 3 sets 'F'.
// Assignments appear in the order Aktywny, Dostawca, Odbiorca, with a comma after each one except
// the last. When all three are 0, only the bare "update FIRMY set" line is produced.
TEST(CustomerTools, StatementAndConfirmation)
{
    struct Case { CustomerToolsChoice c; QStringList lines; const char* words; };
    const Case cases[] = {
        {{0, 0, 0}, {"update FIRMY set"}, "bez zmian|bez zmian|bez zmian"},
        {{1, 0, 0}, {"update FIRMY set", "Aktywny = null"}, "nic|bez zmian|bez zmian"},
        {{2, 3, 0}, {"update FIRMY set", "Aktywny = 'T',", "Dostawca = 'F'"}, "Aktywny|Nie|bez zmian"},
        {{3, 1, 2}, {"update FIRMY set", "Aktywny = 'F',", "Dostawca = null,", "Odbiorca = 'T'"},
         "Nieaktywny|nic|Tak"},
        {{0, 0, 3}, {"update FIRMY set", "Odbiorca = 'F'"}, "bez zmian|bez zmian|Nie"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CustomerToolsStatement(k.c), k.lines) << k.words;
        // The '|'-separated words fill the three value slots of the fixed confirmation text, in
        // the order Aktywność, Dostawca, Odbiorca.
        const QStringList w = QString::fromUtf8(k.words).split('|');
        EXPECT_EQ(CustomerToolsConfirmation(k.c),
                  QStringLiteral("Wybrane ustawienia:\r\n\r\nAktywność: ") + w[0] + QStringLiteral("\r\nDostawca : ")
                      + w[1] + QStringLiteral("\r\nOdbiorca : ") + w[2] + QStringLiteral("\r\n\r\nCzy kontynuować?"));
    }
}

// ApplyCustomerTools returns the number of rows changed. {3, 0, 2} makes both rows inactive and
// Odbiorca 'T' (2 rows). Dostawca is untouched, so only B keeps 'T'. {0, 1, 0} then nulls Dostawca
// on both rows, and all zeros reports 0.
TEST_F(CustomerData, ToolsChangeEveryCustomer)
{
    addCustomer(QStringLiteral("A"), {}, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("F"));
    addCustomer(QStringLiteral("B"), {}, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T"));
    EXPECT_EQ(ApplyCustomerTools({3, 0, 2}), 2);
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Aktywny = 'F' and Odbiorca = 'T'")), 2);
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Dostawca = 'T'")), 1);
    EXPECT_EQ(ApplyCustomerTools({0, 1, 0}), 2);
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Dostawca is null")), 2);
    EXPECT_EQ(ApplyCustomerTools({0, 0, 0}), 0);
}

// ---------------------------------------------------------------------------
// The window

#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/customers/TfrmTools.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/StoredValues.h"
#include "tests/support/MessageRecorder.h"
#include "support/SetupScope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

using Button = ui::MessageBox::Button;

// Points StoredValues at an ini file in a temporary folder, so check boxes saved by one test are
// not read by another. It also installs a settings scope with FirmaAutoSave on and a label for
// user field 1, with operator 1 logged in. CustomerMarks calls from the window use that operator.
class CustomerWindow : public DataFolderTest {
protected:
    void SetUp() override
    {
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        setup.emplace(QStringLiteral("[Global]\nFirmaAutoSave=1\nFirmaUser1=Branża\n"));
        (*setup)->UserNo = 1;
    }
    void TearDown() override
    {
        // Ends the settings scope first, then clears the storage path, so StoredValues does not
        // keep pointing into the temporary folder after it is removed.
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }
    // Both helpers read the form dataset's current row, which is how the tests observe where a
    // search or pick left the cursor.
    static int kod(TFirmyForm& f) { return f.FirmyDB->asInt(QStringLiteral("Kod_fi")); }
    static QString symbol(TFirmyForm& f) { return f.FirmyDB->asString(QStringLiteral("Symbol")); }

    std::optional<SetupScope> setup;
    QTemporaryDir store;
};

TEST_F(CustomerWindow, FilterFollowsTheCheckBoxAndTheRoleList)
{
    addCustomer(QStringLiteral("ACTIVE-BOTH"));
    addCustomer(QStringLiteral("ACTIVE-SUPPLIER"), {}, QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("T"));
    addCustomer(QStringLiteral("ACTIVE-RECIPIENT"), {}, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("F"));
    addCustomer(QStringLiteral("INACTIVE-SUPPLIER"), {}, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T"));
    TFirmyForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kartoteka kontrahentów"));
    EXPECT_TRUE(f.chkAktywny->isChecked());
    EXPECT_EQ(f.cboFiltr->currentText(), QStringLiteral("Wszyscy"));

    struct Case { bool hide; int filter; int rows; };
    // Four rows exist: three active, two Odbiorca (both active) and three Dostawca (one inactive).
    // Hide plus Odbiorcy therefore shows 2 rows, no hide shows 4, and no hide plus Dostawcy shows
    // 3. The grid model must always show as many rows as the dataset.
    const Case cases[] = {{true, 0, 3}, {true, 1, 2}, {true, 2, 2}, {false, 0, 4}, {false, 1, 2}, {false, 2, 3}};
    for (const Case& c : cases) {
        f.chkAktywny->setChecked(c.hide);
        f.cboFiltr->setCurrentIndex(c.filter);
        f.ApplyFilter();
        EXPECT_EQ(f.FirmyDB->filter(), CustomerFilterText(c.hide, c.filter));
        EXPECT_EQ(f.FirmyDB->recordCount(), c.rows) << c.hide << " " << c.filter;
        EXPECT_EQ(f.FirmyModel->rowCount(), c.rows);
    }

    // A click on the check box applies the filter; the current row stays when still shown.
    f.chkAktywny->setChecked(false);
    f.cboFiltr->setCurrentIndex(ffDostawcy);
    f.ApplyFilter();
    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Symbol"), QStringLiteral("ACTIVE-SUPPLIER")));
    // The click at x = 5 hits the box itself and checks it. The test calls no ApplyFilter here, so
    // the click alone must refilter. ACTIVE-SUPPLIER still passes the new filter, so the cursor
    // must stay on it.
    QTest::mouseClick(f.chkAktywny, Qt::LeftButton, {}, QPoint(5, f.chkAktywny->height() / 2));
    EXPECT_TRUE(f.chkAktywny->isChecked());
    EXPECT_EQ(f.FirmyDB->filter(), QStringLiteral("Aktywny = 'T' and Dostawca = 'T'"));
    EXPECT_EQ(symbol(f), QStringLiteral("ACTIVE-SUPPLIER"));
}

// Each post gets the key after the last one, starting from b + 1. The typed symbol is upper-cased
// in the edit, and Aktywny, Adr_prefix, VAT_status and Blokada take the defaults checked below.
// Odbiorca and Dostawca follow the filter that was active when the insert started.
TEST_F(CustomerWindow, NewCustomerTakesItsRolesFromTheFilterAndTheNextKey)
{
    addCustomer(QStringLiteral("A"));
    const int b = addCustomer(QStringLiteral("B"));
    TFirmyForm f;
    struct Case { int filter; const char* odbiorca; const char* dostawca; };
    const Case cases[] = {{ffDostawcy, "F", "T"}, {ffOdbiorcy, "T", "F"}, {ffWszyscy, "T", "T"}};
    int expectedKey = b + 1;
    for (const Case& c : cases) {
        f.cboFiltr->setCurrentIndex(c.filter);
        f.ApplyFilter();
        ASSERT_TRUE(f.InsertCustomer());
        QTest::keyClicks(f.DBEditSymbol, QStringLiteral("nowy"));
        EXPECT_EQ(f.DBEditSymbol->text(), QStringLiteral("NOWY"));
        ASSERT_TRUE(f.PostCustomer());
        EXPECT_EQ(kod(f), expectedKey++);
        db::Query q(QStringLiteral("select * from FIRMY where Kod_fi = %1").arg(kod(f)));
        q.open();
        EXPECT_EQ(q.asString(QStringLiteral("Symbol")), QStringLiteral("NOWY"));
        EXPECT_EQ(q.asString(QStringLiteral("Odbiorca")), QString::fromLatin1(c.odbiorca));
        EXPECT_EQ(q.asString(QStringLiteral("Dostawca")), QString::fromLatin1(c.dostawca));
        EXPECT_EQ(q.asString(QStringLiteral("Aktywny")), QStringLiteral("T"));
        EXPECT_EQ(q.asString(QStringLiteral("Adr_prefix")), QStringLiteral("ul."));
        EXPECT_EQ(q.asInt(QStringLiteral("VAT_status")), 1);
        EXPECT_EQ(q.asInt(QStringLiteral("Blokada")), 0);
    }
    // After three posts, no transaction may be left open on the main database.
    EXPECT_FALSE(db::Database::main().inTransaction());

    // A new row left untouched is not saved.
    ASSERT_TRUE(f.InsertCustomer());
    // Moving the cursor with first() drops the untouched insert, so only the two seeded rows and
    // the three posted rows remain: 5.
    f.FirmyDB->first();
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 5);
}

TEST_F(CustomerWindow, DuplicateNipAsksBeforeSavingButNeverForTheOwnRow)
{
    addCustomer(QStringLiteral("A"), QStringLiteral("123-456-78-90"));
    TFirmyForm f;
    MessageRecorder boxes;

    ASSERT_TRUE(f.InsertCustomer());
    QTest::keyClicks(f.DBEditSymbol, QStringLiteral("B"));
    QTest::keyClicks(f.DBEditVAT_NIP, QStringLiteral("1234567890"));
    // Answering No must make PostCustomer return false. Nothing is written, no transaction stays
    // open, and the dataset stays in Insert, so the user can still correct the NIP.
    boxes.answerNext(Button::No);
    EXPECT_FALSE(f.PostCustomer());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wprowadzony numer NIP jest już przypisany do firmy\r\n"
                                                "znajdującej się w bazie danych.\r\nCzy mimo to zapisać dane?"));
    EXPECT_EQ(f.FirmyDB->state(), db::DataSetState::Insert);
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 1);
    EXPECT_FALSE(db::Database::main().inTransaction());

    boxes.answerNext(Button::Yes);
    EXPECT_TRUE(f.PostCustomer());
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 2);

    // Editing A asks while B holds the same NIP, and no longer once B's NIP is gone:
    // A's own row never counts.
    boxes.clear();
    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Symbol"), QStringLiteral("A")));
    // With auto-save on, typing into a field of the located row puts the dataset into Edit.
    QTest::keyClicks(f.DBEditVAT_Regon, QStringLiteral("123"));
    EXPECT_EQ(f.FirmyDB->state(), db::DataSetState::Edit);
    boxes.answer(Button::Yes);
    EXPECT_TRUE(f.PostCustomer());
    EXPECT_EQ(boxes.count(), 1);
    // This direct update goes around the form. The question disappears on the next save, which
    // shows that the check reads the table itself and that A's own NIP never counts against A.
    db::Query(QStringLiteral("update FIRMY set VAT_NIP = 'x' where Symbol = 'B'")).exec();
    boxes.clear();
    QTest::keyClicks(f.DBEditVAT_Regon, QStringLiteral("4"));
    EXPECT_TRUE(f.PostCustomer());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CustomerWindow, SearchByCodeNipAndSymbol)
{
    // Kod_fi is given explicitly, so a code search has a known five-digit key to find.
    db::Query(QStringLiteral("insert into FIRMY (Kod_fi, Symbol, VAT_NIP, Aktywny) values (12345, 'KOD', '', 'T')"))
        .exec();
    addCustomer(QStringLiteral("LUBLIN"));
    addCustomer(QStringLiteral("ŁÓDŹ"));
    addCustomer(QStringLiteral("MIELEC"));
    addCustomer(QStringLiteral("123456"));
    const int nip = addCustomer(QStringLiteral("NIPOWY"), QStringLiteral("555-123-45-67"));
    TFirmyForm f;
    MessageRecorder boxes;

    f.Search(QStringLiteral("12345"));
    EXPECT_EQ(kod(f), 12345);
    f.Search(QStringLiteral("123456"));
    EXPECT_EQ(symbol(f), QStringLiteral("123456"));
    // A six-digit text is a symbol search, and it switches the dataset to the UCSymbol index. A
    // NIP search leaves no index name, as the loop below checks.
    EXPECT_EQ(f.FirmyDB->indexName(), QStringLiteral("UCSymbol"));
    EXPECT_TRUE(boxes.empty());

    f.Search(QStringLiteral("999"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie znaleziono podanego kodu"));

    for (const char* typed : {"5551234567", "555-123-45-67", "555-12-34-567", "555-12-345-67"}) {
        // The cursor is moved away before each search, so a pass cannot come from a row found in
        // an earlier round.
        f.FirmyDB->first();
        f.Search(QString::fromLatin1(typed));
        EXPECT_EQ(kod(f), nip) << typed;
        EXPECT_EQ(f.FirmyDB->indexName(), QString());
    }
    boxes.clear();
    f.Search(QStringLiteral("9998887766"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie znaleziono podanego NIP"));

    // Nearest symbol in Polish order: L < Ł < M.
    f.Search(QStringLiteral("łó"));
    EXPECT_EQ(symbol(f), QStringLiteral("ŁÓDŹ"));
    f.Search(QStringLiteral("luc"));
    EXPECT_EQ(symbol(f), QStringLiteral("ŁÓDŹ"));
    f.Search(QStringLiteral("lu   "));
    EXPECT_EQ(symbol(f), QStringLiteral("LUBLIN"));
    f.Search(QStringLiteral("ma"));
    EXPECT_EQ(symbol(f), QStringLiteral("MIELEC"));

    // Enter in the search box runs it.
    f.EditSearch->setText(QStringLiteral("12345"));
    QTest::keyClick(f.EditSearch, Qt::Key_Return);
    EXPECT_EQ(kod(f), 12345);
}

TEST_F(CustomerWindow, MarksOfTheLoggedInOperator)
{
    const int a = addCustomer(QStringLiteral("A"));
    const int b = addCustomer(QStringLiteral("B"));
    const int hidden = addCustomer(QStringLiteral("C"), {}, QStringLiteral("F"));
    CustomerMarks::Toggle(2, a);   // another operator's mark
    TFirmyForm f;
    f.show();
    // The window must be exposed before visualRect can give a real cell position for the mouse
    // click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Kod_fi"), a));
    f.UpdateMarksMenu();
    EXPECT_EQ(f.miZaznacz->text(), QStringLiteral("Zaznacz"));
    // A click in the check-mark cell of B's row moves there and marks it.
    TVLMDBGrid* grid = f.DBgrdCustomersList;
    // The inactive customer is hidden by the default filter, so grid row 1 is B. Column 0 is the
    // check-mark cell, and a click there both moves the cursor and toggles the mark.
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(kod(f), b);
    EXPECT_TRUE(f.IsMarked(b));
    f.UpdateMarksMenu();
    EXPECT_EQ(f.miZaznacz->text(), QStringLiteral("Odznacz"));
    f.miZaznacz->trigger();
    EXPECT_FALSE(f.IsMarked(b));

    // Only A and B pass the active filter, so hidden stays unmarked. After the filter is removed,
    // Invert clears A and B and marks hidden.
    f.miWszystkie->trigger();   // the inactive customer is not shown, so not marked
    EXPECT_EQ(CustomerMarks::Load(1), QSet<int>({a, b}));
    f.chkAktywny->setChecked(false);
    f.ApplyFilter();
    f.miOdwroc->trigger();
    EXPECT_EQ(CustomerMarks::Load(1), QSet<int>({hidden}));
    EXPECT_TRUE(f.IsMarked(hidden));
    f.miWyczysc->trigger();
    EXPECT_TRUE(CustomerMarks::Load(1).isEmpty());
    // Clearing affects the logged-in operator only, so operator 2's mark made before the form
    // opened survives.
    EXPECT_EQ(CustomerMarks::Load(2), QSet<int>({a}));
    EXPECT_FALSE(f.miNaklejki->isVisible());
}

TEST_F(CustomerWindow, PickReturnsTheChosenCustomerAndRestoresTheButtons)
{
    addCustomer(QStringLiteral("A"));
    const int b = addCustomer(QStringLiteral("B"));
    TFirmyForm f;

    // PickCustomer runs its own event loop until a button closes the window. A zero-delay timer
    // therefore queues these checks and the click to run inside that loop. While picking, the form
    // shows Użyj and Anuluj, hides Zamknij, and places the cursor on the key it was given.
    QTimer::singleShot(0, &f, [&] {
        EXPECT_TRUE(f.btnUzyj->isVisible());
        EXPECT_TRUE(f.btnAnuluj->isVisible());
        EXPECT_FALSE(f.btnZamknij->isVisible());
        EXPECT_EQ(kod(f), b);
        QTest::mouseClick(f.btnUzyj, Qt::LeftButton);
    });
    EXPECT_EQ(f.PickCustomer(b), TFirmyForm::mrUse);
    EXPECT_EQ(kod(f), b);
    // After the pick, the buttons are back as they were: Zamknij shown, Użyj and Anuluj hidden.
    EXPECT_FALSE(f.btnUzyj->isVisible());
    EXPECT_TRUE(f.btnAnuluj->isHidden());
    EXPECT_FALSE(f.btnZamknij->isHidden());

    // Enter in the grid picks; Cancel gives 2.
    QTimer::singleShot(0, &f, [&] { QTest::keyClick(f.DBgrdCustomersList, Qt::Key_Return); });
    EXPECT_EQ(f.PickCustomer(0), TFirmyForm::mrUse);
    QTimer::singleShot(0, &f, [&] { QTest::mouseClick(f.btnAnuluj, Qt::LeftButton); });
    EXPECT_EQ(f.PickCustomer(0), TFirmyForm::mrCancel);

    // "&Użyj" on an empty list does nothing.
    f.cboFiltr->setCurrentIndex(ffDostawcy);
    f.chkAktywny->setChecked(true);
    db::Query(QStringLiteral("update FIRMY set Dostawca = 'F'")).exec();
    f.ApplyFilter();
    // The update went around the dataset, so a refresh is needed before the empty list shows.
    f.FirmyDB->refresh();
    ASSERT_TRUE(f.FirmyDB->isEmpty());
    QTimer::singleShot(0, &f, [&] {
        // On an empty list the Użyj click is ignored and the window stays open, so only Anuluj can
        // end the pick.
        QTest::mouseClick(f.btnUzyj, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        QTest::mouseClick(f.btnAnuluj, Qt::LeftButton);
    });
    EXPECT_EQ(f.PickCustomer(0), TFirmyForm::mrCancel);
}

TEST_F(CustomerWindow, ChangesNeedTheRightMOKO)
{
    const int a = addCustomer(QStringLiteral("A"));
    TMainForm main;
    // Rights are read from the main form, which must outlive the customer form. The inner scope
    // destroys the customer form and its recorder before the main form.
    main.Rights = QStringLiteral("/FAWY/");
    {
        TFirmyForm f;
        MessageRecorder boxes;
        // Without MOKO, insert, edit, typing and delete are all refused, and each refusal shows a
        // box naming the right. The dataset stays in Browse, the edit keeps showing "A" and the
        // row remains.
        EXPECT_FALSE(f.InsertCustomer());
        EXPECT_FALSE(f.EditCustomer());
        QTest::keyClicks(f.DBEditSymbol, QStringLiteral("X"));
        EXPECT_EQ(f.FirmyDB->state(), db::DataSetState::Browse);
        EXPECT_EQ(f.DBEditSymbol->text(), QStringLiteral("A"));
        EXPECT_FALSE(f.DeleteCustomer());
        ASSERT_GE(boxes.count(), 4);
        for (const auto& box : boxes.boxes())
            EXPECT_TRUE(box.text.contains(QStringLiteral("Modyfikacja kartoteki kontrahentów")));
        EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Kod_fi = %1").arg(a)), 1);
        // Once MOKO is granted, the same form may edit at once without any message, and Cancel
        // ends the edit.
        main.Rights = QStringLiteral("/MOKO/");
        boxes.clear();
        EXPECT_TRUE(f.EditCustomer());
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(f.CancelCustomer());
    }
}

TEST_F(CustomerWindow, DeleteAsksRefusesReferencedCustomersAndTakesTheMarksAlong)
{
    const int payer = addCustomer(QStringLiteral("PAYER"));
    const int free = addCustomer(QStringLiteral("FREE"));
    db::Query(QStringLiteral("insert into FAKTURA (PlatnikNo, OdbiorcaNo) values (%1, %1)").arg(payer)).exec();
    CustomerMarks::Toggle(1, free);
    CustomerMarks::Toggle(2, free);
    TFirmyForm f;
    MessageRecorder boxes;

    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Kod_fi"), free));
    boxes.answerNext(Button::No);
    // The confirmation comes first. Answering No leaves both rows.
    EXPECT_FALSE(f.DeleteCustomer());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy usunąć ten rekord ?"));
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 2);

    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Kod_fi"), payer));
    boxes.clear();
    boxes.answer(Button::Yes);
    // Two boxes appear: the confirmation answered Yes, then a warning that lists the references.
    // The row count does not change.
    EXPECT_FALSE(f.DeleteCustomer());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Nie można usunąć tego kontrahenta.")));
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 2);

    ASSERT_TRUE(f.FirmyDB->locate(QStringLiteral("Kod_fi"), free));
    // The Yes set at 538 is still in effect. FREE goes, together with its marks from both
    // operators, and no transaction is left open.
    EXPECT_TRUE(f.DeleteCustomer());
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY")), 1);
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FirmyZnacz")), 0);
    EXPECT_FALSE(db::Database::main().inTransaction());
}

TEST_F(CustomerWindow, StoredCheckBoxesAndLabelsOfUserFields)
{
    addCustomer(QStringLiteral("A"));
    {
        TFirmyForm f;
        f.show();
        // The label for user field 1 comes from FirmaUser1 in the settings. Field 2 has none, so
        // it shows Cecha_2. Both get a trailing colon.
        EXPECT_EQ(f.UserLabel_1->text(), QStringLiteral("Branża:"));
        EXPECT_EQ(f.UserLabel_2->text(), QStringLiteral("Cecha_2:"));
        f.EditSearch->setText(QStringLiteral("x"));
        f.chkAktywny->setChecked(false);
        f.chkSortujPoSymbolu->setChecked(true);
        f.close();
        EXPECT_FALSE(f.isVisible());
        // Closing the window clears the search text, so it is empty when the window is shown
        // again.
        f.show();
        EXPECT_TRUE(f.EditSearch->text().isEmpty());
        f.close();
    }
    TFirmyForm again;
    // The check boxes are saved on close and read by a new form. With hiding off there is no
    // filter at all, and sort by symbol selects the UCSymbol index.
    EXPECT_FALSE(again.chkAktywny->isChecked());
    EXPECT_TRUE(again.chkSortujPoSymbolu->isChecked());
    EXPECT_EQ(again.FirmyDB->indexName(), QStringLiteral("UCSymbol"));
    EXPECT_EQ(again.FirmyDB->filter(), QString());
}

TEST_F(CustomerWindow, WithoutAutoSaveTypingNeedsEditFirstAndTheGridWaits)
{
    addCustomer(QStringLiteral("A"));
    addCustomer(QStringLiteral("B"));
    ::Setup->FirmaAutoSave = false;
    TFirmyForm f;
    f.show();
    QTest::keyClicks(f.DBEditSymbol, QStringLiteral("X"));
    EXPECT_EQ(f.FirmyDB->state(), db::DataSetState::Browse);
    EXPECT_EQ(f.DBEditSymbol->text(), QStringLiteral("A"));
    ASSERT_TRUE(f.InsertCustomer());
    // The grid stays disabled while the insert is pending, so the cursor cannot leave the new row
    // until it is posted. The typed "c" is stored upper-cased as "C".
    EXPECT_FALSE(f.DBgrdCustomersList->isEnabled());
    QTest::keyClicks(f.DBEditSymbol, QStringLiteral("c"));
    ASSERT_TRUE(f.PostCustomer());
    EXPECT_TRUE(f.DBgrdCustomersList->isEnabled());
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Symbol = 'C'")), 1);
}

TEST_F(CustomerWindow, ToolsWindowSaysWhatItWillDo)
{
    addCustomer(QStringLiteral("A"), {}, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("T"));
    addCustomer(QStringLiteral("B"), {}, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T"));
    TfrmTools t;
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Narzędzia"));
    MessageRecorder boxes;

    QTest::mouseClick(t.btnUstawFirmy, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie wybrano żadnych zmian."));
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Aktywny = 'T'")), 1);

    // The chosen radio buttons amount to the choice {3, 0, 2}: inactive, Dostawca unchanged,
    // Odbiorca Tak. The confirmation text shows exactly these words.
    t.findChild<QRadioButton*>(QStringLiteral("rgAktywnosc_3"))->setChecked(true);
    t.findChild<QRadioButton*>(QStringLiteral("rgOdbiorca_2"))->setChecked(true);
    boxes.clear();
    boxes.answerNext(Button::No);
    QTest::mouseClick(t.btnUstawFirmy, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wybrane ustawienia:\r\n\r\nAktywność: Nieaktywny\r\nDostawca : bez zmian\r\n"
                                                "Odbiorca : Tak\r\n\r\nCzy kontynuować?"));
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Aktywny = 'T'")), 1);

    boxes.clear();
    boxes.answerNext(Button::Yes);
    // After Yes, a second box reports the save, and both rows become inactive with Odbiorca 'T'.
    QTest::mouseClick(t.btnUstawFirmy, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Zmiany zostały zapisane."));
    EXPECT_EQ(customerScalar(QStringLiteral("select count(*) from FIRMY where Aktywny = 'F' and Odbiorca = 'T'")), 2);
}

TEST_F(CustomerWindow, ReopensItsTablesAfterTheDatabaseIsReopened)
{
    addCustomer(QStringLiteral("A"));
    TFirmyForm f;
    // After the main database is reopened, the form's customer and marks datasets must be open
    // again. The grid and the symbol edit must show the row again without the form being rebuilt.
    db::Database::main().reopen();
    EXPECT_TRUE(f.FirmyDB->isOpen());
    EXPECT_TRUE(f.datblZnacz->isOpen());
    EXPECT_EQ(f.FirmyModel->rowCount(), 1);
    EXPECT_EQ(f.DBEditSymbol->text(), QStringLiteral("A"));
}

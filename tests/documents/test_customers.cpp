// The customer file: filter texts, NIP spellings and the duplicate check, the
// search, marks of operators, deleting, the tools window and the window itself.
#include "documents/Customers.h"

#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Inserts one FIRMY row with the given symbol and NIP text, active and in both roles unless told
// otherwise, and returns the new id that the tests pass to NipExists, marks and delete checks.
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

// Used only for count(*) queries, which yield one row; returns column 0 as an int.
int scalar(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.value(0).toInt();
}

// Ids of the customers marked by operator op.
QSet<int> marksOf(int op) { return CustomerMarks::Load(op); }

} // namespace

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
    // Hiding inactive customers adds the Aktywny test and a role filter adds its own, both joined
    // with " and "; with neither, the text is empty.
    for (const Case& c : cases)
        EXPECT_EQ(CustomerFilterText(c.hide, c.filter), QString::fromUtf8(c.text)) << c.hide << " " << c.filter;
}

TEST(CustomerFilter, RolesOfNewCustomerFollowTheFilter)
{
    // A customer created under a role filter gets only that role; under ffWszyscy it gets both.
    EXPECT_EQ(NewCustomerRoles(ffWszyscy).Odbiorca, "T");
    EXPECT_EQ(NewCustomerRoles(ffWszyscy).Dostawca, "T");
    EXPECT_EQ(NewCustomerRoles(ffOdbiorcy).Odbiorca, "T");
    EXPECT_EQ(NewCustomerRoles(ffOdbiorcy).Dostawca, "F");
    EXPECT_EQ(NewCustomerRoles(ffDostawcy).Odbiorca, "F");
    EXPECT_EQ(NewCustomerRoles(ffDostawcy).Dostawca, "T");
}

TEST(CustomerNip, SpellingsOfOneNip)
{
    // The typed form comes first, trimmed, followed by the other layouts among plain, 3-3-2-2,
    // 3-2-2-3 and 3-2-3-2 without repeating it; the plain input below likewise starts with itself.
    const QStringList expected{"123-456-78-90", "1234567890", "123-45-67-890", "123-45-678-90"};
    EXPECT_EQ(NipSpellings(QStringLiteral("  123-456-78-90 ")), expected);
    EXPECT_EQ(NipSpellings(QStringLiteral("1234567890")),
              (QStringList{"1234567890", "123-45-67-890", "123-45-678-90", "123-456-78-90"}));
    // Text without a digit yields no spelling, so nothing is looked up.
    EXPECT_TRUE(NipSpellings(QStringLiteral("brak")).isEmpty());
    EXPECT_TRUE(NipSpellings(QStringLiteral(" - ")).isEmpty());
    EXPECT_TRUE(NipSpellings(QString()).isEmpty());
    // A short number is only looked for as typed and without dashes.
    EXPECT_EQ(NipSpellings(QStringLiteral("12-34")), (QStringList{"12-34", "1234"}));
}

class CustomerData : public DataFolderTest {};

TEST_F(CustomerData, NipExistsInEverySpellingButNeverForTheOwnRow)
{
    // own stores the 3-3-2-2 layout; NOISE stores text with no digit.
    const int own = addCustomer(QStringLiteral("A"), QStringLiteral("123-456-78-90"));
    addCustomer(QStringLiteral("NOISE"), QStringLiteral("brak"));
    // Each layout, with or without surrounding blanks, finds own's row when no row is excluded
    // (0), and finds nothing once own's id is passed as the row being edited.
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
    // B stores the 3-2-2-3 layout and C the 3-2-3-2 layout, so plain input must expand to both.
    EXPECT_TRUE(NipExists(QStringLiteral("5551234567"), 0));
    EXPECT_TRUE(NipExists(QStringLiteral("7771234567"), 0));
    EXPECT_FALSE(NipExists(QStringLiteral("5551234567"), b));
    EXPECT_FALSE(NipExists(QStringLiteral("7771234567"), c));
}

TEST(CustomerSearchText, WhatEnterLooksFor)
{
    struct Case { const char* text; CustomerSearch::Kind kind; };
    // Digits decide: five digits, even with trailing blanks, give a code; ten or thirteen digits,
    // dashed or not, give a NIP; six or eleven digits, a sign, a letter or empty text fall back to
    // a symbol.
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

    EXPECT_EQ(ClassifyCustomerSearch(QStringLiteral("12345")).code, 12345);
    // The symbol is trimmed and upper-cased, Polish letters included.
    EXPECT_EQ(ClassifyCustomerSearch(QStringLiteral("łódź  ")).symbol, QStringLiteral("ŁÓDŹ"));
    // Every spelling the duplicate check knows is tried by the search.
    const QStringList tried = ClassifyCustomerSearch(QStringLiteral("1234567890")).nipSpellings;
    for (const QString& s : NipSpellings(QStringLiteral("1234567890")))
        EXPECT_TRUE(tried.contains(s)) << s.toStdString();
}

TEST_F(CustomerData, MarksOfTwoOperators)
{
    const int a = addCustomer(QStringLiteral("A"));
    // b is inactive and c has Odbiorca 'F'; a passes both filters below.
    const int b = addCustomer(QStringLiteral("B"), {}, QStringLiteral("F"));
    const int c = addCustomer(QStringLiteral("C"), {}, QStringLiteral("T"), QStringLiteral("F"));

    // Toggle returns true when it adds a mark and false when it removes one; marks are kept per
    // operator, so operator 2 keeps a when operator 1 unmarks it.
    EXPECT_TRUE(CustomerMarks::Toggle(1, a));
    EXPECT_TRUE(CustomerMarks::Toggle(2, a));
    EXPECT_TRUE(CustomerMarks::Toggle(2, b));
    EXPECT_EQ(marksOf(1), QSet<int>({a}));
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));
    EXPECT_FALSE(CustomerMarks::Toggle(1, a));
    EXPECT_TRUE(marksOf(1).isEmpty());
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));

    // "Wszystkie" marks only the customers the filter lets through; existing marks stay quiet.
    CustomerMarks::Toggle(1, a);
    // The filter is written against the alias t; b fails Aktywny = 'T', and a, already marked,
    // simply stays marked.
    CustomerMarks::MarkAll(1, QStringLiteral("t.Aktywny = 'T'"), {});
    EXPECT_EQ(marksOf(1), QSet<int>({a, c}));
    // An empty filter lets every customer through, so b joins a and c.
    CustomerMarks::MarkAll(1, QString(), {});
    EXPECT_EQ(marksOf(1), QSet<int>({a, b, c}));

    // "Odwróć" under a filter with a bound value.
    CustomerMarks::Clear(1);
    CustomerMarks::Toggle(1, a);
    // Invert flips only customers that pass the filter: a and b have Odbiorca 'T', so a loses its
    // mark and b gains one, while c stays unmarked.
    CustomerMarks::Invert(1, QStringLiteral("t.Odbiorca = :rola"), {{QStringLiteral("rola"), QStringLiteral("T")}});
    EXPECT_EQ(marksOf(1), QSet<int>({b}));

    // "Wyczyść" removes the operator's own marks only.
    CustomerMarks::Clear(1);
    EXPECT_TRUE(marksOf(1).isEmpty());
    EXPECT_EQ(marksOf(2), QSet<int>({a, b}));
}

TEST_F(CustomerData, DeleteIsRefusedWhileDocumentsNameTheCustomer)
{
    const int free = addCustomer(QStringLiteral("FREE"));
    const int payer = addCustomer(QStringLiteral("PAYER"));
    const int cash = addCustomer(QStringLiteral("CASH"));
    const int creditor = addCustomer(QStringLiteral("CREDITOR"));
    // Each insert names one customer from a different table: FAKTURA through PlatnikNo and
    // OdbiorcaNo, Kasa through KontrahentNo, and Przelew through WierzycielNo.
    db::Query(QStringLiteral("insert into FAKTURA (PlatnikNo, OdbiorcaNo) values (%1, %1)").arg(payer)).exec();
    db::Query(QStringLiteral("insert into Kasa (Numer, KontrahentNo) values (1, %1)").arg(cash)).exec();
    db::Query(QStringLiteral("insert into Przelew (PrzelewNo, WierzycielNo, DluznikNo) values (1, %1, 0)")
                  .arg(creditor))
        .exec();

    // An empty text lets the delete go ahead; otherwise the text names the kind of document that
    // holds the customer.
    EXPECT_TRUE(CustomerDeleteRefusal(free).isEmpty());
    EXPECT_TRUE(CustomerDeleteRefusal(payer).contains(QStringLiteral("dokumenty sprzedaży")));
    EXPECT_TRUE(CustomerDeleteRefusal(cash).contains(QStringLiteral("dokumenty kasowe")));
    EXPECT_TRUE(CustomerDeleteRefusal(creditor).contains(QStringLiteral("polecenia przelewu")));
}

TEST(CustomerTools, StatementAndConfirmation)
{
    // The choice is read as Aktywny, Dostawca, Odbiorca: 0 leaves the column out, 1 sets null, 2
    // sets 'T' and 3 sets 'F', and every set line but the last ends with a comma.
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
        // The words give the three choices in the confirmation's order, Aktywność, Dostawca,
        // Odbiorca; its lines are joined with CR LF.
        const QStringList w = QString::fromUtf8(k.words).split('|');
        EXPECT_EQ(CustomerToolsConfirmation(k.c),
                  QStringLiteral("Wybrane ustawienia:\r\n\r\nAktywność: ") + w[0] + QStringLiteral("\r\nDostawca : ")
                      + w[1] + QStringLiteral("\r\nOdbiorca : ") + w[2] + QStringLiteral("\r\n\r\nCzy kontynuować?"));
    }
}

TEST_F(CustomerData, ToolsChangeEveryCustomer)
{
    addCustomer(QStringLiteral("A"), {}, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("F"));
    addCustomer(QStringLiteral("B"), {}, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T"));
    // {3, 0, 2} makes both rows inactive with Odbiorca 'T' and leaves Dostawca alone, so only B
    // still has Dostawca = 'T'; the result counts the rows updated.
    EXPECT_EQ(ApplyCustomerTools({3, 0, 2}), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FIRMY where Aktywny = 'F' and Odbiorca = 'T'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FIRMY where Dostawca = 'T'")), 1);
    EXPECT_EQ(ApplyCustomerTools({0, 1, 0}), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FIRMY where Dostawca is null")), 2);
    // With nothing chosen no row is updated, and 0 comes back.
    EXPECT_EQ(ApplyCustomerTools({0, 0, 0}), 0);
}

// The 61 named values of a sales document: their stored order, names and texts.
#include "core/Util.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TValueList.h"
#include "platform/db/Query.h"
#include "support/FixedClock.h"
#include "tests/documents/SettingsScope.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// The clock is fixed at 2026-03-07; SetUp fills the company settings and adds a payer, operator 3
// and invoice 7 for the tests to reference.
class NamedValuesTest : public DataFolderTest {
protected:
    SettingsScope settings;
    FixedClock clock{QDate(2026, 3, 7)};
    // Holds the key the payer insert got; fill assigns it to PlatnikNo and value 22 expects its
    // text.
    int payer = 0;

    void SetUp() override
    {
        settings->PaymentForms = {QString::fromUtf8("gotówka"), QStringLiteral("przelew")};
        settings->Company = QStringLiteral("Velmora sp. z o.o.");
        settings->Street = QString::fromUtf8("ul. Różana 1");
        settings->Zip = QStringLiteral("30-001");
        settings->PostOffice = QString::fromUtf8("Kraków");
        settings->Phone = QStringLiteral("12 345 67 89");
        settings->Fax = QStringLiteral("12 345 67 90");
        settings->Regon = QStringLiteral("350000000");
        settings->NIP = QStringLiteral("676-000-00-00");
        settings->HeaderCityText = QString::fromUtf8("Kraków");
        settings->GlobalComment = QString::fromUtf8("Dziękujemy");
        // The blanks around these names are trimmed when they stand in for an unknown operator,
        // giving "Anna Zięba".
        settings->Imie = QStringLiteral(" Anna");
        settings->Nazwisko = QStringLiteral("Zięba ");
        db::Query q(folder.db());
        q.add("insert into FIRMY (Adr_nazwa, VAT_NIP, VAT_Regon, Adr_poczta, Adr_kod, Adr_prefix, Adr_ulica, "
              "Kontakt_osoba, VAT_upowaz, Bank_nazwa, Bank_konto, Info, User_1, User_2) values ('Firma ABC', "
              "'123-45-67-890', '123456789', 'Warszawa', '00-950', 'ul.', 'Długa 5', 'Jan Nowak', 'stałe', "
              "'PKO BP', '11 2222 3333', 'stały klient', 'A', 'B')");
        q.exec();
        // The new FIRMY key, read right after the insert.
        payer = int(q.lastInsertId());
        // Operator 3 gives value 43; FAKTURA 7 is what a correction with KorektaNo 7 refers to.
        folder.db().exec("insert into Operator (UserNo, Imie, Nazwisko) values (3, 'Jan', 'Kowalski')");
        folder.db().exec("insert into FAKTURA (DocumentNo, NumerStr, DataWyst) values (7, 'FV 7/2026', '2026-02-01')");
    }

    void fill(TDocument& doc)
    {
        doc.NumerStr = QStringLiteral("FV 1/2026");
        doc.DataWyst = QDate(2026, 3, 7);
        doc.DataSprz = QDate(2026, 3, 5);
        doc.PlatnoscData = QDate(2026, 3, 21);
        doc.PlatnoscDni = 14;
        doc.PlatnoscForma = 1;
        doc.Waluta = QStringLiteral("PLN");
        doc.PlatnikNo = payer;
        doc.OdbiorcaNo = 0;
        doc.User_1 = QStringLiteral("u1");
        doc.User_2 = QStringLiteral("u2");
        doc.User_3 = QStringLiteral("u3");
        doc.User_4 = QStringLiteral("u4");
        doc.User_5 = QStringLiteral("u5");
        doc.OperatorNo = 3;
        doc.WystBankNazwa = QStringLiteral("mBank");
        doc.WystRachunek = QStringLiteral("99 1140 0000");
        doc.Info = {QStringLiteral("pierwsza"), QStringLiteral("druga")};
        doc.ZamowienieZnak = QStringLiteral("ZAM/1");
        doc.ZamowienieData = QDate(2026, 3, 1);
        TSpecItem line;
        line.Cena = 1000;
        line.Ilosc = 1;
        line.VATst = QStringLiteral("23");
        doc.AddItem(line);
    }
};

// One row of the expected table: position in the list, name and text.
struct Expected {
    int index;
    const char* name;
    const char* value;
};

} // namespace

TEST_F(NamedValuesTest, SixtyOneValuesInTheirStoredOrder)
{
    TDocument doc;
    fill(doc);
    const TValueList& v = *doc.Values;
    // The list always has 61 entries.
    ASSERT_EQ(v.Count(), 61);
    const QString kod = QString::number(payer);
    // Indexes 8 to 10 and 22 are left out here, as their texts come from document totals or the
    // payer key and are checked after the loop; note that 18 joins prefix and street with no blank
    // while 20 adds one.
    const Expected table[] = {
        {0, "Numer dokumentu", "FV 1/2026"},
        {1, "Data wystawienia", "07.03.2026"},
        {2, "Data sprzedaży", "05.03.2026"},
        {3, "Miesiąc sprzedaży", "marzec"},
        {4, "Rok sprzedaży", "2026"},
        {5, "Data płatności", "21.03.2026"},
        {6, "Płatność dni", "14"},
        {7, "Forma płatności", "przelew"},
        {11, "Waluta", "PLN"},
        {12, "Pełna nazwa waluty", "PLN"},
        {13, "Nazwa płatnika", "Firma ABC"},
        {14, "NIP płatnika", "123-45-67-890"},
        {15, "REGON płatnika", "123456789"},
        {16, "Poczta płatnika", "Warszawa"},
        {17, "Kod płatnika", "00-950"},
        {18, "Ulica płatnika", "ul.Długa 5"},
        {19, "Osoba płatnika", "Jan Nowak"},
        {20, "Adres płatnika", "00-950 Warszawa, ul. Długa 5"},
        {21, "Upoważnienie VAT", "stałe"},
        {23, "Bank płatnika", "PKO BP"},
        {24, "Konto płatnika", "11 2222 3333"},
        {25, "Info płatnika", "stały klient"},
        {26, "Cecha_1", "A"},
        {27, "Cecha_2", "B"},
        {28, "Nazwa odbiorcy", "???"},
        {29, "NIP odbiorcy", "???"},
        {30, "REGON odbiorcy", "???"},
        {31, "Poczta odbiorcy", "???"},
        {32, "Kod odbiorcy", "???"},
        {33, "Ulica odbiorcy", "???"},
        {34, "Osoba odbiorcy", "???"},
        {35, "Pole_1", "u1"},
        {36, "Pole_2", "u2"},
        {37, "Pole_3", "u3"},
        {38, "Pole_4", "u4"},
        {39, "Pole_5", "u5"},
        {40, "ORYGINAŁ/KOPIA", "ORYGINAŁ"},
        {41, "duplikat", "???duplika"},
        {42, "data duplikatu", ""},
        {43, "Wystawił dokument", "Jan Kowalski"},
        {44, "Miejscowość", "Kraków"},
        {45, "Użytkownik nazwa", "Velmora sp. z o.o."},
        {46, "Użytkownik ulica", "ul. Różana 1"},
        {47, "Użytkownik kod", "30-001"},
        {48, "Użytkownik poczta", "Kraków"},
        {49, "Użytkownik telefon", "12 345 67 89"},
        {50, "Użytkownik faks", "12 345 67 90"},
        {51, "Użytkownik bank", "mBank"},
        {52, "Użytkownik konto", "99 1140 0000"},
        {53, "Użytkownik REGON", "350000000"},
        {54, "Użytkownik NIP", "676-000-00-00"},
        {55, "Uwagi dokumentu", "pierwsza\ndruga\n"},
        {56, "Uwagi ogólne", "Dziękujemy"},
        {57, "Numer korygowanego dokumentu", ""},
        {58, "Data korygowanego dokumentu", ""},
        {59, "Numer zamówienia", "ZAM/1"},
        {60, "Data zamówienia", "01.03.2026"},
    };
    // Names and texts are decoded from UTF-8 before comparing.
    for (const Expected& e : table) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(v.GetName(e.index), QString::fromUtf8(e.name));
        EXPECT_EQ(v.GetValue(e.index), QString::fromUtf8(e.value));
    }
    EXPECT_EQ(v.GetName(8), QString::fromUtf8("Wartość netto"));
    EXPECT_EQ(v.GetValue(8), FormatMoney(doc.TotalNet()));
    EXPECT_EQ(v.GetName(9), QString::fromUtf8("Wartość podatku VAT"));
    EXPECT_EQ(v.GetValue(9), FormatMoney(doc.TotalVAT()));
    EXPECT_EQ(v.GetName(10), QString::fromUtf8("Wartość brutto"));
    EXPECT_EQ(v.GetValue(10), FormatMoney(doc.TotalGross()));
    EXPECT_EQ(v.GetName(22), QString::fromUtf8("Numer płatnika"));
    EXPECT_EQ(v.GetValue(22), kod);
}

TEST_F(NamedValuesTest, CorrectionDuplicateAndMissingRows)
{
    // Duplikat on, a correction of invoice 7, an unknown operator, a payment form out of range and
    // no order sign.
    settings->Duplikat = true;
    TDocument doc;
    fill(doc);
    doc.Korekta = true;
    doc.KorektaNo = 7;
    doc.OperatorNo = 99;
    doc.PlatnoscForma = 5;
    doc.ZamowienieZnak = QString();
    const TValueList& v = *doc.Values;
    // Number and date of FAKTURA 7, the corrected document.
    EXPECT_EQ(v.GetValue(57), QStringLiteral("FV 7/2026"));
    EXPECT_EQ(v.GetValue(58), QStringLiteral("01.02.2026"));
    EXPECT_EQ(v.GetValue(42), QStringLiteral("07.03.2026"));
    EXPECT_EQ(v.GetValue(43), QString::fromUtf8("Anna Zięba"));
    EXPECT_EQ(v.GetValue(7), QStringLiteral("???"));
    // With the order sign empty, the order date is empty too, even though ZamowienieData is set.
    EXPECT_EQ(v.GetValue(60), QString());
    doc.KorektaNo = 99;
    EXPECT_EQ(v.GetValue(57), QStringLiteral("???"));
    EXPECT_EQ(v.GetValue(58), QStringLiteral("???"));
}

// The line editor: name lines, price conversion between currencies with its
// note, goods taken from the catalogue and their price list, the discount
// note, the refusal of a zero quantity, and commission lines.
#include "documents/sales/LineEditorRules.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "documents/sales/TfrmProwizja.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "documents/goods/TTowaryForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/TEditAlign.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TListBitBtn.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "core/controls/TVLMStringGrid.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/documents/SettingsScope.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Builds one db::Query, binds each map entry as a named parameter, then executes it; the result of
// exec is not read.
void lineExec(const QString& sql, const QVariantMap& params = {})
{
    db::Query q;
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

// PLN (table 1); EUR at 4,10 then 4,20; USD at 4,00; GBP without any table.
void seedLineCurrencies()
{
    // A new data file holds the home currency; the tests set their own.
    lineExec("delete from WalutaTabelaKurs");
    // Rates go first, then tables, then currencies, so each row is deleted before the rows it
    // refers to.
    lineExec("delete from WalutaTabela");
    lineExec("delete from Waluta");
    lineExec("insert into Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) values "
         "(1, 'PLN', 1, 'Złoty'), (2, 'EUR', 1, 'Euro'), (3, 'USD', 1, 'Dolar'), (4, 'GBP', 1, 'Funt')");
    // Only PLN, EUR and USD get a table, so GBP has none; the picker test below relies on this to
    // reach the warning for a currency without a rate.
    lineExec("insert into WalutaTabela (WALUTATABELANO, WALUTANO, NAZWA) values (1, 1, 'Krajowa'), (2, 2, 'NBP'), "
         "(3, 3, 'NBP')");
    // EUR table 2 gets two dated rows, 4.10 then 4.20; the tests pick grid row 1 to get 4.20 and
    // row 0 of the USD table to get 4.00, so they expect the picker to list rows in this order.
    lineExec("insert into WalutaTabelaKurs (WALUTATABELANO, DATA, TABELANUMER, KURS) values "
         "(2, '2024-03-01 00:00:00', 1, 4.10), (2, '2024-03-05 00:00:00', 2, 4.20), "
         "(3, '2024-03-01 00:00:00', 1, 4.00)");
}

// In the rate picker: the n-th rate row of the current table, then "&Użyj".
void useRateRow(int n)
{
    // Queues an action for the rate picker when it is shown modally, so it must be called before
    // the code that opens the picker; the action selects row n of DBGrid3 and presses btnUzyj.
    WhenModal<TfrmWalutaKurs>([n](TfrmWalutaKurs* w) {
        w->DBGrid3->setCurrentIndex(w->DBGrid3->model()->index(n, 0));
        w->btnUzyj->click();
    });
}

} // namespace

// --- name lines ---------------------------------------------------------------------------

TEST(SplitNameLines, CasesOfTheMemoText)
{
    // One memo text paired with the entries SplitNameLines must return for it.
    struct Case {
        const char* text;
        QStringList lines;
    };
    // The texts use CR LF breaks; the last case shows that an empty text yields one empty entry,
    // not an empty list.
    const Case cases[] = {
        // A line ending with a blank goes on on the next one.
        {"Wiertarka udarowa \r\nz walizką\r\n", {"Wiertarka udarowa z walizką"}},
        {"Wiertarka udarowa\r\nz walizką\r\n", {"Wiertarka udarowa", "z walizką"}},
        // A closing line break makes no empty entry.
        {"Usługa\r\n", {"Usługa"}},
        {"Usługa", {"Usługa"}},
        // Entries are trimmed except the last.
        {"  Kabel\t\r\nYDY 3x2,5\r\n", {"Kabel", "YDY 3x2,5"}},
        // A line of one carriage return becomes an empty entry.
        {"Towar\r\n\r\r\nCena Podstawowa =100,00 PLN\r\nProcent Rabat =5,0%\r\n",
         {"Towar", "", "Cena Podstawowa =100,00 PLN", "Procent Rabat =5,0%"}},
        // No break within the last four characters.
        {"Nazwa towaru\r\nab", {"Nazwa towaru\r\nab"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        // Tags any failure with the case text, since the loop alone would not say which case
        // failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitNameLines(QString::fromUtf8(c.text)), c.lines);
    }
}

TEST(LineNotes, ConversionDiscountAndCommissionTexts)
{
    // The note starts with an empty line, then the base price right-aligned in a fixed width and
    // the rate with four decimals: 100 EUR at 4.2 gives "100,00" and "4,2000".
    EXPECT_EQ(PriceConversionNote("EUR", 100, 4.2, "PLN"),
              (QStringList{"", "cena bazowa:    100,00 EUR", "wg kursu: 1EUR =4,2000 PLN"}));
    // 1/4.2 is 0.238095…, shown to four places as 0,2381; 1234.5 gets a non-breaking space as
    // thousands separator.
    EXPECT_EQ(PriceConversionNote("PLN", 1234.5, 1 / 4.2, "EUR"),
              (QStringList{"", QString::fromUtf8("cena bazowa:  1\u00a0234,50 PLN"), "wg kursu: 1PLN =0,2381 EUR"}));
    // DiscountNote takes price and percent already as text and adds the same leading empty line.
    EXPECT_EQ(DiscountNote("100,00", "PLN", "5,0"),
              (QStringList{"", "Cena Podstawowa =100,00 PLN", "Procent Rabat =5,0%"}));

    QStringList lines{"Towar", "", "Cena Podstawowa =100,00 PLN", "Procent Rabat =5,0%"};
    // The empty line and both note lines are removed and true is returned; the second call finds
    // no note and returns false.
    EXPECT_TRUE(RemoveDiscountNote(lines));
    EXPECT_EQ(lines, QStringList{"Towar"});
    EXPECT_FALSE(RemoveDiscountNote(lines));
}

// The fixture holds only a SettingsScope, created before and destroyed after each test body.
class CommissionRule : public ::testing::Test {
protected:
    SettingsScope settings;
};

TEST_F(CommissionRule, NetDocumentTakesTheNetValue)
{
    TSpecItem source;
    source.Cena = 1234.56;
    source.VATst = "23";
    // Arguments are the source line, its number in the document and the percent; with no quantity
    // set, 10 % of 1234.56 is 123.456, rounded to 123.46.
    const CommissionLine c = MakeCommissionLine(source, 3, 10);
    EXPECT_DOUBLE_EQ(c.Cena, 123.46);
    EXPECT_EQ(c.Ilosc, 1);
    EXPECT_EQ(c.jm, "-");
    EXPECT_EQ(c.Symbol, "PROWIZJA");
    // The position number is right-aligned before the dot: 3 shows as "   3." and 12 as "  12.".
    EXPECT_EQ(c.Nazwa, (QStringList{QString::fromUtf8("Prowizja w wysokości: 10,00%"), "od pozycji faktury nr:    3."}));
    EXPECT_FALSE(c.ClearDiscount);
}

TEST_F(CommissionRule, GrossDocumentTakesTheGrossValueWithoutDiscount)
{
    TSpecItem source;
    source.CenyNetto = false;
    source.Cena = 123.00;
    source.Ilosc = 2;
    source.VATst = "23";
    // The gross value is 123.00 × 2 = 246.00 with no VAT added on top, so 7.5 % gives 18.45, and
    // on a gross source the line's discount is to be cleared.
    const CommissionLine c = MakeCommissionLine(source, 12, 7.5);
    EXPECT_DOUBLE_EQ(c.Cena, 18.45);   // 7,5 % of 246,00
    EXPECT_TRUE(c.ClearDiscount);
    EXPECT_EQ(c.Nazwa.value(0), QString::fromUtf8("Prowizja w wysokości: 7,50%"));
    EXPECT_EQ(c.Nazwa.value(1), "od pozycji faktury nr:   12.");
}

// --- the window ---------------------------------------------------------------------------------

class LineEditor : public DataFolderTest {
protected:
    // Writes the rates to keys H0 to H4 through the rateIndex counter, after seeding currencies;
    // the form is built last, once data and rates exist.
    void SetUp() override
    {
        seedLineCurrencies();
        for (const char* r : {"23", "8", "5", "0", "zw"})
            ::Setup->IniFile->WriteString("VATst", QStringLiteral("H%1").arg(rateIndex++), r);
        form = std::make_unique<TSpecEditForm>();
    }
    void TearDown() override
    {
        // The form is destroyed first, then the rate picker's instance is released.
        form.reset();
        TfrmWalutaKurs::ReleaseInstance();
    }

    // Edits the line with the given actions in the open window; returns the result.
    int edit(TSpecItem& line, std::function<void(TSpecEditForm*)> inWindow, TDocument* doc = nullptr,
             const QString& currency = "PLN", double factor = 1.0)
    {
        // The action is queued before EditItem, which shows the form modally and returns the
        // result only after the action presses OK or Cancel.
        WhenModal<TSpecEditForm>(inWindow);
        return form->EditItem(&line, doc, currency, factor);
    }

    SettingsScope settings;
    // Records message boxes shown during a test; several tests expect it to stay empty.
    MessageRecorder boxes;
    // Used only in SetUp to number the rate keys.
    int rateIndex = 0;
    std::unique_ptr<TSpecEditForm> form;
};

TEST_F(LineEditor, SameCurrencyIsNotConverted)
{
    form->DocCurrency = "EUR";
    form->SetMemoLines({"Towar"});
    // Goods in the document's currency come back unchanged and leave the memo as it was.
    EXPECT_EQ(form->ConvertPrice("EUR", 12.5), 12.5);
    EXPECT_EQ(form->MemoLines(), QStringList{"Towar"});

    // A document in złoty carries the sign; its PLN goods are the same currency.
    form->DocCurrency = QString::fromUtf8("zł");
    // A document in "zł" counts PLN goods as the same currency, so again no conversion and no
    // note.
    EXPECT_EQ(form->ConvertPrice("PLN", 12.5), 12.5);
    EXPECT_EQ(form->MemoLines(), QStringList{"Towar"});
}

TEST_F(LineEditor, PlnDocumentWithGoodsInEuro)
{
    form->DocCurrency = "PLN";
    form->RateFactor = 1.0;
    form->SetMemoLines({"Towar"});
    // Row 1 of the EUR table is 4.20: 100 × 4.2 = 420, and the note is appended below the existing
    // name line.
    useRateRow(1);
    const std::optional<double> price = form->ConvertPrice("EUR", 100);
    ASSERT_TRUE(price);
    EXPECT_DOUBLE_EQ(*price, 420.0);
    EXPECT_EQ(form->MemoLines(),
              (QStringList{"Towar", "", "cena bazowa:    100,00 EUR", "wg kursu: 1EUR =4,2000 PLN"}));
}

TEST_F(LineEditor, EuroDocumentWithPlnGoodsUsesTheFactor)
{
    form->DocCurrency = "EUR";
    // RateFactor converts PLN to the document currency directly, with no picker: 420 × (1/4.2) =
    // 100, and no message appears.
    form->RateFactor = 1 / 4.2;
    const std::optional<double> price = form->ConvertPrice("PLN", 420);
    ASSERT_TRUE(price);
    EXPECT_NEAR(*price, 100.0, 1e-9);
    EXPECT_EQ(form->MemoLines(), (QStringList{"", "cena bazowa:    420,00 PLN", "wg kursu: 1PLN =0,2381 EUR"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LineEditor, EuroDocumentWithDollarGoodsGoesThroughTheHomeCurrency)
{
    form->DocCurrency = "EUR";
    form->RateFactor = 1 / 4.2;
    // USD goes to PLN at the picked 4.00, then to EUR by the factor: 10 × 4.0 / 4.2 ≈ 9.5238, and
    // the note shows the combined rate 0,9524.
    useRateRow(0);
    const std::optional<double> price = form->ConvertPrice("USD", 10);
    ASSERT_TRUE(price);
    EXPECT_NEAR(*price, 10 * 4.0 / 4.2, 1e-9);
    EXPECT_EQ(form->MemoLines().value(2), "wg kursu: 1USD =0,9524 EUR");
}

TEST_F(LineEditor, PickerClosedWithoutUseOrWithoutRateConvertsNothing)
{
    form->DocCurrency = "PLN";
    form->SetMemoLines({"Towar"});
    // Closing the picker with btnZamknij yields an empty optional and no message.
    WhenModal<TfrmWalutaKurs>([](TfrmWalutaKurs* w) { w->btnZamknij->click(); });
    EXPECT_FALSE(form->ConvertPrice("EUR", 100));
    EXPECT_TRUE(boxes.empty());

    // GBP has no rate table, so the row picked has no rate.
    WhenModal<TfrmWalutaKurs>([](TfrmWalutaKurs* w) { w->btnUzyj->click(); });
    EXPECT_FALSE(form->ConvertPrice("GBP", 100));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Warning);
    EXPECT_TRUE(boxes.last().text.contains("GBP"));
    EXPECT_EQ(form->MemoLines(), QStringList{"Towar"});
}

TEST_F(LineEditor, GoodsPickConvertsRoundsAndOffersThePriceList)
{
    // Goods 7 get two stored prices, which is what makes the price list button appear below.
    lineExec("insert into TOWARY (Kod_tw, Indeks, Symbol, jm, Cena, VAT_st) values (7, 'W-01', 'WIERT', 'szt.', 3.33, '8')");
    lineExec("insert into MAGCENY (TowarNo, CenaNo, Nazwa, Cena) values (7, 1, 'Hurt', 12.5), (7, 2, 'Detal', 1234.567)");
    PickedGoods goods;
    goods.KodTw = 7;
    goods.Indeks = "W-01";
    goods.Sww = "28.24";
    // The newline in the name splits it into two memo lines.
    goods.Nazwa = "Wiertarka\nudarowa";
    goods.Symbol = "WIERT";
    goods.jm = "szt.";
    goods.Cena = 3.33;
    goods.Waluta = "EUR";
    goods.Rabat = 2;
    goods.VATst = "8";

    TSpecItem line;
    form->LoadItem(&line);
    // Each pass picks 4.20 again: 3.33 × 4.2 = 13.986, kept as is or rounded to 13.99 when
    // ZaokraglajNettoJednWal is set; the rounded pass runs last, so the line ends at 13.99.
    for (bool round : {false, true}) {
        SCOPED_TRACE(round ? "rounded" : "not rounded");
        ::Setup->ZaokraglajNettoJednWal = round;
        useRateRow(1);
        form->TakeGoods(goods);
        EXPECT_NEAR(form->Cena->Value(), round ? 13.99 : 13.986, 1e-9);
    }
    EXPECT_EQ(form->Indeks->text(), "W-01");
    EXPECT_EQ(form->SWW->text(), "28.24");
    EXPECT_EQ(form->Symbol->text(), "WIERT");
    EXPECT_EQ(form->rabat->Value(), 2);
    EXPECT_EQ(form->VATst->currentText(), "8");
    EXPECT_EQ(form->MemoLines().mid(0, 3), (QStringList{"Wiertarka", "udarowa", ""}));
    // The shown line follows the controls.
    EXPECT_EQ(line.Symbol, "WIERT");
    // The line given to LoadItem is updated from the controls as goods are taken.
    EXPECT_NEAR(line.Cena, 13.99, 1e-9);

    ASSERT_TRUE(form->btnCeny->isVisibleTo(form.get()));
    // Each entry is the price right-aligned, a colon and the price name; 1234.567 shows as 1
    // 234,57.
    EXPECT_EQ(form->btnCeny->Items(),
              (QStringList{"    12,50 : Hurt", QString::fromUtf8(" 1\u00a0234,57 : Detal")}));
    // A stored price is taken as it stands, not converted.
    ::Setup->ZaokraglajNettoJednWal = false;
    // Rounding is off and no picker action is queued, so getting exactly 12.5 shows the stored
    // price was neither converted nor rounded.
    form->btnCeny->SetItemIndex(0);
    form->btnCenyClick();
    EXPECT_DOUBLE_EQ(form->Cena->Value(), 12.5);
}

TEST_F(LineEditor, TowaryButtonTakesTheGoodsPickedInTheCatalogue)
{
    lineExec("insert into TOWARY (Kod_tw, Indeks, Symbol, Nazwa, jm, Cena, Rabat, VAT_st, WalutaNo) values "
         "(3, 'A-1', 'ZESTAW', 'Zestaw narzędzi', 'kpl.', 10, 0, '23', 2), "
         "(4, 'B-2', 'WKRĘTAK', 'Wkrętak', 'szt.', 7, 0, '23', 1)");
    TTowaryForm catalogue;
    // Checks that constructing the catalogue registers it in the global TowaryForm.
    ASSERT_EQ(TowaryForm, &catalogue);
    TSpecItem line;
    form->DocCurrency = "PLN";
    form->RateFactor = 1;
    form->LoadItem(&line);
    // Goods 3 have WalutaNo 2, EUR: 10 × 4.20 = 42.00, and the conversion note follows the name.
    WhenModal<TTowaryForm>([](TTowaryForm* w) {
        w->TowaryTable->locate("Kod_tw", 3);
        w->btnUzyj->click();
    });
    useRateRow(1);
    form->btnTowaryPickClick();
    EXPECT_EQ(form->Symbol->text(), "ZESTAW");
    EXPECT_DOUBLE_EQ(form->Cena->Value(), 42.0);
    EXPECT_EQ(form->MemoLines(),
              (QStringList{QString::fromUtf8("Zestaw narzędzi"), "", "cena bazowa:     10,00 EUR",
                           "wg kursu: 1EUR =4,2000 PLN"}));
    EXPECT_EQ(line.jm, "kpl.");

    // Goods in the document's currency come as they are.
    WhenModal<TTowaryForm>([](TTowaryForm* w) {
        w->TowaryTable->locate("Kod_tw", 4);
        w->btnUzyj->click();
    });
    form->btnTowaryPickClick();
    EXPECT_DOUBLE_EQ(form->Cena->Value(), 7.0);
    EXPECT_EQ(form->MemoLines(), QStringList{QString::fromUtf8("Wkrętak")});
    // On failure, prints the texts of all recorded boxes.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join("|").toStdString();
}

TEST_F(LineEditor, LineOutsideTheRateHistoryKeepsItsRate)
{
    TSpecItem line;
    // Rate "7" is not among H0 to H4 written in SetUp, yet the box shows it and OK keeps it;
    // CzyVAT false shows as nCzyVAT checked.
    line.VATst = "7";
    line.CzyVAT = false;
    line.Cena = 10;
    line.Nazwa = {"Usługa", "montażowa"};
    QString shownRate;
    bool notSubject = false;
    const int result = edit(line, [&](TSpecEditForm* f) {
        shownRate = f->VATst->currentText();
        notSubject = f->nCzyVAT->isChecked();
        f->OKBtn->click();
    });
    EXPECT_EQ(result, TSpecEditForm::mrOk);
    EXPECT_EQ(shownRate, "7");
    EXPECT_TRUE(notSubject);
    EXPECT_EQ(line.VATst, "7");
    EXPECT_FALSE(line.CzyVAT);
    EXPECT_EQ(line.Nazwa, (QStringList{QString::fromUtf8("Usługa"), QString::fromUtf8("montażowa")}));
}

TEST_F(LineEditor, CurrencyBoxShowsTheDocumentCurrencyOrNothing)
{
    TSpecItem line;
    QString shown;
    // An EUR document shows EUR, and the factor passed to EditItem is stored in RateFactor.
    edit(line, [&](TSpecEditForm* f) { shown = f->cboWalutaPoz->currentText(); f->CancelBtn->click(); },
         nullptr, "EUR", 0.25);
    EXPECT_EQ(shown, "EUR");
    EXPECT_EQ(form->RateFactor, 0.25);
    // A "zł" document shows PLN in the box.
    edit(line, [&](TSpecEditForm* f) { shown = f->cboWalutaPoz->currentText(); f->CancelBtn->click(); },
         nullptr, QString::fromUtf8("zł"), 1);
    EXPECT_EQ(shown, "PLN");

    // CHF has no row in Waluta, so the box stays empty; Cancel makes EditItem return mrCancel.
    const int result = edit(line, [&](TSpecEditForm* f) { shown = f->cboWalutaPoz->currentText(); f->CancelBtn->click(); },
                            nullptr, "CHF", 0.2);
    EXPECT_EQ(result, TSpecEditForm::mrCancel);
    EXPECT_EQ(shown, "");
}

TEST_F(LineEditor, TypedValuesGoIntoTheLineAndTheLabels)
{
    TSpecItem line;
    line.Nazwa = {"Kabel"};
    QString net, gross;
    edit(line, [&](TSpecEditForm* f) {
        f->Cena->SetValue(10);
        f->Ilosc->SetValue(3);
        // SetSpecItem copies the controls into the line and refreshes the labels: 10 × 3 = 30 net,
        // and at the line's default 23 % the gross is 36.90, with the unit net 10,00.
        f->SetSpecItem();
        net = f->CenaNetto->text().trimmed();
        gross = f->WartoscBrutto->text().trimmed();
        // "Kabel " ends with a blank, so OK joins the two memo lines into one name line.
        f->SetMemoLines({"Kabel ", "YDY"});
        f->OKBtn->click();
    });
    EXPECT_EQ(net, "10,00");
    EXPECT_EQ(gross, "36,90");
    EXPECT_EQ(line.Ilosc, 3);
    EXPECT_EQ(line.Cena, 10);
    EXPECT_EQ(line.Nazwa, QStringList{"Kabel YDY"});
}

// A description line carries no quantity: OK keeps it, under either kind of
// discount, and the labels show the unit price and a value of 0.
TEST_F(LineEditor, ZeroQuantityIsAccepted)
{
    // 5 % off 10 gives a net unit of 9,50 under both discount kinds, while a quantity of 0 makes
    // the gross value 0,00.
    for (bool onPrice : {true, false}) {
        SCOPED_TRACE(onPrice ? "discount on price" : "discount on value");
        TSpecItem line;
        line.Cena = 10;
        line.Rabat = 5;
        line.RabatOdCeny = onPrice;
        QString net, gross;
        const int result = edit(line, [&](TSpecEditForm* f) {
            f->Ilosc->SetValue(0);
            f->SetSpecItem();
            net = f->CenaNetto->text().trimmed();
            gross = f->WartoscBrutto->text().trimmed();
            f->OKBtn->click();
        });
        EXPECT_EQ(result, TSpecEditForm::mrOk);
        EXPECT_EQ(line.Ilosc, 0);
        EXPECT_EQ(net, "9,50");
        EXPECT_EQ(gross, "0,00");
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(LineEditor, DiscountNoteIsWrittenOnceAndFollowsTheDiscount)
{
    ::Setup->ZapisujInfoORabacie = true;
    TSpecItem line;
    line.Cena = 100;
    line.Nazwa = {"Towar"};
    // Each call opens the editor on the same line, so the note left by the previous call is
    // already in the name.
    auto okWithDiscount = [&](double discount) {
        return edit(line, [discount](TSpecEditForm* f) {
            f->rabat->SetValue(discount);
            f->OKBtn->click();
        });
    };

    EXPECT_EQ(okWithDiscount(5), TSpecEditForm::mrOk);
    EXPECT_EQ(line.Nazwa, (QStringList{"Towar", "", "Cena Podstawowa =100,00 PLN", "Procent Rabat =5,0%"}));
    EXPECT_EQ(line.Symbol, "Towar");   // an empty symbol takes the first name line
    EXPECT_EQ(line.Rabat, 5);

    // The old note is replaced, not added again: the name still has one note, now with 10,0 %.
    okWithDiscount(10);
    EXPECT_EQ(line.Nazwa, (QStringList{"Towar", "", "Cena Podstawowa =100,00 PLN", "Procent Rabat =10,0%"}));

    // A discount of 0 removes the note entirely.
    okWithDiscount(0);
    EXPECT_EQ(line.Nazwa, QStringList{"Towar"});

    ::Setup->ZapisujInfoORabacie = false;
    // With the setting off, no note is written even at 5 %.
    okWithDiscount(5);
    EXPECT_EQ(line.Nazwa, QStringList{"Towar"});
}

TEST_F(LineEditor, CommissionFromAnotherLineOfTheDocument)
{
    TDocument doc;
    for (double price : {50.0, 20.0, 1234.56}) {
        TSpecItem l;
        l.Cena = price;
        l.Nazwa = {QStringLiteral("Pozycja %1").arg(price)};
        doc.AddItem(l);
    }
    TSpecItem line;
    line.Rabat = 5;
    QStringList gridNames;
    const int result = edit(line, [&](TSpecEditForm* f) {
        EXPECT_TRUE(f->btnProwizja->isEnabled());
        // Queued inside the editor's action, since the commission dialog opens only when
        // btnProwizja is clicked.
        WhenModal<TfrmProwizja>([&](TfrmProwizja* p) {
            EXPECT_EQ(p->windowTitle(), "Prowizja od pozycji faktury");
            for (int r = 0; r < p->grdPozycje->rowCount(); ++r)
                gridNames << p->grdPozycje->Text(r, 1);
            EXPECT_EQ(p->grdPozycje->Text(2, 2), QString::fromUtf8("1\u00a0518,51"));
            p->grdPozycje->setCurrentCell(2, 0);
            // The percent is left as the dialog has it, and the result is 10 %: 123.456, rounded
            // to 123.46.
            p->btnOK->click();
        });
        f->btnProwizja->click();
        f->OKBtn->click();
    }, &doc);
    EXPECT_EQ(result, TSpecEditForm::mrOk);
    EXPECT_EQ(gridNames, (QStringList{"Pozycja 50", "Pozycja 20", "Pozycja 1234.56"}));
    EXPECT_EQ(line.Symbol, "PROWIZJA");
    EXPECT_DOUBLE_EQ(line.Cena, 123.46);
    EXPECT_EQ(line.Ilosc, 1);
    EXPECT_EQ(line.jm, "-");
    EXPECT_EQ(line.Rabat, 5);   // a net document keeps the line's discount
    EXPECT_EQ(line.Nazwa.value(0), QString::fromUtf8("Prowizja w wysokości: 10,00%"));
    EXPECT_EQ(line.Nazwa.value(1), "od pozycji faktury nr:    3.");
}

TEST_F(LineEditor, CommissionOnAGrossDocumentAndALineWithoutName)
{
    TDocument doc;
    doc.CenyNetto = false;
    TSpecItem source;
    source.CenyNetto = false;
    source.Cena = 246.00;
    // The source's gross price 246.00 at 10 % gives 24.60.
    doc.AddItem(source);   // no name lines at all
    TSpecItem line;
    line.CenyNetto = false;
    line.Rabat = 5;
    ::Setup->ZapisujInfoORabacie = true;
    edit(line, [&](TSpecEditForm* f) {
        WhenModal<TfrmProwizja>([](TfrmProwizja* p) {
            // A source line without name lines shows an empty name cell.
            EXPECT_EQ(p->grdPozycje->Text(0, 1), "");
            p->btnOK->click();
        });
        f->btnProwizja->click();
        f->OKBtn->click();
    }, &doc);
    EXPECT_DOUBLE_EQ(line.Cena, 24.60);
    // On a gross document the discount is cleared, so even with the note setting on, no discount
    // note is added.
    EXPECT_EQ(line.Rabat, 0);
    EXPECT_EQ(line.Nazwa.size(), 2);   // no discount, so no discount note
}

TEST_F(LineEditor, CommissionNeedsADocumentLine)
{
    TDocument doc;
    TSpecItem line;
    bool enabled = true;
    // An empty document offers no source line, so btnProwizja is disabled.
    edit(line, [&](TSpecEditForm* f) { enabled = f->btnProwizja->isEnabled(); f->CancelBtn->click(); }, &doc);
    EXPECT_FALSE(enabled);
}

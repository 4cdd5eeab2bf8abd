// Saving and loading sales documents: the save modes, numbering inside the
// save, the all-or-nothing rule, corrections, and the layout names.
#include "documents/numbering/Numbering.h"
#include "documents/sales/TDocument.h"
#include "platform/db/Query.h"
#include "support/FixedClock.h"
#include "support/SqlHelpers.h"
#include "tests/documents/SettingsScope.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <thread>

namespace {

// Tests for saving and loading sales documents against a temporary data folder, driving TDocument
// through SaveToTable and LoadFromTable and checking the FAKTURA, FAKSPEC and LastNumbers rows
// directly with SQL. StorageTest seeds three numbering series and one customer, and offers helpers
// that build a two-line invoice, save it, or turn a saved one into a correction in progress.
// Failure cases use the static AfterHeaderWrittenHook to throw partway through a save, then
// compare a text dump of the tables with the dump taken beforehand. LayoutNameTest swaps the
// static PromptForName for a scripted answer and restores it in TearDown.
constexpr double kStoreEps = 1e-9;
// Series 1 yields "FV <NR>/<rrrr>" numbers, so the first invoice under the fixed clock in 2005 is
// "FV 1/2005".
constexpr int kInvoiceSeries = 1;
// Series 2 yields "KOR <NT>" numbers, so the first correction is "KOR 1".
constexpr int kCorrectionSeries = 2;

// Each test gets a fresh data folder, so numbering always starts from 1 and the first document is
// always "FV 1/2005".
class StorageTest : public DataFolderTest {
protected:
    // Scoped settings, so a test may change a flag such as ZaokraglajNettoJednZBrutto without
    // affecting later tests.
    SettingsScope settings;
    // Every date-based part of a number comes from 7 March 2005, a Monday, which yields the year
    // 2005 and the day name "pon." expected below.
    FixedClock clock{QDate(2005, 3, 7)};
    // Key of the one FIRMY row, used as both payer and recipient.
    int customer = 0;

    // Series 3 has a picture that produces a 23-character number, used by the length check test.
    void SetUp() override
    {
        exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
             "values (1, 'Faktury VAT', 2, 'FV <NR>/<rrrr>', 0)");
        exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
             "values (2, 'Korekty', 1, 'KOR <NT>', 0)");
        exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
             "values (3, 'Za długi', 1, 'Faktura VAT nr <NT8>', 0)");
        db::Query q(folder.db());
        q.add("insert into FIRMY (Symbol, Adr_nazwa) values ('ABC', 'Firma ABC')");
        q.exec();
        // The customer key is taken from the insert itself rather than assumed to be 1.
        customer = static_cast<int>(q.lastInsertId());
        // The hook is static and so outlives each test object; clearing it in both SetUp and
        // TearDown keeps a throwing hook from leaking into another test.
        TDocument::AfterHeaderWrittenHook = nullptr;
    }
    void TearDown() override { TDocument::AfterHeaderWrittenHook = nullptr; }

    // Runs one statement that returns no rows; the helpers do not catch its errors.
    void exec(const QString& sql)
    {
        db::Query q(folder.db());
        q.setSql(sql);
        q.exec();
    }

    // Reads only the first column of the first row, so each query passed in must return a single
    // value such as a count or a max.
    int count(const QString& sql)
    {
        db::Query q(folder.db());
        q.setSql(sql);
        q.open();
        return q.value(0).toInt();
    }

    // A text picture of both document tables and the counters, to compare
    // the whole stored state before and after an operation.
    QString dump()
    {
        // Each table is dumped in a fixed order, so two dumps differ only when stored content
        // differs.
        return SqlHelpers::dumpTables({"FAKTURA order by DocumentNo", "FAKSPEC order by DocumentNo, PozycjaNo",
                                       "LastNumbers order by NumerStylNo, YearVal, MonthVal"});
    }

    // Builds one line; czyVat false marks a line outside VAT, which the stored totals include but
    // TotalNet and TotalGross leave out.
    static std::unique_ptr<TSpecItem> line(const QString& name, double cena, double ilosc, const char* rate,
                                           bool czyVat = true)
    {
        auto l = std::make_unique<TSpecItem>();
        l->Nazwa = QStringList{name};
        l->Cena = cena;
        l->Ilosc = ilosc;
        l->VATst = QString::fromUtf8(rate);
        l->CzyVAT = czyVat;
        return l;
    }

    // A new VAT invoice of two lines, ready to be saved.
    void fillInvoice(TDocument& doc)
    {
        // Clear comes first so a document object can be refilled; lines are 2 × 100.00 at 23% (net
        // 200, VAT 46) and 1 × 50.00 at 8% (net 50, VAT 4), giving 250 net, 50 VAT and 300 gross.
        doc.Clear();
        doc.PlatnikNo = customer;
        doc.OdbiorcaNo = customer;
        doc.NumerStylNo = kInvoiceSeries;
        doc.AddItem(line(QStringLiteral("Śruba"), 100.00, 2, "23"));
        doc.AddItem(line(QStringLiteral("Nakrętka"), 50.00, 1, "8"));
    }

    int saveNewInvoice(TDocument& doc)
    {
        fillInvoice(doc);
        // Mode 3 inserts a plain invoice with a new number, as the mode table below shows.
        doc.SaveMode = 3;
        doc.SaveToTable();
        return doc.DocumentNo;
    }
    // A newly saved invoice loaded into `editor` as a correction of it, to be
    // saved as a new document of the correction series. Gives the invoice.
    int startCorrection(TDocument& editor)
    {
        // The invoice is saved through a separate object; the editor only loads it, so its
        // in-memory state starts from what was stored.
        TDocument doc;
        const int invoice = saveNewInvoice(doc);
        editor.LoadFromTable(invoice);
        // The series changes before the save so the correction draws "KOR" numbers rather than the
        // next "FV" number.
        editor.NumerStylNo = kCorrectionSeries;
        // Mode 5 inserts a new row marked Korekta and sets KorektaNo to the key of the loaded
        // document.
        editor.SaveMode = 5;
        return invoice;
    }
};

// The third line is outside VAT, so the stored header totals (280 net, 330 gross) differ from the
// document's own (250 net, 300 gross).
TEST_F(StorageTest, NewDocumentIsInsertedWithTheNextNumberAndItsLines)
{
    TDocument doc;
    fillInvoice(doc);
    doc.AddItem(line(QStringLiteral("Usługa"), 30.00, 1, "23", false));
    doc.SaveMode = 3;
    doc.SaveToTable();

    // After a successful insert the document is no longer new and holds the key the database gave
    // it.
    EXPECT_FALSE(doc.IsNew);
    EXPECT_GT(doc.DocumentNo, 0);
    EXPECT_EQ(doc.NumerStr, QStringLiteral("FV 1/2005"));
    EXPECT_EQ(doc.Numer, 1);
    EXPECT_EQ(doc.NumerYear, 1);
    // Numer, NumerYear and NumerMonth are all 1 because this is the first document of the series
    // in 2005.
    EXPECT_EQ(doc.NumerMonth, 1);

    db::Query h(folder.db());
    h.add("select * from FAKTURA where DocumentNo = :No");
    h.setParam("No", doc.DocumentNo);
    h.open();
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.asString("NumerStr"), QStringLiteral("FV 1/2005"));
    EXPECT_EQ(h.asInt("NumerStylNo"), kInvoiceSeries);
    EXPECT_EQ(h.asInt("PlatnikNo"), customer);
    EXPECT_FALSE(h.asBool("ProForma"));
    EXPECT_TRUE(h.asBool("VAT"));
    // The stored totals cover the line not subject to VAT; the document's own
    // totals leave it out.
    EXPECT_NEAR(h.asDouble("TotalNetto"), 280.00, kStoreEps);
    EXPECT_NEAR(h.asDouble("TotalVAT"), 50.00, kStoreEps);
    EXPECT_NEAR(h.asDouble("TotalBrutto"), 330.00, kStoreEps);
    EXPECT_NEAR(doc.TotalNet(), 250.00, kStoreEps);
    EXPECT_NEAR(doc.TotalGross(), 300.00, kStoreEps);

    db::Query l(folder.db());
    l.add("select * from FAKSPEC where DocumentNo = :No order by PozycjaNo");
    l.setParam("No", doc.DocumentNo);
    l.open();
    // Lines are stored with PozycjaNo from 1 in the order they were added; the loop below relies
    // on that order.
    ASSERT_EQ(l.recordCount(), 3);
    const struct {
        int pos;
        const char* name;
        double netto, vat;
        bool czyVat;
    } expected[] = {{1, "Śruba", 200.00, 46.00, true}, {2, "Nakrętka", 50.00, 4.00, true},
                    {3, "Usługa", 30.00, 0.00, false}};
    for (const auto& e : expected) {
        EXPECT_EQ(l.asInt("PozycjaNo"), e.pos);
        EXPECT_EQ(l.asString("Nazwa"), QString::fromUtf8(e.name));
        EXPECT_NEAR(l.asDouble("Netto"), e.netto, kStoreEps);
        EXPECT_NEAR(l.asDouble("VAT"), e.vat, kStoreEps);
        EXPECT_EQ(l.asBool("CzyVAT"), e.czyVat);
        l.next();
    }

    // Saved again keeping the number: the text typed by the user stands, the
    // lines are replaced, and no number is used up.
    doc.NumerStr = QStringLiteral("FV 1/2005/A");
    // DeleteItem takes a 1-based position, so 3 removes the line outside VAT and the gross falls
    // back to 300.
    doc.DeleteItem(3);
    // Mode 4 keeps the number and replaces the existing row, so both row counts stay put and the
    // year counter stays at 1.
    doc.SaveMode = 4;
    doc.SaveToTable();
    EXPECT_EQ(count("select count(*) from FAKTURA"), 1);
    EXPECT_EQ(count("select count(*) from FAKSPEC"), 2);
    EXPECT_EQ(count("select NbrYear from LastNumbers where NumerStylNo = 1"), 1);
    db::Query again(folder.db());
    again.add("select NumerStr, TotalBrutto from FAKTURA");
    again.open();
    EXPECT_EQ(again.asString("NumerStr"), QStringLiteral("FV 1/2005/A"));
    EXPECT_NEAR(again.asDouble("TotalBrutto"), 300.00, kStoreEps);
}

TEST_F(StorageTest, LoadGivesBackEverythingSaved)
{
    // With this setting false the loaded VATFromNet is false; the end of the test sets it true to
    // show the loaded flag follows the setting.
    settings->ZaokraglajNettoJednZBrutto = false;
    TDocument doc;
    fillInvoice(doc);
    // Gross-price flags are set on the document and on each line, because the round trip is
    // checked at both levels.
    doc.CenyNetto = false;
    doc.RabatOdCeny = false;
    doc.VATFromNet = false;
    for (auto& l : doc.Items) {
        l->CenyNetto = false;
        l->RabatOdCeny = false;
    }
    doc.Items[0]->Nazwa = QStringList{QStringLiteral("Śruba M8"), QStringLiteral("ocynkowana")};
    doc.Items[0]->Indeks = QStringLiteral("IDX1");
    doc.Items[0]->Symbol = QStringLiteral("SR-M8");
    doc.Items[0]->Sww = QStringLiteral("28.74");
    doc.Items[0]->jm = QStringLiteral("kg");
    doc.Items[0]->Rabat = 7.5;
    doc.Items[1]->Ilosc = 2.5;
    doc.Items[1]->VATst = QStringLiteral("5,5");
    // Rebuilding the VAT summary after changing a rate and a quantity keeps RateCount and the
    // totals consistent with the lines before the save.
    doc.RebuildVATSummary();
    doc.DataWyst = QDate(2005, 3, 5);
    doc.DataSprz = QDate(2005, 3, 4);
    doc.PlatnoscDni = 30;
    doc.PlatnoscData = QDate(2005, 4, 4);
    doc.PlatnoscForma = 2;
    doc.PlatnoscOdWyst = false;
    doc.ZamowienieZnak = QStringLiteral("ZAM/1");
    doc.ZamowienieData = QDate(2005, 2, 1);
    doc.ZaliczkaData = QDate(2005, 2, 2);
    doc.ZaliczkaKwota = 12.34;
    doc.ZaplataData = QDate(2005, 3, 6);
    doc.ZaplataKwota = 56.78;
    doc.ZaplataCalosc = true;
    doc.Waluta = QStringLiteral("EUR");
    doc.VAT = false;
    doc.OperatorNo = 3;
    doc.WystBankNazwa = QStringLiteral("Bank Polski");
    doc.WystRachunek = QStringLiteral("11 2222 3333");
    doc.User_1 = QStringLiteral("u1");
    doc.User_5 = QStringLiteral("u5");
    doc.Info = QStringList{QStringLiteral("pierwsza uwaga"), QStringLiteral("druga")};
    doc.WalutaTabelaNo = 1;
    doc.WalutaTabelaData = QDate(2005, 3, 1);
    // Mode 3 again, so this document also takes "FV 1/2005" in its own fresh folder.
    doc.SaveMode = 3;
    doc.SaveToTable();

    // A separate object proves that every field comes from the tables and not from memory that
    // survived the save.
    TDocument back;
    back.LoadFromTable(doc.DocumentNo);
    EXPECT_FALSE(back.Loading);
    EXPECT_FALSE(back.IsNew);
    EXPECT_EQ(back.DocumentNo, doc.DocumentNo);
    EXPECT_EQ(back.Numer, doc.Numer);
    EXPECT_EQ(back.NumerYear, doc.NumerYear);
    EXPECT_EQ(back.NumerMonth, doc.NumerMonth);
    EXPECT_EQ(back.NumerStylNo, doc.NumerStylNo);
    EXPECT_EQ(back.NumerStr, doc.NumerStr);
    EXPECT_EQ(back.PlatnikNo, customer);
    EXPECT_EQ(back.OdbiorcaNo, customer);
    EXPECT_EQ(back.DataWyst, doc.DataWyst);
    EXPECT_EQ(back.DataSprz, doc.DataSprz);
    EXPECT_EQ(back.PlatnoscDni, 30);
    EXPECT_EQ(back.PlatnoscData, doc.PlatnoscData);
    EXPECT_EQ(back.PlatnoscForma, 2);
    EXPECT_FALSE(back.PlatnoscOdWyst);
    EXPECT_EQ(back.ZamowienieZnak, doc.ZamowienieZnak);
    EXPECT_EQ(back.ZamowienieData, doc.ZamowienieData);
    EXPECT_EQ(back.ZaliczkaData, doc.ZaliczkaData);
    // Exact comparison is intended here: the amounts must come back exactly as stored, not only
    // within kStoreEps.
    EXPECT_EQ(back.ZaliczkaKwota, 12.34);
    EXPECT_EQ(back.ZaplataData, doc.ZaplataData);
    EXPECT_EQ(back.ZaplataKwota, 56.78);
    EXPECT_TRUE(back.ZaplataCalosc);
    EXPECT_EQ(back.Waluta, QStringLiteral("EUR"));
    EXPECT_FALSE(back.VAT);
    EXPECT_FALSE(back.ProForma);
    EXPECT_FALSE(back.Korekta);
    EXPECT_FALSE(back.UserType);
    EXPECT_EQ(back.OperatorNo, 3);
    EXPECT_FALSE(back.CenyNetto);
    EXPECT_FALSE(back.RabatOdCeny);
    EXPECT_FALSE(back.VATFromNet);
    EXPECT_EQ(back.WystBankNazwa, doc.WystBankNazwa);
    EXPECT_EQ(back.WystRachunek, doc.WystRachunek);
    EXPECT_EQ(back.User_1, QStringLiteral("u1"));
    EXPECT_EQ(back.User_5, QStringLiteral("u5"));
    EXPECT_EQ(back.Info, doc.Info);
    EXPECT_EQ(back.WalutaTabelaNo, 1);
    EXPECT_EQ(back.WalutaTabelaData, doc.WalutaTabelaData);

    ASSERT_EQ(back.ItemCount(), 2);
    for (int i = 1; i <= 2; ++i) {
        const TSpecItem* a = doc.GetItem(i);
        const TSpecItem* b = back.GetItem(i);
        EXPECT_EQ(b->Nazwa, a->Nazwa);
        EXPECT_EQ(b->Indeks, a->Indeks);
        EXPECT_EQ(b->Symbol, a->Symbol);
        EXPECT_EQ(b->Sww, a->Sww);
        EXPECT_EQ(b->jm, a->jm);
        EXPECT_EQ(b->Cena, a->Cena);
        EXPECT_EQ(b->Ilosc, a->Ilosc);
        EXPECT_EQ(b->Rabat, a->Rabat);
        EXPECT_EQ(b->VATst, a->VATst);
        EXPECT_EQ(b->CzyVAT, a->CzyVAT);
        EXPECT_FALSE(b->CenyNetto);
        EXPECT_FALSE(b->RabatOdCeny);
        EXPECT_FALSE(b->VATFromNet);
        EXPECT_NEAR(b->GetGross(), a->GetGross(), kStoreEps);
    }
    ASSERT_EQ(back.RateCount(), doc.RateCount());
    EXPECT_NEAR(back.TotalGross(), doc.TotalGross(), kStoreEps);
    EXPECT_NEAR(back.TotalVAT(), doc.TotalVAT(), kStoreEps);

    // The flag of VAT from net is the setting's, never the stored document's.
    settings->ZaokraglajNettoJednZBrutto = true;
    // Reloading the same key over a loaded document must replace every field, which this second
    // load also checks.
    back.LoadFromTable(doc.DocumentNo);
    EXPECT_TRUE(back.VATFromNet);
    EXPECT_TRUE(back.GetItem(1)->VATFromNet);
}

// The invoice is saved first so the document holds data that the failed load must clear.
TEST_F(StorageTest, LoadingAMissingKeyGivesANewDocument)
{
    TDocument doc;
    saveNewInvoice(doc);
    // No row has key 4711 in a fresh folder; the load leaves a cleared new document with key 0 and
    // no lines instead of throwing.
    doc.LoadFromTable(4711);
    EXPECT_TRUE(doc.IsNew);
    EXPECT_EQ(doc.DocumentNo, 0);
    EXPECT_EQ(doc.ItemCount(), 0);
    EXPECT_TRUE(doc.NumerStr.isEmpty());
    EXPECT_FALSE(doc.Loading);
}

// One row per save mode: the flags it leaves, whether it draws a new number, and whether it
// inserts a row rather than replacing the loaded one.
struct ModeCase {
    int mode;
    bool proForma;
    bool korekta;
    bool userType;
    // newNumber true means the series counter moves to 2 and the number becomes "FV 2/2005"; false
    // means the typed text and the stored counters stand.
    bool newNumber;
    bool inserted;
};

// Before each save the document in memory is a saved invoice marked
// Korekta and UserType, so that every flag a mode sets or leaves shows.
const ModeCase kModes[] = {
    {0, true, true, false, true, true},    {1, true, true, false, false, false},
    {2, false, false, false, true, false}, {3, false, false, false, true, true},
    {4, false, false, false, false, false}, {5, false, true, false, true, true},
    {6, false, true, false, false, false}, {7, false, false, true, true, false},
    {8, false, false, true, true, true},   {9, false, false, true, false, false},
};

// Tables are emptied at the start of each case so every mode starts from a single saved invoice
// numbered 1.
TEST_F(StorageTest, EverySaveModeSetsItsFlagsNumberAndRow)
{
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(::testing::Message() << "mode " << m.mode);
        exec("delete from FAKSPEC");
        exec("delete from FAKTURA");
        exec("delete from LastNumbers");

        TDocument doc;
        const int saved = saveNewInvoice(doc); // FV 1/2005
        doc.Korekta = true;
        doc.UserType = true;
        doc.KorektaNo = 0;
        doc.NumerStr = QStringLiteral("RĘCZNY 7");
        doc.NumerYear = 99; // a kept number reads these back from the row
        doc.NumerMonth = 98;
        // Korekta and UserType are both set beforehand, so a mode that clears them shows false and
        // one that keeps them shows true.
        doc.SaveMode = m.mode;
        doc.SaveToTable();

        EXPECT_EQ(doc.ProForma, m.proForma);
        EXPECT_EQ(doc.Korekta, m.korekta);
        EXPECT_EQ(doc.UserType, m.userType);
        EXPECT_FALSE(doc.IsNew);
        EXPECT_TRUE(doc.VAT);
        // Only mode 5 records the corrected document; every other mode is expected to leave
        // KorektaNo at the 0 set above.
        EXPECT_EQ(doc.KorektaNo, m.mode == 5 ? saved : 0);
        EXPECT_EQ(count("select count(*) from FAKTURA"), m.inserted ? 2 : 1);
        if (m.inserted)
            EXPECT_GT(doc.DocumentNo, saved);
        else
            EXPECT_EQ(doc.DocumentNo, saved);
        // New numbers continue series 1 because NumerStylNo is still kInvoiceSeries; mode 5 also
        // draws from it here, as nothing changed the series.
        if (m.newNumber) {
            EXPECT_EQ(doc.NumerStr, QStringLiteral("FV 2/2005"));
            EXPECT_EQ(doc.Numer, 2);
            EXPECT_EQ(doc.NumerYear, 2);
        } else {
            // A kept number leaves the typed text as it is, while Numer, NumerYear and NumerMonth
            // revert to the row's 1, 1, 1 instead of the 99 and 98 set in memory.
            EXPECT_EQ(doc.NumerStr, QString::fromUtf8("RĘCZNY 7"));
            EXPECT_EQ(doc.Numer, 1);
            EXPECT_EQ(doc.NumerYear, 1);
            EXPECT_EQ(doc.NumerMonth, 1);
        }
        // The counter moves exactly once per new number, and a kept number leaves it alone,
        // whether the row is replaced or inserted.
        EXPECT_EQ(count("select NbrTotal from LastNumbers where NumerStylNo = 1"), m.newNumber ? 2 : 1);

        db::Query q(folder.db());
        q.add("select * from FAKTURA where DocumentNo = :No");
        q.setParam("No", doc.DocumentNo);
        q.open();
        EXPECT_EQ(q.asBool("ProForma"), m.proForma);
        EXPECT_EQ(q.asBool("Korekta"), m.korekta);
        EXPECT_EQ(q.asBool("UserType"), m.userType);
        EXPECT_EQ(q.asString("NumerStr"), doc.NumerStr);
        EXPECT_EQ(q.asInt("KorektaNo"), doc.KorektaNo);
        // Whether the row is inserted or replaced, the saved document has exactly its two lines.
        EXPECT_EQ(count(QStringLiteral("select count(*) from FAKSPEC where DocumentNo = %1").arg(doc.DocumentNo)), 2);
    }
}

TEST_F(StorageTest, ANumberIssuedUnderOlderDayNamesStaysAsIssued)
{
    // The number picture becomes the count and a day name, so the expected text depends on the
    // fixed Monday.
    exec("update NumeracjaStyl set NumerPicture = '<NR>/<ddd>' where NumerStylNo = 1");
    TDocument doc;
    saveNewInvoice(doc);   // Monday 7 March 2005
    EXPECT_EQ(doc.NumerStr, QStringLiteral("1/pon."));
    // Stored when the pictures still said "Pn": the number is the stored text.
    exec("update FAKTURA set NumerStr = '1/Pn'");
    // Loaded and saved with mode 4, the stored "1/Pn" is kept as text and not rebuilt from the
    // picture.
    TDocument again;
    again.LoadFromTable(doc.DocumentNo);
    again.SaveMode = 4;
    again.SaveToTable();
    EXPECT_EQ(again.NumerStr, QStringLiteral("1/Pn"));
    TDocument next;
    saveNewInvoice(next);
    // The next new number is built from the counter and the picture, not from the old stored text,
    // so it reads "2/pon.".
    EXPECT_EQ(next.NumerStr, QStringLiteral("2/pon."));
    EXPECT_EQ(count("select count(*) from FAKTURA where NumerStr = '1/Pn'"), 1);
}

TEST_F(StorageTest, CorrectionOfALoadedInvoice)
{
    TDocument editor;
    const int invoice = startCorrection(editor);
    // Quantity -1 on the 100.00 line at 23% gives net -100, VAT -23 and gross -123, which the
    // reload below expects.
    editor.GetItem(1)->Ilosc = -1; // one of the two screws comes back
    editor.DeleteItem(2);
    editor.SaveToTable();

    // Mode 5 inserts a new row, so the correction gets its own key and the invoice row is left as
    // it was.
    EXPECT_NE(editor.DocumentNo, invoice);
    EXPECT_TRUE(editor.Korekta);
    EXPECT_FALSE(editor.ProForma);
    EXPECT_EQ(editor.KorektaNo, invoice);
    EXPECT_EQ(editor.NumerStr, QStringLiteral("KOR 1"));
    // The old totals and lines are the corrected invoice's as stored: 250 net, 50 VAT, 300 gross,
    // two lines with the screws still at quantity 2.
    EXPECT_NEAR(editor.OldTotalNetto, 250.00, kStoreEps);
    EXPECT_NEAR(editor.OldTotalVAT, 50.00, kStoreEps);
    EXPECT_NEAR(editor.OldTotalBrutto, 300.00, kStoreEps);
    ASSERT_EQ(editor.OldItemCount(), 2);
    EXPECT_EQ(editor.GetOldItem(1)->Ilosc, 2);
    EXPECT_EQ(editor.GetOldItem(2)->Nazwa, QStringList{QString::fromUtf8("Nakrętka")});

    // The invoice itself is untouched.
    TDocument original;
    original.LoadFromTable(invoice);
    EXPECT_FALSE(original.Korekta);
    EXPECT_EQ(original.ItemCount(), 2);
    EXPECT_EQ(original.GetItem(1)->Ilosc, 2);

    // Loading the correction brings the corrected document's lines and totals.
    TDocument reader;
    reader.LoadFromTable(editor.DocumentNo);
    EXPECT_TRUE(reader.Korekta);
    EXPECT_EQ(reader.KorektaNo, invoice);
    EXPECT_EQ(reader.ItemCount(), 1);
    // Only the remaining line counts: 1 × -100.00 at 23% = -123.00 gross.
    EXPECT_NEAR(reader.TotalGross(), -123.00, kStoreEps);
    ASSERT_EQ(reader.OldItemCount(), 2);
    EXPECT_NEAR(reader.OldTotalBrutto, 300.00, kStoreEps);
}

// The first correction is saved so the reader already holds two old lines, which the orphan load
// must clear.
TEST_F(StorageTest, CorrectionOfAMissingDocumentShowsNoOtherLines)
{
    TDocument editor;
    const int invoice = startCorrection(editor);
    editor.SaveToTable();
    const int correction = editor.DocumentNo;

    // A second correction whose corrected document is gone.
    exec(QStringLiteral("insert into FAKTURA (Numer, NumerStr, Korekta, KorektaNo, VAT, ProForma, UserType) "
                        "values (9, 'KOR 9', 1, 999, 1, 0, 0)"));
    // The orphan row takes the highest key because it was inserted last.
    const int orphan = count("select max(DocumentNo) from FAKTURA");

    TDocument reader;
    reader.LoadFromTable(correction);
    ASSERT_EQ(reader.OldItemCount(), 2);
    // KorektaNo 999 has no FAKTURA row, so the old lines and old totals are expected empty and
    // zero rather than carried over from the previous load.
    reader.LoadFromTable(orphan);
    EXPECT_TRUE(reader.Korekta);
    EXPECT_EQ(reader.KorektaNo, 999);
    EXPECT_EQ(reader.OldItemCount(), 0);
    EXPECT_EQ(reader.OldTotalBrutto, 0);
    EXPECT_EQ(reader.OldTotalNetto, 0);
    EXPECT_EQ(reader.OldTotalVAT, 0);
    EXPECT_FALSE(reader.Loading);

    // LoadOldItems of a missing document leaves the lines as they are.
    reader.LoadOldItems(invoice);
    ASSERT_EQ(reader.OldItemCount(), 2);
    // Unlike a full load, a missing key here keeps the two lines loaded just before.
    reader.LoadOldItems(12345);
    EXPECT_EQ(reader.OldItemCount(), 2);
}

// The hook throws after the header row is written, so a rolled-back insert, rolled-back lines and
// an unchanged counter are all needed for the dump to match.
TEST_F(StorageTest, FailedSaveLeavesTablesCountersAndDocumentAsBefore)
{
    TDocument first;
    saveNewInvoice(first); // FV 1/2005, so there are rows and counters to keep

    TDocument doc;
    fillInvoice(doc);
    doc.SaveMode = 3;
    // The number text is set by hand to check that the failed save gives back the caller's text
    // rather than a drawn number.
    doc.NumerStr = QStringLiteral("ProForma");
    const QString before = dump();

    // The hook runs inside SaveToTable after the header is written; the thrown DbError must reach
    // the caller.
    TDocument::AfterHeaderWrittenHook = [] { throw db::DbError(QStringLiteral("Awaria dysku.")); };
    EXPECT_THROW(doc.SaveToTable(), db::DbError);
    EXPECT_EQ(dump(), before);
    // Every document field the save touched is put back: still new, no key, no number, and the
    // ProForma flag unchanged.
    EXPECT_TRUE(doc.IsNew);
    EXPECT_EQ(doc.DocumentNo, 0);
    EXPECT_EQ(doc.Numer, 0);
    EXPECT_EQ(doc.NumerStr, QStringLiteral("ProForma"));
    EXPECT_FALSE(doc.ProForma);
    // No transaction is left open, so later statements on the connection are not caught inside a
    // rolled-back one.
    EXPECT_FALSE(folder.db().inTransaction());

    TDocument::AfterHeaderWrittenHook = nullptr;
    // The retry draws "FV 2/2005", showing the number taken by the failed attempt was never used
    // up.
    doc.SaveToTable();
    EXPECT_EQ(doc.NumerStr, QStringLiteral("FV 2/2005"));
    EXPECT_EQ(count("select count(*) from FAKTURA"), 2);
}

// Mode 2 replaces the loaded row with a plain document and a new number; the throw must leave the
// ProForma row and the old number as stored.
TEST_F(StorageTest, FailedReplaceKeepsTheStoredDocument)
{
    TDocument doc;
    const int saved = saveNewInvoice(doc);
    exec("update FAKTURA set ProForma = 1");
    doc.LoadFromTable(saved); // a saved ProForma, numbered now by mode 2
    doc.DeleteItem(1);
    doc.SaveMode = 2;
    const QString before = dump();

    // A DocumentError thrown from the hook must be rolled back just as a DbError is.
    TDocument::AfterHeaderWrittenHook = [] { throw DocumentError(QStringLiteral("przerwano")); };
    EXPECT_THROW(doc.SaveToTable(), DocumentError);
    EXPECT_EQ(dump(), before);
    // The in-memory flag and number are restored too, so the document still matches its stored
    // row.
    EXPECT_TRUE(doc.ProForma);
    EXPECT_EQ(doc.NumerStr, QStringLiteral("FV 1/2005"));
    EXPECT_EQ(doc.DocumentNo, saved);
    EXPECT_FALSE(doc.IsNew);
}

// A second invoice is saved so the counters and the other rows have content that must stay
// unchanged.
TEST_F(StorageTest, ReplacingADeletedDocumentWritesNothing)
{
    TDocument doc;
    const int saved = saveNewInvoice(doc);
    TDocument other;
    saveNewInvoice(other);
    exec(QStringLiteral("delete from FAKSPEC where DocumentNo = %1").arg(saved));
    exec(QStringLiteral("delete from FAKTURA where DocumentNo = %1").arg(saved));
    const QString before = dump();

    // These are exactly the modes that replace rather than insert in kModes; each is expected to
    // refuse a key that no longer exists.
    for (int mode : {1, 2, 4, 6, 7, 9}) {
        doc.SaveMode = mode;
        EXPECT_THROW(doc.SaveToTable(), DocumentError) << "mode " << mode;
        // The dump includes LastNumbers, so a refused replace must not draw a number either.
        EXPECT_EQ(dump(), before) << "mode " << mode;
        EXPECT_EQ(doc.DocumentNo, saved);
    }
}

TEST_F(StorageTest, TooLongNumberIsRefusedBeforeAnythingIsWritten)
{
    TDocument doc;
    fillInvoice(doc);
    doc.NumerStylNo = 3; // "Faktura VAT nr 00000001": 23 characters
    doc.SaveMode = 3;
    const QString before = dump();
    try {
        doc.SaveToTable();
        FAIL() << "a 23-character number was saved";
    } catch (const DocumentError& e) {
        // The message is expected to name the limit of 20 characters, checked by looking for "20"
        // in it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("20"))) << e.message().toStdString();
    }
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(doc.IsNew);
    // The number is checked before any write, so the document keeps its empty number and stays
    // new.
    EXPECT_TRUE(doc.NumerStr.isEmpty());
}

TEST_F(StorageTest, UnknownSeriesIsRefusedAndTheFlagsStay)
{
    TDocument doc;
    fillInvoice(doc);
    // No numbering series has key -1, so the series lookup must fail.
    doc.NumerStylNo = -1;
    doc.SaveMode = 0;
    const QString before = dump();
    try {
        doc.SaveToTable();
        FAIL() << "saved without a series";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Odwołanie do niezdefiniowanego ciągu numeracji."));
    }
    EXPECT_EQ(dump(), before);
    // Mode 0 would mark the document ProForma; the refusal comes before that flag is set.
    EXPECT_FALSE(doc.ProForma);
    EXPECT_TRUE(doc.IsNew);
}

// A correction saved inside an open transaction of the caller must leave that transaction open and
// roll back with it.
TEST_F(StorageTest, SaveRunsInsideTheCallersTransaction)
{
    TDocument editor;
    const int invoice = startCorrection(editor);
    const QString before = dump();
    {
        // The transaction is never committed; leaving this block rolls back everything written
        // inside it, which the dump comparison after the block depends on.
        db::Transaction outer(folder.db());
        // The state is captured before the save, so restoring it brings back the loaded invoice's
        // key, number and flags.
        const TDocument::SaveState state = editor.CaptureSaveState();
        editor.SaveToTable();
        EXPECT_TRUE(folder.db().inTransaction());
        EXPECT_EQ(editor.OldItemCount(), 2);
        // The caller's later step fails: the whole document goes with it,
        // and the caller puts the document back as it was.
        editor.RestoreSaveState(state);
    }
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(editor.DocumentNo, invoice);
    // Korekta, KorektaNo and the old lines come back as before the save, but NumerStylNo stays the
    // correction series because it was set before the capture.
    EXPECT_FALSE(editor.Korekta);
    EXPECT_EQ(editor.KorektaNo, 0);
    EXPECT_EQ(editor.NumerStr, QStringLiteral("FV 1/2005"));
    EXPECT_EQ(editor.NumerStylNo, kCorrectionSeries);
    EXPECT_EQ(editor.OldItemCount(), 0);
    EXPECT_EQ(editor.OldTotalBrutto, 0);
}

// Two programs saving into one series at the same moment.
TEST_F(StorageTest, TwoConnectionsNeverTakeTheSameNumber)
{
    // A second connection to the same database file, so the two threads compete for the same
    // counters.
    std::unique_ptr<db::Database> other = folder.openConnection(QStringLiteral("other"));
    constexpr int perConnection = 20;
    std::atomic<int> failures{0};
    // Any exception counts as a failure, so a clash on a number or a lock makes the ASSERT below
    // fail rather than end the thread.
    auto work = [&](db::Database* database) {
        try {
            for (int i = 0; i < perConnection; ++i) {
                TDocument doc;
                doc.Db = database;
                fillInvoice(doc);
                doc.SaveMode = 3;
                doc.SaveToTable();
            }
        } catch (...) {
            ++failures;
        }
    };
    std::thread a(work, &folder.db());
    std::thread b(work, other.get());
    a.join();
    b.join();
    // With no failures, the checks below confirm 40 distinct numbers in text and in count, with
    // the last one 40.
    ASSERT_EQ(failures.load(), 0);

    db::Query q(folder.db());
    q.add("select Numer, NumerYear, NumerStr from FAKTURA");
    q.open();
    QSet<QString> texts;
    QSet<int> totals;
    for (; !q.eof(); q.next()) {
        texts.insert(q.asString("NumerStr"));
        totals.insert(q.asInt("Numer"));
    }
    EXPECT_EQ(q.recordCount(), 2 * perConnection);
    EXPECT_EQ(texts.size(), 2 * perConnection);
    EXPECT_EQ(totals.size(), 2 * perConnection);
    // The highest number reached must be 40, so no number was skipped between the two connections.
    EXPECT_TRUE(texts.contains(QStringLiteral("FV %1/2005").arg(2 * perConnection)));
    // Each invoice has two lines, so 40 documents give 80 line rows.
    EXPECT_EQ(count("select count(*) from FAKSPEC"), 4 * perConnection);
}

// Layout names live in DOCSETUP; each test starts from one page-0 name, "Standardowy", and a
// page-1 row with ObjectNo 3, which is not listed.
class LayoutNameTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        exec("delete from DOCSETUP");
        exec("insert into DOCSETUP (PageNo, ObjectNo, LabelText) values (0, 0, 'Standardowy')");
        exec("insert into DOCSETUP (PageNo, ObjectNo, LabelText) values (1, 3, 'strona')");
    }
    void TearDown() override
    {
        // The prompt is static, so the one saved at construction is put back before the base class
        // cleans up.
        TDocument::PromptForName = saved_;
        StorageTest::TearDown();
    }
    // Scripts the name prompt: it checks the caption, prompt and initial value it is shown, then
    // either sets the answer and accepts or cancels.
    void answer(bool ok, const QString& text)
    {
        TDocument::PromptForName = [ok, text](QWidget*, const QString& caption, const QString& prompt, QString& value) {
            EXPECT_EQ(caption, QStringLiteral("Nowy typ dokumentu"));
            EXPECT_EQ(prompt, QStringLiteral("Nazwa"));
            EXPECT_EQ(value, QStringLiteral("Nowy..."));
            if (ok)
                value = text;
            return ok;
        };
    }

private:
    // Captured when the fixture is built, before any test replaces the prompt.
    TDocument::NamePrompt saved_ = TDocument::PromptForName;
};

TEST_F(LayoutNameTest, ListsNamesAndCommandEntries)
{
    TDocument doc;
    doc.LayoutTable = QStringLiteral("DocSetup");
    // The list is refilled rather than appended to, so the "stary" entry must disappear.
    LayoutNameList list{{QStringLiteral("stary"), 5}};
    doc.FillLayoutNames(list);
    const LayoutNameList expected{{QStringLiteral("Standardowy"), 0}, {QStringLiteral("-"), 0},
                                  {QString::fromUtf8("Usuń"), -1},    {QStringLiteral("Nowy..."), -2},
                                  {QString::fromUtf8("Zmień nazwę"), -3}};
    EXPECT_EQ(list, expected);

    // A table name carrying a second statement must be refused with DocumentError rather than run.
    doc.LayoutTable = QStringLiteral("FAKTURA; drop table FIRMY");
    EXPECT_THROW(doc.FillLayoutNames(list), DocumentError);
}

TEST_F(LayoutNameTest, NewNamesTakeTheNextBaseNumber)
{
    TDocument doc;
    QString name;
    answer(true, QStringLiteral("Faktura eksportowa"));
    // Each accepted name adds a DOCSETUP row; the first new name gets 25 and the second 50, as the
    // list below shows.
    doc.NewLayoutName(name, nullptr);
    EXPECT_EQ(name, QStringLiteral("Faktura eksportowa"));
    answer(true, QStringLiteral("Rachunek uproszczony"));
    doc.NewLayoutName(name, nullptr);

    LayoutNameList list;
    doc.FillLayoutNames(list);
    ASSERT_GE(list.size(), 3);
    // Entry 0 is still "Standardowy"; the new names follow it with their numbers.
    EXPECT_EQ(list[1], qMakePair(QStringLiteral("Faktura eksportowa"), 25));
    EXPECT_EQ(list[2], qMakePair(QStringLiteral("Rachunek uproszczony"), 50));
}

TEST_F(LayoutNameTest, EmptyUnchangedOrCancelledNameWritesNothing)
{
    TDocument doc;
    const int rows = count("select count(*) from DOCSETUP");
    QString name;

    // An empty answer is refused with GetNewNameEx and the name argument is left empty.
    answer(true, QString());
    try {
        doc.NewLayoutName(name, nullptr);
        FAIL() << "an empty name was taken";
    } catch (const GetNewNameEx& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Proszę podać nazwę."));
    }
    EXPECT_EQ(name, QString());

    // Accepting the prompt's own initial text "Nowy..." is refused as well, with the name left
    // holding that text.
    answer(true, QStringLiteral("Nowy..."));
    EXPECT_THROW(doc.NewLayoutName(name, nullptr), GetNewNameEx);
    EXPECT_EQ(name, QStringLiteral("Nowy..."));

    // Cancelling throws a separate exception type, GetNewNameCancelEx, so a caller can tell it
    // from a refused name.
    answer(false, QStringLiteral("ignored"));
    EXPECT_THROW(doc.NewLayoutName(name, nullptr), GetNewNameCancelEx);

    // None of the three refused answers may add a DOCSETUP row.
    EXPECT_EQ(count("select count(*) from DOCSETUP"), rows);
}

} // namespace

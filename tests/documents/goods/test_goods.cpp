// The goods catalogue: finding goods, stock movements and levels, deliveries,
// stock-taking, price rows, deleting goods, and the window with its dialogs.
#include "core/controls/TDateEdit.h"
#include "documents/goods/Goods.h"
#include "documents/goods/StockAndPrices.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/GoodsRows.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Inserts a FIRMY row with the symbol bound as a parameter and returns the new row's key as an
// int, which the tests pass as the payer or supplier of a movement.
int addFirm(const QString& symbol)
{
    db::Query q;
    // All three flags are set to 'T', so the firm counts as active and as both kinds of partner;
    // the supplier-pick test sets Dostawca to 'F' on one firm to watch the filter drop it.
    q.setSql(QStringLiteral("insert into FIRMY (Symbol, Aktywny, Odbiorca, Dostawca) values (:s, 'T', 'T', 'T')"));
    q.setParam(QStringLiteral("s"), symbol);
    q.exec();
    return int(q.lastInsertId());
}

// Runs the SQL and returns column 0 of the first row as a double; a result with no row gives -999,
// so an expectation of 0 or of a key fails rather than passing by accident.
double num(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.isEmpty() ? -999 : q.value(0).toDouble();
}

// The argument is a table name, optionally followed by a where clause, e.g. "MAGRUCH where TowarNo
// = 5"; count(*) always returns one row, so -999 cannot come back from here.
int countRows(const QString& sql) { return int(num(QStringLiteral("select count(*) from ") + sql)); }

} // namespace

// The tests below expect their tables to start empty: the first movement number is 1 and row
// counts are exact.
class GoodsData : public DataFolderTest {};

// Both arguments are trimmed of spaces and tabs and upper-cased, Polish letters included, so " ab
// "/"x1" finds AB/X1; the extra AB/X2 row shows that the symbol must match as well; no match and
// empty input both give -1.
TEST_F(GoodsData, FindGoodsComparesTrimmedUpperCase)
{
    const int ab = addGoods(QStringLiteral("AB"), QStringLiteral("X1"));
    const int pl = addGoods(QStringLiteral("ŻÓŁW"), QStringLiteral("ĄĘ-ŚĆ"));
    addGoods(QStringLiteral("AB"), QStringLiteral("X2"));

    EXPECT_EQ(FindGoodsKey(QStringLiteral(" ab "), QStringLiteral("x1")), ab);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("AB"), QStringLiteral("  X1\t")), ab);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("żółw"), QStringLiteral("ąę-ść")), pl);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("AB"), QStringLiteral("X3")), -1);
    EXPECT_EQ(FindGoodsKey(QString(), QString()), -1);
}

// The look-up runs before every save: it must seek the catalogue's index,
// never read the whole catalogue.
TEST_F(GoodsData, FindGoodsIsServedByTheLookUpIndex)
{
    // SQLite's "explain query plan" is put in front of the finder's own SQL; the parameters i and
    // s still have to be bound for the statement to open, and their values do not matter.
    db::Query plan(QStringLiteral("explain query plan ") + GoodsKeyFinder::sql());
    plan.setParam(QStringLiteral("i"), QStringLiteral("T1"));
    plan.setParam(QStringLiteral("s"), QStringLiteral("S1"));
    plan.open();
    QStringList steps;
    for (; !plan.eof(); plan.next())
        steps << plan.asString(QStringLiteral("detail"));
    // A change to the finder's SQL or to the index that makes SQLite fall back to scanning TOWARY
    // fails here, and the whole plan is printed with the failure.
    EXPECT_TRUE(steps.join('\n').contains(QStringLiteral("USING INDEX qwTOWARY_Klucz"))) << steps.join('\n').toStdString();
    EXPECT_FALSE(steps.join('\n').contains(QStringLiteral("SCAN TOWARY"))) << steps.join('\n').toStdString();
}

TEST_F(GoodsData, FindGoodsTakesTheFirstInCatalogueOrder)
{
    // Stored as typed, so the catalogue's order decides between the two.
    const int lower = addGoods(QStringLiteral("ab"), QStringLiteral("x1"));
    // Both rows match "Ab"/"X1" once upper-cased, so the winner depends on how IDX_Symbol orders
    // "ab" against "AB"; the test reads that order instead of assuming it.
    const int upper = addGoods(QStringLiteral("AB"), QStringLiteral("X1"));
    db::Table t(QStringLiteral("TOWARY"));
    t.setIndexName(QStringLiteral("IDX_Symbol"));
    t.open();
    t.first();
    const int first = t.asInt(QStringLiteral("Kod_tw"));
    // The catalogue holds only these two goods, so its first row must be one of them.
    ASSERT_TRUE(first == lower || first == upper);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("Ab"), QStringLiteral("X1")), first);

    // Same index and symbol twice: the earlier row.
    const int a = addGoods(QStringLiteral("Q"), QStringLiteral("Q"));
    addGoods(QStringLiteral("Q"), QStringLiteral("Q"));
    // Lower-case arguments still find the stored "Q"; of the two identical rows, the one added
    // first is expected.
    EXPECT_EQ(FindGoodsKey(QStringLiteral("q"), QStringLiteral("q")), a);
}

// Movement numbers (Pozycja) run over all of MAGRUCH, not per goods: the g1 delivery gets 1, the
// g2 issue gets 2 and the g1 issue gets 3; g1's level goes 10 - 2.5 = 7.5.
TEST_F(GoodsData, MovementsNumberOverTheWholeTableAndChangeTheLevel)
{
    const int g1 = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int g2 = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    const int payer = addFirm(QStringLiteral("PŁATNIK"));
    const QDate d(2024, 3, 5);

    // On an empty MAGRUCH the next number is 1, and asking for it does not use it up, since the
    // delivery right after still gets 1.
    EXPECT_EQ(NextMovementPozycja(), 1);
    EXPECT_EQ(RecordDelivery(g1, d, 10, 0), 1);
    EXPECT_EQ(StockLevel(g1), 10);
    EXPECT_EQ(WriteStockMovement(g2, true, d, 4, payer), 2);   // a document's issue, no stock row yet
    EXPECT_EQ(StockLevel(g2), -4);                               // negative stock is allowed
    EXPECT_EQ(WriteStockMovement(g1, true, d, 2.5, payer), 3);
    EXPECT_DOUBLE_EQ(StockLevel(g1), 7.5);
    // One MAGSTAN row per goods; g2's row was created by its first issue.
    EXPECT_EQ(countRows(QStringLiteral("MAGSTAN")), 2);
    // The true argument of WriteStockMovement is stored as Wydanie = 1.
    EXPECT_EQ(num(QStringLiteral("select Wydanie from MAGRUCH where Pozycja = 3")), 1);
    EXPECT_EQ(num(QStringLiteral("select FirmaNo from MAGRUCH where Pozycja = 3")), payer);
    // A delivery recorded with firm 0 keeps FirmaNo 0.
    EXPECT_EQ(num(QStringLiteral("select FirmaNo from MAGRUCH where Pozycja = 1")), 0);
    // Goods with no stock row report level 0 rather than an error.
    EXPECT_EQ(StockLevel(9999), 0);
}

TEST_F(GoodsData, AMovementIsWholeOrNotAtAll)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    // A temp trigger lasts only for this connection; g already has a MAGSTAN row from its
    // delivery, so the issue has to update that row, and the raise(abort) reaches the caller as
    // db::DbError.
    db::Database::main().exec(QStringLiteral(
        "create temp trigger no_stock before update on MAGSTAN begin select raise(abort, 'blocked'); end"));
    EXPECT_THROW(WriteStockMovement(g, true, QDate(2024, 1, 2), 1, 0), db::DbError);
    // Only the delivery's movement row is left: the failed issue's row was not kept.
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH")), 1);
    EXPECT_EQ(StockLevel(g), 5);
    // The write must roll back and end its own transaction rather than leave it open for whatever
    // statement runs next.
    EXPECT_FALSE(db::Database::main().inTransaction());
}

TEST_F(GoodsData, DeliveryQuantityLimit)
{
    // 0.005 is refused and 0.01 accepted, so the smallest accepted quantity lies between them;
    // zero and negative quantities are refused.
    EXPECT_FALSE(DeliveryQtyAccepted(0.005));
    EXPECT_FALSE(DeliveryQtyAccepted(0));
    EXPECT_FALSE(DeliveryQtyAccepted(-3));
    EXPECT_TRUE(DeliveryQtyAccepted(0.01));
    EXPECT_TRUE(DeliveryQtyAccepted(12));
}

TEST_F(GoodsData, StockTakingWithAndWithoutClearingTheCard)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int other = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    RecordDelivery(other, QDate(2024, 1, 1), 1, 0);

    // Without clearing, the level is set straight to 3 (5 becomes 3), and g keeps its single
    // delivery row: stock-taking itself writes no movement.
    RecordStockTaking(g, 3, false);
    EXPECT_EQ(StockLevel(g), 3);
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH where TowarNo = %1").arg(g)), 1);

    // With clearing, only g's movement rows go; the other goods' delivery row stays.
    RecordStockTaking(g, 8, true);
    EXPECT_EQ(StockLevel(g), 8);
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH where TowarNo = %1").arg(g)), 0);
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH where TowarNo = %1").arg(other)), 1);

    // Goods without a stock row get one.
    const int fresh = addGoods(QStringLiteral("C"), QStringLiteral("C"));
    // "C" never had a delivery, so stock-taking has to insert its MAGSTAN row rather than update
    // one.
    RecordStockTaking(fresh, 2, false);
    EXPECT_EQ(StockLevel(fresh), 2);
}

TEST_F(GoodsData, PriceRowsNumberPerGoods)
{
    const int g1 = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int g2 = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    // CenaNo is numbered per goods: g1 gets 1 and 2, while g2 starts again at 1.
    EXPECT_EQ(AddPriceRow(g1, QStringLiteral("hurt"), 10), 1);
    EXPECT_EQ(AddPriceRow(g1, QStringLiteral("detal"), 12), 2);
    EXPECT_EQ(AddPriceRow(g2, QStringLiteral("hurt"), 5), 1);
    db::Query(QStringLiteral("delete from MAGCENY where TowarNo = %1 and CenaNo = 1").arg(g1)).exec();
    // After CenaNo 1 of g1 is deleted, the next number is 3, the highest remaining (2) plus one;
    // counting rows would give 2 and clash with the row still there.
    EXPECT_EQ(NextPriceNo(g1), 3);
}

TEST_F(GoodsData, DeletingGoodsTakesItsStockRowsAlong)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int keep = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    AddPriceRow(g, QStringLiteral("hurt"), 10);
    RecordDelivery(keep, QDate(2024, 1, 1), 1, 0);
    AddPriceRow(keep, QStringLiteral("hurt"), 1);

    // Removes the TOWARY row together with g's rows in MAGSTAN, MAGRUCH and MAGCENY, while "B",
    // with one row in each table, must lose none.
    DeleteGoods(g);
    EXPECT_EQ(countRows(QStringLiteral("TOWARY where Kod_tw = %1").arg(g)), 0);
    for (const char* table : {"MAGSTAN", "MAGRUCH", "MAGCENY"}) {
        // Streaming the table name labels whichever of the three tables fails.
        EXPECT_EQ(countRows(QStringLiteral("%1 where TowarNo = %2").arg(QLatin1String(table)).arg(g)), 0) << table;
        EXPECT_EQ(countRows(QStringLiteral("%1 where TowarNo = %2").arg(QLatin1String(table)).arg(keep)), 1) << table;
    }
}

// ---------------------------------------------------------------------------
// The window and its dialogs

#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "core/controls/TVLMDBGrid.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/goods/TfrmTowaryDostawa.h"
#include "documents/goods/TfrmTowaryInwent.h"
#include "platform/db/GridModel.h"
#include "platform/ui/StoredValues.h"
#include "tests/support/MessageRecorder.h"
#include "support/SetupScope.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

using Button = ui::MessageBox::Button;

// Each test gets its own stored-values file inside a temporary folder, so a sort order saved by
// one form is read back by the next form in the same test, and a setup whose defaults give VAT 8,
// unit kg and currency PLN.
class GoodsWindow : public DataFolderTest {
protected:
    void SetUp() override
    {
        // The storage file lives in store, which exists before SetUp runs and outlives it.
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        // The three VATst entries match the three items the form's VAT list is expected to hold,
        // and jm entry H1 is the "kg" expected at item 1.
        setup.emplace(QStringLiteral("[Global]\nDefaultVAT=8\nDefaultJM=kg\nDefWalutaStr=PLN\n"
                                     "[VATst]\nH0=23\nH1=8\nH2=zw\n[jm]\nH0=szt.\nH1=kg\n"));
    }
    void TearDown() override
    {
        // The setup scope ends before the storage file is unset, the reverse of the order SetUp
        // used.
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }
    // Key of the form's current goods row.
    static int kod(TTowaryForm& f) { return f.TowaryTable->asInt(QStringLiteral("Kod_tw")); }
    // Collects one field of every row as the model displays it (for example "10,00" for 10),
    // finding the column by field name.
    static QStringList column(db::GridModel* m, const char* field)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, m->columnOf(QString::fromLatin1(field)))).toString();
        return out;
    }

    // Optional, so SetUp can build it from the setup text and TearDown can end it at a chosen
    // point.
    std::optional<SetupScope> setup;
    QTemporaryDir store;
};

TEST_F(GoodsWindow, OpensWithItsPagesListsAndOrder)
{
    addGoods(QStringLiteral("B"), QStringLiteral("A-SYM"));
    addGoods(QStringLiteral("A"), QStringLiteral("Z-SYM"));
    TTowaryForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kartoteka towarów/usług"));
    ASSERT_EQ(f.tabsTowar->count(), 3);
    EXPECT_EQ(f.tabsTowar->tabText(0), QStringLiteral("&Towar"));
    EXPECT_EQ(f.tabsTowar->tabText(1), QStringLiteral("&Magazyn"));
    EXPECT_EQ(f.tabsTowar->tabText(2), QStringLiteral("&Ceny"));
    EXPECT_EQ(f.EditVAT_st->count(), 3);
    EXPECT_EQ(f.Editjm->itemText(1), QStringLiteral("kg"));
    EXPECT_EQ(f.TowaryTable->indexName(), QStringLiteral("IDX_Symbol"));
    // "A" was added second yet is current on opening, so the order comes from IDX_Symbol and not
    // from insertion.
    EXPECT_EQ(f.TowaryTable->asString(QStringLiteral("Indeks")), QStringLiteral("A"));
    EXPECT_FALSE(f.btnDrukuj->isEnabled());

    // The sort menu, kept for the next run; the search goes to the nearest row of the order.
    f.miSortSymbol->trigger();
    EXPECT_EQ(f.TowaryTable->indexName(), QStringLiteral("Symbol"));
    // "b  " is trimmed and upper-cased to "B", which falls between A-SYM and Z-SYM in symbol
    // order, so the search stops on Z-SYM, the nearest row after it.
    f.Search(QStringLiteral("b  "));
    EXPECT_EQ(f.TowaryTable->asString(QStringLiteral("Symbol")), QStringLiteral("Z-SYM"));
    // Showing and then closing the form stores the chosen order, which the next form opens with.
    f.show();
    f.close();
    TTowaryForm again;
    EXPECT_EQ(again.TowaryTable->indexName(), QStringLiteral("Symbol"));
    again.miSortIndex->trigger();
    // Back in index order, "B" matches a row exactly and lands on it.
    again.Search(QStringLiteral("B"));
    EXPECT_EQ(again.TowaryTable->asString(QStringLiteral("Indeks")), QStringLiteral("B"));
}

TEST_F(GoodsWindow, NewGoodsTakeTheDefaults)
{
    TTowaryForm f;
    // The form is shown before the symbol is typed into its edit.
    f.show();
    ASSERT_TRUE(f.InsertGoods());
    QTest::keyClicks(f.EditSymbol, QStringLiteral("sruba"));
    ASSERT_TRUE(f.PostGoods());
    db::Query q(QStringLiteral("select * from TOWARY"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // "sruba" is stored upper-cased; SWW becomes "-", jm and VAT_st come from DefaultJM and
    // DefaultVAT, the discount starts at 0 and the currency at key 1.
    EXPECT_EQ(q.asString(QStringLiteral("Symbol")), QStringLiteral("SRUBA"));
    EXPECT_EQ(q.asString(QStringLiteral("SWW")), QStringLiteral("-"));
    EXPECT_EQ(q.asString(QStringLiteral("jm")), QStringLiteral("kg"));
    EXPECT_EQ(q.asString(QStringLiteral("VAT_st")), QStringLiteral("8"));
    EXPECT_EQ(q.asDouble(QStringLiteral("Rabat")), 0.0);
    EXPECT_EQ(q.asInt(QStringLiteral("WalutaNo")), 1);   // PLN, the installed currency
    EXPECT_EQ(f.cboWaluta->currentText(), QStringLiteral("PLN"));
}

TEST_F(GoodsWindow, FindGoodsLeavesTheCurrentRowAlone)
{
    addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int b = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    const int c = addGoods(QStringLiteral("C"), QStringLiteral("C"));
    TTowaryForm f;
    ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), b));
    // Typing into the SWW edit puts the current row, b, into Edit state.
    QTest::keyClicks(f.DBEditSWW, QStringLiteral("1"));
    ASSERT_EQ(f.TowaryTable->state(), db::DataSetState::Edit);
    // FindGoods answers through a separate look-up: moving TowaryTable would post or drop the
    // pending edit, and the checks after it require b to stay current and still in Edit.
    EXPECT_EQ(f.FindGoods(QStringLiteral(" c "), QStringLiteral("c")), c);
    EXPECT_EQ(f.FindGoods(QStringLiteral("X"), QStringLiteral("c")), -1);
    EXPECT_EQ(kod(f), b);
    EXPECT_EQ(f.TowaryTable->state(), db::DataSetState::Edit);
    // Cancelling has to end the pending edit, and returns true.
    EXPECT_TRUE(f.CancelGoods());
}

TEST_F(GoodsWindow, MovementsShowSupplierPayerOrDelivery)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int payer = addFirm(QStringLiteral("PŁATNIK"));
    const int supplier = addFirm(QStringLiteral("HURTOWNIA"));
    TTowaryForm f;
    MessageRecorder boxes;
    // Yes answers every confirmation box the deliveries raise.
    boxes.answer(Button::Yes);
    {
        // Each dialog is scoped so that it closes before the next one opens.
        TfrmTowaryDostawa d(g, &f);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Dostawa towaru"));
        // With no supplier chosen, the label shows "DOSTAWA TOWARU", and the movement grid shows
        // the same text for that delivery.
        EXPECT_EQ(d.lblDostawca->text(), QStringLiteral("DOSTAWA TOWARU"));
        d.edtData->setDate(QDate(2024, 5, 1));
        d.edtIlosc->setText(QStringLiteral("10"));
        d.OkClicked();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    {
        TfrmTowaryDostawa d(g, &f);
        d.edtData->setDate(QDate(2024, 5, 2));
        d.SetSupplier(supplier, QStringLiteral("HURTOWNIA"));
        // A comma decimal is accepted: 2,5 is added to the stock.
        d.edtIlosc->setText(QStringLiteral("2,5"));
        d.OkClicked();
    }
    // The document issue does not go through a dialog; it takes the level to 10 + 2.5 - 20 = -7.5.
    f.AddStockMovement(g, true, QDate(2024, 5, 3), 20, payer);   // a document's issue: below zero

    // Refreshing makes the movement grid and the stock label read the rows written outside the
    // form's own tables.
    f.TowaryTable->refresh();
    EXPECT_EQ(column(f.RuchModel, "Firma"), (QStringList{"DOSTAWA TOWARU", "HURTOWNIA", "PŁATNIK"}));
    EXPECT_EQ(column(f.RuchModel, "Przychod"), (QStringList{"10,00", "2,50", ""}));
    EXPECT_EQ(column(f.RuchModel, "Rozchod"), (QStringList{"", "", "20,00"}));
    EXPECT_DOUBLE_EQ(f.CurrentStock(), -7.5);
    EXPECT_EQ(f.DBTextStan->text().trimmed(), QStringLiteral("-7,50"));
    // The three movements are numbered 1 to 3 over the whole table.
    EXPECT_EQ(num(QStringLiteral("select max(Pozycja) from MAGRUCH")), 3);
}

TEST_F(GoodsWindow, DeliveryQuantityCheckAndSupplierPick)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    addFirm(QStringLiteral("ODBIORCA"));
    const int supplier = addFirm(QStringLiteral("DOSTAWCA"));
    db::Query(QStringLiteral("update FIRMY set Dostawca = 'F' where Symbol = 'ODBIORCA'")).exec();
    TFirmyForm firms;
    TTowaryForm f;
    MessageRecorder boxes;
    TfrmTowaryDostawa d(g, &f);

    // The supplier comes from the customer file filtered to suppliers.
    QTimer::singleShot(0, &firms, [&] { QTest::mouseClick(firms.btnUzyj, Qt::LeftButton); });
    QTest::mouseClick(d.btnDostawca, Qt::LeftButton);
    EXPECT_EQ(firms.cboFiltr->currentText(), QStringLiteral("Dostawcy"));
    EXPECT_EQ(d.SupplierNo(), supplier);
    EXPECT_EQ(d.lblDostawca->text(), QStringLiteral("DOSTAWCA"));

    // Only the next box is answered No, so the delivery is not confirmed and nothing is written.
    boxes.answerNext(Button::No);
    d.edtIlosc->setText(QStringLiteral("1"));
    d.OkClicked();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy wprowadzić dostawę ?"));
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH")), 0);

    boxes.answer(Button::Yes);
    boxes.clear();
    d.edtIlosc->setText(QStringLiteral("0,005"));
    d.OkClicked();
    // Two boxes for one press: the confirmation comes first and the quantity refusal last, so the
    // quantity is checked only after the user has agreed.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wprowadzana ilość musi być większa od 0."));
    EXPECT_EQ(countRows(QStringLiteral("MAGRUCH")), 0);
    // The refused dialog stays open for another try.
    EXPECT_NE(d.result(), QDialog::Accepted);

    // A dot decimal is accepted as well as a comma.
    d.edtIlosc->setText(QStringLiteral("0.01"));
    d.OkClicked();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(num(QStringLiteral("select FirmaNo from MAGRUCH")), supplier);
    EXPECT_DOUBLE_EQ(StockLevel(g), 0.01);
}

TEST_F(GoodsWindow, DeliveryChecksTheQuantityTypedNotItsTwoDecimalPicture)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    TTowaryForm f;
    MessageRecorder boxes;
    boxes.answer(Button::Yes);
    const QString refused = QStringLiteral("Wprowadzana ilość musi być większa od 0.");
    struct Case {
        const char* typed;
        const char* shownWhenLeft;
        bool accepted;
        double stock;   // after the delivery
    };
    // Cases run in order against the same goods, so stock builds up: 0.01 after the third case,
    // then 0.01 + 0.015 = 0.025 after the fourth.
    const Case cases[] = {
        {"0,005", "0,01", false, 0},
        {"0.009", "0,01", false, 0},
        {"0,01", "0,01", true, 0.01},
        {"0,015", "0,02", true, 0.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmTowaryDostawa d(g, &f);
        // Selecting everything first makes the typed text replace the field's current contents.
        d.edtIlosc->selectAll();   // as the field is entered
        QTest::keyClicks(d.edtIlosc, QString::fromLatin1(c.typed));
        // Leaving the field (for the OK button) shows the number with two decimals.
        QFocusEvent left(QEvent::FocusOut, Qt::MouseFocusReason);
        // sendEvent delivers the focus loss at once, so the reformatted text can be read on the
        // next line.
        QApplication::sendEvent(d.edtIlosc, &left);
        EXPECT_EQ(d.edtIlosc->text(), QString::fromLatin1(c.shownWhenLeft));
        boxes.clear();
        d.OkClicked();
        // 0,005 and 0.009 are both shown as 0,01 yet refused, and 0,015 shown as 0,02 adds 0.015:
        // the check and the booking use the typed value.
        EXPECT_EQ(boxes.texts().contains(refused), !c.accepted);
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        EXPECT_NEAR(StockLevel(g), c.stock, 1e-9);
    }
}

TEST_F(GoodsWindow, StockTakingWithAndWithoutTheCard)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    TTowaryForm f;
    MessageRecorder boxes;
    {
        // The dialog is given the form's current stock, which it shows as the starting value.
        TfrmTowaryInwent d(g, f.CurrentStock(), &f);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Korekta stanu magazynowego"));
        EXPECT_DOUBLE_EQ(d.edtStan->Value(), 5);
        d.edtStan->setText(QStringLiteral("3"));
        // Cancel on the confirmation leaves the level at 5, and the same dialog can be confirmed
        // again.
        boxes.answerNext(Button::Cancel);
        d.OkClicked();
        EXPECT_EQ(boxes.last().text, QStringLiteral("Czy zmienić stan karty magazynowej ?"));
        EXPECT_EQ(StockLevel(g), 5);
        boxes.answerNext(Button::Yes);
        d.OkClicked();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(StockLevel(g), 3);
        // The delivery's movement row is still there, since the card was not cleared.
        EXPECT_EQ(countRows(QStringLiteral("MAGRUCH")), 1);
    }
    {
        TfrmTowaryInwent d(g, f.CurrentStock(), &f);
        // With chkUsun checked, the question gains a second line after "\r" and g's movement
        // history is deleted along with the new level.
        d.chkUsun->setChecked(true);
        d.edtStan->setText(QStringLiteral("7"));
        boxes.answerNext(Button::Yes);
        d.OkClicked();
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Czy zmienić stan karty magazynowej ?\r(usuwając historię dostaw)"));
        EXPECT_EQ(StockLevel(g), 7);
        EXPECT_EQ(countRows(QStringLiteral("MAGRUCH")), 0);
    }
}

TEST_F(GoodsWindow, PriceRowsAreNumberedPerGoods)
{
    const int g1 = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int g2 = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    TTowaryForm f;
    MessageRecorder boxes;
    // AddPrice opens a new MAGCENY row; Return in the name edit posts it, which must leave the
    // price table back in Browse.
    auto addPrice = [&](const QString& name, const QString& price) {
        ASSERT_TRUE(f.AddPrice());
        QTest::keyClicks(f.DBEditCenaNazwa, name);
        f.DBEditCenaCena->setText(price);
        QTest::keyClick(f.DBEditCenaNazwa, Qt::Key_Return);
        EXPECT_EQ(f.datblMAGCENY->state(), db::DataSetState::Browse);
    };
    ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), g1));
    addPrice(QStringLiteral("hurt"), QStringLiteral("10,50"));
    addPrice(QStringLiteral("detal"), QStringLiteral("12"));
    ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), g2));
    addPrice(QStringLiteral("hurt"), QStringLiteral("3"));
    // g2's first price gets CenaNo 1 even though g1 already holds 1 and 2.
    EXPECT_EQ(num(QStringLiteral("select CenaNo from MAGCENY where TowarNo = %1").arg(g2)), 1);
    ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), g1));
    // Once g1 is current again, the price grid holds only g1's rows, in CenaNo order.
    EXPECT_EQ(column(f.CenyModel, "CenaNo"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(f.CenyModel, "Nazwa"), (QStringList{"hurt", "detal"}));
    // "10,50" is stored as 10.5.
    EXPECT_EQ(num(QStringLiteral("select Cena from MAGCENY where TowarNo = %1 and CenaNo = 1").arg(g1)), 10.5);
    // Posting prices must not leave a transaction open.
    EXPECT_FALSE(db::Database::main().inTransaction());

    // "&Korekta" edits the current price; "&Usuń" asks first.
    f.datblMAGCENY->first();
    // Korekta edits the first price row in place, 10.5 becoming 11, without adding a row.
    ASSERT_TRUE(f.CorrectPrice());
    f.DBEditCenaCena->setText(QStringLiteral("11"));
    ASSERT_TRUE(f.PostPrice());
    EXPECT_EQ(num(QStringLiteral("select Cena from MAGCENY where TowarNo = %1 and CenaNo = 1").arg(g1)), 11);
    boxes.answerNext(Button::No);
    // A No answer keeps the price and makes DeletePrice return false; Yes removes it, leaving g1
    // one row.
    EXPECT_FALSE(f.DeletePrice());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy usunąć cenę z listy ?"));
    boxes.answerNext(Button::Yes);
    EXPECT_TRUE(f.DeletePrice());
    EXPECT_EQ(countRows(QStringLiteral("MAGCENY where TowarNo = %1").arg(g1)), 1);
}

TEST_F(GoodsWindow, DeletingGoodsAsksAndTakesTheStockRows)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    addGoods(QStringLiteral("B"), QStringLiteral("B"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    AddPriceRow(g, QStringLiteral("hurt"), 1);
    TTowaryForm f;
    MessageRecorder boxes;
    // The form opens on "A", which is g.
    ASSERT_EQ(kod(f), g);
    boxes.answerNext(Button::No);
    // A No answer deletes nothing and returns false.
    EXPECT_FALSE(f.DeleteGoods());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy usunąć ten rekord ?"));
    EXPECT_EQ(countRows(QStringLiteral("TOWARY")), 2);
    boxes.answerNext(Button::Yes);
    EXPECT_TRUE(f.DeleteGoods());
    EXPECT_EQ(countRows(QStringLiteral("TOWARY")), 1);
    // With Yes, every stock, movement and price row of g goes as well, and the form moves on to
    // "B".
    EXPECT_EQ(countRows(QStringLiteral("MAGSTAN")) + countRows(QStringLiteral("MAGRUCH")) + countRows(QStringLiteral("MAGCENY")), 0);
    EXPECT_EQ(f.TowaryTable->asString(QStringLiteral("Indeks")), QStringLiteral("B"));
}

TEST_F(GoodsWindow, EveryChangeNeedsTheRightMOTO)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    TMainForm main;
    // "/MOKO/" does not contain MOTO, so each of the four calls and both button clicks refuses
    // with one box, six boxes in all.
    main.Rights = QStringLiteral("/MOKO/");
    {
        TTowaryForm f;
        MessageRecorder boxes;
        EXPECT_FALSE(f.InsertGoods());
        EXPECT_FALSE(f.EditGoods());
        EXPECT_FALSE(f.DeleteGoods());
        EXPECT_FALSE(f.AddPrice());
        QTest::mouseClick(f.btnDostawa, Qt::LeftButton);
        QTest::mouseClick(f.btnInwentaryzacja, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 6);
        for (const auto& box : boxes.boxes())
            EXPECT_TRUE(box.text.contains(QStringLiteral("Modyfikacja kartoteki towarów")));
        EXPECT_EQ(countRows(QStringLiteral("TOWARY")), 1);
        EXPECT_EQ(countRows(QStringLiteral("MAGCENY")), 0);
        // A document's stock issue needs no MOTO.
        f.AddStockMovement(g, true, QDate(2024, 1, 1), 1, 0);
        EXPECT_EQ(StockLevel(g), -1);
    }
}

TEST_F(GoodsWindow, PickHandsTheGoodsToTheLineEditor)
{
    addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int b = addGoods(QStringLiteral("B"), QStringLiteral("ŚRUBA"));
    db::Query(QStringLiteral("update TOWARY set Cena = 2.5, Rabat = 3, WalutaNo = 1, Nazwa = 'Śruba\nM8' "
                             "where Kod_tw = %1").arg(b)).exec();
    TTowaryForm f;
    // Creating the form sets the TowaryForm pointer that PickGoods works through.
    ASSERT_EQ(TowaryForm, &f);

    // Runs inside the modal pick loop: in pick mode btnUzyj is visible and btnZamknij hidden; b is
    // made current and used.
    QTimer::singleShot(0, &f, [&] {
        EXPECT_TRUE(f.btnUzyj->isVisible());
        EXPECT_FALSE(f.btnZamknij->isVisible());
        ASSERT_TRUE(f.TowaryTable->locate(QStringLiteral("Kod_tw"), b));
        QTest::mouseClick(f.btnUzyj, Qt::LeftButton);
    });
    PickedGoods goods;
    // The picked row is copied out, the multi-line name kept as is and the currency given by its
    // name (PLN for key 1).
    ASSERT_TRUE(TTowaryForm::PickGoods(goods));
    EXPECT_EQ(goods.KodTw, b);
    EXPECT_EQ(goods.Symbol, QStringLiteral("ŚRUBA"));
    EXPECT_EQ(goods.Nazwa, QStringLiteral("Śruba\nM8"));
    EXPECT_EQ(goods.Cena, 2.5);
    EXPECT_EQ(goods.Rabat, 3);
    EXPECT_EQ(goods.Waluta, QStringLiteral("PLN"));
    // After the pick the form is back in normal mode, with btnZamknij no longer hidden.
    EXPECT_FALSE(f.btnUzyj->isVisible());
    EXPECT_FALSE(f.btnZamknij->isHidden());

    QTimer::singleShot(0, &f, [&] { QTest::mouseClick(f.btnAnuluj, Qt::LeftButton); });
    // btnAnuluj ends the pick with mrCancel.
    EXPECT_EQ(f.Pick(), TTowaryForm::mrCancel);
    QTimer::singleShot(0, &f, [&] {
        // The click selects the first grid row and the double click picks it, ending Pick with
        // mrUse.
        const QPoint at = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, 0)).center();
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
        if (f.isVisible())
            f.done(TTowaryForm::mrCancel);   // no pick happened: end the test instead of waiting
    });
    EXPECT_EQ(f.Pick(), TTowaryForm::mrUse);
}

TEST_F(GoodsWindow, ReopensItsTablesAfterTheDatabaseIsReopened)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    RecordDelivery(g, QDate(2024, 1, 1), 4, 0);
    TTowaryForm f;
    // After the database is reopened, the form's tables must be open again and its grid and stock
    // label must show data again: one movement and a level of 4,00.
    db::Database::main().reopen();
    for (db::Table* t : {f.TowaryTable, f.datblMAGRUCH, f.datblMAGSTAN, f.datblMAGCENY, f.datblFIRMY})
        EXPECT_TRUE(t->isOpen()) << t->objectName().toStdString();
    EXPECT_EQ(f.RuchModel->rowCount(), 1);
    EXPECT_EQ(f.DBTextStan->text().trimmed(), QStringLiteral("4,00"));
}

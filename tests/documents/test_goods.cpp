// The goods catalogue: finding goods, stock movements and levels, deliveries,
// stock-taking, price rows, deleting goods, and the window with its dialogs.
#include "documents/Goods.h"

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace {

// Inserts a goods row with only index and symbol varying and a fixed unit and VAT rate, and
// returns the new row's key as reported by the query.
int addGoods(const QString& indeks, const QString& symbol)
{
    db::Query q;
    q.setSql(QStringLiteral("insert into TOWARY (Indeks, Symbol, jm, VAT_st) values (:i, :s, 'szt.', '23')"));
    q.setParam(QStringLiteral("i"), indeks);
    q.setParam(QStringLiteral("s"), symbol);
    q.exec();
    return int(q.lastInsertId());
}

int addFirm(const QString& symbol)
{
    db::Query q;
    q.setSql(QStringLiteral("insert into FIRMY (Symbol, Aktywny, Odbiorca, Dostawca) values (:s, 'T', 'T', 'T')"));
    q.setParam(QStringLiteral("s"), symbol);
    q.exec();
    return int(q.lastInsertId());
}

// Reads the first column of the first row as a double; a query with no rows gives -999, so a
// missing row is never mistaken for a stored 0.
double num(const QString& sql)
{
    db::Query q(sql);
    q.open();
    return q.isEmpty() ? -999 : q.value(0).toDouble();
}

// The caller passes the table with any where clause, for example "MAGRUCH where TowarNo = 3",
// which becomes "select count(*) from MAGRUCH where TowarNo = 3".
int count(const QString& sql) { return int(num(QStringLiteral("select count(*) from ") + sql)); }

} // namespace

class GoodsData : public DataFolderTest {};

TEST_F(GoodsData, FindGoodsComparesTrimmedUpperCase)
{
    const int ab = addGoods(QStringLiteral("AB"), QStringLiteral("X1"));
    const int pl = addGoods(QStringLiteral("ŻÓŁW"), QStringLiteral("ĄĘ-ŚĆ"));
    // Same index as the first row but another symbol, so a hit on "AB"/"X1" shows that both index
    // and symbol must match.
    addGoods(QStringLiteral("AB"), QStringLiteral("X2"));

    EXPECT_EQ(FindGoodsKey(QStringLiteral(" ab "), QStringLiteral("x1")), ab);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("AB"), QStringLiteral("  X1\t")), ab);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("żółw"), QStringLiteral("ąę-ść")), pl);
    // A known index with an unknown symbol, and two empty strings, both give -1.
    EXPECT_EQ(FindGoodsKey(QStringLiteral("AB"), QStringLiteral("X3")), -1);
    EXPECT_EQ(FindGoodsKey(QString(), QString()), -1);
}

TEST_F(GoodsData, FindGoodsTakesTheFirstInCatalogueOrder)
{
    // Stored as typed, so the catalogue's order decides between the two.
    const int lower = addGoods(QStringLiteral("ab"), QStringLiteral("x1"));
    const int upper = addGoods(QStringLiteral("AB"), QStringLiteral("X1"));
    // Which of the two differently cased rows comes first in IDX_Symbol order is read from the
    // table, not assumed; FindGoodsKey only has to agree with it.
    db::Table t(QStringLiteral("TOWARY"));
    t.setIndexName(QStringLiteral("IDX_Symbol"));
    t.open();
    t.first();
    const int first = t.asInt(QStringLiteral("Kod_tw"));
    ASSERT_TRUE(first == lower || first == upper);
    EXPECT_EQ(FindGoodsKey(QStringLiteral("Ab"), QStringLiteral("X1")), first);

    // Same index and symbol twice: the earlier row.
    const int a = addGoods(QStringLiteral("Q"), QStringLiteral("Q"));
    addGoods(QStringLiteral("Q"), QStringLiteral("Q"));
    EXPECT_EQ(FindGoodsKey(QStringLiteral("q"), QStringLiteral("q")), a);
}

TEST_F(GoodsData, MovementsNumberOverTheWholeTableAndChangeTheLevel)
{
    const int g1 = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int g2 = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    const int payer = addFirm(QStringLiteral("PŁATNIK"));
    const QDate d(2024, 3, 5);

    // Positions are numbered across all of MAGRUCH, not per goods: 1 for the delivery of g1, 2 for
    // the issue of g2, 3 for the issue of g1.
    EXPECT_EQ(NextMovementPozycja(), 1);
    EXPECT_EQ(RecordDelivery(g1, d, 10, 0), 1);
    EXPECT_EQ(StockLevel(g1), 10);
    EXPECT_EQ(WriteStockMovement(g2, true, d, 4, payer), 2);   // a document's issue, no stock row yet
    EXPECT_EQ(StockLevel(g2), -4);                               // negative stock is allowed
    // The level moves by the quantity, fractions included: 10 - 2.5 = 7.5.
    EXPECT_EQ(WriteStockMovement(g1, true, d, 2.5, payer), 3);
    EXPECT_DOUBLE_EQ(StockLevel(g1), 7.5);
    // The issue of g2 created its MAGSTAN row, so each of the two goods now has one.
    EXPECT_EQ(count(QStringLiteral("MAGSTAN")), 2);
    EXPECT_EQ(num(QStringLiteral("select Wydanie from MAGRUCH where Pozycja = 3")), 1);
    EXPECT_EQ(num(QStringLiteral("select FirmaNo from MAGRUCH where Pozycja = 3")), payer);
    // A delivery recorded with firm 0 stores FirmaNo 0.
    EXPECT_EQ(num(QStringLiteral("select FirmaNo from MAGRUCH where Pozycja = 1")), 0);
    // Goods with no stock row read as level 0.
    EXPECT_EQ(StockLevel(9999), 0);
}

TEST_F(GoodsData, AMovementIsWholeOrNotAtAll)
{
    const int g = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    RecordDelivery(g, QDate(2024, 1, 1), 5, 0);
    // The temporary trigger aborts every MAGSTAN update, so the movement cannot complete; its
    // movement row must be rolled back with it and no transaction left open.
    db::Database::main().exec(QStringLiteral(
        "create temp trigger no_stock before update on MAGSTAN begin select raise(abort, 'blocked'); end"));
    EXPECT_THROW(WriteStockMovement(g, true, QDate(2024, 1, 2), 1, 0), db::DbError);
    EXPECT_EQ(count(QStringLiteral("MAGRUCH")), 1);
    EXPECT_EQ(StockLevel(g), 5);
    EXPECT_FALSE(db::Database::main().inTransaction());
}

TEST_F(GoodsData, DeliveryQuantityLimit)
{
    // The smallest accepted quantity is 0.01; 0.005, zero and negative amounts are refused.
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

    // Without clearing, the level becomes the counted 3 and the earlier delivery stays on the
    // card.
    RecordStockTaking(g, 3, false);
    EXPECT_EQ(StockLevel(g), 3);
    EXPECT_EQ(count(QStringLiteral("MAGRUCH where TowarNo = %1").arg(g)), 1);

    // With clearing, only this goods' movements are deleted; the other goods keeps its delivery.
    RecordStockTaking(g, 8, true);
    EXPECT_EQ(StockLevel(g), 8);
    EXPECT_EQ(count(QStringLiteral("MAGRUCH where TowarNo = %1").arg(g)), 0);
    EXPECT_EQ(count(QStringLiteral("MAGRUCH where TowarNo = %1").arg(other)), 1);

    // Goods without a stock row get one.
    const int fresh = addGoods(QStringLiteral("C"), QStringLiteral("C"));
    RecordStockTaking(fresh, 2, false);
    EXPECT_EQ(StockLevel(fresh), 2);
}

TEST_F(GoodsData, PriceRowsNumberPerGoods)
{
    const int g1 = addGoods(QStringLiteral("A"), QStringLiteral("A"));
    const int g2 = addGoods(QStringLiteral("B"), QStringLiteral("B"));
    EXPECT_EQ(AddPriceRow(g1, QStringLiteral("hurt"), 10), 1);
    EXPECT_EQ(AddPriceRow(g1, QStringLiteral("detal"), 12), 2);
    // Numbering starts again at 1 for each goods.
    EXPECT_EQ(AddPriceRow(g2, QStringLiteral("hurt"), 5), 1);
    // After deleting row 1 of g1 only row 2 is left; the next number is 3, one past the highest,
    // not the row count plus one, which would give 2.
    db::Query(QStringLiteral("delete from MAGCENY where TowarNo = %1 and CenaNo = 1").arg(g1)).exec();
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

    DeleteGoods(g);
    EXPECT_EQ(count(QStringLiteral("TOWARY where Kod_tw = %1").arg(g)), 0);
    // Each table is checked for both goods, and a failure is labelled with the table's name.
    for (const char* table : {"MAGSTAN", "MAGRUCH", "MAGCENY"}) {
        EXPECT_EQ(count(QStringLiteral("%1 where TowarNo = %2").arg(QLatin1String(table)).arg(g)), 0) << table;
        EXPECT_EQ(count(QStringLiteral("%1 where TowarNo = %2").arg(QLatin1String(table)).arg(keep)), 1) << table;
    }
}

/*
 * Implements the goods catalogue's data routines on the main database through prepared
 * db::Statement objects. The stock level lives in MAGSTAN, movements in MAGRUCH and prices in
 * MAGCENY, each keyed by the goods number. Movement and price numbers are the current maximum plus
 * one, taken inside the same transaction as the insert that uses them. Level changes go through
 * updateOrInsertLevel, which inserts the stock row when the update touches none.
 */
#include "documents/goods/Goods.h"
#include "documents/goods/StockAndPrices.h"

#include "core/DbUtil.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Statement.h"

// The smallest quantity a delivery accepts.
inline constexpr double kMinDeliveryQty = 0.01;

namespace {

db::Database& mainDb() { return db::Database::main(); }

// Trimmed as the catalogue compares: blanks, tabs and line ends at both ends.
const char* const kTrimSet = " \t\n\r";

// Changes the goods' stock row by updateSql (value bound first, the goods
// second); without a stock row, one is inserted holding value.
void updateOrInsertLevel(int towarNo, const QString& updateSql, double value)
{
    // Parameters are bound by position, so the update text must name the value before the goods,
    // as both callers do.
    db::Statement upd(mainDb(), updateSql);
    upd.bind(1, value);
    upd.bind(2, towarNo);
    // exec returns the number of changed rows; zero means the goods has no stock row yet.
    if (upd.exec() > 0)
        return;
    db::Statement ins(mainDb(), QStringLiteral("insert into MAGSTAN (TowarNo, Stan) values (:t, :s)"));
    ins.bind(1, towarNo);
    ins.bind(2, value);
    ins.exec();
}

void addToLevel(int towarNo, double delta)
{
    // coalesce counts a NULL level as 0. Example: Stan NULL plus delta 5 gives 5; with no row at
    // all, an issue of 3 inserts a row holding -3.
    updateOrInsertLevel(towarNo, QStringLiteral("update MAGSTAN set Stan = coalesce(Stan, 0) + :d where TowarNo = :t"),
                        delta);
}

void setLevel(int towarNo, double level)
{
    updateOrInsertLevel(towarNo, QStringLiteral("update MAGSTAN set Stan = :s where TowarNo = :t"), level);
}

} // namespace

// The catalogue's look-up index holds the trimmed index and symbol without
// case; the query spells them as the index does so that it is used.
QString GoodsKeyFinder::sql()
{
    // The order by makes the result deterministic when several goods match: the lowest index, then
    // symbol, then Kod_tw.
    return QStringLiteral("select Kod_tw from TOWARY where %1 = :i collate PLNOCASE and %2 = :s collate PLNOCASE "
                          "order by Indeks collate PL, Symbol collate PL, Kod_tw limit 1")
        .arg(db::trimmedExpression(QStringLiteral("Indeks")), db::trimmedExpression(QStringLiteral("Symbol")));
}

GoodsKeyFinder::GoodsKeyFinder() : st_(std::make_unique<db::Statement>(mainDb(), sql())) {}

GoodsKeyFinder::~GoodsKeyFinder() = default;

int GoodsKeyFinder::find(const QString& indeks, const QString& symbol)
{
    // reset lets the one prepared statement be bound again for each line; QString::trimmed strips
    // the inputs just as the SQL side is trimmed.
    st_->reset();
    st_->bind(1, indeks.trimmed());
    st_->bind(2, symbol.trimmed());
    return st_->step() ? st_->column(0).toInt() : -1;
}

int FindGoodsKey(const QString& indeks, const QString& symbol)
{
    // Prepares a fresh statement for every call; GoodsKeyFinder keeps one for repeated look-ups.
    return GoodsKeyFinder().find(indeks, symbol);
}

double StockLevel(int towarNo)
{
    db::Statement st(mainDb(), QStringLiteral("select Stan from MAGSTAN where TowarNo = :t"));
    st.bind(1, towarNo);
    // No stock row gives 0, and so does a NULL Stan, since a null QVariant converts to 0.
    return st.step() ? st.column(0).toDouble() : 0.0;
}

int NextMovementPozycja()
{
    return NextId(mainDb(), QStringLiteral("MAGRUCH"), QStringLiteral("Pozycja"));
}

int WriteStockMovement(int towarNo, bool issue, const QDate& date, double qty, int firmaNo)
{
    db::Transaction tr;
    // The number is taken inside the transaction, so the insert that uses it and the level change
    // are committed together.
    const int pozycja = NextMovementPozycja();
    db::Statement ins(mainDb(),
                      QStringLiteral("insert into MAGRUCH (TowarNo, Data, Pozycja, Wydanie, Ilosc, FirmaNo) "
                                     "values (:t, :d, :p, :w, :q, :f)"));
    ins.bind(1, towarNo);
    ins.bind(2, date);
    ins.bind(3, pozycja);
    ins.bind(4, issue);
    ins.bind(5, qty);
    ins.bind(6, firmaNo);
    ins.exec();
    // An issue subtracts: level 5 with an issue of 2 becomes 3, and a receipt of 2 makes it 7.
    addToLevel(towarNo, issue ? -qty : qty);
    tr.commit();
    return pozycja;
}

bool DeliveryQtyAccepted(double qty)
{
    return !(qty < kMinDeliveryQty);
}

int RecordDelivery(int towarNo, const QDate& date, double qty, int supplierNo)
{
    return WriteStockMovement(towarNo, false, date, qty, supplierNo);
}

void RecordStockTaking(int towarNo, double level, bool clearCard)
{
    db::Transaction tr;
    // The movements are deleted before the level is set; no movement records the new level.
    if (clearCard)
        DeleteByKey(db::Database::mainName(), QStringLiteral("MAGRUCH"), QStringLiteral("TowarNo"), towarNo);
    setLevel(towarNo, level);
    tr.commit();
}

int NextPriceNo(int towarNo)
{
    db::Statement st(mainDb(),
                     QStringLiteral("select max(CenaNo) as Max_cena from MAGCENY where TowarNo = :TowarNo"));
    st.bind(1, towarNo);
    // With no prices, max returns NULL, which reads as 0, so the first price is numbered 1. Prices
    // 1, 2 and 4 give 5, because gaps are not reused.
    return (st.step() ? st.column(0).toInt() : 0) + 1;
}

int AddPriceRow(int towarNo, const QString& nazwa, double cena)
{
    db::Transaction tr;
    const int no = NextPriceNo(towarNo);
    db::Statement ins(mainDb(),
                      QStringLiteral("insert into MAGCENY (TowarNo, CenaNo, Nazwa, Cena) values (:t, :n, :nazwa, :c)"));
    ins.bind(1, towarNo);
    ins.bind(2, no);
    // The name is cut to its first 40 characters before it is stored.
    ins.bind(3, nazwa.left(40));
    ins.bind(4, cena);
    ins.exec();
    tr.commit();
    return no;
}

void DeleteGoods(int kodTw)
{
    const QString dbName = db::Database::mainName();
    db::Transaction tr;
    // The stock level, movements and prices are removed before the TOWARY row, all in one
    // transaction.
    DeleteByKey(dbName, QStringLiteral("MAGSTAN"), QStringLiteral("TowarNo"), kodTw);
    DeleteByKey(dbName, QStringLiteral("MAGRUCH"), QStringLiteral("TowarNo"), kodTw);
    DeleteByKey(dbName, QStringLiteral("MAGCENY"), QStringLiteral("TowarNo"), kodTw);
    DeleteByKey(dbName, QStringLiteral("TOWARY"), QStringLiteral("Kod_tw"), kodTw);
    tr.commit();
}

#pragma once
// The goods catalogue's writes and look-ups that need no window: finding goods
// by index and symbol, stock movements and levels, deliveries, stock-taking,
// price rows and deleting goods with their stock rows. Every routine that
// writes more than one row runs in one transaction (a nested one when the
// caller already has one open).
#include <QDate>
#include <QString>

#include <memory>

namespace db { class Statement; }

// Text of a movement that names no customer.
inline const char* const kDostawaTowaru = "DOSTAWA TOWARU";

// Kod_tw of the first goods, in the catalogue's default order (index, symbol),
// whose index and symbol equal the given ones, each trimmed, without regard to case
// (Polish letters included); -1 when none.
int FindGoodsKey(const QString& indeks, const QString& symbol);

// The same look-up for many lines, on one prepared statement.
class GoodsKeyFinder
{
public:
    GoodsKeyFinder();
    ~GoodsKeyFinder();
    int find(const QString& indeks, const QString& symbol);
    static QString sql();

private:
    std::unique_ptr<db::Statement> st_;
};

// The stock level of the goods; 0 when it has no stock row.
double StockLevel(int towarNo);
// The next movement number: the largest Pozycja of all movements plus one.
int NextMovementPozycja();
// Writes one movement (an issue takes the quantity off the level, a receipt
// adds it) and changes the level, making the stock row when missing. One
// transaction; returns the movement's Pozycja.
int WriteStockMovement(int towarNo, bool issue, const QDate& date, double qty, int firmaNo);

// The smallest quantity a delivery accepts.
inline constexpr double kMinDeliveryQty = 0.01;
bool DeliveryQtyAccepted(double qty);
// A delivery: a receipt from the supplier (0 = none) added to the level.
int RecordDelivery(int towarNo, const QDate& date, double qty, int supplierNo);
// Stock-taking: sets the level (making the stock row when missing); with
// clearCard the goods' movements are deleted first. No movement is written.
void RecordStockTaking(int towarNo, double level, bool clearCard);

// Price rows (MAGCENY): the next CenaNo of the goods (its largest plus one).
int NextPriceNo(int towarNo);
// Adds a price row numbered by NextPriceNo; returns its CenaNo.
int AddPriceRow(int towarNo, const QString& nazwa, double cena);

// Deletes the goods with its stock level, movements and prices. One transaction.
void DeleteGoods(int kodTw);

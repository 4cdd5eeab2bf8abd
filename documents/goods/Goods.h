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

// Writes one movement (an issue takes the quantity off the level, a receipt
// adds it) and changes the level, making the stock row when missing. One
// transaction; returns the movement's Pozycja.
int WriteStockMovement(int towarNo, bool issue, const QDate& date, double qty, int firmaNo);

// Deletes the goods with its stock level, movements and prices. One transaction.
void DeleteGoods(int kodTw);

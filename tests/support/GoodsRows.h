#pragma once
// Goods rows written straight into the main connection's data file, for
// tests that need goods to work on.
#include "platform/db/Query.h"

#include <QString>

// A goods row with the given index and symbol (unit "szt.", rate "23"); returns its Kod_tw.
inline int addGoods(const QString& indeks, const QString& symbol)
{
    db::Query q;
    q.setSql(QStringLiteral("insert into TOWARY (Indeks, Symbol, jm, VAT_st) values (:i, :s, 'szt.', '23')"));
    q.setParam(QStringLiteral("i"), indeks);
    q.setParam(QStringLiteral("s"), symbol);
    q.exec();
    return int(q.lastInsertId());
}

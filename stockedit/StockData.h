#pragma once
// Stockwyn's data: its own connection to the data folder and the three
// tables it edits (goods, their movements and their level), with the
// movements and the level following the current goods. No window here, so
// tests call it directly.
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QString>

class StockData {
public:
    StockData();
    ~StockData();
    StockData(const StockData&) = delete;
    StockData& operator=(const StockData&) = delete;

private:
    db::Database db_;   // first: the tables are made on it

public:
    db::Database& database() { return db_; }
    db::Table TTowary;   // TOWARY in the order "Symbol"
    db::Table Table2;    // MAGRUCH of the current goods
    db::Table Table6;    // MAGSTAN of the current goods

    // Opens the data file of the folder (never creating it) and the three
    // tables in the order goods, movements, level. Whatever fails on the way
    // is closed again and the error (db::DbError) passes to the caller.
    void connect(const QString& folder);
    // Closes the tables and the connection itself, so that the main program
    // can have the data file alone.
    void disconnect();
    bool isConnected() const { return TTowary.isOpen(); }

    // --- goods --------------------------------------------------------------------
    // The goods orders a column click switches between.
    static QString orderOfColumn(const QString& field);   // "Indeks" -> "IDX_Symbol", else "Symbol"
    void setGoodsOrder(const QString& indexName);
    // Moves to the first goods (in the current order) whose first order field
    // starts with the text, without regard to case; false when none does.
    bool searchGoods(const QString& text);
    void insertGoods();
    // Writes a goods row in insert; nothing to do otherwise.
    void postGoods();
    // Deletes the current goods with its level, movements and prices, in one transaction.
    void deleteGoods();
    // Kod_tw of the current posted goods, -1 when none.
    int currentGoodsKey() const;

    // --- movements and level --------------------------------------------------------
    // The goods must be posted before it gets movements or a level.
    void insertMovement();
    // A new movement is numbered (Pozycja = the largest over all movements
    // plus one) inside the transaction that writes it, as the main program
    // numbers them. On failure the row stays in edit and nothing is written.
    void postMovement();
    void deleteMovement();
    // Reads goods, movements and level again: what the main program wrote meanwhile shows.
    void refresh();
    // Starts editing the level, or a new level row when the goods has none.
    void editLevel();
    void postLevel();
    // Posts whatever movement or level is in edit; throws when one cannot be written.
    void postDetails();

private:
    // Narrows movements and level to the current goods (none while the goods is new).
    void followGoods();
    void requireGoods() const;

    int detailKey_ = 0;
};

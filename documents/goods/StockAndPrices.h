#pragma once
// Used only inside documents/goods/.
// The stock level and movement numbers, deliveries and stock-taking, and the
// price rows of the goods catalogue's windows.
#include <QDate>
#include <QString>

// Text of a movement that names no customer.
inline const char* const kDostawaTowaru = "DOSTAWA TOWARU";

// The stock level of the goods; 0 when it has no stock row.
double StockLevel(int towarNo);
// The next movement number: the largest Pozycja of all movements plus one.
int NextMovementPozycja();

// True when a delivery takes the quantity: not below kMinDeliveryQty.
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

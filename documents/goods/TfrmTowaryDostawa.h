#pragma once
// "Dostawa towaru": a delivery of the current goods, optionally from a
// supplier picked in the customer file; written as a receipt with its stock
// level change in one transaction.
#include "documents/goods/StockDialog.h"

#include <QDate>

class TDateEdit;
class QLabel;
class QToolButton;
class TNumEditAlign;

class TfrmTowaryDostawa : public TStockDialog
{
    Q_OBJECT
public:
    TfrmTowaryDostawa(int towarNo, QWidget* parent = nullptr);

    TNumEditAlign* edtIlosc = nullptr;    // "Ilość wprowadzanych produktów:"
    TDateEdit* edtData = nullptr;         // "Data dostawy:"
    QLabel* lblDostawca = nullptr;        // the supplier's symbol, or "DOSTAWA TOWARU"
    QToolButton* btnDostawca = nullptr;   // picks the supplier in the customer file

    int SupplierNo() const { return m_supplierNo; }
    void SetSupplier(int kodFi, const QString& symbol);
    // The quantity as typed (also before the edit is left).
    double Quantity() const;

    void PickSupplier();
    // "&OK": asks, checks the quantity, writes the delivery and closes.
    void OkClicked() override;

private:
    int m_supplierNo = 0;
};

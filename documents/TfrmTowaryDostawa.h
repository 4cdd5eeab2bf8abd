#pragma once
// "Dostawa towaru": a delivery of the current goods, optionally from a
// supplier picked in the customer file; written as a receipt with its stock
// level change in one transaction.
#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class TNumEditAlign;

class TfrmTowaryDostawa : public QDialog
{
    Q_OBJECT
public:
    TfrmTowaryDostawa(int towarNo, QWidget* parent = nullptr);

    TNumEditAlign* edtIlosc = nullptr;    // "Ilość wprowadzanych produktów:"
    QDateEdit* edtData = nullptr;         // "Data dostawy:"
    QLabel* lblDostawca = nullptr;        // the supplier's symbol, or "DOSTAWA TOWARU"
    QToolButton* btnDostawca = nullptr;   // picks the supplier in the customer file
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    int TowarNo() const { return m_towarNo; }
    int SupplierNo() const { return m_supplierNo; }
    void SetSupplier(int kodFi, const QString& symbol);
    // The quantity as typed (also before the edit is left).
    double Quantity() const;

    void PickSupplier();
    // "&OK": asks, checks the quantity, writes the delivery and closes.
    void OkClicked();

private:
    int m_towarNo;
    int m_supplierNo = 0;
};

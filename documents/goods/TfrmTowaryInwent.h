#pragma once
// "Korekta stanu magazynowego": sets the stock level of the current goods,
// optionally deleting its stock card first; one transaction, no movement.
#include "documents/goods/StockDialog.h"

class QCheckBox;
class TNumEditAlign;

class TfrmTowaryInwent : public TStockDialog
{
    Q_OBJECT
public:
    TfrmTowaryInwent(int towarNo, double currentLevel, QWidget* parent = nullptr);

    TNumEditAlign* edtStan = nullptr;     // "Stan magazynowy:"
    QCheckBox* chkUsun = nullptr;         // "Usuń zapisy z karty magazynowej"

    double Level() const;
    // The question "&OK" asks.
    QString Question() const;
    // "&OK": asks, then sets the level and closes.
    void OkClicked() override;
};

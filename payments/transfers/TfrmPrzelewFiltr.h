#pragma once
// The transfer list's filter: the creditor's code range and symbol mask,
// signed or realised forms, and the issue, signing and realisation dates.
// Its values are kept between runs under "FiltrPrzelew".
#include "payments/transfers/PrzelewList.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class TDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmPrzelewFiltr : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 17;

    explicit TfrmPrzelewFiltr(QWidget* parent = nullptr);
    ~TfrmPrzelewFiltr() override;

    QSpinBox* seKodOd = nullptr;
    QSpinBox* seKodDo = nullptr;
    QLineEdit* edSymbol = nullptr;
    QPushButton* btnSymbol = nullptr;       // "..."
    QCheckBox* cbBezZnaczenia = nullptr;
    QCheckBox* cbPodpisane = nullptr;
    QCheckBox* cbZrealizowane = nullptr;
    TDateEdit* dtpWystawieniaOd = nullptr;
    TDateEdit* dtpWystawieniaDo = nullptr;
    TDateEdit* dtpPodpisaniaOd = nullptr;
    TDateEdit* dtpPodpisaniaDo = nullptr;
    TDateEdit* dtpPuszczeniaOd = nullptr;
    TDateEdit* dtpPuszczeniaDo = nullptr;
    QPushButton* btnWyczysc = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnZamknij = nullptr;

    PrzelewFilter Values() const;
    // Called by OK before the dialog closes.
    std::function<void()> OnApply;
    // The customer picker of "..."; the picked customer's key, 0 when none.
    std::function<int()> PickCustomer;

    void Clear();

private:
    void Changed();
    void LoadStored();
    void Store() const;
    void PickSymbol();
};

extern TfrmPrzelewFiltr* frmPrzelewFiltr;

#pragma once
// The cash desk's list filter: issue dates, side, customer symbol mask and
// amount. The dates, the symbol and the side are kept between runs.
#include "payments/cashdesk/KasaList.h"

#include <QDialog>
#include <functional>

class TDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmKasaFiltr : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 72;
    explicit TfrmKasaFiltr(QWidget* parent = nullptr);

    TDateEdit* dtpOd = nullptr;
    TDateEdit* dtpDo = nullptr;
    QRadioButton* rbBezZnaczenia = nullptr;
    QRadioButton* rbWinien = nullptr;
    QRadioButton* rbMa = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QLineEdit* edtKwota = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnZamknij = nullptr;
    QPushButton* btnWyczysc = nullptr;

    // The values; an amount that cannot be read counts as none.
    KasaFilter Values() const;
    // True when the amount can be read; else the user is told and the
    // field takes the focus (OK then applies nothing).
    bool CheckAmount();
    // Called by OK before the dialog closes.
    std::function<void()> OnApply;

    void Clear();
    void LoadStored();
    void Store() const;

private:
    void Changed();
};

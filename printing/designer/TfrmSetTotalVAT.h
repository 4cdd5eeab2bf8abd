#pragma once
// "Właściwości podsumowania dokumentu": the texts, VAT table widths, choices
// and fonts of a layout's VAT summary. TDocSummary::Edit fills and reads it.
#include "printing/layout/LayoutStyle.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TRadioGroup;

class TfrmSetTotalVAT : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContextId = 12320;

    explicit TfrmSetTotalVAT(QWidget* parent = nullptr);

    QLineEdit* txt_RazemBezVATu;
    QLineEdit* txt_RazemDoZapl;
    QLineEdit* txt_Razem;
    QLineEdit* txt_wTym;
    QLineEdit* txt_Slownie;
    QSpinBox* edt_NettoWidth;
    QSpinBox* edt_VATWidth;
    QSpinBox* edt_BruttoWidth;
    TRadioGroup* TableType;
    TRadioGroup* SlowniePolskie;

    // The working fonts, in the order of their buttons: "Suma bez VAT:",
    // "Razem do zapł.:", "Razem:", "w tym:", "Słownie:", "Do zapłaty ...",
    // "Razem (w tabeli) ...", "Rozbicie VAT ...", "Zaliczka ...".
    std::array<TLayoutFont, 9> Fonts;
    std::array<QPushButton*, 9> FontButtons;

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
};

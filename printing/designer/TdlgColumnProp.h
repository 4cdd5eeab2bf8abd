#pragma once
// "Kolumna ...": the properties of one column of a layout's item table.
#include "printing/layout/LayoutStyle.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TColumnProperty;
class TRadioGroup;

class TdlgColumnProp : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgColumnProp(QWidget* parent = nullptr);

    int HelpContext = 0;
    double AvailableWidth = 190.0;   // mm, the whole table
    double OtherWidth = 0.0;         // mm, the other columns together

    // Shows the column; on OK writes the dialog into it and returns true.
    bool Execute(TColumnProperty& column);
    void Fill(const TColumnProperty& column);
    void Apply(TColumnProperty& column) const;
    // The width check of "OK": the table may not get wider than it can be,
    // compared to the hundredth of a millimetre.
    bool WidthFits() const;

    QLineEdit* edtLabel;
    QDoubleSpinBox* NEdtWidth;
    QSpinBox* edtLineWidth;
    QCheckBox* chkTop;
    QCheckBox* chkBottom;
    QCheckBox* chkLeft;
    QCheckBox* chkRight;
    TRadioGroup* rgAlignment;
    QSpinBox* edtDecimals;
    QPushButton* btnCaptionFont;
    QPushButton* btnBodyFont;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    TLayoutFont CaptionFont;
    TLayoutFont BodyFont;

private:
    void OkClicked();
};

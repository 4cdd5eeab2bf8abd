/*
 * Edits one column of a layout's item table. Execute copies the column into the controls and into
 * the two font copies, runs the dialog and, on OK, writes everything back. OK first checks through
 * WidthFits that the new width plus OtherWidth stays within AvailableWidth. The caller sets both
 * of these, like HelpContext, before Execute.
 */
#include "printing/designer/TdlgColumnProp.h"

#include "core/controls/FormBuild.h"
#include "core/controls/TRadioGroup.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "printing/designer/DialogParts.h"
#include "printing/designer/DocSpec.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

TdlgColumnProp::TdlgColumnProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgColumnProp"));
    setWindowTitle(QStringLiteral("Kolumna ..."));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtLabel = named(new QLineEdit(this), "edtLabel");
    NEdtWidth = MillimetreEdit(this, "NEdtWidth", 0.01);
    edtLineWidth = named(new QSpinBox(this), "edtLineWidth");
    // The pen width ranges from 1 to 99, and the rounding below from 0 to 6 decimals.
    edtLineWidth->setRange(1, 99);
    edtDecimals = named(new QSpinBox(this), "edtDecimals");
    edtDecimals->setRange(0, 6);
    form->addRow(QStringLiteral("Nazwa"), edtLabel);
    form->addRow(QStringLiteral("Szerokość (mm)"), NEdtWidth);
    form->addRow(QStringLiteral("Grubość linii:"), edtLineWidth);
    form->addRow(QStringLiteral("Zaokrąglenie do:  "), edtDecimals);
    root->addLayout(form);

    auto* row = new QHBoxLayout;
    row->addWidget(EdgeBoxes(this, chkTop, chkBottom, chkLeft, chkRight));
    rgAlignment = named(new TRadioGroup(QStringLiteral(" Wyrównanie "),
                                        {QStringLiteral("do lewej"), QStringLiteral("wyśrodkowane"),
                                         QStringLiteral("do prawej")},
                                        this),
                        "rgAlignment");
    row->addWidget(rgAlignment);
    root->addLayout(row);

    auto* fonts = new QHBoxLayout;
    btnCaptionFont = named(new QPushButton(QStringLiteral("Czcionka nazwy..."), this), "btnCaptionFont");
    btnBodyFont = named(new QPushButton(QStringLiteral("Czcionka tekstu ..."), this), "btnBodyFont");
    fonts->addWidget(btnCaptionFont);
    fonts->addWidget(btnBodyFont);
    root->addLayout(fonts);

    root->addLayout(OkCancelHelpRow(this, btnOK, btnCancel, btnHelp));
    btnOK->setText(QStringLiteral("&OK"));

    // OK goes through OkClicked so that the width check can keep the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ui::Help::context(HelpContext); });
    ui::Help::hideWithoutFile(btnHelp);
    // The font buttons change only the copies that Apply writes.
    connect(btnCaptionFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(CaptionFont, this); });
    connect(btnBodyFont, &QPushButton::clicked, this, [this] { ChooseLayoutFont(BodyFont, this); });
}

void TdlgColumnProp::Fill(const TColumnProperty& c)
{
    edtLabel->setText(c.Caption);
    NEdtWidth->setValue(c.MMWidth);
    edtLineWidth->setValue(c.Pen.Width);
    // Each box mirrors one border bit; other bits of Borders are not shown.
    chkTop->setChecked(c.Borders & btTop);
    chkBottom->setChecked(c.Borders & btBottom);
    chkLeft->setChecked(c.Borders & btLeft);
    chkRight->setChecked(c.Borders & btRight);
    rgAlignment->SetItemIndex(int(c.AlignmentHor));
    edtDecimals->setValue(c.Decimals);
    CaptionFont = c.CaptionFont;
    BodyFont = c.BodyFont;
}

void TdlgColumnProp::Apply(TColumnProperty& c) const
{
    c.Caption = edtLabel->text();
    c.MMWidth = NEdtWidth->value();
    c.Pen.Width = edtLineWidth->value();
    // Borders is rebuilt from the four boxes alone, so any bit outside them comes back cleared.
    int borders = 0;
    if (chkTop->isChecked()) borders |= btTop;
    if (chkBottom->isChecked()) borders |= btBottom;
    if (chkLeft->isChecked()) borders |= btLeft;
    if (chkRight->isChecked()) borders |= btRight;
    c.Borders = borders;
    // An index of -1 (none selected) becomes the first alignment.
    c.AlignmentHor = TAlignmentHor(std::max(0, rgAlignment->ItemIndex()));
    c.Decimals = edtDecimals->value();
    c.CaptionFont = CaptionFont;
    c.BodyFont = BodyFont;
}

bool TdlgColumnProp::WidthFits() const
{
    // Both sides are rounded to hundredths. With 190 available and 150 in the other columns,
    // 40.004 gives 19000 and fits, while 40.006 gives 19001 and is refused.
    return std::llround((NEdtWidth->value() + OtherWidth) * 100.0) <= std::llround(AvailableWidth * 100.0);
}

void TdlgColumnProp::OkClicked()
{
    // The dialog stays open with the width field focused.
    if (!WidthFits()) {
        ui::MessageBox::error(QStringLiteral("Zbyt duża szerokość kolumny!"), ui::MessageBox::Button::Ok, QString(), this);
        NEdtWidth->setFocus();
        return;
    }
    accept();
}

bool TdlgColumnProp::Execute(TColumnProperty& column)
{
    // Uses this instance's AvailableWidth, OtherWidth and HelpContext, so they must be set before
    // the call.
    Fill(column);
    if (exec() != QDialog::Accepted)
        return false;
    Apply(column);
    return true;
}

#pragma once
// The size of a layout's header or footer page, in millimetres.
#include <QDialog>

class QDoubleSpinBox;

class TdlgPageSize : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContextId = 12330;

    explicit TdlgPageSize(QWidget* parent = nullptr);

    void SetSize(double widthMM, double heightMM);
    double WidthMM() const;
    double HeightMM() const;

    QDoubleSpinBox* NedtWidth;
    QDoubleSpinBox* NedtHeight;
};

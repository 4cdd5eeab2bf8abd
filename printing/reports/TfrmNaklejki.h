#pragma once
// "Wydruk naklejek adresowych": the label geometry kept in the settings and
// the first free label of the sheet.
#include <QDialog>

class QPushButton;
class QSpinBox;
class TNumEditAlign;

class TfrmNaklejki : public QDialog
{
    Q_OBJECT
public:
    // The help page of the address labels (a topic of our own).
    static constexpr int kHelpContext = 20006;
    explicit TfrmNaklejki(QWidget* parent = nullptr);

    // Reads the settings again, shows them and runs modally: 1 printed, 2 cancelled.
    int Execute();
    // "&Drukuj": checks the values, keeps the geometry and closes with 1.
    void btnPrintClick();

    TNumEditAlign* edtMargTop = nullptr;
    TNumEditAlign* edtMargBot = nullptr;
    TNumEditAlign* edtDlugosc = nullptr;
    TNumEditAlign* edtSzerokosc = nullptr;
    QSpinBox* edtColStart = nullptr;
    QSpinBox* edtRowStart = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnCancel = nullptr;

    // Why the values cannot print, or empty when they can.
    static QString Refusal(double top, double bottom, double length, double height, int column, int row);
};

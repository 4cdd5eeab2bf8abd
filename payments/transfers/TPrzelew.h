#pragma once
// The Polish bank transfer order and cash-deposit slip on one landscape sheet:
// drawn whole with frames and captions on plain paper, or only the data into
// one of two pre-printed layouts. Plain drawing on the report canvas; the
// caller sets the properties and calls Execute with its report system.
#include "platform/report/Canvas.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

namespace report { class ReportSystem; }
class QWidget;

class TPrzelew
{
public:
    QString ClientName, ClientName_2;
    QString ClientBankNumber;
    QString ClientAccountNumber;
    QString Lk;
    QString Currency;
    double Value = 0;
    QDate Date;                        // null prints no date
    QStringList Info;
    QString SenderName, SenderName_2;
    QString SenderAccountNumber;
    bool Przelew = true;               // false: cash deposit
    bool FullPrint = true;
    int TypPrzelewu = -1;              // -1 by FullPrint; 0 drawn; 1, 2 pre-printed layouts
    bool Zageszczanie = false;
    int Pojedyncze = 0;                // 0: four parts on one sheet; N > 0: N sheets of part 1
    double Przelew_dX = 0, Przelew_dY = 0;
    int Shading = 100;
    report::FontSpec ClientFont = defaultFont(12);
    report::FontSpec SenderFont = defaultFont(12);
    report::FontSpec OtherFont = defaultFont(8);
    report::ReportSystem* ReportSystem = nullptr;

    // Binds the report system to this form for one run and gives its handlers
    // back afterwards, also when the run fails. False when nothing printed
    // (no report system, cancelled, or failed with the error box shown).
    bool Execute(QWidget* parent = nullptr);

    void BeforePrint(report::Canvas& c);
    void Print(report::Canvas& c);
    void PrintPart(report::Canvas& c, int part, double X, double Y);

    QColor shadeColour() const { return m_shade; }

private:
    enum Layout { Drawn, T1, T2 };
    static report::FontSpec defaultFont(double size)
    {
        report::FontSpec f;
        f.name = QStringLiteral("Arial CE");
        f.size = size;
        return f;
    }
    // The layout the next run prints (TypPrzelewu resolved by FullPrint).
    int resolvedType() const;
    void checkAccountsFit(report::Canvas& c) const;
    void drawForm(report::Canvas& c, int part, double X, double Y);
    void printData(report::Canvas& c, Layout l, double X, double Y);

    QColor m_shade{128, 128, 128};
    int m_type = 0;                    // the layout of the run in progress
    bool m_wholeSheet = true;          // its four parts on one sheet
};

#pragma once
// The program's own bar-code generator: turns a text into bars and spaces of
// one of 23 symbologies and draws them. No bar-code library is used.
#include "documents/sales/TSpecItem.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
namespace report { class Canvas; }

enum TBarcodeType : int {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
constexpr int BarcodeTypeCount = bcCodeEAN128C + 1;

enum TBarcodeOption : int { bcoNone, bcoCode, bcoTyp, bcoBoth };

enum TCheckSumMethod : int { csmNone, csmModulo10 };

// Every failure of the generator; raised before anything is drawn.
class BarcodeError : public DocumentError
{
public:
    using DocumentError::DocumentError;
};

// Digits followed by their modulo-10 check digit (weights 3 and 1 from the
// rightmost digit, which weighs 3).
QString CheckSumModulo10(const QString& digits);

// The name shown for a symbology ("Code39", "EAN13", ...).
QString BarcodeTypeName(TBarcodeType typ);

class TBarcode
{
public:
    // One element of the symbol in the generator's pixels: columns
    // [X, X + W) and rows [Y, Y + H) of a bitmap Width() by Height pixels.
    struct Element {
        int X = 0;
        int W = 0;
        int Y = 0;
        int H = 0;
        bool Bar = false;
    };

    int Height = 0;
    QString Text;
    int Top = 0;
    int Left = 0;
    double Ratio = 2.0;
    TBarcodeType Typ = bcCodeEAN13;
    bool Checksum = false;
    TCheckSumMethod CheckSumMethod = csmModulo10;
    double Angle = 0;
    TBarcodeOption ShowText = bcoNone;
    QColor Color = Qt::white;
    QColor ColorBar = Qt::black;

    int Modul() const { return m_modul; }
    // Values outside 1..49 are ignored.
    void SetModul(int value);

    // Encodes the text and returns the symbol's width in pixels.
    int Width();

    // Encodes the text: the element characters "0"-"3" (spaces), "5"-"8"
    // (bars) and "A"-"D" (short bars), each of width w0..w3. May trim, pad or
    // complete Text and limits Ratio, as the symbology requires.
    QString Pattern();

    // Encodes the text and lays the pattern out as elements.
    std::vector<Element> Elements();

    // Draws the symbol in pixels at (Left, Top), rotated by Angle, with the
    // texts of ShowText; the painter's font, pen and brush are restored.
    void DrawOn(QPainter& canvas);

    // The symbol as a layout prints it: the bitmap of Width() by Height pixels
    // that DrawOn fills (Left, Top and Angle aside) stretched over Target.
    struct Stretched {
        QRectF Target;
        QColor Background;
        QColor BarColor;
        std::vector<QRectF> Bars;  // in Target's units
        // Texts of ShowText at their top-left corners, and their font size in
        // points as the stretched 4-point text of the bitmap would show.
        struct Label {
            QPointF At;
            QString Text;
        };
        std::vector<Label> Labels;
        double FontPoints = 0;
    };
    // pixelsPerMM is the bitmap's resolution (the screen's, for a layout);
    // Target is in millimetres.
    Stretched StretchInto(const QRectF& target, double pixelsPerMM);

    // Draws the symbol stretched over `target` (mm) of a report canvas as
    // vector rectangles, the texts on a white ground; the canvas's font, pen
    // and brush are restored.
    void DrawInto(report::Canvas& canvas, const QRectF& target, double pixelsPerMM);

private:
    int ElementWidth(QChar c) const;

    int m_modul = 1;
};

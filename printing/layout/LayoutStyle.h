#pragma once
// The drawing attributes a stored layout keeps: colours as 32-bit values
// (0x00BBGGRR, or a system colour with the high bit set), fonts, pens and
// brushes, and the enumerations whose ordinals the layout table holds.
#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

using TColor = quint32;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;

// System colours map through a fixed table of the classic desktop scheme, so
// a layout prints alike on every machine.
QColor ColorToQColor(TColor color);
TColor ColorFromQColor(const QColor& color);

enum TObjectKind { otEmpty, otText, otLabeledText, otPicture, otCalculated, otPage };
enum TAlignmentHor { taLeft, taCenterHor, taRight };
enum TAlignmentVer { taTop, taCenterVer, taBottom };

// TBorderTypes: a set of these bits.
enum TBorderType { btTop = 1, btBottom = 2, btLeft = 4, btRight = 8, btRoundRect = 16 };
// TPageMargins: a set of these bits.
enum TPageMargin { pmTop = 1, pmLeft = 2, pmRight = 4, pmBottom = 8 };

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TLayoutFont
{
    QString Name = QStringLiteral("Arial");
    int Size = 10;                // points
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TLayoutFont&) const = default;
};

struct TLayoutPen
{
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
    int Width = 1;                // pixels on screen, hundredths of an inch on paper
    bool operator==(const TLayoutPen&) const = default;
};

struct TLayoutBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TLayoutBrush&) const = default;
};

class QWidget;

// "Arial CE" at the toolkit's default size: the font a layout part starts with.
TLayoutFont DefaultLayoutFont();

// The screen font of a layout font: the face the printout uses, with its styles.
QFont ScreenFont(const TLayoutFont& font);
// The font dialog preset with font; on OK the choice is copied back (the
// colour stays) and true is returned. A face that is only the stand-in of
// the font's name keeps the name.
bool ChooseLayoutFont(TLayoutFont& font, QWidget* parent);
// The colour dialog preset with color; on OK the choice is copied back.
bool ChooseLayoutColor(TColor& color, QWidget* parent);

// The Qt styles that draw a layout pen or brush.
Qt::PenStyle penStyle(TPenStyle style);
Qt::BrushStyle brushStyle(TBrushStyle style);

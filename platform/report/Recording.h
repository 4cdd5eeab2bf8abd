#pragma once
// The pages a report run recorded, in millimetres from the top-left corner of
// the whole page (y down). Back ends play them back; tests read them.
#include "platform/report/Metrics.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

namespace report {

enum class Align { Left, Center, Right };

// A pen in report terms: width in millimetres (0 draws the thinnest line the
// device has).
struct PenSpec
{
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    double width = 0.254;          // one hundredth of an inch
    bool xorMode = false;          // drawn inverting what is below (raster back ends)
    bool operator==(const PenSpec&) const = default;
};

struct BrushSpec
{
    QColor color = Qt::black;
    Qt::BrushStyle style = Qt::SolidPattern;
    bool operator==(const BrushSpec&) const = default;
};

// The page number and the page count are filled in at playback: a text holds
// these markers where they go.
inline const QString kPageNumberMacro = QString(QChar(0xE000));
inline const QString kPageCountMacro = QString(QChar(0xE001));

struct TextOp
{
    double x = 0;                  // anchor: left end, centre or right end by align
    double y = 0;                  // baseline
    QString text;                  // may hold the page macros
    FontSpec font;
    Align align = Align::Left;
};

struct LineOp
{
    QPointF from, to;
    PenSpec pen;
};

// A rectangle, round rectangle or ellipse: filled when `brush` is set, framed
// when `pen` is set.
struct ShapeOp
{
    enum Kind { Rect, RoundRect, Ellipse } kind = Rect;
    QRectF rect;
    double rx = 0, ry = 0;         // corner radii of a round rectangle
    bool framed = true;
    PenSpec pen;
    bool filled = false;
    BrushSpec brush;
};

struct ImageOp
{
    QRectF rect;
    QImage image;
};

using Op = std::variant<TextOp, LineOp, ShapeOp, ImageOp>;

struct Page
{
    QSizeF size;                   // the whole page, in the page's orientation
    bool landscape = false;
    std::vector<Op> ops;

    // Convenience for tests and back ends.
    std::vector<const TextOp*> texts() const;
    std::vector<const LineOp*> lines() const;
    std::vector<const ShapeOp*> shapes() const;
    std::vector<const ImageOp*> images() const;
};

struct Recording
{
    std::vector<Page> pages;
    int pageCount() const { return int(pages.size()); }
};

// A text with its page macros filled in for page `pageNo` (from 1) of `count`.
QString resolveMacros(const QString& text, int pageNo, int count);
// The left end of a text after its macros are filled in.
double resolvedLeft(const TextOp& t, const TextMetrics& m, int pageNo, int count);

} // namespace report

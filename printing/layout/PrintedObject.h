#pragma once
// One printed object of a layout page: a frame or coloured area, a text, a
// labelled text, a picture or a calculated value (optionally a bar code),
// placed in millimetres from the page's top-left corner.
#include "printing/layout/LayoutStyle.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

namespace db { class Table; }
namespace report { class Canvas; }
class TPaper;
class TValueList;

class TFrame
{
public:
    int BorderType = 0;       // TBorderType bits
    TLayoutBrush Brush;
    TLayoutPen Pen;
    bool Transparent = false;
};

class TMyText
{
public:
    QStringList Text;         // the body lines
    TLayoutFont Font;
};

class TMyLText
{
public:
    QString Text;             // the label
    TLayoutFont Font;
};

class TMyPicture
{
public:
    QImage Picture;
    bool Stretch = false;
    int Storage = 0;          // 0 kept in the table, 1 read from a file
    QString FileName;
    bool Empty = true;
    // A linked file that could not be read as a picture when loaded.
    bool Missing = false;

    // The most a picture, kept in the table or linked, may take as a file.
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    // The picture as stored in the table: the file's bytes as read, or PNG.
    QByteArray Data() const;
    // Takes a picture file's bytes; undecodable bytes give no picture.
    void SetData(const QByteArray& bytes);
    void SetImage(const QImage& image);

private:
    QByteArray m_data;
};

// How the designer handles an object under the mouse. Plain data, so the
// page model stays free of widgets; the page view keeps it up to date.
struct TObjectEditState
{
    bool Selected = false;
    int DragZone = 9;            // 9: no drag; else the zone grabbed at the press
    QPoint DragAnchor;           // the press inside the object, pixels
    bool KeepGroup = false;      // Shift held at the press, or a group was moved
    bool IgnoreNextMouse = false;
    int LabelWidthPx = 0;        // where the body text starts, as last drawn
    double StartWidth = 0;       // the size at the press: a resize never
    double StartHeight = 0;      // enlarges an object smaller than 6 mm
};

class TPrintedObject
{
public:
    explicit TPrintedObject(TPaper* page = nullptr);
    ~TPrintedObject();
    TPrintedObject(const TPrintedObject&) = delete;
    TPrintedObject& operator=(const TPrintedObject&) = delete;

    TPaper* Page() const { return m_page; }

    TObjectKind Kind() const { return m_kind; }
    // Creates and frees the parts so that they fit the kind.
    void SetKind(TObjectKind kind);

    double MMLeft() const { return m_left; }
    double MMTop() const { return m_top; }
    double MMWidth() const { return m_width; }
    double MMHeight() const { return m_height; }
    void SetMMLeft(double v) { m_left = v; }
    void SetMMTop(double v) { m_top = v; }
    void SetMMWidth(double v) { m_width = v; }
    void SetMMHeight(double v) { m_height = v; }
    // Pixels on screen: round(mm x PixelsPerMM).
    int PixelHeight() const;

    TFrame Frame;
    std::unique_ptr<TMyText> BodyText;     // kinds 1, 2, 4
    std::unique_ptr<TMyLText> LabelText;   // kinds 2, 4
    std::unique_ptr<TMyPicture> Picture;   // kind 3
    TAlignmentHor AlignmentHor = taLeft;
    TAlignmentVer AlignmentVer = taBottom;
    bool Designing = false;
    bool Designed = false;                 // anchored
    bool UseDefaultCharset = false;
    bool BarCode = false;
    bool Rotate180 = false;
    bool MultiLine = false;
    int FunctionIndex = 0;
    double PixelsPerMM;
    TValueList* ValueList = nullptr;
    TObjectEditState Edit;

    // Appends and posts one row on the table.
    void SaveToTable(db::Table& table, int pageNo, int objectNo) const;
    // Fills the object from the table's current row. A linked picture is read
    // from its stored path when that is absolute, else by its bare name from
    // the table's data folder; one that cannot be read is left Missing.
    void LoadFromTable(const db::Table& table);

    // Prints the object on a page the caller has started, its top moved down
    // by the page's PrintOffsetY. The canvas keeps the object's font, pen and
    // brush afterwards.
    void PrintOn(report::Canvas& report);
    // Makes font the report's font, turned upside down with Rotate180.
    void ApplyReportFont(report::Canvas& report, const TLayoutFont& font) const;

private:
    struct Box;
    // The body lines wrapped to the width, in the report's font made smaller
    // (and the lines cut) when they take more than `room` mm.
    QStringList FittedLines(report::Canvas& report, double wrapWidth, double room) const;
    void DrawOutline(report::Canvas& report, const Box& box) const;

    TPaper* m_page;
    TObjectKind m_kind = otEmpty;
    double m_left = 0;
    double m_top = 0;
    double m_width = 50;
    double m_height = 50;
};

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
#include <iterator>
#include <memory>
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

class PageStore;

// The pages of a recording. Small reports keep every page in memory; a long
// one moves its finished pages into a temporary file (spill) and reads a page
// back when it is asked for, so that its memory does not grow with its length.
// A page read back stays valid until a few other pages have been read.
class PageList
{
public:
    PageList();
    ~PageList();
    PageList(const PageList&);
    PageList& operator=(const PageList&);
    PageList(PageList&&) noexcept;
    PageList& operator=(PageList&&) noexcept;

    size_t size() const { return m_slots.size() + m_mem.size(); }
    bool empty() const { return size() == 0; }
    const Page& operator[](size_t i) const;
    const Page& at(size_t i) const;   // std::out_of_range past the end
    const Page& front() const { return (*this)[0]; }
    const Page& back() const { return (*this)[size() - 1]; }
    // The last page, the one being recorded (always in memory).
    Page& back() { return m_mem.back(); }
    // With the list spilled, the last page goes to the file first.
    void push_back(Page page);

    // Moves every page but the last into a temporary file, and every page
    // after it as the next one begins. False (the pages stay in memory) when
    // no temporary file can be made.
    bool spill();
    bool spilled() const { return m_store != nullptr; }
    size_t pagesInMemory() const { return m_mem.size(); }
    // A page could not be read back from the file (it was played empty).
    bool readFailed() const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Page;
        using difference_type = std::ptrdiff_t;
        using pointer = const Page*;
        using reference = const Page&;
        const_iterator() = default;
        const_iterator(const PageList* list, size_t i) : m_list(list), m_i(i) {}
        reference operator*() const { return (*m_list)[m_i]; }
        pointer operator->() const { return &(*m_list)[m_i]; }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_i; return t; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

    private:
        const PageList* m_list = nullptr;
        size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    bool store(const Page& page);

    struct Slot
    {
        qint64 offset;
        qint64 length;
    };
    std::vector<Slot> m_slots;          // the first pages, in the file
    std::vector<Page> m_mem;            // the pages after them
    std::shared_ptr<PageStore> m_store; // shared by copies; only appended to
    bool m_storeFailed = false;         // a write failed: the rest stays in memory
};

struct Recording
{
    PageList pages;
    int pageCount() const { return int(pages.size()); }
};

// A text with its page macros filled in for page `pageNo` (from 1) of `count`.
QString resolveMacros(const QString& text, int pageNo, int count);
// The left end of a text after its macros are filled in.
double resolvedLeft(const TextOp& t, const TextMetrics& m, int pageNo, int count);

} // namespace report

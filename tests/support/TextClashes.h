#pragma once
// Printouts checked as a reader sees them: where each text lies on its page
// (from its baseline, alignment and font, the page macros filled in), and
// that no two texts overlap and no line of the printout runs through a text.
#include "platform/report/Metrics.h"
#include "platform/report/Recording.h"
#include "support/WidestValues.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>

struct PrintedBox
{
    QRectF rect;
    QString text;
};

// The boxes of a page's texts that show something: as wide as the text and
// from its ascent to its descent.
inline QList<PrintedBox> PrintedBoxes(const report::Page& page, const report::TextMetrics& metrics, int pageNo,
                                      int pageCount)
{
    QList<PrintedBox> boxes;
    for (const report::TextOp* t : page.texts()) {
        const QString text = report::resolveMacros(t->text, pageNo, pageCount);
        if (text.trimmed().isEmpty())
            continue;
        const double w = metrics.width(t->font, text);
        const double left = report::resolvedLeft(*t, metrics, pageNo, pageCount);
        const double top = t->y - metrics.ascent(t->font);
        boxes.append({QRectF(left, top, w, metrics.ascent(t->font) + metrics.descent(t->font)), text});
    }
    return boxes;
}

namespace text_clashes {

constexpr double kTolerance = 0.02;   // mm

inline bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF i = a.intersected(b);
    return i.width() > kTolerance && i.height() > kTolerance;
}

// A horizontal or vertical line through the inside of the box.
inline bool crosses(const QLineF& l, const QRectF& r)
{
    const QRectF inner = r.adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance);
    if (qFuzzyCompare(l.y1(), l.y2()))
        return l.y1() > inner.top() && l.y1() < inner.bottom() && std::max(l.x1(), l.x2()) > inner.left()
               && std::min(l.x1(), l.x2()) < inner.right();
    if (qFuzzyCompare(l.x1(), l.x2()))
        return l.x1() > inner.left() && l.x1() < inner.right() && std::max(l.y1(), l.y2()) > inner.top()
               && std::min(l.y1(), l.y2()) < inner.bottom();
    return false;
}

} // namespace text_clashes

// No two texts overlap and no line of the printout crosses a text.
inline void ExpectNoClashes(const report::Recording& recording, const report::TextMetrics& metrics)
{
    using namespace text_clashes;
    for (int p = 0; p < recording.pageCount(); ++p) {
        const report::Page& page = recording.pages.at(size_t(p));
        const QList<PrintedBox> boxes = PrintedBoxes(page, metrics, p + 1, recording.pageCount());
        for (int i = 0; i < boxes.size(); ++i) {
            for (int j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i].rect, boxes[j].rect))
                    << "page " << p + 1 << ": \"" << boxes[i].text.toStdString() << "\" over \""
                    << boxes[j].text.toStdString() << "\"";
            for (const report::LineOp* l : page.lines())
                EXPECT_FALSE(crosses(QLineF(l->from, l->to), boxes[i].rect))
                    << "page " << p + 1 << ": a line through \"" << boxes[i].text.toStdString() << "\"";
        }
    }
}

#pragma once
// Word wrapping of printed text into lines no wider than a given width: the
// report canvas's text blocks and the layouts' texts wrap alike.
#include <QString>
#include <QStringList>
#include <functional>

// Breaks at blanks only, never at a no-break space, so "1 234,56" written
// with one stays whole; a word longer than the width breaks between
// characters. Line breaks in the text start new lines (a final one adds no
// line); control characters are dropped. A width of 0 or less does not wrap.
// An empty text gives one empty line.
namespace report {

QStringList WrapText(const QString& text, double width, const std::function<double(const QString&)>& textWidth);

class Canvas;

// Lines that keep to a box `room` mm high, in the canvas's font: wrap() gives
// the lines at the canvas's current font. When they take more than the room,
// the font goes down by half points, as far as `smallest`; lines that do not
// fit even then are left off. A single line is left as it is: it covers
// nothing below its box. The canvas keeps the size the lines were made at.
QStringList FitLines(Canvas& canvas, double smallest, double room, const std::function<QStringList()>& wrap);

} // namespace report

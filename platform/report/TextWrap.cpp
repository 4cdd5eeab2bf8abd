#include "platform/report/TextWrap.h"
#include "platform/report/Tolerance.h"

#include "platform/report/Canvas.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

QStringList paragraphsOf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString withoutControls(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// How many characters of word from `from` on fit the width: at least one, a
// surrogate pair kept whole. Widths grow with the length, so the length is
// found by doubling and halving; only pieces up to twice a line long are
// measured, which keeps a long word linear in its length.
qsizetype fittingHead(const QString& word, qsizetype from, double width,
                      const std::function<double(const QString&)>& textWidth)
{
    const qsizetype rest = word.size() - from;
    const auto fits = [&](qsizetype n) { return textWidth(word.mid(from, n)) <= width + kSlack; };
    qsizetype lo = 0;
    qsizetype hi = 1;
    while (hi < rest && fits(hi)) {
        lo = hi;
        hi *= 2;
    }
    if (hi >= rest) {
        if (fits(rest))
            return rest;
        hi = rest;
    }
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    qsizetype n = std::max<qsizetype>(lo, 1);
    if (n < rest && word[from + n - 1].isHighSurrogate() && word[from + n].isLowSurrogate())
        n += n > 1 ? -1 : 1;
    return n;
}

} // namespace

QStringList WrapText(const QString& text, double width, const std::function<double(const QString&)>& textWidth)
{
    QStringList lines;
    for (const QString& raw : paragraphsOf(text)) {
        const QString paragraph = withoutControls(raw);
        if (width <= 0 || textWidth(paragraph) <= width + kSlack) {
            lines << paragraph;
            continue;
        }
        QString current;
        bool started = false;
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = started ? current + QLatin1Char(' ') + word : word;
            if (textWidth(candidate) <= width + kSlack) {
                current = candidate;
                started = true;
                continue;
            }
            if (started)
                lines << current;
            qsizetype at = 0;
            for (;;) {
                const qsizetype head = fittingHead(word, at, width, textWidth);
                if (at + head >= word.size())
                    break;
                lines << word.mid(at, head);
                at += head;
            }
            current = word.mid(at);
            started = true;
        }
        lines << current;
    }
    return lines;
}

QStringList FitLines(Canvas& canvas, double smallest, double room, const std::function<QStringList()>& wrap)
{
    FontSpec font = canvas.font();
    const auto at = [&](double size) {
        font.size = size;
        canvas.setFontSpec(font);
        return wrap();
    };
    const auto fits = [&](const QStringList& lines) { return lines.size() * canvas.lineHeight() <= room + kSlack; };
    const double full = font.size;
    QStringList lines = wrap();
    if (lines.size() <= 1 || fits(lines))
        return lines;
    // Trying the smallest size first spares a text that fits at no size
    // (a very long word) from being wrapped at every size between.
    smallest = std::min(full, smallest);
    QStringList small = at(smallest);
    if (fits(small)) {
        for (double size = full - 0.5; size > smallest; size -= 0.5) {
            lines = at(size);
            if (fits(lines))
                return lines;
        }
        at(smallest);
        return small;
    }
    const double lh = canvas.lineHeight();
    const qsizetype keep = lh > 0 ? qsizetype(std::floor((room + kSlack) / lh)) : small.size();
    small.resize(std::clamp<qsizetype>(keep, 1, small.size()));
    return small;
}

} // namespace report

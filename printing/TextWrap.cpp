/*
 * Wraps memo text into lines no wider than a width measured by the caller's textWidth function.
 * Each memo paragraph has its control characters stripped and is then packed word by word at
 * single spaces. A word wider than the line is cut into the longest heads that fit.
 */
#include "printing/TextWrap.h"

#include "documents/MemoText.h"

namespace {

QString withoutControls(const QString& line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar c : line)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// The longest head of word that fits, at least one character (a surrogate pair stays whole).
qsizetype fittingHead(const QString& word, double width, const std::function<double(const QString&)>& textWidth)
{
    qsizetype n = 0;
    while (n < word.size()) {
        qsizetype next = n + 1;
        if (word[n].isHighSurrogate() && next < word.size())
            ++next;
        // The first character, or surrogate pair, is taken even when too wide, so each cut
        // shortens the word and the caller's loop ends.
        if (n > 0 && textWidth(word.left(next)) > width)
            break;
        n = next;
    }
    return n;
}

} // namespace

QStringList WrapText(const QString& text, double width, const std::function<double(const QString&)>& textWidth)
{
    QStringList paragraphs = MemoLines(text);
    // Empty text still yields one empty line.
    if (paragraphs.isEmpty())
        paragraphs << QString();
    QStringList lines;
    for (const QString& raw : paragraphs) {
        const QString paragraph = withoutControls(raw);
        // A zero or negative width turns wrapping off.
        if (width <= 0 || textWidth(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString current;
        bool started = false;
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = started ? current + QLatin1Char(' ') + word : word;
            if (textWidth(candidate) <= width) {
                current = candidate;
                started = true;
                continue;
            }
            if (started)
                lines << current;
            // For example, at a width of four characters, ABCDEFGHIJ gives the lines ABCD and
            // EFGH, and IJ starts the next line.
            while (textWidth(word) > width) {
                const qsizetype head = fittingHead(word, width, textWidth);
                lines << word.left(head);
                word = word.mid(head);
            }
            current = word;
            started = true;
        }
        lines << current;
    }
    return lines;
}

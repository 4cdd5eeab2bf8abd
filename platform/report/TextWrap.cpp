#include "platform/report/TextWrap.h"

namespace report {

namespace {

// Sums of widths may miss the limit by a rounding error.
constexpr double kSlack = 1e-9;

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

// The longest head of word that fits, at least one character (a surrogate pair stays whole).
qsizetype fittingHead(const QString& word, double width, const std::function<double(const QString&)>& textWidth)
{
    qsizetype n = 0;
    while (n < word.size()) {
        qsizetype next = n + 1;
        if (word[n].isHighSurrogate() && next < word.size())
            ++next;
        if (n > 0 && textWidth(word.left(next)) > width + kSlack)
            break;
        n = next;
    }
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
            while (textWidth(word) > width + kSlack) {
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

} // namespace report

#pragma once
// How a page reads as its window lays it out: the lines that end inside a
// word (a word broken for want of room), and how many words a line holds.
#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

struct PageLines
{
    int lines = 0;
    int brokenWords = 0;
    QString firstBroken;   // the line that ends inside a word, the first one
    double wordsPerLine = 0;   // over the lines that a paragraph fills
};

inline PageLines ReadPageLines(QTextDocument& doc)
{
    PageLines read;
    int full = 0, fullWords = 0, all = 0, allWords = 0;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);   // laid out now
        const QTextLayout* lines = block.layout();
        const QString text = block.text();
        if (!lines || text.trimmed().isEmpty())
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QString shown = text.mid(line.textStart(), line.textLength());
            const int words = int(shown.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
            ++read.lines;
            ++all;
            allWords += words;
            if (i + 1 == lines->lineCount())
                continue;
            ++full;
            fullWords += words;
            const int end = line.textStart() + line.textLength();
            const QChar last = text.at(end - 1);
            const QChar next = end < text.size() ? text.at(end) : QChar(u' ');
            if (!last.isSpace() && last != u'-' && last != u'/' && !next.isSpace()) {
                if (read.brokenWords++ == 0)
                    read.firstBroken = shown;
            }
        }
    }
    read.wordsPerLine = full > 0 ? double(fullWords) / full : all > 0 ? double(allWords) / all : 0;
    return read;
}

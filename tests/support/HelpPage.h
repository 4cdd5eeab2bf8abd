#pragma once
// How a page reads as its window lays it out: the lines that end inside a
// word (a word broken for want of room), and how many words a line holds;
// and what makes the help window's page readable.
#include "platform/ui/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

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

// The page shown, its text given the width it needs, read in whole words on
// lines of several words, with nothing wider than its column. Returns what
// was read.
inline PageLines ExpectPageReadable(const ui::HelpWindow& w)
{
    EXPECT_FALSE(w.panelAlone()) << "the page is hidden";
    EXPECT_GE(w.textWidth(), w.readableTextWidth());
    const PageLines lines = ReadPageLines(*w.browser->document());
    EXPECT_EQ(lines.brokenWords, 0) << "a word broken on: " << lines.firstBroken.toStdString();
    EXPECT_GE(lines.wordsPerLine, 4.0);
    EXPECT_EQ(w.browser->horizontalScrollBar()->maximum(), 0) << "the page is wider than its column";
    return lines;
}

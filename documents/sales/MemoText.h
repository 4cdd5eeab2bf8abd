#pragma once
// Memo fields as lines of text.
#include <QString>
#include <QStringList>

// CR LF, LF and a lone CR each end a line; a final line break adds no empty line.
QStringList MemoLines(QString text);

// Every line followed by a line break, so that MemoLines gives back the same
// lines, trailing empty ones included.
QString MemoText(const QStringList& lines);

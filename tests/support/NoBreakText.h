#pragma once
// Expected texts write the no-break space (the thousands separator) as "_".
#include <QChar>
#include <QString>

inline QString nb(const char* s)
{
    QString t = QString::fromUtf8(s);
    t.replace(u'_', QChar(0x00A0));
    return t;
}

/*
 * Copies the text one character at a time, turning each \r or \n into \n and skipping the partner
 * of a \r\n or \n\r pair; "a\r\n\rb" gives "a\n\nb".
 */
#include "platform/ui/DisplayText.h"

namespace ui {

QString displayText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (i + 1 < n) {
                const QChar d = text.at(i + 1);
                if ((c == u'\r' && d == u'\n') || (c == u'\n' && d == u'\r'))
                    ++i;
            }
            out.append(u'\n');
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace ui

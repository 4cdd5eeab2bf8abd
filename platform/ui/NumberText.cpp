/*
 * Parses a typed number by matching the trimmed text whole against one pattern, removing the group
 * blanks, and rebuilding a plain "digits.digits" text for the C locale to convert. The sign is
 * applied only after conversion.
 */
#include "platform/ui/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

namespace ui {

QString notANumberMessage()
{
    return QString::fromUtf8("Podana wartość nie jest liczbą.");
}

bool readTypedNumber(const QString& text, double* value)
{
    // Groups of digits may be split by blanks only between digits; the
    // decimal part follows the last group.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)((?:[0-9]+(?:[ \\x{00a0}\\x{202f}][0-9]+)*)?)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QString whole = m.captured(2);
    whole.remove(QRegularExpression(QStringLiteral("[ \\x{00a0}\\x{202f}]")));
    const QString fraction = m.captured(3);
    // A lone sign or a lone separator ("-", ",") matches the pattern but holds no digit, so it is
    // rejected here.
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    bool ok = false;
    // Missing parts become "0": ",5" is read as "0.5" and "12," as "12.0".
    const double v = QLocale::c().toDouble((whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.')
                                               + (fraction.isEmpty() ? QStringLiteral("0") : fraction),
                                           &ok);
    if (!ok)
        return false;
    *value = m.captured(1) == QLatin1String("-") && v != 0 ? -v : v;
    return true;
}

} // namespace ui

/*
 * Operators' rights: the description of a code is looked up in the TUprawnieniaForm catalogue;
 * HasRight searches a rights string for "/code/"; and a Uprawnienia memo becomes a rights string
 * through MemoLines and then RightsFromLines.
 */
#include "core/operators/TOperForm.h"

#include "core/operators/TUprawnieniaForm.h"

#include "platform/ui/MessageBox.h"

#include <QRegularExpression>

QString TOperForm::RightDescription(const QString& code)
{
    for (const QString& item : TUprawnieniaForm::Items())
        if (TUprawnieniaForm::Code(item) == code)
            return TUprawnieniaForm::Description(item);
    return QString();
}

bool TOperForm::HasRight(const QString& code, const TRights& rights, bool quiet)
{
    // No rights value means no operator exists, and then every right is granted.
    if (!rights)
        return true;
    // Codes are letters, so a whole code between slashes is the only way to match.
    if (!code.isEmpty() && rights->contains(QLatin1Char('/') + code + QLatin1Char('/')))
        return true;
    if (quiet)
        return false;
    const QString description = RightDescription(code);
    // A code missing from the catalogue gets the general message with no operation named.
    if (!description.isEmpty())
        ui::MessageBox::warning(
            QStringLiteral("Nie masz uprawnień do wykonania tej operacji.\r\rOperacja: ") + description
            + QStringLiteral("\r\r")
            + QStringLiteral("Skontaktuj się z administratorem systemu jeśli chcesz uzyskać możliwość "
                             "wykonania tej operacji."));
    else
        ui::MessageBox::warning(QStringLiteral("Nie masz uprawnień do wykonania tej operacji."));
    return false;
}

QStringList TOperForm::MemoLines(const QString& memo)
{
    if (memo.isEmpty())
        return {};
    // \r\n comes first in the alternation, so CR LF counts as one break: "A\r\nB" gives ["A",
    // "B"], not three lines.
    QStringList lines = memo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A line end after the last line does not start another one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TOperForm::RightsFromLines(const QStringList& lines)
{
    QString rights = QStringLiteral("/");
    if (lines.isEmpty() || (lines.size() == 1 && lines.first().isEmpty()))
        return rights;
    for (const QString& line : lines)
        rights += line.left(4) + QLatin1Char('/');
    return rights;
}

QString TOperForm::RightsFromMemo(const QString& memo)
{
    return RightsFromLines(MemoLines(memo));
}

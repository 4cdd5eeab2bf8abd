/*
 * Pure helpers for the settings dialog. They convert line breaks between the remark's stored CR LF
 * form and the memo, trim a memo so its stored form fits kCommentMax, range-check stored list
 * positions and map a page index to a help context.
 */
#include "core/settings/ConfigValues.h"

#include <iterator>

namespace ConfigValues {

namespace {

constexpr int kHelpDialog = 67;
// Help contexts of the pages, in page order.
const int kPageHelp[] = {35, 36, kHelpDialog, 93, 115};

} // namespace

QString MemoToSetup(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Breaks are made plain first, so an existing CR LF does not turn into CR CR LF.
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString SetupToMemo(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString FitMemo(const QString& text)
{
    QString cut = text;
    // Chops from the end until the stored form fits. For example, 254 characters holding two
    // breaks store as 256, so one character is cut.
    while (!cut.isEmpty() && MemoToSetup(cut).size() > kCommentMax)
        cut.chop(1);
    return cut;
}

int ShownIndex(int stored, int count)
{
    return stored >= 0 && stored < count ? stored : -1;
}

int PageHelpContext(int page)
{
    if (page >= 0 && page < int(std::size(kPageHelp)))
        return kPageHelp[page];
    return kHelpDialog;
}

} // namespace ConfigValues

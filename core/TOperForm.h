#pragma once
// Operators' rights: the catalogue of right codes, the rights string of the
// logged-in operator and the one test of a right.
#include <QString>
#include <QStringList>
#include <optional>

// "/" followed by each granted code and "/" ("/FAWY/FAPR/"); "/" alone grants
// nothing. No value at all means no operator exists, which grants every right.
using TRights = std::optional<QString>;

class TOperForm
{
public:
    // Whether the rights allow the right `code`. When they do not and quiet is
    // false, a warning naming the operation has been shown.
    static bool HasRight(const QString& code, const TRights& rights, bool quiet);

    // The rights string of an operator from his `Uprawnienia` memo: one code
    // per line; no line, or one empty line, gives "/".
    static QString RightsFromMemo(const QString& memo);
    static QString RightsFromLines(const QStringList& lines);
    // The memo's lines as the editor wrote them (CR LF, LF or CR between them).
    static QStringList MemoLines(const QString& memo);

    // The description of the first catalogue item with this code, or an empty
    // text when the catalogue has none.
    static QString RightDescription(const QString& code);
};

#pragma once
// Conversions between the settings as stored and as the settings dialog
// shows them.
#include <QString>

namespace ConfigValues {

// The general remark keeps its line breaks as CR LF, as the settings file's
// comment always did; the memo shows plain line breaks.
QString MemoToSetup(const QString& text);
QString SetupToMemo(const QString& text);

// The remark's stored length limit, a line break counting as two.
constexpr int kCommentMax = 255;
// The longest start of a memo text whose stored form fits the limit.
QString FitMemo(const QString& text);

// A stored position in a list of `count` entries, or -1 (no entry shown)
// when the list has no such entry.
int ShownIndex(int stored, int count);

// The help context of the dialog's page at `page`.
int PageHelpContext(int page);

} // namespace ConfigValues

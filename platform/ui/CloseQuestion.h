#pragma once
// Windows that ask before they close (an editor with unsaved changes), and
// the program's end: closing the main window asks each of them first, and
// only when all agree does anything close.
#include <functional>

class QWidget;

namespace ui {

// The window asks this before it closes; true lets it close. The question
// belongs to the window and goes with it.
void AskBeforeClosing(QWidget& window, std::function<bool()> question);

// For the window's own close: true when it may close. A window that has
// already agreed to close with the others is not asked again; one without a
// question may always close.
bool MayClose(QWidget& window);

// Closes every other shown top-level window for the main window that is
// closing. First each window with a question is asked in turn, then, once all
// have agreed, `last` (the main window's own question) is asked, before
// anything is hidden; each window asked is first shown, not minimised, and
// raised, under its question. When one refuses, nothing closes, every
// agreement given is forgotten (a window that agreed asks again when it is
// closed later), the window that refused stays shown and is made active, and
// the result is false. Otherwise
// every other shown window is closed (none asks again) and the result is
// true, unless a window still refused to close.
bool CloseOthersFor(QWidget& main, const std::function<bool()>& last = {});

} // namespace ui

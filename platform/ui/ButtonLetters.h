#pragma once
// Windows answered from the keyboard as the program's message boxes are: the
// letter marked on a button ("&Tak", "&Nie") presses it typed alone, in
// either case, as well as with Alt.
class QWidget;

namespace ui {

// From now on a letter typed in the window that the control with the focus
// does not take presses the enabled, visible button of the window marked
// with it. With Ctrl or the system key held, letters stay shortcuts.
void AnswerByLetters(QWidget& window);

} // namespace ui

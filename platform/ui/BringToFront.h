#pragma once
// Shows a window that is asked for again: brought back when it was
// minimised, shown when hidden, raised above the others and given the focus.
class QWidget;

namespace ui {

void BringToFront(QWidget* window);

} // namespace ui

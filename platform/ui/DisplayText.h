#pragma once
// The program's texts end their lines with \r, \n, \r\n or \n\r, as they were
// written; every window that shows such a text (a message box, the progress
// window, a print's status) breaks it through this one routine.
#include <QString>

namespace ui {

// The text as shown: every \r\n, \n\r, \r and \n becomes one "\n".
QString displayText(const QString& text);

} // namespace ui

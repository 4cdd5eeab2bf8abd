#pragma once
// Qt's own texts in Polish whatever the system's language: the month and day
// names of calendars, the buttons and labels of the standard dialogs (print,
// file), the context menus of edits.
class QCoreApplication;

namespace ui {

// Makes the Polish locale the default of every control created afterwards
// and installs Qt's Polish translations from Qt's translations folder.
// False when no translation file was found there (the texts stay English;
// the locale is set all the same).
bool usePolishLanguage(QCoreApplication& app);

} // namespace ui

#pragma once
// Running a window command whose failures the user is told about.
#include <QString>
#include <functional>

class QWidget;

// Runs a window command: a silent abort (db::Abort) ends it quietly, any
// other error is shown in the error box. False when it did not finish.
bool GuardedRun(QWidget* parent, const std::function<void()>& action);

// Inside a catch block: the Polish text of the error being handled, empty
// for a silent abort. The program's errors carry their message as UTF-8.
QString CurrentErrorText();
// Inside a catch block: shows the error being handled in the error box
// (nothing for a silent abort).
void ShowCurrentError(QWidget* parent);

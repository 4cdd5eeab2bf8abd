#pragma once
// Running a window command whose failures the user is told about.
#include <functional>

class QWidget;

// Runs a window command: a silent abort (db::Abort) ends it quietly, a
// database or other error is shown in the error box. False when it did not finish.
bool GuardedRun(QWidget* parent, const std::function<void()>& action);

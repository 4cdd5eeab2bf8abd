#pragma once
// The application object of both programs: an error that escapes a window's
// handler is shown in the Polish error box and the program goes on, instead
// of ending it with whatever other windows held unsaved.
#include <QApplication>

class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

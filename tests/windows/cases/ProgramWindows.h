#pragma once
// The program's main window on a fresh data folder, and every window it opens
// with where each belongs: the same list serves the offscreen screens and the
// real X server.
#include "core/startup/TMainForm.h"
#include "platform/ui/WindowPlacement.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QRect>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScreen;

QString Text(const QRect& r);

struct ProgramWindow
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(QWidget* main)> make;
    ui::Placement placement;
};

class ProgramWindowsTest : public DataFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window at the top-left of the screen's available area, as the
    // program puts it; returns its frame as Qt knows it.
    QRect ShowMainOn(QScreen* screen);
    // Every window the main window opens, made on demand.
    std::vector<ProgramWindow> Windows();

    QTemporaryDir store;
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> main;
};

// The window tests on a real X server under a real window manager, one screen
// size per run: "--screen=1024x768" (the default) or another WxH, and
// "--panel=N" for a panel N pixels high at the top of the screen. The program
// starts its own Xvfb and openbox and runs Qt on them, whatever platform the
// environment names. Where no X server can start, every test is skipped and
// says why.
#include "XDesktop.h"

#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    QSize screen(1024, 768);
    int panel = 0;
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "--screen=%dx%d", &w, &h) == 2)
            screen = QSize(w, h);
        std::sscanf(argv[i], "--panel=%d", &panel);
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    std::unique_ptr<QApplication> app;
    if (Desktop().start(screen, panel)) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app = std::make_unique<QApplication>(argc, argv);
        // As the program does: dialogs as wide as their titles, placed.
        ui::FitTitlesOfDialogs();
        QApplication::setOrganizationName("Velmora-Tests");
        QApplication::setApplicationName("QWIL-Tests");
    } else {
        std::fprintf(stderr, "\n*** NO X SERVER: %s. The window frames on a real window manager are NOT checked. ***\n\n",
                     qPrintable(Desktop().failure()));
    }
    return RUN_ALL_TESTS();
}

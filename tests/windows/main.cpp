// The window tests run on three screens of the offscreen platform, side by
// side: a small one of 1024 x 768 (the primary), a large one of 1600 x 1000
// and a tiny one of 640 x 480.
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "large", "x": 1024, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},
        {"name": "tiny", "x": 2624, "y": 0, "width": 640, "height": 480, "logicalDpi": 96}]})");
    f.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    // As the program does: every dialog as wide as its title.
    ui::FitTitlesOfDialogs();
    QApplication::setOrganizationName("Velmora-Tests");
    QApplication::setApplicationName("QWIL-Tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

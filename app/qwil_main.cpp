#include "core/Startup.h"
#include "core/controls/CoreControlsWiring.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    TStartup startup;
    InstallCoreControls(startup);
    return startup.Run(app);
}

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

// Every test program gets a QApplication so widget tests can create windows;
// the offscreen platform keeps them off any display.
int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Velmora-Tests");
    QApplication::setApplicationName("QWIL-Tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

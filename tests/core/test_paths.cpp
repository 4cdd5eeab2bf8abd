/*
 * Checks the path helpers. A trailing separator is added only when the path lacks one: empty stays
 * empty, and a trailing backslash counts as a separator. The start directory always ends with a
 * slash. The settings file is looked up in the start directory before the program's own directory.
 */
#include "core/Paths.h"
#include "support/TempIni.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

TEST(Paths, BackslashIsAddedOnlyWhenMissing)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""}, {"/data", "/data/"}, {"/data/", "/data/"}, {"dane", "dane/"},
        {"C:\\Dane\\", "C:\\Dane\\"}, {"/", "/"},
    };
    for (const Case& c : cases) {
        QString p = c.in;
        AddBackslash(p);
        EXPECT_EQ(p, c.out) << c.in;
        EXPECT_EQ(WithBackslash(c.in), c.out) << c.in;
        EXPECT_EQ(ShortPathName(c.in), c.out) << c.in;
    }
}

TEST(Paths, StartDirEndsWithSeparator)
{
    const QString saved = StartDir();
    InitStartDir();
    EXPECT_EQ(StartDir(), QDir::currentPath() + "/");
    SetStartDir("/srv/qwil");
    EXPECT_EQ(StartDir(), "/srv/qwil/");
    SetStartDir(saved);
}

TEST(Paths, IniFileInStartDirElseNextToTheProgram)
{
    TempIni t("[Database]\nData_path=/srv/dane\n");
    EXPECT_EQ(StartDir(), t.dir());
    EXPECT_EQ(GetIniFileName(), t.dir() + "QWIL.INI");
    // Once the temporary file is gone, the lookup falls back to the file next to the program.
    t.remove();
    EXPECT_EQ(GetIniFileName(), QCoreApplication::applicationDirPath() + "/QWIL.INI");
}

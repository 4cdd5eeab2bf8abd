/*
 * Tests the path helpers: adding a trailing separator, the start directory, where the ini file is
 * looked up and how the data path setting becomes an absolute folder. TempIni points the start
 * directory at its own folder, which the lookup test relies on.
 */
#include "platform/ini/DataPath.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "support/TempIni.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

TEST(Paths, BackslashIsAddedOnlyWhenMissing)
{
    // A separator is added only when one is missing. A trailing backslash counts as one, and an
    // empty path stays empty.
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
    // Puts back the saved start directory so later tests see the one they expect.
    SetStartDir(saved);
}

TEST(Paths, IniFileInStartDirElseNextToTheProgram)
{
    TempIni t("[Database]\nData_path=/srv/dane\n");
    EXPECT_EQ(StartDir(), t.dir());
    EXPECT_EQ(GetIniFileName(), t.dir() + "QWIL.INI");
    t.remove();
    // Once the file in StartDir is gone, the lookup falls back to the program's own directory.
    EXPECT_EQ(GetIniFileName(), QCoreApplication::applicationDirPath() + "/QWIL.INI");
}

TEST(Paths, DataPathNamesTheDataFolder)
{
    const QString cwd = QDir::cleanPath(QDir::currentPath());
    // A blank data path means the current directory. Relative paths are resolved against it,
    // backslashes become slashes, ".." is collapsed and no trailing separator is kept.
    struct Case { QString dataPath; QString folder; } cases[] = {
        {"", cwd},
        {"   ", cwd},
        {"/srv/dane/", "/srv/dane"},
        {"dane", cwd + "/dane"},
        {"..\\dane\\2024", QDir::cleanPath(cwd + "/../dane/2024")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDataFolder(c.dataPath), c.folder) << c.dataPath.toStdString();

    // Section and key match in any case, and the value is trimmed.
    TempIni t("[DATABASE]\ndata_path =  /srv/dane  \n");
    EXPECT_EQ(ReadDataPath(IniFile(GetIniFileName())), "/srv/dane");
    t.writeText("[Global]\nx=1\n");
    // With no Database section the data path is empty.
    EXPECT_EQ(ReadDataPath(IniFile(GetIniFileName())), "");
}

#include "platform/files/CheckedEngineFiles.h"
#include "platform/files/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The engine's result of opening `path` and running `sql` on it.
int EngineRun(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(h);
    return rc != SQLITE_OK ? rc : closed;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* kWrite = "INSERT INTO t VALUES (1)";

class CheckedEngineFilesTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString folder, outside;

    void SetUp() override
    {
        folder = root.filePath(QStringLiteral("dane"));
        ASSERT_TRUE(QDir().mkpath(folder));
        outside = root.filePath(QStringLiteral("cudzy"));
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze bajty\n");
        f.close();
        ASSERT_EQ(EngineRun(path("a.db"), "CREATE TABLE t(x)"), SQLITE_OK);
    }

    QString path(const char* name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }
};

// The engine's every other file opens as it always did while a scope lives:
// second names and links outside the scope's files are no concern of it.
TEST_F(CheckedEngineFilesTest, PathsNotAdmittedOpenAsBefore)
{
    const QString elsewhere = root.filePath(QStringLiteral("inne"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString b = elsewhere + QStringLiteral("/b.db");
    ASSERT_EQ(EngineRun(b, "PRAGMA journal_mode=WAL; CREATE TABLE t(x)"), SQLITE_OK);
    ASSERT_EQ(::link(QFile::encodeName(b).constData(), QFile::encodeName(root.filePath("b2.db")).constData()), 0);
    ASSERT_TRUE(QFile::link(b, elsewhere + QStringLiteral("/c.db")));
    ASSERT_EQ(EngineRun(path("inna.db"), "CREATE TABLE t(x)"), SQLITE_OK);
    ASSERT_EQ(::link(QFile::encodeName(path("inna.db")).constData(), QFile::encodeName(root.filePath("inna2.db")).constData()),
              0);

    const db::OpenFolder opened(folder);
    const db::Descriptor held{opened.open(QStringLiteral("a.db"), O_RDONLY)};
    db::CheckedEngineFiles files(opened);
    ASSERT_TRUE(files.isActive());
    ASSERT_TRUE(files.admit(QStringLiteral("a.db"), held.fd));
    EXPECT_EQ(EngineRun(b, kWrite), SQLITE_OK);
    EXPECT_EQ(EngineRun(elsewhere + QStringLiteral("/c.db"), kWrite), SQLITE_OK);
    EXPECT_EQ(EngineRun(path("inna.db"), "PRAGMA journal_mode=WAL; INSERT INTO t VALUES (1)"), SQLITE_OK);
    EXPECT_EQ(EngineRun(path("a.db"), "PRAGMA journal_mode=WAL; INSERT INTO t VALUES (1)"), SQLITE_OK);
    EXPECT_FALSE(files.refusal());
}

struct RefusedCase
{
    const char* name;
    const char* sql;
    // Puts something under a name of the scope's file; false where the
    // file system here cannot.
    std::function<bool(const QString& folder, const QString& outside)> put;
    const char* refused;
    bool changed;
    db::FileShape shape;
    // What the engine answers on its own once the scope has ended.
    int after = SQLITE_OK;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

bool HardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

class RefusedOpen : public CheckedEngineFilesTest, public ::testing::WithParamInterface<RefusedCase>
{
};

const RefusedCase kRefused[] = {
    {"ALogThatIsASecondNameOfAnOutsideFile", "PRAGMA journal_mode=WAL; INSERT INTO t VALUES (1)",
     [](const QString& f, const QString& o) { return HardLink(o, f + QStringLiteral("/a.db-wal")); }, "a.db-wal", false,
     db::FileShape::OtherNames},
    {"AJournalThatIsALinkToAnOutsideFile", kWrite,
     [](const QString& f, const QString& o) { return QFile::link(o, f + QStringLiteral("/a.db-journal")); },
     "a.db-journal", false, db::FileShape::NotPlain, SQLITE_CANTOPEN},
    {"TheFileSwappedForAnother", kWrite,
     [](const QString& f, const QString&) {
         return EngineRun(f + QStringLiteral("/x.db"), "CREATE TABLE t(x)") == SQLITE_OK
                && ::rename(QFile::encodeName(f + QStringLiteral("/x.db")).constData(),
                            QFile::encodeName(f + QStringLiteral("/a.db")).constData())
                       == 0;
     },
     "a.db", true, db::FileShape::OneName},
    {"TheFileGivenASecondNameOutside", kWrite,
     [](const QString& f, const QString& o) {
         return QFile::remove(o) && HardLink(f + QStringLiteral("/a.db"), o);
     },
     "a.db", false, db::FileShape::OtherNames},
};

// The scope's file opens only as the file checked, and the names the engine
// opens beside it only as plain files with one name: otherwise the engine
// is refused before it reads or writes a byte, and told why. Once the scope
// has ended the engine answers on its own again.
TEST_P(RefusedOpen, BeforeAByteIsWrittenAndSaysWhy)
{
    const db::OpenFolder opened(folder);
    const db::Descriptor held{opened.open(QStringLiteral("a.db"), O_RDONLY)};
    ASSERT_TRUE(GetParam().put(folder, outside));
    const QByteArray before = ReadAll(outside);
    {
        db::CheckedEngineFiles files(opened);
        ASSERT_TRUE(files.admit(QStringLiteral("a.db"), held.fd));
        EXPECT_NE(EngineRun(path("a.db"), GetParam().sql), SQLITE_OK);
        const auto refused = files.refusal();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->name, QString::fromLatin1(GetParam().refused));
        EXPECT_EQ(refused->changed, GetParam().changed);
        if (!refused->changed) {
            EXPECT_EQ(db::ShapeOf(refused->found), GetParam().shape);
        }
    }
    EXPECT_EQ(ReadAll(outside), before);
    EXPECT_EQ(EngineRun(path("a.db"), kWrite), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(CheckedEngineFiles, RefusedOpen, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

} // namespace

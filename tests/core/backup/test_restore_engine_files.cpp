// The engine opens, during a restore and its recovery, only what was checked:
// the data file and the restore's copy of it, and the names it opens beside
// them. Nothing outside the two folders changes, whatever stands under those
// names.
#include "tests/core/backup/BackUpFixture.h"
#include "core/backup/RestoreRecovery.h"
#include "platform/files/WorkFiles.h"

#include <fcntl.h>
#include <functional>

using namespace backuptest;
using backup::BackUpError;
using backup::Recovery;
using backup::RecoveryError;

namespace {


bool HardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A backup of the fixture's folders, then the data and the notes changed;
// a folder outside both with a file of another program.
class RestoreEngineFiles : public BackUpTest
{
protected:
    QString archive, newDump, outside, foreignFile;

    void SetUp() override
    {
        BackUpTest::SetUp();
        newDump = Dump(dataFile());
        archive = engine.Backup(0, kCreated);
        Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
        WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
        outside = root.filePath(QStringLiteral("poza"));
        ASSERT_TRUE(QDir().mkpath(outside));
        foreignFile = outside + QStringLiteral("/cudzy.txt");
        WriteFile(foreignFile, QByteArray("cudze bajty\n").repeated(100));
    }

    QString journal() const { return QDir(data).filePath(db::RestoreJournalName()); }

    // The restore's new copy of the data file, beside it.
    QString DataCopy() const
    {
        for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden))
            if (db::IsRestoreFileName(name) && ReadAll(QDir(data).filePath(name)).startsWith("SQLite format 3"))
                return name;
        return QString();
    }

    // A restore that fails with the user told `why`, every file as before.
    void ExpectRefusedAndUndone(const QString& why)
    {
        try {
            engine.Restore(archive);
            ADD_FAILURE() << "restored";
        } catch (const BackUpError& e) {
            EXPECT_TRUE(e.message().contains(why)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(journal()));
        EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("inna\n"));
        EXPECT_EQ(ReadAll(prog + QStringLiteral("/QWIL.INI")), kIni);
    }
};

struct CopyCompanionCase
{
    const char* name;
    const char* suffix;
    bool hard;
    // Refused with the journal kept; else the name goes and the restore is finished.
    bool refused;
};
void PrintTo(const CopyCompanionCase& c, std::ostream* os) { *os << c.name; }

class CopyCompanion : public RestoreEngineFiles, public ::testing::WithParamInterface<CopyCompanionCase>
{
protected:
    // The copy's name, once a restore has been stopped at its data file's
    // turn, the archive's data file of another page size than the data
    // file's: the recovery then rewrites the copy through the engine's
    // rollback journal first.
    QString StopAtTheDataTurn()
    {
        Exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA page_size=1024; VACUUM; PRAGMA journal_mode=WAL"));
        {
            maint::Connection c(dataFile(), false);
            EXPECT_EQ(maint::value(c.handle(), QStringLiteral("PRAGMA page_size")).toInt(), 1024);
        }
        EXPECT_TRUE(KilledInChild([&] {
            engine.StepHook = [](const char* step) { KillAt(step, "data"); };
            engine.Restore(archive);
        }));
        EXPECT_TRUE(QFileInfo::exists(journal()));
        return DataCopy();
    }
};

// A name the engine opens beside the copy standing for an outside file:
// the outside file never changes. A journal with a second name may be the
// engine's own, to be rolled back: refused with the restore's journal kept,
// and finished once the name has gone. Any other such name goes.
const CopyCompanionCase kCopyCompanions[] = {
    {"AJournalThatIsASecondNameOfAnOutsideFileIsRefused", "-journal", true, true},
    {"AJournalThatIsALinkGoes", "-journal", false, false},
    {"ALogThatIsASecondNameOfAnOutsideFileGoes", "-wal", true, false},
    {"AnIndexThatIsALinkGoes", "-shm", false, false},
};

TEST_P(CopyCompanion, NeverLetsTheRecoveryWriteOutside)
{
    const QString copy = StopAtTheDataTurn();
    ASSERT_FALSE(copy.isEmpty());
    const QString name = copy + QString::fromLatin1(GetParam().suffix);
    const QString companion = QDir(data).filePath(name);
    if (GetParam().hard)
        ASSERT_TRUE(HardLink(foreignFile, companion));
    else
        ASSERT_TRUE(QFile::link(foreignFile, companion));
    const QByteArray before = ReadAll(foreignFile);

    if (GetParam().refused) {
        try {
            backup::RecoverInterruptedRestore(data, prog);
            ADD_FAILURE() << "the recovery went on";
        } catch (const RecoveryError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("ma jeszcze inną nazwę"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("teraz dokończone"))) << e.message().toStdString();
        }
        EXPECT_EQ(ReadAll(foreignFile), before);
        EXPECT_TRUE(QFileInfo::exists(journal()));
        ASSERT_TRUE(QFile::remove(companion));
    }
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Finished);
    EXPECT_EQ(ReadAll(foreignFile), before);
    EXPECT_FALSE(QFileInfo::exists(companion) || QFileInfo(companion).isSymLink());
    EXPECT_EQ(Dump(dataFile()), newDump);
}

INSTANTIATE_TEST_SUITE_P(Restore, CopyCompanion, ::testing::ValuesIn(kCopyCompanions),
                         [](const ::testing::TestParamInfo<CopyCompanionCase>& i) { return std::string(i.param.name); });

// The engine's own journal beside the copy, left by a write to it stopped
// half-way, is rolled back into the copy: removed, it would leave the copy
// half-written, and that copy would become the data file.
TEST_F(CopyCompanion, TheEnginesOwnJournalBesideTheCopyIsRolledBack)
{
    const QString copy = StopAtTheDataTurn();
    ASSERT_FALSE(copy.isEmpty());
    const QString path = QDir(data).filePath(copy);
    ASSERT_TRUE(KilledInChild([&] {
        maint::Connection c(path, false);
        maint::exec(c.handle(), QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN; DELETE FROM Przelew; "
                                               "UPDATE FIRMY SET Adr_nazwa = 'w połowie'; CREATE TABLE zbedna(x); "
                                               "INSERT INTO zbedna WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                               "WHERE i < 200) SELECT zeroblob(4000) FROM n"));
        raise(SIGKILL);
    }));
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-journal")));
    // Without its journal the copy is not the archive's.
    const QString alone = root.filePath(QStringLiteral("bez-dziennika.db"));
    ASSERT_TRUE(QFile::copy(path, alone));
    ASSERT_NE(Dump(alone), newDump);

    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Finished);
    EXPECT_EQ(Dump(dataFile()), newDump);
}

// The data file swapped, after its check, for a second name of another
// program's database, with a log beside it holding rows for that database:
// the engine never opens the swapped file, so the log never reaches it.
TEST_F(RestoreEngineFiles, ALogBesideADataFileSwappedAfterItsCheckNeverReachesTheOtherDatabase)
{
    const QString foreign = outside + QStringLiteral("/inna.db");
    ASSERT_TRUE(QFile::copy(dataFile(), foreign));
    {
        maint::Connection f(foreign, false);
        maint::exec(f.handle(), QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'poza'"));
    }
    // The log: rows written into a twin of the other database, taken while
    // they are in its log alone.
    const QString twin = outside + QStringLiteral("/blizniak.db");
    ASSERT_TRUE(QFile::copy(foreign, twin));
    QByteArray wal;
    {
        maint::Connection t(twin, false);
        maint::exec(t.handle(), QStringLiteral("PRAGMA wal_autocheckpoint=0; UPDATE FIRMY SET Adr_nazwa = 'z dziennika'"));
        wal = ReadAll(twin + QStringLiteral("-wal"));
    }
    ASSERT_GT(wal.size(), 32);
    const QByteArray before = ReadAll(foreign);

    bool dataTurn = false, swapped = false;
    engine.StepHook = [&](const char* step) { dataTurn = dataTurn || strcmp(step, "data") == 0; };
    db::FileStepHook = [&] {
        if (!dataTurn || swapped)
            return;
        swapped = true;
        const QString x = QDir(data).filePath(QStringLiteral("x"));
        ASSERT_TRUE(HardLink(foreign, x));
        ASSERT_EQ(::rename(QFile::encodeName(x).constData(), QFile::encodeName(dataFile()).constData()), 0);
        WriteFile(dataFile() + QStringLiteral("-wal"), wal);
    };
    ExpectRefusedAndUndone(QStringLiteral("został zmieniony w trakcie odtwarzania"));
    db::FileStepHook = nullptr;
    engine.StepHook = nullptr;
    EXPECT_TRUE(swapped);
    EXPECT_EQ(ReadAll(foreign), before);
}

// The live data file's log or its index standing for an outside file, by a
// second name or a link: refused before the engine opens the data file,
// nothing outside changed, every file as before.
struct CompanionCase
{
    const char* name;
    const char* suffix;
    bool hard;
    const char* why;
};
void PrintTo(const CompanionCase& c, std::ostream* os) { *os << c.name; }

class LiveCompanion : public RestoreEngineFiles, public ::testing::WithParamInterface<CompanionCase>
{
};

const CompanionCase kCompanions[] = {
    {"ALogThatIsASecondNameOfAnOutsideFile", "-wal", true, "ma jeszcze inną nazwę"},
    {"ALogThatIsALinkToAnOutsideFile", "-wal", false, "nie jest zwykłym plikiem (dowiązanie symboliczne)"},
    {"AnIndexThatIsASecondNameOfAnOutsideFile", "-shm", true, "ma jeszcze inną nazwę"},
    {"AnIndexThatIsALinkToAnOutsideFile", "-shm", false, "nie jest zwykłym plikiem (dowiązanie symboliczne)"},
};

TEST_P(LiveCompanion, IsRefusedAndNothingOutsideChanges)
{
    const QString companion = dataFile() + QString::fromLatin1(GetParam().suffix);
    if (GetParam().hard)
        ASSERT_TRUE(HardLink(foreignFile, companion));
    else
        ASSERT_TRUE(QFile::link(foreignFile, companion));
    const QByteArray before = ReadAll(foreignFile);
    const QByteArray dataBefore = ReadAll(dataFile());
    ExpectRefusedAndUndone(QString::fromUtf8(GetParam().why));
    EXPECT_EQ(ReadAll(foreignFile), before);
    EXPECT_EQ(ReadAll(dataFile()), dataBefore);
}

INSTANTIATE_TEST_SUITE_P(Restore, LiveCompanion, ::testing::ValuesIn(kCompanions),
                         [](const ::testing::TestParamInfo<CompanionCase>& i) { return std::string(i.param.name); });

} // namespace

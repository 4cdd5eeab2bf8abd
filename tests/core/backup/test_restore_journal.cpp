#include "tests/core/backup/BackUpFixture.h"
#include "core/backup/BackUpStaging.h"
#include "core/backup/RestoreJournal.h"
#include "core/backup/StagingFiles.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "support/MessageRecorder.h"
#include "support/SetupScope.h"
#include "support/SqlHelpers.h"

#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>

namespace backup {
void PrintTo(Recovery r, std::ostream* os)
{
    *os << (r == Recovery::None ? "None" : r == Recovery::Finished ? "Finished" : "Undone");
}
} // namespace backup

using namespace backuptest;
using backup::BackUpError;
using backup::Recovery;

namespace {

const QDateTime kCreated(QDate(2026, 12, 1), QTime(9, 15));

// A backup of the fixture's folders ("new"), then every file changed ("old").
class InterruptedRestore : public BackUpTest
{
protected:
    QString archive, oldDump, newDump;

    void SetUp() override
    {
        BackUpTest::SetUp();
        newDump = Dump(dataFile());
        archive = engine.Backup(0, kCreated);
        Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
        oldDump = Dump(dataFile());
        WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
        IniFile ini(engine.SettingsFile);
        ini.WriteString(QStringLiteral("Firma"), QStringLiteral("Nazwa"), QStringLiteral("Inna"));
        ASSERT_TRUE(ini.UpdateFile());
    }

    QString CompanyName() const
    {
        return IniFile(engine.SettingsFile).ReadString(QStringLiteral("Firma"), QStringLiteral("Nazwa"), QString());
    }

    // Every file old, or every file new, and nothing of the run left behind.
    void ExpectAll(bool restored)
    {
        EXPECT_EQ(Dump(dataFile()), restored ? newDump : oldDump);
        EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), restored ? QByteArray("notatka\n") : QByteArray("inna\n"));
        EXPECT_EQ(CompanyName(), restored ? QStringLiteral("Zakład Usługowy \"Źdźbło\"") : QStringLiteral("Inna"));
        QStringList dataFiles = QDir(data).entryList(QDir::Files | QDir::Hidden);
        dataFiles.removeAll(QStringLiteral("qwil.db-wal"));
        dataFiles.removeAll(QStringLiteral("qwil.db-shm"));
        EXPECT_EQ(dataFiles, (QStringList{"notatki.txt", "qwil.db"}));
        EXPECT_EQ(QDir(prog).entryList(QDir::Files | QDir::Hidden), QStringList{"QWIL.INI"});
    }

    // A restore killed at the `call`-th time it reaches `step`.
    void KillRestoreAt(const char* step, int call)
    {
        ASSERT_TRUE(KilledInChild([&] {
            int calls = 0;
            engine.StepHook = [&](const char* s) {
                if (strcmp(s, step) == 0 && ++calls == call)
                    raise(SIGKILL);
            };
            engine.Restore(archive);
        }));
        ASSERT_TRUE(QFileInfo::exists(QDir(data).filePath(backup::RestoreJournalName())));
    }
};

struct KillCase
{
    const char* name;
    const char* step;
    int call;
    Recovery outcome;
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledRestore : public InterruptedRestore, public ::testing::WithParamInterface<KillCase>
{
};

// The other files go in one by one, the data file last.
const KillCase kKills[] = {
    {"BeforeTheFirstFile", "install", 1, Recovery::Undone},
    {"BetweenTheFiles", "install", 2, Recovery::Undone},
    {"BeforeTheDataFilesTurn", "data-turn", 1, Recovery::Undone},
    {"AtTheDataFilesTurn", "data", 1, Recovery::Finished},
    {"WhileCleaningUp", "cleanup", 1, Recovery::Finished},
};

TEST_P(KilledRestore, IsUndoneOrFinishedAndTheUserTold)
{
    KillRestoreAt(GetParam().step, GetParam().call);
    QString told;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, &told), GetParam().outcome);
    const bool finished = GetParam().outcome == Recovery::Finished;
    EXPECT_TRUE(told.contains(finished ? QStringLiteral("Zostało teraz dokończone") : QStringLiteral("Zostało teraz wycofane")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("01.12.2026, godz. 09:15"))) << told.toStdString();
    ExpectAll(finished);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data), Recovery::None) << "done once";
}

INSTANTIATE_TEST_SUITE_P(Restore, KilledRestore, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// A failure inside the run puts back the files already in.
TEST_F(InterruptedRestore, AFailureBetweenTheFilesPutsBackThoseAlreadyIn)
{
    for (const char* step : {"install", "data"}) {
        int calls = 0;
        engine.StepHook = [&](const char* s) {
            if (strcmp(s, step) == 0 && ++calls == (strcmp(step, "install") == 0 ? 2 : 1))
                throw BackUpError(QStringLiteral("przerwane"));
        };
        EXPECT_THROW(engine.Restore(archive), BackUpError) << step;
        ExpectAll(false);
        EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(backup::RestoreJournalName())));
    }
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ExpectAll(true);
}

// The next restore deals with the journal first and says so.
TEST_F(InterruptedRestore, TheNextRestoreFinishesTheKilledOneFirst)
{
    KillRestoreAt("data", 1);
    QStringList told;
    engine.Notice = [&told](const QString& text) { told << text; };
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("dokończone")));
    ExpectAll(true);
}

// A journal that a restore still running holds is not touched.
TEST_F(InterruptedRestore, ARunningRestoresJournalIsLeftAlone)
{
    KillRestoreAt("install", 2);
    const QString journal = QDir(data).filePath(backup::RestoreJournalName());
    const int fd = ::open(QFile::encodeName(journal).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto before = Contents(data);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data), Recovery::None);
    backup::RemoveLeftovers(data);
    EXPECT_EQ(Contents(data), before);
    ::close(fd);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data), Recovery::Undone);
    ExpectAll(false);
}

// The start-up recovers before it opens anything, and tells the user.
TEST_F(InterruptedRestore, TheNextStartFinishesItAndSaysSo)
{
    KillRestoreAt("data", 1);
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + data + QStringLiteral("\n"));
    MessageRecorder boxes;
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"}));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
        EXPECT_EQ(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'zmieniona'")).toInt(), 0);
        EXPECT_GT(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM Przelew")).toInt(), 0);
    }
    db::Database::main().closeAll();
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("notatka\n"));
    EXPECT_EQ(CompanyName(), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(backup::RestoreJournalName())));
}

} // namespace

// A look that fails once: at the data file, the journal, the kept outcome.
#include "tests/core/backup/RestoreHarness.h"

namespace restoretest {
namespace {

// A look at the data file that fails at its turn, while another program
// holds the data file, tells nothing: the copy never goes in under its name,
// and the restore is a failure put back.
TEST_F(InterruptedRestore, AFailedLookAtAHeldDataFileNeverRenamesOverIt)
{
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(dataFile()).constData(), &before), 0);
    bool atData = false;
    engine.StepHook = [&](const char* step) { atData = atData || strcmp(step, "data") == 0; };
    auto fail = std::make_shared<FailOnce>(FailOnce{"statx", EIO, [&] { return atData; }});
    {
        Holder holder(dataFile());
        ASSERT_TRUE(holder.holding());
        db::FileFaultHook = [fail](const char* call) { return (*fail)(call); };
        try {
            engine.Restore(archive);
            ADD_FAILURE() << "restored over a data file another program holds";
        } catch (const backup::RestorePendingError& e) {
            ADD_FAILURE() << e.message().toStdString();
        } catch (const RecoveryError& e) {
            ADD_FAILURE() << e.message().toStdString();
        } catch (const BackUpError& e) {
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("Nie można sprawdzić pliku %1 (błąd odczytu lub zapisu dysku).").arg(dataFile())))
                << e.message().toStdString();
        }
        db::FileFaultHook = nullptr;
        engine.StepHook = nullptr;
    }
    EXPECT_EQ(fail->failed, 1);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(dataFile()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the data file was renamed over";
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None) << told.toStdString();
    ExpectAll(false);
}

// A stopped restore's own journal that cannot be looked at or read for a
// moment is told as unreadable, with the reason, by QWIL and by Stockwyn
// alike, never as a file to delete; nothing changes, and the next start
// finishes it. Each look fails after the restore's lock is taken, at the
// journal.
struct UnreadableJournalCase
{
    const char* name;
    const char* call;
    int error;
    const char* reason;
};
void PrintTo(const UnreadableJournalCase& c, std::ostream* os) { *os << c.name; }

class UnreadableJournal : public InterruptedRestore, public ::testing::WithParamInterface<UnreadableJournalCase>
{
};

const UnreadableJournalCase kUnreadableJournals[] = {
    {"ItsLookFails", "statx", EIO, "błąd odczytu lub zapisu dysku"},
    {"ItsOpeningFails", "open-look", EIO, "błąd odczytu lub zapisu dysku"},
    {"ItsOpeningIsRefused", "open-look", EACCES, "brak uprawnień"},
    {"TheLookAtWhatWasOpenedFails", "fstat", EIO, "błąd odczytu lub zapisu dysku"},
    {"ItsReadFails", "read", EIO, "błąd odczytu lub zapisu dysku"},
};

TEST_P(UnreadableJournal, IsToldUnreadableAndKeptThenFinished)
{
    const UnreadableJournalCase& c = GetParam();
    KillRestoreAt("data", 1);
    const QByteArray bytes = ReadAll(journal());
    const Folders before = Save();
    const auto expectUnreadable = [&](const QString& text, const char* who) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Nie daje się odczytać pliku %1, dziennika").arg(journal())))
            << who << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(%1)").arg(QString::fromUtf8(c.reason)))) << who << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Usuń ten plik"))) << who << ": " << text.toStdString();
    };
    for (const bool stockwyn : {false, true}) {
        // The lock's own file is looked at and opened first: the fault waits for its flock.
        bool locked = false;
        auto fail = std::make_shared<FailOnce>(FailOnce{c.call, c.error, [&] { return locked; }});
        db::FileFaultHook = [fail, &locked](const char* call) {
            locked = locked || strcmp(call, "flock") == 0;
            return (*fail)(call);
        };
        QString text;
        if (stockwyn) {
            text = db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn);
        } else {
            try {
                backup::RecoverInterruptedRestore(data, prog);
                ADD_FAILURE() << "acted on a journal it could not read";
            } catch (const RecoveryError& e) {
                text = e.message();
            }
        }
        db::FileFaultHook = nullptr;
        EXPECT_EQ(fail->failed, 1) << (stockwyn ? "Stockwyn" : "QWIL");
        expectUnreadable(text, stockwyn ? "Stockwyn" : "QWIL");
        EXPECT_EQ(ReadAll(journal()), bytes);
        EXPECT_EQ(Save().data, before.data);
        EXPECT_EQ(Save().prog, before.prog);
    }
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz dokończone"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

INSTANTIATE_TEST_SUITE_P(Restore, UnreadableJournal, ::testing::ValuesIn(kUnreadableJournals),
                         [](const ::testing::TestParamInfo<UnreadableJournalCase>& i) { return std::string(i.param.name); });

// An outcome kept to be told that cannot be read once is neither removed
// nor written over: it is told at a later look. Where the read fails just
// as another recovery tells its own outcome, seeing that one leaves the
// kept one for the next look.
TEST_F(InterruptedRestore, AKeptOutcomeThatCannotBeReadOnceIsToldLater)
{
    const QString kept = QDir(data).filePath(db::RecoveryMessageName());
    KillRestoreAt("data", 1);
    QString first;
    ASSERT_EQ(backup::RecoverInterruptedRestore(data, prog, &first), Recovery::Finished);
    const QByteArray bytes = ReadAll(kept);
    ASSERT_FALSE(bytes.isEmpty());
    for (const char* call : {"statx", "open-look", "fstat", "read"}) {
        // The looks for a journal and an older version's mark come first.
        auto fail = std::make_shared<FailOnce>(FailOnce{call, EIO});
        fail->skip = strcmp(call, "statx") == 0 ? 2 : 0;
        db::FileFaultHook = [fail](const char* c) { return (*fail)(c); };
        QString told;
        try {
            backup::RecoverInterruptedRestore(data, prog, &told);
        } catch (const BackUpError& e) {
            ADD_FAILURE() << call << ": " << e.message().toStdString();
        }
        db::FileFaultHook = nullptr;
        EXPECT_EQ(fail->failed, 1) << call;
        EXPECT_TRUE(told.isEmpty()) << call << ": " << told.toStdString();
        backup::RecoveryMessageShown(data);
        EXPECT_EQ(ReadAll(kept), bytes) << call;
    }
    // Then another restore stopped and finished; the kept outcomes cannot
    // be read as the recovery gathers what it tells.
    KillRestoreAt("data", 1);
    auto fail = std::make_shared<FailOnce>(FailOnce{"read", EIO, [this] { return !QFileInfo::exists(journal()); }});
    db::FileFaultHook = [fail](const char* c) { return (*fail)(c); };
    QString second;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &second), Recovery::Finished);
    db::FileFaultHook = nullptr;
    EXPECT_EQ(fail->failed, 1);
    backup::RecoveryMessageShown(data);
    QString later;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &later), Recovery::Finished);
    EXPECT_EQ(later, first) << "the first outcome was lost untold";
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::None);
    EXPECT_FALSE(QFileInfo::exists(kept));
    ExpectAll(true);
}


// A look that fails just after the data file was opened, where the start
// and Stockwyn look again for a restore begun meanwhile: nothing is known,
// so the data stay closed, and the user is told which look failed and why,
// not that a restore was stopped.
struct LookOnceOpenCase
{
    const char* name;
    const char* call;
    bool atTheJournal;   // else at the data folder
};
void PrintTo(const LookOnceOpenCase& c, std::ostream* os) { *os << c.name; }

class FailedLookOnceTheDataAreOpen : public InterruptedRestore, public ::testing::WithParamInterface<LookOnceOpenCase>
{
};

const LookOnceOpenCase kLooksOnceOpen[] = {
    {"AtTheDataFolder", "open-folder", false},
    {"AtTheJournalsName", "statx", true},
};

TEST_P(FailedLookOnceTheDataAreOpen, IsToldWithTheReasonByQwilAndStockwyn)
{
    const LookOnceOpenCase& c = GetParam();
    const QString looked = c.atTheJournal ? journal() : data;
    const QString why = QStringLiteral("%1 (błąd odczytu lub zapisu dysku).").arg(looked);
    const auto expectTold = [&](const QString& told, const QString& then) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("Nie wiadomo, czy w folderze danych\r\n%1\r\n").arg(data)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(why)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("przerwane"))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("Usuń przyczynę błędu (albo poproś o to administratora), a potem ") + then))
            << told.toStdString();
    };
    {
        auto fail = std::make_shared<FailOnce>(FailOnce{c.call, EIO, [] { return db::Database::main().isOpen(); }});
        db::FileFaultHook = [fail](const char* call) { return (*fail)(call); };
        const QString told = RefusedStart();
        db::FileFaultHook = nullptr;
        EXPECT_EQ(fail->failed, 1);
        expectTold(told, QStringLiteral("uruchom program ponownie."));
        EXPECT_TRUE(told.contains(QStringLiteral("Program zostanie teraz zamknięty."))) << told.toStdString();
    }
    {
        StartIn start(prog);
        StockData stock;
        auto fail = std::make_shared<FailOnce>(FailOnce{c.call, EIO, [&stock] { return stock.database().isOpen(); }});
        db::FileFaultHook = [fail](const char* call) { return (*fail)(call); };
        try {
            stock.connect(data);
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            expectTold(e.message(), QStringLiteral("połącz się ponownie."));
        }
        db::FileFaultHook = nullptr;
        EXPECT_EQ(fail->failed, 1);
        EXPECT_FALSE(stock.isConnected());
    }
    ExpectAll(false);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailedLookOnceTheDataAreOpen, ::testing::ValuesIn(kLooksOnceOpen),
                         [](const ::testing::TestParamInfo<LookOnceOpenCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace restoretest

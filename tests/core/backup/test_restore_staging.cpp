// A restore's own work: the date it writes into its journal is read back as
// its own whatever the archive says, and its staging folder is private and
// its own even when another program's start cleans up beside it.
#include "tests/core/backup/BackUpFixture.h"
#include "core/backup/BackUpStaging.h"
#include "core/backup/RestoreRecovery.h"
#include "core/backup/StagingFiles.h"
#include "platform/files/RestoreJournal.h"

#include <QSet>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>

using namespace backuptest;
using backup::BackUpError;
using backup::Recovery;

namespace {

const QDateTime kMade(QDate(2026, 12, 1), QTime(9, 15));

// Thrown from a step hook: the run stops where it stands, as a killed one
// would, and leaves its journal.
struct Stop
{
};

// The archive with another date in its header, sealed again as the program
// seals it: a real backup made under a wrong clock.
QByteArray Redated(const QByteArray& archive, double days)
{
    backup::Header h;
    if (!backup::DecodeHeader(archive, &h))
        return {};
    QList<QByteArray> sums;
    qsizetype at = backup::kHeaderSize;
    for (int i = 0; i < h.FileCount; ++i) {
        backup::Record r;
        if (!backup::DecodeRecord(archive.mid(at, backup::kRecordSize), &r))
            return {};
        sums << r.Sum;
        at += backup::kRecordSize + r.Size;
    }
    h.Created = days;
    h.Seal = backup::HeaderSeal(h, sums);
    QByteArray out = archive;
    out.replace(0, backup::kHeaderSize, backup::EncodeHeader(h));
    return out;
}

// A backup of the fixture's folders ("new"), then every file changed ("old").
class StagedRestore : public BackUpTest
{
protected:
    QString archive, newDump, oldDump;

    void SetUp() override
    {
        BackUpTest::SetUp();
        newDump = Dump(dataFile());
        archive = engine.Backup(0, kMade);
        ASSERT_FALSE(archive.isEmpty());
        Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
        oldDump = Dump(dataFile());
        WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    }

    void ExpectRestored(bool restored)
    {
        EXPECT_EQ(Dump(dataFile()), restored ? newDump : oldDump);
        EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), restored ? QByteArray("notatka\n") : QByteArray("inna\n"));
        EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(backup::RestoreJournalName())));
        EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// ---- The archive's date, written into the journal and read back ----

struct DateCase
{
    const char* name;
    double days;            // the header's Created
    const char* shown;      // what the journal and the user's message say
    QByteArray fileName;    // one more data file the archive brings, as UTF-8
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

double Day(int y, int m, int d, int h = 0, int min = 0)
{
    return backup::ToDayNumber(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// The longest name a folder takes: NAME_MAX bytes in UTF-8.
QByteArray Longest(const QByteArray& letter)
{
    const QByteArray tail = ".txt";
    QByteArray name;
    while (name.size() + letter.size() + tail.size() <= NAME_MAX)
        name += letter;
    while (name.size() + tail.size() < NAME_MAX)
        name += 'a';
    return name + tail;
}

const DateCase kDates[] = {
    {"AnOrdinaryDate", Day(2026, 12, 1, 9, 15), "01.12.2026, godz. 09:15", "notatki dodatkowe.txt"},
    {"TheLastMinuteOfYear9999", Day(9999, 12, 31, 23, 59), "31.12.9999, godz. 23:59", "inne.txt"},
    {"TheFirstMinuteOfYear10000", Day(10000, 1, 1), "01.01.10000, godz. 00:00", "inne.txt"},
    {"AFarYear", Day(123456, 1, 2, 12, 0), "02.01.123456, godz. 12:00", "inne.txt"},
    {"TheLastDayOfYear999", Day(999, 12, 31, 8, 0), "31.12.0999, godz. 08:00", "inne.txt"},
    {"TheFirstDayOfTheEra", Day(1, 1, 1, 10, 30), "01.01.0001, godz. 10:30", "inne.txt"},
    {"AYearBeforeTheEra", Day(-44, 1, 15, 12, 0), "15.01.-0044, godz. 12:00", "inne.txt"},
    {"DayZero", 0.0, "30.12.1899, godz. 00:00", "inne.txt"},
    {"ANegativeDayNumber", -1.5, "28.12.1899, godz. 12:00", "inne.txt"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "nieznanego dnia", "inne.txt"},
    {"Infinity", std::numeric_limits<double>::infinity(), "nieznanego dnia", "inne.txt"},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), "nieznanego dnia", "inne.txt"},
    {"TheLargestNumber", std::numeric_limits<double>::max(), "nieznanego dnia", "inne.txt"},
    {"BeyondTheCalendar", -1e12, "nieznanego dnia", "inne.txt"},
    {"PolishLettersAndSpaces", Day(10000, 1, 1), "01.01.10000, godz. 00:00", "Zażółć gęślą jaźń — ŁÓDŹ.txt"},
    {"TheLongestPlainName", Day(2026, 12, 1, 9, 15), "01.12.2026, godz. 09:15", Longest("a")},
    {"TheLongestNameInPolishLetters", Day(99999, 12, 31, 23, 59), "31.12.99999, godz. 23:59", Longest("ż")},
};

class ArchiveDate : public StagedRestore, public ::testing::WithParamInterface<DateCase>
{
protected:
    QString extra;

    void SetUp() override
    {
        BackUpTest::SetUp();
        extra = QDir(data).filePath(QString::fromUtf8(GetParam().fileName));
        ASSERT_EQ(QFile::encodeName(QFileInfo(extra).fileName()), GetParam().fileName);
        WriteFile(extra, "z kopii\n");
        newDump = Dump(dataFile());
        archive = engine.Backup(0, kMade);
        ASSERT_FALSE(archive.isEmpty());
        const QByteArray redated = Redated(ReadAll(archive), GetParam().days);
        ASSERT_FALSE(redated.isEmpty());
        WriteFile(archive, redated);
        Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
        oldDump = Dump(dataFile());
        WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
        WriteFile(extra, "sprzed odtwarzania\n");
    }
};

// Whatever date an archive carries, a restore stopped at its data turn
// leaves a journal that every reader takes for the program's own and that
// the next start finishes.
TEST_P(ArchiveDate, AStoppedRestoresJournalIsReadBackAsOwnAndFinished)
{
    const DateCase& c = GetParam();
    const QString shown = QString::fromUtf8(c.shown);
    engine.StepHook = [](const char* step) {
        if (strcmp(step, "data") == 0)
            throw Stop();
    };
    EXPECT_THROW(engine.Restore(archive), Stop);
    engine.StepHook = nullptr;
    const QString journal = QDir(data).filePath(backup::RestoreJournalName());
    ASSERT_TRUE(QFileInfo::exists(journal));

    const db::JournalVerdict verdict = db::JudgeRestoreJournal(ReadAll(journal), {data, prog});
    EXPECT_EQ(verdict.kind, db::JournalVerdict::Own) << verdict.why.toStdString();
    EXPECT_EQ(verdict.journal.created, shown);
    EXPECT_TRUE(verdict.journal.dataTurn);

    const QString inTheWay = db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn);
    EXPECT_TRUE(inTheWay.startsWith(QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane").arg(shown)))
        << inTheWay.toStdString();

    QString told;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &told), Recovery::Finished);
    EXPECT_TRUE(told.contains(QStringLiteral("z kopii zapasowej z %1\r\n").arg(shown))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz dokończone"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(ReadAll(extra), QByteArray("z kopii\n"));
    ExpectRestored(true);
}

INSTANTIATE_TEST_SUITE_P(Restore, ArchiveDate, ::testing::ValuesIn(kDates),
                         [](const ::testing::TestParamInfo<DateCase>& i) { return std::string(i.param.name); });

// What is shown as an archive's date is only ever a text the program
// writes: a hand-made journal's other text is not taken for one.
TEST(ArchiveDateText, AcceptsOnlyWhatTheProgramWrites)
{
    for (const char* own : {"", "nieznanego dnia", "01.12.2026, godz. 09:15", "01.01.10000, godz. 00:00",
                            "31.12.0999, godz. 08:00", "15.01.-0044, godz. 12:00"})
        EXPECT_TRUE(db::IsArchiveDateText(QString::fromUtf8(own))) << own;
    for (const char* foreign : {"Uruchom program ponownie", "1.12.2026, godz. 09:15", "01.12.26, godz. 09:15",
                                "31.02.2026, godz. 09:15", "01.12.2026, godz. 24:00", "01.12.02026, godz. 09:15",
                                "01.12.-02026, godz. 09:15", "01.01.0000, godz. 00:00", "01.12.2026, godz. 09:15\r\nUsuń",
                                "01.12.99999999999, godz. 09:15", "nieznanego dnia ", "01.12.2026 godz. 09:15"})
        EXPECT_FALSE(db::IsArchiveDateText(QString::fromUtf8(foreign))) << foreign;
}

// ---- The staging folder ----

// Another program's start cleaning up the staging root at the n-th step
// after a staging folder appears in it (1: made, not yet opened; 2: opened,
// not yet locked), once or for every folder made.
class CleanUpAt
{
public:
    CleanUpAt(const QString& root, int step, bool everyFolder) : m_root(root), m_step(step), m_every(everyFolder)
    {
        db::FileStepHook = [this] { Step(); };
    }
    ~CleanUpAt() { db::FileStepHook = nullptr; }
    int removed() const { return m_removed; }

private:
    void Step()
    {
        if (m_inside)
            return;
        const QStringList now = QDir(m_root).entryList({db::StagingFolderMark() + QLatin1Char('*')},
                                                       QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        bool fresh = false;
        for (const QString& name : now)
            if (!m_seen.contains(name)) {
                m_seen.insert(name);
                fresh = true;
            }
        m_count = fresh ? 1 : m_count + 1;
        if (m_count != m_step || (m_removed > 0 && !m_every))
            return;
        m_inside = true;
        backup::RemoveLeftovers(m_root);
        m_inside = false;
        m_removed += int(now.size() - QDir(m_root).entryList({db::StagingFolderMark() + QLatin1Char('*')},
                                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
                                          .size());
    }

    QString m_root;
    int m_step;
    bool m_every;
    bool m_inside = false;
    int m_count = 0;
    int m_removed = 0;
    QSet<QString> m_seen;
};

// What the staging folder is while the archive's files go into it.
struct Staged
{
    QStringList folders;
    mode_t mode = 0, dataMode = 0, progMode = 0;
    bool locked = false;
};

Staged LookAtStaging(const QString& root)
{
    Staged s;
    s.folders = QDir(root).entryList({db::StagingFolderMark() + QLatin1Char('*')},
                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    if (s.folders.size() != 1)
        return s;
    const QString path = QDir(root).filePath(s.folders.first());
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        s.mode = st.st_mode & 07777;
    if (::lstat(QFile::encodeName(path + QStringLiteral("/data")).constData(), &st) == 0)
        s.dataMode = st.st_mode & 07777;
    if (::lstat(QFile::encodeName(path + QStringLiteral("/prog")).constData(), &st) == 0)
        s.progMode = st.st_mode & 07777;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    s.locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    return s;
}

struct WindowCase
{
    const char* name;
    int step;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWindows[] = {
    {"MadeNotYetOpened", 1},
    {"OpenedNotYetLocked", 2},
};

class StagingWindow : public StagedRestore, public ::testing::WithParamInterface<WindowCase>
{
};

// A clean-up exactly between the staging folder's making and its lock: the
// restore works whole in a folder of its own, private and locked.
TEST_P(StagingWindow, ACleanUpThereLeavesTheRestoreWholeInAPrivateLockedFolder)
{
    std::optional<Staged> seen;
    engine.StepHook = [&](const char* step) {
        if (strcmp(step, "unpack") == 0 && !seen)
            seen = LookAtStaging(staging);
    };
    bool restored = false;
    int removed = 0;
    {
        CleanUpAt cleanUp(staging, GetParam().step, false);
        EXPECT_NO_THROW(restored = engine.Restore(archive));
        removed = cleanUp.removed();
    }
    engine.StepHook = nullptr;
    EXPECT_EQ(removed, 1) << "the clean-up did not meet the folder in its window";
    EXPECT_TRUE(restored);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->folders.size(), 1) << seen->folders.join(' ').toStdString();
    EXPECT_EQ(seen->mode, mode_t(0700));
    EXPECT_EQ(seen->dataMode, mode_t(0700));
    EXPECT_EQ(seen->progMode, mode_t(0700));
    EXPECT_TRUE(seen->locked);
    ExpectRestored(true);
}

INSTANTIATE_TEST_SUITE_P(Restore, StagingWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// A clean-up that takes every folder made gives up after a bounded number
// of tries, says so, and has changed nothing.
TEST_F(StagedRestore, ACleanUpTakingEveryStagingFolderEndsTheRestoreWithNothingChanged)
{
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    try {
        CleanUpAt cleanUp(staging, 2, true);
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie można utworzyć katalogu tymczasowego w folderze %1: każdy utworzony "
                                              "tam katalog był od razu usuwany przez inny program.\r\nSpróbuj ponownie za chwilę.")
                                   .arg(staging));
    }
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
    ExpectRestored(false);
}

// Every call that makes a file or a folder of the restore's own is checked:
// its failure ends the restore with the system's reason, nothing changed.
struct FaultCase
{
    const char* name;
    const char* call;
    int error;
    const char* begins;   // %1: the staging root for a staging folder, else the data folder
    const char* ends;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaults[] = {
    {"AStagingSubFolder", "mkdirat", ENOSPC, "Nie można utworzyć katalogu %1/qwil-kopia-", "/data (brak miejsca na dysku)."},
    {"ANewFilesLock", "flock", ENOLCK, "Nie można zapisać pliku %1/notatki.txt",
     " (system plików nie pozwala zablokować pliku)."},
    {"ANewFilesPermissions", "fchmod", EPERM, "Nie można zapisać pliku %1/notatki.txt", " (brak uprawnień)."},
};

class FailingCall : public StagedRestore, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(FailingCall, EndsTheRestoreWithTheReasonAndNothingChanged)
{
    const FaultCase& c = GetParam();
    const bool staged = strcmp(c.call, "mkdirat") == 0;
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    // The files' calls from the files' turn on, so that only the restore's
    // own fail.
    bool armed = staged;
    engine.StepHook = [&armed](const char* step) {
        if (strcmp(step, "replace") == 0)
            armed = true;
    };
    int failed = 0;
    db::FileFaultHook = [&](const char* call) {
        if (!armed || strcmp(call, c.call) != 0)
            return 0;
        ++failed;
        return c.error;
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        const QString begins = QString::fromUtf8(c.begins).arg(staged ? staging : data);
        EXPECT_TRUE(e.message().startsWith(begins)) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(c.ends))) << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    engine.StepHook = nullptr;
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
    ExpectRestored(false);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailingCall, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

} // namespace

#include "tests/core/backup/BackUpFixture.h"
#include "core/backup/BackUpStaging.h"
#include "core/backup/RestoreCommit.h"
#include "core/backup/StagingFiles.h"
#include "core/maintenance/TReindexForm.h"
#include "core/startup/Progress.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/files/PendingRestore.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "stockedit/StockData.h"
#include "core/backup/TBackUp32.h"
#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUp.h"
#include "core/controls/TRadioGroup.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/SqlHelpers.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace backup {
void PrintTo(Recovery r, std::ostream* os)
{
    *os << (r == Recovery::None ? "None" : r == Recovery::Finished ? "Finished" : "Undone");
}
} // namespace backup

using namespace backuptest;
using backup::BackUpError;
using backup::Recovery;
using backup::RecoveryError;
using backup::RestoreRunningError;

namespace {


// Which side every file of a restore is on.
enum class Side { Old, New, Mixed };
void PrintTo(Side s, std::ostream* os) { *os << (s == Side::Old ? "Old" : s == Side::New ? "New" : "Mixed"); }

// Another program with the data file open in a read transaction, in a
// process of its own, until the object goes.
class Holder
{
public:
    explicit Holder(const QString& dataFile)
    {
        int go[2], ready[2];
        if (::pipe(go) != 0 || ::pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(go[1]);
            ::close(ready[0]);
            char c = 0;
            try {
                maint::Connection held(dataFile, false);
                maint::exec(held.handle(), QStringLiteral("BEGIN; SELECT count(*) FROM FIRMY"));
                c = 1;
                (void)!::write(ready[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            } catch (...) {
                (void)!::write(ready[1], &c, 1);
            }
            _exit(0);
        }
        ::close(go[0]);
        ::close(ready[1]);
        m_go = go[1];
        char c = 0;
        m_holding = ::read(ready[0], &c, 1) == 1 && c == 1;
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (m_go >= 0)
            ::close(m_go);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    bool holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_holding = false;
};

// The start's folder for the settings file, for a start on the fixture's.
class StartIn
{
public:
    explicit StartIn(const QString& folder) : m_old(StartDir()) { SetStartDir(folder); }
    ~StartIn() { SetStartDir(m_old); }

private:
    QString m_old;
};

// Waits for one byte on `fd` for at most `ms`; false when none came.
bool ReadWithin(int fd, char* c, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1 && ::read(fd, c, 1) == 1;
}

// A restore of `archive` in a process of its own, paused for good where its
// data file's turn has come (its journal written, the other files in), or
// at the step `pauseAt`, until it is killed. With `atItsJournal` it first
// waits, just before it creates its journal, for Proceed().
class PausedRestore
{
public:
    PausedRestore(backup::BackUpEngine& engine, const QString& archive, bool atItsJournal, const char* pauseAt = "data")
    {
        int told[2], go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(told[0]);
            ::close(go[1]);
            const auto tell = [&](char c) { (void)!::write(told[1], &c, 1); };
            engine.StepHook = [&](const char* step) {
                char c = 0;
                if (atItsJournal && strcmp(step, "journal") == 0) {
                    tell('j');
                    (void)!::read(go[0], &c, 1);
                } else if (strcmp(step, pauseAt) == 0) {
                    tell('d');
                    for (;;)
                        ::pause();
                }
            };
            try {
                engine.Restore(archive);
            } catch (...) {
            }
            tell('e');
            _exit(0);
        }
        ::close(told[1]);
        ::close(go[0]);
        m_told = told[0];
        m_go = go[1];
    }
    ~PausedRestore()
    {
        Kill();
        if (m_told >= 0)
            ::close(m_told);
        if (m_go >= 0)
            ::close(m_go);
    }
    // True once it has told `what` ('j' at its journal, 'd' paused).
    bool Reached(char what)
    {
        char c = 0;
        return ReadWithin(m_told, &c, 30000) && c == what;
    }
    void Proceed()
    {
        const char c = 1;
        (void)!::write(m_go, &c, 1);
    }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_told = -1;
    int m_go = -1;
};

// The recovery run in a process of its own and ended if it takes more than
// a few seconds: the message it was refused with, "trusted" when it did
// something, nothing when it hung.
std::optional<QString> RefusalOfRecovery(const QString& data, const QString& prog)
{
    int out[2];
    if (::pipe(out) != 0)
        return QString();
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(out[0]);
        QByteArray text = "trusted";
        try {
            backup::RecoverInterruptedRestore(data, prog);
        } catch (const RecoveryError& e) {
            text = e.message().toUtf8();
        } catch (...) {
            text = "another error";
        }
        for (qsizetype at = 0; at < text.size();) {
            const ssize_t n = ::write(out[1], text.constData() + at, size_t(text.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        _exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    for (char buf[4096];;) {
        const qint64 left = 10000 - clock.elapsed();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) != 1)
            break;
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) {
            ended = true;
            break;
        }
        text.append(buf, n);
    }
    ::close(out[0]);
    if (!ended)
        ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!ended)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// A FUSE mount (bindfs) of `folder`, where the machine allows one, gone
// with the object; `why` says why there is none.
struct FuseMount
{
    QTemporaryDir mount;
    QString why;
    explicit FuseMount(const QString& folder)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()) {
            why = QStringLiteral("bindfs is not installed");
            return;
        }
        QProcess bindfs;
        bindfs.start(QStringLiteral("bindfs"), {folder, mount.path()});
        if (!bindfs.waitForFinished(30000) || bindfs.exitCode() != 0)
            why = QStringLiteral("no FUSE mount here: ") + QString::fromLocal8Bit(bindfs.readAllStandardError());
    }
    ~FuseMount()
    {
        if (!why.isEmpty())
            return;
        if (QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount.path()}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount.path()});
    }
    QString filePath(const QString& name) const { return mount.filePath(name); }
};

// A backup of the fixture's folders ("new"), then every file changed ("old").
class InterruptedRestore : public BackUpTest
{
protected:
    using BackUpTest::BackUpTest;
    InterruptedRestore() = default;

    QString archive, oldDump, newDump;

    // The data folder is the program's own: the settings file lies among the data.
    virtual bool OneFolder() const { return false; }

    void SetUp() override
    {
        BackUpTest::SetUp();
        if (OneFolder()) {
            ASSERT_TRUE(QFile::rename(engine.SettingsFile, data + QStringLiteral("/QWIL.INI")));
            ASSERT_TRUE(QDir(prog).removeRecursively());
            prog = data;
            engine.SettingsFile = data + QStringLiteral("/QWIL.INI");
        }
        // The settings file names the data folder, as the program's does.
        {
            IniFile ini(engine.SettingsFile);
            ini.WriteString(QStringLiteral("Database"), QStringLiteral("Data_path"), data);
            ASSERT_TRUE(ini.UpdateFile());
        }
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

    QString journal() const { return QDir(data).filePath(backup::RestoreJournalName()); }
    QString restoreLock() const { return QDir(data).filePath(db::RestoreLockName()); }

    // A start that ends without opening the data: the one box it showed.
    QString RefusedStart()
    {
        StartIn start(prog);
        MessageRecorder boxes;
        {
            TStartup startup;
            EXPECT_FALSE(startup.Start({"qwil"}));
            EXPECT_FALSE(db::Database::main().isOpen());
        }
        EXPECT_EQ(boxes.count(), 1);
        return boxes.count() > 0 ? boxes.last().text : QString();
    }

    // Every file old, or every file new, and nothing of the run left behind.
    void ExpectAll(bool restored)
    {
        EXPECT_EQ(Dump(dataFile()), restored ? newDump : oldDump);
        EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), restored ? QByteArray("notatka\n") : QByteArray("inna\n"));
        EXPECT_EQ(CompanyName(), restored ? QStringLiteral("Zakład Usługowy \"Źdźbło\"") : QStringLiteral("Inna"));
        ExpectNothingLeft();
    }

    void ExpectNothingLeft()
    {
        QStringList dataFiles = FilesIn(data);
        dataFiles.removeAll(QStringLiteral("qwil.db-wal"));
        dataFiles.removeAll(QStringLiteral("qwil.db-shm"));
        if (prog == data) {
            EXPECT_EQ(dataFiles, (QStringList{"QWIL.INI", "notatki.txt", "qwil.db"}));
            return;
        }
        EXPECT_EQ(dataFiles, (QStringList{"notatki.txt", "qwil.db"}));
        EXPECT_EQ(FilesIn(prog), QStringList{"QWIL.INI"});
    }

    // The side of each file, told apart by what the test changed.
    Side Sides()
    {
        int przelew = -1, changed = -1;
        try {
            maint::Connection c(dataFile(), false);
            przelew = maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM Przelew")).toInt();
            changed = maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'zmieniona'"))
                          .toInt();
        } catch (const std::exception&) {
            return Side::Mixed;
        }
        const QByteArray notes = ReadAll(data + QStringLiteral("/notatki.txt"));
        const QString company = CompanyName();
        const bool allNew = przelew > 0 && changed == 0 && notes == "notatka\n"
                            && company == QStringLiteral("Zakład Usługowy \"Źdźbło\"");
        const bool allOld = przelew == 0 && changed > 0 && notes == "inna\n" && company == QStringLiteral("Inna");
        return allNew ? Side::New : allOld ? Side::Old : Side::Mixed;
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
        ASSERT_TRUE(QFileInfo::exists(journal()));
    }

    // The files of both folders, to put a stop's state back.
    struct Folders
    {
        QMap<QString, QByteArray> data, prog;
    };
    Folders Save() { return {Contents(data), Contents(prog)}; }
    void Put(const Folders& f)
    {
        for (const auto& [folder, files] : {std::pair{data, f.data}, std::pair{prog, f.prog}}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QFile::remove(QDir(folder).filePath(name));
            for (auto it = files.begin(); it != files.end(); ++it)
                WriteFile(QDir(folder).filePath(it.key()), it.value());
        }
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
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &told), GetParam().outcome);
    const bool finished = GetParam().outcome == Recovery::Finished;
    EXPECT_TRUE(told.contains(finished ? QStringLiteral("Zostało teraz dokończone") : QStringLiteral("Zostało teraz wycofane")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("01.12.2026, godz. 09:15"))) << told.toStdString();
    // Until the user has seen it, every look tells it again.
    QString again;
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &again), GetParam().outcome);
    EXPECT_EQ(again, told);
    backup::RecoveryMessageShown(data);
    ExpectAll(finished);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::None) << "done once";
}

INSTANTIATE_TEST_SUITE_P(Restore, KilledRestore, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// A set-up of the matrices below.
struct StopCase
{
    const char* name;
    bool held;        // the data file open in another program during the run
    bool oneFolder;   // the settings file in the data folder
    bool noLinks = false;   // a file system with neither an exclusive rename nor hard links
};

// What such a file system answers.
int WithoutLinks(const char* call)
{
    if (strcmp(call, "renameat2") == 0)
        return EINVAL;
    return strcmp(call, "link") == 0 ? EPERM : 0;
}
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
std::string SetUpName(const ::testing::TestParamInfo<StopCase>& i) { return i.param.name; }

// Where a run of the restore stops (SIGKILL) or has a call fail (EIO),
// counted in file steps (db::FileStep) and in calls a test can make fail
// (db::Faulted) from the restore's beginning.
struct Plan
{
    int stopAtStep = 0;         // 0: never
    int failCall = 0;           // 0: none
    int stopAfterFailure = 0;   // the file step after the failed call to stop at; 0: never
    bool traceCalls = false;    // tell every call, as "name@step@engine step"; from the beginning
    bool traceStates = false;   // wait at every file step while the test reads the files the run has left
    const char* throwAt = nullptr;   // the engine step where a BackUpError is thrown, as a failed replacement would
};

// How a run that was not stopped ended, as the program told the user.
enum class Outcome { Restored, Failed, Pending, AnotherRestore, Other };
const char* Named(Outcome o)
{
    switch (o) {
    case Outcome::Restored:
        return "restored";
    case Outcome::Failed:
        return "failed (BackUpError)";
    case Outcome::Pending:
        return "waits for the next start (RestorePendingError)";
    case Outcome::AnotherRestore:
        return "told of another restore (RestoreRunningError or RecoveredFirstError)";
    case Outcome::Other:
        break;
    }
    return "another error";
}

struct RunEnd
{
    bool killed = false;
    std::string failure;   // the call that failed, and where
    std::string stop;      // where it was stopped
    Outcome outcome = Outcome::Other;
    QString message;
    Recovery promise = Recovery::None;   // of a run that waits for the next start: None where it says "as the journal says"
    QStringList calls;   // with Plan::traceCalls
    int failedAtStep = -1;   // the file steps taken when the call failed
    // With Plan::traceStates: at each file step, what a stop there leaves.
    QMap<int, QByteArray> states;
};

// Leaves the matrix in a child forked from the paused restore, which goes on.
struct ResumeRestore
{
};
// Ends the paused restore once the matrix is done.
struct MatrixDone
{
};

// The matrices: each run in a child process of its own. The runs are forked
// from one restore paused where its archive is unpacked and checked and the
// replacement begins ("replace"), so that each does only the replacement;
// a plan that acts before that point runs from the beginning.
class RestoreMatrix : public InterruptedRestore
{
protected:
    virtual const StopCase& SetUpCase() const = 0;
    bool OneFolder() const override { return SetUpCase().oneFolder; }

    // The stops are kills, not power cuts: a memory file system does as well.
    RestoreMatrix() : InterruptedRestore(MemoryFolderTemplate()) {}

    void SetUp() override
    {
        InterruptedRestore::SetUp();
        // Two runs of the same steps leave the same files: the engine's
        // journal salts come from a seeded generator, and work files are named
        // by the step they are made at (a recovery's by their count).
        sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 1, nullptr);
        db::WorkNameHook = [this](const QString& mark) {
            if (m_naming == Naming::Random)
                return QString();
            if (m_naming == Naming::BySteps && m_namedAtStep != m_steps) {
                m_namedAtStep = m_steps;
                m_named = 0;
            }
            const int n = m_naming == Naming::BySteps ? m_steps * 16 + m_named++ : m_named++;
            return mark + QLatin1Char(m_naming == Naming::BySteps ? 'a' : 'b')
                   + QStringLiteral("%1").arg(n, 5, 36, QLatin1Char('0')).right(5);
        };
    }

    void TearDown() override
    {
        db::WorkNameHook = nullptr;
        sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, 0, nullptr);
        engine.StepHook = nullptr;
        if (m_stagingLock >= 0)
            ::close(m_stagingLock);
        InterruptedRestore::TearDown();
    }

    // Runs `matrix` beside a restore paused at the replacement's beginning.
    void FromPausedRestore(const std::function<void()>& matrix)
    {
        engine.StepHook = [this, &matrix](const char* step) {
            m_engineStep = step;
            if (m_acting && m_plan.throwAt && strcmp(step, m_plan.throwAt) == 0)
                throw BackUpError(QStringLiteral("Nie udało się odtworzyć pliku danych (błąd odczytu lub zapisu dysku)."));
            if (m_acting || m_paused || strcmp(step, "replace") != 0)
                return;
            m_paused = true;
            m_pausedSteps = m_steps;
            m_pausedCalls = m_calls;
            m_staged = Tree(staging);
            try {
                matrix();
            } catch (const ResumeRestore&) {
                return;
            }
            throw MatrixDone();
        };
        db::FileStepHook = [this] { Stepped(); };
        db::FileFaultHook = [this](const char* call) { return Called(call); };
        m_steps = m_calls = 0;
        QString message;
        Outcome outcome = Outcome::Other;
        try {
            outcome = Restore(&message);
        } catch (const MatrixDone&) {
            return;
        }
        if (m_acting)
            EndRun(outcome, message);
        ADD_FAILURE() << "the restore ended before its replacement began: " << Named(outcome) << " "
                      << message.toStdString();
    }

    // One run of the restore as `plan` says, in a child process.
    RunEnd Run(const Plan& plan)
    {
        const bool fromStart = !m_paused || plan.traceCalls || (plan.traceStates && plan.failCall == 0)
                               || (plan.stopAtStep > 0 && plan.stopAtStep <= m_pausedSteps)
                               || (plan.failCall > 0 && plan.failCall <= m_pausedCalls);
        std::unique_ptr<Holder> holder;
        if (SetUpCase().held) {
            holder = std::make_unique<Holder>(dataFile());
            EXPECT_TRUE(holder->holding());
        }
        int told[2], go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(told[0]);
            ::close(go[1]);
            m_out = told[1];
            m_goOn = go[0];
            m_plan = plan;
            m_naming = Naming::BySteps;
            m_acting = true;
            m_failedAtStep = -1;
            if (!fromStart) {
                m_steps = m_pausedSteps;
                m_calls = m_pausedCalls;
                m_engineStep = "replace";
                throw ResumeRestore();
            }
            m_steps = m_calls = 0;
            m_engineStep = "the restore's beginning";
            QString message;
            const Outcome outcome = Restore(&message);
            EndRun(outcome, message);
        }
        ::close(told[1]);
        ::close(go[0]);
        RunEnd end;
        QByteArray text;
        qsizetype scanned = 0;
        bool ending = false;
        for (char buf[4096];;) {
            const ssize_t n = ::read(told[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buf, n);
            // A run tracing its states waits at each step until its files are read.
            for (qsizetype eol; !ending && (eol = text.indexOf('\n', scanned)) >= 0; scanned = eol + 1) {
                const QByteArray line = text.mid(scanned, eol - scanned);
                ending = line.startsWith("end ");
                if (!line.startsWith("state "))
                    continue;
                end.states.insert(line.mid(6).toInt(), StateKey());
                const char c = 1;
                (void)!::write(go[1], &c, 1);
            }
        }
        ::close(told[0]);
        ::close(go[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // The end's line comes last, and its message may run over lines.
        qsizetype last = text.startsWith("end ") ? 0 : text.indexOf("\nend ");
        if (last > 0)
            ++last;
        for (const QByteArray& line : text.left(last < 0 ? text.size() : last).split('\n')) {
            if (line.startsWith("call "))
                end.calls << QString::fromUtf8(line.mid(5));
            else if (line.startsWith("fail "))
                end.failure = line.mid(5).toStdString();
            else if (line.startsWith("failed-at "))
                end.failedAtStep = line.mid(10).toInt();
            else if (line.startsWith("stop "))
                end.stop = line.mid(5).toStdString();
        }
        if (last >= 0) {
            const qsizetype eol = text.indexOf('\n', last);
            const QList<QByteArray> told = text.mid(last + 4, eol - last - 4).split(' ');
            end.outcome = Outcome(told.value(0).toInt());
            end.promise = Recovery(told.value(1).toInt());
            end.message = QString::fromUtf8(text.mid(eol + 1));
        }
        if (!end.killed && last < 0)
            ADD_FAILURE() << "the run's process ended without telling how (status " << status << ")";
        // A run that ended, or was stopped after its clean-up, removed the
        // staging the paused restore works from.
        if (m_paused && Tree(staging) != m_staged)
            Restage();
        return end;
    }

    // What the next start does depends on the files alone: a state checked
    // once is not checked again, the same answer given.
    void NextStart(Side* side, Recovery* r, const std::string& where)
    {
        const QByteArray state = StateKey();
        if (const auto known = m_started.constFind(state); known != m_started.cend()) {
            *side = known->side;
            *r = known->recovery;
            return;
        }
        CheckNextStart(side, r, where);
        m_started.insert(state, {*side, *r});
    }

    // The files of both folders as a key: names, bytes, permissions, and
    // which names are one file.
    QByteArray StateKey() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& folder : prog == data ? QStringList{data} : QStringList{data, prog}) {
            hash.addData(QFile::encodeName(folder) + '\0');
            QMap<QPair<quint64, quint64>, int> files;
            for (const QString& name : FilesIn(folder)) {
                const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
                struct stat st;
                if (::lstat(path.constData(), &st) != 0) {
                    hash.addData(QByteArray("gone ") + name.toUtf8() + '\0');
                    continue;
                }
                // The data file's shared-memory index, and its log with
                // nothing in it, are what its last connection removes as it
                // closes (the program holding it closes after the run) and the
                // first makes anew: they decide nothing.
                if (S_ISREG(st.st_mode) && st.st_nlink == 1
                    && (name == QLatin1String("qwil.db-shm") || (name == QLatin1String("qwil.db-wal") && st.st_size == 0)))
                    continue;
                const auto id = qMakePair(quint64(st.st_dev), quint64(st.st_ino));
                const int file = files.contains(id) ? files.value(id) : files.size();
                files.insert(id, file);
                hash.addData(name.toUtf8() + ' ' + QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(file) + '\0');
                hash.addData(S_ISREG(st.st_mode) ? ReadAll(QFile::decodeName(path)) : QByteArray("not a file"));
                hash.addData(QByteArray(1, '\0'));
            }
        }
        return hash.result();
    }

    // A stop's files are those the traced run showed at that step.
    void ExpectState(const QByteArray& traced, const std::string& where)
    {
        EXPECT_EQ(StateKey().toHex().toStdString(), traced.toHex().toStdString())
            << where << ": the stop left other files than the run traced at that step showed, so that stops "
            << "cannot be told alike by their files";
    }

    bool Started(const QByteArray& state) const { return m_started.contains(state); }
    // In a process of a recovery: its work files named alike in every run.
    void NameAsARecovery() { m_naming = Naming::Counted; }
    // What the next start did with `state`, when it was given it.
    bool Started(const QByteArray& state, Side* side, Recovery* r) const
    {
        const auto known = m_started.constFind(state);
        if (known == m_started.cend())
            return false;
        *side = known->side;
        *r = known->recovery;
        return true;
    }

    // The recovery of the files now in the folders, run whole in a process
    // that waits at each of its file steps while the files are read: what a
    // stop at each step would leave. The files are then as it left them.
    QList<QByteArray> RecoveryStates()
    {
        QList<QByteArray> states;
        int told[2], go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "no pipe";
            return states;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(told[0]);
            ::close(go[1]);
            const bool noLinks = SetUpCase().noLinks;
            NameAsARecovery();
            backup::FileStepHook = [&] {
                char c = 's';
                (void)!::write(told[1], &c, 1);
                while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
                }
            };
            db::FileFaultHook = [noLinks](const char* call) { return noLinks ? WithoutLinks(call) : 0; };
            try {
                backup::RecoverInterruptedRestore(data, prog);
                RemoveWorkLeftovers(data, prog);
            } catch (...) {
            }
            _exit(0);
        }
        ::close(told[1]);
        ::close(go[0]);
        for (char c = 0;;) {
            const ssize_t n = ::read(told[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            states << StateKey();
            (void)!::write(go[1], &c, 1);
        }
        ::close(told[0]);
        ::close(go[1]);
        waitpid(pid, nullptr, 0);
        return states;
    }

    // The next start: what it tells, and that all files are on one side
    // with nothing left behind; `side` is that side.
    void CheckNextStart(Side* side, Recovery* r, const std::string& where)
    {
        QString told;
        try {
            *r = TStartup::RecoverDataFolders(data, prog, &told);
        } catch (const BackUpError& e) {
            *side = Sides();
            ADD_FAILURE() << where << ": the next start refused, with the files " << FileSides() << ":\n"
                          << e.message().toStdString();
            return;
        }
        *side = Sides();
        if (*side == Side::Mixed) {
            ADD_FAILURE() << where << ": the next start left the files mixed (" << FileSides() << "), and told: " << told.toStdString();
            return;
        }
        if (*r != Recovery::None)
            backup::RecoveryMessageShown(data);
        ExpectNothingLeft();
        const std::string said = "; the next start told: " + told.toStdString();
        switch (*r) {
        case Recovery::Finished:
            EXPECT_EQ(*side, Side::New) << where << ": the next start finished it over old files" << said;
            // Finished by this start, or by the run itself before its stop.
            if (told.contains(QStringLiteral("zostało wykonane"))) {
                EXPECT_EQ(told, QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało "
                                               "wykonane: wszystkie pliki pochodzą z kopii zapasowej."))
                    << where;
                break;
            }
            EXPECT_TRUE(told.contains(QStringLiteral("dokończone"))) << where;
            EXPECT_EQ(told.count(QStringLiteral("Poprzednie odtwarzanie")), 1) << where << ": " << told.toStdString();
            break;
        case Recovery::Undone:
            EXPECT_EQ(*side, Side::Old) << where << ": the next start undid it, leaving new files" << said;
            EXPECT_TRUE(told.contains(QStringLiteral("wycofane"))) << where;
            EXPECT_EQ(told.count(QStringLiteral("Poprzednie odtwarzanie")), 1) << where << ": " << told.toStdString();
            break;
        case Recovery::None:
            EXPECT_TRUE(told.isEmpty()) << where << said;
            break;
        }
    }

    // The run with `failing`'s call failed, stopped at each step it then
    // takes, and once not stopped; after each, the next start. The run goes
    // once unstopped, showing the files at each step; a stop is made only
    // where those files are new to the next start. The number of stops.
    int EveryStopAfterFailing(Plan failing, const Folders& before)
    {
        const std::string failed = failing.throwAt
                                       ? "the work of engine step '" + std::string(failing.throwAt) + "' failed, then "
                                       : std::string();
        Put(before);
        Plan traced = failing;
        traced.traceStates = true;
        const RunEnd whole = Run(traced);
        if (whole.failure.empty() || whole.failedAtStep < 0) {
            ADD_FAILURE() << "call " << failing.failCall << " was never made";
            return 0;
        }
        if (whole.killed) {
            ADD_FAILURE() << failed << whole.failure << ": the run ended without telling how";
            return 0;
        }
        ExpectToldTruly(whole, failed + whole.failure + "; not stopped: " + Named(whole.outcome));
        int stops = 0;
        for (auto at = whole.states.upperBound(whole.failedAtStep); at != whole.states.end() && !HasFatalFailure(); ++at) {
            ++stops;
            if (Started(at.value()))
                continue;
            Put(before);
            failing.stopAfterFailure = at.key() - whole.failedAtStep;
            const RunEnd run = Run(failing);
            const std::string where = failed + run.failure + "; stopped at " + run.stop;
            if (!run.killed) {
                ADD_FAILURE() << failed << whole.failure << ": not stopped at file step " << at.key()
                              << ", which the traced run took";
                return stops;
            }
            ExpectState(at.value(), where);
            ExpectToldTruly(run, where);
        }
        return stops;
    }

    // What the run told the user, and what the next start then does and
    // tells, against the files.
    void ExpectToldTruly(const RunEnd& run, const std::string& where)
    {
        std::optional<Recovery> promised;
        bool restored = false, either = false;
        const std::string told = "; the run told:\n" + run.message.toStdString() + "\n";
        if (!run.killed) {
            switch (run.outcome) {
            case Outcome::Restored:
                EXPECT_EQ(Sides(), Side::New) << where;
                EXPECT_FALSE(QFileInfo::exists(journal())) << where;
                // Told already; where its kept outcome could not go, the
                // next start tells it once more, as done.
                restored = true;
                break;
            case Outcome::Failed:
                // The program goes on with its data at once.
                EXPECT_EQ(Sides(), Side::Old) << where << told;
                EXPECT_FALSE(QFileInfo::exists(journal())) << where << told;
                promised = Recovery::None;
                break;
            case Outcome::Pending:
                // What the next start will do, as the error carries it; where
                // the journal decides, the next start must still do something.
                if (run.promise != Recovery::None)
                    promised = run.promise;
                else
                    either = true;
                break;
            case Outcome::AnotherRestore:
            case Outcome::Other:
                ADD_FAILURE() << where << ", but no other restore ran" << told;
                break;
            }
        }
        Side side = Side::Mixed;
        Recovery r = Recovery::None;
        NextStart(&side, &r, where + (run.killed ? std::string() : told));
        if (!HasFatalFailure() && promised) {
            EXPECT_EQ(r, *promised) << where << ", and the next start did otherwise" << told;
        }
        if (!HasFatalFailure() && either) {
            EXPECT_NE(r, Recovery::None) << where << ", and the next start found nothing to do" << told;
        }
        if (!HasFatalFailure() && restored) {
            EXPECT_NE(r, Recovery::Undone) << where << ", and the next start undid it" << told;
        }
    }

private:
    // Which side each file is on, for a message.
    std::string FileSides()
    {
        const auto side = [](bool isNew, bool isOld) { return isNew ? " new" : isOld ? " old" : " neither"; };
        std::string out = "qwil.db";
        try {
            maint::Connection c(dataFile(), false);
            const int przelew = maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM Przelew")).toInt();
            out += side(przelew > 0, przelew == 0);
        } catch (const std::exception&) {
            out += " unreadable";
        }
        const QByteArray notes = ReadAll(data + QStringLiteral("/notatki.txt"));
        out += std::string(", notatki.txt") + side(notes == "notatka\n", notes == "inna\n");
        const QString company = CompanyName();
        return out + ", QWIL.INI" + side(company == QStringLiteral("Zakład Usługowy \"Źdźbło\""), company == QStringLiteral("Inna"));
    }

    // Every file under `root` by its path there.
    static QMap<QString, QByteArray> Tree(const QString& root)
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out.insert(QDir(root).relativeFilePath(path), ReadAll(path));
        }
        return out;
    }

    // The paused restore's staging back, locked as its own so that a run
    // from the beginning does not take it for a leftover.
    void Restage()
    {
        bool put = false;
        for (auto it = m_staged.begin(); it != m_staged.end(); ++it) {
            const QString path = QDir(staging).filePath(it.key());
            if (QFileInfo::exists(path))
                continue;
            QDir().mkpath(QFileInfo(path).absolutePath());
            WriteFile(path, it.value());
            put = true;
        }
        if (!put || m_staged.isEmpty())
            return;
        if (m_stagingLock >= 0)
            ::close(m_stagingLock);
        const QString top = QDir(staging).filePath(m_staged.firstKey().section(QLatin1Char('/'), 0, 0));
        m_stagingLock = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(m_stagingLock, LOCK_EX | LOCK_NB), 0) << top.toStdString();
    }

    Outcome Restore(QString* message)
    {
        try {
            engine.Restore(archive);
            return Outcome::Restored;
        } catch (const backup::RestorePendingError& e) {
            *message = e.message();
            m_promise = e.promise();
            return Outcome::Pending;
        } catch (const backup::RecoveredFirstError& e) {
            *message = e.message();
            return Outcome::AnotherRestore;
        } catch (const RestoreRunningError& e) {
            *message = e.message();
            return Outcome::AnotherRestore;
        } catch (const RecoveryError& e) {
            *message = e.message();
            return Outcome::Other;
        } catch (const BackUpError& e) {
            *message = e.message();
            return Outcome::Failed;
        } catch (const std::exception& e) {
            *message = QString::fromUtf8(e.what());
            return Outcome::Other;
        }
    }

    void Tell(const QByteArray& line) const
    {
        for (qsizetype at = 0; at < line.size();) {
            const ssize_t n = ::write(m_out, line.constData() + at, size_t(line.size() - at));
            if (n <= 0)
                return;
            at += n;
        }
    }

    [[noreturn]] void EndRun(Outcome outcome, const QString& message) const
    {
        Tell("end " + QByteArray::number(int(outcome)) + ' ' + QByteArray::number(int(m_promise)) + '\n'
             + message.toUtf8());
        _exit(0);
    }

    QByteArray Where() const
    {
        return "file step " + QByteArray::number(m_steps) + ", engine step '" + m_engineStep + "'";
    }

    void Stepped()
    {
        ++m_steps;
        if (!m_acting)
            return;
        if (m_plan.traceStates) {
            Tell("state " + QByteArray::number(m_steps) + '\n');
            char c = 0;
            while (::read(m_goOn, &c, 1) < 0 && errno == EINTR) {
            }
        }
        if (m_steps == m_plan.stopAtStep
            || (m_failedAtStep >= 0 && m_plan.stopAfterFailure > 0 && m_steps - m_failedAtStep == m_plan.stopAfterFailure)) {
            QByteArray at = Where();
            if (m_failedAtStep >= 0)
                at += " (" + QByteArray::number(m_steps - m_failedAtStep) + " after the failed call)";
            Tell("stop " + at + '\n');
            raise(SIGKILL);
        }
    }

    int Called(const char* call)
    {
        if (SetUpCase().noLinks)
            if (const int error = WithoutLinks(call))
                return error;
        ++m_calls;
        if (!m_acting)
            return 0;
        if (m_plan.traceCalls)
            Tell("call " + QByteArray(call) + '@' + QByteArray::number(m_steps) + '@' + m_engineStep + '\n');
        if (m_calls != m_plan.failCall)
            return 0;
        m_failedAtStep = m_steps;
        Tell("failed-at " + QByteArray::number(m_steps) + '\n');
        Tell("fail call " + QByteArray::number(m_calls) + " (" + call + ", in " + Where() + ") failed with EIO\n");
        return EIO;
    }

    // Counted in this process, and taken on by each run's child.
    int m_steps = 0, m_calls = 0;
    const char* m_engineStep = "";
    bool m_acting = false;   // in a run's child
    Plan m_plan;
    int m_failedAtStep = -1;
    Recovery m_promise = Recovery::None;   // what a run that waits for the next start promised
    int m_out = -1;
    int m_goOn = -1;
    // What the next start did with each state it was given.
    struct StartSeen
    {
        Side side;
        Recovery recovery;
    };
    QHash<QByteArray, StartSeen> m_started;
    // How work files are named: at random in this process, alike in runs.
    enum class Naming { Random, BySteps, Counted };
    Naming m_naming = Naming::Random;
    int m_namedAtStep = -1, m_named = 0;
    // The paused restore.
    bool m_paused = false;
    int m_pausedSteps = 0, m_pausedCalls = 0;
    QMap<QString, QByteArray> m_staged;
    int m_stagingLock = -1;
};

// A matrix over the set-ups.
class SetUpMatrix : public RestoreMatrix, public ::testing::WithParamInterface<StopCase>
{
protected:
    const StopCase& SetUpCase() const override { return GetParam(); }
};

class StoppedRestore : public SetUpMatrix
{
};

const StopCase kStops[] = {
    {"ThatSucceeds", false, false},
    {"WhoseDataFileIsHeldByAnotherProgram", true, false},
    {"WhoseDataFolderIsTheProgramFolder", false, true},
    {"OnAFileSystemWithoutExclusiveRenameOrLinks", false, false, true},
};

// The run, then the next start's recovery, stopped at every step they take
// on the file system in turn: every stop leaves all files old or all new.
// Each goes once unstopped, showing the files at each step, and is stopped
// where those files are new.
TEST_P(StoppedRestore, EveryStopOfTheRunAndOfItsRecoveryLeavesAllOldOrAllNew)
{
    const Folders before = Save();
    int told = 0, stops = 0;
    FromPausedRestore([&] {
        Put(before);
        const RunEnd whole = Run({.traceStates = true});
        ASSERT_FALSE(whole.killed);
        {
            Side side = Side::Mixed;
            Recovery r = Recovery::None;
            NextStart(&side, &r, "run not stopped");
            if (HasFatalFailure())
                return;
            // The whole run: restored, or put back when the data file was held.
            EXPECT_EQ(side, GetParam().held ? Side::Old : Side::New) << whole.message.toStdString();
            EXPECT_EQ(r, Recovery::None);
        }
        // The states whose recovery was stopped at each of its steps.
        QSet<QByteArray> swept;
        for (auto at = whole.states.begin(); at != whole.states.end(); ++at) {
            ++stops;
            Side side = Side::Mixed;
            Recovery r = Recovery::None;
            if (swept.contains(at.value())) {
                Started(at.value(), &side, &r);
                told += r != Recovery::None;
                continue;
            }
            Put(before);
            const RunEnd run = Run({.stopAtStep = at.key()});
            ASSERT_TRUE(run.killed) << "not stopped at file step " << at.key() << ", which the traced run took";
            const std::string where = "run stopped at " + run.stop;
            ExpectState(at.value(), where);
            const Folders stopped = Save();
            NextStart(&side, &r, where);
            if (HasFatalFailure())
                return;
            told += r != Recovery::None;
            swept.insert(at.value());
            // The recovery unstopped, then a second stop inside it, at each
            // of its steps in turn.
            Put(stopped);
            const QList<QByteArray> recovery = RecoveryStates();
            for (int m = 0; m <= recovery.size(); ++m) {
                const bool whole = m == 0;
                const std::string inner = where + (whole ? ", its recovery not stopped" : ", its recovery stopped at step " + std::to_string(m));
                Side second = Side::Mixed;
                Recovery r2 = Recovery::None;
                if (whole || !Started(recovery[m - 1], &second, &r2)) {
                    if (!whole) {
                        Put(stopped);
                        const bool killed = KilledInChild([&] {
                            NameAsARecovery();
                            int steps = 0;
                            backup::FileStepHook = [&] {
                                if (++steps == m)
                                    raise(SIGKILL);
                            };
                            db::FileFaultHook = [](const char* call) { return GetParam().noLinks ? WithoutLinks(call) : 0; };
                            backup::RecoverInterruptedRestore(data, prog);
                            RemoveWorkLeftovers(data, prog);
                        });
                        ASSERT_TRUE(killed) << inner << ": not stopped, though the traced recovery took that step";
                        ExpectState(recovery[m - 1], inner);
                    }
                    NextStart(&second, &r2, inner);
                    if (HasFatalFailure())
                        return;
                }
                EXPECT_EQ(second, side) << inner;
                // Whichever step stopped it, the user is still told.
                EXPECT_EQ(r2, r) << inner;
            }
        }
    });
    // Both decisions were met on the way (the held run only ever undoes).
    EXPECT_GT(stops, 20);
    EXPECT_GT(told, 5);
    Put(before);
}

INSTANTIATE_TEST_SUITE_P(Restore, StoppedRestore, ::testing::ValuesIn(kStops), SetUpName);

// A failed call is a stop too: each call of the run fails in turn, and the
// run is then stopped at each step of what it does after (the journal
// written back, the files put back), the next start's recovery run whole.
// What the run told the user, and what the next start then does and tells,
// must both be true of the files.
class FailedRestore : public SetUpMatrix
{
};

TEST_P(FailedRestore, AfterEveryFailedCallEveryStopLeavesAllOldOrAllNewAndWhatWasToldTrue)
{
    const Folders before = Save();
    int failed = 0, stops = 0;
    FromPausedRestore([&] {
        Put(before);
        const RunEnd plain = Run({.traceCalls = true});
        ASSERT_FALSE(plain.killed);
        ASSERT_EQ(plain.outcome, GetParam().held ? Outcome::Failed : Outcome::Restored) << plain.message.toStdString();
        for (int call = 1; call <= plain.calls.size(); ++call) {
            // The next piece of one file's bytes fails as the first did.
            if (call > 1 && plain.calls[call - 1].startsWith(QStringLiteral("write@"))
                && plain.calls[call - 1] == plain.calls[call - 2])
                continue;
            ++failed;
            stops += EveryStopAfterFailing({.failCall = call}, before);
            if (HasFatalFailure())
                return;
        }
    });
    EXPECT_GT(failed, 30);
    EXPECT_GT(stops, 30);
    Put(before);
}

// With the data file held, its turn fails on its own, so that the journal's
// write-back meets the failed call.
INSTANTIATE_TEST_SUITE_P(Restore, FailedRestore, ::testing::ValuesIn(kStops), SetUpName);

// The calls after a journal has been renamed into place: the journal is the
// state, whatever fails then.
struct FailedCallCase
{
    const char* name;
    const char* throwAt;   // the engine step whose work fails first, if any
    const char* after;     // the engine step the call follows
    const char* call;
    int nth;               // of such calls after it
};
void PrintTo(const FailedCallCase& c, std::ostream* os) { *os << c.name; }

class FailedCall : public RestoreMatrix, public ::testing::WithParamInterface<FailedCallCase>
{
protected:
    const StopCase& SetUpCase() const override
    {
        static const StopCase plain{"ThatSucceeds", false, false};
        return plain;
    }
};

// The first read after the step is the read-back of the journal just put
// under its name.
const FailedCallCase kFailedCalls[] = {
    {"TheDataTurnsJournalCannotBeReadBackAtFirst", nullptr, "data-turn", "read", 1},
    {"TheJournalWrittenBackCannotBeReadBackAtFirst", "data", "data-turn-back", "read", 1},
    // The first look after the data file's turn is at the data file itself.
    {"TheLookAtTheDataFileFailsAtItsTurn", nullptr, "data", "statx", 1},
    // The clean-up's second look is at the data file's new copy, just before
    // it removes it: the kept files must stay while the copy may.
    {"TheLookAtTheDataCopyFailsAsTheRunCleansUp", nullptr, "cleanup", "statx", 2},
};

TEST_P(FailedCall, ThenEveryStopLeavesAllOldOrAllNewAndWhatWasToldTrue)
{
    const FailedCallCase& c = GetParam();
    const Folders before = Save();
    FromPausedRestore([&] {
        Put(before);
        const RunEnd plain = Run({.traceCalls = true, .throwAt = c.throwAt});
        int call = 0;
        for (int i = 0, seen = 0; i < plain.calls.size() && call == 0; ++i) {
            const QStringList parts = plain.calls[i].split(QLatin1Char('@'));
            if (parts.value(2) == QLatin1String(c.after))
                seen = std::max(seen, 1);
            if (seen > 0 && parts.value(0) == QLatin1String(c.call) && seen++ == c.nth)
                call = i + 1;
        }
        ASSERT_GT(call, 0) << "no call " << c.call << " number " << c.nth << " after engine step " << c.after << " in\n"
                           << plain.calls.join(QLatin1Char('\n')).toStdString();
        EveryStopAfterFailing({.failCall = call, .throwAt = c.throwAt}, before);
    });
    Put(before);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailedCall, ::testing::ValuesIn(kFailedCalls),
                         [](const ::testing::TestParamInfo<FailedCallCase>& i) { return std::string(i.param.name); });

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
        EXPECT_FALSE(QFileInfo::exists(journal()));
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
    const int fd = ::open(QFile::encodeName(restoreLock()).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto before = Contents(data);
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "taken for none";
    } catch (const RestoreRunningError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
    }
    backup::RemoveLeftovers(data);
    EXPECT_EQ(Contents(data), before);
    ::close(fd);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Undone);
    backup::RecoveryMessageShown(data);
    ExpectAll(false);
}

// A second restore while one runs (another station, another copy of the
// program) is refused before it changes anything, whether it finds the
// running one's journal at its start or only as it goes to write its own;
// the running one, killed then, is recovered whole.
struct SecondCase
{
    const char* name;
    bool atItsJournal;   // the first one writes its journal just before the second does
};
void PrintTo(const SecondCase& c, std::ostream* os) { *os << c.name; }

class SecondRestore : public InterruptedRestore, public ::testing::WithParamInterface<SecondCase>
{
};

const SecondCase kSeconds[] = {
    {"FindingItAtItsStart", false},
    {"FindingItAsItWritesItsJournal", true},
};

TEST_P(SecondRestore, IsRefusedAndTheRunningOneRecoveredWholeOnceKilled)
{
    const bool atItsJournal = GetParam().atItsJournal;
    PausedRestore first(engine, archive, atItsJournal);
    QByteArray journalBytes;
    QMap<QString, QByteArray> dataBefore, progBefore;
    const auto firstPaused = [&] {
        ASSERT_TRUE(first.Reached('d'));
        journalBytes = ReadAll(journal());
        dataBefore = Contents(data);
        progBefore = Contents(prog);
    };
    bool released = false;
    if (atItsJournal) {
        ASSERT_TRUE(first.Reached('j'));
        // Let go just as the second one comes to replace its files.
        engine.StepHook = [&](const char* step) {
            if (strcmp(step, "replace") == 0 && !released) {
                released = true;
                first.Proceed();
                firstPaused();
            }
        };
    } else {
        firstPaused();
    }
    if (HasFatalFailure())
        return;
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "a second restore ran";
    } catch (const RestoreRunningError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Poczekaj na zakończenie odtwarzania, a potem ponów odtwarzanie."))) << e.message().toStdString();
    }
    engine.StepHook = nullptr;
    ASSERT_FALSE(journalBytes.isEmpty());
    EXPECT_EQ(ReadAll(journal()), journalBytes);
    // Nothing changed, nothing new; the copies the second one had made by
    // its journal went with it.
    for (const auto& [after, before] : {std::pair{Contents(data), dataBefore}, std::pair{Contents(prog), progBefore}}) {
        if (!atItsJournal) {
            EXPECT_EQ(after, before);
        }
        for (auto it = after.begin(); it != after.end(); ++it)
            EXPECT_EQ(before.value(it.key(), "missing"), it.value()) << it.key().toStdString();
    }

    first.Kill();
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz dokończone"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

INSTANTIATE_TEST_SUITE_P(Restore, SecondRestore, ::testing::ValuesIn(kSeconds),
                         [](const ::testing::TestParamInfo<SecondCase>& i) { return std::string(i.param.name); });

// QWIL started while a restore runs elsewhere says so and ends without
// opening the data; started after it, it finishes what the restore left.
TEST_F(InterruptedRestore, AStartWhileARestoreRunsEndsWithoutOpeningTheData)
{
    PausedRestore running(engine, archive, false);
    ASSERT_TRUE(running.Reached('d'));
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
        EXPECT_FALSE(db::Database::main().isOpen());
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Program zostanie teraz zamknięty."))) << text.toStdString();
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);

    running.Kill();
    boxes.clear();
    {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A recovery whose message was never shown (the program stopped first):
// the next start shows it, and only once.
TEST_F(InterruptedRestore, AMessageNotYetShownIsShownByTheNextStart)
{
    KillRestoreAt("install", 2);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Undone);
    StartIn start(prog);
    MessageRecorder boxes;
    for (int k = 0; k < 2; ++k) {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("z 01.12.2026, godz. 09:15"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz wycofane"))) << boxes.last().text.toStdString();
    EXPECT_EQ(Sides(), Side::Old);
    ExpectNothingLeft();
}

// A recovery that fails for a reason other than another program holding the
// data file says that reason and that the restore waits for the next start;
// it never sends the user to close a program that is not there.
struct FailureCase
{
    const char* name;
    const char* killAt;
    int call;
    bool folderInTheWay;   // else a write error injected at the recovery's first step
    const char* says;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingRecovery : public InterruptedRestore, public ::testing::WithParamInterface<FailureCase>
{
};

const FailureCase kFailures[] = {
    {"AWriteErrorWhileFinishing", "data", 1, false, "(brak miejsca na dysku)"},
    {"AWriteErrorWhileUndoing", "install", 2, false, "(brak miejsca na dysku)"},
    {"AFolderWhereAKeptFileReturns", "install", 2, true, "notatki.txt (w tym miejscu jest folder)"},
};

TEST_P(FailingRecovery, SaysWhyAndThatTheRestoreWaits)
{
    const FailureCase& c = GetParam();
    KillRestoreAt(c.killAt, c.call);
    const bool finish = strcmp(c.killAt, "data") == 0;
    const QString notes = data + QStringLiteral("/notatki.txt");
    bool first = true;
    backup::FileStepHook = [&] {
        if (!std::exchange(first, false))
            return;
        if (!c.folderInTheWay)
            throw BackUpError(QStringLiteral("Nie można zapisać pliku %1 (brak miejsca na dysku).").arg(notes));
        QFile::remove(notes);
        QDir().mkpath(notes + QStringLiteral("/w-srodku"));
    };
    const QString text = RefusedStart();
    backup::FileStepHook = nullptr;
    EXPECT_FALSE(text.contains(QStringLiteral("Zamknij tamten program"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    EXPECT_TRUE(text.contains(finish ? QStringLiteral("zostanie dokończone przy następnym uruchomieniu programu")
                                     : QStringLiteral("zostanie wycofane przy następnym uruchomieniu programu")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("uruchom program ponownie."))) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));

    if (c.folderInTheWay)
        QDir(notes).removeRecursively();
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), finish ? Recovery::Finished : Recovery::Undone);
    backup::RecoveryMessageShown(data);
    ExpectAll(finish);
}

INSTANTIATE_TEST_SUITE_P(Restore, FailingRecovery, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// The start-up recovers before it opens anything, shows what it does, and
// tells the user.
TEST_F(InterruptedRestore, TheNextStartFinishesItAndSaysSo)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);
    MessageRecorder boxes;
    QStringList shown;
    TProgressObserver observer;
    QObject::connect(&observer, &TProgressObserver::OnDescriptionChange, [&] { shown << observer.Description(); });
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
        EXPECT_EQ(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'zmieniona'")).toInt(), 0);
        EXPECT_GT(SqlHelpers::value(QStringLiteral("SELECT count(*) FROM Przelew")).toInt(), 0);
    }
    db::Database::main().closeAll();
    EXPECT_TRUE(shown.contains(QStringLiteral("Dokańczanie przerwanego odtwarzania danych:\nqwil.db"))) << shown.join('|').toStdString();
    EXPECT_FALSE(Progressor().Active());
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("notatka\n"));
    EXPECT_EQ(CompanyName(), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

// A start that cannot finish it now says what waits and what to do, and
// leaves the journal for the next start.
TEST_F(InterruptedRestore, AStartWithTheDataFileHeldElsewhereSaysTheRestoreWaits)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        Holder holder(dataFile());
        ASSERT_TRUE(holder.holding());
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
    }
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.last().text;
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało "
                                               "przerwane i czeka na dokończenie, ale plik danych jest otwarty w innym "
                                               "programie")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zamknij tamten program, a potem uruchom ten program ponownie."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Data_path"))) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));
    EXPECT_EQ(Sides(), Side::Mixed);   // as the stop left it, for the next start

    boxes.clear();
    {
        TStartup startup;
        EXPECT_TRUE(startup.Start({"qwil"}));
    }
    db::Database::main().closeAll();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A failed data turn whose journal cannot be taken back either: the user is
// told what is true, the program ends without opening the data again, and
// the next start finishes the restore and says so.
TEST_F(InterruptedRestore, ARestoreThatCanBeNeitherFinishedNorUndoneEndsTheProgramAndWaits)
{
    {
        IniFile ini(engine.SettingsFile);
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Backup_path"), dest);
        ASSERT_TRUE(ini.UpdateFile());
    }
    StartIn start(prog);
    MessageRecorder boxes;
    {
        // Taken before this process opens the file: the engine's locks are
        // not a second program's in a child forked while it is open.
        Holder holder(dataFile());
        ASSERT_TRUE(holder.holding());
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
        // The journal's rewrite after the refused data turn fails, as on a full disk.
        MainForm->BackUp321->StepHook = [](const char* step) {
            if (strcmp(step, "data-turn-back") == 0)
                throw BackUpError(QStringLiteral("Brak miejsca na dysku."));
        };
        bool leftOpen = false;
        WhenModal<TfrmBackUp>([&leftOpen](TfrmBackUp* form) {
            form->rdgActionType->Button(1)->click();
            OnNextModal([](QWidget* w) {
                auto* dlg = qobject_cast<TdlgSelect*>(w);
                ASSERT_NE(dlg, nullptr);
                dlg->lstBackUpSelect->setCurrentRow(0);
                QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            });
            QTest::mouseClick(form->btnDo, Qt::LeftButton);
            leftOpen = form->isVisible();
            if (leftOpen)
                form->done(QDialog::Rejected);
        });
        ASSERT_TRUE(MainForm->runEntry(QStringLiteral("Backup")));
        EXPECT_FALSE(leftOpen) << "the window stays open";

        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('|').toStdString();
        const QString text = boxes.last().text;
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
        for (const char* says : {"Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 nie zostało dokończone",
                                 "Plik danych jest otwarty w innym programie", "Brak miejsca na dysku.",
                                 "Odtwarzanie zostanie dokończone przy następnym uruchomieniu programu",
                                 "Zamknij tamten program, a potem uruchom ten program ponownie.",
                                 "Program zostanie teraz zamknięty."})
            EXPECT_TRUE(text.contains(QString::fromUtf8(says))) << says << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Dane nie zostały zmienione"))) << text.toStdString();
        EXPECT_TRUE(MainForm->Terminated());
        EXPECT_FALSE(db::Database::main().isOpen()) << "the data opened again";
        EXPECT_TRUE(QFileInfo::exists(journal()));
        EXPECT_EQ(Sides(), Side::Mixed);
    }
    db::Database::main().closeAll();

    boxes.clear();
    {
        TStartup startup;
        ASSERT_TRUE(startup.Start({"qwil"})) << boxes.texts().join('|').toStdString();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Zostało teraz dokończone"))) << boxes.last().text.toStdString();
    }
    db::Database::main().closeAll();
    EXPECT_EQ(Sides(), Side::New);
    ExpectNothingLeft();
}

// A failure before the data file's turn whose putting back fails too: told
// as waiting, never as unchanged, and undone by the next start.
TEST_F(InterruptedRestore, AFailureThatCannotBePutBackIsToldAndUndoneByTheNextStart)
{
    struct Unhook
    {
        ~Unhook() { backup::FileStepHook = nullptr; }
    } unhook;
    int installs = 0;
    engine.StepHook = [&installs](const char* s) {
        if (strcmp(s, "install") == 0 && ++installs == 2) {
            // The first step of putting back fails, as a lost disk would.
            backup::FileStepHook = [] {
                backup::FileStepHook = nullptr;
                throw BackUpError(QStringLiteral("Błąd wejścia-wyjścia."));
            };
            throw BackUpError(QStringLiteral("Nie można zapisać pliku QWIL.INI."));
        }
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const backup::RestorePendingError& e) {
        for (const char* says : {"nie powiodło się", "Nie można zapisać pliku QWIL.INI.", "Błąd wejścia-wyjścia.",
                                 "zostaną przywrócone przy następnym uruchomieniu programu"})
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(says))) << says << "\n" << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(journal()));
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Undone);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz wycofane"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(false);
}

// The data folder is the program's own: both masks find the settings file.
class OneFolderRestore : public InterruptedRestore
{
protected:
    bool OneFolder() const override { return true; }
};

// Every file an archive holds, as folder and name.
QStringList Stored(const QString& archive)
{
    const QByteArray bytes = ReadAll(archive);
    backup::Header h;
    QStringList out;
    if (!backup::DecodeHeader(bytes, &h))
        return out;
    qsizetype at = backup::kHeaderSize;
    for (int i = 0; i < h.FileCount; ++i) {
        backup::Record r;
        if (!backup::DecodeRecord(bytes.mid(at, backup::kRecordSize), &r))
            break;
        out << r.Folder + r.Name;
        at += backup::kRecordSize + r.Size;
    }
    return out;
}

// An older version's archive of such a folder: no sums, and the settings
// file stored through each mask, the data folder's first.
QByteArray WithTheSettingsTwice(const QByteArray& archive)
{
    QByteArray out = WithoutSums(archive);
    backup::Header h;
    if (!backup::DecodeHeader(out, &h))
        return out;
    qsizetype at = backup::kHeaderSize;
    for (int i = 0; i < h.FileCount; ++i) {
        backup::Record r;
        if (!backup::DecodeRecord(out.mid(at, backup::kRecordSize), &r))
            break;
        const qsizetype whole = backup::kRecordSize + r.Size;
        if (r.Name == QLatin1String("QWIL.INI")) {
            QByteArray copy = out.mid(at, whole);
            r.Folder = QStringLiteral("%data%");
            copy.replace(0, backup::kRecordSize, backup::EncodeRecord(r));
            out.insert(backup::kHeaderSize, copy);
            ++h.FileCount;
            out.replace(0, backup::kHeaderSize, backup::EncodeHeader(h));
            break;
        }
        at += whole;
    }
    return out;
}

// Stored once, as the program's, and restored once; an older archive that
// holds it twice too, without a word, and its journal is the program's own.
TEST_F(OneFolderRestore, TheSettingsFileIsStoredAndRestoredOnce)
{
    EXPECT_EQ(Stored(archive).filter(QStringLiteral("QWIL.INI")), QStringList{"%prog%QWIL.INI"});
    EXPECT_EQ(Stored(archive).size(), 3);

    WriteFile(archive, WithTheSettingsTwice(ReadAll(archive)));
    ASSERT_EQ(Stored(archive).filter(QStringLiteral("QWIL.INI")), (QStringList{"%data%QWIL.INI", "%prog%QWIL.INI"}));
    const Folders old = Save();
    QStringList told;
    engine.Notice = [&told](const QString& text) { told << text; };
    EXPECT_FALSE(engine.Restore(archive));   // unchecked: an older archive
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    ExpectAll(true);
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadString(QStringLiteral("Database"), QStringLiteral("Data_path"), QString()),
              data);

    // Stopped at the data file's turn, its journal names the file once and
    // the next start finishes it.
    Put(old);
    KillRestoreAt("data", 1);
    QJsonArray files = QJsonDocument::fromJson(ReadAll(journal())).object().value(QStringLiteral("files")).toArray();
    int settings = 0;
    for (const QJsonValue& f : files)
        settings += f.toObject().value(QStringLiteral("target")).toString() == QStringLiteral("QWIL.INI");
    EXPECT_EQ(settings, 1);
    QString message;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &message), Recovery::Finished) << message.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// A journal names only the program's own files, and only plain files:
// anything else is refused at once, named, and nothing is touched. The
// journal of another set-up sharing the data folder is named for what it is.
enum class Made { File, Pipe, Link, HardLink, Folder, DataCopy, LinkToADataFileOutside };

struct ForeignCase
{
    const char* name;
    // The journal's one item: target, fresh, old as paths below the test's
    // root ("dane/...", "prog/...", "poza/...", "inny/..."), and the data flag.
    const char* target;
    const char* fresh;
    const char* old;
    bool data;
    const char* why;   // in the refusal
    Made targetIs = Made::File;
    Made freshIs = Made::File;
    Made oldIs = Made::File;
    bool otherSetUp = false;   // "inny" holds another set-up's settings file
    // Written as the program writes it now: each file by its folder ("dane"
    // or "prog", the first part of the path) and a name, the rest of it.
    bool named = false;
    const char* progFolder = nullptr;   // named: the program folder it names, else this set-up's
    const char* station = nullptr;      // named: the machine it names, else this one
};
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignJournal : public InterruptedRestore, public ::testing::WithParamInterface<ForeignCase>
{
};

const ForeignCase kForeign[] = {
    {"TargetOutsideBothFolders", "poza/hasla.txt", "poza/.qwil-odtw-abc123", "poza/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu"},
    {"TargetInAFolderBelowTheData", "dane/pod/inny.txt", "dane/pod/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TargetClimbingOut", "dane/../poza/hasla.txt", "dane/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TargetTheJournalItself", "dane/.qwil-odtwarzanie", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"TargetTheMessagesOfRecoveries", "dane/.qwil-odtwarzanie-komunikat", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"TargetTheRestoresLock", "dane/.qwil-odtwarzanie-blokada", "dane/.qwil-odtw-abc123", "", false,
     "wskazuje plik roboczy programu"},
    {"FreshInAnotherFolder", "dane/notatki.txt", "poza/.qwil-odtw-abc123", "", false, "nie leży obok pliku"},
    {"FreshNotOfTheProgramsNames", "dane/notatki.txt", "dane/qwil.db", "", false, "nie ma nazwy nadanej przez program"},
    {"OldNotOfTheProgramsNames", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "poza/hasla.txt", false, "nie leży obok pliku"},
    {"OldAnotherFileOfTheFolder", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/inny.ini", false,
     "nie ma nazwy nadanej przez program"},
    {"DataFlagOnAnotherFile", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "", true, "błędnie wskazuje plik danych"},
    {"DataFileWithoutItsFlag", "dane/qwil.db", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "błędnie wskazuje plik danych"},
    {"NewFileAPipe", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::File, Made::Pipe},
    {"NewFileALinkOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::File, Made::Link},
    {"NewFileASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "", false, "dowiązanie twarde",
     Made::File, Made::HardLink},
    {"NewFileAFolder", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "", false, "nie jest zwykłym plikiem, lecz: folder",
     Made::File, Made::Folder},
    {"KeptFileAPipe", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::File, Made::File, Made::Pipe},
    {"KeptFileALinkOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::File, Made::File, Made::Link},
    {"TargetAPipe", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "nie jest zwykłym plikiem, lecz: potok", Made::Pipe},
    {"DataFileALinkToADataFileOutside", "dane/qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "nie jest zwykłym plikiem, lecz: dowiązanie symboliczne", Made::LinkToADataFileOutside, Made::DataCopy},
    {"AnotherSetUpsJournal", "inny/QWIL.INI", "inny/.qwil-odtw-abc123", "inny/.qwil-odtw-def456", false, "", Made::File,
     Made::File, Made::File, true},
    {"AnotherFolderWithOtherFiles", "inny/notatki.txt", "inny/.qwil-odtw-abc123", "", false,
     "spoza folderu danych i folderu programu"},
    {"TheDataFileInAnotherFolder", "inny/qwil.db", "inny/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu"},
    // "dane/x" is a link to the folder outside: a path through it and ".."
    // names a file outside, whatever the text says.
    {"TargetThroughALinkAndDotDot", "dane/x/../hasla.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu"},
    {"DataFileThroughALinkAndDotDot", "dane/x/../qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu", Made::DataCopy, Made::DataCopy},
    {"NewFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/x/../.qwil-odtw-abc123", "", false, "nie leży obok pliku"},
    {"KeptFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/x/../.qwil-odtw-def456", false,
     "nie leży obok pliku"},
    {"TargetASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::HardLink},
    {"KeptFileASecondNameOfAFileOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::File, Made::File, Made::HardLink},
    {"NamedTargetThroughALinkAndDotDot", "dane/x/../hasla.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456", false,
     "spoza folderu danych i folderu programu", Made::File, Made::File, Made::File, false, true},
    {"NamedDataFileThroughALinkAndDotDot", "dane/x/../qwil.db", "dane/.qwil-odtw-abc123", "", true,
     "spoza folderu danych i folderu programu", Made::DataCopy, Made::DataCopy, Made::File, false, true},
    {"NamedNewFileThroughALinkAndDotDot", "dane/notatki.txt", "dane/x/../.qwil-odtw-abc123", "", false,
     "nie ma nazwy nadanej przez program", Made::File, Made::File, Made::File, false, true},
    {"NamedKeptFileThroughALinkAndDotDot", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/x/../.qwil-odtw-def456",
     false, "nie ma nazwy nadanej przez program", Made::File, Made::File, Made::File, false, true},
    {"NamedTargetASecondNameOfAFileOutside", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false,
     "dowiązanie twarde", Made::HardLink, Made::File, Made::File, false, true},
    {"NamedKeptFileASecondNameOfAFileOutside", "dane/notatki.txt", "dane/.qwil-odtw-abc123", "dane/.qwil-odtw-def456",
     false, "dowiązanie twarde", Made::File, Made::File, Made::HardLink, false, true},
    {"NamedDataFileASecondNameOfAFileOutside", "dane/qwil.db", "dane/.qwil-odtw-abc123", "", true, "dowiązanie twarde",
     Made::HardLink, Made::DataCopy, Made::File, false, true},
    // Another station sharing the data folder, its own program folder not
    // to be seen from here, or at the same path on another machine.
    {"AnotherStationsJournalWhoseFolderIsNotHere", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456",
     false, "", Made::File, Made::File, Made::File, true, true, "/nie/ma/tu/stanowiska-b"},
    {"AnotherStationsJournalAtTheSamePath", "prog/QWIL.INI", "prog/.qwil-odtw-abc123", "prog/.qwil-odtw-def456", false, "",
     Made::File, Made::File, Made::File, true, true, nullptr, "stanowisko-b"},
};

TEST_P(ForeignJournal, IsRefusedNamingItWithNoFileChanged)
{
    const QString outside = root.filePath(QStringLiteral("poza"));
    const QString other = root.filePath(QStringLiteral("inny"));
    QDir().mkpath(outside);
    QDir().mkpath(other);
    QDir().mkpath(data + QStringLiteral("/pod"));
    WriteFile(outside + QStringLiteral("/hasla.txt"), "tajne\n");
    WriteFile(other + QStringLiteral("/QWIL.INI"), kIni);
    const auto at = [this](const char* rel) {
        return *rel ? root.path() + QLatin1Char('/') + QString::fromUtf8(rel) : QString();
    };
    const ForeignCase& c = GetParam();
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/x")));
    ASSERT_TRUE(QFile::link(outside, prog + QStringLiteral("/x")));
    // Another program's data file, which a recovery that followed a link
    // or a second name would overwrite with the new copy.
    const QString foreignData = outside + QStringLiteral("/inna.db");
    ASSERT_TRUE(QFile::copy(dataFile(), foreignData));
    {
        maint::Connection f(foreignData, false);
        maint::exec(f.handle(), QStringLiteral("PRAGMA journal_mode=DELETE; UPDATE FIRMY SET Adr_nazwa = 'poza'"));
    }
    // Every file it names is there, so a recovery that trusted it would act.
    const auto make = [&](const char* rel, Made how) {
        if (!*rel)
            return;
        // Where the name leads, made there without asking Qt, which would
        // take the ".." away before the link.
        QString physical = QString::fromUtf8(rel);
        physical.replace(QStringLiteral("dane/x/../"), QStringLiteral("poza/"));
        physical.replace(QStringLiteral("prog/x/../"), QStringLiteral("poza/"));
        const QString path = root.path() + QLatin1Char('/') + physical;
        const QByteArray native = QFile::encodeName(path);
        if (how != Made::File && how != Made::LinkToADataFileOutside)
            ::unlink(native.constData());
        switch (how) {
        case Made::File:
            if (!QFileInfo::exists(path))
                WriteFile(path, "byle co\n");
            break;
        case Made::Pipe:
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Made::Link:
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/hasla.txt"), path));
            break;
        case Made::HardLink: {
            // A data file's second name is another program's data file.
            const QString foreign = path.endsWith(QStringLiteral(".db")) ? foreignData : outside + QStringLiteral("/hasla.txt");
            ASSERT_EQ(::link(QFile::encodeName(foreign).constData(), native.constData()), 0);
            break;
        }
        case Made::Folder:
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/w-srodku")));
            break;
        case Made::DataCopy:
            ASSERT_TRUE(QFile::copy(dataFile(), path));
            break;
        case Made::LinkToADataFileOutside:
            ::unlink(native.constData());
            ASSERT_TRUE(QFile::link(foreignData, path));
            break;
        }
    };
    make(c.fresh, c.freshIs);
    make(c.old, c.oldIs);
    make(c.target, c.targetIs);
    if (HasFatalFailure())
        return;
    // As the program writes it now: the folder, and the rest of the path as the name.
    const auto name = [](const char* rel) {
        return *rel ? QString::fromUtf8(rel).section(QLatin1Char('/'), 1) : QString();
    };
    const QJsonObject item =
        c.named ? QJsonObject{{"place", QString::fromUtf8(c.target).startsWith(QStringLiteral("dane/")) ? "data" : "prog"},
                              {"target", name(c.target)},
                              {"fresh", name(c.fresh)},
                              {"old", name(c.old)},
                              {"data", c.data}}
                : QJsonObject{{"target", at(c.target)}, {"fresh", at(c.fresh)}, {"old", at(c.old)}, {"data", c.data}};
    const QString namedFolder = c.progFolder ? QString::fromUtf8(c.progFolder) : QFileInfo(prog).canonicalFilePath();
    for (bool dataTurn : {false, true}) {
        QJsonObject root{{"created", "01.12.2026, godz. 09:15"}, {"dataTurn", dataTurn}, {"files", QJsonArray{item}}};
        if (c.named) {
            root.insert("version", 2);
            root.insert("progFolder", namedFolder);
            root.insert("station", c.station ? QString::fromUtf8(c.station) : db::ThisStation());
        }
        WriteFile(journal(), QJsonDocument(root).toJson());
        const auto dataBefore = Contents(data);
        const auto progBefore = Contents(prog);
        const auto outsideBefore = Contents(outside);
        const auto otherBefore = Contents(other);
        const auto belowBefore = Contents(data + QStringLiteral("/pod"));
        const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
        ASSERT_TRUE(refusal.has_value()) << "the recovery did not end";
        const std::string shown = refusal->toStdString();
        if (c.otherSetUp) {
            EXPECT_TRUE(refusal->startsWith(QStringLiteral("Plik %1 jest dziennikiem odtwarzania danych innej instalacji "
                                                           "programu QWIL")
                                                .arg(journal())))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("plik ustawień leży w folderze\r\n%1\r\n")
                                              .arg(c.named ? namedFolder : QFileInfo(other).canonicalFilePath())))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("Jeśli tamtego stanowiska już nie ma, odtwórz w programie QWIL "
                                                         "na tym stanowisku tę samą kopię zapasową (z 01.12.2026, godz. 09:15)")))
                << shown;
            EXPECT_TRUE(refusal->contains(QStringLiteral("Uruchom program QWIL w tamtym folderze"))) << shown;
            EXPECT_FALSE(refusal->contains(QStringLiteral("Usuń"))) << shown;
        } else {
            EXPECT_TRUE(refusal->startsWith(QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych").arg(journal())))
                << shown;
            EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.why))) << shown;
        }
        EXPECT_TRUE(refusal->contains(QStringLiteral("żaden plik nie został zmieniony"))) << shown;
        EXPECT_EQ(Contents(data), dataBefore);
        EXPECT_EQ(Contents(prog), progBefore);
        EXPECT_EQ(Contents(outside), outsideBefore);
        EXPECT_EQ(Contents(other), otherBefore);
        EXPECT_EQ(Contents(data + QStringLiteral("/pod")), belowBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Restore, ForeignJournal, ::testing::ValuesIn(kForeign),
                         [](const ::testing::TestParamInfo<ForeignCase>& i) { return std::string(i.param.name); });

// Something other than a file under the journal's name: refused at once,
// never waited on. The start ends with the reason.
TEST_F(InterruptedRestore, APipeUnderTheJournalsNameDoesNotHangTheStart)
{
    const auto before = Contents(data);
    ASSERT_EQ(::mkfifo(QFile::encodeName(journal()).constData(), 0600), 0);
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "read as a journal";
    } catch (const RecoveryError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nie jest zwykłym plikiem"))) << e.message().toStdString();
    }
    EXPECT_EQ(db::FindPendingRestore(data), db::PendingRestore::Interrupted);
    StartIn start(prog);
    MessageRecorder boxes;
    {
        TStartup startup;
        EXPECT_FALSE(startup.Start({"qwil"}));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(journal())) << boxes.last().text.toStdString();
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(journal()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left where it was";
    ::unlink(QFile::encodeName(journal()).constData());
    EXPECT_EQ(Contents(data), before);
}

// Stockwyn never edits a folder that a restore is replacing, or left half
// replaced: what it would write there the next start would throw away.
TEST_F(InterruptedRestore, StockwynWaitsForTheRestoreAndLosesNoEdit)
{
    KillRestoreAt("data", 1);
    StartIn start(prog);   // where Stockwyn finds the settings file
    StockData stock;
    const auto connectRefused = [&](const QString& says) {
        try {
            stock.connect(data);
            ADD_FAILURE() << "connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(says)) << e.message().toStdString();
        }
        EXPECT_FALSE(stock.isConnected());
    };
    connectRefused(QStringLiteral("Uruchom program QWIL: dokończy albo wycofa odtwarzanie"));
    {
        // A restore running in QWIL holds the restore's lock.
        const int fd = ::open(QFile::encodeName(restoreLock()).constData(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        connectRefused(QStringLiteral("trwa odtwarzanie danych z kopii zapasowej"));
        ::close(fd);
    }
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);

    // Connected before a restore starts, it holds the data file: the restore
    // is put back whole, and Stockwyn's edit stays.
    Exec(QStringLiteral("INSERT INTO TOWARY (Indeks, Symbol) VALUES ('W', 'WSPÓLNY')"));
    stock.connect(data);
    ASSERT_TRUE(stock.isConnected());
    ASSERT_TRUE(stock.TTowary.locate(QStringLiteral("Symbol"), QStringLiteral("WSPÓLNY"), false, false));
    stock.insertMovement();
    stock.Table2.setValue(QStringLiteral("Data"), QStringLiteral("2026-12-02"));
    stock.Table2.setValue(QStringLiteral("Ilosc"), 7.0);
    stock.postMovement();
    Exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored under Stockwyn";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Plik danych jest otwarty w innym programie"))) << e.message().toStdString();
    }
    stock.disconnect();
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("inna\n"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    maint::Connection c(dataFile(), false);
    EXPECT_EQ(maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM MAGRUCH WHERE Ilosc = 7")).toInt(), 1);
}

// A journal that cannot be read is kept, never taken for none: the files it
// names stay as they are until it can be read, and then it is finished.
TEST_F(InterruptedRestore, AJournalThatCannotBeReadIsKeptAndFinishedOnceItCan)
{
    KillRestoreAt("data", 1);
    const QByteArray bytes = ReadAll(journal());
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    db::FileFaultHook = [](const char* call) { return strcmp(call, "read") == 0 ? EIO : 0; };
    try {
        backup::RecoverInterruptedRestore(data, prog);
        ADD_FAILURE() << "read as none";
    } catch (const RecoveryError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie daje się odczytać pliku %1").arg(journal())))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("(błąd odczytu lub zapisu dysku)"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Usuń ten plik"))) << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    EXPECT_EQ(ReadAll(journal()), bytes);
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// Where the file system has neither an exclusive rename nor hard links, a
// restore is whole all the same: its journal is made in place before
// anything is replaced, its kept files are copies.
TEST_F(InterruptedRestore, IsWholeWithoutAnExclusiveRenameOrHardLinks)
{
    QStringList calls;
    db::FileFaultHook = [&calls](const char* call) {
        calls << QString::fromLatin1(call);
        return WithoutLinks(call);
    };
    const bool restored = engine.Restore(archive);
    db::FileFaultHook = nullptr;
    EXPECT_TRUE(restored);
    EXPECT_TRUE(calls.contains(QStringLiteral("renameat2")));
    EXPECT_TRUE(calls.contains(QStringLiteral("link")));
    ExpectAll(true);
}

// Each outcome once, and only where it happened: a stopped restore met by a
// restore just as that one begins is finished, told in the restore's own
// message, and never again by the next start; the restore chosen is not run.
TEST_F(InterruptedRestore, AStoppedRestoreFoundAsARestoreBeginsIsToldThereOnce)
{
    const Folders before = Save();
    KillRestoreAt("data", 1);
    const Folders stopped = Save();
    Put(before);
    // Back to before it, then a restore that finds it only after its first look.
    QStringList notices;
    engine.Notice = [&notices](const QString& text) { notices << text; };
    engine.StepHook = [&](const char* step) {
        if (strcmp(step, "replace") == 0)
            Put(stopped);
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored over a stopped restore";
    } catch (const backup::RecoveredFirstError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Poprzednie odtwarzanie danych z kopii zapasowej z 01.12.2026")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("najpierw je dokończono"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("ponów odtwarzanie."))) << e.message().toStdString();
        EXPECT_EQ(e.toldFolder, data);
        backup::RecoveryMessageShown(e.toldFolder);
    }
    engine.StepHook = nullptr;
    EXPECT_TRUE(notices.isEmpty()) << notices.join('|').toStdString();
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None);
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    ExpectAll(true);
}

// The outcome is kept before the journal goes; where the journal cannot go
// (the folder became read-only), the user is told so, the data stay
// closed, and once it can go the outcome is told once.
TEST_F(InterruptedRestore, AJournalThatCannotBeRemovedKeepsTheDataClosedAndIsToldOnceLater)
{
    KillRestoreAt("data", 1);
    db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EROFS : 0; };
    const QString text = RefusedStart();
    db::FileFaultHook = nullptr;
    EXPECT_TRUE(text.contains(QStringLiteral("a teraz dokończone: wszystkie pliki pochodzą z kopii zapasowej. Nie udało "
                                             "się jednak usunąć jego dziennika %1 (dysk jest tylko do odczytu)")
                                  .arg(journal())))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal()));

    for (int start = 0; start < 2; ++start) {
        QString told;
        EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
        EXPECT_EQ(told.count(QStringLiteral("Zostało teraz dokończone")), 1) << told.toStdString();
    }
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog), Recovery::None);
    ExpectAll(true);
}

// A message file the program did not write is never shown as its words.
TEST_F(InterruptedRestore, AMessageFileNotOfTheProgramIsIgnoredAndRemoved)
{
    const QString file = QDir(data).filePath(db::RecoveryMessageName());
    const QByteArray key(64, 'a');
    const auto entry = [&](const char* created) {
        return QJsonObject{{"key", QString::fromLatin1(key)}, {"created", created}, {"outcome", "finished"}};
    };
    QJsonArray many;
    for (int i = 0; i < 40; ++i)
        many.append(entry("01.12.2026, godz. 09:15"));
    const QByteArray cases[] = {
        QByteArray(1 << 20, 'x'),
        QJsonDocument(QJsonArray{entry("Zadzwoń pod numer 123 456 789")}).toJson(),
        QJsonDocument(many).toJson(),
        "[{\"created\": \"01.12.2026, godz. 09:15\", \"outcome\": \"finished\"}]",
    };
    for (const QByteArray& bytes : cases) {
        WriteFile(file, bytes);
        QString told;
        EXPECT_EQ(backup::RecoverInterruptedRestore(data, prog, &told), Recovery::None);
        EXPECT_TRUE(told.isEmpty()) << told.left(200).toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// Another installation sharing the data folder, whose station is gone for
// good: a restore from here of the same archive takes its stopped restore
// over in the data folder, says so, and then restores whole. Another archive
// is refused, as the start is, with nothing changed.
TEST_F(InterruptedRestore, AnotherInstallationsStoppedRestoreIsTakenOverByARestoreOfTheSameArchive)
{
    const QString otherArchive = engine.Backup(0, QDateTime(QDate(2026, 11, 3), QTime(8, 0)));
    KillRestoreAt("data", 1);
    QJsonObject root = QJsonDocument::fromJson(ReadAll(journal())).object();
    ASSERT_EQ(root.value("version").toInt(), 2);
    root.insert("progFolder", "/stanowisko-b/qwil");
    WriteFile(journal(), QJsonDocument(root).toJson());
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);

    const QString refusal = RefusedStart();
    EXPECT_TRUE(refusal.contains(QStringLiteral("innej instalacji programu QWIL"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("/stanowisko-b/qwil"))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("Usuń"))) << refusal.toStdString();
    StartIn start(prog);
    {
        StockData stock;
        try {
            stock.connect(data);
            ADD_FAILURE() << "Stockwyn connected";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Uruchom program QWIL w tamtym folderze"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(engine.Restore(otherArchive), RecoveryError);
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);

    QStringList notices;
    engine.Notice = [&notices](const QString& text) { notices << text; };
    engine.StepHook = nullptr;
    EXPECT_TRUE(engine.Restore(archive));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("przerwane w innej instalacji programu QWIL")))
        << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("dokończone w folderze danych"))) << notices.first().toStdString();
    RemoveWorkLeftovers(data, prog);
    ExpectAll(true);
}

// A start between the moment a restore gives an old file its kept name and
// the moment it would lock it leaves the file alone: the restore ends whole.
TEST_F(InterruptedRestore, AStartJustAsAKeptFileGetsItsNameLeavesItAlone)
{
    int told[2], go[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        bool linked = false, paused = false;
        db::FileFaultHook = [&](const char* call) {
            linked = linked || strcmp(call, "link") == 0;
            return 0;
        };
        backup::FileStepHook = [&] {
            if (linked && !paused) {
                paused = true;
                char c = 'k';
                (void)!::write(told[1], &c, 1);
                (void)!::read(go[0], &c, 1);
            }
        };
        char c = 'f';
        try {
            c = engine.Restore(archive) ? 'r' : 'u';
        } catch (...) {
        }
        (void)!::write(told[1], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_TRUE(ReadWithin(told[0], &c, 30000));
    ASSERT_EQ(c, 'k');
    const auto kept = [&] {
        const QStringList names = QDir(data).entryList({QStringLiteral(".qwil-odtw-*")}, QDir::Files | QDir::Hidden)
                                  + QDir(prog).entryList({QStringLiteral(".qwil-odtw-*")}, QDir::Files | QDir::Hidden);
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = kept();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    EXPECT_EQ(kept(), before);
    (void)!::write(go[1], &c, 1);
    ASSERT_TRUE(ReadWithin(told[0], &c, 30000));
    EXPECT_EQ(c, 'r') << "the restore did not end whole";
    waitpid(pid, nullptr, 0);
    for (int fd : {told[0], told[1], go[0], go[1]})
        ::close(fd);
    ExpectAll(true);
}

// Stockwyn looks before it opens the data: at a restore's data turn it says
// the restore runs, not that the data are busy.
TEST_F(InterruptedRestore, StockwynAtARestoresDataTurnSaysTheRestoreRuns)
{
    PausedRestore first(engine, archive, false);
    ASSERT_TRUE(first.Reached('d'));
    StartIn start(prog);
    StockData stock;
    try {
        stock.connect(data);
        ADD_FAILURE() << "connected";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Poczekaj na zakończenie odtwarzania, a potem połącz się ponownie.")))
            << e.message().toStdString();
    }
    first.Kill();
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// A data folder reached through links, as a home folder on another disk
// is: a restore, and the recovery of one stopped at its data turn, are whole
// and told.
TEST_F(InterruptedRestore, WorksInADataFolderReachedThroughLinks)
{
    // A link on the way to both folders, and the data folder itself a link.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath(QStringLiteral("dom"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("dom/dane")), root.filePath(QStringLiteral("dokumenty"))));
    data = root.filePath(QStringLiteral("dom/dokumenty"));
    prog = root.filePath(QStringLiteral("dom/prog"));
    engine.SettingsFile = prog + QStringLiteral("/QWIL.INI");
    const Folders before = Save();
    EXPECT_TRUE(engine.Restore(archive));
    ExpectAll(true);

    Put(before);
    KillRestoreAt("data", 1);
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_TRUE(told.contains(QStringLiteral("Zostało teraz dokończone"))) << told.toStdString();
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// Two different files whose sizes, times and counts of names agree are not
// one file: a hand-made journal that pairs them, the target a second name
// of a file outside, is refused, and the file outside keeps its bytes.
// Only a mount that numbers each name apart may take such likeness for
// sameness, and never for the data file, which is written into.
TEST_F(InterruptedRestore, FilesAlikeInSizeAndTimesAreNotTakenForOne)
{
    const QString outside = root.filePath(QStringLiteral("poza"));
    QDir().mkpath(outside);
    struct Case
    {
        const char* name;
        QString target, kept;   // in the data folder
        bool data;
        bool namesApart;
    };
    const Case cases[] = {
        {"DataFileWithAKeptName", QStringLiteral("qwil.db"), QStringLiteral(".qwil-odtw-def456"), true, false},
        {"DataFileWithAKeptNameOnANamesApartMount", QStringLiteral("qwil.db"), QStringLiteral(".qwil-odtw-def456"), true, true},
        {"DataFileWithoutAKeptNameOnANamesApartMount", QStringLiteral("qwil.db"), QString(), true, true},
        {"OtherFile", QStringLiteral("notatki.txt"), QStringLiteral(".qwil-odtw-def456"), false, false},
        // Undone, the kept name would be renamed over the target: the file
        // outside would take the place of the user's own.
        {"OtherFileOnANamesApartMount", QStringLiteral("notatki.txt"), QStringLiteral(".qwil-odtw-def456"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::NamesApartHook = [&c](const QString&) { return c.namesApart; };
        const QString foreign = outside + QStringLiteral("/inna.db");
        const QString twin = outside + QStringLiteral("/blizniak");
        for (const QString& f : {foreign, twin, outside + QStringLiteral("/blizniak2"), QDir(data).filePath(c.target)})
            QFile::remove(f);
        // The file outside, of another program, and its second name as the target.
        WriteFile(foreign, QByteArray(4096, 'o'));
        ASSERT_EQ(::link(QFile::encodeName(foreign).constData(), QFile::encodeName(QDir(data).filePath(c.target)).constData()), 0);
        // Another file of the same size with two names too, as the kept one.
        WriteFile(twin, QByteArray(4096, 't'));
        QString keptPath;
        if (!c.kept.isEmpty()) {
            keptPath = QDir(data).filePath(c.kept);
            QFile::remove(keptPath);
            ASSERT_EQ(::link(QFile::encodeName(twin).constData(), QFile::encodeName(keptPath).constData()), 0);
        }
        // The same modification time, and change times from one clock tick.
        bool alike = false;
        for (int attempt = 0; attempt < 200 && !alike; ++attempt) {
            const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(foreign).constData(), times, 0), 0);
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(twin).constData(), times, 0), 0);
            struct stat a, b;
            ASSERT_EQ(::stat(QFile::encodeName(foreign).constData(), &a), 0);
            ASSERT_EQ(::stat(QFile::encodeName(twin).constData(), &b), 0);
            alike = a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec
                    && (c.kept.isEmpty() || a.st_nlink == b.st_nlink);
        }
        if (!alike)
            GTEST_SKIP() << "this file system gives no two files a change time from one clock tick";
        const QJsonObject item{{"place", "data"}, {"target", c.target}, {"fresh", ".qwil-odtw-abc123"}, {"old", c.kept},
                               {"data", c.data}};
        WriteFile(QDir(data).filePath(QStringLiteral(".qwil-odtw-abc123")), c.data ? ReadAll(dataFile()) : "nowe\n");
        const QByteArray foreignBefore = ReadAll(foreign);
        const QByteArray twinBefore = ReadAll(twin);
        for (bool dataTurn : {false, true}) {
            WriteFile(journal(), QJsonDocument(QJsonObject{{"version", 2},
                                                           {"created", "01.12.2026, godz. 09:15"},
                                                           {"dataTurn", dataTurn},
                                                           {"progFolder", QFileInfo(prog).canonicalFilePath()},
                                                           {"station", db::ThisStation()},
                                                           {"files", QJsonArray{item}}})
                                     .toJson());
            const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
            ASSERT_TRUE(refusal.has_value());
            EXPECT_TRUE(refusal->startsWith(QStringLiteral("Plik %1 nie jest dziennikiem").arg(journal())))
                << refusal->toStdString();
            EXPECT_EQ(ReadAll(foreign), foreignBefore);
            EXPECT_EQ(ReadAll(twin), twinBefore);
        }
        QFile::remove(journal());
        QFile::remove(QDir(data).filePath(QStringLiteral(".qwil-odtw-abc123")));
        if (!keptPath.isEmpty())
            QFile::remove(keptPath);
        QFile::remove(QDir(data).filePath(c.target));
    }
    db::NamesApartHook = nullptr;
}

// A journal that cannot be removed once the restore is done is never told
// as success: the user reads why, the program ends, and the next start
// finishes it without touching anything entered after it.
TEST_F(InterruptedRestore, AJournalLeftAtTheEndOfARestoreIsToldAndKeepsTheDataClosed)
{
    // From the clean-up on, nothing can be removed: the data file's new
    // copy stays too, as on a share with a passing fault.
    engine.StepHook = [](const char* step) {
        if (strcmp(step, "cleanup") == 0)
            db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EIO : 0; };
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "told as done";
    } catch (const backup::RestorePendingError& e) {
        const std::string shown = e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało wykonane"))) << shown;
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nie udało się jednak usunąć jego dziennika %1 (błąd odczytu lub "
                                                        "zapisu dysku)")
                                             .arg(journal())))
            << shown;
        EXPECT_TRUE(e.message().contains(QStringLiteral("dane pozostaną zamknięte"))) << shown;
    }
    db::FileFaultHook = nullptr;
    engine.StepHook = nullptr;
    ASSERT_TRUE(QFileInfo::exists(journal()));
    EXPECT_EQ(Sides(), Side::New);
    // Stockwyn keeps away meanwhile.
    EXPECT_FALSE(db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn).isEmpty());

    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
    Exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'po odtworzeniu'"));
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None);
    maint::Connection c(dataFile(), false);
    EXPECT_GT(maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM FIRMY WHERE Adr_nazwa = 'po odtworzeniu'"))
                  .toInt(),
              0);
}

// What is written or copied is the file that was checked. The data file
// swapped for a second name of another program's file after its check:
// refused, the other file never written. A file swapped for a link to a
// private file outside just before its kept copy is made: refused, the
// private file never copied into the data folder.
TEST_F(InterruptedRestore, AFileSwappedAfterItsCheckIsNeitherWrittenNorCopied)
{
    const QString outside = root.filePath(QStringLiteral("poza"));
    QDir().mkpath(outside);
    const QString foreign = outside + QStringLiteral("/inna.db");
    ASSERT_TRUE(QFile::copy(dataFile(), foreign));
    {
        maint::Connection f(foreign, false);
        maint::exec(f.handle(), QStringLiteral("PRAGMA journal_mode=DELETE; UPDATE FIRMY SET Adr_nazwa = 'poza'"));
    }
    const QString secret = outside + QStringLiteral("/hasla.txt");
    WriteFile(secret, "tajne\n");
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    const auto swap = [&](const QString& target, const QString& by, bool hard) {
        const QString x = QDir(data).filePath(QStringLiteral("x"));
        QFile::remove(x);
        if (hard)
            ASSERT_EQ(::link(QFile::encodeName(by).constData(), QFile::encodeName(x).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(by, x));
        ASSERT_EQ(::rename(QFile::encodeName(x).constData(), QFile::encodeName(target).constData()), 0);
    };
    const QByteArray foreignBefore = ReadAll(foreign);
    const auto noSecretWithin = [&] {
        for (const QString& folder : {data, prog})
            for (auto [name, bytes] : Contents(folder).asKeyValueRange())
                EXPECT_FALSE(bytes.contains("tajne")) << name.toStdString();
    };

    // The data file, between its last check and the engine's open.
    bool dataTurn = false, swapped = false;
    engine.StepHook = [&](const char* step) { dataTurn = dataTurn || strcmp(step, "data") == 0; };
    backup::FileStepHook = [&] {
        if (dataTurn && !swapped) {
            swapped = true;
            swap(dataFile(), foreign, true);
        }
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored into the swapped file";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("został zmieniony w trakcie odtwarzania"))) << e.message().toStdString();
    }
    backup::FileStepHook = nullptr;
    engine.StepHook = nullptr;
    EXPECT_TRUE(swapped);
    EXPECT_EQ(ReadAll(foreign), foreignBefore);
    EXPECT_FALSE(QFileInfo::exists(journal()));

    // A kept file made as a copy (no hard links here), its target swapped
    // for a link just before; the restore then fails and is put back.
    const QString notes = QDir(data).filePath(QStringLiteral("notatki.txt"));
    QFile::remove(notes);
    WriteFile(notes, "inna\n");
    QFile::remove(dataFile());
    ASSERT_TRUE(QFile::copy(foreign, dataFile()));
    // The first kept file is the notes'. Were it kept, a failure after it
    // would put it back.
    // Swapped as the kept copy is made: at the refused link, or, on a
    // mount that numbers names apart and so never links, at the copy's
    // permissions (the second file the run makes).
    int made = 0;
    db::FileFaultHook = [&](const char* call) {
        const bool link = strcmp(call, "link") == 0;
        if (!link && !(strcmp(call, "fchmod") == 0 && ++made == 2))
            return 0;
        if (!QFileInfo(notes).isSymLink())
            swap(notes, secret, false);
        return link ? EPERM : 0;
    };
    engine.StepHook = [](const char* step) {
        if (strcmp(step, "install") == 0)
            throw BackUpError(QStringLiteral("przerwano"));
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "kept a file swapped for a link";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("został zmieniony w trakcie odtwarzania"))) << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    engine.StepHook = nullptr;
    noSecretWithin();
    EXPECT_EQ(ReadAll(secret), QByteArray("tajne\n"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

// Where the journal's name gets a file of its own (a mount that numbers
// each name apart, made here by putting a copy under the name as the link
// is given), the restore's lock is on that file: a start while it runs is
// refused as a restore that runs.
TEST_F(InterruptedRestore, AStartDuringARestoreWhoseJournalsNameHasAFileOfItsOwnIsRefused)
{
    bool linked = false;
    db::FileFaultHook = [&](const char* call) {
        if (strcmp(call, "renameat2") == 0)
            return EINVAL;
        linked = linked || (strcmp(call, "link") == 0 && !QFileInfo::exists(journal()));
        return 0;
    };
    backup::FileStepHook = [&] {
        // Just after the journal got its name by the link.
        if (linked && QFileInfo::exists(journal())) {
            linked = false;
            const QString copy = journal() + QStringLiteral("-kopia");
            QFile::copy(journal(), copy);
            ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(journal()).constData());
        }
    };
    {
        PausedRestore running(engine, archive, false, "install");
        ASSERT_TRUE(running.Reached('d'));
        db::FileFaultHook = nullptr;
        backup::FileStepHook = nullptr;
        const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie"))) << refusal->toStdString();
    }
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Undone);
    backup::RecoveryMessageShown(data);
    RemoveWorkLeftovers(data, prog);
    ExpectAll(false);
}

// A journal whose lock the file system refuses (a share without a lock
// service) is neither a running restore nor one to act on: the start and
// Stockwyn both say why, in the same words, and nothing changes.
TEST_F(InterruptedRestore, AJournalThatCannotBeLockedIsToldWithTheReasonAlike)
{
    KillRestoreAt("data", 1);
    const Folders stopped = Save();
    db::FileFaultHook = [](const char* call) { return strcmp(call, "flock") == 0 ? ENOLCK : 0; };
    const QString start = RefusedStart();
    const QString stockwyn = db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn);
    db::FileFaultHook = nullptr;
    const QString says = QStringLiteral("Nie daje się zablokować pliku %1, blokady odtwarzania danych z kopii zapasowej "
                                        "(system plików nie pozwala zablokować pliku)")
                             .arg(restoreLock());
    EXPECT_TRUE(start.contains(says)) << start.toStdString();
    EXPECT_TRUE(stockwyn.startsWith(says)) << stockwyn.toStdString();
    EXPECT_FALSE(start.contains(QStringLiteral("trwa odtwarzanie"))) << start.toStdString();
    EXPECT_EQ(Save().data, stopped.data);
    EXPECT_EQ(Save().prog, stopped.prog);
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Finished);
    backup::RecoveryMessageShown(data);
    ExpectAll(true);
}

// The same on a real FUSE mount (bindfs), where the machine allows one.
TEST_F(InterruptedRestore, OnAFuseMountAStartDuringARestoreIsRefused)
{
    FuseMount mount(root.path());
    if (!mount.why.isEmpty())
        GTEST_SKIP() << mount.why.toStdString();
    data = mount.filePath(QStringLiteral("dane"));
    prog = mount.filePath(QStringLiteral("prog"));
    engine.SettingsFile = prog + QStringLiteral("/QWIL.INI");
    // As on a mount without the exclusive rename: the journal's name is a
    // second name, which such a mount gives a file of its own.
    db::FileFaultHook = [](const char* call) { return strcmp(call, "renameat2") == 0 ? EINVAL : 0; };
    {
        // Before the data file's turn, the journal is still the one made
        // under a second name.
        PausedRestore running(engine, archive, false, "install");
        ASSERT_TRUE(running.Reached('d'));
        const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie"))) << refusal->toStdString();
    }
    db::FileFaultHook = nullptr;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::Undone);
    backup::RecoveryMessageShown(data);
    ExpectAll(false);
}

// A file under the journal's name that is no journal and cannot be removed
// is told with its reason, by the start and by a restore alike, never as a
// restore that runs; nothing else changes.
TEST_F(InterruptedRestore, ANonJournalThatCannotBeRemovedIsToldWithTheReason)
{
    WriteFile(journal(), QByteArray());
    const Folders before = Save();
    db::FileFaultHook = [](const char* call) { return strcmp(call, "unlink") == 0 ? EPERM : 0; };
    const QString start = RefusedStart();
    QString restore;
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        restore = e.message();
    }
    db::FileFaultHook = nullptr;
    for (const QString& told : {start, restore}) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych zapisanym przez ten "
                                                   "program i nie daje się go usunąć (brak uprawnień).")
                                        .arg(journal())))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("trwa odtwarzanie"))) << told.toStdString();
    }
    EXPECT_EQ(Save().data, before.data);
    EXPECT_EQ(Save().prog, before.prog);
    EXPECT_TRUE(db::RestoreInTheWay({data, prog}, db::RestoreAsker::Stockwyn)
                    .contains(QStringLiteral("usunie ten dziennik albo powie, dlaczego nie może")));
    // Once it can go, the next start removes it and opens the data as they are.
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    ExpectAll(false);
}

// What a restore writes into its journal it reads back: a read that fails
// there, on a mount that numbers each name apart, is a failed restore put
// back whole, never another program's journal, and the next start has
// nothing to undo.
TEST_F(InterruptedRestore, AJournalThatCannotBeReadBackIsAFailurePutBack)
{
    db::NamesApartHook = [](const QString&) { return true; };
    // Both reads of the journal just written fail; later ones succeed.
    bool armed = false;
    int failed = 0;
    engine.StepHook = [&](const char* step) { armed = armed || strcmp(step, "journal") == 0; };
    db::FileFaultHook = [&](const char* call) {
        if (armed && failed < 2 && strcmp(call, "read") == 0) {
            ++failed;
            return EIO;
        }
        return 0;
    };
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const backup::RestorePendingError& e) {
        ADD_FAILURE() << e.message().toStdString();
    } catch (const RecoveryError& e) {
        ADD_FAILURE() << e.message().toStdString();
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nie można odczytać pliku %1 (błąd odczytu lub zapisu dysku)")
                                             .arg(journal())))
            << e.message().toStdString();
    }
    db::FileFaultHook = nullptr;
    db::NamesApartHook = nullptr;
    EXPECT_EQ(failed, 2);
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::None) << told.toStdString();
    ExpectAll(false);
}

// A restore stopped among its last steps, once its journal is gone, has
// put every file in: the next start says so, once.
TEST_F(InterruptedRestore, ARestoreStoppedAfterItsJournalWentIsToldAsDone)
{
    ASSERT_TRUE(KilledInChild([&] {
        bool journaled = false;
        backup::FileStepHook = [&] {
            journaled = journaled || QFileInfo::exists(journal());
            if (journaled && !QFileInfo::exists(journal()))
                raise(SIGKILL);
        };
        engine.Restore(archive);
    }));
    QString told;
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, &told), Recovery::Finished);
    EXPECT_EQ(told, QStringLiteral("Odtwarzanie danych z kopii zapasowej z 01.12.2026, godz. 09:15 zostało wykonane: "
                                   "wszystkie pliki pochodzą z kopii zapasowej."));
    backup::RecoveryMessageShown(data);
    EXPECT_EQ(TStartup::RecoverDataFolders(data, prog, nullptr), Recovery::None);
    ExpectAll(true);
}

// A start at any step of a running restore around its journal's naming,
// on a mount that gives every name a file of its own, finds it running:
// the lock it meets has one name that never moves.
TEST_F(InterruptedRestore, AStartAtEachStepAroundTheJournalsNamingFindsTheRestoreRunning)
{
    // On a real FUSE mount where there is one, else on a folder taken for one.
    FuseMount mount(root.path());
    if (mount.why.isEmpty()) {
        data = mount.filePath(QStringLiteral("dane"));
        prog = mount.filePath(QStringLiteral("prog"));
        engine.SettingsFile = prog + QStringLiteral("/QWIL.INI");
    }
    const Folders before = Save();
    int running = 0;
    for (bool onlyLinks : {false, true}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE((onlyLinks ? "without an exclusive rename, step " : "step ") + std::to_string(n));
            Put(before);
            int told[2];
            ASSERT_EQ(::pipe(told), 0);
            const pid_t pid = fork();
            if (pid == 0) {
                ::close(told[0]);
                db::NamesApartHook = [](const QString&) { return true; };
                if (onlyLinks)
                    db::FileFaultHook = [](const char* call) { return strcmp(call, "renameat2") == 0 ? EINVAL : 0; };
                int steps = -1;
                engine.StepHook = [&](const char* step) {
                    if (strcmp(step, "journal") == 0)
                        steps = 0;
                };
                backup::FileStepHook = [&] {
                    if (steps >= 0 && ++steps == n) {
                        const char c = 'p';
                        (void)!::write(told[1], &c, 1);
                        for (;;)
                            ::pause();
                    }
                };
                try {
                    engine.Restore(archive);
                } catch (...) {
                }
                _exit(0);
            }
            ::close(told[1]);
            char c = 0;
            const bool paused = ReadWithin(told[0], &c, 30000);
            ::close(told[0]);
            if (paused) {
                // Before the journal has its name there is nothing to act
                // on; from then on the restore is found running.
                const bool journaled = QFileInfo::exists(journal());
                const Folders found = Save();
                db::NamesApartHook = [](const QString&) { return true; };
                const std::optional<QString> refusal = RefusalOfRecovery(data, prog);
                db::NamesApartHook = nullptr;
                ASSERT_TRUE(refusal.has_value());
                if (journaled) {
                    ++running;
                    EXPECT_TRUE(refusal->startsWith(QStringLiteral("W programie QWIL trwa odtwarzanie")))
                        << refusal->toStdString();
                }
                EXPECT_EQ(Save().data, found.data);
                EXPECT_EQ(Save().prog, found.prog);
            }
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            const Recovery r = TStartup::RecoverDataFolders(data, prog, nullptr);
            backup::RecoveryMessageShown(data);
            EXPECT_NE(Sides(), Side::Mixed);
            EXPECT_EQ(r == Recovery::Finished, Sides() == Side::New);
            ExpectNothingLeft();
        }
    }
    EXPECT_GE(running, 4) << "too few stops with its journal named";
    Put(before);
}

// One failed call: the first named `call` once `armed` says so, less the
// first `skip` of them, fails with `error`.
struct FailOnce
{
    const char* call;
    int error;
    std::function<bool()> armed = [] { return true; };
    int skip = 0;
    int failed = 0;
    int operator()(const char* c)
    {
        if (failed > 0 || strcmp(c, call) != 0 || !armed() || skip-- > 0)
            return 0;
        ++failed;
        return error;
    }
};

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

} // namespace

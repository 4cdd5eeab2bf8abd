#pragma once
// The restore tests' harness: a fixture whose files are all old or all new,
// the processes that stop, pause or fail a restore, and the matrices that
// run it stopped at every step and check what each stop leaves.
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
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace backup {
inline void PrintTo(Recovery r, std::ostream* os)
{
    *os << (r == Recovery::None ? "None" : r == Recovery::Finished ? "Finished" : "Undone");
}
} // namespace backup

namespace restoretest {

using namespace backuptest;
using backup::BackUpError;
using backup::Recovery;
using backup::RecoveryError;
using backup::RestoreRunningError;

// Which side every file of a restore is on.
enum class Side { Old, New, Mixed };
inline void PrintTo(Side s, std::ostream* os) { *os << (s == Side::Old ? "Old" : s == Side::New ? "New" : "Mixed"); }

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
inline bool ReadWithin(int fd, char* c, int ms)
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
inline std::optional<QString> RefusalOfRecovery(const QString& data, const QString& prog)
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

// The name a FUSE mount gives a file removed while still open.
inline bool IsFuseHidden(const QString& name)
{
    static const QRegularExpression hidden(QStringLiteral("^\\.fuse_hidden[0-9a-f]{16}$"));
    return hidden.match(name).hasMatch();
}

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

    // On a FUSE mount a file removed while open goes with its release, which
    // the kernel sends once the file is closed, not at the close. At most a
    // few seconds: a hidden name that stays then is a file still open, and
    // is told as left behind.
    void WaitForFuseReleases() const
    {
        QElapsedTimer clock;
        clock.start();
        const auto hidden = [this] {
            for (const QString& folder : {data, prog})
                for (const QString& name : FilesIn(folder))
                    if (IsFuseHidden(name))
                        return true;
            return false;
        };
        while (hidden() && clock.elapsed() < 5000)
            QThread::msleep(10);
    }

    void ExpectNothingLeft()
    {
        WaitForFuseReleases();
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

// A set-up of the matrices below.
struct StopCase
{
    const char* name;
    bool held;        // the data file open in another program during the run
    bool oneFolder;   // the settings file in the data folder
    bool noLinks = false;   // a file system with neither an exclusive rename nor hard links
};

// What such a file system answers.
inline int WithoutLinks(const char* call)
{
    if (strcmp(call, "renameat2") == 0)
        return EINVAL;
    return strcmp(call, "link") == 0 ? EPERM : 0;
}
inline void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
inline std::string SetUpName(const ::testing::TestParamInfo<StopCase>& i) { return i.param.name; }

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
inline const char* Named(Outcome o)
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

// The files of both folders exactly as a stop left them: bytes,
// permissions, and which names are one file.
struct FolderFiles
{
    struct File
    {
        QString path;
        mode_t mode;
        QPair<QString, int> file;   // names with the same folder and number are one file
        QByteArray bytes;
    };
    QList<File> files;
    bool whole = true;   // false: something else than files, which is not taken
};

// Whether a stop's files are taken from the traced run that showed them,
// instead of from a process killed there. A stop is a prefix of the traced
// run: both leave the same files, which the normal build proves at every
// stop. Under the sanitizers the kills would run that same code again in a
// fork each, so the sanitized pass checks every state's next start on the
// traced run's files instead. QWIL_RESTORE_STOPS=kill or =trace chooses.
inline bool StopsFromTheTrace()
{
    static const bool fromTrace = [] {
        const QByteArray chosen = qgetenv("QWIL_RESTORE_STOPS");
        if (chosen == "kill" || chosen == "trace")
            return chosen == "trace";
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }();
    return fromTrace;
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
    // With StopsFromTheTrace(): those files themselves, for each state new
    // to the next start.
    QHash<QByteArray, FolderFiles> files;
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
                if (StartDriver())
                    matrix();
            } catch (const ResumeRestore&) {
                return;
            }
            StopDriver();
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

    // The run's process: tells on `out`, waits for `goOn` at a traced step.
    void Act(const Plan& plan, bool fromStart, int out, int goOn)
    {
        m_out = out;
        m_goOn = goOn;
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

    struct Asked
    {
        Plan plan;
        bool fromStart;
    };
    struct Answer
    {
        int status = 0;   // waitpid's
        bool held = false;
    };

    // The runs are forked from a driver, itself forked from the paused
    // restore, which does nothing else. A fork makes every page of the
    // process that forks copy-on-write: the test, which reads the files and
    // runs the next starts between the runs, would pay a fault on each page
    // it then writes, on every run.
    bool StartDriver()
    {
        int ask[2], answer[2], told[2], go[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0 || ::pipe(told) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "no pipe";
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            ::close(told[0]);
            ::close(go[1]);
            for (Asked asked;;) {
                ssize_t n;
                while ((n = ::read(ask[0], &asked, sizeof asked)) < 0 && errno == EINTR) {
                }
                if (n != ssize_t(sizeof asked))
                    _exit(0);
                // Another program holds the data file during the run.
                std::unique_ptr<Holder> holder;
                if (SetUpCase().held)
                    holder = std::make_unique<Holder>(dataFile());
                const pid_t run = fork();
                if (run == 0) {
                    ::close(ask[0]);
                    ::close(answer[1]);
                    Act(asked.plan, asked.fromStart, told[1], go[0]);
                }
                Answer ended{0, holder && holder->holding()};
                while (run > 0 && waitpid(run, &ended.status, 0) < 0 && errno == EINTR) {
                }
                holder.reset();
                if (::write(answer[1], &ended, sizeof ended) != ssize_t(sizeof ended))
                    _exit(0);
            }
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ::close(told[1]);
        ::close(go[0]);
        if (pid < 0) {
            ADD_FAILURE() << "no driver: " << strerror(errno);
            return false;
        }
        m_driver = pid;
        m_ask = ask[1];
        m_answer = answer[0];
        m_told = told[0];
        m_go = go[1];
        return true;
    }

    void StopDriver()
    {
        if (m_driver <= 0)
            return;
        for (int fd : {m_ask, m_answer, m_told, m_go})
            ::close(fd);
        // It waits for the next run, which never comes.
        ::kill(m_driver, SIGKILL);
        waitpid(m_driver, nullptr, 0);
        m_driver = -1;
    }

    // One run of the restore as `plan` says, in a child process.
    RunEnd Run(const Plan& plan)
    {
        const bool fromStart = plan.traceCalls || (plan.traceStates && plan.failCall == 0)
                               || (plan.stopAtStep > 0 && plan.stopAtStep <= m_pausedSteps)
                               || (plan.failCall > 0 && plan.failCall <= m_pausedCalls);
        // The driver forks the run from its paused restore.
        const Asked asked{plan, fromStart};
        if (m_driver <= 0 || ::write(m_ask, &asked, sizeof asked) != ssize_t(sizeof asked)) {
            ADD_FAILURE() << "no driver to run the restore";
            return {};
        }
        RunEnd end;
        QByteArray text;
        qsizetype scanned = 0;
        bool ending = false;
        int status = 0;
        for (char buf[4096];;) {
            // The run's words are all in the pipe once the driver tells how
            // it ended.
            pollfd fds[2] = {{m_told, POLLIN, 0}, {m_answer, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                ADD_FAILURE() << "poll: " << strerror(errno);
                break;
            }
            if (!(fds[0].revents & POLLIN)) {
                Answer answer;
                if (::read(m_answer, &answer, sizeof answer) != ssize_t(sizeof answer))
                    ADD_FAILURE() << "the driver is gone";
                status = answer.status;
                EXPECT_TRUE(answer.held || !SetUpCase().held) << "the data file was not held during the run";
                break;
            }
            const ssize_t n = ::read(m_told, buf, sizeof buf);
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
                FolderFiles files;
                const QByteArray state = StateKey(StopsFromTheTrace() ? &files : nullptr);
                end.states.insert(line.mid(6).toInt(), state);
                if (StopsFromTheTrace() && !Started(state) && !end.files.contains(state))
                    end.files.insert(state, std::move(files));
                const char c = 1;
                (void)!::write(m_go, &c, 1);
            }
        }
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
    // which names are one file; a line a file, so that two can be compared
    // by eye.
    QByteArray StateKey(FolderFiles* taken = nullptr) const
    {
        QByteArray key;
        for (const QString& folder : prog == data ? QStringList{data} : QStringList{data, prog}) {
            key += QFile::encodeName(folder) + ":\n";
            QMap<QPair<quint64, quint64>, int> files;
            for (const QString& name : FilesIn(folder)) {
                const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
                struct stat st;
                if (::lstat(path.constData(), &st) != 0) {
                    key += "  gone " + name.toUtf8() + '\n';
                    continue;
                }
                // The data file's shared-memory index, and its log with
                // nothing in it, are what its last connection removes as it
                // closes (the program holding it closes after the run) and the
                // first makes anew: they decide nothing.
                if (S_ISREG(st.st_mode) && st.st_nlink == 1
                    && (name == QLatin1String("qwil.db-shm") || (name == QLatin1String("qwil.db-wal") && st.st_size == 0)))
                    continue;
                // A FUSE mount keeps a file removed while still open under a
                // hidden name of its own until its last close: a traced run
                // waiting at a step still has it open, a stopped one has
                // closed it. No program acts on that name.
                if (IsFuseHidden(name))
                    continue;
                const auto id = qMakePair(quint64(st.st_dev), quint64(st.st_ino));
                const int file = files.contains(id) ? files.value(id) : files.size();
                files.insert(id, file);
                QByteArray bytes;
                qint64 size = 0;
                const QByteArray digest = S_ISREG(st.st_mode) ? Digest(path, &size, taken ? &bytes : nullptr)
                                                              : Digest(QByteArrayLiteral("not a file"), &size);
                key += "  " + name.toUtf8() + " mode " + QByteArray::number(st.st_mode, 8) + " file "
                       + QByteArray::number(file) + ' ' + QByteArray::number(size) + " bytes " + digest + '\n';
                if (taken) {
                    taken->whole = taken->whole && S_ISREG(st.st_mode);
                    taken->files.append({QFile::decodeName(path), st.st_mode, {folder, file}, bytes});
                }
            }
        }
        return key;
    }

    // A file's size and digest. The key is taken at every step: the file is
    // read through one buffer kept for it, as a buffer of a file's size each
    // time costs more than the reading under the sanitizers.
    static QByteArray Digest(const QByteArray& path, qint64* size, QByteArray* bytes = nullptr)
    {
        static std::vector<char> buffer(1 << 16);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        *size = 0;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; fd >= 0 && ((n = ::read(fd, buffer.data(), buffer.size())) > 0 || (n < 0 && errno == EINTR));) {
            if (n < 0)
                continue;
            hash.addData(QByteArrayView(buffer.data(), n));
            *size += n;
            if (bytes)
                bytes->append(buffer.data(), n);
        }
        if (fd >= 0)
            ::close(fd);
        return hash.result().toHex();
    }
    static QByteArray Digest(QByteArrayView text, qint64* size)
    {
        *size = text.size();
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    }

    // Puts the files back as they were taken, all else in the folders gone
    // but the lock's file, which a stop leaves as it was.
    void PutFiles(const FolderFiles& taken)
    {
        for (const QString& folder : prog == data ? QStringList{data} : QStringList{data, prog}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name != db::RestoreLockName()) {
                    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name))) << name.toStdString();
                }
            }
        }
        QHash<QPair<QString, int>, QByteArray> first;
        for (const FolderFiles::File& f : taken.files) {
            const QByteArray path = QFile::encodeName(f.path);
            if (first.contains(f.file)) {
                ASSERT_EQ(::link(first.value(f.file).constData(), path.constData()), 0) << path.constData();
                continue;
            }
            first.insert(f.file, path);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0) << path.constData();
            const bool written = ::write(fd, f.bytes.constData(), size_t(f.bytes.size())) == f.bytes.size()
                                 && ::fchmod(fd, f.mode & 07777) == 0;
            ::close(fd);
            ASSERT_TRUE(written) << path.constData();
        }
    }

    // A stop's files are those the traced run showed at that step.
    void ExpectState(const QByteArray& traced, const std::string& where)
    {
        EXPECT_EQ(StateKey().toStdString(), traced.toStdString())
            << where << ": the stop left other files than the run traced at that step showed, so that stops "
            << "cannot be told alike by their files";
    }

    bool Started(const QByteArray& state) const { return m_started.contains(state); }
    // The files a stop at `state` leaves, as the traced run showed them,
    // where they stand in for a stop.
    static const FolderFiles* StopFromTheTrace(const RunEnd& traced, const QByteArray& state)
    {
        const auto taken = traced.files.constFind(state);
        return taken != traced.files.cend() && taken->whole ? &*taken : nullptr;
    }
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
    QList<QByteArray> RecoveryStates(QHash<QByteArray, FolderFiles>* files = nullptr)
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
            FolderFiles taken;
            states << StateKey(files ? &taken : nullptr);
            if (files && !Started(states.last()) && !files->contains(states.last()))
                files->insert(states.last(), std::move(taken));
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
            if (const FolderFiles* left = StopFromTheTrace(whole, at.value())) {
                PutFiles(*left);
                RunEnd stopped;
                stopped.killed = true;
                ExpectToldTruly(stopped, failed + whole.failure + "; stopped at file step " + std::to_string(at.key())
                                             + " (the traced run's files)");
                continue;
            }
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
    // The driver, and the pipes to it and its runs.
    pid_t m_driver = -1;
    int m_ask = -1, m_answer = -1, m_told = -1, m_go = -1;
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

} // namespace restoretest

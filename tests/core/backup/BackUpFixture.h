#pragma once
// A data folder with rows, a program folder with a Polish settings file and
// an empty backup folder, and an engine configured as the main window does.
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/OpenFolder.h"
#include "platform/files/WorkFiles.h"
#include "tests/core/maintenance/OlderDataFile.h"
#include "core/backup/BackUpArchive.h"
#include "core/backup/BackUpEngine.h"
#include "core/maintenance/MaintenanceSql.h"
#include "platform/db/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace backuptest {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `sqlite3 .dump` of a data file.
inline QString Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file of a folder with its bytes, to show that nothing changed; a
// link by where it points and anything else but a file by its kind, never
// opened.
// The files of a folder by name, less the restore's lock file, which the
// first restore or look makes and nothing ever removes.
inline QStringList FilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(db::RestoreLockName());
    return names;
}

inline QMap<QString, QByteArray> Contents(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : FilesIn(folder)) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isSymLink())
            out.insert(name, "link to " + QFile::encodeName(info.symLinkTarget()));
        else if (!info.isFile())
            out.insert(name, "not a file");
        else
            out.insert(name, ReadAll(info.filePath()));
    }
    return out;
}

// Runs `work` in a child process; true when the child was killed (the work
// kills itself at the step under test).
inline bool KilledInChild(const std::function<void()>& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            work();
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

inline void KillAt(const char* step, const char* at)
{
    if (strcmp(step, at) == 0)
        raise(SIGKILL);
}

// The archive as an older version wrote it: no sums in the header or in
// any record, every other byte the same.
inline QByteArray WithoutSums(const QByteArray& archive)
{
    QByteArray out = archive;
    backup::Header h;
    if (!backup::DecodeHeader(archive, &h))
        return out;
    h.Seal.clear();
    out.replace(0, backup::kHeaderSize, backup::EncodeHeader(h));
    qsizetype at = backup::kHeaderSize;
    for (int i = 0; i < h.FileCount && at + backup::kRecordSize <= out.size(); ++i) {
        backup::Record r;
        if (!backup::DecodeRecord(out.mid(at, backup::kRecordSize), &r))
            break;
        r.Sum.clear();
        out.replace(at, backup::kRecordSize, backup::EncodeRecord(r));
        at += backup::kRecordSize + r.Size;
    }
    return out;
}

// When the restores' archive was made.
inline const QDateTime kCreated(QDate(2026, 12, 1), QTime(9, 15));

const QByteArray kIni = QByteArrayLiteral("[Database]\r\nData_path=D:\\dane\r\nBackup_path=D:\\kopie\r\n"
                                          "[Firma]\r\nNazwa=Zakład Usługowy \"Źdźbło\"\r\n");

// Where a test whose folders need no real file system makes them: in
// memory where the machine has a memory file system and no other folder for
// temporary files was chosen.
inline QString MemoryFolderTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TMPDIR") && shm.isDir() && shm.isWritable())
        return QStringLiteral("/dev/shm/qwil-test-XXXXXX");
    return QDir::temp().filePath(QStringLiteral("qwil-test-XXXXXX"));
}

class BackUpTest : public ::testing::Test
{
protected:
    BackUpTest() = default;
    explicit BackUpTest(const QString& rootTemplate) : root(rootTemplate) {}

    QTemporaryDir root;
    QString data, prog, dest, staging;
    backup::BackUpEngine engine;

    void SetUp() override
    {
        data = root.filePath(QStringLiteral("dane"));
        prog = root.filePath(QStringLiteral("prog"));
        dest = root.filePath(QStringLiteral("kopie"));
        staging = root.filePath(QStringLiteral("tmp"));
        db::createDataFile(data);
        QDir().mkpath(prog);
        QDir().mkpath(staging);
        {
            maint::Connection c(db::Database::dataFilePath(data), false);
            older::InsertRows(c.handle());
        }
        WriteFile(prog + QStringLiteral("/QWIL.INI"), kIni);
        WriteFile(data + QStringLiteral("/notatki.txt"), "notatka\n");
        engine.FileNames = {QStringLiteral("%data%*.*"), QStringLiteral("%prog%*.ini")};
        engine.BackUpName = QStringLiteral("Kopia QWIL");
        engine.DestDir = dest;
        engine.GetPath = [this](const QString& m) {
            return m == QLatin1String("data") ? data : m == QLatin1String("prog") ? prog : QString();
        };
        engine.SettingsFile = prog + QStringLiteral("/QWIL.INI");
        engine.StagingRoot = staging;
        // Another's lock held here is held for good: no test gains by the
        // whole wait a station gives another's moment.
        db::LockWaitHook = [](int waitMs) { return std::min(waitMs, 60); };
    }

    void TearDown() override
    {
        // A test that stopped half-way leaves no hook to the next.
        db::FileStepHook = nullptr;
        db::FileFaultHook = nullptr;
        db::LockWaitHook = nullptr;
    }

    QString dataFile() const { return db::Database::dataFilePath(data); }

    void Exec(const QString& sql)
    {
        maint::Connection c(dataFile(), false);
        maint::exec(c.handle(), sql);
    }
};

} // namespace backuptest

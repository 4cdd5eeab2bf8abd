// A restore in the folders and on the file systems it meets.
#include "tests/core/backup/RestoreHarness.h"

namespace restoretest {
namespace {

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

} // namespace
} // namespace restoretest

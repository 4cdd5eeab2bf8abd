/*
 * Tests the backup engine and its container format with GoogleTest. Helpers near the top build raw
 * archives byte by byte (MakeArchive, ZipOf, LyingZip, Altered) and take them apart again (Parse,
 * RecordAt, AddToInt), so a test can write any archive, good or spoiled, without going through
 * engine.Backup. The fixture tests run engine.Backup or engine.Restore over the folders data,
 * prog, dest and staging. They then compare snapshots taken with Contents, Dump or folder listings
 * before and after, so every refusal is also checked to have changed nothing. Two parameterised
 * suites feed tables of bad archives through one restore routine each.
 */
#include "tests/core/backup/BackUpFixture.h"
#include "core/backup/BackUpStaging.h"
#include "core/backup/StagingFiles.h"
#include "core/maintenance/TReindexForm.h"
#include "core/maintenance/TReindexTables.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace backuptest;
using backup::BackUpError;

namespace {

// A fixed moment, so that archive names and day numbers are known in advance. 10:30 is 10.5 / 24 =
// 0.4375 of a day, which gives the 45366.4375 the tests expect.
const QDateTime kTakenAt(QDate(2024, 3, 15), QTime(10, 30));

// One record as MakeArchive writes it: the name and folder macro, the pack type and the body bytes
// stored after the record.
struct RawRecord
{
    QString name;
    QString folder;
    int packType = 0;
    QByteArray bytes;
    int sizeField = -1;   // the stored Size when it must lie
};

// Writes a header, then for each record its fixed-size record followed by its body. It sets no
// sums, so such an archive passes for one from an older version:
// SumsAreCheckedWhereTheArchiveHasThem shows Restore returning false for it. A diskNo of 2 builds
// a later medium's archive.
QByteArray MakeArchive(const QList<RawRecord>& records, int diskNo = 1)
{
    backup::Header h;
    h.Created = backup::ToDayNumber(kTakenAt);
    // FileCount promises every record given, so cutting the output short (MissingRecord) leaves a
    // header that promises more than the file holds.
    h.FileCount = int(records.size());
    h.DiskNo = diskNo;
    QByteArray out = backup::EncodeHeader(h);
    for (const RawRecord& r : records) {
        // The stored Size is the body's length unless sizeField is set; TruncatedRecord stores 100
        // over a 5-byte body, so the Size runs past the archive's end.
        out += backup::EncodeRecord({r.name, r.folder, r.packType, r.sizeField < 0 ? int(r.bytes.size()) : r.sizeField});
        out += r.bytes;
    }
    return out;
}

// Builds a ZIP with libzip in a temporary folder and returns its bytes; the folder goes away when
// the function returns. The default ZIP_CM_STORE keeps each entry's bytes in the clear, so
// BadZipCrc can find one and change it.
QByteArray ZipOf(const QList<QPair<QString, QByteArray>>& entries, zip_int32_t method = ZIP_CM_STORE)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &err);
    for (const auto& e : entries) {
        // The source does not own the buffer, so the entries' bytes must live until zip_close;
        // they do, as the caller holds them for the whole call.
        zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, zip_uint64_t(i), method, 0);   // stored: bytes a test can spoil
    }
    zip_close(z);
    return ReadAll(path);
}

// An archive split into its header, its records and their bodies, all in file order.
struct Parsed
{
    backup::Header header;
    QList<backup::Record> records;
    QList<QByteArray> bodies;
};

// Walks the header's FileCount records, taking after each one Size body bytes. A decode that fails
// only flags the test; the walk goes on.
Parsed Parse(const QByteArray& bytes)
{
    Parsed p;
    EXPECT_TRUE(backup::DecodeHeader(bytes, &p.header));
    qsizetype pos = backup::kHeaderSize;
    for (int i = 0; i < p.header.FileCount; ++i) {
        backup::Record r;
        EXPECT_TRUE(backup::DecodeRecord(bytes.mid(pos, backup::kRecordSize), &r));
        pos += backup::kRecordSize;
        p.records << r;
        p.bodies << bytes.mid(pos, r.Size);
        pos += r.Size;
    }
    // The walk must end exactly at the archive's end, so stray bytes after the last body, or a
    // header promising too few records, fail here.
    EXPECT_EQ(pos, bytes.size());
    return p;
}

// A copy of a data file changed by some SQL.
QByteArray Altered(const QByteArray& dataFile, const char* sql)
{
    // Works on a copy in a temporary folder and returns the changed bytes. Altered({}, ...) starts
    // from an empty file, which SQLite opens as a new database: that is how EmptySqliteFile and
    // AnotherProgramsFile get files the program did not make.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    WriteFile(path, dataFile);
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &h);
    // Without the program's collations, statements that touch columns declared with them would
    // fail with "no such collation".
    db::Database::registerCollations(h);
    // The SQL may hold several statements; sqlite3_exec runs them in turn and stops at the first
    // error, whose message goes into the failure.
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
    return ReadAll(path);
}

// A ZIP whose one entry declares fewer bytes than it holds.
QByteArray LyingZip(const QString& name, qint32 declared)
{
    // 100000 'a' bytes deflate to a small body, so the real unpacked size is far above any small
    // declared one.
    QByteArray z = ZipOf({{name, QByteArray(100000, 'a')}}, ZIP_CM_DEFLATE);
    const auto put = [&z, declared](qsizetype at) { memcpy(z.data() + at, &declared, 4); };
    // A local file header keeps its uncompressed size at offset 22; the first entry's header
    // starts at byte 0 of the ZIP.
    put(22);                                             // local header
    // A central directory header keeps its uncompressed size at offset 24. Both copies are changed
    // so that the two headers agree on the lie.
    put(z.indexOf(QByteArray("PK\x01\x02", 4)) + 24);    // central directory
    return z;
}

// Folder macro and name of each record, sorted so that the record order does not matter to the
// comparison.
QStringList Names(const Parsed& p)
{
    QStringList out;
    for (const backup::Record& r : p.records)
        out << r.Folder + r.Name;
    out.sort();
    return out;
}

} // namespace

// A record is 520 bytes: the name as a short text (a length byte and up to 255 CP1250 bytes) at 0,
// the folder at 256, then the pack type and the Size as 4-byte little-endian ints at 512 and 516.
// Each Polish letter of "zażółć.txt" takes one byte, so the length is 10 (0x0a), and 77 is 0x4d.
// Chinese letters have no CP1250 form, so FitsShortText refuses them and EncodeRecord throws.
TEST(BackUpContainer, ShortTextsAreCp1250AndLimitedTo255Bytes)
{
    const QByteArray r = backup::EncodeRecord({QStringLiteral("zażółć.txt"), QStringLiteral("%data%"), 1, 77});
    ASSERT_EQ(r.size(), 520);
    EXPECT_EQ(r.left(11), QByteArray("\x0a" "za\xbf\xf3\xb3\xe6.txt"));
    EXPECT_EQ(r.mid(256, 7), QByteArray("\x06%data%"));
    EXPECT_EQ(r.mid(512, 8), QByteArray("\x01\0\0\0\x4d\0\0\0", 8));
    backup::Record back;
    ASSERT_TRUE(backup::DecodeRecord(r, &back));
    EXPECT_EQ(back.Name, QStringLiteral("zażółć.txt"));

    EXPECT_TRUE(backup::FitsShortText(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(backup::FitsShortText(QString(256, QLatin1Char('a'))));
    EXPECT_FALSE(backup::FitsShortText(QStringLiteral("数据.txt")));
    EXPECT_THROW(backup::EncodeRecord({QStringLiteral("数据.txt"), QString(), 0, 0}), BackUpError);
}

// ListText shows the day number as day.month.two-digit year, four spaces, then hours:minutes;
// FromDayNumber gives back kTakenAt exactly.
TEST(BackUpContainer, ListTextAndDayNumber)
{
    backup::Header h;
    h.Created = backup::ToDayNumber(kTakenAt);
    EXPECT_DOUBLE_EQ(h.Created, 45366.4375);
    EXPECT_EQ(backup::ListText(h), QStringLiteral("15.03.24    10:30"));
    EXPECT_EQ(backup::FromDayNumber(45366.4375), kTakenAt);
}

// Matching ignores case; "*.*" also takes names with no dot at all, while "*.ini" needs the name
// to end in ".ini", so neither "qwil.ini.bak" nor "ini" match it. "?" stands for exactly one
// character.
TEST(BackUpContainer, MasksIgnoreCaseAndStarDotStarTakesEveryName)
{
    struct Case { const char* mask; const char* name; bool match; };
    const Case cases[] = {
        {"*.ini", "QWIL.INI", true}, {"*.*", "bez_kropki", true}, {"*.*", "a.b.c", true},
        {"*.ini", "qwil.ini.bak", false}, {"Kopia QWIL*.bck", "kopia qwil z dnia 24 03 15.BCK", true},
        {"q?il.db", "qwil.db", true}, {"*.ini", "ini", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup::MaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.match)
            << c.mask << " / " << c.name;
}

// The archive name carries the year, month and day (24 03 15). The layout is a 280-byte header,
// one 520-byte record, then the INI's bytes unpacked.
TEST_F(BackUpTest, ArchiveLayoutByteForByte)
{
    engine.FileNames = {QStringLiteral("%prog%*.ini")};
    const QString path = engine.Backup(0, kTakenAt);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Kopia QWIL z dnia 24 03 15.bck"));
    const QByteArray a = ReadAll(path);
    ASSERT_EQ(a.size(), 280 + 520 + kIni.size());

    double created;
    memcpy(&created, a.constData(), 8);
    EXPECT_DOUBLE_EQ(created, 45366.4375);
    EXPECT_EQ(a[8], '\0');                                           // empty Info
    // From 264: four zero bytes, FileCount 1 at 268, a 1 at 272 and a zero at 276. The last three
    // bytes are compared with themselves, so any value there passes.
    EXPECT_EQ(a.mid(264, 16), QByteArray("\0\0\0\0\1\0\0\0\1\0\0\0\0", 13) + a.mid(277, 3));
    EXPECT_EQ(a.mid(280, 9), QByteArray("\x08QWIL.INI"));
    EXPECT_EQ(a.mid(280 + 256, 7), QByteArray("\x06%prog%"));
    const qint32 size = qint32(kIni.size());
    EXPECT_EQ(a.mid(280 + 512, 8), QByteArray("\0\0\0\0", 4) + QByteArray(reinterpret_cast<const char*>(&size), 4));
    EXPECT_EQ(a.mid(800), kIni);
}

// Write-ahead and journal files of the data file in any case, hidden dot files and the program's
// own work files are all left out, while a name with no dot passes "*.*". An archive named like
// the backup folder's own is left out only while that folder is the data folder.
TEST_F(BackUpTest, CollectsMaskedFilesButNeverTheDataFileCompanions)
{
    WriteFile(data + QStringLiteral("/qwil.db-wal"), "x");
    WriteFile(data + QStringLiteral("/QWIL.DB-journal"), "x");
    WriteFile(data + QStringLiteral("/.ukryty"), "x");
    WriteFile(data + QStringLiteral("/BEZKROPKI"), "x");
    WriteFile(prog + QStringLiteral("/inny.txt"), "x");
    // The program's own work files and the archives of its backup folder.
    WriteFile(data + QStringLiteral("/qwil.db.rebuild"), "x");
    WriteFile(data + QStringLiteral("/qwil.db.rebuild-journal"), "x");
    WriteFile(data + QStringLiteral("/QWIL.INI.qwil-tmp-a1B2c3"), "x");
    WriteFile(data + QStringLiteral("/Kopia QWIL z dnia 24 03 14.bck"), "x");
    engine.DestDir = data;
    QStringList names;
    for (const backup::FoundFile& f : engine.CollectFiles())
        names << f.Folder + f.Name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"%data%BEZKROPKI", "%data%notatki.txt", "%data%qwil.db", "%prog%QWIL.INI"}));
    engine.DestDir = dest;
    // With DestDir moved away, the "Kopia QWIL z dnia 24 03 14.bck" file counts as a fifth file.
    EXPECT_EQ(engine.CollectFiles().size(), 5);   // an archive outside the backup folder is a file like any other

    engine.FileNames = {QStringLiteral("%data%*.xyz"), QStringLiteral("%prog%*.ini")};
    // A mask that matches nothing is not an error; the run just goes on with what the other masks
    // find.
    ASSERT_EQ(engine.CollectFiles().size(), 1);   // one mask finds nothing

    engine.FileNames = {QStringLiteral("%home%*.*")};
    try {
        engine.CollectFiles();
        FAIL() << "an unknown macro must stop";
    } catch (const BackUpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Błąd pobrania katalogu."));
    }
}

// Pack type 0 stores files as they are and 1 stores each one as a ZIP; the instantiation names
// them Szybko and Gesto.
class BackUpRoundTrip : public BackUpTest, public ::testing::WithParamInterface<int>
{
};

// Backs up, checks the records, spoils the rows, the notes and the settings, restores, then checks
// that every one is as before.
TEST_P(BackUpRoundTrip, RestoresTheSameRowsAndSettings)
{
    const int packType = GetParam();
    const QString before = Dump(dataFile());
    ASSERT_TRUE(before.contains(QStringLiteral("Alfa sp. z o.o.")));
    const QString path = engine.Backup(packType, QDateTime::currentDateTime());
    ASSERT_TRUE(QFileInfo::exists(path)) << "the missing backup folder is made";

    const Parsed p = Parse(ReadAll(path));
    EXPECT_EQ(Names(p), (QStringList{"%data%notatki.txt", "%data%qwil.db", "%prog%QWIL.INI"}));
    for (int i = 0; i < p.records.size(); ++i) {
        EXPECT_EQ(p.records[i].PackType, packType);
        // Only pack type 1 bodies are ZIPs: each must hold exactly one entry, named like its
        // record.
        if (packType != 1)
            continue;
        QTemporaryDir dir;
        WriteFile(dir.filePath("r.zip"), p.bodies[i]);
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(dir.filePath("r.zip")).constData(), ZIP_RDONLY, &err);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(zip_get_num_entries(z, 0), 1);
        EXPECT_EQ(QString::fromUtf8(zip_get_name(z, 0, 0)), p.records[i].Name);
        zip_discard(z);
    }

    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    // A settings file whose Database section differs from the archived one; the checks below show
    // which keys the restore keeps.
    WriteFile(engine.SettingsFile, "[Database]\r\nData_path=/nowe/dane\r\n[Firma]\r\nNazwa=Inna\r\n");

    engine.Restore(path);
    EXPECT_EQ(Dump(dataFile()), before);
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("notatka\n"));
    IniFile ini(engine.SettingsFile);
    // The Firma section comes back from the archive, but Data_path keeps the value written just
    // before the restore and no Backup_path appears.
    EXPECT_EQ(ini.ReadString("Firma", "Nazwa", {}), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
    EXPECT_EQ(ini.ReadString("Database", "Data_path", {}), QStringLiteral("/nowe/dane"));
    EXPECT_FALSE(ini.ValueExists("Database", "Backup_path"));
}

INSTANTIATE_TEST_SUITE_P(Packing, BackUpRoundTrip, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "Szybko" : "Gesto");
                         });

// An empty DestDir throws before the dest folder is even made, and a name CP1250 cannot hold
// throws before any archive file is written.
TEST_F(BackUpTest, StopsBeforeWritingWhenTheFolderOrANameIsUnusable)
{
    engine.DestDir.clear();
    EXPECT_THROW(engine.Backup(0, kTakenAt), BackUpError);
    EXPECT_FALSE(QFileInfo::exists(dest));

    engine.DestDir = dest;
    WriteFile(data + QStringLiteral("/数据.txt"), "x");
    EXPECT_THROW(engine.Backup(0, kTakenAt), BackUpError);
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Each pass lets the first call of "pack" or "append" through and throws on the second, so the run
// fails part way; "commit" throws on its first call. Each time the day's earlier archive must stay
// byte for byte and no temporary file may be left in dest.
TEST_F(BackUpTest, AFailedRunKeepsTheDaysEarlierArchive)
{
    const QString path = engine.Backup(1, kTakenAt);
    const QByteArray earlier = ReadAll(path);
    Exec(QStringLiteral("DELETE FROM Przelew"));
    for (const char* failAt : {"pack", "append", "commit"}) {
        int calls = 0;
        engine.StepHook = [&](const char* step) {
            if (QByteArray(step) == failAt && ++calls == 2)
                throw BackUpError(QStringLiteral("przerwane"));
            if (QByteArray(step) == failAt && QByteArray(step) == "commit")
                throw BackUpError(QStringLiteral("przerwane"));
        };
        EXPECT_THROW(engine.Backup(1, kTakenAt), BackUpError) << failAt;
        EXPECT_EQ(ReadAll(path), earlier) << failAt;
        EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden).size(), 1) << failAt;
    }
    engine.StepHook = nullptr;
    // With the hook gone, a run on the same day writes to the same path, replacing the earlier
    // archive rather than adding a second file.
    EXPECT_EQ(engine.Backup(1, kTakenAt), path);   // a second run that day replaces it
    EXPECT_NE(ReadAll(path), earlier);
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// One bad archive built from the good data file's bytes, with the message fragment expected in the
// refusal.
struct HostileCase
{
    const char* name;
    std::function<QByteArray(const QByteArray& goodDb)> archive;
    const char* refusal = nullptr;   // part of the message, where it matters
    qint64 freeSpace = -1;           // what the space check sees, when it is not the disk's
};
// Lets GoogleTest print a case by its name rather than by its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileArchive : public BackUpTest, public ::testing::WithParamInterface<HostileCase>
{
};

// The good data file is read before rows are deleted, so an archive built from it would visibly
// change the data if it restored. The data, prog and root folders are snapshotted, and after the
// refusal all three must match and the staging folder must be empty.
TEST_P(HostileArchive, IsRefusedWithNothingWritten)
{
    const QByteArray goodDb = ReadAll(dataFile());
    Exec(QStringLiteral("DELETE FROM Przelew"));
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    const QString archive = root.filePath(QStringLiteral("kopia.bck"));
    WriteFile(archive, GetParam().archive(goodDb));
    const QStringList rootBefore = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (GetParam().freeSpace >= 0)
        engine.FreeSpace = [&](const QString&) { return GetParam().freeSpace; };

    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        // Cases without a refusal only need the restore to throw a BackUpError, whatever its
        // message.
        if (GetParam().refusal) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().refusal))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), rootBefore);
    EXPECT_TRUE(QDir(staging).isEmpty());
}

const char* const kNotOurs = "nie jest plikiem danych tego programu";
const char* const kForeign = "zawiera elementy, które nie należą do programu";
const char* const kNoDataFile = "Kopia nie zawiera pliku danych programu (qwil.db)";

const HostileCase kHostile[] = {
    {"ParentFolder", [](const QByteArray&) { return MakeArchive({{"../x.txt", "%data%", 0, "x"}}); }},
    {"AbsolutePath", [](const QByteArray&) { return MakeArchive({{"/etc/x", "%data%", 0, "x"}}); }},
    {"DriveLetter", [](const QByteArray&) { return MakeArchive({{"C:\\x", "%data%", 0, "x"}}); }},
    {"UnknownMacro", [](const QByteArray&) { return MakeArchive({{"x.txt", "%home%", 0, "x"}}); }},
    {"EmptyFolder", [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "", 0, "x"}}); }},
    {"NotMatchingTheMask", [](const QByteArray&) { return MakeArchive({{"evil.sh", "%prog%", 0, "x"}}); }},
    {"DataFileCompanion", [](const QByteArray&) { return MakeArchive({{"qwil.db-wal", "%data%", 0, "x"}}); }},
    {"TruncatedRecord",
     [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 0, "[a]\r\n", 100}}); }},
    {"MissingRecord",
     [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 0, "x"}}).left(280 + 300); }},
    {"TwoZipEntries",
     [](const QByteArray&) {
         // The record's body is a ZIP with a second entry besides the expected QWIL.INI.
         return MakeArchive({{"QWIL.INI", "%prog%", 1, ZipOf({{"QWIL.INI", "a"}, {"inny.ini", "b"}})}});
     }},
    {"ZipEntryOfAnotherName",
     [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 1, ZipOf({{"../QWIL.INI", "a"}})}}); }},
    {"BadZipCrc",
     [](const QByteArray&) {
         // Stored, not deflated, so the 5000 'a' bytes sit in the ZIP in the clear.
         QByteArray z = ZipOf({{"QWIL.INI", QByteArray(5000, 'a')}});
         const qsizetype at = z.indexOf(QByteArray(16, 'a'));
         if (at >= 0)
             z[at] = 'b';   // a stored entry: the CRC no longer fits
         return MakeArchive({{"QWIL.INI", "%prog%", 1, z}});
     }},
    {"CorruptDataFile",
     [](const QByteArray& db) {
         QByteArray bad = db;
         // Overwrites the bytes from 4096 up to 12288 but keeps the first 4096, and with them the
         // SQLite header, so the file still opens as a database.
         for (qsizetype i = 4096; i < std::min<qsizetype>(bad.size(), 12288); ++i)
             bad[i] = char(0x5a);
         return MakeArchive({{"QWIL.INI", "%prog%", 0, "[Firma]\r\n"}, {"qwil.db", "%data%", 0, bad}});
     }},
    {"NotADataFile",
     [](const QByteArray&) { return MakeArchive({{"qwil.db", "%data%", 0, QByteArray(8192, 'x')}}); }},
    {"LaterDiskette", [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 0, "x"}}, 2); }},
    {"UnknownPackType", [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 7, "x"}}); }},
    {"EmptySqliteFile",
     [](const QByteArray&) { return MakeArchive({{"qwil.db", "%data%", 0, Altered({}, "PRAGMA user_version=3")}}); },
     kNotOurs},
    {"EmptyFile", [](const QByteArray&) { return MakeArchive({{"qwil.db", "%data%", 0, {}}}); }, kNotOurs},
    {"AnotherProgramsFile",
     [](const QByteArray&) {
         // A valid SQLite file packed as a ZIP, but with a schema of its own rather than the
         // program's.
         return MakeArchive({{"qwil.db", "%data%", 1,
                              ZipOf({{"qwil.db", Altered({}, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                                                             "INSERT INTO notes VALUES (1, 'x')")}})}});
     },
     kNotOurs},
    {"PlantedTrigger",
     [](const QByteArray& db) {
         // Adds a trigger to a copy of the program's own data file; the refusal must name it.
         return MakeArchive({{"qwil.db", "%data%", 0,
                              Altered(db, "CREATE TRIGGER t AFTER INSERT ON FAKTURA BEGIN DELETE FROM FIRMY; END")}});
     },
     "wyzwalacz t"},
    {"PlantedView",
     [](const QByteArray& db) {
         return MakeArchive({{"qwil.db", "%data%", 0, Altered(db, "CREATE VIEW v AS SELECT * FROM FIRMY")}});
     },
     "widok v"},
    {"ForeignTable",
     [](const QByteArray& db) {
         return MakeArchive({{"qwil.db", "%data%", 0, Altered(db, "CREATE TABLE obce(x)")}});
     },
     kForeign},
    {"NoFiles", [](const QByteArray&) { return MakeArchive({}); }, kNoDataFile},
    {"NoDataFile", [](const QByteArray&) { return MakeArchive({{"QWIL.INI", "%prog%", 0, "[Firma]\r\n"}}); }, kNoDataFile},
    {"OnlyARebuildCopy",
     [](const QByteArray& db) { return MakeArchive({{"qwil.db.rebuild", "%data%", 0, db}}); }, kNoDataFile},
    {"ZipBomb",
     [](const QByteArray& db) {
         // 16 MiB of zeros deflate to a small body, while the space check is told only 8 MiB are
         // free. The refusal can then only come from weighing the unpacked size, not the packed
         // one.
         return MakeArchive({{"qwil.db", "%data%", 0, db},
                             {"notatki.txt", "%data%", 1, ZipOf({{"notatki.txt", QByteArray(16 << 20, '\0')}}, ZIP_CM_DEFLATE)}});
     },
     "Brak miejsca na dysku w folderze", 8 << 20},
    {"EntryLongerThanDeclared",
     [](const QByteArray& db) {
         // The entry declares 1000 bytes but inflates to 100000, so unpacking must stop at the
         // declared size and fail.
         return MakeArchive({{"qwil.db", "%data%", 0, db}, {"notatki.txt", "%data%", 1, LyingZip("notatki.txt", 1000)}});
     },
     "rozpakowanie pliku"},
};

INSTANTIATE_TEST_SUITE_P(Restore, HostileArchive, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

// The offset of record `index` in an archive.
qsizetype RecordAt(const QByteArray& a, int index)
{
    qsizetype pos = backup::kHeaderSize;
    for (int i = 0; i < index; ++i) {
        backup::Record r;
        backup::DecodeRecord(a.mid(pos, backup::kRecordSize), &r);
        pos += backup::kRecordSize + r.Size;
    }
    return pos;
}

// Adds delta to the 4-byte int at `at`, in host order. The tables use it on a record's Size at
// record + 516 and on FileCount at 268.
void AddToInt(QByteArray& a, qsizetype at, qint32 delta)
{
    qint32 v;
    memcpy(&v, a.constData() + at, 4);
    v += delta;
    memcpy(a.data() + at, &v, 4);
}

// One spoiling of an archive the engine itself wrote, with the start the refusal message must
// have.
struct SpoiledCase
{
    const char* name;
    int packType;
    std::function<void(QByteArray&)> spoil;
    const char* refusal;
};
void PrintTo(const SpoiledCase& c, std::ostream* os) { *os << c.name; }

class SpoiledArchive : public BackUpTest, public ::testing::WithParamInterface<SpoiledCase>
{
};

// Records in file order: notatki.txt, qwil.db, QWIL.INI.
const SpoiledCase kSpoiled[] = {
    {"ByteOfACustomerInThePlainDataFile", 0,
     [](QByteArray& a) {
         // The customer's name must lie after record 1 begins, in qwil.db's stored bytes. A
         // failing ASSERT only returns from this lambda.
         const qsizetype at = a.indexOf("Alfa sp. z o.o.");
         ASSERT_GT(at, RecordAt(a, 1));
         // Turns "Alfa" into "AlFa", one byte whose change the data file's sum must catch.
         a[at + 2] = 'F';
     },
     "Plik qwil.db w kopii zapasowej jest uszkodzony"},
    {"ByteOfTheNotes", 0, [](QByteArray& a) { a[RecordAt(a, 0) + backup::kRecordSize] = 'N'; },
     "Plik notatki.txt w kopii zapasowej jest uszkodzony"},
    {"ByteOfThePackedDataFile", 1, [](QByteArray& a) { a[RecordAt(a, 1) + backup::kRecordSize + 4000] ^= 0x20; },
     "Plik qwil.db w kopii zapasowej jest uszkodzony"},
    {"LastSizeLoweredBy20", 0, [](QByteArray& a) { AddToInt(a, RecordAt(a, 2) + 516, -20); },
     "Plik QWIL.INI w kopii zapasowej jest uszkodzony"},
    {"FirstSizeRaisedBy20", 0, [](QByteArray& a) { AddToInt(a, RecordAt(a, 0) + 516, 20); },
     "Plik notatki.txt w kopii zapasowej jest uszkodzony"},
    {"NameChanged", 0, [](QByteArray& a) { a[RecordAt(a, 0) + 1] = 'm'; },
     "Plik motatki.txt w kopii zapasowej jest uszkodzony"},
    {"SumRemoved", 0, [](QByteArray& a) { a[RecordAt(a, 0) + 256 + 256 - 36] = 0; },
     "Plik notatki.txt w kopii zapasowej jest uszkodzony"},
    {"BytesAppended", 0, [](QByteArray& a) { a += QByteArray(20, 'x'); }, "Kopia zapasowa jest uszkodzona lub niepełna"},
    {"FileCountLowered", 0, [](QByteArray& a) { AddToInt(a, 268, -1); }, "Kopia zapasowa jest uszkodzona lub niepełna"},
    {"CreatedChanged", 0, [](QByteArray& a) { a[1] ^= 0x01; }, "Kopia zapasowa jest uszkodzona lub niepełna"},
    // One byte of the header's mark must not turn the checking off: the
    // records still carry their sums.
    {"HeaderMarkSpoiled", 0, [](QByteArray& a) { a[8 + 256 - 44] ^= 0x01; }, "Kopia zapasowa jest uszkodzona lub niepełna"},
    {"HeaderMarkAndTheNotesSpoiled", 0,
     [](QByteArray& a) {
         // The header's mark is "QWS1" at 220, in the unused tail of the empty Info text, as
         // SumsAreCheckedWhereTheArchiveHasThem shows.
         a[8 + 256 - 44] ^= 0x01;
         // Even with the mark spoiled, the refusal is for the archive as a whole rather than for
         // the notes.
         a[RecordAt(a, 0) + backup::kRecordSize] = 'N';
     },
     "Kopia zapasowa jest uszkodzona lub niepełna"},
    {"HeaderMarkSpoiledAndOneRecordsSumRemoved", 1,
     [](QByteArray& a) {
         a[8 + 256 - 44] ^= 0x01;
         // Offset 476 of a record lies in the unused tail of its folder text, where SumRemoved
         // shows the record's sum is kept.
         a[RecordAt(a, 0) + 256 + 256 - 36] = 0;
     },
     "Kopia zapasowa jest uszkodzona lub niepełna"},
};

// Backs up, spoils the archive, then changes the rows and the notes, so that a restore which went
// through would show up as a change to the snapshots.
TEST_P(SpoiledArchive, IsRefusedNamingTheFileWithNothingChanged)
{
    QByteArray a = ReadAll(engine.Backup(GetParam().packType, kTakenAt));
    GetParam().spoil(a);
    const QString archive = root.filePath(QStringLiteral("zepsuta.bck"));
    WriteFile(archive, a);
    Exec(QStringLiteral("DELETE FROM Przelew"));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    try {
        engine.Restore(archive);
        ADD_FAILURE() << "restored";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(GetParam().refusal))) << e.message().toStdString();
    }
    EXPECT_EQ(Contents(data), dataBefore);
    EXPECT_EQ(Contents(prog), progBefore);
}

INSTANTIATE_TEST_SUITE_P(Restore, SpoiledArchive, ::testing::ValuesIn(kSpoiled),
                         [](const ::testing::TestParamInfo<SpoiledCase>& i) { return std::string(i.param.name); });

// The sums ride in bytes other readers skip; an archive of an older version,
// without them, still restores and is reported unchecked.
TEST_F(BackUpTest, SumsAreCheckedWhereTheArchiveHasThem)
{
    const QString before = Dump(dataFile());
    const QString path = engine.Backup(0, kTakenAt);
    const QByteArray a = ReadAll(path);
    EXPECT_EQ(a[8], '\0') << "Info stays an empty text";
    EXPECT_EQ(a.mid(8 + 256 - 44, 4), QByteArray("QWS1"));
    EXPECT_EQ(a.mid(RecordAt(a, 0) + 256, 7), QByteArray("\x06%data%"));
    backup::Header h;
    ASSERT_TRUE(backup::DecodeHeader(a, &h));
    EXPECT_TRUE(h.Info.isEmpty());
    EXPECT_EQ(h.BodyLength, a.size() - backup::kHeaderSize);
    backup::Header medium = h;   // a medium's header keeps the sums
    medium.DiskNo = 2;
    medium.Continued = 1;
    backup::Header back;
    ASSERT_TRUE(backup::DecodeHeader(backup::EncodeHeader(medium), &back));
    EXPECT_EQ(back.Seal, h.Seal);
    // The seal is the same for a later medium's header, with DiskNo 2 and Continued 1, as for the
    // first, so neither field enters it.
    EXPECT_EQ(backup::HeaderSeal(back, {}), backup::HeaderSeal(h, {}));

    Exec(QStringLiteral("DELETE FROM Przelew"));
    EXPECT_TRUE(engine.Restore(path));
    EXPECT_EQ(Dump(dataFile()), before);

    const QByteArray good = ReadAll(dataFile());
    Exec(QStringLiteral("DELETE FROM Przelew"));
    const QString older = root.filePath(QStringLiteral("starsza.bck"));
    WriteFile(older, MakeArchive({{"qwil.db", "%data%", 0, good}, {"notatki.txt", "%data%", 0, "stara\n"}}));
    // The archive without sums still restores both files, and Restore returns false to report it
    // unchecked.
    EXPECT_FALSE(engine.Restore(older));
    EXPECT_EQ(Dump(dataFile()), before);
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("stara\n"));
}

// Temporary names do not grow with the target's: a name of 255 bytes (the
// system's limit) backs up and restores.
TEST_F(BackUpTest, AFileOfTheLongestNameBacksUpAndRestores)
{
    // "a" is 1 byte, each of the 125 "ą" takes 2 in UTF-8, and ".txt" 4, so 1 + 250 + 4 = 255.
    const QString name = QStringLiteral("a") + QString(125, QChar(0x0105)) + QStringLiteral(".txt");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const QString file = data + QLatin1Char('/') + name;
    WriteFile(file, "zażółć\n");
    const QString path = engine.Backup(0, kTakenAt);
    WriteFile(file, "inna\n");
    Exec(QStringLiteral("DELETE FROM Przelew"));
    EXPECT_TRUE(engine.Restore(path));
    EXPECT_EQ(ReadAll(file), QByteArray("zażółć\n"));
    // Only the three expected files are left, so no temporary name was left behind.
    EXPECT_EQ(FilesIn(data), (QStringList{name, "notatki.txt", "qwil.db"}));
}

// notatki.txt becomes a link to a file outside the data folder; the restore must throw and leave
// that outside file as it was.
TEST_F(BackUpTest, RefusesToWriteThroughASymbolicLink)
{
    const QString outside = root.filePath(QStringLiteral("poza.txt"));
    WriteFile(outside, "poza\n");
    QFile::remove(data + QStringLiteral("/notatki.txt"));
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/notatki.txt")));
    const QString archive = root.filePath(QStringLiteral("kopia.bck"));
    WriteFile(archive, MakeArchive({{"notatki.txt", "%data%", 0, "zly\n"}}));
    EXPECT_THROW(engine.Restore(archive), BackUpError);
    EXPECT_EQ(ReadAll(outside), QByteArray("poza\n"));
}

// A failure thrown at "unpack" or at "replace" must leave the data and prog folders exactly as the
// snapshots hold them.
TEST_F(BackUpTest, AFailureBeforeTheReplacementChangesNothing)
{
    const QString path = engine.Backup(0, kTakenAt);
    Exec(QStringLiteral("DELETE FROM Przelew"));
    WriteFile(engine.SettingsFile, "[Firma]\r\nNazwa=Inna\r\n");
    const auto dataBefore = Contents(data);
    const auto progBefore = Contents(prog);
    for (const char* failAt : {"unpack", "replace"}) {
        engine.StepHook = [&](const char* step) {
            if (QByteArray(step) == failAt)
                throw BackUpError(QStringLiteral("przerwane"));
        };
        EXPECT_THROW(engine.Restore(path), BackUpError);
        EXPECT_EQ(Contents(data), dataBefore) << failAt;
        EXPECT_EQ(Contents(prog), progBefore) << failAt;
    }
}

TEST_F(BackUpTest, RestoreIsRefusedWhileAnotherProgramReadsTheDataFile)
{
    const QString path = engine.Backup(0, kTakenAt);
    Exec(QStringLiteral("DELETE FROM Przelew"));
    const QString after = Dump(dataFile());
    // A second connection holds a read transaction open on the data file, and with it a read lock.
    maint::Connection other(dataFile(), false);
    maint::exec(other.handle(), QStringLiteral("BEGIN; SELECT count(*) FROM FIRMY"));
    try {
        engine.Restore(path);
        FAIL() << "the restore must wait for the other program";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Plik danych jest otwarty w innym programie.")))
            << e.message().toStdString();
    }
    // Once the reader commits and closes, the same restore goes through and brings back the
    // deleted rows.
    maint::exec(other.handle(), QStringLiteral("COMMIT"));
    other.close();
    EXPECT_EQ(Dump(dataFile()), after);
    engine.Restore(path);
    EXPECT_NE(Dump(dataFile()), after);
}

TEST_F(BackUpTest, ABackupTakenWhileAnotherConnectionWritesRestoresWhole)
{
    // Enough rows that the copy takes a while.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                        "INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa) SELECT i, 'S' || i, printf('Firma %d', i) FROM n"));
    std::atomic<bool> stop{false};
    // Inserts one row at a time, from 100000 on, for as long as the backup runs.
    std::thread writer([&] {
        maint::Connection c(dataFile(), false);
        for (int i = 100000; !stop; ++i)
            maint::exec(c.handle(), QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa) VALUES (%1, 'W', 'w')").arg(i));
    });
    QString path;
    try {
        path = engine.Backup(0, kTakenAt);
    } catch (...) {
        // The writer is stopped and joined before the rethrow; destroying a joinable std::thread
        // calls std::terminate.
        stop = true;
        writer.join();
        throw;
    }
    stop = true;
    writer.join();

    QTemporaryDir other;
    // Restores into a fresh data folder, leaving prog where it is.
    engine.GetPath = [&](const QString& m) { return m == QLatin1String("data") ? other.path() : prog; };
    engine.Restore(path);
    maint::Connection c(db::Database::dataFilePath(other.path()), false);
    EXPECT_EQ(maint::value(c.handle(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The copy must be consistent and hold at least 19903 rows, 19901 from the CTE plus two; rows
    // the writer added may or may not be in it.
    EXPECT_GE(maint::value(c.handle(), QStringLiteral("SELECT count(*) FROM FIRMY")).toInt(), 19903);
}

// The data file stored as "QWIL.DB" restores as qwil.db, with no file of the archived case left
// beside it.
TEST_F(BackUpTest, TheDataFileIsFoundWhateverTheCaseOfItsName)
{
    const QByteArray good = ReadAll(dataFile());
    const QString before = Dump(dataFile());
    Exec(QStringLiteral("DELETE FROM Przelew"));
    const QString archive = root.filePath(QStringLiteral("kopia.bck"));
    WriteFile(archive, MakeArchive({{"QWIL.DB", "%data%", 0, good}}));
    engine.Restore(archive);
    EXPECT_EQ(Dump(dataFile()), before);
    EXPECT_EQ(FilesIn(data), (QStringList{"notatki.txt", "qwil.db"}));
}

TEST_F(BackUpTest, ADataFileOfAnotherPageSizeIsRestored)
{
    // SQLite will not change the page size of a database in WAL mode, hence journal_mode=DELETE
    // before VACUUM. Bytes 16 and 17 of the header then read 0x0400, that is 1024.
    const QByteArray small = Altered(ReadAll(dataFile()), "PRAGMA journal_mode=DELETE; PRAGMA page_size=1024; VACUUM");
    ASSERT_EQ(small.mid(16, 2), QByteArray("\x04\x00", 2));
    const QString before = Dump(dataFile());
    // The current file uses WAL and the default page size, unlike the archived one.
    Exec(QStringLiteral("PRAGMA journal_mode=WAL; DELETE FROM Przelew"));
    const QString archive = root.filePath(QStringLiteral("kopia.bck"));
    WriteFile(archive, MakeArchive({{"qwil.db", "%data%", 0, small}}));
    engine.Restore(archive);
    EXPECT_EQ(Dump(dataFile()), before);
}

// A folder that cannot take its file stops the run before anything changes;
// a file that cannot be renamed into place puts back the ones already in.
TEST_F(BackUpTest, AFileThatCannotBeInstalledChangesNothing)
{
    const QString path = engine.Backup(0, kTakenAt);
    Exec(QStringLiteral("DELETE FROM Przelew"));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    const QString changed = Dump(dataFile());

    const QString realProg = prog;
    // prog now names a plain file, so QWIL.INI has nowhere to go, and the refusal must name it.
    prog = root.filePath(QStringLiteral("plik"));
    WriteFile(prog, "to nie folder");
    const auto dataBefore = Contents(data);
    try {
        engine.Restore(path);
        ADD_FAILURE() << "restored into a file";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QWIL.INI"))) << e.message().toStdString();
    }
    EXPECT_EQ(Contents(data), dataBefore);

    prog = realProg;
    QFile::remove(engine.SettingsFile);
    // A folder now stands where the settings file goes, so its rename fails after the data file
    // and the notes may already be in.
    ASSERT_TRUE(QDir().mkdir(engine.SettingsFile));   // nothing can be renamed over a folder
    try {
        engine.Restore(path);
        ADD_FAILURE() << "reported as whole";
    } catch (const BackUpError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(engine.SettingsFile))) << e.message().toStdString();
    }
    // The files already renamed into place are put back: the data file and the notes are as they
    // were before this restore.
    EXPECT_EQ(Dump(dataFile()), changed);
    EXPECT_EQ(ReadAll(data + QStringLiteral("/notatki.txt")), QByteArray("inna\n"));
    EXPECT_EQ(FilesIn(data), (QStringList{"notatki.txt", "qwil.db"}));
    // prog holds only the QWIL.INI folder, with no temporary file left in it.
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"QWIL.INI"});
}

// Runs killed while they stage leave copies of the data; the next run or
// start removes them, and no backup stores them or the folder's archives.
TEST_F(BackUpTest, CopiesLeftByKilledRunsAreRemovedAndNeverStored)
{
    // A backup folder inside the data folder: its archives must never be stored, nor removed as
    // leftovers.
    engine.DestDir = data;   // a backup folder inside the data folder
    const QString earlier = engine.Backup(0, kTakenAt.addDays(-1));

    const auto staged = [this] { return QDir(staging).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    ASSERT_TRUE(KilledInChild([&] {
        engine.StepHook = [](const char* s) { KillAt(s, "commit"); };
        engine.Backup(0, kTakenAt);
    }));
    // The killed backup leaves one staging folder and a hidden .qwil-tmp- file over 100000 bytes
    // in the data folder.
    const QStringList afterBackup = staged();
    EXPECT_EQ(afterBackup.size(), 1);
    const QStringList temps = QDir(data).entryList({QStringLiteral(".qwil-tmp-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temps.size(), 1);
    EXPECT_GT(QFileInfo(QDir(data).filePath(temps.first())).size(), 100000) << "a copy of the data file";

    ASSERT_TRUE(KilledInChild([&] {
        engine.StepHook = [](const char* s) { KillAt(s, "replace"); };
        engine.Restore(earlier);
    }));
    // The killed restore removed the backup's staging folder and left its own, holding the data
    // file it had unpacked.
    const QStringList afterRestore = staged();
    ASSERT_EQ(afterRestore.size(), 1);
    EXPECT_NE(afterRestore, afterBackup) << "the restore removed the backup's leftover";
    EXPECT_TRUE(QFileInfo::exists(QDir(staging).filePath(afterRestore.first() + QStringLiteral("/data/qwil.db"))));

    // A reindex killed while it packs leaves its copy of the data file beside it.
    const QString copy = TReindexTables::CopyPath(dataFile());
    ASSERT_TRUE(KilledInChild([&] {
        TReindexTables r;
        r.PathName = dataFile();
        r.OnChangeProgress = [&r] {
            if (r.Description.contains(QStringLiteral("Pakowanie")))
                raise(SIGKILL);
        };
        r.Execute();
    }));
    EXPECT_TRUE(QFileInfo::exists(copy));

    // A folder a running program works in stays.
    backup::StagingFolder running(staging);
    const QString path = engine.Backup(0, kTakenAt);
    // The backup removed the restore's leftover but kept the folder of the live StagingFolder.
    EXPECT_EQ(staged(), QStringList{QFileInfo(running.path()).fileName()});
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral(".qwil-tmp-*")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(Names(Parse(ReadAll(path))), (QStringList{"%data%notatki.txt", "%data%qwil.db", "%prog%QWIL.INI"}));

    // The start-up cleaning removes the reindex copy but keeps the live staging folder and the
    // archive made before.
    RemoveWorkLeftovers(data, prog);   // the start-up's cleaning
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(running.path()));
    EXPECT_TRUE(QFileInfo::exists(earlier));
}

// A FIFO named like an archive sits beside a regular file of 6 bytes, too short to hold a header,
// which is still listed. Opening a FIFO for reading blocks until a writer comes, so either call
// would hang the test if it opened one.
TEST(BackUpContainer, AFifoIsNeitherListedNorOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Kopia QWIL z dnia 24 01 02.bck"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    WriteFile(dir.filePath(QStringLiteral("Kopia QWIL z dnia 24 01 03.bck")), "krotki");
    EXPECT_EQ(backup::MatchingFiles(dir.path(), QStringLiteral("Kopia QWIL*.bck")),
              QStringList{"Kopia QWIL z dnia 24 01 03.bck"});
    backup::Header h;
    EXPECT_FALSE(backup::ReadHeader(fifo, &h));
    EXPECT_THROW(backup::CopyFileBlocks(fifo, dir.filePath(QStringLiteral("kopia"))), BackUpError);
}

// Backups spread over removable media and joined back, over stand-in drives:
// folders swapped in and out of one mount folder, with an injected free space.
#include "tests/core/backup/BackUpFixture.h"
#include "tests/core/backup/StandInDrive.h"
#include "core/backup/DiskSpan.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <memory>
#include <vector>
#include <unistd.h>

using namespace backup;
using namespace backuptest;

namespace {

struct Asked
{
    SpanQuestion q;
    QString text;
};

// Records every question; `answer` decides it and may swap media.
struct ScriptedUser
{
    QList<Asked> asked;
    QStringList status, errors;
    std::function<bool(SpanQuestion)> answer;
    // Each choice among drives: the question and the drives offered.
    QStringList chooseTexts;
    QList<QStringList> offered;
    std::function<int(const QList<Drive>&)> choose = [](const QList<Drive>&) { return -1; };

    SpanUser User()
    {
        return {[this](SpanQuestion q, const QString& t) {
                    asked.append({q, t});
                    return answer(q);
                },
                [this](const QString& t, const QList<Drive>& drives) {
                    chooseTexts.append(t);
                    QStringList texts;
                    for (const Drive& d : drives)
                        texts.append(d.Text());
                    offered.append(texts);
                    return choose(drives);
                },
                [this](const QString& t) { errors.append(t); }, [this](const QString& t) { status.append(t); }};
    }
    QList<SpanQuestion> Questions() const
    {
        QList<SpanQuestion> out;
        for (const Asked& a : asked)
            out.append(a.q);
        return out;
    }
};

const QString kName = QStringLiteral("Kopia QWIL 2026-12-14.bck");

QByteArray Body(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

Header ArchiveHeader(double created = 46370.5)
{
    Header h;
    h.Created = created;
    h.FileCount = 3;
    h.PackType = 1;
    return h;
}

struct Piece
{
    int DiskNo;
    int Continued;
    int bodyBytes;
    bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& p, std::ostream* os)
{
    *os << "{DiskNo " << p.DiskNo << ", Continued " << p.Continued << ", " << p.bodyBytes << " bytes}";
}

class MediaTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString archive;
    QByteArray body;

    void MakeArchive(int bodySize)
    {
        body = Body(bodySize);
        archive = root.filePath(QStringLiteral("work.bck"));
        WriteFile(archive, EncodeHeader(ArchiveHeader()) + body);
    }
    // The header and body size of each medium's file, and the bodies joined.
    static QList<Piece> Pieces(const StandInDrive& d, int count, QByteArray* joined)
    {
        QList<Piece> out;
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = ReadAll(d.Where(i) + QLatin1Char('/') + kName);
            Header h;
            EXPECT_TRUE(DecodeHeader(bytes, &h)) << "medium " << i;
            EXPECT_EQ(h.Created, ArchiveHeader().Created);
            EXPECT_EQ(h.FileCount, 3);
            out.append({h.DiskNo, h.Continued, int(bytes.size()) - kHeaderSize});
            joined->append(bytes.mid(kHeaderSize));
            EXPECT_FALSE(QFileInfo::exists(d.Where(i) + QLatin1Char('/') + PieceTempName(kName)));
        }
        return out;
    }
};

struct SpreadCase
{
    const char* name;
    int bodySize;
    QList<Piece> pieces;
};

class SpreadCopyCases : public MediaTest, public ::testing::WithParamInterface<SpreadCase>
{
};

// The next medium is inserted whenever the user is asked for one.
TEST_P(SpreadCopyCases, EachMediumHoldsItsHeaderAndTheNextPiece)
{
    const SpreadCase& c = GetParam();
    MakeArchive(c.bodySize);
    StandInDrive d(root.path(), {900, 900, 900, 900});
    d.Insert(0);
    ScriptedUser u;
    u.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::NextDisk);
        d.Insert(d.inserted + 1);
        return true;
    };
    ASSERT_TRUE(SpreadCopy(d.System(), archive, d.mount, kName, u.User()));
    QByteArray joined;
    EXPECT_EQ(Pieces(d, c.pieces.size(), &joined), c.pieces);
    EXPECT_EQ(joined, body);
    EXPECT_EQ(u.asked.size(), c.pieces.size() - 1);
    for (const Asked& a : u.asked)
        EXPECT_EQ(a.text, QStringLiteral("Włóż następną dyskietkę."));
    EXPECT_EQ(u.status, QStringList{"Kopiowanie na dyskietki ..."});

    // Joined back from the first medium on, the archive is whole again.
    d.Insert(0);
    ScriptedUser r;
    r.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::InsertDisk);
        d.Insert(d.inserted + 1);
        return true;
    };
    const QString target = root.filePath(QStringLiteral("joined.bck"));
    ASSERT_TRUE(JoinFromMedia(d.System(), d.mount, kName, target, r.User()));
    const QByteArray whole = ReadAll(target);
    Header h;
    ASSERT_TRUE(DecodeHeader(whole, &h));
    EXPECT_EQ(h.DiskNo, 1);
    EXPECT_EQ(h.Continued, 0) << "a joined archive is whole";
    EXPECT_EQ(whole.mid(kHeaderSize), body);
    EXPECT_EQ(r.asked.size(), c.pieces.size() - 1);
    if (c.pieces.size() > 1) {
        EXPECT_EQ(r.asked.last().text, QStringLiteral("Włóż dyskietkę numer %1.").arg(c.pieces.size()));
    }
    EXPECT_EQ(r.status.last(), QStringLiteral("Kopiowanie z dyskietki nr %1").arg(c.pieces.size()));
}

const SpreadCase kSpread[] = {
    {"BodyOf1000On900ByteMedia", 1000, {{1, 1, 620}, {2, 0, 380}}},
    {"ExactFitEndsWithAHeaderOnlyMedium", 620, {{1, 1, 620}, {2, 0, 0}}},
    {"TwoExactPiecesAndAHeader", 1240, {{1, 1, 620}, {2, 1, 620}, {3, 0, 0}}},
    {"FitsOneMedium", 619, {{1, 0, 619}}},
};
INSTANTIATE_TEST_SUITE_P(Media, SpreadCopyCases, ::testing::ValuesIn(kSpread),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaTest, AbortAtTheNextMediumFailsAndKeepsOnlyWholePieces)
{
    MakeArchive(1000);
    StandInDrive d(root.path(), {900, 900});
    d.Insert(0);
    ScriptedUser u;
    u.answer = [](SpanQuestion) { return false; };
    EXPECT_FALSE(SpreadCopy(d.System(), archive, d.mount, kName, u.User()));
    EXPECT_EQ(u.Questions(), QList<SpanQuestion>{SpanQuestion::NextDisk});
    EXPECT_EQ(QDir(d.mount).entryList(QDir::Files | QDir::Hidden), QStringList{kName});
    EXPECT_TRUE(QDir(d.Medium(1)).isEmpty());
}

// A medium with too little room: OnDiskFull's answer (or the box's) decides.
TEST_F(MediaTest, AFullMediumIsTestedAgainOrGivenUp)
{
    for (const bool tryAgain : {true, false}) {
        SCOPED_TRACE(tryAgain ? "test again" : "give up");
        QTemporaryDir dir;
        MakeArchive(300);
        StandInDrive d(dir.path(), {900, 900});
        WriteFile(d.Medium(0) + QStringLiteral("/zdjecia.jpg"), QByteArray(400, 'x'));  // 500 left
        d.Insert(0);
        ScriptedUser u;
        u.answer = [&](SpanQuestion) {
            if (tryAgain)
                d.Insert(1);
            return tryAgain;
        };
        EXPECT_EQ(SpreadCopy(d.System(), archive, d.mount, kName, u.User()), tryAgain);
        ASSERT_EQ(u.asked.size(), 1);
        EXPECT_EQ(u.asked[0].q, SpanQuestion::DiskFull);
        EXPECT_EQ(u.asked[0].text, QStringLiteral("Na tej dyskietce nie ma już miejsca\rna zapisanie kopii zapasowej.\r"
                                                  "Włóż inną dyskietkę"));
        EXPECT_FALSE(QFileInfo::exists(d.Medium(0) + QLatin1Char('/') + kName));
        EXPECT_EQ(QFileInfo::exists(d.Where(1) + QLatin1Char('/') + kName), tryAgain);
    }
}

// No medium in the drive, then a medium that cannot be written: each is asked
// about, and the set goes on from the same piece on the next medium.
TEST_F(MediaTest, AMissingOrUnwritableMediumIsReplaced)
{
    MakeArchive(1000);
    StandInDrive d(root.path(), {900, 900, 900});
    // A folder in the way of the piece's temporary name makes writing fail.
    QDir().mkpath(d.Medium(0) + QLatin1Char('/') + PieceTempName(kName));
    ScriptedUser u;
    u.answer = [&](SpanQuestion) {
        d.Insert(d.inserted + 1);
        return true;
    };
    ASSERT_TRUE(SpreadCopy(d.System(), archive, d.mount, kName, u.User()));
    EXPECT_EQ(u.Questions(), (QList<SpanQuestion>{SpanQuestion::NoDisk, SpanQuestion::WriteError,
                                                  SpanQuestion::NextDisk}));
    // Any drive would do: the question names the medium wanted, not the drive chosen first.
    EXPECT_EQ(u.asked[0].text, QStringLiteral("Włóż dyskietkę numer 1."));
    EXPECT_EQ(u.asked[1].text, QStringLiteral("Błąd zapisu na dyskietkę.\rWłóż inną."));
    EXPECT_FALSE(QFileInfo::exists(d.Where(0) + QLatin1Char('/') + kName));
    QByteArray joined;
    Header h1, h2;
    ASSERT_TRUE(DecodeHeader(ReadAll(d.Where(1) + QLatin1Char('/') + kName), &h1));
    ASSERT_TRUE(DecodeHeader(ReadAll(d.Where(2) + QLatin1Char('/') + kName), &h2));
    EXPECT_EQ(h1.DiskNo, 1);
    EXPECT_EQ(h2.DiskNo, 2);
    joined = ReadAll(d.Where(1) + QLatin1Char('/') + kName).mid(kHeaderSize)
             + ReadAll(d.Where(2) + QLatin1Char('/') + kName).mid(kHeaderSize);
    EXPECT_EQ(joined, body);

    // Abort at the write error ends the copy.
    StandInDrive e(root.filePath(QStringLiteral("e")), {900});
    QDir().mkpath(e.Medium(0) + QLatin1Char('/') + PieceTempName(kName));
    e.Insert(0);
    ScriptedUser v;
    v.answer = [](SpanQuestion) { return false; };
    EXPECT_FALSE(SpreadCopy(e.System(), archive, e.mount, kName, v.User()));
    EXPECT_EQ(v.Questions(), QList<SpanQuestion>{SpanQuestion::WriteError});

    // A free space that cannot be read is a failure of its own.
    ScriptedUser w;
    w.answer = [](SpanQuestion) { return false; };
    DriveSystem broken = e.System();
    broken.FreeBytes = [](const QString&) { return qint64(-1); };
    EXPECT_FALSE(SpreadCopy(broken, archive, e.mount, kName, w.User()));
    EXPECT_TRUE(w.asked.isEmpty());
    EXPECT_EQ(w.errors, QStringList{"Błąd zapisu na dyskietkę. Tworzenie kopii zapasowej\rzakończone niepomyślnie."});
}

// Three media written; the user then offers a medium of another archive and
// the wrong number before the right ones.
TEST_F(MediaTest, JoinRefusesAnotherArchivesOrNumbersMediumUntilRetried)
{
    MakeArchive(1500);
    StandInDrive d(root.path(), {900, 900, 900, 900});
    d.Insert(0);
    ScriptedUser u;
    u.answer = [&](SpanQuestion) {
        d.Insert(d.inserted + 1);
        return true;
    };
    ASSERT_TRUE(SpreadCopy(d.System(), archive, d.mount, kName, u.User()));
    // Medium 3 holds another day's archive of the same name.
    Header other = ArchiveHeader(ToDayNumber(QDateTime(QDate(2026, 12, 1), QTime(14, 5))));
    other.DiskNo = 2;
    WriteFile(d.Where(3) + QLatin1Char('/') + kName, EncodeHeader(other) + "xyz");

    // Wanted 2: offer 3 (other archive), then 2 (the third medium), then 1.
    const QList<int> offers = {3, 2, 1, 2};
    int next = 0;
    d.Insert(0);
    ScriptedUser r;
    r.answer = [&](SpanQuestion) {
        d.Insert(offers[next++]);
        return true;
    };
    const QString target = root.filePath(QStringLiteral("joined.bck"));
    ASSERT_TRUE(JoinFromMedia(d.System(), d.mount, kName, target, r.User()));
    EXPECT_EQ(ReadAll(target).mid(kHeaderSize), body);
    EXPECT_EQ(r.Questions(), (QList<SpanQuestion>{SpanQuestion::InsertDisk, SpanQuestion::WrongDisk,
                                                  SpanQuestion::WrongDisk, SpanQuestion::InsertDisk}));
    EXPECT_EQ(r.asked[1].text, QStringLiteral("Na tej dyskietce znajduje się kopia sporządzona\r01.12.26"
                                              "   o godzinie  14:05.\rWłóż właściwą dyskietkę."));
    EXPECT_EQ(r.asked[2].text, QStringLiteral("To jest dyskietka numer 3\rWłóż dyskietkę numer 2."));

    // Abort at a wrong medium or at the request for the next one leaves no
    // half-joined archive.
    for (const SpanQuestion abortAt : {SpanQuestion::WrongDisk, SpanQuestion::InsertDisk}) {
        d.Insert(0);
        ScriptedUser a;
        a.answer = [&](SpanQuestion q) {
            if (q == abortAt)
                return false;
            d.Insert(3);
            return true;
        };
        EXPECT_FALSE(JoinFromMedia(d.System(), d.mount, kName, target, a.User()));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(a.Questions().last(), abortAt);
        if (abortAt == SpanQuestion::InsertDisk) {
            EXPECT_EQ(a.status.last(), QStringLiteral("Odtwarzanie przerwane przez użytkownika"));
        }
    }

    // The set's second medium offered first is refused until the first comes.
    const QList<int> fromSecond = {0, 1, 2};
    next = 0;
    d.Insert(1);
    ScriptedUser s;
    s.answer = [&](SpanQuestion) {
        d.Insert(fromSecond[next++]);
        return true;
    };
    ASSERT_TRUE(JoinFromMedia(d.System(), d.mount, kName, target, s.User()));
    EXPECT_EQ(ReadAll(target).mid(kHeaderSize), body);
    ASSERT_EQ(s.Questions(), (QList<SpanQuestion>{SpanQuestion::WrongDisk, SpanQuestion::InsertDisk,
                                                  SpanQuestion::InsertDisk}));
    EXPECT_EQ(s.asked[0].text, QStringLiteral("To jest dyskietka numer 2\rWłóż dyskietkę numer 1."));

}

TEST_F(MediaTest, DiskStatusOfAMountFolder)
{
    StandInDrive d(root.path(), {900});
    const DriveSystem sys = d.System();
    EXPECT_EQ(DiskStatus(sys, d.mount), DiskState::Missing) << "nothing mounted";
    d.Insert(0);
    EXPECT_EQ(DiskStatus(sys, d.mount), DiskState::Empty);
    WriteFile(d.mount + QStringLiteral("/.ukryty"), "x");
    EXPECT_EQ(DiskStatus(sys, d.mount), DiskState::HasFiles) << "any entry counts";
    EXPECT_EQ(DiskStatus(sys, d.Medium(1)), DiskState::Missing) << "a folder no longer in the drive list";
    if (::geteuid() != 0) {
        QFile(d.mount).setPermissions(QFileDevice::Permissions());
        EXPECT_EQ(DiskStatus(sys, d.mount), DiskState::Unreadable);
        QFile(d.mount).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// A copied system tree: which mounts are removable, writable drives, and how
// they are named.
TEST_F(MediaTest, ReadsRemovableDrivesFromMountsAndBlockDevices)
{
    const QString r = root.path();
    auto mk = [&](const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(r + rel).path());
        WriteFile(r + rel, bytes);
    };
    auto link = [&](const QString& target, const QString& rel) {
        QDir().mkpath(QFileInfo(r + rel).path());
        ASSERT_TRUE(QFile::link(target, r + rel));
    };
    const QString media = r + QStringLiteral("/media/anna");
    for (const char* m : {"KINGSTON", "karta SD", "CDROM", "ro", "root"})
        QDir().mkpath(media + QLatin1Char('/') + QLatin1String(m));
    const QString dev = QStringLiteral("/sys/devices/pci/");
    mk(dev + "block/sdb/removable", "1\n");                 // the stick; its partition has none
    mk(dev + "block/sdb/sdb1/partition", "1\n");
    mk(dev + "block/mmcblk0/removable", "1\n");
    mk(dev + "block/mmcblk0/mmcblk0p1/partition", "1\n");
    mk(dev + "block/sda/removable", "0\n");
    mk(dev + "block/sda/sda2/partition", "2\n");
    mk(dev + "block/sdc/removable", "1\n");                 // whole-disk medium, mounted read-only
    link(QStringLiteral("../../devices/pci/block/sdb/sdb1"), "/sys/dev/block/8:17");
    link(QStringLiteral("../../devices/pci/block/mmcblk0/mmcblk0p1"), "/sys/dev/block/179:1");
    link(QStringLiteral("../../devices/pci/block/sda/sda2"), "/sys/dev/block/8:2");
    link(QStringLiteral("../../devices/pci/block/sdc"), "/sys/dev/block/8:32");
    link(QStringLiteral("../../sdb1"), "/dev/disk/by-label/KINGSTON\\x20USB");
    link(QStringLiteral("../../sda2"), "/dev/disk/by-label/system");
    const QByteArray m = media.toUtf8();
    mk("/proc/self/mountinfo",
       "27 1 8:2 / " + r.toUtf8() + "/media/anna/root rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
       "90 27 179:1 / " + m + "/karta\\040SD rw,nosuid,nodev shared:2 - vfat /dev/mmcblk0p1 rw\n"
       "91 27 8:17 / " + m + "/KINGSTON rw,nosuid,nodev shared:3 - vfat /dev/sdb1 rw\n"
       "92 27 8:32 / " + m + "/ro ro,nosuid shared:4 - iso9660 /dev/sdc ro\n"
       "93 27 0:45 / " + m + "/CDROM rw - tmpfs tmpfs rw\n");

    const QList<Drive> drives = FillDriveList({[&] { return ReadRemovableDrives(r); }, nullptr});
    QStringList texts;
    for (const Drive& d : drives)
        texts.append(d.Text());
    EXPECT_EQ(texts, (QStringList{media + "/KINGSTON (KINGSTON USB)", media + "/karta SD"}));
}

// A data folder backed up by the engine, spread over three media, joined and
// restored through the engine's checked restore.
class MediaRoundTrip : public BackUpTest
{
};

TEST_F(MediaRoundTrip, ADataFolderThroughThreeMediaIsRestoredWhole)
{
    const QString before = Dump(dataFile());
    const QString path = engine.Backup(0, QDateTime::currentDateTime());
    const qint64 bodySize = QFileInfo(path).size() - kHeaderSize;
    const qint64 perMedium = (bodySize + 2) / 3 + kHeaderSize + 1;
    StandInDrive d(root.filePath(QStringLiteral("media")), {perMedium, perMedium, perMedium});
    d.Insert(0);
    ScriptedUser u;
    u.answer = [&](SpanQuestion) {
        d.Insert(d.inserted + 1);
        return true;
    };
    ASSERT_TRUE(SpreadCopy(d.System(), path, d.mount, QFileInfo(path).fileName(), u.User()));
    EXPECT_EQ(u.asked.size(), 2) << "three media";
    QFile::remove(path);

    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    WriteFile(engine.SettingsFile, "[Database]\r\nData_path=/nowe/dane\r\n[Firma]\r\nNazwa=Inna\r\n");

    d.Insert(0);
    const QString joined = root.filePath(QStringLiteral("praca/") + QFileInfo(path).fileName());
    QDir().mkpath(QFileInfo(joined).path());
    ASSERT_TRUE(JoinFromMedia(d.System(), d.mount, QFileInfo(path).fileName(), joined, u.User()));
    EXPECT_TRUE(engine.Restore(joined)) << "the sums came over the media whole";
    EXPECT_EQ(Dump(dataFile()), before);
    IniFile ini(engine.SettingsFile);
    EXPECT_EQ(ini.ReadString("Firma", "Nazwa", {}), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
}

// A real file system: a small tmpfs whose free space is read by statvfs. The
// user "changes the medium" by carrying its files away and back.
TEST_F(MediaTest, SpreadAndJoinOverASmallTmpfsMount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString mnt = root.filePath(QStringLiteral("tmpfs"));
    QDir().mkpath(mnt);
    const QString refused = MountSmall("tmpfs", mnt, 32 * 1024, {});
    if (!refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    const Unmount unmount{mnt};

    MakeArchive(150 * 1024);
    const DriveSystem sys{[&] { return QList<Drive>{{mnt, {}}}; }, StatFreeBytes};
    ASSERT_GE(StatFreeBytes(mnt), 32 * 1024);
    QStringList carried;
    auto carryAway = [&] {
        const QString to = root.filePath(QStringLiteral("piece%1").arg(carried.size()));
        EXPECT_TRUE(QFile::copy(mnt + QLatin1Char('/') + kName, to));
        EXPECT_TRUE(QFile::remove(mnt + QLatin1Char('/') + kName));
        carried.append(to);
    };
    ScriptedUser u;
    u.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::NextDisk);
        carryAway();
        return true;
    };
    ASSERT_TRUE(SpreadCopy(sys, archive, mnt, kName, u.User()));
    carryAway();
    ASSERT_GE(carried.size(), 3) << "150 KiB over a file system of about 40 KiB free";

    int back = 0;
    auto bringBack = [&] {
        QFile::remove(mnt + QLatin1Char('/') + kName);
        EXPECT_TRUE(QFile::copy(carried[back++], mnt + QLatin1Char('/') + kName));
    };
    bringBack();
    ScriptedUser r;
    r.answer = [&](SpanQuestion) {
        bringBack();
        return true;
    };
    const QString target = root.filePath(QStringLiteral("joined.bck"));
    ASSERT_TRUE(JoinFromMedia(sys, mnt, kName, target, r.User()));
    EXPECT_EQ(back, carried.size());
    EXPECT_EQ(ReadAll(target).mid(kHeaderSize), body);
}

// Media that each mount at a folder of their own. Medium i of a set is
// labelled KOPIA<i+1>; OBCY holds another set's second piece.
class OwnFolders : public BackUpTest
{
protected:
    std::unique_ptr<StandInMedia> m;
    QString path, name;
    QByteArray archiveBytes;
    static constexpr int kObcy = 3;

    // An engine backup whose body takes three media of `per` bytes' room.
    void MakeMedia(qint64 extra = 0)
    {
        path = engine.Backup(0, QDateTime::currentDateTime());
        name = QFileInfo(path).fileName();
        archiveBytes = ReadAll(path);
        const qint64 per = (archiveBytes.size() - kHeaderSize + 2) / 3 + kHeaderSize + 1 + extra;
        m = std::make_unique<StandInMedia>(root.filePath(QStringLiteral("usb")),
                                           QList<StandInMedia::Medium>{{"KOPIA1", per}, {"KOPIA2", per}, {"KOPIA3", per},
                                                                       {"OBCY", per}, {"PUSTY", per}});
        Header other;
        ASSERT_TRUE(DecodeHeader(archiveBytes, &other));
        other.Created -= 1;
        other.DiskNo = 2;
        WriteFile(m->Store(kObcy) + QLatin1Char('/') + name, EncodeHeader(other) + "xyz");
    }
    // Answers `expected` by inserting the medium after the last one inserted;
    // `leaveIn` keeps the earlier media in their ports.
    std::function<bool(SpanQuestion)> InsertNext(SpanQuestion expected, bool leaveIn)
    {
        return [this, expected, leaveIn](SpanQuestion q) {
            EXPECT_EQ(q, expected);
            const int next = m->in.last() + 1;
            leaveIn ? m->Insert(next) : m->Only(next);
            return true;
        };
    }
    // Spreads the archive: medium 0 first, then each next one when asked for.
    void Spread(bool leaveIn)
    {
        m->Insert(0);
        ScriptedUser u;
        u.answer = InsertNext(SpanQuestion::NextDisk, leaveIn);
        ASSERT_TRUE(SpreadCopy(m->System(), path, m->Mount(0), name, u.User()));
        EXPECT_EQ(u.asked.size(), 2) << "three media";
        EXPECT_TRUE(u.offered.isEmpty()) << "nothing to choose";
        for (int i = 0; i < 3; ++i) {
            Header h;
            ASSERT_TRUE(ReadHeader(m->File(i, name), &h)) << "medium " << i;
            EXPECT_EQ(h.DiskNo, i + 1);
        }
        QFile::remove(path);
    }
    QString Joined() const { return root.filePath(QStringLiteral("joined.bck")); }
};

class OwnFoldersHabits : public OwnFolders, public ::testing::WithParamInterface<bool>
{
};

// A backup over three media, each at its own folder, joined back and restored:
// the data file is equal at .dump level. The user either pulls each medium or
// leaves it in and uses another port; a medium left in is never written again.
TEST_P(OwnFoldersHabits, ThreeMediaAtTheirOwnFoldersRestoreTheDataWhole)
{
    const bool leaveIn = GetParam();
    const QString before = Dump(dataFile());
    MakeMedia();
    Spread(leaveIn);
    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    ASSERT_NE(Dump(dataFile()), before);

    m->Only(0);
    ScriptedUser r;
    r.answer = InsertNext(SpanQuestion::InsertDisk, leaveIn);
    ASSERT_TRUE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), r.User()));
    EXPECT_EQ(r.Questions(), (QList<SpanQuestion>{SpanQuestion::InsertDisk, SpanQuestion::InsertDisk}));
    EXPECT_EQ(ReadAll(Joined()).mid(kHeaderSize), archiveBytes.mid(kHeaderSize));
    EXPECT_TRUE(engine.Restore(Joined()));
    EXPECT_EQ(Dump(dataFile()), before);
}

INSTANTIATE_TEST_SUITE_P(Media, OwnFoldersHabits, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "LeavesEachMediumIn" : "PullsEachMedium"); });

// Asked for medium 2, the user offers another set's medium at another folder:
// the wrong-medium box, and Retry with the right medium finishes the join.
TEST_F(OwnFolders, AnotherSetsMediumAtAnotherFolderGetsTheWrongMediumBox)
{
    MakeMedia();
    Spread(false);
    const QList<int> offers = {kObcy, 1, 2};
    int next = 0;
    m->Only(0);
    ScriptedUser r;
    r.answer = [&](SpanQuestion) {
        m->Only(offers[next++]);
        return true;
    };
    ASSERT_TRUE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), r.User()));
    ASSERT_EQ(r.Questions(), (QList<SpanQuestion>{SpanQuestion::InsertDisk, SpanQuestion::WrongDisk,
                                                  SpanQuestion::InsertDisk}));
    EXPECT_TRUE(r.asked[1].text.startsWith(QStringLiteral("Na tej dyskietce znajduje się kopia sporządzona\r")))
        << r.asked[1].text.toStdString();
    EXPECT_EQ(ReadAll(Joined()), archiveBytes);

    // Abort at the box leaves nothing joined.
    next = 0;
    m->Only(0);
    ScriptedUser a;
    a.answer = [&](SpanQuestion q) {
        if (q == SpanQuestion::WrongDisk)
            return false;
        m->Only(kObcy);
        return true;
    };
    EXPECT_FALSE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), a.User()));
    EXPECT_FALSE(QFileInfo::exists(Joined()));
}

// Two drives come at once: the user chooses which one is meant, from a list of
// "mount (label)"; a cancelled choice gives up. A drive that holds the wanted
// piece needs no choice.
TEST_F(OwnFolders, TwoNewDrivesAtOnceAskWhich)
{
    MakeMedia();
    m->Insert(0);
    ScriptedUser u;
    u.choose = [&](const QList<Drive>& drives) {
        for (int i = 0; i < drives.size(); ++i)
            if (drives[i].MountDir == m->Mount(4))
                return i;
        return -1;
    };
    // Piece 2: KOPIA2 and PUSTY come at once, PUSTY is chosen; piece 3:
    // PUSTY is pulled and KOPIA3 comes while KOPIA2 stays in.
    u.answer = [&, step = 0](SpanQuestion q) mutable {
        EXPECT_EQ(q, SpanQuestion::NextDisk);
        if (step++ == 0) {
            m->Pull(0);
            m->Insert(1);
            m->Insert(4);
        } else {
            m->Pull(4);
            m->Insert(2);
        }
        return true;
    };
    ASSERT_TRUE(SpreadCopy(m->System(), path, m->Mount(0), name, u.User()));
    ASSERT_EQ(u.offered.size(), 1) << "only the second medium had two candidates";
    EXPECT_EQ(u.offered[0], (QStringList{m->Mount(1) + " (KOPIA2)", m->Mount(4) + " (PUSTY)"}));
    EXPECT_EQ(u.chooseTexts[0], QStringLiteral("Włożono kilka dyskietek.\rWskaż dyskietkę numer 2."));
    Header h;
    ASSERT_TRUE(ReadHeader(m->File(4, name), &h));
    EXPECT_EQ(h.DiskNo, 2) << "the chosen drive took the piece";
    EXPECT_FALSE(QFileInfo::exists(m->File(1, name)));
    ASSERT_TRUE(ReadHeader(m->File(2, name), &h));
    EXPECT_EQ(h.DiskNo, 3) << "KOPIA2, mounted before the question, is not new";

    // Joining: the holder of the wanted piece is taken among several new drives.
    m->Only(0);
    ScriptedUser r;
    r.answer = [&, step = 0](SpanQuestion) mutable {
        if (step++ == 0) {
            m->Insert(1);
            m->Insert(4);
        } else {
            m->Insert(2);
        }
        return true;
    };
    ASSERT_TRUE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), r.User()));
    EXPECT_TRUE(r.offered.isEmpty());
    EXPECT_EQ(ReadAll(Joined()).mid(kHeaderSize), archiveBytes.mid(kHeaderSize));

    // Two new drives, neither with the piece: asked which; cancelled, given up.
    for (int i : QList<int>(m->in))
        m->Pull(i);
    ScriptedUser c;
    c.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::NoPiece);
        m->Insert(1);
        m->Insert(kObcy);
        return true;
    };
    EXPECT_FALSE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), c.User()));
    EXPECT_EQ(c.offered, (QList<QStringList>{{m->Mount(1) + " (KOPIA2)", m->Mount(kObcy) + " (OBCY)"}}));
    ASSERT_EQ(c.offered.size(), 1);
    EXPECT_EQ(c.chooseTexts[0], QStringLiteral("Włożono kilka dyskietek.\rWskaż dyskietkę numer 1."));
    EXPECT_FALSE(QFileInfo::exists(Joined()));
}

// An empty or foreign medium, one whose piece cannot be read, or no medium at
// all during a join: "Włóż dyskietkę numer 2." again with Retry, and the join
// finishes when the right medium comes. Never a failure naming the work folder.
TEST_F(OwnFolders, AMediumWithoutTheWantedPieceIsAskedForAgain)
{
    MakeMedia();
    Spread(false);
    struct Bad
    {
        const char* what;
        std::function<void()> offer;
    };
    const QString pusty = m->Store(4);
    const QList<Bad> bad = {
        {"empty medium", [&] { m->Only(4); }},
        {"other files only", [&] {
             WriteFile(pusty + QStringLiteral("/zdjecie.jpg"), "jpg");
             m->Only(4);
         }},
        {"piece shorter than a header", [&] {
             WriteFile(pusty + QLatin1Char('/') + name, QByteArray(100, 'x'));
             m->Only(4);
         }},
        {"piece that is a folder", [&] {
             QFile::remove(pusty + QLatin1Char('/') + name);
             QDir().mkpath(pusty + QLatin1Char('/') + name);
             m->Only(4);
         }},
        {"no medium at all", [&] {
             for (int i : QList<int>(m->in))
                 m->Pull(i);
         }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        m->Only(0);
        int step = 0;
        ScriptedUser r;
        r.answer = [&](SpanQuestion) {
            switch (step++) {
            case 0: b.offer(); break;
            case 1: m->Only(1); break;
            default: m->Only(2); break;
            }
            return true;
        };
        ASSERT_TRUE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), r.User()));
        ASSERT_EQ(r.Questions(), (QList<SpanQuestion>{SpanQuestion::InsertDisk, SpanQuestion::NoPiece,
                                                      SpanQuestion::InsertDisk}));
        EXPECT_EQ(r.asked[1].text, QStringLiteral("Włóż dyskietkę numer 2."));
        EXPECT_EQ(ReadAll(Joined()).mid(kHeaderSize), archiveBytes.mid(kHeaderSize));
    }

    // Abort at the repeated request: nothing joined, and no exception.
    m->Only(0);
    ScriptedUser a;
    a.answer = [&](SpanQuestion q) {
        m->Only(4);
        return q != SpanQuestion::NoPiece;
    };
    EXPECT_FALSE(JoinFromMedia(m->System(), m->Mount(0), name, Joined(), a.User()));
    EXPECT_FALSE(QFileInfo::exists(Joined()));
}

// A medium pulled out mid-write keeps a hidden unfinished piece. It is removed
// before the free space is read, so the medium takes its piece; other hidden
// or ".part" files are not the program's and stay.
TEST_F(OwnFolders, ALeftoverUnfinishedPieceIsRemovedAndTheMediumUsed)
{
    MakeMedia();
    const QString store = m->Store(0);
    const qint64 capacity = m->media[0].capacity;
    const QStringList leftovers = {PieceTempName(name), QStringLiteral(".Kopia QWIL z dnia 26 12 01.bck.part")};
    for (const QString& f : leftovers)
        WriteFile(store + QLatin1Char('/') + f, QByteArray(capacity / 2, 'p'));
    const QStringList others = {QStringLiteral("film.bck.part"), QStringLiteral(".film.mp4.part"), QStringLiteral(".bck.part")};
    for (const QString& f : others)
        WriteFile(store + QLatin1Char('/') + f, "x");
    m->media[0].capacity += others.size();   // their bytes

    m->Insert(0);
    ScriptedUser u;
    u.answer = InsertNext(SpanQuestion::NextDisk, false);
    ASSERT_TRUE(SpreadCopy(m->System(), path, m->Mount(0), name, u.User()));
    EXPECT_EQ(u.Questions(), (QList<SpanQuestion>{SpanQuestion::NextDisk, SpanQuestion::NextDisk}))
        << "no medium found full";
    QStringList expected = others;
    expected << name;
    expected.sort();
    QStringList found = QDir(m->Where(0)).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
}

// Real file systems: ext2 images on loop devices, each mounted at a folder
// named after its label; pulling a medium unmounts it. A loop device's
// removable flag cannot be set, so the drive list is the mounted folders.
TEST_F(MediaRoundTrip, LoopMountedMediaEachAtItsOwnFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QString before = Dump(dataFile());
    const QString path = engine.Backup(0, QDateTime::currentDateTime());
    const QString name = QFileInfo(path).fileName();
    const qint64 per = (QFileInfo(path).size() - kHeaderSize) / 3;
    QStringList mounts, images;
    std::vector<std::unique_ptr<Unmount>> guards;
    for (int i = 0; i < 4; ++i) {
        mounts << root.filePath(QStringLiteral("media/KOPIA%1").arg(i + 1));
        images << root.filePath(QStringLiteral("kopia%1.img").arg(i + 1));
        QDir().mkpath(mounts[i]);
        const QString refused = MountSmall("ext2", mounts[i], per, images[i]);
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        guards.emplace_back(new Unmount{mounts[i]});
        if (i > 0) {
            ASSERT_EQ(::umount(QFile::encodeName(mounts[i]).constData()), 0) << std::strerror(errno);
        }
    }
    const auto mounted = [&](int i) { return QStorageInfo(mounts[i]).rootPath() == mounts[i]; };
    const DriveSystem sys{[&] {
                              QList<Drive> out;
                              for (int i = 0; i < mounts.size(); ++i)
                                  if (mounted(i))
                                      out.append({mounts[i], QStringLiteral("KOPIA%1").arg(i + 1)});
                              return out;
                          },
                          StatFreeBytes};
    int in = 0;
    const auto next = [&](int to) {
        EXPECT_EQ(::umount(QFile::encodeName(mounts[in]).constData()), 0);
        QProcess run;
        run.start(QStringLiteral("mount"), {"-o", "loop", images[to], mounts[to]});
        EXPECT_TRUE(run.waitForFinished(30000) && run.exitCode() == 0);
        in = to;
        return true;
    };
    ScriptedUser u;
    u.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::NextDisk);
        return next(in + 1);
    };
    ASSERT_TRUE(SpreadCopy(sys, path, mounts[0], name, u.User()));
    const int used = in + 1;
    EXPECT_GE(used, 3);
    QFile::remove(path);
    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));

    next(0);
    ScriptedUser r;
    r.answer = [&](SpanQuestion q) {
        EXPECT_EQ(q, SpanQuestion::InsertDisk);
        return next(in + 1);
    };
    const QString joined = root.filePath(QStringLiteral("joined.bck"));
    ASSERT_TRUE(JoinFromMedia(sys, mounts[0], name, joined, r.User()));
    EXPECT_EQ(in + 1, used);
    EXPECT_TRUE(engine.Restore(joined));
    EXPECT_EQ(Dump(dataFile()), before);
}

} // namespace

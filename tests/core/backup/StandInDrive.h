#pragma once
// Drives for the backup tests: a stand-in removable drive (folders swapped in
// and out of one mount folder, with an injected free space), stand-in media
// that each mount at a folder of their own, and small real file systems
// mounted by the test where the machine allows it.
#include "core/backup/RemovableDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>

namespace backuptest {

// One drive whose mount folder takes whichever medium the user inserts. A
// medium's free space is its capacity less the bytes of its files.
struct StandInDrive
{
    QString base, mount;
    QList<qint64> capacity;   // per medium
    int inserted = -1;

    StandInDrive(const QString& root, QList<qint64> capacities) : base(root), capacity(std::move(capacities))
    {
        mount = base + QStringLiteral("/usb");
        for (int i = 0; i < capacity.size(); ++i)
            QDir().mkpath(Medium(i));
    }
    QString Medium(int i) const { return base + QStringLiteral("/medium%1").arg(i); }
    void Insert(int i)
    {
        if (inserted >= 0) {
            ASSERT_TRUE(QDir().rename(mount, Medium(inserted)));
        }
        inserted = i;
        if (i >= 0) {
            ASSERT_TRUE(QDir().rename(Medium(i), mount));
        }
    }
    // The folder holding medium i now, wherever it is.
    QString Where(int i) const { return i == inserted ? mount : Medium(i); }
    backup::DriveSystem System() const
    {
        return {[this] { return QList<backup::Drive>{{mount, QStringLiteral("KINGSTON")}}; },
                [this](const QString& folder) -> qint64 {
                    if (folder != mount || inserted < 0)
                        return -1;
                    qint64 used = 0;
                    for (const QFileInfo& f : QDir(mount).entryInfoList(QDir::Files | QDir::Hidden))
                        used += f.size();
                    return capacity[inserted] - used;
                }};
    }
};

// Media that each mount at a folder named after their label, as a desktop
// mounts USB sticks (/media/<user>/<LABEL>); any number may be in at once.
// A medium's free space is its capacity less the bytes of its files.
struct StandInMedia
{
    struct Medium
    {
        QString label;
        qint64 capacity;
    };
    QString base;
    QList<Medium> media;
    QList<int> in;   // in the order they were inserted

    StandInMedia(const QString& root, QList<Medium> all) : base(root), media(std::move(all))
    {
        QDir().mkpath(base + QStringLiteral("/media"));
        for (int i = 0; i < media.size(); ++i)
            QDir().mkpath(Store(i));
    }
    QString Store(int i) const { return base + QStringLiteral("/store/") + media[i].label; }
    QString Mount(int i) const { return base + QStringLiteral("/media/") + media[i].label; }
    // The folder holding medium i now, wherever it is.
    QString Where(int i) const { return in.contains(i) ? Mount(i) : Store(i); }
    QString File(int i, const QString& name) const { return Where(i) + QLatin1Char('/') + name; }
    void Insert(int i)
    {
        ASSERT_FALSE(in.contains(i));
        ASSERT_TRUE(QDir().rename(Store(i), Mount(i)));
        in.append(i);
    }
    void Pull(int i)
    {
        ASSERT_TRUE(in.contains(i));
        ASSERT_TRUE(QDir().rename(Mount(i), Store(i)));
        in.removeOne(i);
    }
    // Pulls every medium and inserts `i` alone.
    void Only(int i)
    {
        for (int m : QList<int>(in))
            Pull(m);
        Insert(i);
    }
    backup::DriveSystem System() const
    {
        return {[this] {
                    QList<backup::Drive> drives;
                    for (int i : in)
                        drives.append({Mount(i), media[i].label});
                    return drives;
                },
                [this](const QString& folder) -> qint64 {
                    for (int i : in) {
                        if (Mount(i) != folder)
                            continue;
                        qint64 used = 0;
                        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                            used += f.size();
                        return media[i].capacity - used;
                    }
                    return -1;
                }};
    }
};

// Mounts a small file system of `kind` on `mnt` with a little more than
// `bytes` free; an empty text, or why it could not be done here.
inline QString MountSmall(const std::string& kind, const QString& mnt, qint64 bytes, const QString& image)
{
    if (kind == "tmpfs") {
        // Ten pages more, as StatFreeBytes holds eight back.
        const QByteArray size = "size=" + QByteArray::number((bytes / 4096 + 10) * 4096);
        if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, size.constData()) != 0)
            return QStringLiteral("tmpfs mount refused: ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // ext2 on a loop device, a block device as a USB stick's is; ext2's own
    // records and the blocks held back take about 40 KiB of it.
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes + 48 * 1024))
        return QStringLiteral("no image file");
    f.close();
    QProcess run;
    run.start(QStringLiteral("mkfs.ext2"), {"-q", "-F", "-m", "0", "-b", "1024", image});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return QStringLiteral("mkfs.ext2 failed or is not installed");
    run.start(QStringLiteral("mount"), {"-o", "loop", image, mnt});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return QStringLiteral("loop mount refused: ") + QString::fromLocal8Bit(run.readAllStandardError());
    return {};
}

struct Unmount
{
    QString dir;
    ~Unmount() { ::umount(QFile::encodeName(dir).constData()); }
};

} // namespace backuptest

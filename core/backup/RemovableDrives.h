#pragma once
// Removable drives (USB sticks, memory cards) stand in for diskettes. The list
// of drives and the free space are functions so that tests run over folders.
#include <QList>
#include <QString>
#include <functional>

namespace backup {

struct Drive
{
    QString MountDir;   // "/media/anna/KINGSTON"
    QString Label;      // "KINGSTON"; empty when the file system has none
    // "mount (label)", or the mount folder alone when there is no label.
    QString Text() const;
};

struct DriveSystem
{
    // Drives that may be offered; FillDriveList sorts them.
    std::function<QList<Drive>()> List;
    // Free bytes a file may take in a folder; -1 when they cannot be read.
    std::function<qint64(const QString& folder)> FreeBytes;

    // The machine's own: mountinfo, the block devices' removable flag, statvfs.
    static DriveSystem Real();
};

// The mounted, writable removable drives, ordered by mount folder.
QList<Drive> FillDriveList(const DriveSystem& drives);

// Reads the removable drives below `root` ("/" on a running system; a copied
// tree in tests): <root>/proc/self/mountinfo, <root>/sys/dev/block/MAJ:MIN and
// <root>/dev/disk/by-label. Read-only mounts and folders that cannot be written
// are left out.
QList<Drive> ReadRemovableDrives(const QString& root = QStringLiteral("/"));

// statvfs's bytes available to an ordinary user, less a few blocks that the
// file system may need for its own records; -1 when it fails.
qint64 StatFreeBytes(const QString& folder);

enum class DiskState { HasFiles, Empty, Missing, Unreadable };

// A drive's state: Missing when its folder is gone or no longer in the drive
// list (the medium was pulled out or unmounted).
DiskState DiskStatus(const DriveSystem& drives, const QString& mountDir);

} // namespace backup

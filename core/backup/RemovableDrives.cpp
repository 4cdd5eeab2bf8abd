/*
 * Finds writable removable mounts by reading mountinfo, the sysfs removable flag and udev's
 * by-label links below a root folder, and measures free space with statvfs. ReadRemovableDrives
 * builds the list, and DriveSystem::Real bundles it with StatFreeBytes. Callers, and tests with
 * their own functions, go through FillDriveList and DiskStatus.
 */
#include "core/backup/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace backup {

QString Drive::Text() const
{
    return Label.isEmpty() ? MountDir : MountDir + QStringLiteral(" (") + Label + QLatin1Char(')');
}

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo (octal, `marker`
// empty); udev writes a label's unsafe characters as \xHH (`marker` "x").
QString Unescape(const QByteArray& in, const QByteArray& marker, int digits, int base)
{
    QByteArray out;
    // For example, mountinfo's \040 spans 1+0+3 = 4 bytes and is read base 8 as a space; udev's
    // \x20 spans 1+1+2 = 4 bytes and is read base 16. Digits that do not parse leave the backslash
    // as it is.
    const int len = 1 + marker.size() + digits;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + len <= in.size() && in.mid(i + 1, marker.size()) == marker) {
            bool ok = false;
            const int c = in.mid(i + 1 + marker.size(), digits).toInt(&ok, base);
            if (ok) {
                out.append(char(c));
                i += len - 1;
                continue;
            }
        }
        out.append(in[i]);
    }
    // Decoded only after all escapes, so a multi-byte character escaped byte by byte comes back
    // whole.
    return QString::fromUtf8(out);
}

QByteArray ReadSmall(const QString& path)
{
    QFile f(path);
    // At most 1 MiB; empty when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// The kernel's name of the device (sdb1) when it, or its parent disk for a
// partition, is removable; empty otherwise.
QString RemovableDeviceName(const QString& root, const QByteArray& majMin)
{
    const QString dev = QFileInfo(root + QStringLiteral("/sys/dev/block/") + QString::fromLatin1(majMin))
                            .canonicalFilePath();
    if (dev.isEmpty())
        return {};
    QString disk = dev;
    // A partition's sysfs folder holds a partition file and sits inside its disk's folder, whose
    // removable flag is the one that counts.
    if (QFileInfo::exists(dev + QStringLiteral("/partition")))
        disk = QFileInfo(dev).path();
    if (ReadSmall(disk + QStringLiteral("/removable")).trimmed() != "1")
        return {};
    return QFileInfo(dev).fileName();
}

QString LabelOf(const QString& root, const QString& deviceName)
{
    const QDir labels(root + QStringLiteral("/dev/disk/by-label"));
    const QStringList names = labels.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString target = QFileInfo(labels.filePath(name)).symLinkTarget();
        // The link points at the device node, such as ../../sdb1; only its last component is
        // compared.
        if (QFileInfo(target).fileName() == deviceName)
            return Unescape(name.toUtf8(), "x", 2, 16);
    }
    return {};
}

} // namespace

QList<Drive> ReadRemovableDrives(const QString& root)
{
    QList<Drive> drives;
    QSet<QString> seen;
    const QList<QByteArray> lines = ReadSmall(root + QStringLiteral("/proc/self/mountinfo")).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        // Skips short lines such as the empty one after the final newline; f[2] is MAJ:MIN, f[4]
        // the mount point and f[5] the mount options.
        if (f.size() < 6)
            continue;
        const QString mountDir = Unescape(f[4], {}, 3, 8);
        const QList<QByteArray> options = f[5].split(',');
        // Only the first line that passes for a mount folder is kept, so a folder mounted over
        // twice is listed once.
        if (!options.contains("rw") || seen.contains(mountDir))
            continue;
        const QString device = RemovableDeviceName(root, f[2]);
        if (device.isEmpty() || ::access(QFile::encodeName(mountDir).constData(), W_OK) != 0)
            continue;
        seen.insert(mountDir);
        drives.append({mountDir, LabelOf(root, device)});
    }
    return drives;
}

qint64 StatFreeBytes(const QString& folder)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    // A file of exactly the free size would not fit once the file system has
    // written its own records for it.
    const qint64 reserve = qint64(s.f_frsize) * 8;
    const qint64 free = qint64(s.f_bavail) * qint64(s.f_frsize) - reserve;
    // Fewer than eight free fragments give 0, not a negative size.
    return std::max<qint64>(free, 0);
}

DriveSystem DriveSystem::Real()
{
    // A lambda is used because the default argument of ReadRemovableDrives is not part of its
    // function type.
    return {[] { return ReadRemovableDrives(); }, StatFreeBytes};
}

QList<Drive> FillDriveList(const DriveSystem& drives)
{
    // A missing List function gives an empty list.
    QList<Drive> list = drives.List ? drives.List() : QList<Drive>();
    std::sort(list.begin(), list.end(),
              [](const Drive& a, const Drive& b) { return a.MountDir < b.MountDir; });
    return list;
}

DiskState DiskStatus(const DriveSystem& drives, const QString& mountDir)
{
    const QList<Drive> list = drives.List ? drives.List() : QList<Drive>();
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const Drive& d) { return d.MountDir == mountDir; });
    if (!listed || !QFileInfo(mountDir).isDir())
        return DiskState::Missing;
    DIR* dir = ::opendir(QFile::encodeName(mountDir).constData());
    if (!dir)
        return DiskState::Unreadable;
    DiskState state = DiskState::Empty;
    // readdir returns null both at the end and on error; only an error sets errno, so it is
    // cleared first.
    errno = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            state = DiskState::HasFiles;
            break;
        }
    }
    // Checked only when no entry was found, since HasFiles stops the loop early.
    if (state == DiskState::Empty && errno != 0)
        state = DiskState::Unreadable;
    ::closedir(dir);
    return state;
}

} // namespace backup

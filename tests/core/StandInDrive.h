#pragma once
// A stand-in removable drive for the backup tests: folders swapped in and out
// of one mount folder, with an injected free space.
#include "core/RemovableDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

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

} // namespace backuptest

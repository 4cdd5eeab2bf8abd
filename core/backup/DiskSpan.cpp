#include "core/backup/DiskSpan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace backup {

namespace {

constexpr qint64 kBlock = 64 * 1024;
// A medium must take at least a header and a piece of the body.
constexpr qint64 kLeastFree = 2 * kHeaderSize;

bool Ask(const SpanUser& user, SpanQuestion q, const QString& text)
{
    return user.Ask && user.Ask(q, text);
}

void Status(const SpanUser& user, const QString& text)
{
    if (user.Status)
        user.Status(text);
}

int Choose(const SpanUser& user, int number, const QList<Drive>& drives)
{
    return user.Choose ? user.Choose(ChooseDiskText(number), drives) : -1;
}

// Finds the medium of one step of a spread copy or a join among the drives
// mounted now.
class MediumFinder
{
public:
    MediumFinder(const DriveSystem& drives, const QString& chosen, const SpanUser& user)
        : m_drives(drives), m_chosen(chosen), m_user(user)
    {
        NewStep();
    }

    // Called just before the user is asked for the next medium: the drives
    // mounted then are not new.
    void NewStep()
    {
        m_baseline.clear();
        for (const Drive& d : Present())
            m_baseline.insert(d.MountDir);
        m_refused.clear();
    }
    // The medium at `folder` was found wanting in this step; another one is
    // preferred, but it is tried again when nothing else comes.
    void Refuse(const QString& folder)
    {
        m_refused.insert(folder);
        m_last = folder;
    }

    // Present drives whose medium `usable` accepts; first those that `holds`
    // the wanted piece, then the chosen folder, then the drives new in this
    // step. nullopt when the user gave up choosing, an empty text when none.
    std::optional<QString> Find(int number, const std::function<bool(const QString&)>& usable,
                                const std::function<bool(const QString&)>& holds)
    {
        QList<Drive> present;
        for (const Drive& d : Present())
            if (!usable || usable(d.MountDir))
                present.append(d);
        const auto has = [&](const QList<Drive>& list, const QString& folder) {
            return std::any_of(list.begin(), list.end(), [&](const Drive& d) { return d.MountDir == folder; });
        };
        if (holds) {
            QList<Drive> holders;
            for (const Drive& d : present)
                if (holds(d.MountDir))
                    holders.append(d);
            if (has(holders, m_chosen))
                return m_chosen;
            if (!holders.isEmpty())
                return Pick(number, holders);
        }
        if (has(present, m_chosen) && !m_refused.contains(m_chosen))
            return m_chosen;
        QList<Drive> fresh;
        for (const Drive& d : present)
            if (!m_baseline.contains(d.MountDir) && !m_refused.contains(d.MountDir))
                fresh.append(d);
        if (!fresh.isEmpty())
            return Pick(number, fresh);
        // A medium changed in the same folder, or one to be tested again.
        for (const QString& folder : {m_chosen, m_last})
            if (!folder.isEmpty() && has(present, folder))
                return folder;
        return QString();
    }

    // Mounted drives whose folder is there (a stand-in's folder goes away
    // with its medium).
    QList<Drive> Present() const
    {
        QList<Drive> out;
        for (const Drive& d : FillDriveList(m_drives))
            if (QFileInfo(d.MountDir).isDir())
                out.append(d);
        return out;
    }

private:
    std::optional<QString> Pick(int number, const QList<Drive>& drives)
    {
        if (drives.size() == 1)
            return drives.first().MountDir;
        const int i = Choose(m_user, number, drives);
        if (i < 0 || i >= drives.size())
            return std::nullopt;
        return drives[i].MountDir;
    }

    const DriveSystem& m_drives;
    QString m_chosen;
    const SpanUser& m_user;
    QSet<QString> m_baseline, m_refused;
    QString m_last;
};

// The piece `name` on a medium; false when there is none or it cannot be read.
bool ReadPiece(const QString& folder, const QString& name, Header* h)
{
    return ReadHeader(QDir(folder).filePath(name), h);
}

// Copies `count` bytes from `in` at its position; false when `out` cannot be
// written, BackUpError when `in` cannot be read.
bool CopyBytes(QFile& in, QFile& out, qint64 count)
{
    while (count > 0) {
        const QByteArray block = in.read(std::min(count, kBlock));
        if (block.isEmpty())
            throw BackUpError(QStringLiteral("Nie można odczytać pliku ") + QDir::toNativeSeparators(in.fileName()));
        if (out.write(block) != block.size())
            return false;
        count -= block.size();
    }
    return true;
}

// Writes one medium's file: header, then `count` body bytes from `source` at
// `pos`. False when the medium cannot be written; nothing is left under the
// final name then, except an earlier set's file of that name.
bool WritePiece(QFile& source, qint64 pos, qint64 count, const Header& h, const QString& mountDir,
                const QString& name)
{
    const QString temp = QDir(mountDir).filePath(PieceTempName(name));
    const QString final = QDir(mountDir).filePath(name);
    QFile out(temp);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        if (!source.seek(pos))
            throw BackUpError(QStringLiteral("Nie można odczytać pliku ") + QDir::toNativeSeparators(source.fileName()));
        ok = out.write(EncodeHeader(h)) == kHeaderSize && CopyBytes(source, out, count) && out.flush()
             && ::fsync(out.handle()) == 0;
        out.close();
        ok = ok && out.error() == QFileDevice::NoError;
    }
    // rename() replaces an earlier file of the name in one step.
    ok = ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(final).constData()) == 0;
    if (!ok)
        QFile::remove(temp);
    return ok;
}

} // namespace

QString NoDiskText(const QString& drive)
{
    return QStringLiteral("W stacji ") + drive + QStringLiteral(" nie ma dyskietki\rlub dyskietka nie jest sformatowana.\r")
           + QStringLiteral("Włóż dyskietkę i ponów próbę.");
}

QString DiskFullText()
{
    return QStringLiteral("Na tej dyskietce nie ma już miejsca\rna zapisanie kopii zapasowej.\rWłóż inną dyskietkę");
}

QString NextDiskText() { return QStringLiteral("Włóż następną dyskietkę."); }

QString WriteErrorText() { return QStringLiteral("Błąd zapisu na dyskietkę.\rWłóż inną."); }

QString DiskErrorText()
{
    return QStringLiteral("Błąd zapisu na dyskietkę. Tworzenie kopii zapasowej\rzakończone niepomyślnie.");
}

QString InsertDiskText(int number)
{
    return QStringLiteral("Włóż dyskietkę numer ") + QString::number(number) + QLatin1Char('.');
}

QString WrongDiskText(const Header& found, double created, int wanted)
{
    if (found.Created != created) {
        const QDateTime at = FromDayNumber(found.Created);
        return QStringLiteral("Na tej dyskietce znajduje się kopia sporządzona\r") + at.toString(QStringLiteral("dd.MM.yy"))
               + QStringLiteral("   o godzinie  ") + at.toString(QStringLiteral("hh:mm"))
               + QStringLiteral(".\rWłóż właściwą dyskietkę.");
    }
    return QStringLiteral("To jest dyskietka numer ") + QString::number(found.DiskNo) + QLatin1Char('\r')
           + InsertDiskText(wanted);
}

QString PieceTempName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".part"); }

QString ChooseDiskText(int number)
{
    return QStringLiteral("Włożono kilka dyskietek.\rWskaż dyskietkę numer ") + QString::number(number) + QLatin1Char('.');
}

QStringList RemoveUnfinishedPieces(const QString& folder, const QString& name)
{
    const QString tail = QLatin1Char('.') + QFileInfo(name).suffix() + QStringLiteral(".part");
    QStringList removed;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files)
        if (file.startsWith(QLatin1Char('.')) && file.endsWith(tail, Qt::CaseInsensitive) && file.size() > tail.size() + 1
            && QFile::remove(QDir(folder).filePath(file)))
            removed.append(file);
    return removed;
}

namespace {

// A usable medium for piece `diskNo`: its folder and free bytes; false when
// the user gives up or the free space cannot be read (reported through Error).
bool WaitForMedium(MediumFinder& finder, const DriveSystem& drives, const QString& name,
                   const Header& set, int diskNo, const SpanUser& user, QString* at, qint64* free)
{
    // A medium left in after its piece was written is not the next one.
    const auto written = [&](const QString& folder) {
        Header h;
        return ReadPiece(folder, name, &h) && h.Created == set.Created && h.DiskNo < diskNo;
    };
    for (;;) {
        const std::optional<QString> found = finder.Find(diskNo, [&](const QString& f) { return !written(f); }, {});
        if (!found)
            return false;
        if (found->isEmpty()) {
            const QList<Drive> present = finder.Present();
            const bool unchanged = std::any_of(present.begin(), present.end(),
                                               [&](const Drive& d) { return written(d.MountDir); });
            // Any drive will do: the question names the medium, not a drive.
            const bool again = unchanged ? Ask(user, SpanQuestion::NextDisk, NextDiskText())
                                         : Ask(user, SpanQuestion::NoDisk, InsertDiskText(diskNo));
            if (!again)
                return false;
            continue;
        }
        *at = *found;
        const DiskState state = DiskStatus(drives, *at);
        if (state == DiskState::Missing || state == DiskState::Unreadable) {
            finder.Refuse(*at);
            if (!Ask(user, SpanQuestion::NoDisk, NoDiskText(*at)))
                return false;
            continue;
        }
        // An unfinished piece of an earlier run would make the medium look full.
        RemoveUnfinishedPieces(*at, name);
        *free = drives.FreeBytes ? drives.FreeBytes(*at) : -1;
        if (*free < 0) {
            if (user.Error)
                user.Error(DiskErrorText());
            return false;
        }
        if (*free >= kLeastFree)
            return true;
        finder.Refuse(*at);
        if (!Ask(user, SpanQuestion::DiskFull, DiskFullText()))
            return false;
    }
}

} // namespace

bool SpreadCopy(const DriveSystem& drives, const QString& archive, const QString& chosen, const QString& name,
                const SpanUser& user)
{
    Status(user, QStringLiteral("Kopiowanie na dyskietki ..."));
    try {
        QFile source(archive);
        Header header;
        if (!source.open(QIODevice::ReadOnly) || !DecodeHeader(source.read(kHeaderSize), &header))
            throw BackUpError(QStringLiteral("Nie można odczytać pliku ") + QDir::toNativeSeparators(archive));
        qint64 remaining = source.size() - kHeaderSize;
        qint64 pos = kHeaderSize;
        int diskNo = 1;
        MediumFinder finder(drives, chosen, user);
        for (;;) {
            QString at;
            qint64 free = 0;
            if (!WaitForMedium(finder, drives, name, header, diskNo, user, &at, &free))
                return false;
            const qint64 room = free - kHeaderSize;
            // When the rest fills the medium exactly, one more medium holds
            // only a header that ends the set.
            const bool last = room > remaining;
            const qint64 count = last ? remaining : room;
            Header h = header;
            h.DiskNo = diskNo;
            h.Continued = last ? 0 : 1;
            if (!WritePiece(source, pos, count, h, at, name)) {
                finder.Refuse(at);
                if (!Ask(user, SpanQuestion::WriteError, WriteErrorText()))
                    return false;
                continue;
            }
            if (last)
                return true;
            pos += count;
            remaining -= count;
            ++diskNo;
            finder.NewStep();
            if (!Ask(user, SpanQuestion::NextDisk, NextDiskText()))
                return false;
        }
    } catch (const BackUpError&) {
        if (user.Error)
            user.Error(DiskErrorText());
        return false;
    }
}

bool JoinFromMedia(const DriveSystem& drives, const QString& chosen, const QString& name, const QString& target,
                   const SpanUser& user)
{
    const BackUpError failed(QStringLiteral("Nie udało się skopiować pliku do\r")
                             + QDir::toNativeSeparators(QFileInfo(target).path()));
    QFile out(target);
    // A failed join leaves no file of the name, not even an earlier one.
    auto give_up = [&] {
        out.close();
        QFile::remove(target);
        return false;
    };
    auto check = [&](bool ok) {
        if (!ok) {
            give_up();
            throw failed;
        }
    };
    MediumFinder finder(drives, chosen, user);
    // The set is the one of the first piece read; the user chose it by its date.
    std::optional<double> created;
    for (int i = 1;;) {
        Header current;
        const auto wanted = [&](const QString& folder) {
            Header h;
            return ReadPiece(folder, name, &h) && h.DiskNo == i && (!created || h.Created == *created);
        };
        for (;;) {
            const std::optional<QString> found = finder.Find(i, {}, wanted);
            if (!found)
                return give_up();
            const QString at = *found;
            // An empty or foreign medium, or one pulled out: ask again.
            if (at.isEmpty() || !ReadPiece(at, name, &current)) {
                if (!at.isEmpty())
                    finder.Refuse(at);
                if (!Ask(user, SpanQuestion::NoPiece, InsertDiskText(i)))
                    return give_up();
                continue;
            }
            if (!created)
                created = current.Created;
            if (current.Created != *created || current.DiskNo != i) {
                finder.Refuse(at);
                if (!Ask(user, SpanQuestion::WrongDisk, WrongDiskText(current, *created, i)))
                    return give_up();
                continue;
            }
            if (i == 1) {
                Header joined = current;
                joined.Continued = 0;
                check(out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                      && out.write(EncodeHeader(joined)) == kHeaderSize);
            }
            Status(user, QStringLiteral("Kopiowanie z dyskietki nr ") + QString::number(i));
            // The medium's file is open only while it is read, so the user
            // can unmount it whenever a box asks for another.
            const qint64 mark = out.pos();
            QFile in;
            bool read = OpenRegularFile(in, QDir(at).filePath(name)) && in.seek(kHeaderSize);
            bool written = true;
            if (read) {
                try {
                    written = CopyBytes(in, out, in.size() - kHeaderSize);
                } catch (const BackUpError&) {
                    read = false;
                }
            }
            check(written);
            in.close();
            if (read)
                break;
            // Pulled out while it was read: the piece again, from its start.
            check(out.resize(mark) && out.seek(mark));
            finder.Refuse(at);
            if (!Ask(user, SpanQuestion::NoPiece, InsertDiskText(i)))
                return give_up();
        }
        if (current.Continued == 0)
            break;
        ++i;
        finder.NewStep();
        if (!Ask(user, SpanQuestion::InsertDisk, InsertDiskText(i))) {
            Status(user, QStringLiteral("Odtwarzanie przerwane przez użytkownika"));
            return give_up();
        }
    }
    check(out.flush());
    out.close();
    if (out.error() != QFileDevice::NoError) {
        QFile::remove(target);
        throw failed;
    }
    return true;
}

} // namespace backup

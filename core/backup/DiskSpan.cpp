#include "core/backup/DiskSpan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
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

// Copies `count` bytes from `in` at its position; false when `out` fails.
// Throws when `in` cannot be read, which is no fault of the medium.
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

qint64 WaitForDiskette(const DriveSystem& drives, const QString& mountDir, const SpanUser& user)
{
    for (;;) {
        const DiskState state = DiskStatus(drives, mountDir);
        if (state == DiskState::Missing || state == DiskState::Unreadable) {
            if (!Ask(user, SpanQuestion::NoDisk, NoDiskText(mountDir)))
                return -1;
            continue;
        }
        const qint64 free = drives.FreeBytes ? drives.FreeBytes(mountDir) : -1;
        if (free < 0) {
            if (user.Error)
                user.Error(DiskErrorText());
            return -1;
        }
        if (free >= kLeastFree)
            return free;
        if (!Ask(user, SpanQuestion::DiskFull, DiskFullText()))
            return -1;
    }
}

bool SpreadCopy(const DriveSystem& drives, const QString& archive, const QString& mountDir,
                const QString& name, const SpanUser& user)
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
        for (;;) {
            const qint64 free = WaitForDiskette(drives, mountDir, user);
            if (free < 0)
                return false;
            const qint64 room = free - kHeaderSize;
            // When the rest fills the medium exactly, one more medium holds
            // only a header that ends the set.
            const bool last = room > remaining;
            const qint64 count = last ? remaining : room;
            Header h = header;
            h.DiskNo = diskNo;
            h.Continued = last ? 0 : 1;
            if (!WritePiece(source, pos, count, h, mountDir, name)) {
                if (!Ask(user, SpanQuestion::WriteError, WriteErrorText()))
                    return false;
                continue;
            }
            if (last)
                return true;
            pos += count;
            remaining -= count;
            ++diskNo;
            if (!Ask(user, SpanQuestion::NextDisk, NextDiskText()))
                return false;
        }
    } catch (const BackUpError&) {
        if (user.Error)
            user.Error(DiskErrorText());
        return false;
    }
}

bool JoinFromMedia(const QString& mountDir, const QString& name, const QString& target, const SpanUser& user)
{
    const QString path = QDir(mountDir).filePath(name);
    const BackUpError failed(QStringLiteral("Nie udało się skopiować pliku do\r")
                             + QDir::toNativeSeparators(QFileInfo(target).path()));
    QFile out(target);
    // A failed join leaves no file of the name, not even an earlier one.
    auto give_up = [&] {
        out.close();
        QFile::remove(target);
        return false;
    };
    // Reads a medium's header. The file is open only while it is read, so
    // the user can unmount the medium whenever a box asks for another.
    auto open_piece = [&](QFile& in, Header* h) {
        const bool ok = in.open(QIODevice::ReadOnly) && DecodeHeader(in.read(kHeaderSize), h);
        in.close();
        if (!ok) {
            give_up();
            throw failed;
        }
    };
    QFile in(path);
    Header first;
    open_piece(in, &first);
    // Another medium of the set offered first would be joined from the middle.
    while (first.DiskNo != 1) {
        if (!Ask(user, SpanQuestion::WrongDisk, WrongDiskText(first, first.Created, 1)))
            return give_up();
        open_piece(in, &first);
    }
    Header joined = first;
    joined.Continued = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(EncodeHeader(joined)) != kHeaderSize) {
        give_up();
        throw failed;
    }
    Header current = first;
    for (int i = 1;;) {
        Status(user, QStringLiteral("Kopiowanie z dyskietki nr ") + QString::number(i));
        bool written = false;
        try {
            written = in.open(QIODevice::ReadOnly) && in.seek(kHeaderSize)
                      && CopyBytes(in, out, in.size() - kHeaderSize);
        } catch (const BackUpError&) {
        }
        in.close();
        if (!written) {
            give_up();
            throw failed;
        }
        if (current.Continued == 0)
            break;
        ++i;
        if (!Ask(user, SpanQuestion::InsertDisk, InsertDiskText(i))) {
            Status(user, QStringLiteral("Odtwarzanie przerwane przez użytkownika"));
            return give_up();
        }
        open_piece(in, &current);
        while (current.Created != first.Created || current.DiskNo != i) {
            if (!Ask(user, SpanQuestion::WrongDisk, WrongDiskText(current, first.Created, i)))
                return give_up();
            open_piece(in, &current);
        }
    }
    if (!out.flush()) {
        give_up();
        throw failed;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        QFile::remove(target);
        throw failed;
    }
    return true;
}

} // namespace backup

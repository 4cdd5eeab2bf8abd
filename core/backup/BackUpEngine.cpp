/*
 * Creates and restores backups in the container format. Backup expands each mask in FileNames to
 * its folder and collects the matching files once each. It then writes a header, then a record and
 * the plain or zipped bytes for each file, rewriting each record with its sum and finally the
 * header with the seal over all of them. Restore first finishes or undoes any stopped restore,
 * then reads the whole archive before changing anything: it checks every sum and the seal, vets
 * names and targets, and checks free disk space. Only after that does it unpack into a staging
 * folder, verify the data file there, and hand all files to RestoreCommit to be put in place
 * together. Callers supply folders and progress through the engine's callbacks: GetPath, Status,
 * Progress, Tick, Step, Notice and FreeSpace.
 */
#include "core/backup/BackUpEngine.h"

#include "core/backup/BackUpStaging.h"
#include "core/backup/RestoreCommit.h"
#include "core/backup/StagingFiles.h"
#include "core/maintenance/MaintenanceSql.h"
#include "core/maintenance/TableStructure.h"
#include "platform/db/Database.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/WorkFiles.h"
#include "platform/ini/IniFile.h"
#include "platform/files/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace backup {

// True for the data file's companions that are never stored or restored.
bool IsDataFileCompanion(const QString& name);
// "qwil.db" with the current data folder settings of the INI file kept.
void KeepDatabaseKeys(const QString& currentIni, const QString& restoredIni);
// Recognised as this program's data file (by the start-up's test) holding
// nothing that is not the program's, checked whole, and an older structure
// brought up to date. Throws BackUpError.
void CheckRestoredDataFile(const QString& path);

namespace {

// The two folder macros a restore accepts in Record.Folder. A mask that starts with one of them is
// stored with that macro as its folder.
const QString kData = QStringLiteral("%data%");
const QString kProg = QStringLiteral("%prog%");

// The general message for an archive that is short, malformed or inconsistent outside a checked
// sum.
QString Damaged()
{
    return QStringLiteral("Podczas kopiowania do katalogu tymczasowego\r\nplik z kopią uległ uszkodzeniu.");
}

QString DamagedFile(const QString& name)
{
    return QStringLiteral("Plik %1 w kopii zapasowej jest uszkodzony:\r\n"
                          "jego suma kontrolna się nie zgadza.").arg(name);
}

QString SealBroken()
{
    return QStringLiteral("Kopia zapasowa jest uszkodzona lub niepełna:\r\njej suma kontrolna się nie zgadza.");
}

// Converts to forward slashes and adds a single trailing slash. An empty folder stays empty, so a
// relative mask stays relative.
QString WithSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// Carries the tick callback through libzip's void* state. It lives on ZipOne's stack, which is
// enough because libzip calls it only during zip_close.
struct ZipProgress
{
    const std::function<void()>* tick;
};

// Writes a new ZIP, truncating any earlier one, with a single entry named `entry`, compressed with
// deflate at level 9. The actual compression happens in zip_close.
void ZipOne(const QString& source, const QString& entry, const QString& zipPath, const std::function<void()>& tick)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw BackUpError(QStringLiteral("Błąd podczas pakowania pliku"));
    zip_source_t* src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
    zip_int64_t idx = src ? zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    // When adding fails, the source has not been taken over by the archive, so it is freed here
    // before the handle is discarded.
    if (idx < 0) {
        if (src)
            zip_source_free(src);
        zip_discard(z);
        throw BackUpError(QStringLiteral("Błąd podczas pakowania pliku"));
    }
    zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 9);
    ZipProgress state{&tick};
    if (tick)
        zip_register_progress_callback_with_state(
            z, 0.01,
            [](zip_t*, double, void* ud) {
                auto* s = static_cast<ZipProgress*>(ud);
                (*s->tick)();
            },
            nullptr, &state);
    // A failed close leaves the handle open, and zip_discard releases it without writing.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw BackUpError(QStringLiteral("Błąd podczas pakowania pliku"));
    }
}

using ZipHandle = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// Names the entry on a line after the message, as every unpack error does.
QString UnpackFailed(const QString& entry)
{
    return QStringLiteral("Nie powiodło się \r\nrozpakowanie pliku.\r\n") + entry;
}

// A record's ZIP archive, read in place from the backup file, with its one
// entry named like the record; `declared` is the entry's unpacked size.
ZipHandle OpenRecordZip(const QString& archivePath, qint64 offset, qint64 size, const QString& entry, qint64* declared)
{
    // The source covers only the record's bytes inside the backup file, from `offset` for `size`
    // bytes, so no temporary copy of the ZIP is needed.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_file_create(QFile::encodeName(archivePath).constData(), zip_uint64_t(offset),
                                               zip_int64_t(size), &error);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        if (src)
            zip_source_free(src);
        throw BackUpError(UnpackFailed(entry));
    }
    ZipHandle guard(z, [](zip_t* p) { zip_discard(p); });
    // The ZIP must hold exactly one entry, and its name must equal the record's name. An archive
    // built by Backup always has this shape.
    if (zip_get_num_entries(z, 0) != 1)
        throw BackUpError(UnpackFailed(entry));
    const char* name = zip_get_name(z, 0, ZIP_FL_ENC_GUESS);
    if (!name || QString::fromUtf8(name) != entry)
        throw BackUpError(UnpackFailed(entry));
    zip_stat_t st;
    // The unpacked size must be known and fit a qint64. It is used for the space check and as the
    // limit in UnzipOne.
    if (zip_stat_index(z, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(LLONG_MAX))
        throw BackUpError(UnpackFailed(entry));
    *declared = qint64(st.size);
    return guard;
}

// The entry unpacked with its CRC checked; an entry that gives more bytes than
// it declared is stopped there.
void UnzipOne(zip_t* z, const QString& entry, qint64 declared, const QString& dest, const std::function<void()>& tick)
{
    // The entry is read through libzip, with a nonzero zip_fclose counting as failure. The total
    // must equal the declared size exactly.
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    if (!f)
        throw BackUpError(UnpackFailed(entry));
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(f);
        throw BackUpError(UnpackFailed(entry));
    }
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    int blocks = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()));
        // When a read would pass the declared size, unpacking stops before writing, so a false
        // size cannot fill the disk beyond what CheckSpace counted.
        if (n < 0 || n > declared - total || (n > 0 && out.write(buf.constData(), n) != n)) {
            zip_fclose(f);
            throw BackUpError(UnpackFailed(entry));
        }
        if (n == 0)
            break;
        total += n;
        if (tick && ++blocks % 64 == 0)
            tick();
    }
    const bool closed = zip_fclose(f) == 0;
    if (!closed || total != declared || !out.flush())
        throw BackUpError(UnpackFailed(entry));
}

// Mebibytes with one decimal and a comma separator. For example, 1572864 bytes gives "1,5".
QString Megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Closes the connection when it goes out of scope, also on a throw; sqlite3_close_v2 on a null
// handle does nothing.
struct Sqlite
{
    sqlite3* h = nullptr;
    ~Sqlite() { sqlite3_close_v2(h); }
};

} // namespace

// The data file's own name is not a companion; only that name followed by one of the engine's
// suffixes is, compared without case.
bool IsDataFileCompanion(const QString& name)
{
    const QString data = db::Database::dataFileName();
    for (const QString& suffix : db::EngineCompanionSuffixes())
        if (name.compare(data + suffix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The name holds a two-digit year, month and day separated by spaces. Two backups on the same day
// therefore have the same target.
QString BackUpEngine::ArchiveName(const QDate& day) const
{
    return BackUpName + QStringLiteral(" z dnia ") + day.toString(QStringLiteral("yy MM dd")) + QLatin1Char('.')
           + BackUpExt;
}

// Throws when there is no GetPath or it returns an empty folder. Otherwise the folder is returned
// with a trailing slash, ready to have a name appended.
QString BackUpEngine::ExpandMacro(const QString& macro) const
{
    const QString folder = GetPath ? GetPath(macro) : QString();
    if (folder.isEmpty())
        throw BackUpError(QStringLiteral("Błąd pobrania katalogu."));
    return WithSlash(folder);
}

QList<FoundFile> BackUpEngine::CollectFiles() const
{
    QList<FoundFile> found;
    // A file that several masks find (the settings file, when the data folder
    // is the program's) is stored once. Found through the program folder's
    // mask it is stored as the program's: a restore into set-up whose data
    // live elsewhere then still brings the settings back.
    QHash<QString, qsizetype> at;
    for (const QString& mask : FileNames) {
        QString folder;
        QString spec;
        QString rest = mask;
        if (mask.startsWith(QLatin1Char('%'))) {
            // A mask with no closing '%' takes the rest of the mask as the macro name and leaves
            // no file part.
            const qsizetype close = mask.indexOf(QLatin1Char('%'), 1);
            const QString macro = mask.mid(1, close < 0 ? -1 : close - 1);
            rest = close < 0 ? QString() : mask.mid(close + 1);
            folder = ExpandMacro(macro);
            spec = QLatin1Char('%') + macro + QLatin1Char('%');
        }
        rest = QDir::fromNativeSeparators(rest);
        const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
        folder += rest.left(slash + 1);
        const QString filePart = rest.mid(slash + 1);
        if (spec.isEmpty())
            spec = QDir::toNativeSeparators(WithSlash(QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath()))
                       .replace(QLatin1Char('/'), QLatin1Char('\\'));
        const QString from = folder.isEmpty() ? QStringLiteral(".") : folder;
        for (const QString& name : MatchingFiles(from, filePart)) {
            // Work files and earlier backups in the destination folder are never stored.
            if (IsWorkFile(name) || IsOwnArchive(from, name))
                continue;
            const QString path = folder + name;
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // Duplicates are found by canonical path. A path that cannot be resolved has an empty
            // canonical form and is never taken for a duplicate.
            if (const auto it = at.constFind(canonical); !canonical.isEmpty() && it != at.constEnd()) {
                if (spec.compare(kProg, Qt::CaseInsensitive) == 0)
                    found[*it].Folder = spec;
                continue;
            }
            at.insert(canonical, found.size());
            found.append({path, spec, name});
        }
    }
    return found;
}

// True only for names matching BackUpName*.BackUpExt in the folder that is the destination itself
// after resolving links. Otherwise each backup would store the ones before it.
bool BackUpEngine::IsOwnArchive(const QString& folder, const QString& name) const
{
    const QString dest = QFileInfo(DestDir).canonicalFilePath();
    return !dest.isEmpty() && QFileInfo(folder).canonicalFilePath() == dest
           && MaskMatches(BackUpName + QStringLiteral("*.") + BackUpExt, name);
}

// Needs are grouped by the device the folder is on, and only the first folder seen on each device
// is asked for free space. For example, a 10 MB data file staged and replaced on one disk needs 10
// + 30 = 40 MB there. A folder that does not exist throws.
void BackUpEngine::CheckSpace(const QList<Need>& needs) const
{
    // Folders on one disk share its free space.
    struct Disk
    {
        QString folder;
        qint64 bytes = 0;
    };
    QMap<quint64, Disk> disks;
    for (const Need& n : needs) {
        struct stat st;
        if (::stat(QFile::encodeName(n.folder).constData(), &st) != 0)
            throw BackUpError(QStringLiteral("Folder %1 nie istnieje.").arg(QDir::toNativeSeparators(n.folder)));
        Disk& d = disks[quint64(st.st_dev)];
        if (d.folder.isEmpty())
            d.folder = n.folder;
        d.bytes += n.bytes;
    }
    for (const Disk& d : disks) {
        // FreeSpace, when set, replaces the free-space query of QStorageInfo.
        const qint64 free = FreeSpace ? FreeSpace(d.folder) : QStorageInfo(d.folder).bytesAvailable();
        if (free < d.bytes)
            throw BackUpError(QStringLiteral("Brak miejsca na dysku w folderze %1.\r\nPotrzeba %2 MB, wolnych jest %3 MB.")
                                  .arg(QDir::toNativeSeparators(d.folder), Megabytes(d.bytes), Megabytes(free)));
    }
}

QString BackUpEngine::Backup(int packType, const QDateTime& created)
{
    if (DestDir.trimmed().isEmpty())
        throw BackUpError(QStringLiteral("Nie ustalono katalogu kopii zapasowych\r\n"
                                         "(klucz Backup_path w sekcji [Database] pliku ustawień)."));
    const QList<FoundFile> files = CollectFiles();
    // With nothing to store, no archive is written and the empty string is returned.
    if (files.isEmpty())
        return QString();
    // Every name is checked before anything is written, so an unfit name never leaves a partly
    // written archive.
    for (const FoundFile& f : files)
        if (!FitsShortText(f.Name) || !FitsShortText(f.Folder))
            throw BackUpError(QStringLiteral("Nazwa pliku %1 nie mieści się w kopii zapasowej.").arg(f.Path));
    const QString dest = WithSlash(DestDir);
    if (!QDir().mkpath(dest))
        throw BackUpError(QStringLiteral("Nie można utworzyć katalogu %1.").arg(QDir::toNativeSeparators(dest)));
    // Leftovers of earlier runs are removed from the staging root and the destination before new
    // work files are made there.
    RemoveLeftovers(StagingRoot.isEmpty() ? DefaultStagingRoot() : StagingRoot);
    RemoveLeftovers(dest);
    StagingFolder work(StagingRoot);

    const QString target = dest + ArchiveName(created.date());
    // The archive is written through the handle of a TempBeside for the target and committed only
    // after the final header is in place.
    TempBeside archive(target);
    QFile out;
    if (!out.open(archive.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw BackUpError(QStringLiteral("Nie można utworzyć pliku %1.").arg(QDir::toNativeSeparators(target)));
    // CopyBytes names the output by its objectName in write errors.
    out.setObjectName(target);
    Header h;
    h.Created = ToDayNumber(created);
    h.PackType = packType;
    h.FileCount = qint32(files.size());
    // This first header has no seal and acts as a placeholder of the same size. It is rewritten at
    // offset 0 once every record's sum is known.
    if (out.write(EncodeHeader(h)) != kHeaderSize)
        throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));

    const std::function<void()> tick = [this] { Tick(); };
    QList<QByteArray> sums;
    for (int i = 0; i < files.size(); ++i) {
        const FoundFile& f = files[i];
        if (Status)
            Status(QStringLiteral("Pakowanie pliku ") + f.Name);
        if (Progress)
            Progress(i + 1, int(files.size()));
        Tick();
        Step("pack");
        QString source = f.Path;
        // The data file is not copied byte for byte. It goes through SnapshotDataFile, which gives
        // one consistent state of the database.
        if (f.Folder.compare(kData, Qt::CaseInsensitive) == 0
            && f.Name.compare(db::Database::dataFileName(), Qt::CaseInsensitive) == 0) {
            source = work.filePath(QStringLiteral("snapshot.db"));
            SnapshotDataFile(f.Path, source);
        }
        QString packed = source;
        if (packType == 1) {
            packed = work.filePath(QStringLiteral("packed.zip"));
            ZipOne(source, f.Name, packed, tick);
        }
        QFile in(packed);
        if (!in.open(QIODevice::ReadOnly))
            throw BackUpError(QStringLiteral("Nie można otworzyć pliku %1.").arg(f.Path));
        const qint64 size = in.size();
        // Record.Size is a signed 32-bit field, so larger packed files are refused.
        if (size > INT_MAX)
            throw BackUpError(QStringLiteral("Plik %1 jest zbyt duży dla kopii zapasowej.").arg(f.Path));
        // The record is first written with no sum. Its offset is kept so it can be rewritten in
        // place once its bytes are hashed.
        Record r{f.Name, f.Folder, packType, qint32(size), {}};
        const qint64 at = out.pos();
        const QByteArray plain = EncodeRecord(r);
        if (out.write(plain) != kRecordSize)
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));
        Step("append");
        Sha256 sum;
        // The sum starts with the record's bytes with the tail zeroed, as RecordForSum gives them,
        // and CopyBytes then adds the packed bytes. Restore rebuilds the same sequence.
        sum.add(RecordForSum(plain));
        CopyBytes(in, out, size, Damaged(), tick, &sum);
        // The record is written again with the sum of what followed it.
        r.Sum = sum.result();
        sums << r.Sum;
        // EncodeRecord throws here when Folder leaves no room for the sum, for example a long
        // absolute folder. After the rewrite, the position is moved past this file's bytes for the
        // next record.
        if (!out.seek(at) || out.write(EncodeRecord(r)) != kRecordSize || !out.seek(at + kRecordSize + size))
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));
        in.close();
        // Work files are removed after each file, so the staging folder holds at most one snapshot
        // and one ZIP at a time.
        if (packed != f.Path)
            QFile::remove(packed);
        if (source != f.Path)
            QFile::remove(source);
    }
    // BodyLength counts everything after the header, which lets a restore tell whether bytes were
    // cut off or appended.
    h.BodyLength = out.pos() - kHeaderSize;
    h.Seal = HeaderSeal(h, sums);
    if (!out.seek(0) || out.write(EncodeHeader(h)) != kHeaderSize)
        throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));
    Step("commit");
    if (!out.flush() || !archive.commit())
        throw BackUpError(QStringLiteral("Nie udało się zapisać kopii zapasowej %1.").arg(QDir::toNativeSeparators(target)));
    return target;
}

// Refuses empty names, ".", any "..", slashes, backslashes, colons and control characters, and
// also the data file's companions. Otherwise a name is accepted only if some mask starts with
// `folder` and the rest of that mask matches it, for example "%prog%*.ini" for "x.ini" under
// "%prog%".
bool BackUpEngine::AcceptableName(const QString& folder, const QString& name) const
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    if (folder.compare(kData, Qt::CaseInsensitive) == 0 && IsDataFileCompanion(name))
        return false;
    for (const QString& mask : FileNames)
        if (mask.startsWith(folder, Qt::CaseInsensitive) && MaskMatches(mask.mid(folder.size()), name))
            return true;
    return false;
}

bool BackUpEngine::Restore(const QString& archivePath)
{
    const QString stagingRoot = StagingRoot.isEmpty() ? DefaultStagingRoot() : StagingRoot;
    RemoveLeftovers(stagingRoot);
    QFile in;
    if (!OpenRegularFile(in, archivePath))
        throw BackUpError(QStringLiteral("Nie można otworzyć pliku %1.").arg(QDir::toNativeSeparators(archivePath)));
    Header h;
    // Only a first disk that does not continue onto another medium is accepted.
    if (!DecodeHeader(in.read(kHeaderSize), &h) || h.DiskNo != 1 || h.Continued != 0 || h.FileCount < 0)
        throw BackUpError(Damaged());
    // Whatever date the header carries, the journal takes it and reads it back.
    const QString created = db::ArchiveDateText(FromDayNumber(h.Created));
    {
        // Refused here, before anything changes, while another restore runs;
        // a stopped one is finished or undone first, and told.
        QString told;
        // A stopped earlier restore is finished or undone before anything else. When that happened
        // and Notice is set, its message is shown and recorded for the data folder.
        const QString dataFolder = QDir(ExpandMacro(QStringLiteral("data"))).absolutePath();
        if (RecoverInterruptedRestore(dataFolder, QDir(ExpandMacro(QStringLiteral("prog"))).absolutePath(), &told, {},
                                      db::RestoreAsker::Restore, created)
                != Recovery::None
            && Notice) {
            Notice(told);
            RecoveryMessageShown(dataFolder);
        }
    }

    // First every record is read and checked, and the space it needs counted;
    // nothing is unpacked before the whole archive is known to fit.
    struct Entry
    {
        Record r;
        qint64 offset = 0;
        qint64 unpacked = 0;
        bool data = false;
        QString key;      // "data/name" or "prog/name", the staged file's name
        QString target;
    };
    QList<Entry> entries;
    QStringList seen;
    // The files already restored, by their real place: an older version
    // stored a file twice when the data folder was the program's.
    QSet<QString> targets;
    // Index of the data file in entries; it stays -1 when the archive has none.
    int dataAt = -1;
    // An archive with sums is proven whole before anything else is read
    // from it: every record's bytes, and that the records are the whole body.
    const bool sealed = !h.Seal.isEmpty();
    if (!sealed) {
        // One spoiled byte of the header's mark must not turn checking off:
        // a record that carries a sum makes the archive a checked one, and
        // its header without a seal a damaged one.
        for (int i = 0; i < h.FileCount; ++i) {
            Record r;
            if (!DecodeRecord(in.read(kRecordSize), &r) || r.Size < 0 || r.Size > in.size() - in.pos())
                break;   // found below, with its own message
            if (!r.Sum.isEmpty())
                throw BackUpError(SealBroken());
            if (!in.seek(in.pos() + r.Size))
                break;
        }
        // The main loop reads from the first record again.
        if (!in.seek(kHeaderSize))
            throw BackUpError(Damaged());
    }
    QList<QByteArray> sums;
    for (int i = 0; i < h.FileCount; ++i) {
        Entry e;
        const QByteArray raw = in.read(kRecordSize);
        if (!DecodeRecord(raw, &e.r))
            throw BackUpError(Damaged());
        const Record& r = e.r;
        const bool data = r.Folder == kData;
        // In a sealed archive, every record must carry a sum and a size that fits the rest of the
        // file. Otherwise that file is reported as damaged.
        if (sealed && (r.Sum.isEmpty() || r.Size < 0 || r.Size > in.size() - in.pos()))
            throw BackUpError(DamagedFile(r.Name));
        if (r.Size < 0 || r.Size > in.size() - in.pos())
            throw BackUpError(Damaged());
        e.offset = in.pos();
        // The same bytes as in Backup are hashed: the record with its tail zeroed, then exactly
        // Size packed bytes. This also leaves the position at the next record.
        if (sealed) {
            Sha256 sum;
            sum.add(RecordForSum(raw));
            QByteArray buf(1 << 16, Qt::Uninitialized);
            for (qint64 left = r.Size; left > 0;) {
                const qint64 n = in.read(buf.data(), std::min<qint64>(left, buf.size()));
                if (n <= 0)
                    throw BackUpError(DamagedFile(r.Name));
                sum.add(buf.constData(), n);
                left -= n;
            }
            if (sum.result() != r.Sum)
                throw BackUpError(DamagedFile(r.Name));
            // The sum is collected before any work file is skipped or any duplicate is dropped, so
            // the seal covers every record in the archive.
            sums << r.Sum;
        } else if (!in.seek(e.offset + r.Size)) {
            throw BackUpError(Damaged());
        }
        // The folder must be exactly "%data%" or "%prog%", compared with case. Companions of the
        // data file are never accepted.
        if ((!data && r.Folder != kProg) || (data && IsDataFileCompanion(r.Name)))
            throw BackUpError(QStringLiteral("Kopia zawiera niedozwoloną nazwę pliku:\r\n%1%2").arg(r.Folder, r.Name));
        // Work files stored by older versions (a rebuild's copy) are left out.
        if (IsWorkFile(r.Name))
            continue;
        if (!AcceptableName(r.Folder, r.Name))
            throw BackUpError(QStringLiteral("Kopia zawiera niedozwoloną nazwę pliku:\r\n%1%2").arg(r.Folder, r.Name));
        // The data file is matched without case, and its key and target use the program's own
        // spelling of the name. Two records that differ only in case therefore collide as a
        // duplicate.
        e.data = data && r.Name.compare(db::Database::dataFileName(), Qt::CaseInsensitive) == 0;
        e.key = (data ? QStringLiteral("data/") : QStringLiteral("prog/")) + (e.data ? db::Database::dataFileName() : r.Name);
        if (seen.contains(e.key, Qt::CaseInsensitive))
            throw BackUpError(Damaged());
        seen << e.key;
        const QString folder = ExpandMacro(data ? QStringLiteral("data") : QStringLiteral("prog"));
        e.target = folder + (e.data ? db::Database::dataFileName() : r.Name);
        const QFileInfo place(folder);
        // When the data folder is the program folder, both folders resolve to the same place. The
        // first record for that file is kept and later ones are skipped.
        const QString real = (place.exists() ? place.canonicalFilePath() : place.absoluteFilePath()) + QLatin1Char('/')
                             + QFileInfo(e.target).fileName();
        if (targets.contains(real))
            continue;
        targets.insert(real);
        // An existing target that is a symbolic link stops the restore instead of being written
        // through.
        if (QFileInfo(e.target).isSymLink())
            throw BackUpError(QStringLiteral("Plik %1 jest dowiązaniem symbolicznym;\r\nodtwarzanie przerwano.")
                                  .arg(QDir::toNativeSeparators(e.target)));
        // The ZIP is opened here only to read its declared size for the space check, and the
        // handle is discarded right away. A pack type other than 0 or 1 is damage.
        if (r.PackType == 1)
            OpenRecordZip(archivePath, e.offset, r.Size, r.Name, &e.unpacked);
        else if (r.PackType == 0)
            e.unpacked = r.Size;
        else
            throw BackUpError(Damaged());
        if (e.data)
            dataAt = int(entries.size());
        entries << e;
    }
    // For a sealed archive, the records must end exactly at end of file, BodyLength must match the
    // file's length, and the recomputed seal must match.
    if (sealed && (in.pos() != in.size() || h.BodyLength != in.size() - kHeaderSize || HeaderSeal(h, sums) != h.Seal))
        throw BackUpError(SealBroken());
    if (dataAt < 0)
        throw BackUpError(QStringLiteral("Kopia nie zawiera pliku danych programu (%1);\r\nnie ma z czego odtworzyć danych.")
                              .arg(db::Database::dataFileName()));

    QList<Need> needs;
    for (const Entry& e : entries) {
        needs << Need{stagingRoot, e.unpacked};
        // Every file is first copied beside its target; the data file then
        // goes in through the engine, which writes it again into its journal
        // and its file.
        needs << Need{QFileInfo(e.target).absolutePath(), e.data ? 3 * e.unpacked : e.unpacked};
    }
    CheckSpace(needs);

    // Held through a pointer so the staging folder can be removed before OutcomeTold, after the
    // commit has run.
    auto work = std::make_unique<StagingFolder>(stagingRoot);
    work->makeFolder(QStringLiteral("data"));
    work->makeFolder(QStringLiteral("prog"));
    const std::function<void()> tick = [this] { Tick(); };
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (Status)
            Status(QStringLiteral("Odpakowywanie pliku ") + e.r.Name);
        if (Progress)
            Progress(i + 1, int(entries.size()));
        Tick();
        Step("unpack");
        const QString staged = work->filePath(e.key);
        if (e.r.PackType == 1) {
            qint64 declared = 0;
            const ZipHandle z = OpenRecordZip(archivePath, e.offset, e.r.Size, e.r.Name, &declared);
            UnzipOne(z.get(), e.r.Name, declared, staged, tick);
        } else {
            QFile out(staged);
            // A plain record is copied from its offset in the archive that is still open; a record
            // that ends early gives Damaged.
            if (!in.seek(e.offset) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw BackUpError(QStringLiteral("Nie można utworzyć pliku w katalogu tymczasowym."));
            out.setObjectName(staged);
            CopyBytes(in, out, e.r.Size, Damaged(), tick);
            if (!out.flush())
                throw BackUpError(QStringLiteral("Błąd zapisu w katalogu tymczasowym."));
        }
    }
    in.close();

    const Entry& data = entries[dataAt];
    const QString stagedData = work->filePath(data.key);
    // The check runs on the staged copy and may update its structure in place, so the file that
    // goes in is the checked one.
    CheckRestoredDataFile(stagedData);
    const QFileInfo settings(SettingsFile);
    // A restored settings file keeps this installation's Data_path and Backup_path. Otherwise a
    // restore could point the program at the folders of the machine the backup came from.
    for (const Entry& e : entries)
        if (!e.data && !SettingsFile.isEmpty() && QFileInfo(e.target).absoluteFilePath() == settings.absoluteFilePath())
            KeepDatabaseKeys(SettingsFile, work->filePath(e.key));
    Step("replace");

    // Every file is first written beside its target: a folder that cannot
    // take its file stops the run before anything has changed. Then all go
    // in, or none.
    RestoreCommit commit(QFileInfo(data.target).absolutePath(), QDir(ExpandMacro(QStringLiteral("prog"))).absolutePath(),
                         created);
    for (const Entry& e : entries)
        commit.Add(work->filePath(e.key), e.target, e.data);
    commit.Run(StepHook);
    // Its last steps taken, the run's outcome kept for a stop among them is
    // told by the caller now.
    work.reset();
    commit.OutcomeTold();
    // Tells the caller whether the archive carried sums and was therefore checked.
    return sealed;
}

void KeepDatabaseKeys(const QString& currentIni, const QString& restoredIni)
{
    const QString section = QStringLiteral("Database");
    IniFile current(currentIni);
    IniFile restored(restoredIni);
    // A key present in the current file is copied with its value. A key missing from it is deleted
    // from the restored one, so the restored file never keeps its own value.
    for (const QString& key : {QStringLiteral("Data_path"), QStringLiteral("Backup_path")}) {
        if (current.ValueExists(section, key))
            restored.WriteString(section, key, current.ReadString(section, key, QString()));
        else
            restored.DeleteKey(section, key);
    }
    if (!restored.UpdateFile())
        throw BackUpError(QStringLiteral("Błąd zapisu w katalogu tymczasowym."));
}

void SnapshotDataFile(const QString& source, const QString& dest)
{
    const QString failed = QStringLiteral("Nie udało się skopiować pliku danych %1.").arg(QDir::toNativeSeparators(source));
    Sqlite src, dst;
    // Both handles are closed by Sqlite's destructor on every path, including the throws below.
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(QFile::encodeName(dest).constData(), &dst.h,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw BackUpError(failed);
    // Each step may also wait up to five seconds for a lock before giving up with BUSY.
    sqlite3_busy_timeout(src.h, 5000);
    // One step under one read transaction: the copy is one consistent state
    // even while another program writes.
    for (int attempt = 0; attempt < 50; ++attempt) {
        sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src.h, "main");
        if (!b)
            throw BackUpError(failed);
        // With -1, all pages are copied in a single step. When another connection holds a lock,
        // the copy is restarted from scratch after 100 ms, up to 50 attempts.
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            throw BackUpError(failed);
        QThread::msleep(100);
    }
    throw BackUpError(failed);
}

void CheckRestoredDataFile(const QString& path)
{
    const QString damaged = QStringLiteral("Plik danych w kopii zapasowej jest uszkodzony.");
    try {
        // The order matters: integrity first, then whether the file is the program's at all, then
        // foreign objects, then the update, and last a comparison with the expected structure.
        maint::Connection c(path, false);
        const QString check = maint::value(c.handle(), QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw BackUpError(damaged);
        // The start-up's test first: an empty file or another program's is
        // never "upgraded" into empty tables.
        if (db::Database::checkProgramTables(c.handle()) != SQLITE_OK)
            throw BackUpError(QStringLiteral("Plik %1 w kopii zapasowej nie jest plikiem danych tego programu.")
                                  .arg(db::Database::dataFileName()));
        const QStringList foreign = UnknownStructure(c.handle(), true) + ForeignSchemaObjects(c.handle());
        if (!foreign.isEmpty())
            throw BackUpError(QStringLiteral("Plik danych w kopii zapasowej zawiera elementy, które nie należą "
                                             "do programu:\r\n%1.")
                                  .arg(foreign.join(QStringLiteral(", "))));
        if (DatabaseNeedsUpdate(c.handle()))
            UpdateDatabase(c.handle());
        const QStringList differences = StructureDifferences(c.handle());
        if (!differences.isEmpty())
            throw BackUpError(damaged + QStringLiteral("\r\n") + differences.first());
    } catch (const db::DbError& e) {
        // Database errors during the check become the damaged-file message followed by the
        // database's own text.
        throw BackUpError(damaged + QStringLiteral("\r\n") + e.message());
    }
}

} // namespace backup

/*
 * Writes and restores backup archives: a header, then for each file a fixed-size record and the
 * file's bytes, either raw or as a one-entry ZIP. Backup collects files from masks whose %macro%
 * prefix GetPath resolves. It takes the live data file as a SQLite backup snapshot and writes
 * through QSaveFile, so a failed run leaves no archive behind. Restore stages every record in a
 * temporary folder, checking names, sizes and duplicates, and checks and upgrades the staged data
 * file. The restored settings keep the current database paths, and only then is the data file
 * replaced under an exclusive connection and the other files put in place by rename.
 */
#include "core/BackUpEngine.h"

#include "core/MaintenanceSql.h"
#include "core/TableStructure.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace backup {

namespace {

// Folder tokens stored in the records in place of real paths; restore accepts only these two.
const QString kData = QStringLiteral("%data%");
const QString kProg = QStringLiteral("%prog%");

// Shared message for every unreadable or inconsistent archive.
QString Damaged()
{
    return QStringLiteral("Podczas kopiowania do katalogu tymczasowego\r\nplik z kopią uległ uszkodzeniu.");
}

// Forward slashes with a trailing slash; an empty folder stays empty, so callers can still test
// for it.
QString WithSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// Copies exactly `count` bytes from `in` to `out`; a short read or write throws.
void CopyBytes(QIODevice& in, QIODevice& out, qint64 count, const std::function<void()>& tick)
{
    // 64 KiB blocks; the tick fires every 64 blocks, once per 4 MiB copied.
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 left = count;
    int blocks = 0;
    while (left > 0) {
        const qint64 n = in.read(buf.data(), std::min<qint64>(left, buf.size()));
        if (n <= 0)
            throw BackUpError(Damaged());
        if (out.write(buf.constData(), n) != n)
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(out.objectName()));
        left -= n;
        if (tick && ++blocks % 64 == 0)
            tick();
    }
}

// Carries the tick through libzip's void pointer, since the callback lambda cannot capture.
struct ZipProgress
{
    const std::function<void()>* tick;
};

// Writes source as the single entry of a new archive at zipPath, deflated at level 9; ZIP_TRUNCATE
// replaces the previous file. The compression happens in zip_close, which is also when the
// progress callback fires.
void ZipOne(const QString& source, const QString& entry, const QString& zipPath, const std::function<void()>& tick)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw BackUpError(QStringLiteral("Błąd podczas pakowania pliku"));
    zip_source_t* src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
    zip_int64_t idx = src ? zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    // A source that zip_file_add did not take still belongs to the caller and is freed here.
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
    // After a failed zip_close the archive handle stays open, so it is discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw BackUpError(QStringLiteral("Błąd podczas pakowania pliku"));
    }
}

// The one entry of a record's ZIP archive, named like the record, read with
// its CRC checked.
void UnzipOne(const QString& zipPath, const QString& entry, const QString& dest)
{
    const QString bad = QStringLiteral("Nie powiodło się \r\nrozpakowanie pliku.\r\n") + entry;
    int err = 0;
    // ZIP_CHECKCONS makes libzip check the archive's directory against the file on open.
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        throw BackUpError(bad);
    // Discards the handle on every exit, including the throws below.
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(z, [](zip_t* p) { zip_discard(p); });
    // Exactly one entry, named like the record, so an archive cannot place a file under another
    // name.
    if (zip_get_num_entries(z, 0) != 1)
        throw BackUpError(bad);
    const char* name = zip_get_name(z, 0, ZIP_FL_ENC_GUESS);
    if (!name || QString::fromUtf8(name) != entry)
        throw BackUpError(bad);
    zip_stat_t st;
    // The size must be known, because the bytes read are compared with it at the end.
    if (zip_stat_index(z, 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw BackUpError(bad);
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    if (!f)
        throw BackUpError(bad);
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(f);
        throw BackUpError(bad);
    }
    QByteArray buf(1 << 16, Qt::Uninitialized);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()));
        if (n < 0 || (n > 0 && out.write(buf.constData(), n) != n)) {
            zip_fclose(f);
            throw BackUpError(bad);
        }
        if (n == 0)
            break;
        total += zip_uint64_t(n);
    }
    const bool closed = zip_fclose(f) == 0;
    // A short read, a failed close or a failed flush rejects the entry.
    if (!closed || total != st.size || !out.flush())
        throw BackUpError(bad);
}

// Puts a file in place under a temporary name and a rename.
void InstallFile(const QString& staged, const QString& target)
{
    // QSaveFile without direct-write fallback writes to a temporary file and renames on commit, so
    // the target holds either its old or its complete new content.
    QFile in(staged);
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw BackUpError(QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(target)));
    out.setObjectName(target);
    CopyBytes(in, out, in.size(), {});
    if (!out.commit())
        throw BackUpError(QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(target)));
}

// Closes the connection on scope exit; a null handle is a no-op for sqlite3_close_v2.
struct Sqlite
{
    sqlite3* h = nullptr;
    ~Sqlite() { sqlite3_close_v2(h); }
};

} // namespace

// The journal and WAL files beside the data file, matched without regard to case; they are neither
// backed up nor restored, because the snapshot already holds their content.
bool IsDataFileCompanion(const QString& name)
{
    const QString data = db::Database::dataFileName();
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (name.compare(data + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Two-digit year, month and day separated by spaces, so a second backup on the same day replaces
// the first when committed.
QString BackUpEngine::ArchiveName(const QDate& day) const
{
    return BackUpName + QStringLiteral(" z dnia ") + day.toString(QStringLiteral("yy MM dd")) + QLatin1Char('.')
           + BackUpExt;
}

// Throws when no resolver is set or it returns an empty folder.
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
    for (const QString& mask : FileNames) {
        QString folder;
        QString spec;
        QString rest = mask;
        if (mask.startsWith(QLatin1Char('%'))) {
            // A macro without a closing % takes the rest of the mask as its name and leaves no
            // file part.
            const qsizetype close = mask.indexOf(QLatin1Char('%'), 1);
            const QString macro = mask.mid(1, close < 0 ? -1 : close - 1);
            rest = close < 0 ? QString() : mask.mid(close + 1);
            folder = ExpandMacro(macro);
            spec = QLatin1Char('%') + macro + QLatin1Char('%');
        }
        rest = QDir::fromNativeSeparators(rest);
        // Without a slash, lastIndexOf gives -1, so the folder gains nothing and the whole rest is
        // the file part.
        const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
        folder += rest.left(slash + 1);
        const QString filePart = rest.mid(slash + 1);
        if (spec.isEmpty())
            spec = QDir::toNativeSeparators(WithSlash(QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath()))
                       .replace(QLatin1Char('/'), QLatin1Char('\\'));
        const bool dataFolder = spec.compare(kData, Qt::CaseInsensitive) == 0;
        for (const QString& name : MatchingFiles(folder.isEmpty() ? QStringLiteral(".") : folder, filePart)) {
            if (dataFolder && IsDataFileCompanion(name))
                continue;
            found.append({folder + name, spec, name});
        }
    }
    return found;
}

// Returns the archive path, or an empty string when no file matches, in which case no archive is
// created. Name lengths are checked before anything is written.
QString BackUpEngine::Backup(int packType, const QDateTime& created)
{
    if (DestDir.trimmed().isEmpty())
        throw BackUpError(QStringLiteral("Nie ustalono katalogu kopii zapasowych\r\n"
                                         "(klucz Backup_path w sekcji [Database] pliku ustawień)."));
    const QList<FoundFile> files = CollectFiles();
    if (files.isEmpty())
        return QString();
    for (const FoundFile& f : files)
        if (!FitsShortText(f.Name) || !FitsShortText(f.Folder))
            throw BackUpError(QStringLiteral("Nazwa pliku %1 nie mieści się w kopii zapasowej.").arg(f.Path));
    const QString dest = WithSlash(DestDir);
    if (!QDir().mkpath(dest))
        throw BackUpError(QStringLiteral("Nie można utworzyć katalogu %1.").arg(QDir::toNativeSeparators(dest)));
    QTemporaryDir work;
    if (!work.isValid())
        throw BackUpError(QStringLiteral("Nie można utworzyć katalogu tymczasowego."));

    const QString target = dest + ArchiveName(created.date());
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    out.setObjectName(target);
    if (!out.open(QIODevice::WriteOnly))
        throw BackUpError(QStringLiteral("Nie można utworzyć pliku %1.").arg(QDir::toNativeSeparators(target)));
    Header h;
    // The header's file count is fixed here, so every collected file must be written or the whole
    // backup throws.
    h.Created = ToDayNumber(created);
    h.PackType = packType;
    h.FileCount = qint32(files.size());
    if (out.write(EncodeHeader(h)) != kHeaderSize)
        throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));

    const std::function<void()> tick = [this] { Tick(); };
    for (int i = 0; i < files.size(); ++i) {
        const FoundFile& f = files[i];
        if (Status)
            Status(QStringLiteral("Pakowanie pliku ") + f.Name);
        if (Progress)
            Progress(i + 1, int(files.size()));
        Tick();
        Step("pack");
        QString source = f.Path;
        // The live data file is replaced by a snapshot taken through SQLite, consistent even while
        // another program writes.
        if (f.Folder.compare(kData, Qt::CaseInsensitive) == 0
            && f.Name.compare(db::Database::dataFileName(), Qt::CaseInsensitive) == 0) {
            source = work.filePath(QStringLiteral("snapshot.db"));
            SnapshotDataFile(f.Path, source);
        }
        QString packed = source;
        // Pack type 1 compresses each file into its own ZIP; any other type stores the bytes as
        // they are.
        if (packType == 1) {
            packed = work.filePath(QStringLiteral("packed.zip"));
            ZipOne(source, f.Name, packed, tick);
        }
        QFile in(packed);
        if (!in.open(QIODevice::ReadOnly))
            throw BackUpError(QStringLiteral("Nie można otworzyć pliku %1.").arg(f.Path));
        const qint64 size = in.size();
        // The record holds the size in 32 bits.
        if (size > INT_MAX)
            throw BackUpError(QStringLiteral("Plik %1 jest zbyt duży dla kopii zapasowej.").arg(f.Path));
        Record r{f.Name, f.Folder, packType, qint32(size)};
        if (out.write(EncodeRecord(r)) != kRecordSize)
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(target));
        Step("append");
        CopyBytes(in, out, size, tick);
        in.close();
        // Only temporary copies are removed, never the original file.
        if (packed != f.Path)
            QFile::remove(packed);
        if (source != f.Path)
            QFile::remove(source);
    }
    Step("commit");
    // Only here does the archive appear under its name; any earlier throw discards the temporary
    // file.
    if (!out.commit())
        throw BackUpError(QStringLiteral("Nie udało się zapisać kopii zapasowej %1.").arg(QDir::toNativeSeparators(target)));
    return target;
}

// Rejects empty names, ".", any "..", slashes, backslashes, colons and control characters, and the
// data file's companions. The name must also match a configured mask under this folder token: with
// mask "%prog%*.ini" and folder "%prog%", "*.ini" is tested against the name.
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

void BackUpEngine::Restore(const QString& archivePath)
{
    QTemporaryDir work;
    if (!work.isValid())
        throw BackUpError(QStringLiteral("Nie można utworzyć katalogu tymczasowego."));
    QFile in(archivePath);
    if (!in.open(QIODevice::ReadOnly))
        throw BackUpError(QStringLiteral("Nie można otworzyć pliku %1.").arg(QDir::toNativeSeparators(archivePath)));
    Header h;
    // Only single-part archives with a non-negative file count are accepted.
    if (!DecodeHeader(in.read(kHeaderSize), &h) || h.DiskNo != 1 || h.Continued != 0 || h.FileCount < 0)
        throw BackUpError(Damaged());

    struct Staged
    {
        QString staged, target;
    };
    QList<Staged> others;
    QString stagedData;
    QString dataTarget;
    QStringList seen;
    const std::function<void()> tick = [this] { Tick(); };
    for (int i = 0; i < h.FileCount; ++i) {
        Record r;
        if (!DecodeRecord(in.read(kRecordSize), &r))
            throw BackUpError(Damaged());
        const bool data = r.Folder == kData;
        if ((!data && r.Folder != kProg) || !AcceptableName(r.Folder, r.Name))
            throw BackUpError(QStringLiteral("Kopia zawiera niedozwoloną nazwę pliku:\r\n%1%2").arg(r.Folder, r.Name));
        // A size larger than the bytes left means a truncated archive and fails before any
        // copying.
        if (r.Size < 0 || r.Size > in.size() - in.pos())
            throw BackUpError(Damaged());
        if (Status)
            Status(QStringLiteral("Odpakowywanie pliku ") + r.Name);
        if (Progress)
            Progress(i + 1, h.FileCount);
        Tick();
        Step("unpack");
        const QString key = (data ? QStringLiteral("data/") : QStringLiteral("prog/")) + r.Name;
        // Duplicate names, compared without regard to case, would overwrite each other in staging,
        // so they are rejected.
        if (seen.contains(key, Qt::CaseInsensitive))
            throw BackUpError(Damaged());
        seen << key;
        QDir(work.path()).mkpath(data ? QStringLiteral("data") : QStringLiteral("prog"));
        const QString staged = work.filePath(key);
        // Packed records are first copied to record.zip and then unpacked into the staged name.
        const QString raw = r.PackType == 0 ? staged : work.filePath(QStringLiteral("record.zip"));
        {
            QFile out(raw);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw BackUpError(QStringLiteral("Nie można utworzyć pliku w katalogu tymczasowym."));
            out.setObjectName(raw);
            CopyBytes(in, out, r.Size, tick);
            if (!out.flush())
                throw BackUpError(QStringLiteral("Błąd zapisu w katalogu tymczasowym."));
        }
        if (r.PackType == 1) {
            UnzipOne(raw, r.Name, staged);
            QFile::remove(raw);
        } else if (r.PackType != 0) {
            throw BackUpError(Damaged());
        }
        const QString target = ExpandMacro(data ? QStringLiteral("data") : QStringLiteral("prog")) + r.Name;
        // A symbolic link as the target stops the restore before anything is replaced.
        if (QFileInfo(target).isSymLink())
            throw BackUpError(QStringLiteral("Plik %1 jest dowiązaniem symbolicznym;\r\nodtwarzanie przerwano.")
                                  .arg(QDir::toNativeSeparators(target)));
        // The data file is set aside to be checked and replaced first; everything else is
        // installed after it.
        if (data && r.Name == db::Database::dataFileName()) {
            stagedData = staged;
            dataTarget = target;
        } else {
            others.append({staged, target});
        }
    }
    in.close();

    // All checks run before any target changes, so a bad data file leaves the existing files
    // untouched.
    if (!stagedData.isEmpty())
        CheckRestoredDataFile(stagedData);
    const QFileInfo settings(SettingsFile);
    // A restored settings file for the current settings path keeps the current Data_path and
    // Backup_path, so restoring does not move the data or backup folders.
    for (const Staged& s : others)
        if (!SettingsFile.isEmpty() && QFileInfo(s.target).absoluteFilePath() == settings.absoluteFilePath())
            KeepDatabaseKeys(SettingsFile, s.staged);
    Step("replace");

    // An existing data file is overwritten through SQLite under exclusive access; a missing one is
    // installed by rename.
    if (!stagedData.isEmpty()) {
        if (QFileInfo::exists(dataTarget))
            ReplaceDataFile(dataTarget, stagedData);
        else
            InstallFile(stagedData, dataTarget);
    }
    for (const Staged& s : others) {
        Step("install");
        InstallFile(s.staged, s.target);
    }
}

// Copies the two path keys from the current settings into the restored file; a key missing in the
// current file is deleted from the restored one.
void KeepDatabaseKeys(const QString& currentIni, const QString& restoredIni)
{
    const QString section = QStringLiteral("Database");
    IniFile current(currentIni);
    IniFile restored(restoredIni);
    for (const QString& key : {QStringLiteral("Data_path"), QStringLiteral("Backup_path")}) {
        if (current.ValueExists(section, key))
            restored.WriteString(section, key, current.ReadString(section, key, QString()));
        else
            restored.DeleteKey(section, key);
    }
    if (!restored.UpdateFile())
        throw BackUpError(QStringLiteral("Błąd zapisu w katalogu tymczasowym."));
}

// Up to 50 attempts 100 ms apart, on top of the 5-second busy timeout, while a writer keeps the
// source busy or locked. Any other error fails at once.
void SnapshotDataFile(const QString& source, const QString& dest)
{
    const QString failed = QStringLiteral("Nie udało się skopiować pliku danych %1.").arg(QDir::toNativeSeparators(source));
    Sqlite src, dst;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(QFile::encodeName(dest).constData(), &dst.h,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw BackUpError(failed);
    sqlite3_busy_timeout(src.h, 5000);
    // One step under one read transaction: the copy is one consistent state
    // even while another program writes.
    for (int attempt = 0; attempt < 50; ++attempt) {
        sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src.h, "main");
        if (!b)
            throw BackUpError(failed);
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

// Runs the integrity check, upgrades the staged copy to the current structure when needed, then
// compares its structure. Database errors are rethrown as the damaged-file message with their
// text.
void CheckRestoredDataFile(const QString& path)
{
    const QString damaged = QStringLiteral("Plik danych w kopii zapasowej jest uszkodzony.");
    try {
        maint::Connection c(path, false);
        const QString check = maint::value(c.handle(), QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw BackUpError(damaged);
        if (DatabaseNeedsUpdate(c.handle()))
            UpdateDatabase(c.handle());
        const QStringList differences = StructureDifferences(c.handle());
        if (!differences.isEmpty())
            throw BackUpError(damaged + QStringLiteral("\r\n") + differences.first());
    } catch (const db::DbError& e) {
        throw BackUpError(damaged + QStringLiteral("\r\n") + e.message());
    }
}

void ReplaceDataFile(const QString& target, const QString& source)
{
    const QString failed = QStringLiteral("Nie udało się odtworzyć pliku danych %1.").arg(QDir::toNativeSeparators(target));
    std::unique_ptr<maint::Connection> dst;
    try {
        // Held exclusively from here on: no other program reads a half-copied file.
        dst = std::make_unique<maint::Connection>(target, true, 0);
        maint::exec(dst->handle(), QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
    } catch (const db::DbError& e) {
        // A busy error means another connection holds the file, which gets its own message asking
        // to close it.
        if (e.isBusy())
            throw BackUpError(QStringLiteral("Plik danych jest otwarty w innym programie.\r\n"
                                             "Zamknij go i ponów odtwarzanie."));
        throw BackUpError(failed + QStringLiteral("\r\n") + e.message());
    }
    Sqlite src;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw BackUpError(failed);
    // Copies all pages of the checked staged file through the held connection in one step.
    sqlite3_backup* b = sqlite3_backup_init(dst->handle(), "main", src.h, "main");
    if (!b)
        throw BackUpError(failed);
    const int rc = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE || finish != SQLITE_OK)
        throw BackUpError(failed);
    // TRUNCATE folds any WAL content into the data file and empties the WAL.
    sqlite3_wal_checkpoint_v2(dst->handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

} // namespace backup

#include "core/backup/RestoreJournal.h"

#include "core/backup/StagingFiles.h"
#include "platform/db/Database.h"
#include "platform/ini/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

// The data file's content replaced by `source`'s in one engine transaction.
void ReplaceDataFile(const QString& target, const QString& source);

namespace {

// Far above what any restore writes: a larger file is not one of ours.
constexpr qint64 kJournalLimit = 1 << 20;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool Exists(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(Native(path).constData(), &st) == 0;
}

bool Rename(const QString& from, const QString& to)
{
    FileStep();
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

void Remove(const QString& path)
{
    if (!Exists(path))
        return;
    FileStep();
    ::unlink(Native(path).constData());
}

// A data file read by the engine leaves its companions beside it. The file
// goes first: a hot journal must never be separated from a copy still used.
void RemoveDataCopy(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        Remove(path + QLatin1String(suffix));
}

QString CannotWrite(const QString& target)
{
    return QStringLiteral("Nie można zapisać pliku %1.").arg(Shown(target));
}

// What the system said, as the user reads it.
QString SystemReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("brak miejsca na dysku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case EISDIR:
        return QStringLiteral("w tym miejscu jest folder");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest zajęty");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString CannotWrite(const QString& target, int error)
{
    return QStringLiteral("Nie można zapisać pliku %1 (%2).").arg(Shown(target), SystemReason(error));
}

// Removes a file whose staying would make the outcome untrue.
void RemoveOrThrow(const QString& path)
{
    if (!Exists(path))
        return;
    FileStep();
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        throw BackUpError(QStringLiteral("Nie można usunąć pliku %1 (%2).").arg(Shown(path), SystemReason(errno)));
}

// `from`'s bytes into a temporary file; BackUpError naming `target`.
void CopyInto(const QString& from, TempBeside& temp, const QString& target)
{
    QFile in(from);
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !out.open(temp.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw BackUpError(CannotWrite(target));
    FileStep();
    try {
        CopyBytes(in, out, in.size(), CannotWrite(target));
    } catch (const BackUpError&) {
        throw BackUpError(CannotWrite(target));
    }
    if (!out.flush())
        throw BackUpError(CannotWrite(target));
}

struct Journal
{
    QString created;
    bool dataTurn = false;
    bool legacy = false;   // an older version's: its data turn is a mark beside it
    struct Item
    {
        QString target, fresh, old;
        bool data = false;
    };
    QList<Item> items;
};

QByteArray Encode(const Journal& j)
{
    QJsonArray files;
    for (const Journal::Item& i : j.items)
        files.append(QJsonObject{{QStringLiteral("target"), i.target},
                                 {QStringLiteral("fresh"), i.fresh},
                                 {QStringLiteral("old"), i.old},
                                 {QStringLiteral("data"), i.data}});
    return QJsonDocument(QJsonObject{{QStringLiteral("created"), j.created},
                                     {QStringLiteral("dataTurn"), j.dataTurn},
                                     {QStringLiteral("files"), files}})
        .toJson();
}

bool Decode(const QByteArray& text, Journal* j)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    j->created = root.value(QStringLiteral("created")).toString();
    j->legacy = !root.contains(QStringLiteral("dataTurn"));
    j->dataTurn = root.value(QStringLiteral("dataTurn")).toBool();
    for (const QJsonValue& v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        j->items << Journal::Item{o.value(QStringLiteral("target")).toString(), o.value(QStringLiteral("fresh")).toString(),
                                  o.value(QStringLiteral("old")).toString(), o.value(QStringLiteral("data")).toBool()};
        if (j->items.last().target.isEmpty() || j->items.last().fresh.isEmpty())
            return false;
    }
    return !j->items.isEmpty();
}

// The folder a path is in, with links resolved; empty when there is none.
QString FolderOf(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

// Why a journal read back cannot be trusted; empty when it can. It is outside
// input like an archive: only the program's own names, beside their
// targets, in the data and program folders.
QString Untrusted(const Journal& j, const QString& dataFolder, const QString& progFolder)
{
    static const QRegularExpression ownName(QStringLiteral("^\\.qwil-odtw-[A-Za-z0-9]{6}$"));
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    const QString prog = QFileInfo(progFolder).canonicalFilePath();
    QSet<QString> seen;
    int dataItems = 0;
    for (const Journal::Item& i : j.items) {
        const QString folder = FolderOf(i.target);
        const QString name = QFileInfo(i.target).fileName();
        if (!QFileInfo(i.target).isAbsolute() || folder.isEmpty() || (folder != data && folder != prog)
            || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || IsWorkFile(name))
            return QStringLiteral("wskazuje plik %1 spoza folderu danych i folderu programu").arg(Shown(i.target));
        const bool isDataFile = folder == data && name == db::Database::dataFileName();
        if (i.data != isDataFile || (i.data && ++dataItems > 1))
            return QStringLiteral("błędnie wskazuje plik danych (%1)").arg(Shown(i.target));
        for (int k = 0; k < 2; ++k) {
            const QString& kept = k == 0 ? i.fresh : i.old;
            if (k == 1 && kept.isEmpty())
                continue;
            if (!QFileInfo(kept).isAbsolute() || FolderOf(kept) != folder
                || !ownName.match(QFileInfo(kept).fileName()).hasMatch())
                return QStringLiteral("wskazuje plik %1, który nie leży obok pliku %2 albo nie ma nazwy nadanej "
                                      "przez program")
                    .arg(Shown(kept), Shown(i.target));
        }
        for (const QString& key : {folder + QLatin1Char('/') + name, folder + QLatin1Char('/') + QFileInfo(i.fresh).fileName(),
                                   i.old.isEmpty() ? QString() : folder + QLatin1Char('/') + QFileInfo(i.old).fileName()}) {
            if (key.isEmpty())
                continue;
            if (seen.contains(key))
                return QStringLiteral("wymienia plik %1 więcej niż raz").arg(Shown(key));
            seen.insert(key);
        }
    }
    return QString();
}

// What a file is, for a refusal; empty for a plain file.
QString KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISLNK(mode))
        return QStringLiteral("dowiązanie symboliczne");
    if (S_ISFIFO(mode))
        return QStringLiteral("potok");
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("urządzenie");
    if (S_ISSOCK(mode))
        return QStringLiteral("gniazdo");
    return QStringLiteral("plik specjalny");
}

// Why the files a journal names cannot be acted on; empty when they can.
// Each is looked at itself, never through a link. Any may be missing (its
// step was already taken); one that is there is a plain file, and a new file
// has no second name through which writing it would reach elsewhere.
QString NotPlainFiles(const Journal& j)
{
    for (const Journal::Item& i : j.items) {
        const QString* paths[] = {&i.target, &i.fresh, &i.old};
        for (const QString* path : paths) {
            if (path->isEmpty())
                continue;
            struct stat st;
            if (::lstat(Native(*path).constData(), &st) != 0) {
                if (errno == ENOENT)
                    continue;
                return QStringLiteral("wskazuje plik %1, którego nie daje się sprawdzić (%2)")
                    .arg(Shown(*path), SystemReason(errno));
            }
            const QString kind = KindOf(st.st_mode);
            if (!kind.isEmpty())
                return QStringLiteral("wskazuje %1, który nie jest zwykłym plikiem, lecz: %2").arg(Shown(*path), kind);
            if (path == &i.fresh && st.st_nlink > 1)
                return QStringLiteral("wskazuje plik %1, który ma jeszcze inną nazwę (dowiązanie twarde)").arg(Shown(*path));
        }
    }
    return QString();
}

// The program folder of another set-up sharing this data folder, when the
// journal is one of its restores: every file in this data folder or in one
// other folder, those there the settings files such a folder holds (its own
// among them), and all else as the program writes it. Empty otherwise.
QString OtherSetUpFolder(const Journal& j, const QString& dataFolder, const QString& progFolder)
{
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    const QString prog = QFileInfo(progFolder).canonicalFilePath();
    const QString settingsName = QFileInfo(GetIniFileName()).fileName();
    QString other;
    bool settings = false;
    for (const Journal::Item& i : j.items) {
        const QString folder = FolderOf(i.target);
        if (folder.isEmpty() || !QFileInfo(i.target).isAbsolute())
            return QString();
        if (folder == data)
            continue;
        const QString name = QFileInfo(i.target).fileName();
        if (folder == prog || (!other.isEmpty() && folder != other) || i.data
            || !name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            return QString();
        other = folder;
        settings = settings || name.compare(settingsName, Qt::CaseInsensitive) == 0;
    }
    if (other.isEmpty() || !settings || !Untrusted(j, dataFolder, other).isEmpty())
        return QString();
    return other;
}

QString OtherSetUpText(const QString& journal, const QString& folder, const QString& created, RecoveryCaller caller)
{
    return QStringLiteral("Plik %1 jest dziennikiem odtwarzania danych innej instalacji programu QWIL, tej, której "
                          "plik ustawień leży w folderze\r\n%2\r\n"
                          "Odtwarzanie danych z kopii zapasowej z %3 zostało tam przerwane i czeka na dokończenie "
                          "albo wycofanie. Nie zostało tu wykonane i żaden plik nie został zmieniony.\r\n"
                          "Uruchom program QWIL w tamtym folderze (na stanowisku, na którym jest zainstalowany): "
                          "dokończy albo wycofa odtwarzanie. Potem %4.")
        .arg(Shown(journal), Shown(folder), created,
             caller == RecoveryCaller::Start ? QStringLiteral("uruchom ten program ponownie")
                                             : QStringLiteral("ponów odtwarzanie"));
}

QString UntrustedText(const QString& journal, const QString& why, RecoveryCaller caller)
{
    return QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych zapisanym przez ten program: %2.\r\n"
                          "Nie został wykonany i żaden plik nie został zmieniony.\r\n"
                          "Usuń ten plik (albo poproś o to administratora), a potem %3.")
        .arg(Shown(journal), why,
             caller == RecoveryCaller::Start ? QStringLiteral("uruchom program ponownie")
                                             : QStringLiteral("ponów odtwarzanie"));
}

QString HeldText(const QString& created, RecoveryCaller caller)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i czeka na dokończenie, "
                          "ale plik danych jest otwarty w innym programie (także na innym stanowisku).\r\n%2")
        .arg(created,
             caller == RecoveryCaller::Start
                 ? QStringLiteral("Zamknij tamten program i uruchom ten program ponownie: odtwarzanie zostanie "
                                  "wtedy dokończone.")
                 : QStringLiteral("Zamknij tamten program i ponów odtwarzanie."));
}

QString FailedText(const QString& created, bool finish, const QString& error, RecoveryCaller caller)
{
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i czeka na %2, ale nie "
                          "udało się go teraz %3:\r\n%4\r\n"
                          "Dziennik odtwarzania został zachowany: odtwarzanie zostanie %5 przy następnym "
                          "uruchomieniu programu albo przed następnym odtwarzaniem danych.\r\n%6")
        .arg(created, finish ? QStringLiteral("dokończenie") : QStringLiteral("wycofanie"),
             finish ? QStringLiteral("dokończyć") : QStringLiteral("wycofać"), error,
             finish ? QStringLiteral("dokończone") : QStringLiteral("wycofane"),
             caller == RecoveryCaller::Start
                 ? QStringLiteral("Usuń przyczynę błędu (na przykład zwolnij miejsce na dysku) i uruchom program "
                                  "ponownie.")
                 : QStringLiteral("Usuń przyczynę błędu i ponów odtwarzanie."));
}

} // namespace

QString RestoreRunningText(const QString& dataFolder, RecoveryCaller caller)
{
    return QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej (na tym albo na innym "
                          "stanowisku) w folderze danych\r\n%1\r\n%2")
        .arg(Shown(dataFolder), caller == RecoveryCaller::Start
                                    ? QStringLiteral("Program zostanie teraz zamknięty. Uruchom go ponownie po "
                                                     "zakończeniu odtwarzania.")
                                    : QStringLiteral("Ponów odtwarzanie po jego zakończeniu."));
}

namespace {

QString Text(Recovery r, const QString& created)
{
    const QString head = QStringLiteral("Poprzednie odtwarzanie danych z kopii zapasowej z %1\r\n"
                                        "zostało przerwane w trakcie podmiany plików.\r\n")
                             .arg(created);
    return r == Recovery::Finished
               ? head + QStringLiteral("Zostało teraz dokończone: wszystkie pliki pochodzą z kopii zapasowej.")
               : head + QStringLiteral("Zostało teraz wycofane: wszystkie pliki są takie jak przed odtwarzaniem.");
}

void Report(const RecoveryProgress& progress, const QString& what, const Journal::Item& i, int done, int total)
{
    if (progress)
        progress(what + QFileInfo(i.target).fileName(), done, total);
}

// Puts back what a journal's replacement changed, as far as it came: a new
// file in place goes, its kept old file returns. The data file is never
// touched: its turn had not come. Each step may be stopped and taken again.
void UndoItems(const QList<Journal::Item>& items, const RecoveryProgress& progress)
{
    int done = 0;
    for (const Journal::Item& i : items) {
        Report(progress, QStringLiteral("Wycofywanie przerwanego odtwarzania danych:\n"), i, done++, int(items.size()));
        const bool installed = !i.data && !Exists(i.fresh);
        if (!installed) {
            // The new file first: once it is gone, putting the kept one back
            // again changes nothing.
            RemoveDataCopy(i.fresh);
            Remove(i.old);
        } else if (!i.old.isEmpty()) {
            if (Exists(i.old) && !Rename(i.old, i.target))
                throw BackUpError(CannotWrite(i.target, errno));
        } else {
            RemoveOrThrow(i.target);
        }
    }
}

// Puts in place what was not yet; the data file last.
void FinishItems(const QList<Journal::Item>& items, const RecoveryProgress& progress)
{
    int done = 0;
    const auto report = [&](const Journal::Item& i) {
        Report(progress, QStringLiteral("Dokańczanie przerwanego odtwarzania danych:\n"), i, done++,
               int(items.size()));
    };
    for (const Journal::Item& i : items) {
        if (i.data)
            continue;
        report(i);
        if (Exists(i.fresh) && !Rename(i.fresh, i.target))
            throw BackUpError(CannotWrite(i.target, errno));
    }
    for (const Journal::Item& i : items) {
        if (!i.data)
            continue;
        report(i);
        if (Exists(i.fresh)) {
            if (Exists(i.target))
                ReplaceDataFile(i.target, i.fresh);
            else if (!Rename(i.fresh, i.target))
                throw BackUpError(CannotWrite(i.target, errno));
        }
        RemoveDataCopy(i.fresh);
    }
    for (const Journal::Item& i : items)
        Remove(i.old);
}

void SyncFolders(const QList<Journal::Item>& items)
{
    QSet<QString> folders;
    for (const Journal::Item& i : items)
        folders.insert(QFileInfo(i.target).absolutePath());
    for (const QString& f : folders)
        SyncFolder(f);
}

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

enum class Written { Yes, Taken, No };

// Writes `bytes` under `path` whole or not at all: into a temporary file
// beside it, locked before anything can read it, flushed, then renamed over
// it, or with `onlyWhereNone` put there only while no file has the name
// (Taken when one has; never over it). The lock goes with the file into
// `*lock`; the one held before is released only once the new file is in
// place. On No, errno tells why.
Written WriteWhole(const QString& path, const QByteArray& bytes, int* lock, bool onlyWhereNone = false)
{
    QByteArray temp = Native(QFileInfo(path).dir().filePath(QStringLiteral(".qwil-tmp-XXXXXX")));
    FileStep();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Written::No;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    bool taken = false;
    FileStep();
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        at += n;
    }
    if (ok) {
        FileStep();
        ok = ::fsync(fd) == 0;
    }
    if (ok && !onlyWhereNone) {
        FileStep();
        ok = ::rename(temp.constData(), Native(path).constData()) == 0;
    } else if (ok) {
        FileStep();
        int rc = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, Native(path).constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
            // A file system without that rename: a second name, which is
            // never given over another file, then the first name goes.
            rc = ::link(temp.constData(), Native(path).constData());
            if (rc == 0) {
                FileStep();
                ::unlink(temp.constData());
            }
        }
        ok = rc == 0;
        taken = !ok && errno == EEXIST;
    }
    if (!ok) {
        const int error = errno;
        ::unlink(temp.constData());
        ::close(fd);
        errno = error;
        return taken ? Written::Taken : Written::No;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    if (*lock >= 0)
        ::close(*lock);
    *lock = fd;
    return Written::Yes;
}

// The outcome of a recovery kept until the user has seen it.
struct Told
{
    QString created;
    Recovery outcome = Recovery::None;
};

QString ToldPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(RestoreJournalName() + QStringLiteral("-komunikat"));
}

// What waits to be told; empty when nothing, or the file is not one the
// program wrote. Read like a journal: never through a link, never waiting.
QList<Told> ReadTold(const QString& dataFolder)
{
    const QByteArray path = Native(ToldPath(dataFolder));
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kJournalLimit)
        return {};
    Descriptor fd{::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    QFile file;
    if (fd.fd < 0 || !file.open(fd.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kJournalLimit + 1));
    QList<Told> told;
    for (const QJsonValue& v : doc.array()) {
        const QString outcome = v.toObject().value(QStringLiteral("outcome")).toString();
        const Recovery r = outcome == QLatin1String("finished") ? Recovery::Finished
                           : outcome == QLatin1String("undone") ? Recovery::Undone
                                                                : Recovery::None;
        if (r == Recovery::None)
            return {};
        told << Told{v.toObject().value(QStringLiteral("created")).toString(), r};
    }
    return told;
}

bool WriteTold(const QString& dataFolder, const QList<Told>& told)
{
    QJsonArray list;
    for (const Told& t : told)
        list.append(QJsonObject{{QStringLiteral("created"), t.created},
                                {QStringLiteral("outcome"), t.outcome == Recovery::Finished ? QStringLiteral("finished")
                                                                                            : QStringLiteral("undone")}});
    Descriptor lock;
    return WriteWhole(ToldPath(dataFolder), QJsonDocument(list).toJson(), &lock.fd) == Written::Yes;
}

// The recoveries not yet told, with their text; None when there are none.
Recovery Tell(const QList<Told>& told, QString* message)
{
    if (told.isEmpty())
        return Recovery::None;
    if (message) {
        QStringList texts;
        for (const Told& t : told)
            texts << Text(t.outcome, t.created);
        *message = texts.join(QStringLiteral("\r\n\r\n"));
    }
    return told.last().outcome;
}

// What earlier recoveries left to be told; a file under that name that is
// not one the program wrote tells nothing and goes.
Recovery PendingTold(const QString& dataFolder, QString* message)
{
    const QList<Told> told = ReadTold(dataFolder);
    if (told.isEmpty())
        Remove(ToldPath(dataFolder));
    return Tell(told, message);
}

} // namespace

struct RestoreCommit::Entry
{
    QString target;
    bool data = false;
    std::unique_ptr<TempBeside> fresh;
    std::unique_ptr<TempBeside> copy;   // the old file copied where it cannot be linked
    QString old;
    int oldLock = -1;

    ~Entry()
    {
        if (oldLock >= 0)
            ::close(oldLock);
    }
    Journal::Item item() const { return {target, fresh->path(), old, data}; }
};

RestoreCommit::RestoreCommit(const QString& dataFolder, const QString& progFolder, const QString& created)
    : m_dataFolder(dataFolder), m_progFolder(progFolder), m_created(created)
{
}

RestoreCommit::~RestoreCommit()
{
    // Without a journal nothing was replaced: the copies go. With one, they
    // are the journal's, for the next start to finish or undo with.
    if (!m_journaled)
        for (const auto& e : m_entries) {
            RemoveDataCopy(e->fresh->path());
            Remove(e->old);
        }
    if (m_journal >= 0)
        ::close(m_journal);
}

void RestoreCommit::Add(const QString& staged, const QString& target, bool dataFile)
{
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->data = dataFile;
    e->fresh = std::make_unique<TempBeside>(target, TempKind::Restore);
    CopyInto(staged, *e->fresh, target);
    // The old file stays reachable under a second name until the whole
    // replacement is done: a link where the file system has them.
    if (!dataFile && Exists(target)) {
        const QString folder = QFileInfo(target).absolutePath();
        for (int attempt = 0; attempt < 100 && e->old.isEmpty(); ++attempt) {
            static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            QString name = QStringLiteral(".qwil-odtw-");
            for (int k = 0; k < 6; ++k)
                name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
            const QString path = QDir(folder).filePath(name);
            FileStep();
            if (::link(Native(target).constData(), Native(path).constData()) == 0) {
                e->old = path;
                // Locked like every other file of a running restore.
                e->oldLock = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
                if (e->oldLock >= 0)
                    ::flock(e->oldLock, LOCK_EX | LOCK_NB);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (e->old.isEmpty()) {
            e->copy = std::make_unique<TempBeside>(target, TempKind::Restore);
            CopyInto(target, *e->copy, target);
            if (!e->copy->keep())
                throw BackUpError(CannotWrite(target));
            e->old = e->copy->path();
        }
    }
    // Kept only once everything about the file is ready: until then a
    // failure removes the new copy with its object.
    if (!e->fresh->keep()) {
        if (!e->copy)
            Remove(e->old);
        throw BackUpError(CannotWrite(target));
    }
    m_entries.push_back(std::move(e));
}

void RestoreCommit::WriteJournal(bool dataTurn)
{
    Journal j;
    j.created = m_created;
    j.dataTurn = dataTurn;
    for (const auto& e : m_entries)
        j.items << e->item();
    const QString path = QDir(m_dataFolder).filePath(RestoreJournalName());
    if (m_journaled) {
        if (WriteWhole(path, Encode(j), &m_journal) != Written::Yes)
            throw BackUpError(CannotWrite(path, errno));
        return;
    }
    for (int attempt = 0;; ++attempt) {
        // A journal left by a stopped run that nobody has recovered yet would
        // be lost under this one: it is dealt with first. One a running
        // restore holds refuses this one.
        RecoverInterruptedRestore(m_dataFolder, m_progFolder, nullptr, {}, RecoveryCaller::Restore);
        // The new and kept files are on the disk before the journal names them.
        SyncFolders(j.items);
        if (m_step)
            m_step("journal");
        switch (WriteWhole(path, Encode(j), &m_journal, true)) {
        case Written::Yes:
            m_journaled = true;
            return;
        case Written::Taken:
            // Another restore began in the meantime: looked at again.
            if (attempt < 3)
                continue;
            throw RestoreRunningError(RestoreRunningText(m_dataFolder, RecoveryCaller::Restore));
        case Written::No:
            throw BackUpError(CannotWrite(path, errno));
        }
    }
}

void RestoreCommit::RemoveJournal()
{
    Remove(QDir(m_dataFolder).filePath(RestoreJournalName()));
    SyncFolder(m_dataFolder);
    ::close(m_journal);
    m_journal = -1;
    m_journaled = false;
}

void RestoreCommit::Undo()
{
    QList<Journal::Item> items;
    for (const auto& e : m_entries)
        items << e->item();
    UndoItems(items, {});
    SyncFolders(items);
    RemoveJournal();
    m_entries.clear();
}

namespace {

// What a failed restore that could not be put back leaves, and what to do.
QString PendingText(const QString& created, const BackUpError& failure, const BackUpError& back, bool finishes)
{
    const bool held = dynamic_cast<const DataFileHeldError*>(&failure) != nullptr;
    const QString cause = held ? QStringLiteral("Plik danych jest otwarty w innym programie (także na innym stanowisku).")
                               : failure.message();
    if (finishes)
        return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie zostało dokończone:\r\n%2\r\n"
                              "Nie udało się też go wycofać:\r\n%3\r\n\r\n"
                              "Ustawienia i pozostałe pliki pochodzą już z kopii zapasowej, a plik danych jest jeszcze "
                              "sprzed odtwarzania. Odtwarzanie zostanie dokończone przy następnym uruchomieniu programu; "
                              "do tego czasu dane pozostaną zamknięte.\r\n%4")
            .arg(created, cause, back.message(),
                 held ? QStringLiteral("Zamknij tamten program, a potem uruchom ten program ponownie.")
                      : QStringLiteral("Uruchom program ponownie."));
    return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 nie powiodło się:\r\n%2\r\n"
                          "Nie udało się też przywrócić wszystkich plików sprzed odtwarzania:\r\n%3\r\n\r\n"
                          "Plik danych jest nadal sprzed odtwarzania; pozostałe pliki zostaną przywrócone przy "
                          "następnym uruchomieniu programu, a do tego czasu dane pozostaną zamknięte.\r\n"
                          "Uruchom program ponownie.")
        .arg(created, cause, back.message());
}

} // namespace

void RestoreCommit::Run(const std::function<void(const char*)>& step)
{
    const auto at = [&step](const char* name) {
        if (step)
            step(name);
    };
    m_step = step;
    WriteJournal(false);
    QList<Journal::Item> items;
    for (const auto& e : m_entries)
        items << e->item();
    bool dataTurn = false;
    try {
        for (const auto& e : m_entries) {
            if (e->data)
                continue;
            at("install");
            if (!Rename(e->fresh->path(), e->target))
                throw BackUpError(CannotWrite(e->target));
        }
        SyncFolders(items);
        at("data-turn");
        // From here on a stopped run is finished, not undone: the data file
        // may already be the archive's.
        WriteJournal(true);
        dataTurn = true;
        at("data");
        for (const auto& e : m_entries) {
            if (!e->data)
                continue;
            if (Exists(e->target))
                ReplaceDataFile(e->target, e->fresh->path());
            else if (!Rename(e->fresh->path(), e->target))
                throw BackUpError(CannotWrite(e->target));
        }
    } catch (const BackUpError& failure) {
        // The data file's replacement is one engine transaction: whatever
        // failed, the data file is the old one. The journal says so before
        // anything is put back, so that a stop on the way back is undone
        // again, never finished. Where it cannot be said, nothing is put
        // back: the next start finishes the restore instead, and the user
        // must not work on the data before it has.
        if (dataTurn) {
            try {
                at("data-turn-back");
                WriteJournal(false);
            } catch (const BackUpError& back) {
                throw RestorePendingError(PendingText(m_created, failure, back, true));
            }
        }
        try {
            Undo();
        } catch (const BackUpError& back) {
            throw RestorePendingError(PendingText(m_created, failure, back, false));
        }
        throw;
    }
    at("cleanup");
    for (const auto& e : m_entries) {
        if (e->data)
            RemoveDataCopy(e->fresh->path());
        Remove(e->old);
    }
    SyncFolders(items);
    RemoveJournal();
    m_entries.clear();
}

Recovery RecoverInterruptedRestore(const QString& dataFolder, const QString& progFolder, QString* message,
                                   const RecoveryProgress& progress, RecoveryCaller caller)
{
    const QString path = QDir(dataFolder).filePath(RestoreJournalName());
    const QString legacyMark = QDir(dataFolder).filePath(LegacyDataTurnName());
    const auto refuse = [&](const QString& why) { return RecoveryError(UntrustedText(path, why, caller)); };
    Descriptor lock;
    for (int attempt = 0;; ++attempt) {
        struct stat st;
        if (::lstat(Native(path).constData(), &st) != 0) {
            if (errno != ENOENT)
                throw refuse(QStringLiteral("nie daje się go odczytać"));
            // An older version's mark, left behind its journal, decides nothing.
            Remove(legacyMark);
            return PendingTold(dataFolder, message);
        }
        // Opened without blocking: a pipe or a device under the journal's
        // name must not stop the program.
        if (!S_ISREG(st.st_mode))
            throw refuse(QStringLiteral("nie jest zwykłym plikiem"));
        Descriptor opened{::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
        if (opened.fd < 0) {
            if (errno == ENOENT)
                continue;
            throw refuse(errno == ELOOP ? QStringLiteral("nie jest zwykłym plikiem")
                                        : QStringLiteral("nie daje się go odczytać"));
        }
        struct stat held;
        if (::fstat(opened.fd, &held) != 0 || !S_ISREG(held.st_mode))
            throw refuse(QStringLiteral("nie jest zwykłym plikiem"));
        if (held.st_size > kJournalLimit)
            throw refuse(QStringLiteral("jest za duży"));
        if (::flock(opened.fd, LOCK_EX | LOCK_NB) != 0) {
            // A running restore holds it for good; another program's look
            // only for a moment.
            if (attempt >= 20)
                throw RestoreRunningError(RestoreRunningText(dataFolder, caller));
            QThread::msleep(50);
            continue;
        }
        // Replaced or removed while this waited for its lock: read anew.
        struct stat now;
        if (::lstat(Native(path).constData(), &now) != 0 || now.st_ino != held.st_ino || now.st_dev != held.st_dev) {
            if (attempt >= 20)
                throw RestoreRunningError(RestoreRunningText(dataFolder, caller));
            continue;
        }
        std::swap(lock.fd, opened.fd);
        break;
    }
    QFile file;
    QByteArray text;
    if (file.open(lock.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = file.read(kJournalLimit + 1);
    Journal j;
    if (!Decode(text, &j)) {
        // Only an older version wrote its journal in place, whole before the
        // first file was replaced: one that cannot be read means none was.
        Remove(path);
        Remove(legacyMark);
        SyncFolder(dataFolder);
        return PendingTold(dataFolder, message);
    }
    QString why = Untrusted(j, dataFolder, progFolder);
    if (!why.isEmpty()) {
        const QString other = OtherSetUpFolder(j, dataFolder, progFolder);
        if (!other.isEmpty())
            throw RecoveryError(OtherSetUpText(path, other, j.created, caller));
        throw refuse(why);
    }
    why = NotPlainFiles(j);
    if (!why.isEmpty())
        throw refuse(why);
    const bool finish = j.dataTurn || (j.legacy && Exists(legacyMark));
    try {
        if (finish)
            FinishItems(j.items, progress);
        else
            UndoItems(j.items, progress);
    } catch (const DataFileHeldError&) {
        throw RecoveryError(HeldText(j.created, caller));
    } catch (const BackUpError& e) {
        throw RecoveryError(FailedText(j.created, finish, e.message(), caller));
    }
    SyncFolders(j.items);
    // What the user is to be told is kept before the journal goes: a stop
    // from here on still has it told at the next start. Where it cannot be
    // kept, it is at least told now.
    const Recovery r = finish ? Recovery::Finished : Recovery::Undone;
    QList<Told> told = ReadTold(dataFolder);
    told << Told{j.created, r};
    WriteTold(dataFolder, told);
    // The journal first: without it nothing is decided any more.
    Remove(path);
    SyncFolder(dataFolder);
    Remove(legacyMark);
    Tell(told, message);
    return r;
}

void RecoveryMessageShown(const QString& dataFolder)
{
    Remove(ToldPath(dataFolder));
}

} // namespace backup

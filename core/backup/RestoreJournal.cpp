#include "core/backup/RestoreJournal.h"

#include "core/backup/BackUpArchive.h"
#include "core/backup/StagingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace backup {

// The data file's content replaced by `source`'s in one engine transaction.
void ReplaceDataFile(const QString& target, const QString& source);

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

bool Exists(const QString& path) { return ::access(Native(path).constData(), F_OK) == 0; }

bool Rename(const QString& from, const QString& to)
{
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

void Remove(const QString& path) { ::unlink(Native(path).constData()); }

// A data file read by the engine leaves its companions beside it.
void RemoveDataCopy(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        Remove(path + QLatin1String(suffix));
}

QString CannotWrite(const QString& target)
{
    return QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(target));
}

// `from`'s bytes into a temporary file; BackUpError naming `target`.
void CopyInto(const QString& from, TempBeside& temp, const QString& target)
{
    QFile in(from);
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !out.open(temp.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw BackUpError(CannotWrite(target));
    try {
        CopyBytes(in, out, in.size(), CannotWrite(target));
    } catch (const BackUpError&) {
        throw BackUpError(CannotWrite(target));
    }
    if (!out.flush())
        throw BackUpError(CannotWrite(target));
}

// Writes `bytes` to a new file and flushes it; false when it could not.
bool WriteNew(const QString& path, const QByteArray& bytes, int* keepLocked)
{
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = keepLocked == nullptr || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        at += n;
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok || !keepLocked) {
        ::close(fd);
        if (!ok)
            Remove(path);
    } else {
        *keepLocked = fd;
    }
    return ok;
}

struct Journal
{
    QString created;
    struct Item
    {
        QString target, fresh, old;
        bool data = false;
    };
    QList<Item> items;
};

QString Text(Recovery r, const QString& created)
{
    const QString head = QStringLiteral("Poprzednie odtwarzanie danych z kopii zapasowej z %1\r\n"
                                        "zostało przerwane w trakcie podmiany plików.\r\n")
                             .arg(created);
    return r == Recovery::Finished
               ? head + QStringLiteral("Zostało teraz dokończone: wszystkie pliki pochodzą z kopii zapasowej.")
               : head + QStringLiteral("Zostało teraz wycofane: wszystkie pliki są takie jak przed odtwarzaniem.");
}

// Puts back what a journal's replacement changed, as far as it came: a new
// file in place goes, its kept old file returns. The data file is untouched
// before its turn.
void UndoItems(const QList<Journal::Item>& items)
{
    for (const Journal::Item& i : items) {
        const bool installed = !Exists(i.fresh);
        if (i.data || !installed) {
            RemoveDataCopy(i.fresh);
            if (!i.old.isEmpty())
                Remove(i.old);
        } else if (!i.old.isEmpty() && Exists(i.old)) {
            Rename(i.old, i.target);
        } else if (i.old.isEmpty()) {
            Remove(i.target);
        }
    }
}

// Puts in place what was not yet; the data file last.
void FinishItems(const QList<Journal::Item>& items)
{
    for (const Journal::Item& i : items)
        if (!i.data && Exists(i.fresh) && !Rename(i.fresh, i.target))
            throw BackUpError(CannotWrite(i.target));
    for (const Journal::Item& i : items) {
        if (!i.data || !Exists(i.fresh))
            continue;
        if (Exists(i.target)) {
            ReplaceDataFile(i.target, i.fresh);
            RemoveDataCopy(i.fresh);
        } else if (!Rename(i.fresh, i.target)) {
            throw BackUpError(CannotWrite(i.target));
        }
    }
    for (const Journal::Item& i : items)
        if (!i.old.isEmpty())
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

} // namespace

struct RestoreCommit::Entry
{
    QString target;
    bool data = false;
    std::unique_ptr<TempBeside> fresh;
    std::unique_ptr<TempBeside> copy;   // the old file copied where it cannot be linked
    QString old;
    int oldLock = -1;
    bool installed = false;

    ~Entry()
    {
        if (oldLock >= 0)
            ::close(oldLock);
    }
    Journal::Item item() const { return {target, fresh->path(), old, data}; }
};

RestoreCommit::RestoreCommit(const QString& dataFolder, const QString& created)
    : m_dataFolder(dataFolder), m_created(created)
{
}

RestoreCommit::~RestoreCommit()
{
    // Without a journal nothing was replaced: the copies go. With one, they
    // are the journal's, for the next start to finish or undo with.
    if (!m_journaled)
        for (const auto& e : m_entries) {
            RemoveDataCopy(e->fresh->path());
            if (!e->old.isEmpty())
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
        if (!e->old.isEmpty() && !e->copy)
            Remove(e->old);
        throw BackUpError(CannotWrite(target));
    }
    m_entries.push_back(std::move(e));
}

void RestoreCommit::WriteJournal()
{
    QJsonArray items;
    for (const auto& e : m_entries) {
        const Journal::Item i = e->item();
        items.append(QJsonObject{{QStringLiteral("target"), i.target},
                                 {QStringLiteral("fresh"), i.fresh},
                                 {QStringLiteral("old"), i.old},
                                 {QStringLiteral("data"), i.data}});
    }
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("created"), m_created},
                                                      {QStringLiteral("files"), items}})
                                .toJson();
    const QString path = QDir(m_dataFolder).filePath(RestoreJournalName());
    // A journal left by a killed run that nobody has recovered yet would
    // be lost under this one: it is dealt with first.
    RecoverInterruptedRestore(m_dataFolder);
    Remove(QDir(m_dataFolder).filePath(RestoreDataTurnName()));
    for (const auto& e : m_entries)
        SyncFolder(QFileInfo(e->target).absolutePath());
    if (!WriteNew(path, text, &m_journal))
        throw BackUpError(CannotWrite(path));
    m_journaled = true;
    SyncFolder(m_dataFolder);
}

void RestoreCommit::RemoveJournal()
{
    Remove(QDir(m_dataFolder).filePath(RestoreDataTurnName()));
    Remove(QDir(m_dataFolder).filePath(RestoreJournalName()));
    SyncFolder(m_dataFolder);
    ::close(m_journal);
    m_journal = -1;
}

void RestoreCommit::Undo()
{
    QList<Journal::Item> items;
    for (const auto& e : m_entries)
        items << e->item();
    UndoItems(items);
    SyncFolders(items);
    RemoveJournal();
    m_journaled = false;
    m_entries.clear();
}

void RestoreCommit::Run(const std::function<void(const char*)>& step)
{
    const auto at = [&step](const char* name) {
        if (step)
            step(name);
    };
    WriteJournal();
    QList<Journal::Item> items;
    try {
        for (const auto& e : m_entries) {
            if (e->data)
                continue;
            at("install");
            if (!Rename(e->fresh->path(), e->target))
                throw BackUpError(CannotWrite(e->target));
            e->installed = true;
        }
        for (const auto& e : m_entries)
            items << e->item();
        SyncFolders(items);
        at("data-turn");
        // From here on a killed run is finished, not undone: the data
        // file may already be the archive's.
        if (!WriteNew(QDir(m_dataFolder).filePath(RestoreDataTurnName()), QByteArray(), nullptr))
            throw BackUpError(CannotWrite(QDir(m_dataFolder).filePath(RestoreDataTurnName())));
        SyncFolder(m_dataFolder);
        at("data");
    } catch (const BackUpError&) {
        Undo();
        throw;
    }
    try {
        for (const auto& e : m_entries) {
            if (!e->data)
                continue;
            if (Exists(e->target)) {
                ReplaceDataFile(e->target, e->fresh->path());
                RemoveDataCopy(e->fresh->path());
            } else if (!Rename(e->fresh->path(), e->target)) {
                throw BackUpError(CannotWrite(e->target));
            }
        }
    } catch (const BackUpError&) {
        // The engine's transaction left the data file as it was.
        Undo();
        throw;
    }
    at("cleanup");
    for (const auto& e : m_entries)
        if (!e->old.isEmpty())
            Remove(e->old);
    SyncFolders(items);
    RemoveJournal();
    m_journaled = false;
    m_entries.clear();
}

Recovery RecoverInterruptedRestore(const QString& dataFolder, QString* message)
{
    const QString path = QDir(dataFolder).filePath(RestoreJournalName());
    const QString turn = QDir(dataFolder).filePath(RestoreDataTurnName());
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Recovery::None;
    // A restore running in another program holds its journal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Recovery::None;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    QFile file;
    QByteArray text;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    Journal j;
    j.created = root.value(QStringLiteral("created")).toString();
    for (const QJsonValue& v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        j.items << Journal::Item{o.value(QStringLiteral("target")).toString(), o.value(QStringLiteral("fresh")).toString(),
                                 o.value(QStringLiteral("old")).toString(), o.value(QStringLiteral("data")).toBool()};
    }
    for (const Journal::Item& i : j.items)
        if (i.target.isEmpty() || i.fresh.isEmpty()) {
            j.items.clear();
            break;
        }
    // A journal is whole before the first file is replaced: one that cannot
    // be read means nothing was.
    if (j.items.isEmpty()) {
        Remove(turn);
        Remove(path);
        SyncFolder(dataFolder);
        return Recovery::None;
    }
    const bool finish = Exists(turn);
    if (finish)
        FinishItems(j.items);
    else
        UndoItems(j.items);
    SyncFolders(j.items);
    Remove(turn);
    Remove(path);
    SyncFolder(dataFolder);
    const Recovery r = finish ? Recovery::Finished : Recovery::Undone;
    if (message)
        *message = Text(r, j.created);
    return r;
}

} // namespace backup

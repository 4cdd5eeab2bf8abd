/*
 * Keeps recovery outcomes as a JSON array in a file in the data folder and turns them into the
 * texts the user reads. ReadTold validates the whole file, and Pending deletes a file judged not
 * the program's own. KeepTold and DropTold read the list, change it and write it back whole. Tell
 * composes the message and records, per data folder in process memory, which keys it showed. Shown
 * later drops exactly those keys, so an outcome kept after Tell is not lost, and nothing is
 * dropped unless Tell came first.
 */
#include "core/backup/RecoveryMessages.h"

#include "platform/files/FileHelpers.h"
#include "platform/files/RestoreJournal.h"
#include "platform/files/WorkFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace backup {

namespace {

// Far above what the program keeps: recoveries are told at the next start.
constexpr qint64 kToldLimit = 64 * 1024;
// At most this many outcomes are kept: KeepTold drops the oldest beyond it, and a file listing
// more is taken as not the program's.
constexpr int kToldMost = 16;

// None: no file. Read: a valid, non-empty list. NotOurs: present but not in the program's format,
// so Pending removes it. Unreadable: present but not readable now, so it must be left as it is.
enum class Kept { None, Read, NotOurs, Unreadable };

// What the file holds, and whether it is one the program wrote. One that
// cannot be read now may be: it is neither read nor written over.
QList<Told> ReadTold(const db::OpenFolder& data, Kept* kept)
{
    QString foreign;
    int unreadable = 0;
    const db::Descriptor fd{data.openPlainFile(db::RecoveryMessageName(), kToldLimit, &foreign, &unreadable)};
    *kept = unreadable != 0 ? Kept::Unreadable : foreign.isEmpty() ? Kept::None : Kept::NotOurs;
    if (fd.fd < 0)
        return {};
    QByteArray bytes;
    if (!db::ReadWhole(fd.fd, kToldLimit, &bytes)) {
        *kept = Kept::Unreadable;
        return {};
    }
    *kept = Kept::NotOurs;
    if (bytes.size() > kToldLimit)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() > kToldMost)
        return {};
    // Matches JournalKey's output: a SHA-256 hash is 32 bytes, hex-encoded as 64 lowercase digits.
    static const QRegularExpression key(QStringLiteral("^[0-9a-f]{64}$"));
    QList<Told> told;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString outcome = o.value(QStringLiteral("outcome")).toString();
        Told t{o.value(QStringLiteral("key")).toString(), o.value(QStringLiteral("created")).toString(),
               outcome == QLatin1String("finished") ? Recovery::Finished
               : outcome == QLatin1String("undone") ? Recovery::Undone
                                                    : Recovery::None,
               o.value(QStringLiteral("otherSetUp")).toBool(), o.value(QStringLiteral("byRun")).toBool()};
        // One bad entry rejects the whole file; an outcome other than finished or undone maps to
        // None and fails here.
        if (t.outcome == Recovery::None || !key.match(t.key).hasMatch() || !db::IsArchiveDateText(t.created))
            return {};
        told << t;
    }
    if (!told.isEmpty())
        *kept = Kept::Read;
    return told;
}

// What this process has told of each data folder (by its real path) and
// not yet heard was seen.
QMap<QString, QStringList>& ToldKeys()
{
    // Process-wide and keyed by the folder's real path, so two OpenFolder objects for one folder
    // share an entry.
    static QMap<QString, QStringList> keys;
    return keys;
}

QList<Told> Pending(const db::OpenFolder& data, Kept* kept)
{
    const QList<Told> told = ReadTold(data, kept);
    if (*kept == Kept::NotOurs)
        data.remove(db::RecoveryMessageName());
    return told;
}

bool Write(const db::OpenFolder& data, const QList<Told>& all)
{
    QJsonArray list;
    for (const Told& t : all)
        list.append(QJsonObject{{QStringLiteral("key"), t.key},
                                {QStringLiteral("created"), t.created},
                                {QStringLiteral("outcome"), t.outcome == Recovery::Finished ? QStringLiteral("finished")
                                                                                            : QStringLiteral("undone")},
                                {QStringLiteral("otherSetUp"), t.otherSetUp},
                                {QStringLiteral("byRun"), t.byRun}});
    return data.writeWhole(db::RecoveryMessageName(), QJsonDocument(list).toJson()) == db::OpenFolder::Written::Yes;
}

} // namespace

QString JournalKey(const QByteArray& journal)
{
    return QString::fromLatin1(QCryptographicHash::hash(journal, QCryptographicHash::Sha256).toHex());
}

QString OutcomeText(const Told& t)
{
    const bool finished = t.outcome == Recovery::Finished;
    // Another installation's restore is told first, whatever byRun says; byRun then gets the short
    // success text; otherwise the restore was interrupted, and finished says which way it ended.
    if (t.otherSetUp)
        return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1, przerwane w innej instalacji programu QWIL,\r\n"
                              "zostało teraz %2 w folderze danych: %3 Pliki tamtej instalacji nie zostały zmienione.")
            .arg(t.created, finished ? QStringLiteral("dokończone") : QStringLiteral("wycofane"),
                 finished ? QStringLiteral("wszystkie jego pliki pochodzą z kopii zapasowej.")
                          : QStringLiteral("wszystkie jego pliki są takie jak przed odtwarzaniem."));
    if (t.byRun)
        return QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało wykonane: wszystkie pliki pochodzą "
                              "z kopii zapasowej.")
            .arg(t.created);
    const QString head = QStringLiteral("Poprzednie odtwarzanie danych z kopii zapasowej z %1\r\n"
                                        "zostało przerwane w trakcie podmiany plików.\r\n")
                             .arg(t.created);
    return finished ? head + QStringLiteral("Zostało teraz dokończone: wszystkie pliki pochodzą z kopii zapasowej.")
                    : head + QStringLiteral("Zostało teraz wycofane: wszystkie pliki są takie jak przed odtwarzaniem.");
}

QList<Told> PendingTold(const db::OpenFolder& data)
{
    Kept kept = Kept::None;
    return Pending(data, &kept);
}

bool KeepTold(const db::OpenFolder& data, const Told& told)
{
    Kept kept = Kept::None;
    QList<Told> all = Pending(data, &kept);
    // Written over, what it keeps would be lost untold.
    if (kept == Kept::Unreadable)
        return false;
    const auto same = std::find_if(all.begin(), all.end(), [&](const Told& t) { return t.key == told.key; });
    // With the same key already kept, the old entry stays unless it is a run's own (byRun) and the
    // new one is a recovery's, which replaces it. For example, kept byRun true and new byRun false
    // means replaced; both false returns true with nothing written.
    if (same != all.end() && !(same->byRun && !told.byRun))
        return true;
    if (same != all.end())
        *same = told;
    else
        all << told;
    // Oldest first: with 16 kept and one appended, the front entry goes.
    while (all.size() > kToldMost)
        all.removeFirst();
    return Write(data, all);
}

void DropTold(const db::OpenFolder& data, const QString& key) { DropTold(data, QStringList{key}); }

void DropTold(const db::OpenFolder& data, const QStringList& keys)
{
    Kept kept = Kept::None;
    QList<Told> all = Pending(data, &kept);
    const qsizetype before = all.size();
    all.removeIf([&](const Told& t) { return keys.contains(t.key); });
    // Nothing matched, so there is no write; an unreadable file yields an empty list and is left
    // untouched.
    if (all.size() == before)
        return;
    // An empty list removes the file rather than writing [], which ReadTold would treat as not the
    // program's anyway.
    if (all.isEmpty())
        data.remove(db::RecoveryMessageName());
    else
        Write(data, all);
}

void Shown(const db::OpenFolder& data)
{
    // take also removes the entry, so a second Shown without a new Tell drops nothing.
    const QStringList keys = ToldKeys().take(data.realPath());
    if (!keys.isEmpty())
        DropTold(data, keys);
}

Recovery Tell(const db::OpenFolder& data, const QList<Told>& told, QString* message)
{
    if (told.isEmpty()) {
        // Nothing told: earlier keys are forgotten so that a later Shown drops none.
        ToldKeys().remove(data.realPath());
        return Recovery::None;
    }
    QStringList texts, keys;
    for (const Told& t : told) {
        texts << OutcomeText(t);
        keys << t.key;
    }
    if (message)
        *message = texts.join(QStringLiteral("\r\n\r\n"));
    ToldKeys().insert(data.realPath(), keys);
    // The outcome of the list's last entry.
    return told.last().outcome;
}

} // namespace backup

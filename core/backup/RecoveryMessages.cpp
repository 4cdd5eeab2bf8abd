#include "core/backup/RecoveryMessages.h"

#include "platform/db/FileHelpers.h"
#include "platform/db/RestoreJournal.h"
#include "platform/db/WorkFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace backup {

namespace {

// Far above what the program keeps: recoveries are told at the next start.
constexpr qint64 kToldLimit = 64 * 1024;
constexpr int kToldMost = 16;

// What the file holds; nullopt-like `ok` false when it is not one the program wrote.
QList<Told> ReadTold(const db::OpenFolder& data, bool* ok)
{
    QString why;
    const db::Descriptor fd{data.openPlainFile(db::RecoveryMessageName(), kToldLimit, &why)};
    *ok = fd.fd < 0 && why.isEmpty();   // none there
    QByteArray bytes;
    if (fd.fd < 0 || !db::ReadWhole(fd.fd, kToldLimit, &bytes) || bytes.size() > kToldLimit)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() > kToldMost)
        return {};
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
        if (t.outcome == Recovery::None || !key.match(t.key).hasMatch() || !db::IsArchiveDateText(t.created))
            return {};
        told << t;
    }
    *ok = !told.isEmpty();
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
    bool ok = true;
    const QList<Told> told = ReadTold(data, &ok);
    if (!ok)
        data.remove(db::RecoveryMessageName());
    return told;
}

bool KeepTold(const db::OpenFolder& data, const Told& told)
{
    QList<Told> all = PendingTold(data);
    const auto same = std::find_if(all.begin(), all.end(), [&](const Told& t) { return t.key == told.key; });
    if (same != all.end() && !(same->byRun && !told.byRun))
        return true;
    if (same != all.end())
        *same = told;
    else
        all << told;
    while (all.size() > kToldMost)
        all.removeFirst();
    return Write(data, all);
}

void DropTold(const db::OpenFolder& data, const QString& key)
{
    QList<Told> all = PendingTold(data);
    const qsizetype before = all.size();
    all.removeIf([&](const Told& t) { return t.key == key; });
    if (all.size() == before)
        return;
    if (all.isEmpty())
        data.remove(db::RecoveryMessageName());
    else
        Write(data, all);
}

Recovery Tell(const QList<Told>& told, QString* message)
{
    if (told.isEmpty())
        return Recovery::None;
    if (message) {
        QStringList texts;
        for (const Told& t : told)
            texts << OutcomeText(t);
        *message = texts.join(QStringLiteral("\r\n\r\n"));
    }
    return told.last().outcome;
}

} // namespace backup

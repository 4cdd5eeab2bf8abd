/*
 * Writes and reads back the journal of a restore, judges how far a journal found in a data folder
 * may be acted on, and builds every text the user is told about one. EncodeRestoreJournal writes
 * the version 2 format. JudgeRestoreJournal parses bytes into a verdict, placing each item in the
 * data or program folder, and RestoreFilesRefusal then checks on disk the files an Own journal
 * names. RestoreInTheWay runs the whole path in order: open the folder, look, take the lock, open
 * and read the journal, judge it, check its files. It answers with an empty string or the matching
 * message.
 */
#include "platform/files/RestoreJournal.h"

#include "platform/db/Database.h"
#include "platform/files/RestoreLock.h"
#include "platform/files/SystemReason.h"
#include "platform/files/WorkFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

// A journal with a "version" key of any other value is refused; one with no "version" key at all
// is read as an older version's journal.
constexpr int kVersion = 2;


// What follows a refusal: what to do once its cause is gone.
QString Then(RestoreAsker asker, bool thisProgram)
{
    // Each asker has its own next step; the empty string after the switch is reached only by a
    // value outside the three.
    switch (asker) {
    case RestoreAsker::Start:
        return thisProgram ? QStringLiteral("uruchom ten program ponownie") : QStringLiteral("uruchom program ponownie");
    case RestoreAsker::Restore:
        return QStringLiteral("ponów odtwarzanie");
    case RestoreAsker::Stockwyn:
        return QStringLiteral("połącz się ponownie");
    }
    return QString();
}

} // namespace

QString NextStepText(RestoreAsker asker, const QString& first, bool thisProgram)
{
    return first + QStringLiteral(", a potem ") + Then(asker, thisProgram) + QLatin1Char('.');
}

namespace {

// A path an older version wrote, split into its folder and its name, as
// text: a ".." or a link in it is never resolved into something else.
void Split(const QString& path, QString* folder, QString* name)
{
    // Split as plain text: "/a/b/c" gives folder "/a/b" and name "c"; a path with no slash is all
    // name with an empty folder.
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    *folder = at < 0 ? QString() : path.left(at);
    *name = at < 0 ? path : path.mid(at + 1);
}

bool CleanAbsolute(const QString& folder)
{
    // True only for an absolute path that cleanPath leaves as it is, so "/x/../y" and "/x/" both
    // fail.
    return QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder;
}

struct Decoded
{
    enum { Ok, NotOurs, Refused } state = Ok;
    QString why;
};

// One file of a journal as it was written, before it is placed.
struct RawItem
{
    QString folder;   // legacy: the folder as written; v2: "data" or "prog"
    QString target, fresh, old;
    bool data = false;
};

QString OutsideText(const QString& path)
{
    return QStringLiteral("wskazuje plik %1 spoza folderu danych i folderu programu").arg(ShownPath(path));
}

QString NotBesideText(const QString& kept, const QString& target)
{
    return QStringLiteral("wskazuje plik %1, który nie leży obok pliku %2 albo nie ma nazwy nadanej przez program")
        .arg(ShownPath(kept), ShownPath(target));
}

} // namespace

namespace {

// Shown for an invalid archive date, and accepted back by IsArchiveDateText as a valid date text.
const QString kUnknownDay = QStringLiteral("nieznanego dnia");

// A year as the calendar names it, at least four digits, a year before the
// first with a minus.
QString DateText(const QDate& day, const QTime& time)
{
    // The year goes through qint64 so that qAbs of the lowest int does not overflow. Year 2026
    // gives "2026", 10000 gives "10000", and -44 gives "-" with "0044".
    const int year = day.year();
    const QString digits = QString::number(qAbs(qint64(year))).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1.%2.%3%4, godz. %5:%6")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(year < 0 ? QStringLiteral("-") : QString(), digits)
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString ArchiveDateText(const QDateTime& created)
{
    // A wrong clock or a damaged header is no reason to lose a backup whose
    // contents are whole: its date is shown as it is, whatever it is.
    if (!created.isValid())
        return kUnknownDay;
    return DateText(created.date(), created.time());
}

// An empty text passes, as older versions wrote one.
bool IsArchiveDateText(const QString& created)
{
    if (created.isEmpty() || created == kUnknownDay)
        return true;
    // Read back to a day and a time and written again: only the very text
    // the program writes passes.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(-?\\d{4,10}), godz\\. (\\d{2}):(\\d{2})$"));
    // The pattern allows up to ten year digits, so a parsed year may fall outside int and is
    // range-checked before the QDate is built.
    const QRegularExpressionMatch m = form.match(created);
    if (!m.hasMatch())
        return false;
    bool yearOk = false;
    const qint64 year = m.captured(3).toLongLong(&yearOk);
    if (!yearOk || year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return false;
    const QDate day(int(year), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    // The round trip refuses what the pattern lets through: "31.02.2026" is no valid day, and a
    // year written "00044" comes back as "0044", which differs.
    return day.isValid() && time.isValid() && DateText(day, time) == created;
}

// The same machine is named the same way for the whole run: the machine's unique id, or its host
// name where the id is empty.
QString ThisStation()
{
    // Computed once on first call, then shared by every later call.
    static const QString station = [] {
        const QByteArray id = QSysInfo::machineUniqueId();
        return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
    }();
    return station;
}

// Each item's place is written as "data" or "prog"; the `legacy` flag is not written, so every
// encoded journal carries version kVersion and reads back as non-legacy.
QByteArray EncodeRestoreJournal(const RestoreJournal& j)
{
    QJsonArray files;
    for (const RestoreJournal::Item& i : j.items)
        files.append(QJsonObject{{QStringLiteral("place"), i.place == RestoreJournal::Place::Data ? QStringLiteral("data")
                                                                                                 : QStringLiteral("prog")},
                                 {QStringLiteral("target"), i.target},
                                 {QStringLiteral("fresh"), i.fresh},
                                 {QStringLiteral("old"), i.old},
                                 {QStringLiteral("data"), i.data}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), kVersion},
                                     {QStringLiteral("created"), j.created},
                                     {QStringLiteral("dataTurn"), j.dataTurn},
                                     {QStringLiteral("progFolder"), j.progFolder},
                                     {QStringLiteral("station"), j.station},
                                     {QStringLiteral("files"), files}})
        .toJson();
}

// Format problems give NotAJournal, the default of `v`. Content that breaks a rule gives Refused
// with a reason. Items in another installation's program folder give OtherSetUp, and everything
// else gives Own with only this set-up's items in `v.journal`.
JournalVerdict JudgeRestoreJournal(const QByteArray& bytes, const RestoreSetUp& setUp)
{
    JournalVerdict v;
    const auto refuse = [&v](const QString& why) {
        v.kind = JournalVerdict::Refused;
        v.why = why;
        return v;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Bytes that are not a JSON object are no journal of ours: NotAJournal, taken as a restore
    // that never began.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return v;
    const QJsonObject root = doc.object();
    RestoreJournal& j = v.journal;
    // Older journals carry no "version" key; that absence alone marks them legacy.
    j.legacy = !root.contains(QStringLiteral("version"));
    if (!j.legacy && root.value(QStringLiteral("version")).toInt() != kVersion)
        return refuse(QStringLiteral("zapisała go inna wersja programu"));
    j.created = root.value(QStringLiteral("created")).toString();
    j.dataTurn = root.value(QStringLiteral("dataTurn")).toBool();
    j.progFolder = root.value(QStringLiteral("progFolder")).toString();
    j.station = root.value(QStringLiteral("station")).toString();
    QList<RawItem> raw;
    for (const QJsonValue& value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = value.toObject();
        RawItem r{o.value(QStringLiteral("place")).toString(), o.value(QStringLiteral("target")).toString(),
                  o.value(QStringLiteral("fresh")).toString(), o.value(QStringLiteral("old")).toString(),
                  o.value(QStringLiteral("data")).toBool()};
        // An item lacking a target or a fresh name, or a file list with no items, is NotAJournal
        // rather than Refused.
        if (r.target.isEmpty() || r.fresh.isEmpty())
            return v;
        raw << r;
    }
    if (raw.isEmpty())
        return v;
    // The date is checked only after the items have parsed, so a journal that is no journal is
    // never refused over its date.
    if (!IsArchiveDateText(j.created))
        return refuse(QStringLiteral("nie podaje daty kopii zapasowej tak, jak zapisuje ją program"));

    const QString data = RealFolder(setUp.dataFolder);
    const QString prog = RealFolder(setUp.progFolder);
    // With both folders the same, items of either place share one folder in the duplicate check
    // below.
    const bool oneFolder = data == prog;

    // Every item placed in this set-up's folders by its folder and one name;
    // those of another installation's program folder set apart.
    QString other;         // the other installation's program folder
    QString otherTarget;   // the first of its files, as written
    bool otherSettings = false;
    bool otherOnlySettings = true;
    bool otherHasData = false;
    // A Refused return from any item ends the judging at once; nothing after it is looked at.
    for (const RawItem& r : raw) {
        RestoreJournal::Item item;
        item.data = r.data;
        bool elsewhere = false;
        // Legacy items hold absolute paths. The folder must equal the data or program folder in
        // its absolute or RealFolder form. Otherwise it counts as elsewhere only if it is clean
        // and absolute, the target is a plain name, and it is the same outside folder as any
        // earlier item; a second outside folder is refused.
        if (j.legacy) {
            QString folder, freshFolder, oldFolder;
            Split(r.target, &folder, &item.target);
            Split(r.fresh, &freshFolder, &item.fresh);
            Split(r.old, &oldFolder, &item.old);
            const QStringList dataForms{QDir(setUp.dataFolder).absolutePath(), data};
            const QStringList progForms{QDir(setUp.progFolder).absolutePath(), prog};
            if (dataForms.contains(folder))
                item.place = RestoreJournal::Place::Data;
            else if (progForms.contains(folder))
                item.place = RestoreJournal::Place::Prog;
            else if (CleanAbsolute(folder) && IsPlainName(item.target) && (other.isEmpty() || other == folder))
                elsewhere = true;
            else
                return refuse(OutsideText(r.target));
            // The fresh and old paths must lie in the target's own folder; an empty old path is
            // skipped.
            if (freshFolder != folder || (!r.old.isEmpty() && oldFolder != folder)) {
                const QString& kept = freshFolder != folder ? r.fresh : r.old;
                return refuse(NotBesideText(kept, r.target));
            }
            if (elsewhere) {
                other = folder;
                if (otherTarget.isEmpty())
                    otherTarget = r.target;
            }
        } else {
            // In version 2 the `folder` field holds the item's "place" key, and only "data" and
            // "prog" are known.
            if (r.folder == QLatin1String("data"))
                item.place = RestoreJournal::Place::Data;
            else if (r.folder == QLatin1String("prog"))
                item.place = RestoreJournal::Place::Prog;
            else
                return refuse(QStringLiteral("wskazuje nieznany folder (%1)").arg(r.folder));
            item.target = r.target;
            item.fresh = r.fresh;
            item.old = r.old;
            // A "prog" item belongs to another installation when the journal's station is not this
            // machine or its program folder differs from this set-up's; either one alone is
            // enough.
            if (item.place == RestoreJournal::Place::Prog) {
                if (!CleanAbsolute(j.progFolder))
                    return refuse(QStringLiteral("nie podaje folderu programu"));
                elsewhere = j.station != ThisStation() || j.progFolder != prog;
                if (elsewhere) {
                    other = j.progFolder;
                    if (otherTarget.isEmpty())
                        otherTarget = QDir(other).filePath(r.target);
                }
            }
        }
        // Only for messages: a refusal shows the path in the folder the item was placed in.
        const QString folderShown = elsewhere ? other
                                    : item.place == RestoreJournal::Place::Data ? setUp.dataFolder
                                                                                 : setUp.progFolder;
        const QString targetShown = QDir(folderShown).filePath(item.target);
        // Kept names must be restore file names, and the target must be a plain name and none of
        // the program's work files.
        if (!IsPlainName(item.target))
            return refuse(OutsideText(j.legacy ? r.target : targetShown));
        // The program's own work files (this journal, its lock, its
        // messages) lie in the folders but are never any restore's target.
        if (IsWorkFile(item.target))
            return refuse(QStringLiteral("wskazuje plik roboczy programu %1, którego odtwarzanie nigdy nie podmienia")
                              .arg(ShownPath(j.legacy ? r.target : targetShown)));
        // An empty `old` means the target had no file to keep, so only `fresh` is checked then.
        for (const QString* kept : {&item.fresh, &item.old}) {
            if (kept == &item.old && kept->isEmpty())
                continue;
            if (!IsRestoreFileName(*kept))
                return refuse(NotBesideText(j.legacy ? (kept == &item.fresh ? r.fresh : r.old)
                                                     : QDir(folderShown).filePath(*kept),
                                            j.legacy ? r.target : targetShown));
        }
        // Items of another installation are tallied for the checks after the loop and never enter
        // `j.items`.
        if (elsewhere) {
            otherSettings = otherSettings || item.target.compare(setUp.settingsName, Qt::CaseInsensitive) == 0;
            otherOnlySettings = otherOnlySettings && item.target.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
            otherHasData = otherHasData || item.data || item.target == Database::dataFileName();
            continue;
        }
        j.items << item;
    }
    // A version 2 journal from another installation is accepted whatever it names there, as long
    // as none of it is data; a legacy one only when its outside files include the settings file,
    // are all ".ini", and none is data.
    if (!other.isEmpty()) {
        // An older version's journal is another installation's only where
        // what lies outside is that installation's settings files.
        if (j.legacy && (!otherSettings || !otherOnlySettings || otherHasData))
            return refuse(OutsideText(otherTarget));
        if (otherHasData)
            return refuse(QStringLiteral("błędnie wskazuje plik danych (%1)").arg(ShownPath(otherTarget)));
    }

    // One data file, the one of the data folder, and no file twice.
    QSet<QString> seen;
    int dataItems = 0;
    for (const RestoreJournal::Item& i : j.items) {
        const bool inData = i.place == RestoreJournal::Place::Data || oneFolder;
        const QString folder = inData ? data : prog;
        const QString shown = QDir(i.place == RestoreJournal::Place::Data ? setUp.dataFolder : setUp.progFolder)
                                  .filePath(i.target);
        // In a single-folder set-up, a "prog" item with the data file's name also counts as the
        // data file.
        const bool isDataFile = inData && i.target == Database::dataFileName();
        // The data file is written into, never kept under a second name.
        if (i.data != isDataFile || (i.data && (++dataItems > 1 || !i.old.isEmpty())))
            return refuse(QStringLiteral("błędnie wskazuje plik danych (%1)").arg(ShownPath(shown)));
        for (const QString& name : {i.target, i.fresh, i.old}) {
            if (name.isEmpty())
                continue;
            // Keyed by folder and name, so "a" in the data folder and "a" in the program folder
            // are two files, unless the two folders are one.
            const QString key = folder + QLatin1Char('/') + name;
            if (seen.contains(key))
                return refuse(QStringLiteral("wymienia plik %1 więcej niż raz").arg(ShownPath(key)));
            seen.insert(key);
        }
    }
    // OtherSetUp is returned only after the own items passed every check above; `journal` then
    // holds only those.
    if (!other.isEmpty()) {
        v.kind = JournalVerdict::OtherSetUp;
        v.otherFolder = other;
        return v;
    }
    // A legacy journal names no program folder, so the one its items were matched against is
    // filled in.
    if (j.legacy)
        j.progFolder = prog;
    v.kind = JournalVerdict::Own;
    return v;
}

QString CannotCheckText(const QString& path, int error)
{
    return QStringLiteral("Nie można sprawdzić pliku %1 (%2).").arg(ShownPath(path), SystemReason(error));
}

// Each name that is there is stat-ed in its item's folder. A missing one is skipped; any other
// stat failure fills `*unchecked` and returns empty at once. A non-regular file is refused, and so
// is any extra link that namesWithin cannot place.
QString RestoreFilesRefusal(const RestoreJournal& j, const OpenFolder& data, const OpenFolder& prog, QString* unchecked)
{
    unchecked->clear();
    for (const RestoreJournal::Item& i : j.items) {
        const OpenFolder& folder = i.place == RestoreJournal::Place::Data ? data : prog;
        struct Look
        {
            const QString* name;
            struct stat st;
            bool there = false;
        } looks[] = {{&i.target, {}}, {&i.fresh, {}}, {&i.old, {}}};
        for (Look& l : looks) {
            if (l.name->isEmpty())
                continue;
            const QString shown = ShownPath(folder.filePath(*l.name));
            if (!folder.stat(*l.name, &l.st)) {
                if (errno == ENOENT)
                    continue;
                *unchecked = CannotCheckText(folder.filePath(*l.name), errno);
                return QString();
            }
            l.there = true;
            const QString kind = KindOf(l.st.st_mode);
            if (!kind.isEmpty())
                return QStringLiteral("wskazuje %1, który nie jest zwykłym plikiem, lecz: %2").arg(shown, kind);
        }
        const Look& target = looks[0];
        const Look& fresh = looks[1];
        const Look& old = looks[2];
        // The data file, written into, has its one name, and so has its new
        // copy. Of any other, the second name the run gives: the kept file of
        // its target, which is only ever renamed; any other only where it
        // lies in the same folder too. Two names are one file only where the
        // file system proves it: on a mount that numbers each name apart
        // they never are, and the journal is refused.
        const auto namesWithin = [&](const Look& l, const Look& partner) {
            // An absent file or one with a single link has no other name to worry about.
            if (!l.there || l.st.st_nlink == 1)
                return OpenFolder::Names::AllHere;
            // The data item's files never keep a second name, so any extra link is Elsewhere
            // without a look.
            if (i.data)
                return OpenFolder::Names::Elsewhere;
            // Exactly two links, with the partner there and proven the same file, means the
            // partner is the other name.
            if (l.st.st_nlink == 2 && partner.there && folder.sameFile(l.st, partner.st))
                return OpenFolder::Names::AllHere;
            // Anything else needs a search of the folder for the other names.
            return folder.namesOf(l.st);
        };
        for (const Look* l : {&target, &fresh, &old}) {
            // Target and old are each other's partners. The fresh file gets an empty Look, which
            // is never there, so its extra links always go to namesOf.
            switch (namesWithin(*l, l == &target ? old : l == &old ? target : Look{})) {
            case OpenFolder::Names::AllHere:
                break;
            case OpenFolder::Names::Elsewhere:
                return QStringLiteral("wskazuje plik %1, który ma jeszcze inną nazwę (dowiązanie twarde)")
                    .arg(ShownPath(folder.filePath(*l->name)));
            case OpenFolder::Names::Unknown:
                *unchecked = CannotCheckText(folder.filePath(*l->name), errno);
                return QString();
            }
        }
    }
    return QString();
}

int OpenRestoreJournal(const OpenFolder& data, QString* foreign, int* unreadable)
{
    // The journal's size limit is passed along, so a larger file is never taken as a journal.
    return data.openPlainFile(RestoreJournalName(), kRestoreJournalLimit, foreign, unreadable);
}

QString RestoreRunningText(const QString& dataFolder, RestoreAsker asker)
{
    return QStringLiteral("W programie QWIL trwa odtwarzanie danych z kopii zapasowej (na tym albo na innym "
                          "stanowisku) w folderze danych\r\n%1\r\n%2%3")
        .arg(ShownPath(dataFolder),
             asker == RestoreAsker::Start ? QStringLiteral("Program zostanie teraz zamknięty. ") : QString(),
             NextStepText(asker, QStringLiteral("Poczekaj na zakończenie odtwarzania")));
}

QString UntrustedJournalText(const QString& journal, const QString& why, RestoreAsker asker)
{
    return QStringLiteral("Plik %1 nie jest dziennikiem odtwarzania danych zapisanym przez ten program: %2.\r\n"
                          "Nie został wykonany i żaden plik nie został zmieniony.\r\n"
                          "%3")
        .arg(ShownPath(journal), why, NextStepText(asker, QStringLiteral("Usuń ten plik (albo poproś o to administratora)")));
}

QString OtherSetUpJournalText(const QString& journal, const QString& folder, const QString& created, RestoreAsker asker)
{
    return QStringLiteral("Plik %1 jest dziennikiem odtwarzania danych innej instalacji programu QWIL, tej, której "
                          "plik ustawień leży w folderze\r\n%2\r\n"
                          "Odtwarzanie danych z kopii zapasowej z %3 zostało tam przerwane i czeka na dokończenie "
                          "albo wycofanie. Nie zostało tu wykonane i żaden plik nie został zmieniony.\r\n"
                          "Uruchom program QWIL w tamtym folderze (na stanowisku, na którym jest zainstalowany): "
                          "dokończy albo wycofa odtwarzanie. Potem %4.\r\n"
                          "Jeśli tamtego stanowiska już nie ma, odtwórz w programie QWIL na tym stanowisku tę samą "
                          "kopię zapasową (z %3): tamto odtwarzanie zostanie wtedy dokończone albo wycofane w folderze danych, a potem "
                          "kopia zostanie odtworzona w całości.")
        .arg(ShownPath(journal), ShownPath(folder), created, Then(asker, true));
}

QString UnreadableJournalText(const QString& journal, int error, RestoreAsker asker)
{
    return QStringLiteral("Nie daje się odczytać pliku %1, dziennika odtwarzania danych z kopii zapasowej (%2).\r\n"
                          "Dziennik został zachowany i żaden plik nie został zmieniony: przerwane odtwarzanie "
                          "zostanie dokończone albo wycofane, gdy tylko dziennik da się odczytać.\r\n"
                          "%3")
        .arg(ShownPath(journal), SystemReason(error),
             NextStepText(asker, QStringLiteral("Usuń przyczynę błędu (albo poproś o to administratora)")));
}

QString UnlockableRestoreLockText(const QString& lock, int error, RestoreAsker asker)
{
    return QStringLiteral("Nie daje się zablokować pliku %1, blokady odtwarzania danych z kopii zapasowej (%2), "
                          "więc nie wiadomo, czy odtwarzanie danych nie trwa właśnie na innym stanowisku.\r\n"
                          "Dziennik został zachowany i żaden plik nie został zmieniony.\r\n%3")
        .arg(ShownPath(lock), SystemReason(error),
             NextStepText(asker, QStringLiteral("Usuń przyczynę błędu (albo poproś o to administratora)")));
}

// The folder is opened, the journal looked for, and the lock taken, waiting up to 200, before the
// journal is opened. The hold lasts until the function returns.
QString RestoreInTheWay(const RestoreSetUp& setUp, RestoreAsker asker)
{
    const OpenFolder data(setUp.dataFolder);
    if (!data.isOpen()) {
        // A folder that is not there: opening the data says so. Any other
        // failure leaves it unknown whether a restore waits there.
        if (errno == ENOENT)
            return QString();
        return QStringLiteral("Nie można otworzyć folderu danych %1 (%2), więc nie wiadomo, czy nie czeka w nim "
                              "przerwane odtwarzanie danych z kopii zapasowej.\r\n%3")
            .arg(ShownPath(setUp.dataFolder), SystemReason(errno),
                 NextStepText(asker, QStringLiteral("Usuń przyczynę błędu (albo poproś o to administratora)")));
    }
    const QString path = data.filePath(RestoreJournalName());
    switch (data.look(RestoreJournalName())) {
    case OpenFolder::Look::Absent:
        return QString();
    case OpenFolder::Look::Unknown:
        // A failed look is reported as an unreadable journal, with the look's errno.
        return UnreadableJournalText(path, errno, asker);
    case OpenFolder::Look::There:
        break;
    }
    // A running restore holds the lock; a moment's shared hold tells, and
    // one that cannot be taken leaves it unknown. Held, the journal stays as
    // it is read.
    RestoreLock lock;
    switch (lock.take(data, LOCK_SH, 200)) {
    case RestoreLock::Taken::Yes:
        break;
    case RestoreLock::Taken::Busy:
        return RestoreRunningText(setUp.dataFolder, asker);
    case RestoreLock::Taken::Failed:
        return UnlockableRestoreLockText(data.filePath(RestoreLockName()), errno, asker);
    }
    QString why;
    int unreadable = 0;
    const Descriptor fd{OpenRestoreJournal(data, &why, &unreadable)};
    // A failed look or open takes precedence over `why`.
    if (unreadable != 0)
        return UnreadableJournalText(path, unreadable, asker);
    // With neither set, the journal was gone by the time it was opened, which counts as no restore
    // waiting.
    if (fd.fd < 0)
        return why.isEmpty() ? QString() : UntrustedJournalText(path, why, asker);
    QByteArray bytes;
    // A failed read, including one that runs past the size limit, is reported as unreadable with
    // the errno ReadWhole leaves.
    if (!ReadWhole(fd.fd, kRestoreJournalLimit, &bytes))
        return UnreadableJournalText(path, errno, asker);
    const JournalVerdict v = JudgeRestoreJournal(bytes, setUp);
    switch (v.kind) {
    // A journal not in the program's format is described as a restore that never began, with the
    // data as they were.
    case JournalVerdict::NotAJournal:
        return QStringLiteral("W folderze danych\r\n%1\r\nleży niedokończony dziennik odtwarzania danych (%2); "
                              "odtwarzanie nie zdążyło się zacząć i dane są takie jak przed nim.\r\n"
                              "Uruchom program QWIL: usunie ten dziennik albo powie, dlaczego nie może. Potem %3.")
            .arg(ShownPath(setUp.dataFolder), ShownPath(path), Then(asker, false));
    case JournalVerdict::OtherSetUp:
        return OtherSetUpJournalText(path, v.otherFolder, v.journal.created, asker);
    case JournalVerdict::Refused:
        return UntrustedJournalText(path, v.why, asker);
    case JournalVerdict::Own:
        break;
    }
    // The program folder is opened even if no item lies there, since RestoreFilesRefusal takes
    // both folders.
    const OpenFolder prog(setUp.progFolder);
    QString unchecked;
    why = RestoreFilesRefusal(v.journal, data, prog, &unchecked);
    if (!why.isEmpty())
        return UntrustedJournalText(path, why, asker);
    const QString head = QStringLiteral("Odtwarzanie danych z kopii zapasowej z %1 zostało przerwane i nie jest jeszcze "
                                        "dokończone ani wycofane, więc dane w folderze\r\n%2\r\nnie są teraz spójne.\r\n")
                             .arg(v.journal.created, ShownPath(setUp.dataFolder));
    // When a file could not be looked at, the message names it and keeps the journal as it is,
    // instead of giving the plain prompt to finish or undo.
    if (!unchecked.isEmpty())
        return head
               + QStringLiteral("Nie daje się teraz sprawdzić plików, które wskazuje jego dziennik:\r\n%1\r\n"
                                "Dziennik został zachowany i żaden plik nie został zmieniony.\r\n"
                                "Usuń przyczynę błędu (albo poproś o to administratora), potem uruchom program QWIL: "
                                "dokończy albo wycofa odtwarzanie i powie, co zrobił. Potem %2.")
                     .arg(unchecked, Then(asker, false));
    return head
           + QStringLiteral("Uruchom program QWIL: dokończy albo wycofa odtwarzanie i powie, co zrobił. Potem %1.")
                 .arg(Then(asker, false));
}

} // namespace db

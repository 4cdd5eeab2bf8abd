#pragma once
// The journal of a restore's file replacement as it is written and read
// back: its format, and how far a journal found in a data folder may be
// trusted. A journal read back is outside input like an archive: it names
// each file by its folder (the data folder or the program folder) and one
// plain name, only the program's own names beside their targets, and every
// file it names that is there is a plain file with no name outside its
// folder. QWIL acts on it; Stockwyn only says what QWIL will do.
#include "platform/files/OpenFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace db {

// Far above what any restore writes: a larger file is not one of ours.
constexpr qint64 kRestoreJournalLimit = 1 << 20;

// The machine this program runs on, as a journal names it.
QString ThisStation();

struct RestoreJournal
{
    enum class Place { Data, Prog };
    struct Item
    {
        Place place = Place::Data;
        QString target, fresh, old;   // plain names in the item's folder; `old` may be empty
        bool data = false;            // the data file, replaced through the engine
    };
    QString created;      // the archive's date and time, as ArchiveDateText gives it
    bool dataTurn = false;
    bool legacy = false;  // an older version's: absolute paths; its data turn a mark beside it
    QString progFolder;   // the program folder of its "prog" files, as its set-up saw it
    QString station;      // the machine that wrote it
    QList<Item> items;
};

QByteArray EncodeRestoreJournal(const RestoreJournal& journal);

// An archive's date and time as the program shows it and writes it into a
// journal: "01.12.2026, godz. 09:15"; a year of other than four digits as it
// is ("01.01.10000", "01.01.-0044"); "nieznanego dnia" where the archive's
// header names no day the calendar has.
QString ArchiveDateText(const QDateTime& created);

// Whether a text is one that ArchiveDateText gives (or empty, as older
// versions wrote): nothing else is ever shown as an archive's date.
bool IsArchiveDateText(const QString& created);

// The folders of this set-up, and the name of its settings file.
struct RestoreSetUp
{
    QString dataFolder;
    QString progFolder;
    QString settingsName = QStringLiteral("QWIL.INI");
};

struct JournalVerdict
{
    enum Kind {
        NotAJournal,   // read whole, not in the program's format: no restore was under way
        Own,           // this set-up's, to be finished or undone here
        OtherSetUp,    // another installation's, sharing this data folder
        Refused,       // the program's format, but it names what it may not
    };
    Kind kind = NotAJournal;
    RestoreJournal journal;
    QString why;           // Refused: what it names that it may not
    QString otherFolder;   // OtherSetUp: its program folder
};

// Judges a journal's bytes read whole from this set-up's data folder.
JournalVerdict JudgeRestoreJournal(const QByteArray& bytes, const RestoreSetUp& setUp);

// Why the files an own journal names cannot be acted on; empty when they
// can. Any may be missing (its step was already taken); one that is there
// is a plain file, and its only other name, if any, is its item's kept
// file or target. Where a look at one failed, nothing is known of it: empty,
// with `*unchecked` saying which file and why (the journal stays the
// program's own, to be acted on once the look succeeds).
QString RestoreFilesRefusal(const RestoreJournal& journal, const OpenFolder& data, const OpenFolder& prog,
                            QString* unchecked);

// "Nie można sprawdzić pliku …": a look at a file that failed.
QString CannotCheckText(const QString& path, int error);

// Opens the journal in `data` to read, never through a link and never
// waiting on whatever stands under its name. On -1: `*foreign` set when
// what is there cannot be a journal; `*unreadable` the errno where it could
// not be looked at or opened (it may be the program's own); both empty when
// there is none.
int OpenRestoreJournal(const OpenFolder& data, QString* foreign, int* unreadable);

// Who asks about a journal: the text of a refusal tells what to do next.
enum class RestoreAsker { Start, Restore, Stockwyn };

// The last sentence of a refusal: `first`, what to do about its cause,
// then what the asker does next ("…, a potem ponów odtwarzanie.").
QString NextStepText(RestoreAsker asker, const QString& first, bool thisProgram = false);

// What the user is told.
QString RestoreRunningText(const QString& dataFolder, RestoreAsker asker);
QString UntrustedJournalText(const QString& journal, const QString& why, RestoreAsker asker);
QString OtherSetUpJournalText(const QString& journal, const QString& folder, const QString& created, RestoreAsker asker);
QString UnreadableJournalText(const QString& journal, int error, RestoreAsker asker);
// The restore's lock file cannot be taken for another reason than another's hold.
QString UnlockableRestoreLockText(const QString& lock, int error, RestoreAsker asker);

// Before the data are opened: empty when no restore waits in the data
// folder or runs there, else what the asker says (what QWIL will do).
QString RestoreInTheWay(const RestoreSetUp& setUp, RestoreAsker asker);

} // namespace db

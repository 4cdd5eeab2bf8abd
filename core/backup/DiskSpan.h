#pragma once
// An archive spread over removable media: each medium's file holds the
// archive's header with that medium's DiskNo and Continued, then the next
// piece of the archive's body; and the pieces joined back into one archive.
#include "core/backup/BackUpArchive.h"
#include "core/backup/RemovableDrives.h"

#include <functional>

namespace backup {

// The questions a spread copy or a join puts to the user. The answer is true
// for OK or Retry (go on), false for Abort.
enum class SpanQuestion {
    NoDisk,      // "Włóż dyskietkę numer n." or "W stacji ... nie ma dyskietki ..."   OK / Abort
    DiskFull,    // "Na tej dyskietce nie ma już miejsca ..."   OK / Abort (or OnDiskFull)
    NextDisk,    // "Włóż następną dyskietkę."                  OK / Abort
    WriteError,  // "Błąd zapisu na dyskietkę. Włóż inną."      OK / Abort
    InsertDisk,  // "Włóż dyskietkę numer i."                   OK / Abort
    WrongDisk,   // another archive's or another number's medium: Retry / Abort
    NoPiece,     // a join's medium without a readable piece:   "Włóż dyskietkę numer i."  Retry / Abort
};

struct SpanUser
{
    std::function<bool(SpanQuestion, const QString& text)> Ask;
    // Several drives could hold the medium wanted: which one ("mount (label)"
    // each)? The index into `drives`, or -1 to give up.
    std::function<int(const QString& text, const QList<Drive>& drives)> Choose;
    // A failure that ends the run, already worded (OnDiskError's place).
    std::function<void(const QString& text)> Error;
    // Status panel 0.
    std::function<void(const QString& text)> Status;
};

// The Polish texts, CR between lines as the boxes show them.
QString NoDiskText(const QString& drive);
QString DiskFullText();
QString NextDiskText();
QString WriteErrorText();
QString DiskErrorText();
QString InsertDiskText(int number);
QString ChooseDiskText(int number);
// The box for a medium of another archive (Created differs) or another number.
QString WrongDiskText(const Header& found, double created, int wanted);

// Media may each mount at a folder of their own (a desktop names it after the
// label), so the drives are read again at each medium. `chosen` is the mount
// folder the user chose; a medium there is taken first. Otherwise the one
// drive mounted since the medium was asked for, or, in a join, the one that
// holds the wanted piece; when several could be meant the user chooses.

// Copies the archive `archive` over media as files named `name`. A piece is
// written under a hidden temporary name, flushed to the medium and only then
// renamed, so a medium pulled out mid-write never holds a piece that looks
// whole; such leftovers are removed before a medium's free space is read. A
// medium that already holds an earlier piece of this set is never written
// again. True when the last piece is written.
bool SpreadCopy(const DriveSystem& drives, const QString& archive, const QString& chosen, const QString& name,
                const SpanUser& user);

// Joins the pieces named `name` from the media into `target`, checking each
// medium's Created and DiskNo; a medium without a readable piece is asked for
// again. The joined file carries the first medium's header with Continued 0.
// On failure `target` is removed. Throws BackUpError only when the target
// cannot be written.
bool JoinFromMedia(const DriveSystem& drives, const QString& chosen, const QString& name, const QString& target,
                   const SpanUser& user);

// The hidden name a piece is written under before it is whole.
QString PieceTempName(const QString& name);
// Removes from `folder` the unfinished pieces of any archive with `name`'s
// extension (a medium pulled out mid-write keeps one); the names removed.
QStringList RemoveUnfinishedPieces(const QString& folder, const QString& name);

} // namespace backup

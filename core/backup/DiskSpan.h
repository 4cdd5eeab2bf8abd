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
    NoDisk,      // "W stacji ... nie ma dyskietki ..."         OK / Abort
    DiskFull,    // "Na tej dyskietce nie ma już miejsca ..."   OK / Abort (or OnDiskFull)
    NextDisk,    // "Włóż następną dyskietkę."                  OK / Abort
    WriteError,  // "Błąd zapisu na dyskietkę. Włóż inną."      OK / Abort
    InsertDisk,  // "Włóż dyskietkę numer i."                   OK / Abort
    WrongDisk,   // another archive's or another number's medium: Retry / Abort
};

struct SpanUser
{
    std::function<bool(SpanQuestion, const QString& text)> Ask;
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
// The box for a medium of another archive (Created differs) or another number.
QString WrongDiskText(const Header& found, double created, int wanted);

// Free bytes of the medium in `mountDir` once a usable one (present, at
// least two headers free) is there; -1 when the user gives up or the free
// space cannot be read (reported through Error).
qint64 WaitForDiskette(const DriveSystem& drives, const QString& mountDir, const SpanUser& user);

// Copies the archive `archive` over media in `mountDir` as files named `name`.
// A piece is written under a hidden temporary name, flushed to the medium and
// only then renamed, so a medium pulled out mid-write never holds a piece
// that looks whole. True when the last piece is written.
bool SpreadCopy(const DriveSystem& drives, const QString& archive, const QString& mountDir,
                const QString& name, const SpanUser& user);

// Joins the pieces named `name` from media in `mountDir` into `target`,
// checking each medium's Created and DiskNo. The joined file carries the first
// medium's header with Continued 0. On failure `target` is removed. Throws
// BackUpError when a medium's file cannot be read or the target not written.
bool JoinFromMedia(const QString& mountDir, const QString& name, const QString& target,
                   const SpanUser& user);

// The hidden name a piece is written under before it is whole.
QString PieceTempName(const QString& name);

} // namespace backup

#pragma once
// The one lock of a data folder's restores: a file of its own, made once
// and never renamed or removed, so every program sees one file under it on
// any mount, however the mount numbers names. A restore holds it
// exclusively while it writes and acts on its journal, the recovery of a
// stopped one while it works, and a look at a journal shared, for a moment:
// whoever holds it reads a journal whole and as it stays.
#include "platform/files/FileHelpers.h"

namespace db {

class OpenFolder;

class RestoreLock
{
public:
    enum class Taken { Yes, Busy, Failed };
    // Takes it in `data` with `operation` (LOCK_EX or LOCK_SH), waiting at
    // most `waitMs` for another's moment; it is made where it is missing.
    // Busy when another holds it longer; Failed with errno set (ENOENT when
    // there is none and none can be made).
    Taken take(const OpenFolder& data, int operation, int waitMs);

private:
    Descriptor m_fd;
};

} // namespace db

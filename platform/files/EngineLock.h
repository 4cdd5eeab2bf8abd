#pragma once
// The engine's own locks on a data file, as the system shows them.

namespace db {

// Whether `fd`'s file is the one the engine of this process holds locked
// for writing: what it writes then goes into that file and no other. False
// with errno set where the system cannot tell.
bool LockedByTheEngine(int fd, bool* locked);

} // namespace db

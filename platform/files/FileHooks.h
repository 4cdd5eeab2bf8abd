#pragma once
// What lets a test stop the restore at each step on the file system, fail
// one kind of call, or take a folder's file system for a FUSE mount.
#include <QString>

#include <functional>

namespace db {

// Every step on the file system (a file made, written, flushed, linked,
// renamed or removed, a folder flushed) passes here first, so that a test
// can stop the program at each in turn.
extern std::function<void()> FileStepHook;
inline void FileStep()
{
    if (FileStepHook)
        FileStepHook();
}

// Lets a test make one kind of call fail: given the call's name ("read",
// "renameat2", "link", "unlink", "write", "fsync", ...), it returns the error
// number to fail with, or 0 to let the call run.
extern std::function<int(const char* call)> FileFaultHook;

// Fails the call with the test's error number; false when it may run.
bool Faulted(const char* call);

// Lets a test give the work files names of its own (the mark is given), so
// that two runs of the same steps leave the same names behind; an empty name
// leaves the name random.
extern std::function<QString(const QString& mark)> WorkNameHook;

// Lets a test shorten the wait for another's moment on the restore's lock:
// given the wait asked for in milliseconds, it returns the wait to make.
extern std::function<int(int waitMs)> LockWaitHook;

// Lets a test take a folder's file system for one that numbers each name apart.
extern std::function<bool(const QString& folder)> NamesApartHook;

} // namespace db

#pragma once
// Small helpers for files the restore works on: plain names, a look at a
// file as the file system holds it now, whole reads and writes, a
// descriptor closed with its scope.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace db {

// A name or path as the system takes it.
inline QByteArray Native(const QString& name) { return QFile::encodeName(name); }

// One name of a file within its folder: not empty, no separator, no NUL,
// not "." or "..", within the length the system allows.
bool IsPlainName(const QString& name);

// fstat, with what the file system holds now rather than what the system
// keeps of it (a network or FUSE mount may keep a count of names for a while).
// A test can make it fail as "fstat", and StatNowAt as "statx".
bool StatNow(int fd, struct stat* st);
// The same for `name` in the folder `dirfd`, the name itself, never what a
// link points to.
bool StatNowAt(int dirfd, const char* name, struct stat* st);

// A path as the user reads it in a message.
QString ShownPath(const QString& path);

// flock, which a test can make fail as "flock"; false with errno set.
bool LockFile(int fd, int operation);

// What a file is, for a refusal ("dowiązanie symboliczne"); empty for a
// plain file.
QString KindOf(mode_t mode);

// Reads an open file whole, at most `limit` bytes and one more (so that a
// larger one shows); false with errno set when a read failed.
bool ReadWhole(int fd, qint64 limit, QByteArray* bytes);

// Writes all bytes; false with errno set (ENOSPC for a write that wrote nothing).
bool WriteAll(int fd, const char* data, qint64 size);

// A folder's path with links resolved, or cleaned where it does not exist.
QString RealFolder(const QString& folder);

// A file descriptor closed with its scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor();
    // Hands the descriptor over; this one closes nothing then.
    int release();
};

} // namespace db

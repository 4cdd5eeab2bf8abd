// A file written whole or not at all under its name.
#include "platform/files/FileHelpers.h"
#include "platform/files/FileHooks.h"
#include "platform/files/OpenFolder.h"
#include "platform/files/WorkFiles.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

// All of `bytes` written and flushed to the disk.
bool WriteFlushed(int fd, const QByteArray& bytes)
{
    FileStep();
    if (!WriteAll(fd, bytes.constData(), bytes.size()))
        return false;
    FileStep();
    return !Faulted("fsync") && ::fsync(fd) == 0;
}

// The error of a failed call kept across the clean-up after it.
struct KeepErrno
{
    int error = errno;
    ~KeepErrno() { errno = error; }
};

} // namespace

OpenFolder::Written OpenFolder::writeWhole(const QString& name, const QByteArray& bytes, bool onlyWhereNone) const
{
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return Written::No;
    }
    QString temp;
    // Locked, so that another program's clean-up leaves it while it is written.
    const Descriptor fd{createWorkFile(TempFileMark(), &temp)};
    if (fd.fd < 0)
        return Written::No;
    const QByteArray from = Native(temp);
    const auto fail = [&](Written w) {
        KeepErrno keep;
        ::unlinkat(m_fd, from.constData(), 0);
        return w;
    };
    if (!LockFile(fd.fd, LOCK_EX | LOCK_NB) || !WriteFlushed(fd.fd, bytes))
        return fail(Written::No);
    if (!onlyWhereNone) {
        if (!rename(temp, name))
            return fail(Written::No);
    } else {
        FileStep();
        const int rc = Faulted("renameat2")
                           ? -1
                           : ::renameat2(m_fd, from.constData(), m_fd, Native(name).constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
            // A file system without that rename: a second name, which is
            // never given over another file, then the first name goes.
            if (!link(temp, name)) {
                if (errno == EEXIST)
                    return fail(Written::NameTaken);
                fail(Written::No);
                return writeInPlace(name, bytes);
            }
            // Left behind, it is a work file no journal names: the next
            // clean-up takes it.
            remove(temp);
        } else if (rc != 0) {
            return fail(errno == EEXIST ? Written::NameTaken : Written::No);
        }
    }
    // From here the name is the new file: a folder that cannot be flushed
    // changes nothing of what is now true of it.
    sync();
    return Written::Yes;
}

OpenFolder::Written OpenFolder::writeInPlace(const QString& name, const QByteArray& bytes) const
{
    // Neither an exclusive rename nor links: the file is made under its name
    // at once. One left half-written is no file of the program's format:
    // its reader removes it, as nothing was done under it.
    const Descriptor direct{open(name, O_RDWR | O_CREAT | O_EXCL, 0600)};
    if (direct.fd < 0)
        return errno == EEXIST ? Written::NameTaken : Written::No;
    if (!WriteFlushed(direct.fd, bytes)) {
        KeepErrno keep;
        ::unlinkat(m_fd, Native(name).constData(), 0);
        return Written::No;
    }
    sync();
    return Written::Yes;
}

} // namespace db

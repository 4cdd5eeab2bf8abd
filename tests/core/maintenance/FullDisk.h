/*
 * Simulates a full disk for SQLite by wrapping the default VFS. The wrapper keeps the real VFS's
 * hooks but replaces xOpen, so each file opened through it gets a File record whose methods
 * forward to the real file. Write is the one method that adds a check, against a size limit.
 * Whether a file is limited is decided once, at open time, from its name, and refusals are counted
 * across all limited files. Connections opened while the object lives go through the wrapper, and
 * its destructor makes the real VFS the default again.
 */
#pragma once
// A disk that fills up: while a FullDisk lives, every file whose name ends in
// the given text takes writes only up to the given size; a write beyond it
// fails as the engine fails on a full disk (SQLITE_FULL). Every other file,
// and the same file once the FullDisk is gone, writes as always.
#include <sqlite3.h>

#include <cstring>
#include <string>

class FullDisk
{
public:
    FullDisk(std::string nameEnd, sqlite3_int64 room) : m_end(std::move(nameEnd)), m_room(room)
    {
        // Looked up before registering, so m_real is the VFS that was default until now, and every
        // forwarded call goes to it.
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "full_disk";
        // Each file object the engine allocates must hold the File header and, right after it, the
        // real VFS's own file object; e.g. a real szOsFile of 100 bytes and a 24-byte File give
        // 124.
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &Open;
        // makeDflt = 1: connections opened afterwards without a VFS name use this wrapper.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FullDisk()
    {
        sqlite3_vfs_unregister(&m_vfs);
        // Re-registering the saved VFS with makeDflt = 1 makes it the default again, rather than
        // whichever VFS is next in the engine's list.
        sqlite3_vfs_register(m_real, 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // How many writes were refused.
    int refused() const { return m_refused; }

private:
    // The layout the engine sees for each file. base comes first, so the engine's sqlite3_file
    // pointer is also a File pointer (see Of), and the real file's object fills the bytes right
    // after the struct, which real() reaches as this + 1.
    struct File
    {
        sqlite3_file base;
        FullDisk* disk;
        bool limited;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        // pAppData was set to the FullDisk in the constructor, so every file reaches its limit and
        // counter through it.
        auto* disk = static_cast<FullDisk*>(vfs->pAppData);
        File* f = Of(file);
        f->disk = disk;
        const size_t length = name ? std::strlen(name) : 0;
        // A suffix test: for a name of length 12 and m_end of length 8, strcmp starts at offset 4
        // of the name. A name shorter than the suffix is never limited.
        f->limited = length >= disk->m_end.size()
                     && std::strcmp(name + length - disk->m_end.size(), disk->m_end.c_str()) == 0;
        const int rc = disk->m_real->xOpen(disk->m_real, name, f->real(), flags, outFlags);
        // The engine does not call xClose on a file whose pMethods is null after xOpen. Leaving it
        // null whenever the real open left its own null keeps Close from forwarding to a file that
        // was never opened.
        f->base.pMethods = f->real()->pMethods ? &kMethods : nullptr;
        return rc;
    }

    static int Close(sqlite3_file* f) { return Of(f)->real()->pMethods->xClose(Of(f)->real()); }
    static int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 at)
    {
        return Of(f)->real()->pMethods->xRead(Of(f)->real(), b, n, at);
    }
    static int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at)
    {
        File* file = Of(f);
        // The test is on the end of the write, at + n. With m_room 98304 (96 KiB), a 4096-byte
        // page at offset 94208 still fits, and the next one, at 98304, is refused. With m_room 0,
        // every non-empty write to a limited file fails. Reads and truncation pass through, so a
        // refused file can still shrink.
        if (file->limited && at + n > file->disk->m_room) {
            ++file->disk->m_refused;
            return SQLITE_FULL;
        }
        return file->real()->pMethods->xWrite(file->real(), b, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size)
    {
        return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
    static int Unlock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out)
    {
        return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg)
    {
        return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
    static int DeviceCharacteristics(sqlite3_file* f)
    {
        return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
    }
    static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
    {
        return Of(f)->real()->pMethods->xShmMap(Of(f)->real(), page, size, extend, p);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Of(f)->real()->pMethods->xShmBarrier(Of(f)->real()); }
    static int ShmUnmap(sqlite3_file* f, int remove)
    {
        return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), remove);
    }
    // No reads through a memory map: every page comes through Read.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** p)
    {
        *p = nullptr;
        return SQLITE_OK;
    }
    // Fetch hands out no page, so there is nothing to release.
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    // Version 3 tells the engine that the shared-memory entries and Fetch/Unfetch are present. The
    // initializer must follow the field order of sqlite3_io_methods.
    static constexpr sqlite3_io_methods kMethods = {
        3,        &Close,       &Read,      &Write,        &Truncate, &Sync,   &FileSize,
        &Lock,    &Unlock,      &CheckReservedLock, &FileControl, &SectorSize, &DeviceCharacteristics,
        &ShmMap,  &ShmLock,     &ShmBarrier, &ShmUnmap,    &Fetch,    &Unfetch,
    };

    std::string m_end;
    // The largest end offset that a write to a limited file may reach.
    sqlite3_int64 m_room;
    sqlite3_vfs* m_real = nullptr;
    // The engine keeps this pointer while the VFS is registered, so the object must not move;
    // copying is deleted for that reason.
    sqlite3_vfs m_vfs{};
    // Counts refused writes, shared by all limited files opened through this VFS.
    int m_refused = 0;
};

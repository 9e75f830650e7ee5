/*
 * Puts an SQLite file layer over the default one, and this layer fails chosen writes. Each open
 * file carries a small header holding its name, placed in front of the system's own file. Every
 * method passes through to that inner file, but write, truncate and sync first ask faultFor
 * whether the one active fault matches. A DatabaseWriteFault sets and clears that fault under
 * faultMutex. The layer is registered once, when the first object is made, and stays registered.
 * The counters are atomics, so failed() and the last error can be read without the lock while
 * connections write.
 */
#include "DatabaseWriteFault.h"

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace qv::test {

namespace {

// This is the fault a DatabaseWriteFault sets: the step that fails, the system error it reports,
// and the bytes a file's path must contain, in file-name encoding.
struct DatabaseFault
{
    WriteStep step;
    int error;
    QByteArray pathPart;
};

std::mutex faultMutex;
// It is empty when no DatabaseWriteFault lives, and is read and written only under faultMutex.
std::optional<DatabaseFault> activeFault;
// Each new DatabaseWriteFault resets it to 0, and faultFor counts it up.
std::atomic<int> failedWrites{0};
// The system error of the last write failed, which the file layer gives as its last error.
std::atomic<int> lastError{0};

// This is the default layer found at install time, and every call is passed on to it.
sqlite3_vfs* systemLayer = nullptr;
// A copy of the system layer with its open, delete, access, full-path and last-error entries
// replaced; its other entries stay the system's.
sqlite3_vfs faultLayer;

// An open file: the system layer's file follows this header in the same block.
struct File
{
    // This comes first, so a File pointer and the sqlite3_file pointer SQLite holds are the same
    // address.
    sqlite3_file base;
    const char* name; // SQLite keeps it valid until the file is closed; null for a temporary file
};

// The system's file starts right after the File header, in the block of szOsFile bytes that SQLite
// allocated.
sqlite3_file* inner(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
}

// The error that the step of a write to file fails with, or 0.
int faultFor(sqlite3_file* file, WriteStep step)
{
    const char* name = reinterpret_cast<File*>(file)->name;
    const std::lock_guard lock(faultMutex);
    // A temporary file, which has no name, never fails, and neither does a step other than the
    // fault's.
    if (!activeFault || activeFault->step != step || !name ||
        !QByteArray(name).contains(activeFault->pathPart))
        return 0;
    // The failure is counted and its error recorded under the lock, before the error is returned.
    ++failedWrites;
    lastError = activeFault->error;
    return activeFault->error;
}

int closeFile(sqlite3_file* file)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xClose(real);
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // As SQLite's own file layer does: a write refused for want of space is SQLITE_FULL.
    if (const int error = faultFor(file, WriteStep::Write))
        return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    sqlite3_file* real = inner(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    // Any nonzero fault error gives the same truncate error; the system error is told only through
    // lastSystemError.
    if (faultFor(file, WriteStep::Truncate))
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* real = inner(file);
    return real->pMethods->xTruncate(real, size);
}

int syncFile(sqlite3_file* file, int flags)
{
    if (faultFor(file, WriteStep::Sync))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* real = inner(file);
    return real->pMethods->xSync(real, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xFileSize(real, size);
}

int lockFile(sqlite3_file* file, int level)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xLock(real, level);
}

int unlockFile(sqlite3_file* file, int level)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xUnlock(real, level);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xFileControl(real, op, argument);
}

int sectorSize(sqlite3_file* file)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xSectorSize(real);
}

int deviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xShmMap(real, region, size, extend, mapped);
}

int shmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void shmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = inner(file);
    real->pMethods->xShmBarrier(real);
}

int shmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xFetch(real, offset, amount, pages);
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pages)
{
    sqlite3_file* real = inner(file);
    return real->pMethods->xUnfetch(real, offset, pages);
}

// This is version 3 of the method table, so the shared-memory and memory-map entries are forwarded
// too.
const sqlite3_io_methods fileMethods = {
    3,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* header = reinterpret_cast<File*>(file);
    // This is cleared first so that, if the system layer fails before setting up its file, SQLite
    // finds no methods to close.
    header->base.pMethods = nullptr;
    header->name = name;
    sqlite3_file* real = inner(file);
    const int opened = systemLayer->xOpen(systemLayer, name, real, flags, outFlags);
    // The system's file must be closed through this one whenever it was set up.
    if (real->pMethods)
        header->base.pMethods = &fileMethods;
    return opened;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir)
{
    return systemLayer->xDelete(systemLayer, name, syncDir);
}

int accessFile(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return systemLayer->xAccess(systemLayer, name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return systemLayer->xFullPathname(systemLayer, name, size, out);
}

int lastSystemError(sqlite3_vfs*, int size, char* text)
{
    // After a fault, SQLite gets the fault's system error, and the text buffer is left untouched.
    // Otherwise it gets the system's own last error.
    if (const int error = lastError.load())
        return error;
    return systemLayer->xGetLastError(systemLayer, size, text);
}

// Puts the fault layer over the system's as SQLite's default, once.
void installFaultLayer()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Passing nullptr finds the current default. It runs before this layer is registered, so
        // that default is the layer beneath.
        systemLayer = sqlite3_vfs_find(nullptr);
        faultLayer = *systemLayer;
        faultLayer.zName = "qv-write-faults";
        // Each file SQLite allocates gets room for the File header plus the system's own file.
        faultLayer.szOsFile = int(sizeof(File)) + systemLayer->szOsFile;
        faultLayer.pNext = nullptr;
        faultLayer.xOpen = openFile;
        faultLayer.xDelete = deleteFile;
        faultLayer.xAccess = accessFile;
        faultLayer.xFullPathname = fullPathname;
        faultLayer.xGetLastError = lastSystemError;
        // The 1 makes it the default, so connections opened from now on go through it.
        sqlite3_vfs_register(&faultLayer, 1);
    });
}

} // namespace

DatabaseWriteFault::DatabaseWriteFault(WriteStep step, int error, const QString& pathPart)
{
    // The layer is installed before the fault is set, and it stays after the object ends.
    installFaultLayer();
    const std::lock_guard lock(faultMutex);
    activeFault = DatabaseFault{step, error, QFile::encodeName(pathPart)};
    // A new fault starts with no failures counted and no last error.
    failedWrites = 0;
    lastError = 0;
}

DatabaseWriteFault::~DatabaseWriteFault()
{
    const std::lock_guard lock(faultMutex);
    // Clearing lastError too makes the layer report the system's own last error again.
    activeFault.reset();
    lastError = 0;
}

int DatabaseWriteFault::failed() const
{
    // This is read without the lock, since the count is atomic.
    return failedWrites.load();
}

} // namespace qv::test

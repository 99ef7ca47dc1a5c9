/*
 * Carries out durable file operations on the native file system behind engine paths, which
 * ResolveNativePath turns into native ones before any system call. A durable write goes to a
 * hidden temporary file beside the target, is fsynced, renamed over the target, and then the
 * folder is fsynced. Copies sync every copied file and folder. A failing call becomes a
 * SystemFileError through Fail, carrying that call's errno. Three process-wide hooks are consulted
 * on the way: NotifyFileOperation before each step, and the fault hooks inside RenameNative and
 * SyncNative, which every rename and every folder or tree sync here passes through.
 */
#include "engine/files/DurableFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "engine/core/Error.h"
#include "engine/core/SystemError.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"

namespace LumoraEngine {

namespace {

// Shared by every call in this file; null means no hook.
FileOperationHook g_hook = nullptr;
RenameFaultHook g_renameFault = nullptr;
SyncFaultHook g_syncFault = nullptr;

// The error names the system's reason (errno of the call that failed; 0 when none is known).
[[noreturn]] void Fail(const std::wstring& what, const std::wstring& path, int error)
{
    // For example, what "write" and a path give "Failed to write '<path>'".
    throw SystemFileError(L"Failed to " + what + L" '" + path + L"'", error);
}

// The errno of a call that failed; one that failed without setting it (a short write that wrote
// nothing) counts as a full disk, the only reason a regular file takes no bytes.
int LastError() { return errno != 0 ? errno : ENOSPC; }

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// for a folder sync.
std::string ParentOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : native.substr(0, slash);
}

// errno tells why it failed.
bool WriteAll(int fd, const u8* data, size_t size)
{
    // write may take fewer bytes than asked, so it loops until all are written. EINTR retries the
    // call, and a zero return sets ENOSPC so the caller's LastError has a reason.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Entries of a folder (hidden ones too, without "." and ".."), in byte order.
bool ReadEntries(const std::string& native, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr) {
        return false;
    }
    // readdir returns null both at the end and on failure; only a failure sets errno, so it starts
    // at zero.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    // Sorting makes the order of copy and sync steps, and of hook calls, the same on every run.
    std::sort(names.begin(), names.end());
    return ok;
}

// lstat does not follow links, so a symlink or special file is neither synced nor descended into.
// A folder is synced after all its children. Nesting deeper than 64 fails with ELOOP. The wide
// path, joined with backslashes, is only for messages.
void SyncTreeNative(const std::string& native, const std::wstring& path, int depth)
{
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) {
        Fail(L"sync", path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        if (depth > 64) {
            Fail(L"sync", path, ELOOP);
        }
        std::vector<std::string> names;
        if (!ReadEntries(native, names)) {
            Fail(L"sync", path, errno);
        }
        for (const std::string& name : names) {
            SyncTreeNative(native + "/" + name, path + L"\\" + StringToWide(name), depth + 1);
        }
    } else if (!S_ISREG(info.st_mode)) {
        return;
    }
    NotifyFileOperation();
    if (!SyncNative(native)) {
        Fail(L"sync", path, errno);
    }
}

// O_TRUNC makes an existing destination get replaced. Both descriptors are closed on every path
// before Fail throws.
void CopyFileNative(const std::string& from, const std::string& to, const std::wstring& source)
{
    NotifyFileOperation();
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        Fail(L"copy", source, errno);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        Fail(L"copy", source, error);
    }
    // Only the first failure is kept; later ones from fsync or close do not overwrite it.
    int error = 0;
    std::vector<u8> buffer(65536);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n == 0 ? 0 : errno;
            break;
        }
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            error = LastError();
            break;
        }
    }
    // fsync and close still run after a failed read or write so the descriptor is released.
    if (::fsync(out) != 0 && error == 0) {
        error = LastError();
    }
    if (::close(out) != 0 && error == 0) {
        error = LastError();
    }
    ::close(in);
    if (error != 0) {
        Fail(L"copy", source, error);
    }
}

void CopyTreeNative(const std::string& from, const std::string& to, const std::wstring& source,
                    const std::vector<std::string>& kept, int depth)
{
    NotifyFileOperation();
    if (depth > 64) {
        Fail(L"copy", source, ELOOP);
    }
    // EEXIST is accepted, so copying into an existing folder merges into it.
    if (::mkdir(to.c_str(), 0777) != 0 && errno != EEXIST) {
        Fail(L"copy", source, errno);
    }
    std::vector<std::string> names;
    if (!ReadEntries(from, names)) {
        Fail(L"copy", source, errno);
    }
    for (const std::string& name : names) {
        // Names from readdir are never empty, so name[0] exists. A hidden name is copied only when
        // it appears in kept.
        if (name[0] == '.' && std::find(kept.begin(), kept.end(), name) == kept.end()) {
            continue;
        }
        const std::string child = from + "/" + name;
        struct stat info {};
        if (::lstat(child.c_str(), &info) != 0) {
            Fail(L"copy", source, errno);
        }
        const std::wstring childPath = source + L"\\" + StringToWide(name);
        if (S_ISDIR(info.st_mode)) {
            CopyTreeNative(child, to + "/" + name, childPath, kept, depth + 1);
        } else if (S_ISREG(info.st_mode)) {
            CopyFileNative(child, to + "/" + name, childPath);
        }
    }
    // The folder is synced after its contents, so its entries are on disk once the call returns.
    NotifyFileOperation();
    if (!SyncNative(to)) {
        Fail(L"sync", source, errno);
    }
}

} // namespace

void SetFileOperationHook(FileOperationHook hook) { g_hook = hook; }

void NotifyFileOperation()
{
    if (g_hook != nullptr) {
        g_hook();
    }
}

void SetRenameFaultHook(RenameFaultHook hook) { g_renameFault = hook; }

void SetSyncFaultHook(SyncFaultHook hook) { g_syncFault = hook; }

// A nonzero hook answer fails the sync without opening anything. fsync's errno is saved before
// close can change it. The result is true only when both fsync and close succeed.
bool SyncNative(const std::string& native)
{
    if (g_syncFault != nullptr) {
        if (const int error = g_syncFault(native); error != 0) {
            errno = error;
            return false;
        }
    }
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) {
        errno = error;
    }
    return closed && ok;
}

// The hook sees the target path only. Its errno stands in place of the real rename's.
int RenameNative(const std::string& from, const std::string& to)
{
    if (g_renameFault != nullptr) {
        if (const int error = g_renameFault(to); error != 0) {
            errno = error;
            return -1;
        }
    }
    return ::rename(from.c_str(), to.c_str());
}

void SyncPath(const std::wstring& path)
{
    NotifyFileOperation();
    if (!SyncNative(ResolveNativePath(path))) {
        Fail(L"sync", path, errno);
    }
}

void SyncTree(const std::wstring& folder)
{
    const std::string native = ResolveNativePath(folder);
    struct stat info {};
    // Only a missing folder is silently skipped. Any other lstat failure reaches SyncTreeNative,
    // which stats again and throws.
    if (::lstat(native.c_str(), &info) != 0 && errno == ENOENT) {
        return;
    }
    SyncTreeNative(native, folder, 0);
}

void WriteFileDurably(const std::wstring& path, const void* data, u32 size)
{
    CreateDirectories(path);
    const std::string target = ResolveNativePath(path);
    const std::string folder = ParentOf(target);
    const size_t slash = target.rfind('/');
    // Target "/saves/slot1.dat" gives "/saves/.slot1.dat.new". Being in the same folder keeps it
    // on the same file system, so the rename below replaces the target in one step.
    const std::string temporary = folder + "/." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".new";
    NotifyFileOperation();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail(L"write", path, FileCreationError(temporary, errno));
    }
    // fsync runs only after a full write, while close always runs. Any error removes the temporary
    // and leaves the target untouched.
    int error = WriteAll(fd, static_cast<const u8*>(data), size) ? 0 : LastError();
    NotifyFileOperation();
    if (error == 0 && ::fsync(fd) != 0) {
        error = LastError();
    }
    if (::close(fd) != 0 && error == 0) {
        error = LastError();
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail(L"write", path, error);
    }
    NotifyFileOperation();
    if (RenameNative(temporary, target) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        Fail(L"write", path, error);
    }
    NotifyFileOperation();
    // Syncing the folder puts the rename itself on disk. A failure here throws after the new
    // contents are already in place.
    if (!SyncNative(folder)) {
        Fail(L"sync", path, errno);
    }
}

std::vector<u8> ReadWholeFile(const std::wstring& path, u32 maxSize)
{
    const int fd = ::open(ResolveNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(L"Failed to open '" + path + L"' file");
    }
    std::vector<u8> bytes;
    u8 buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The limit is checked per chunk. With maxSize 10000 and a 10001-byte file, the third read
        // brings 8192 + 1809 = 10001 bytes and throws. A file of exactly maxSize is accepted.
        if (n < 0 || bytes.size() + static_cast<size_t>(n) > maxSize) {
            ::close(fd);
            throw FileError(L"Failed to read '" + path + L"' file");
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void RenamePath(const std::wstring& from, const std::wstring& to)
{
    NotifyFileOperation();
    // Going through RenameNative lets the rename fault hook apply here as well.
    if (RenameNative(ResolveNativePath(from), ResolveNativePath(to)) != 0) {
        throw SystemFileError(L"Failed to rename '" + from + L"' to '" + to + L"'", errno);
    }
}

void CopyFileDurably(const std::wstring& source, const std::wstring& destination)
{
    CopyFileNative(ResolveNativePath(source), ResolveNativePath(destination), source);
}

void CopyTreeDurably(const std::wstring& source, const std::wstring& destination,
                     const std::vector<std::string>& keptHiddenNames)
{
    CopyTreeNative(ResolveNativePath(source), ResolveNativePath(destination), source, keptHiddenNames, 0);
}

} // namespace LumoraEngine

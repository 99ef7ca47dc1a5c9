/*
 * Gives the engine's File interface a disk file behind a POSIX descriptor. The constructor
 * resolves the engine path and opens it with flags chosen by the open mode. It refuses folders
 * and, when reading, files too large for 32-bit sizes, and records the size once; a written file
 * keeps size 0. Read and Write loop until the full count has moved, retrying interrupted calls,
 * and report the count done instead of failing. Close drops the mapping record before the
 * descriptor, and a second call returns true at once, so the destructor can call it again.
 */
#include "engine/files/EngineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "engine/core/Error.h"
#include "engine/core/SystemError.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"

namespace LumoraEngine {

namespace {

// The one place where the disk layer turns an engine path into the path it opens: the exact path,
// or else the names found in another case (a data tree authored with capitals).
std::string NativePathForOpen(const std::wstring& path)
{
    return ResolveNativePath(path);
}

// Builds the open error: the message shows the errno value as an unsigned number, and the same
// value goes to SystemFileError.
SystemFileError OpenFailure(const std::wstring& path, int error)
{
    return SystemFileError(L"Can't create file '" + path + L"' GetLastError = " + std::to_wstring(static_cast<u32>(error)),
                     error);
}

} // namespace

EngineFile::EngineFile(const std::wstring& path, i32 openMode, i32 sharedMode) : m_path(path)
{
    m_openMode = openMode;
    m_sharedMode = sharedMode;
    // Only modes 0 to 3 exist: 0 and 1 read, 2 and 3 write (IsWriting).
    if (openMode < 0 || openMode > 3) {
        throw FileError(L"Invalid open mode for file " + path);
    }
    const std::string native = NativePathForOpen(path);
    // Writing creates the file or empties it; O_CLOEXEC closes the descriptor in any program this
    // process later executes.
    const int flags = IsWriting() ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    do {
        // 0666 is the requested permission, reduced by the process umask; the open is repeated
        // while a signal interrupts it.
        m_descriptor = ::open(native.c_str(), flags, 0666);
    } while (m_descriptor < 0 && errno == EINTR);
    if (m_descriptor < 0) {
        const int error = errno;
        // errno is saved before any later call can change it; for a failed create, the value
        // reported comes from FileCreationError, given the native path and that errno.
        throw OpenFailure(path, IsWriting() ? FileCreationError(native, error) : error);
    }
    struct stat info {};
    if (::fstat(m_descriptor, &info) != 0) {
        const int error = errno;
        Close();
        throw OpenFailure(path, error);
    }
    // On POSIX a folder opens for reading, so it is refused here with EISDIR after its descriptor
    // is closed.
    if (S_ISDIR(info.st_mode)) {
        Close();
        throw OpenFailure(path, EISDIR);
    }
    if (!IsWriting()) {
        // Sizes are 32-bit, so a file of 4294967296 bytes or more is refused with EFBIG rather
        // than having its size cut.
        if (static_cast<u64>(info.st_size) > std::numeric_limits<u32>::max()) {
            Close();
            throw OpenFailure(path, EFBIG);
        }
        m_size = static_cast<u32>(info.st_size);
    }
}

EngineFile::~EngineFile()
{
    Close();
}

bool EngineFile::Close()
{
    m_mapping.reset();
    if (m_descriptor < 0) {
        return true;
    }
    bool ok = true;
    // Only a written file opened with shared mode 1 is synced; a failed fsync still closes the
    // descriptor but makes the result false.
    if (IsWriting() && m_sharedMode == 1 && ::fsync(m_descriptor) != 0) {
        ok = false;
    }
    // The descriptor is released even when close reports an error; retrying could close another file.
    if (::close(m_descriptor) != 0 && errno != EINTR) {
        ok = false;
    }
    m_descriptor = -1;
    return ok;
}

void EngineFile::Read(void* buffer, u32 count, u32* read)
{
    u32 done = 0;
    auto* out = static_cast<u8*>(buffer);
    // Stops at end of file (read returns 0) or on any error other than EINTR; the caller learns of
    // either only through the count.
    while (m_descriptor >= 0 && done < count) {
        const ssize_t n = ::read(m_descriptor, out + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<u32>(n);
    }
    if (read != nullptr) {
        *read = done;
    }
}

void EngineFile::Write(const void* buffer, u32 count, u32* written)
{
    u32 done = 0;
    const auto* in = static_cast<const u8*>(buffer);
    while (m_descriptor >= 0 && done < count) {
        const ssize_t n = ::write(m_descriptor, in + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<u32>(n);
    }
    if (written != nullptr) {
        *written = done;
    }
}

void EngineFile::Seek(i32 origin, i32 distance)
{
    int whence = 0;
    switch (origin) {
    case SeekStart:
        whence = SEEK_SET;
        break;
    case SeekEnd:
        whence = SEEK_END;
        break;
    case SeekCurrent:
        whence = SEEK_CUR;
        break;
    default:
        return;
    }
    if (m_descriptor >= 0) {
        // Positions are unsigned 32-bit: from the start the distance is one. Otherwise a target before
        // the start fails and leaves the pointer where it was.
        const off_t offset = whence == SEEK_SET ? static_cast<off_t>(static_cast<u32>(distance))
                                                : static_cast<off_t>(distance);
        ::lseek(m_descriptor, offset, whence);
    }
}

u32 EngineFile::Tell()
{
    if (m_descriptor < 0) {
        return 0;
    }
    // The position is asked of the descriptor itself, so it follows every read and write; a failed
    // lseek reports 0.
    const off_t position = ::lseek(m_descriptor, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<u32>(position);
}

const FileMapping* EngineFile::CreateMapping()
{
    // Only the descriptor and size are recorded; nothing is mapped here. A second call returns the
    // same record, and Close releases it.
    if (m_mapping == nullptr && m_descriptor >= 0 && !IsWriting() && m_size > 0) {
        m_mapping = std::make_unique<FileMapping>();
        m_mapping->descriptor = m_descriptor;
        m_mapping->fileSize = m_size;
    }
    return m_mapping.get();
}

} // namespace LumoraEngine

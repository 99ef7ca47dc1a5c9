/*
 * Maps a read-only window onto a byte range of a file with mmap and hands out a pointer to the
 * window's first byte. The constructor checks the window against the mapping's file size, gets a
 * page-aligned view from ComputeView and maps it. Read copies out of the window and advances a
 * position that Seek keeps within 0..size. Close unmaps the view and zeroes data, size and
 * position, and the destructor calls it, so a closed window refuses every read of one byte or
 * more.
 */
#include "engine/files/MemoryMappedFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "engine/core/Error.h"
#include "engine/files/EngineFile.h"

namespace LumoraEngine {

namespace {

// Stands for the data of an empty window, which maps nothing.
const u8 g_emptyWindow = 0;

} // namespace

u32 MemoryMappedFile::GetAllocationGranularity()
{
    // The static local is set up once, on the first call; if sysconf fails and returns -1, 4096 is
    // used instead.
    static const u32 granularity = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<u32>(page) : 4096u;
    }();
    return granularity;
}

void MemoryMappedFile::ComputeView(u32 offset, u32 size, u32 granularity, u64 fileSize, u32& alignedOffset,
                                   u64& viewLength)
{
    // Example: offset 5000, size 100, granularity 4096 and file size 6000 give an aligned offset
    // of 4096. The raw length is 1004, rounded up to 4096, and then cut to 6000 - 4096 = 1904.
    alignedOffset = offset - offset % granularity;
    u64 length = static_cast<u64>(offset) + size - alignedOffset;
    if (length % granularity != 0) {
        length += granularity - length % granularity;
    }
    // The rounded length may pass the end of the file: map only to the end.
    if (alignedOffset + length > fileSize) {
        // A view that would start at or past the end of the file gets length 0.
        length = fileSize > alignedOffset ? fileSize - alignedOffset : 0;
    }
    viewLength = length;
}

MemoryMappedFile::MemoryMappedFile(const FileMapping* mapping, u32 offset, u32 size) : m_offset(offset)
{
    m_size = size;
    // The end of the window is summed in 64 bits, so offset plus size cannot wrap past the file
    // size check.
    if (mapping == nullptr || mapping->descriptor < 0 || static_cast<u64>(offset) + size > mapping->fileSize) {
        throw FileError(L"Mmap failed!");
    }
    ComputeView(offset, size, GetAllocationGranularity(), mapping->fileSize, m_alignedOffset, m_viewLength);
    // A zero-length mmap is refused by the system, so an empty window maps nothing. It points at
    // the static byte instead, which keeps the data pointer non-null.
    if (size == 0) {
        m_viewLength = 0;
        m_data = &g_emptyWindow;
        return;
    }
    void* view = ::mmap(nullptr, static_cast<size_t>(m_viewLength), PROT_READ, MAP_SHARED, mapping->descriptor,
                        static_cast<off_t>(m_alignedOffset));
    if (view == MAP_FAILED) {
        throw FileError(L"Mmap failed!");
    }
    m_view = view;
    // The window begins inside the first page, for example at 5000 - 4096 = 904 bytes into the
    // view.
    m_data = static_cast<const u8*>(view) + (offset - m_alignedOffset);
}

MemoryMappedFile::~MemoryMappedFile()
{
    Close();
}

bool MemoryMappedFile::Close()
{
    // m_view is null for an empty window and after an earlier Close, so munmap runs at most once
    // per view.
    if (m_view != nullptr) {
        ::munmap(m_view, static_cast<size_t>(m_viewLength));
        m_view = nullptr;
    }
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    return true;
}

void MemoryMappedFile::Read(void* buffer, u32 count, u32* read)
{
    if (count == 0) {
        if (read != nullptr) {
            *read = 0;
        }
        return;
    }
    // The position never exceeds the size, so the subtraction cannot wrap.
    if (m_data == nullptr || count > m_size - m_position) {
        throw FileError(L"Trying to read over memmaped region!");
    }
    std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    if (read != nullptr) {
        *read = count;
    }
}

void MemoryMappedFile::Write(const void*, u32, u32*)
{
    throw Error(L"Cant write to memmaped file!");
}

void MemoryMappedFile::Seek(i32 origin, i32 distance)
{
    i64 target = 0;
    switch (origin) {
    // A negative distance turns into a large unsigned value and is then clamped to the size; for
    // example -1 moves to the end.
    case SeekStart:
        // Positions are unsigned 32-bit.
        target = static_cast<u32>(distance);
        break;
    case SeekEnd:
        // A positive distance from the end is ignored and leaves the position as it was, as does
        // an unknown origin.
        if (distance > 0) {
            return;
        }
        target = static_cast<i64>(m_size) + distance;
        break;
    case SeekCurrent:
        target = static_cast<i64>(m_position) + distance;
        break;
    default:
        return;
    }
    if (target < 0) {
        target = 0;
    }
    if (target > static_cast<i64>(m_size)) {
        target = m_size;
    }
    m_position = static_cast<u32>(target);
}

} // namespace LumoraEngine

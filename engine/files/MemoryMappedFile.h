#pragma once

#include "engine/files/File.h"

namespace LumoraEngine {

struct FileMapping;

// A read-only window onto a byte range of a mapped file. The view covers only the pages that hold
// the window; the window must lie inside the mapped file (touching a map past the end of a file is
// fatal on Linux), so the constructor checks it.
class MemoryMappedFile : public File {
public:
    // Throws FileError "Mmap failed!" for a null mapping, a window reaching past the end of the file,
    // or a refused map.
    MemoryMappedFile(const FileMapping* mapping, u32 offset, u32 size);
    ~MemoryMappedFile() override;

    // Throws FileError "Trying to read over memmaped region!" when the window holds fewer than
    // count bytes after the position.
    void Read(void* buffer, u32 count, u32* read) override;
    // Always throws Error "Cant write to memmaped file!".
    void Write(const void* buffer, u32 count, u32* written) override;
    // The position stays within 0..size.
    void Seek(i32 origin, i32 distance) override;
    u32 Tell() override { return m_position; }
    u32 GetSize() override { return m_size; }
    i32 GetOpenMode() override { return m_openMode; }
    i32 GetSharedMode() override { return m_sharedMode; }
    const u8* GetData() override { return m_data; }
    bool Close() override;

    u32 GetOffset() const { return m_offset; }
    u32 GetAlignedOffset() const { return m_alignedOffset; }
    u64 GetViewLength() const { return m_viewLength; }

    // Granularity of view starts: the page size, read once.
    static u32 GetAllocationGranularity();
    // Where a view of the window (offset, size) begins and how long it is: the offset rounded down
    // and the end rounded up to the granularity, the length cut at the end of the file.
    static void ComputeView(u32 offset, u32 size, u32 granularity, u64 fileSize, u32& alignedOffset,
                            u64& viewLength);

private:
    u32 m_offset = 0;
    u32 m_alignedOffset = 0;
    const u8* m_data = nullptr;
    void* m_view = nullptr;
    u64 m_viewLength = 0;
};

} // namespace LumoraEngine

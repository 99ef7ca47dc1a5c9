#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// A source or sink of bytes: a disk file or a read-only view of part of a mapped file.
// Positions and sizes are 32-bit; files of 4 GiB or more are outside the design.
class File {
public:
    // Seek origins, in the engine's own numbering (not the C runtime's).
    enum SeekOrigin : i32 { SeekStart = 0, SeekEnd = 1, SeekCurrent = 2 };

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File();

    // Copies up to count bytes; the count copied goes to *read when read is given.
    virtual void Read(void* buffer, u32 count, u32* read) = 0;
    // Writes count bytes; the count written goes to *written when written is given.
    virtual void Write(const void* buffer, u32 count, u32* written) = 0;
    // Origin 0 from the start, 1 from the end (distance added to the size), 2 from the current position.
    virtual void Seek(i32 origin, i32 distance) = 0;
    virtual u32 Tell() = 0;
    virtual u32 GetSize() = 0;
    virtual i32 GetOpenMode() = 0;
    virtual i32 GetSharedMode() = 0;
    // The whole contents in memory, or null when the file has none.
    virtual const u8* GetData() = 0;
    // Releases the file; false when the operating system reported an error while doing so (a failed
    // final flush of a written file). Destructors close silently; writers that must know call this.
    virtual bool Close() = 0;

protected:
    i32 m_openMode = 0;
    i32 m_sharedMode = 0;
    u32 m_position = 0;
    u32 m_size = 0;
};

} // namespace LumoraEngine

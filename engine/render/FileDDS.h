#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;
class Image;

// A DDS texture of the engine's variant: the 128-byte DDS header, a DXT1 to DXT5 pixel format, and
// level 0's DXT blocks compressed as one raw snappy block. Levels are read as the blocks themselves
// (format codes 7 to 11, for the device) or, when no render system exists, decoded into 32-bit
// pixels (format code 3).
class FileDDS {
public:
    static constexpr u32 HeaderSize = 128;
    static constexpr u32 ReadThreshold = 8388608;

    // Opens and checks the file; throws FileError.
    explicit FileDDS(const std::string& path);
    FileDDS(const FileDDS&) = delete;
    FileDDS& operator=(const FileDDS&) = delete;
    virtual ~FileDDS();

    u32 GetWidth() const;
    u32 GetHeight() const;
    u32 GetDepth() const;
    u32 GetMipCount() const;
    i32 GetFormat() const { return m_format; }
    // 8 for DXT1, 16 for DXT2 to DXT5, 0 for any other FourCC.
    u32 GetBlockSize() const;
    u32 GetLevelSize(u32 level) const;
    // Where a level would start in an uncompressed file.
    u32 GetLevelOffset(u32 face, u32 level) const;
    // Fills the image with a level; false after a logged failure (the image is then empty). Only
    // level 0 is stored in the file.
    bool LoadLevel(u32 level, Image& image);

    // The DXT number (1 to 5) of the FourCC, or 0.
    u32 GetDxtNumber() const;

private:
    void LevelDimensions(u32 level, u32& width, u32& height) const;
    // Level 0's compressed blocks, checked to decode to exactly size bytes. Throws FileError.
    const char* ReadPayload(u32 size, std::vector<u8>& copy, size_t& compressedSize);
    void Uncompress(const char* payload, size_t compressedSize, u8* out);

    std::unique_ptr<FileBinary> m_file;
    u32 m_header[32] = {};
    i32 m_format = 0;
    std::wstring m_path;
};

} // namespace LumoraEngine

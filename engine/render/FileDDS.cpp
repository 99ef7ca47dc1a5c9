/*
 * Reads a DDS file whose DXTn level 0 follows the 32-word header as one Snappy-compressed stream.
 * The constructor reads and checks the header and picks the image format: 6 plus the DXT number
 * when a texture device accepts that format, else 3. LoadLevel validates and uncompresses the
 * stream through ReadPayload and Uncompress. It then either hands the raw blocks to the image or
 * decodes them to 32-bit pixels with the DXT decoder. The header getters fall back to 1 when the
 * header's flag for a field is clear.
 */
#include "engine/render/FileDDS.h"

#include <snappy.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Dxt.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFiles.h"
#include "engine/render/TextureDevice.h"

namespace LumoraEngine {

namespace {

// Header numbers used (index = byte offset / 4).
constexpr u32 Flags = 2;
constexpr u32 Height = 3;
constexpr u32 Width = 4;
constexpr u32 Depth = 6;
constexpr u32 MipCount = 7;
constexpr u32 PixelFlags = 20;
constexpr u32 FourCC = 21;

// These bits are tested in the Flags word; FourCCValid is tested in the PixelFlags word instead.
constexpr u32 HeightValid = 0x2;
constexpr u32 WidthValid = 0x4;
constexpr u32 MipCountValid = 0x20000;
constexpr u32 DepthValid = 0x800000;
constexpr u32 FourCCValid = 0x4;

u32 DxtNumberOf(u32 fourCC)
{
    // The FourCC is read as a little-endian word, so the three letters sit in the low bytes and
    // the digit in the top one: DXT5 gives digit '5' and so 5, and any other code gives 0.
    if ((fourCC & 0x00FFFFFFu) != 0x00545844u) { // "DXT"
        return 0;
    }
    const u32 digit = fourCC >> 24;
    return digit >= '1' && digit <= '5' ? digit - '0' : 0;
}

} // namespace

FileDDS::FileDDS(const std::string& path) : m_path(StringToWide(path))
{
    m_file = OpenDataFile(path, ReadThreshold);
    // 32 words, which every header index above reads from.
    m_file->ReadUInt32Array(m_header, 32);
    if ((m_header[PixelFlags] & FourCCValid) == 0) {
        throw FileError(L"DDS format not supported (only DXTn)!");
    }
    const u32 dxt = GetDxtNumber();
    TextureDevice* device = GetTextureDevice();
    // Without a device the check is skipped, and the file is then decoded in software.
    if (device != nullptr && dxt != 0 && !device->IsTextureFormatSupported(6 + dxt)) {
        throw FileError(L"Video card not supported DXTn!");
    }
    // A non-DXT FourCC also ends up at format 3 here and is refused later by LoadLevel.
    m_format = device != nullptr && dxt != 0 ? static_cast<i32>(6 + dxt) : 3;
    // Sizes beyond what any picture of the engine may have are refused before anything is allocated.
    if (GetWidth() == 0 || GetHeight() == 0 || GetWidth() > Image::MaxFileSide || GetHeight() > Image::MaxFileSide) {
        throw FileError(L"Incorrect '" + m_path + L"' file format");
    }
}

FileDDS::~FileDDS() = default;

u32 FileDDS::GetWidth() const
{
    return (m_header[Flags] & WidthValid) != 0 ? m_header[Width] : 1;
}

u32 FileDDS::GetHeight() const
{
    return (m_header[Flags] & HeightValid) != 0 ? m_header[Height] : 1;
}

u32 FileDDS::GetDepth() const
{
    return (m_header[Flags] & DepthValid) != 0 ? m_header[Depth] : 1;
}

u32 FileDDS::GetMipCount() const
{
    return (m_header[Flags] & MipCountValid) != 0 ? m_header[MipCount] : 1;
}

u32 FileDDS::GetDxtNumber() const
{
    return DxtNumberOf(m_header[FourCC]);
}

u32 FileDDS::GetBlockSize() const
{
    const u32 dxt = GetDxtNumber();
    return dxt == 0 ? 0 : DxtBlockBytes(dxt);
}

void FileDDS::LevelDimensions(u32 level, u32& width, u32& height) const
{
    width = GetWidth();
    height = GetHeight();
    // Each step halves and rounds down, never below 1, and stops early at 1 x 1: 100 x 40 at level
    // 3 goes to 50 x 20, 25 x 10, then 12 x 5.
    for (u32 i = 0; i < level && (width > 1 || height > 1); ++i) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

u32 FileDDS::GetLevelSize(u32 level) const
{
    u32 w = 0;
    u32 h = 0;
    LevelDimensions(level, w, h);
    // Partial blocks round up: a 10 x 6 DXT5 level is 3 x 2 blocks of 16 bytes, 96 bytes in all; a
    // non-DXT file gives 0, and a size past the u32 range is held at its maximum.
    const u64 size = static_cast<u64>((w + 3) / 4) * ((h + 3) / 4) * GetBlockSize();
    return static_cast<u32>(std::min<u64>(size, 0xFFFFFFFFu));
}

u32 FileDDS::GetLevelOffset(u32 face, u32 level) const
{
    // Each face stores all its levels in turn, so face f starts after f full chains and the level
    // starts after that face's earlier levels; the count is capped at 32 levels.
    const u32 levels = std::min<u32>(GetMipCount(), 32);
    u64 all = 0;
    u64 before = 0;
    for (u32 i = 0; i < levels; ++i) {
        all += GetLevelSize(i);
        if (i < level) {
            before += GetLevelSize(i);
        }
    }
    const u64 offset = HeaderSize + static_cast<u64>(face) * all + before;
    return static_cast<u32>(std::min<u64>(offset, 0xFFFFFFFFu));
}

const char* FileDDS::ReadPayload(u32 size, std::vector<u8>& copy, size_t& compressedSize)
{
    const std::wstring corrupt = L"Incorrect '" + m_path + L"' compressed data";
    if (!m_file->Seek(0, static_cast<i32>(HeaderSize))) {
        throw FileError(L"Failed to read " + std::to_wstring(size) + L" bytes from '" + m_path + L"' file");
    }
    // Everything after the header is taken as the compressed stream.
    compressedSize = m_file->GetRemaining();
    // No valid encoding of size bytes is longer than this bound, so a longer payload is refused
    // before it is read.
    if (compressedSize > snappy::MaxCompressedLength(size)) {
        throw FileError(corrupt);
    }
    // The whole file is usually in memory already; otherwise the payload is read once.
    const char* bytes = nullptr;
    // When the file's bytes are held whole, the pointer goes straight into them; otherwise it
    // points into copy, so the caller must keep copy alive while it uses the result.
    if (const u8* whole = m_file->GetBuffer()) {
        bytes = reinterpret_cast<const char*>(whole + HeaderSize);
    } else {
        copy.resize(compressedSize);
        m_file->ReadBytes(copy.data(), static_cast<u32>(compressedSize));
        bytes = reinterpret_cast<const char*>(copy.data());
    }
    // The stated length must be the level's, and the whole block must decode, before anything
    // is allocated for it or written.
    size_t stated = 0;
    // Checking the stated length and the whole stream here means Uncompress later writes exactly
    // size bytes, which is what the buffers in LoadLevel are sized for.
    if (!snappy::GetUncompressedLength(bytes, compressedSize, &stated) || stated != size ||
        !snappy::IsValidCompressedBuffer(bytes, compressedSize)) {
        throw FileError(corrupt);
    }
    return bytes;
}

void FileDDS::Uncompress(const char* payload, size_t compressedSize, u8* out)
{
    // out must hold at least the stated length that ReadPayload checked.
    if (!snappy::RawUncompress(payload, compressedSize, reinterpret_cast<char*>(out))) {
        throw FileError(L"Incorrect '" + m_path + L"' compressed data");
    }
}

bool FileDDS::LoadLevel(u32 level, Image& image)
{
    try {
        const u32 dxt = GetDxtNumber();
        // A file with a FourCC outside DXT1 to DXT5 gets through the constructor but is refused
        // here.
        if (dxt == 0) {
            throw FileError(L"DDS format not supported (only DXTn)!");
        }
        if (level > 0) {
            // The payload is level 0 alone.
            throw FileError(L"Level " + std::to_wstring(level) + L" is not stored in '" + m_path + L"' file");
        }
        u32 w = 0;
        u32 h = 0;
        LevelDimensions(level, w, h);
        const u32 levelSize = GetLevelSize(level);
        // Decoded pixels obey the byte limit of every picture reader: a few MiB of compressed
        // blocks could otherwise ask for a 1 GiB picture.
        if ((m_format < 7 || m_format > 11) && static_cast<u64>(w) * h * 4 > Image::MaxFileBytes) {
            throw FileError(L"Incorrect '" + m_path + L"' file format");
        }
        std::vector<u8> copy;
        size_t compressedSize = 0;
        const char* payload = ReadPayload(levelSize, copy, compressedSize);
        if (m_format >= 7 && m_format <= 11) {
            // The image receives the level's block bytes unchanged and is sized by levelSize.
            image.Create(w, h, 32, true, levelSize);
            Uncompress(payload, compressedSize, image.GetData());
            return true;
        }
        std::vector<u8> blocks(levelSize);
        Uncompress(payload, compressedSize, blocks.data());
        // At least 64 bytes are allocated even for a tiny picture, and the memset then zeroes
        // every byte.
        image.Create(w, h, 32, true, std::max<u32>(64, w * h * 4));
        u8* pixels = image.GetData();
        std::memset(pixels, 0, image.GetByteSize());
        const u32 blockBytes = DxtBlockBytes(dxt);
        // Blocks are stored row by row, (w + 3) / 4 to a row.
        const u32 across = (w + 3) / 4;
        for (u32 by = 0; by < (h + 3) / 4; ++by) {
            for (u32 bx = 0; bx < across; ++bx) {
                u8 rgba[64];
                DecodeDxtBlock(dxt, blocks.data() + (static_cast<size_t>(by) * across + bx) * blockBytes, rgba);
                // Edge blocks copy only the pixels inside the picture: a width of 10 gives 3
                // blocks across, and the last of them writes columns 8 and 9 only.
                for (u32 y = 0; y < 4 && 4 * by + y < h; ++y) {
                    for (u32 x = 0; x < 4 && 4 * bx + x < w; ++x) {
                        const size_t at = (static_cast<size_t>(4 * by + y) * w + 4 * bx + x) * 4;
                        std::memcpy(pixels + at, rgba + 4 * (4 * y + x), 4);
                    }
                }
            }
        }
        return true;
    } catch (const FileError& error) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogError(error.GetMessage());
        }
        image.Release();
        return false;
    }
}

} // namespace LumoraEngine

/*
 * Reads and writes TGA pictures for Image. ReadTGA checks the 18-byte header and skips the
 * identification field and colour map. It takes the pixel bytes from the file's memory buffer or
 * from a copy read in one go, and expands run-length packets into a full stored picture when
 * needed. It then converts row by row: 8-bit values are copied, 16-bit pixels widened to 32-bit R,
 * G, B, A, and 24- and 32-bit B, G, R (A) pixels reordered. SaveTGA writes uncompressed files with
 * a top-left origin, saves 8-bit images as colour-mapped pictures with a grey map, and passes the
 * buffer to WriteOutputFile.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"

namespace LumoraEngine {

using namespace ImageFiles;

namespace {

constexpr u32 HeaderSize = 18;
constexpr u8 TopLeftOrigin = 0x20;
constexpr u8 RunLengthBit = 0x08;

// Colour-mapped (1) and grey (3) pictures hold 8-bit values; true-colour ones (2) 16, 24 or 32
// bits. The run-length encoded forms are the same types plus 8.
bool IsSupported(u8 type, u8 depth)
{
    // The run-length bit is masked off, so types 9, 10 and 11 share the checks of 1, 2 and 3.
    switch (type & ~RunLengthBit) {
    case 1:
    case 3:
        return depth == 8;
    case 2:
        return depth == 16 || depth == 24 || depth == 32;
    default:
        return false;
    }
}

// Fills out (size bytes) from run-length packets; false when the input ends first. Packets that run
// past the end of the picture are cut there.
bool DecodeRunLength(const u8* in, u64 inSize, u8* out, u64 size, u32 bytesPerPixel)
{
    u64 pos = 0;
    u64 filled = 0;
    // The low seven bits of a packet byte hold the pixel count minus one. The high bit chooses a
    // run (one pixel repeated) or a raw packet (that many pixels copied).
    while (filled < size) {
        if (pos >= inSize) {
            return false;
        }
        const u8 packet = in[pos++];
        const u64 bytes = std::min<u64>((static_cast<u64>(packet & 0x7F) + 1) * bytesPerPixel, size - filled);
        if (packet & 0x80) {
            if (inSize - pos < bytesPerPixel) {
                return false;
            }
            for (u64 i = 0; i < bytes; ++i) {
                // Example: packet 0x83 with 3-byte pixels fills 4 pixels, or 12 bytes, cycling
                // through the one stored pixel by i % 3. It then consumes only those 3 input
                // bytes.
                out[filled + i] = in[pos + i % bytesPerPixel];
            }
            pos += bytesPerPixel;
        } else {
            // Raw packet 0x02 copies 3 pixels. When it is clipped at the end, only the bytes
            // needed are consumed, and the loop then ends.
            if (inSize - pos < bytes) {
                return false;
            }
            std::memcpy(out + filled, in + pos, static_cast<size_t>(bytes));
            pos += bytes;
        }
        filled += bytes;
    }
    return true;
}

} // namespace

// Reads colour-mapped (as 8-bit index values), grey and true-colour TGA pictures, plain or
// run-length encoded, in both row orders. Other types and depths are refused; pixel data shorter
// than the picture is refused before anything is allocated (plain) or when it runs out (encoded).
bool Image::ReadTGA(FileBinary& file, bool readPixels)
{
    return ReadTGA(file, readPixels, file.GetPath());
}

bool Image::ReadTGA(FileBinary& file, bool readPixels, const std::wstring& path)
{
    try {
        u8 header[HeaderSize];
        file.Read(header, 1, HeaderSize);
        const u8 idLength = header[0];
        const u8 type = header[2];
        const u16 mapLength = ReadLE16(header + 5);
        const u8 mapEntryBits = header[7];
        const u32 width = ReadLE16(header + 12);
        const u32 height = ReadLE16(header + 14);
        const u8 depth = header[16];
        const u8 descriptor = header[17];

        if (!IsSupported(type, depth)) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        // 16-bit pixels are widened to 8-bit R, G, B plus alpha, so they make a 32-bit image.
        const u32 bits = depth == 16 ? 32 : depth;
        if (width == 0 || height == 0) {
            throw FileError(IncorrectFormatMessage(path));
        }
        if (!FitsReadLimits(width, height, bits)) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        // The identification field and the colour map are skipped; the map is not used.
        const u64 dataStart = HeaderSize + static_cast<u64>(idLength) + static_cast<u64>(mapLength) * ((mapEntryBits + 7) / 8);
        const u64 fileSize = file.GetSize();
        // At most 0x7FFFFFFF bytes keeps dataStart within the i32 Seek argument and available
        // within Read's 32-bit count. Example: 256 map entries of 24 bits put the pixels 768 bytes
        // past the identification field; 15-bit entries round up to 2 bytes each.
        if (fileSize > 0x7FFFFFFFull || dataStart > fileSize) {
            throw FileError(IncorrectFormatMessage(path));
        }
        const u64 available = fileSize - dataStart;
        const u32 bytesPerPixel = depth / 8;
        const u64 pixelCount = static_cast<u64>(width) * height;
        const u64 storedSize = pixelCount * bytesPerPixel;
        // Example for the check below: 128 x 128 = 16384 pixels need at least 256 encoded bytes,
        // while plain data must hold every stored byte.
        const bool encoded = (type & RunLengthBit) != 0;
        // A packet of at least two bytes covers at most 128 pixels.
        if (encoded ? available * 64 < pixelCount : available < storedSize) {
            throw FileError(IncorrectFormatMessage(path));
        }

        // A header-only read still passes every size check above, but no pixel bytes are touched.
        if (!readPixels) {
            Create(width, height, bits, false);
            return true;
        }

        // The seek serves the fallback read below. When the file is held in memory, its buffer is
        // indexed from dataStart directly.
        file.Seek(0, static_cast<i32>(dataStart));
        const u8* data = file.GetBuffer();
        std::vector<u8> copy;
        if (data != nullptr) {
            data += dataStart;
        } else {
            copy.resize(static_cast<size_t>(available));
            file.Read(copy.data(), 1, static_cast<u32>(available));
            data = copy.data();
        }
        std::vector<u8> decoded;
        if (encoded) {
            decoded.resize(static_cast<size_t>(storedSize));
            // Expanding into a full-size buffer first lets the row loop treat plain and encoded
            // data alike.
            if (!DecodeRunLength(data, available, decoded.data(), storedSize, bytesPerPixel)) {
                throw FileError(IncorrectFormatMessage(path));
            }
            data = decoded.data();
        }

        Create(width, height, bits, true);
        const u64 storedRow = static_cast<u64>(width) * bytesPerPixel;
        const u64 imageRow = RowBytes();
        for (u32 i = 0; i < height; ++i) {
            const u8* in = data + i * storedRow;
            // With the top-left bit set, stored row 0 is the top and goes to image row height - 1.
            // Otherwise it goes to row 0, the bottom.
            u8* out = m_data + ((descriptor & TopLeftOrigin) ? height - 1 - i : i) * imageRow;
            switch (depth) {
            case 8:
                std::memcpy(out, in, static_cast<size_t>(storedRow));
                break;
            case 16:
                for (u32 x = 0; x < width; ++x, in += 2, out += 4) {
                    const u32 v = ReadLE16(in);
                    // Each 5-bit field is moved to the top of a byte, so 31 becomes 248: 0x7FFF
                    // gives 248, 248, 248 with alpha 0, and the top bit gives alpha 255.
                    out[0] = static_cast<u8>(((v >> 10) & 31) << 3);
                    out[1] = static_cast<u8>(((v >> 5) & 31) << 3);
                    out[2] = static_cast<u8>((v & 31) << 3);
                    out[3] = (v & 0x8000) ? 255 : 0;
                }
                break;
            default:
                for (u32 x = 0; x < width; ++x, in += bytesPerPixel, out += bytesPerPixel) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    if (bytesPerPixel == 4) {
                        out[3] = in[3];
                    }
                }
                break;
            }
        }
        return true;
    } catch (const FileError& error) {
        LogImageError(error.GetMessage());
        return false;
    }
}

bool Image::SaveTGA(const std::wstring& path)
{
    // The header holds each side in 16 bits, so larger sides are refused.
    if (!HasPixels() || !(m_bits == 8 || m_bits == 24 || m_bits == 32) || m_width > 0xFFFF || m_height > 0xFFFF) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    // 8-bit images are saved as colour-mapped pictures with a 768-byte map of 256 three-byte grey
    // entries, where entry k holds k, k, k.
    const bool mapped = m_bits == 8;
    const u64 mapSize = mapped ? 768 : 0;
    const u64 rowBytes = RowBytes();
    std::vector<u8> bytes(static_cast<size_t>(HeaderSize + mapSize + rowBytes * m_height), 0);
    u8* h = bytes.data();
    // h[1] flags a colour map and h[2] gives type 1 (mapped) or 2 (true colour), both
    // uncompressed. The zero-filled buffer leaves the identification length at 0.
    h[1] = mapped ? 1 : 0;
    h[2] = mapped ? 1 : 2;
    WriteLE16(h + 5, mapped ? 256 : 0);
    h[7] = mapped ? 24 : 0;
    WriteLE16(h + 12, m_width);
    WriteLE16(h + 14, m_height);
    h[16] = static_cast<u8>(m_bits);
    h[17] = TopLeftOrigin;
    if (mapped) {
        for (u32 k = 0; k < 256; ++k) {
            std::memset(h + HeaderSize + 3 * k, static_cast<int>(k), 3);
        }
    }
    // Top row first, matching the top-left origin; pixels as B, G, R (A).
    const u32 bytesPerPixel = m_bits / 8;
    u8* out = bytes.data() + HeaderSize + mapSize;
    for (u32 i = 0; i < m_height; ++i) {
        // Image rows are stored bottom-up, so the first row written is image row m_height - 1.
        const u8* in = m_data + (m_height - 1 - i) * rowBytes;
        if (mapped) {
            std::memcpy(out, in, static_cast<size_t>(rowBytes));
            out += rowBytes;
            continue;
        }
        for (u32 x = 0; x < m_width; ++x, in += bytesPerPixel, out += bytesPerPixel) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (bytesPerPixel == 4) {
                out[3] = in[3];
            }
        }
    }
    return WriteOutputFile(path, bytes.data(), bytes.size());
}

} // namespace LumoraEngine

/*
 * Loads and saves Windows bitmaps for Image. ReadBMP parses the 54-byte header and checks every
 * size and offset against the file length. It then creates the image and either stops there, for a
 * header-only read, or reads the rows into it. 8-bit indexes are expanded through the palette to
 * 24-bit R, G, B, and 24- and 32-bit rows are copied as stored, then red and blue are swapped.
 * Bottom-up rows go to image row i and top-down ones to height - 1 - i, so image row 0 holds the
 * picture's bottom row. SaveBMP builds the whole file, bottom-up and uncompressed, in one
 * zero-filled buffer and hands it to WriteOutputFile.
 */
#include <cstring>
#include <vector>

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFileCommon.h"

namespace LumoraEngine {

using namespace ImageFiles;

namespace {

constexpr u32 FileHeaderSize = 14;
constexpr u32 HeaderSize = 54; // file header and the 40-byte information header
constexpr u32 CompressionNone = 0;
constexpr u32 CompressionBitFields = 3;

// BMP rows are padded to a multiple of four bytes: a 3-pixel 24-bit row holds 9 bytes and is
// stored in (9 + 3) & ~3 = 12. The product is formed in 64 bits so that wide rows cannot wrap.
u64 RowStride(u32 width, u32 bitsPerPixel)
{
    return (static_cast<u64>(width) * bitsPerPixel / 8 + 3) & ~static_cast<u64>(3);
}

} // namespace

// Reads uncompressed 8-, 24- and 32-bit Windows bitmaps with a 40-byte or larger information
// header, bottom-up or top-down. The pixels are taken from the header's data offset, so the larger
// headers (108, 124 bytes) and gaps before the pixels load in place. Every size and offset is
// checked against the file before anything is allocated.
bool Image::ReadBMP(FileBinary& file, bool readPixels)
{
    return ReadBMP(file, readPixels, file.GetPath());
}

bool Image::ReadBMP(FileBinary& file, bool readPixels, const std::wstring& path)
{
    try {
        u8 header[HeaderSize];
        file.Read(header, 1, HeaderSize);
        // 0x4D42 is the little-endian reading of the 'B', 'M' bytes that SaveBMP writes at the
        // start of its files.
        if (ReadLE16(header) != 0x4D42) {
            throw FileError(IncorrectFormatMessage(path));
        }
        const u64 fileSize = file.GetSize();
        const u32 dataOffset = ReadLE32(header + 10);
        const u32 infoSize = ReadLE32(header + 14);
        const i32 storedWidth = static_cast<i32>(ReadLE32(header + 18));
        const i32 storedHeight = static_cast<i32>(ReadLE32(header + 22));
        const u32 bitsPerPixel = ReadLE16(header + 28);
        const u32 compression = ReadLE32(header + 30);
        const u32 coloursUsed = ReadLE32(header + 46);

        // A file of at most 0x7FFFFFFF bytes lets every later offset pass through the i32 casts in
        // the Seek calls. The information header must also end inside the file.
        if (fileSize > 0x7FFFFFFFull || infoSize < 40 || FileHeaderSize + static_cast<u64>(infoSize) > fileSize) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        // INT32_MIN is refused because negating it for a top-down height would overflow.
        if (storedWidth <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) {
            throw FileError(IncorrectFormatMessage(path));
        }
        // A negative height marks a top-down bitmap: its first stored row is the top one.
        const bool topDown = storedHeight < 0;
        const u32 width = static_cast<u32>(storedWidth);
        const u32 height = static_cast<u32>(topDown ? -storedHeight : storedHeight);
        if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        u64 headersEnd = FileHeaderSize + static_cast<u64>(infoSize);
        if (compression == CompressionBitFields && bitsPerPixel == 32) {
            // Only the masks of the plain B, G, R, A byte order are read. They follow a 40-byte
            // header and lie inside the larger ones, at the same place.
            if (infoSize == 40) {
                // After a 40-byte header the three masks come next, so the palette check below
                // starts 12 bytes later. In the larger headers the masks are already counted in
                // infoSize.
                headersEnd += 12;
            }
            if (headersEnd > fileSize) {
                throw FileError(IncorrectFormatMessage(path));
            }
            u8 masks[12];
            // The stream still sits right after the 54 bytes read above, which is where the masks
            // lie for every header size.
            file.Read(masks, 1, sizeof masks);
            // These masks describe the same byte layout as uncompressed 32-bit data, so the same
            // row copy serves both.
            if (ReadLE32(masks) != 0x00FF0000 || ReadLE32(masks + 4) != 0x0000FF00 || ReadLE32(masks + 8) != 0x000000FF) {
                throw FileError(UnsupportedFormatMessage(path));
            }
        } else if (compression != CompressionNone) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        u32 paletteCount = 0;
        if (bitsPerPixel == 8) {
            if (coloursUsed > 256) {
                throw FileError(IncorrectFormatMessage(path));
            }
            // A colours-used count of 0 means a full 256-entry table, and each entry takes four
            // bytes.
            paletteCount = coloursUsed == 0 ? 256 : coloursUsed;
        }
        const u64 paletteStart = headersEnd;
        const u64 stride = RowStride(width, bitsPerPixel);
        const u64 rowBytes = static_cast<u64>(width) * bitsPerPixel / 8;
        // Palette indexes are expanded to colour, so an 8-bit file yields a 24-bit image, and the
        // limits are checked for that output size.
        const u32 bits = bitsPerPixel == 32 ? 32 : 24;
        if (!FitsReadLimits(width, height, bits)) {
            throw FileError(UnsupportedFormatMessage(path));
        }
        // The last row may come without its padding.
        const u64 pixelBytes = stride * (height - 1) + rowBytes;
        // The palette must end before the pixels, and the pixels must end inside the file.
        // Example: a 4 x 2 picture at 8 bits has stride 4 and needs 4 x 1 + 4 = 8 bytes from
        // dataOffset.
        if (dataOffset < paletteStart + 4ull * paletteCount || dataOffset + pixelBytes > fileSize) {
            throw FileError(IncorrectFormatMessage(path));
        }

        // With readPixels false only the size and depth are set, and no pixel data is read.
        Create(width, height, bits, readPixels);
        if (!readPixels) {
            return true;
        }

        const u64 imageRow = RowBytes();
        if (bitsPerPixel == 8) {
            u8 palette[256][4] = {};
            // The table is zero-filled to 256 entries, so an index at or beyond paletteCount reads
            // zeros rather than stale stack bytes.
            file.Seek(0, static_cast<i32>(paletteStart));
            file.Read(palette, 4, paletteCount);
            file.Seek(0, static_cast<i32>(dataOffset));
            std::vector<u8> row(static_cast<size_t>(rowBytes));
            for (u32 i = 0; i < height; ++i) {
                file.Read(row.data(), 1, static_cast<u32>(rowBytes));
                if (i + 1 < height) {
                    // Between rows lie stride - rowBytes padding bytes, for example 1 for a
                    // 5-pixel 24-bit row. Nothing is skipped after the last row, which may come
                    // unpadded.
                    file.Seek(2, static_cast<i32>(stride - rowBytes));
                }
                u8* out = m_data + (topDown ? height - 1 - i : i) * imageRow;
                for (u32 x = 0; x < width; ++x, out += 3) {
                    const u8* entry = palette[row[x]];
                    // Palette entries are stored as B, G, R, reserved, while the image takes R, G,
                    // B.
                    out[0] = entry[2];
                    out[1] = entry[1];
                    out[2] = entry[0];
                }
            }
        } else {
            file.Seek(0, static_cast<i32>(dataOffset));
            for (u32 i = 0; i < height; ++i) {
                // Rows land in the image in their stored B, G, R (A) order. The single SwapRedBlue
                // pass afterwards turns them into R, G, B (A).
                file.Read(m_data + (topDown ? height - 1 - i : i) * imageRow, 1, static_cast<u32>(rowBytes));
                if (i + 1 < height) {
                    file.Seek(2, static_cast<i32>(stride - rowBytes));
                }
            }
            SwapRedBlue();
        }
        return true;
    } catch (const FileError& error) {
        // Every check above throws FileError with its own message, which is logged here before the
        // method returns false.
        LogImageError(error.GetMessage());
        return false;
    }
}

bool Image::SaveBMP(const std::wstring& path)
{
    // Only depths with a direct BMP layout are written; an image without pixels is refused as
    // well.
    if (!HasPixels() || !(m_bits == 8 || m_bits == 24 || m_bits == 32)) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }
    const u32 bytesPerPixel = m_bits / 8;
    const u64 stride = RowStride(m_width, m_bits);
    // An 8-bit image gets a 256-entry, 1024-byte palette between the header and the pixels.
    const u64 dataOffset = HeaderSize + (m_bits == 8 ? 1024 : 0);
    const u64 dataSize = stride * m_height;
    const u64 fileSize = dataOffset + dataSize;
    // These limits keep the file within what ReadBMP accepts and keep both sides positive when
    // read back as signed 32-bit values.
    if (fileSize > 0x7FFFFFFFull || m_width > 0x7FFFFFFFu || m_height > 0x7FFFFFFFu) {
        LogImageError(FailedToSaveMessage(path));
        return false;
    }

    std::vector<u8> bytes(static_cast<size_t>(fileSize), 0);
    u8* h = bytes.data();
    h[0] = 'B';
    h[1] = 'M';
    WriteLE32(h + 2, static_cast<u32>(fileSize));
    WriteLE32(h + 10, static_cast<u32>(dataOffset));
    WriteLE32(h + 14, 40);
    WriteLE32(h + 18, m_width);
    // A positive height marks bottom-up storage, which is the image's own row order, so image row
    // y becomes file row y.
    WriteLE32(h + 22, m_height);
    WriteLE16(h + 26, 1);
    WriteLE16(h + 28, m_bits);
    WriteLE32(h + 34, static_cast<u32>(dataSize));
    WriteLE32(h + 38, 2835);
    WriteLE32(h + 42, 2835);
    if (m_bits == 8) {
        for (u32 k = 0; k < 256; ++k) {
            // The palette is a grey ramp: all four bytes of entry k are set to k, so index values
            // are saved as shades of grey.
            std::memset(h + HeaderSize + 4 * k, static_cast<int>(k), 4);
        }
    }
    // Rows from the bottom up, pixels as B, G, R (A).
    const u64 imageRow = RowBytes();
    for (u32 y = 0; y < m_height; ++y) {
        const u8* in = m_data + y * imageRow;
        u8* out = bytes.data() + dataOffset + y * stride;
        if (bytesPerPixel == 1) {
            // 8-bit index rows are copied unchanged, and the zero-filled buffer supplies the
            // padding up to the stride.
            std::memcpy(out, in, static_cast<size_t>(imageRow));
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

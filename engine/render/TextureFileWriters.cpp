/*
 * Writes texture data to bytes and files: a texture table, DDS files whose payload is compressed
 * with Snappy after an uncompressed header, and DXT block encoding of 32-bit pictures. EncodeDxt
 * cuts a picture into 4 by 4 blocks and hands them to the colour and alpha block encoders, which
 * pick end points from each block's range and the nearest palette entry for every pixel.
 * WriteWholeFile writes any of these byte vectors to disk and reports file errors through the log.
 */
#include "engine/render/TextureFileWriters.h"

#include <snappy.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "engine/render/Dxt.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFiles.h"

namespace LumoraEngine {

namespace {

void Put32(std::vector<u8>& out, u32 value)
{
    // Little-endian, lowest byte first.
    for (u32 i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

void PutShortString(std::vector<u8>& out, const std::string& text)
{
    // Length byte, text, then a zero; the length byte counts the zero, so "abc" gives 4, 'a', 'b',
    // 'c', 0, and text is cut at 254 so the count fits a byte.
    const size_t length = std::min<size_t>(text.size(), 254);
    out.push_back(static_cast<u8>(length + 1));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out.push_back(0);
}

u16 To565(const u8* rgba)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue; (255, 128, 0) gives 0xFC00.
    return static_cast<u16>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3));
}

u32 Distance(const u8* a, const u8* b)
{
    // Squared RGB distance; alpha is ignored.
    u32 sum = 0;
    for (u32 c = 0; c < 3; ++c) {
        const i32 d = static_cast<i32>(a[c]) - static_cast<i32>(b[c]);
        sum += static_cast<u32>(d * d);
    }
    return sum;
}

// A colour block from the bounding box of the block's colours, four-colour mode.
void EncodeColorBlock(const u8 pixels[64], u8* out)
{
    u8 low[3] = {255, 255, 255};
    u8 high[3] = {0, 0, 0};
    for (u32 i = 0; i < 16; ++i) {
        for (u32 c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], pixels[4 * i + c]);
            high[c] = std::max(high[c], pixels[4 * i + c]);
        }
    }
    // The brighter end point goes first so that c0 is not below c1.
    u16 c0 = To565(high);
    u16 c1 = To565(low);
    if (c0 < c1) {
        std::swap(c0, c1);
    }
    u8 palette[4][4];
    DxtColorPalette(c0, c1, palette);
    // End points little-endian, then one byte per row with pixel x in bits 2x and 2x + 1.
    out[0] = static_cast<u8>(c0);
    out[1] = static_cast<u8>(c0 >> 8);
    out[2] = static_cast<u8>(c1);
    out[3] = static_cast<u8>(c1 >> 8);
    for (u32 y = 0; y < 4; ++y) {
        u8 row = 0;
        for (u32 x = 0; x < 4; ++x) {
            const u8* p = pixels + 4 * (4 * y + x);
            u32 best = 0;
            // With equal end points only index 0 is a real colour.
            const u32 choices = c0 == c1 ? 1 : 4;
            for (u32 k = 1; k < choices; ++k) {
                if (Distance(p, palette[k]) < Distance(p, palette[best])) {
                    best = k;
                }
            }
            row = static_cast<u8>(row | (best << (2 * x)));
        }
        out[4 + y] = row;
    }
}

void EncodeInterpolatedAlpha(const u8 pixels[64], u8* out)
{
    u8 low = 255;
    u8 high = 0;
    for (u32 i = 0; i < 16; ++i) {
        low = std::min(low, pixels[4 * i + 3]);
        high = std::max(high, pixels[4 * i + 3]);
    }
    u8 palette[8];
    // High is stored first, ahead of low; when the two are equal every pixel takes index 0.
    DxtAlphaPalette(high, low, palette);
    u64 bits = 0;
    for (u32 i = 0; i < 16; ++i) {
        const i32 a = pixels[4 * i + 3];
        u32 best = 0;
        for (u32 k = 1; k < 8 && high != low; ++k) {
            if (std::abs(a - palette[k]) < std::abs(a - palette[best])) {
                best = k;
            }
        }
        // Sixteen 3-bit indices fill 48 bits, written as six little-endian bytes.
        bits |= static_cast<u64>(best) << (3 * i);
    }
    out[0] = high;
    out[1] = low;
    for (u32 i = 0; i < 6; ++i) {
        out[2 + i] = static_cast<u8>(bits >> (8 * i));
    }
}

} // namespace

std::vector<u8> BuildTextureTable(const std::vector<TextureTableRecord>& records, bool sort)
{
    // The records are reached through pointers, so they must stay unchanged until the table is
    // built.
    std::vector<const TextureTableRecord*> order;
    for (const TextureTableRecord& record : records) {
        order.push_back(&record);
    }
    if (sort) {
        // Byte-wise name order; the stable sort keeps records with equal names in input order.
        std::stable_sort(order.begin(), order.end(), [](const TextureTableRecord* a, const TextureTableRecord* b) {
            return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
        });
    }
    // The size field (filled in at the end), then the signature.
    std::vector<u8> out = {0, 0, 0, 0, 'L', 'M', 'T', 'S', 'F'};
    // Header after the size field and signature: the value 100, then the record count.
    Put32(out, 100);
    Put32(out, static_cast<u32>(order.size()));
    for (const TextureTableRecord* record : order) {
        PutShortString(out, record->name);
        PutShortString(out, record->extension);
        PutShortString(out, record->alphaSuffix);
        Put32(out, static_cast<u32>(record->width));
        Put32(out, static_cast<u32>(record->height));
        Put32(out, static_cast<u32>(record->bits));
        Put32(out, static_cast<u32>(record->format));
        // Each record: three short strings, width, height, bits and format as 32-bit values, then
        // the flag byte.
        out.push_back(record->flag);
    }
    // The size covers the whole table, its own four bytes included; an empty list gives 17.
    const u32 size = static_cast<u32>(out.size());
    std::memcpy(out.data(), &size, 4);
    return out;
}

u32 DxtFourCC(u32 dxtNumber)
{
    // The four bytes 'D', 'X', 'T' and the digit, lowest first; 5 gives "DXT5".
    return static_cast<u32>('D') | (static_cast<u32>('X') << 8) | (static_cast<u32>('T') << 16) |
           (static_cast<u32>('0' + dxtNumber) << 24);
}

std::vector<u8> BuildSnappyDds(const DdsLayout& layout, const std::vector<u8>& payload)
{
    u32 header[32] = {};
    header[0] = 0x20534444; // "DDS "
    // Header size 124 after the four-byte magic, 128 bytes in all; fields not set stay zero.
    header[1] = 124;
    header[2] = layout.flags;
    header[3] = layout.height;
    header[4] = layout.width;
    header[7] = layout.mipCount;
    // The pixel-format part starts with its own size, 32.
    header[19] = 32;
    header[20] = layout.pixelFlags;
    header[21] = layout.fourCC;
    header[27] = 0x1000;
    std::vector<u8> out(128);
    std::memcpy(out.data(), header, 128);
    std::string compressed;
    // Only the payload is compressed; the header stays readable as is.
    snappy::Compress(reinterpret_cast<const char*>(payload.data()), payload.size(), &compressed);
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}

std::vector<u8> EncodeDxt(const Image& picture, u32 dxtNumber)
{
    std::vector<u8> out;
    const u32 width = picture.GetWidth();
    const u32 height = picture.GetHeight();
    // Only 4-byte pixels are taken; anything else, or an empty picture, gives an empty vector.
    if (picture.GetBits() != 32 || width == 0 || height == 0 || picture.GetData() == nullptr) {
        return out;
    }
    const u8* data = picture.GetData();
    const u32 blockBytes = DxtBlockBytes(dxtNumber);
    // Sizes are rounded up to whole blocks; a 5 by 3 picture gives 2 by 1 blocks.
    for (u32 by = 0; by < (height + 3) / 4; ++by) {
        for (u32 bx = 0; bx < (width + 3) / 4; ++bx) {
            u8 pixels[64];
            for (u32 y = 0; y < 4; ++y) {
                for (u32 x = 0; x < 4; ++x) {
                    // Pixels past the right or bottom edge repeat the last column or row.
                    const u32 px = std::min(4 * bx + x, width - 1);
                    const u32 py = std::min(4 * by + y, height - 1);
                    std::memcpy(pixels + 4 * (4 * y + x), data + 4 * (static_cast<size_t>(py) * width + px), 4);
                }
            }
            u8 block[16] = {};
            if (dxtNumber == 1) {
                EncodeColorBlock(pixels, block);
            } else {
                if (dxtNumber == 2 || dxtNumber == 3) {
                    for (u32 i = 0; i < 16; ++i) {
                        // Explicit 4-bit alpha: (a + 8) / 17 rounds 0 to 255 onto 0 to 15, so 255
                        // gives 15 and 128 gives 8; even pixels take the low nibble.
                        const u32 nibble = (pixels[4 * i + 3] + 8) / 17;
                        block[i / 2] = static_cast<u8>(block[i / 2] | (nibble << ((i & 1) * 4)));
                    }
                } else {
                    EncodeInterpolatedAlpha(pixels, block);
                }
                // In the alpha formats the colour block follows the 8 alpha bytes.
                EncodeColorBlock(pixels, block + 8);
            }
            // Only DxtBlockBytes of the 16-byte block are kept.
            out.insert(out.end(), block, block + blockBytes);
        }
    }
    return out;
}

bool WriteWholeFile(const std::wstring& path, const std::vector<u8>& bytes)
{
    // Only FileError is caught; other exceptions pass to the caller.
    try {
        std::unique_ptr<FileBinary> file = CreateDataFile(path, 0);
        file->WriteBytes(bytes.data(), static_cast<u32>(bytes.size()));
        file->Close();
        return true;
    } catch (const FileError& error) {
        if (MessageManager* log = MessageManager::Instance()) {
            // The error is logged only when a message manager exists; false is returned either
            // way.
            log->LogError(error.GetMessage());
        }
        return false;
    }
}

} // namespace LumoraEngine

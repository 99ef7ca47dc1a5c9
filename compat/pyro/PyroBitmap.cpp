/*
 * Decodes TGA, DDS and PSD pictures held in memory into DecodedBitmap's 32-bit ARGB pixels, top
 * row first, and hands JPEG, JPEG 2000 and PNG to decoders declared elsewhere. DecodeBitmap picks
 * a decoder from RecogniseBitmap's first-byte checks. Each local decoder reads its header fields,
 * checks that the data is long enough, and bounds the size through BitmapFits before any pixels
 * are allocated. Any failure leaves the output empty.
 */
#include "compat/pyro/PyroBitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compat/d3d8/Texture8.h"

namespace PyroParticles {

namespace {

std::uint32_t LE16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
// Readers for unaligned header fields in either byte order; the top byte is cast to unsigned
// before the shift by 24, so a high bit set doesn't overflow int.
std::uint32_t LE32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint32_t BE16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }
std::uint32_t BE32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Sizes the picture, refusing what is too large.
bool Start(DecodedBitmap& out, std::uint64_t width, std::uint64_t height)
{
    // Zero sides are refused as well. The pixels start as 0 (transparent black) and each decoder
    // then writes every one of them.
    if (width == 0 || height == 0 || !BitmapFits(width, height))
        return false;
    out.width = static_cast<std::uint32_t>(width);
    out.height = static_cast<std::uint32_t>(height);
    out.pixels.assign(static_cast<std::size_t>(width * height), 0);
    return true;
}

// ---- TGA ----------------------------------------------------------------------------------------

constexpr std::size_t kTgaHeader = 18;

// TGA has no signature, so it is recognised last: a header of at least 18 bytes, a pixel depth of
// 8, 16, 24 or 32, and a nonzero width (offset 12) and height (offset 14).
bool IsTgaHeader(const std::uint8_t* d, std::size_t size)
{
    if (size < kTgaHeader)
        return false;
    const std::uint8_t bits = d[16];
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && LE16(d + 12) > 0 && LE16(d + 14) > 0;
}

// 5-bit channels become 8 bits by repeating their top bits: 31 gives 248 | 7 = 255, and 16 gives
// 128 | 4 = 132. At 16 bits the top bit is alpha, while 15-bit entries are always opaque. The
// default case, reached for 8 bits, is grey.
std::uint32_t TgaColour(const std::uint8_t* p, std::uint32_t bits)
{
    switch (bits) {
    case 15:
    case 16: {
        const std::uint32_t v = LE16(p);
        const auto five = [](std::uint32_t c) { return c << 3 | c >> 2; };
        const std::uint32_t alpha = bits == 15 || (v & 0x8000) ? 255u : 0u;
        return Argb(alpha, five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
    }
    case 24:
        return Argb(255, p[2], p[1], p[0]);
    case 32:
        return Argb(p[3], p[2], p[1], p[0]);
    default:
        return Argb(255, p[0], p[0], p[0]);
    }
}

// In the image type, the low three bits choose colour-mapped (1), true colour (2) or grey (3), and
// bit 8 marks run-length data. Mapped images need 8-bit indices, a colour map present (d[1] == 1)
// and a map entry depth the colour reader handles.
bool DecodeTga(const std::uint8_t* d, std::size_t size, DecodedBitmap& out)
{
    const std::uint32_t type = d[2];
    const bool mapped = (type & 7) == 1;
    const std::uint32_t bits = d[16];
    const std::uint32_t mapFirst = LE16(d + 3);
    const std::uint32_t mapLength = LE16(d + 5);
    const std::uint32_t mapBits = d[7];
    switch (type & ~8u) {
    case 1:
        if (bits != 8 || d[1] != 1 || !(mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32))
            return false;
        break;
    case 2:
        if (bits == 8)
            return false;
        break;
    case 3:
        if (bits != 8)
            return false;
        break;
    default:
        return false;
    }
    // Pixels follow the header, the ID field of d[0] bytes and the colour map. With no ID and 256
    // entries of 24 bits, they start at 18 + 768 = 786.
    const std::uint64_t mapBytes = d[1] == 1 ? static_cast<std::uint64_t>(mapLength) * ((mapBits + 7) / 8) : 0;
    const std::uint64_t start = kTgaHeader + d[0] + mapBytes;
    if (start > size)
        return false;
    const std::uint32_t width = LE16(d + 12);
    const std::uint32_t height = LE16(d + 14);
    const std::uint32_t pixelBytes = bits / 8;
    const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
    const std::uint64_t available = size - start;
    const bool runLength = (type & 8) != 0;
    // A packet of at least two bytes covers at most 128 pixels.
    if (runLength ? available * 64 < count : available < count * pixelBytes)
        return false;
    std::vector<std::uint32_t> map;
    // Every map entry lies before start, which was already checked against size, so these reads
    // stay inside the data.
    if (mapped) {
        map.resize(mapLength);
        for (std::uint32_t i = 0; i < mapLength; ++i)
            map[i] = TgaColour(d + kTgaHeader + d[0] + i * ((mapBits + 7) / 8), mapBits);
    }
    if (!Start(out, width, height))
        return false;
    // Indices outside [mapFirst, mapFirst + mapLength) give transparent black. With mapFirst 16
    // and length 8, index 20 reads map[4] and index 10 gives 0.
    const auto colour = [&](const std::uint8_t* p) -> std::uint32_t {
        if (!mapped)
            return TgaColour(p, bits);
        const std::uint32_t index = p[0];
        return index >= mapFirst && index - mapFirst < mapLength ? map[index - mapFirst] : 0u;
    };
    // Descriptor bits 5 and 4 set the origin; by default rows run from the bottom. With width 4
    // and height 3, bottom-first, file pixel 5 is row 1, column 1, and lands at y = 1, x = 1.
    const bool topFirst = (d[17] & 0x20) != 0;
    const bool rightFirst = (d[17] & 0x10) != 0;
    const auto place = [&](std::uint64_t n, std::uint32_t argb) {
        const std::uint32_t row = static_cast<std::uint32_t>(n / width);
        const std::uint32_t column = static_cast<std::uint32_t>(n % width);
        const std::uint32_t y = topFirst ? row : height - 1 - row;
        const std::uint32_t x = rightFirst ? width - 1 - column : column;
        out.pixels[static_cast<std::size_t>(y) * width + x] = argb;
    };
    const std::uint8_t* in = d + start;
    const std::uint8_t* end = d + size;
    std::uint64_t n = 0;
    while (n < count) {
        // Raw data was checked above to hold count pixels in full, so this path needs no further
        // bounds checks.
        if (!runLength) {
            place(n++, colour(in));
            in += pixelBytes;
            continue;
        }
        if (in >= end)
            return false;
        const std::uint32_t packet = *in++;
        // The low seven bits plus one give 1 to 128 pixels, clamped to the pixels left so a packet
        // running past the picture writes nothing out of range. A set high bit repeats one colour
        // (0x83 gives four copies); otherwise that many literal pixels follow.
        const std::uint64_t run = std::min<std::uint64_t>((packet & 0x7F) + 1, count - n);
        if (packet & 0x80) {
            if (static_cast<std::size_t>(end - in) < pixelBytes)
                return false;
            const std::uint32_t argb = colour(in);
            in += pixelBytes;
            for (std::uint64_t i = 0; i < run; ++i)
                place(n++, argb);
        } else {
            if (static_cast<std::uint64_t>(end - in) < run * pixelBytes)
                return false;
            for (std::uint64_t i = 0; i < run; ++i, in += pixelBytes)
                place(n++, colour(in));
        }
    }
    return true;
}

// ---- DDS ----------------------------------------------------------------------------------------

constexpr std::size_t kDdsHeader = 128;
// DDS pixel-format flags: alpha mask present, FourCC (block-compressed) format, and uncompressed
// RGB.
constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
constexpr std::uint32_t kDdpfFourCC = 0x4;
constexpr std::uint32_t kDdpfRgb = 0x40;

// Scales a masked field to 0..255 with rounding. With mask 0xF800 the shift is 11 and max is 31,
// so a field of 16 gives (4080 + 15) / 31 = 132. A mask of 0xFF passes through unchanged, and an
// absent mask gives 0.
std::uint32_t MaskChannel(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const std::uint32_t shift = static_cast<std::uint32_t>(std::countr_zero(mask));
    const std::uint32_t max = mask >> shift;
    const std::uint64_t v = (value & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
}

bool DecodeDds(const std::uint8_t* d, std::size_t size, DecodedBitmap& out)
{
    // Requires the header size 124 at offset 4 and the pixel-format size 32 at offset 76. Height
    // (offset 12) comes before width (offset 16). Only the first image after the header is read.
    if (size < kDdsHeader || LE32(d + 4) != 124 || LE32(d + 76) != 32)
        return false;
    const std::uint32_t height = LE32(d + 12);
    const std::uint32_t width = LE32(d + 16);
    const std::uint32_t pfFlags = LE32(d + 80);
    const std::uint8_t* data = d + kDdsHeader;
    const std::uint64_t available = size - kDdsHeader;
    if (width == 0 || height == 0 || !BitmapFits(width, height))
        return false;
    if (pfFlags & kDdpfFourCC) {
        D3DFORMAT format;
        const std::uint32_t fourCC = LE32(d + 84);
        if (fourCC == D3DFMT_DXT1)
            format = D3DFMT_DXT1;
        else if (fourCC == D3DFMT_DXT3)
            format = D3DFMT_DXT3;
        else if (fourCC == D3DFMT_DXT5)
            format = D3DFMT_DXT5;
        else
            return false;
        // DXT1 blocks hold 8 bytes and DXT3/DXT5 blocks 16, each for 4x4 pixels. A 10x6 picture
        // has 3 x 2 blocks, 48 bytes as DXT1. Pixels of edge blocks outside the picture are
        // dropped.
        const std::uint64_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        const std::uint32_t across = (width + 3) / 4;
        const std::uint32_t down = (height + 3) / 4;
        if (available < static_cast<std::uint64_t>(across) * down * blockBytes || !Start(out, width, height))
            return false;
        std::uint32_t block[16];
        for (std::uint32_t by = 0; by < down; ++by)
            for (std::uint32_t bx = 0; bx < across; ++bx) {
                D3D8Soft::DecodeDxtBlock(format, data + (static_cast<std::uint64_t>(by) * across + bx) * blockBytes, block);
                for (std::uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (std::uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        out.pixels[static_cast<std::size_t>(by * 4 + y) * width + bx * 4 + x] = block[y * 4 + x];
            }
        return true;
    }
    const std::uint32_t bits = LE32(d + 88);
    if (!(pfFlags & kDdpfRgb) || (bits != 24 && bits != 32))
        return false;
    // Masks are ordered alpha (offset 104), red, green, blue to match Argb's arguments. Without
    // the alpha flag, alpha is 255.
    const std::uint32_t masks[4] = {LE32(d + 104), LE32(d + 92), LE32(d + 96), LE32(d + 100)};
    const bool alpha = (pfFlags & kDdpfAlphaPixels) != 0;
    const std::uint32_t pixelBytes = bits / 8;
    // Rows are taken as tightly packed, width x pixel bytes each, with no pitch field consulted.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * pixelBytes;
    if (available < rowBytes * height || !Start(out, width, height))
        return false;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* p = data + y * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x, p += pixelBytes) {
            const std::uint32_t v = pixelBytes == 4 ? LE32(p) : (p[0] | p[1] << 8 | p[2] << 16);
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                Argb(alpha ? MaskChannel(v, masks[0]) : 255u, MaskChannel(v, masks[1]), MaskChannel(v, masks[2]),
                     MaskChannel(v, masks[3]));
        }
    }
    return true;
}

// ---- PSD (the composite image) ------------------------------------------------------------------

constexpr std::size_t kPsdHeader = 26;

// Skips a section of a u32 length; false when it runs past the end.
bool SkipSection(const std::uint8_t* d, std::size_t size, std::size_t& position)
{
    // position never passes size, so the subtractions can't wrap. Comparing the remainder rather
    // than adding avoids overflow on a huge length.
    if (size - position < 4)
        return false;
    const std::uint64_t length = BE32(d + position);
    if (size - position - 4 < length)
        return false;
    position += 4 + static_cast<std::size_t>(length);
    return true;
}

// One PackBits row into width bytes; false when the row's data ends first.
bool UnpackRow(const std::uint8_t* in, std::size_t inSize, std::uint8_t* row, std::uint32_t width)
{
    // PackBits headers: 0..127 copy header + 1 literal bytes, -1..-127 repeat the next byte 1 -
    // header times (-3 gives 4), and -128 does nothing. Output is clipped to width, but the input
    // always advances past the whole literal.
    std::size_t pos = 0;
    std::uint32_t filled = 0;
    while (filled < width) {
        if (pos >= inSize)
            return false;
        const std::int8_t header = static_cast<std::int8_t>(in[pos++]);
        if (header == -128)
            continue;
        if (header >= 0) {
            const std::size_t literal = static_cast<std::size_t>(header) + 1;
            if (inSize - pos < literal)
                return false;
            const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(literal), width - filled);
            std::memcpy(row + filled, in + pos, n);
            pos += literal;
            filled += n;
        } else {
            if (pos >= inSize)
                return false;
            const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(1 - header), width - filled);
            std::memset(row + filled, in[pos++], n);
            filled += n;
        }
    }
    return true;
}

bool DecodePsd(const std::uint8_t* d, std::size_t size, DecodedBitmap& out)
{
    // Needs version 1 at offset 4. Channels are at 12, height at 14, width at 18, depth at 22 and
    // colour mode at 24. Only 8-bit greyscale (mode 1) or RGB (mode 3) with at most 56 channels is
    // taken.
    if (size < kPsdHeader || BE16(d + 4) != 1)
        return false;
    const std::uint32_t channels = BE16(d + 12);
    const std::uint32_t height = BE32(d + 14);
    const std::uint32_t width = BE32(d + 18);
    const std::uint32_t depth = BE16(d + 22);
    const std::uint32_t mode = BE16(d + 24);
    const std::uint32_t colourChannels = mode == 1 ? 1 : mode == 3 ? 3 : 0;
    if (depth != 8 || colourChannels == 0 || channels < colourChannels || channels > 56 || width == 0 ||
        height == 0 || !BitmapFits(width, height))
        return false;
    // Skips the colour-mode data, image resources and layer and mask sections, each with a u32
    // length; the composite image follows them.
    std::size_t position = kPsdHeader;
    for (int i = 0; i < 3; ++i)
        if (!SkipSection(d, size, position))
            return false;
    if (size - position < 2)
        return false;
    const std::uint32_t compression = BE16(d + position);
    position += 2;
    // Only the colour channels and one further channel, taken as alpha, are decoded. Planes are
    // stored one channel after another, each width x height bytes.
    const std::uint32_t used = std::min(channels, colourChannels + 1);
    const std::uint64_t plane = static_cast<std::uint64_t>(width) * height;
    std::vector<std::uint8_t> planes;
    if (compression == 0) {
        if (size - position < plane * used)
            return false;
        planes.assign(d + position, d + position + plane * used);
    } else if (compression == 1) {
        // Compressed data begins with a table holding a u16 byte count for every row of every
        // channel, including channels not decoded. Only the counts of the used rows, which come
        // first, are summed and walked.
        const std::uint64_t rows = static_cast<std::uint64_t>(channels) * height;
        if (size - position < rows * 2)
            return false;
        const std::uint8_t* counts = d + position;
        std::size_t data = position + static_cast<std::size_t>(rows * 2);
        std::uint64_t usedBytes = 0;
        for (std::uint64_t r = 0; r < static_cast<std::uint64_t>(used) * height; ++r)
            usedBytes += BE16(counts + 2 * r);
        // A run of two bytes makes at most 128.
        if (size - data < usedBytes || usedBytes * 64 < plane * used)
            return false;
        planes.resize(static_cast<std::size_t>(plane * used));
        for (std::uint64_t r = 0; r < static_cast<std::uint64_t>(used) * height; ++r) {
            const std::uint32_t length = BE16(counts + 2 * r);
            if (!UnpackRow(d + data, length, planes.data() + r * width, width))
                return false;
            data += length;
        }
    } else {
        return false;
    }
    if (!Start(out, width, height))
        return false;
    // Grey pictures copy the one plane into red, green and blue. Without an extra channel the
    // picture is opaque.
    const std::uint8_t* alpha = channels > colourChannels ? planes.data() + plane * colourChannels : nullptr;
    for (std::uint64_t i = 0; i < plane; ++i) {
        const std::uint32_t r = planes[i];
        const std::uint32_t g = colourChannels == 3 ? planes[plane + i] : r;
        const std::uint32_t b = colourChannels == 3 ? planes[2 * plane + i] : r;
        out.pixels[static_cast<std::size_t>(i)] = Argb(alpha ? alpha[i] : 255u, r, g, b);
    }
    return true;
}

} // namespace

// Computed in 64 bits. A square side is limited to 8192 by the byte cap, since 8192 x 8192 x 4 is
// exactly 256 MiB.
bool BitmapFits(std::uint64_t width, std::uint64_t height)
{
    return width <= kMaxBitmapSide && height <= kMaxBitmapSide && width * height * 4 <= kMaxBitmapBytes;
}

// Signatures are tested before TGA, which has none. JPEG is recognised only with the FF D8 FF E0
// start, and JPEG 2000 by "jP  " at offset 4.
BitmapKind RecogniseBitmap(const std::uint8_t* d, std::size_t size)
{
    if (size >= 4 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF && d[3] == 0xE0)
        return BitmapKind::Jpeg;
    if (size >= 8 && std::memcmp(d + 4, "jP  ", 4) == 0)
        return BitmapKind::Jpeg2000;
    if (size >= 4 && std::memcmp(d, "DDS ", 4) == 0)
        return BitmapKind::Dds;
    if (size >= 4 && std::memcmp(d, "8BPS", 4) == 0)
        return BitmapKind::Psd;
    if (size >= 4 && std::memcmp(d, "\x89PNG", 4) == 0)
        return BitmapKind::Png;
    if (IsTgaHeader(d, size))
        return BitmapKind::Tga;
    return BitmapKind::Unknown;
}

bool DecodeBitmap(const std::uint8_t* data, std::size_t size, DecodedBitmap& out)
{
    // out is cleared first and again on failure, so a partly decoded picture never reaches the
    // caller; an unknown kind returns false.
    out = DecodedBitmap{};
    bool ok = false;
    switch (RecogniseBitmap(data, size)) {
    case BitmapKind::Jpeg:
        ok = DecodeJpeg(data, size, out);
        break;
    case BitmapKind::Jpeg2000:
        ok = DecodeJpeg2000(data, size, out);
        break;
    case BitmapKind::Dds:
        ok = DecodeDds(data, size, out);
        break;
    case BitmapKind::Psd:
        ok = DecodePsd(data, size, out);
        break;
    case BitmapKind::Png:
        ok = DecodePng(data, size, out);
        break;
    case BitmapKind::Tga:
        ok = DecodeTga(data, size, out);
        break;
    case BitmapKind::Unknown:
        break;
    }
    if (!ok)
        out = DecodedBitmap{};
    return ok;
}

} // namespace PyroParticles

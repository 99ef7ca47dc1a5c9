/*
 * Implements the engine's picture operations on one tightly packed pixel buffer: shaping and
 * copying, depth conversion, channel swap, flips, nearest-sample resize, fill, invert, blits,
 * crop, quarter turns, alpha replacement and single-pixel reads. Operations that rebuild the
 * picture write into a local temporary Image. When no target was passed, they hand it over with
 * TakeFrom, so an early return leaves this image as it was. A target equal to this image is
 * treated as no target. Most operations first check HasPixels and return silently when the buffer
 * does not cover the geometry.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace LumoraEngine {

namespace {

// Float to byte: truncation toward zero, keeping the low eight bits (values outside 0..255 wrap).
u8 TruncByte(f32 value)
{
    // Converting a float outside the i32 range is undefined, so such values give 0, and so does
    // NaN, which fails both comparisons. Inside the range the cast truncates and the u8 cast keeps
    // the low byte: 300.7 gives 300, then 44; -1.5 gives -1, then 255.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) {
        return 0;
    }
    return static_cast<u8>(static_cast<i32>(value));
}

// Grey value of an R, G, B triple; the sum in double precision, truncated (white gives 254).
u8 GreyOf(u8 r, u8 g, u8 b)
{
    return static_cast<u8>(0.222 * r + 0.707 * g + 0.071 * b);
}

// These are the depths the conversions and fills understand; 16 bits passes HasPixels but is
// rejected here.
bool IsPlainDepth(u32 bits)
{
    return bits == 8 || bits == 24 || bits == 32;
}

} // namespace

Image::Image() = default;

Image::~Image()
{
    Release();
}

bool Image::HasPixels() const
{
    if (m_data == nullptr || !(IsPlainDepth(m_bits) || m_bits == 16)) {
        return false;
    }
    // The product is taken in 64 bits so a large geometry cannot wrap below the byte size. A
    // larger buffer passes too: 3 x 2 at 24 bits needs 18 bytes, and any byteSize of 18 or more
    // holds.
    return static_cast<u64>(m_width) * m_height * (m_bits / 8) <= m_byteSize;
}

// Swapping rather than moving hands this image's old buffer to temp, whose destructor then frees
// it through Release.
void Image::TakeFrom(Image& temp)
{
    // Same outcome as CopyFrom, without copying the pixels.
    std::swap(m_empty, temp.m_empty);
    std::swap(m_width, temp.m_width);
    std::swap(m_height, temp.m_height);
    std::swap(m_bits, temp.m_bits);
    std::swap(m_byteSize, temp.m_byteSize);
    std::swap(m_data, temp.m_data);
    std::swap(m_format, temp.m_format);
}

u64 Image::RowBytes() const
{
    return static_cast<u64>(m_width) * (m_bits / 8);
}

void Image::Create(u32 width, u32 height, u32 bits, bool allocate, u32 byteSize, i32 format)
{
    // An explicit byteSize wins. Otherwise the size is derived in 64 bits and rejected before any
    // member changes when it exceeds 32 bits: 65536 x 65536 at 8 bits is 4294967296 bytes and
    // throws, while 16384 x 16384 at 32 bits fits.
    u64 size = byteSize;
    if (size == 0) {
        size = static_cast<u64>(width) * height * bits / 8;
        if (size > 0xFFFFFFFFull) {
            throw std::bad_alloc();
        }
    }
    // A geometry change frees the old buffer. With the same width, height and depth the buffer is
    // kept, so its old pixels survive unless it is dropped just below.
    if (!m_empty && (width != m_width || height != m_height || bits != m_bits)) {
        Release();
    }
    if (m_data != nullptr && size > m_byteSize) {
        // The kept buffer is too small for the requested length.
        delete[] m_data;
        m_data = nullptr;
    }
    m_empty = false;
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_byteSize = static_cast<u32>(size);
    m_format = format;
    // With allocate false, m_data stays null, which is how an image is shaped without pixels. A
    // fresh buffer is zero-filled by the value-initialising new; a kept one is not cleared.
    if (m_data == nullptr && allocate) {
        m_data = new u8[m_byteSize]();
    }
    // Only 8, 24 and 32 bits get a derived code; a 16-bit image keeps FormatNone.
    if (m_format == FormatNone) {
        if (bits == 8) {
            m_format = FormatGrey;
        } else if (bits == 24) {
            m_format = FormatRGB;
        } else if (bits == 32) {
            m_format = FormatRGBA;
        }
    }
}

void Image::Release()
{
    delete[] m_data;
    m_data = nullptr;
    m_width = 0;
    m_height = 0;
    m_bits = 0;
    m_byteSize = 0;
    m_empty = true;
}

void Image::CopyFrom(const Image& source)
{
    // Copying onto itself would pass one pointer as both memcpy arguments, so it is a no-op.
    if (&source == this) {
        return;
    }
    // The source's byteSize is passed on, so a buffer larger than its geometry is reproduced
    // exactly; a source without pixels yields a shaped image without pixels.
    Create(source.m_width, source.m_height, source.m_bits, source.m_data != nullptr, source.m_byteSize,
           source.m_format);
    if (source.m_data != nullptr && m_data != nullptr) {
        std::memcpy(m_data, source.m_data, source.m_byteSize);
    }
    // Create derives a code when the source's is FormatNone; this restores the source's code
    // exactly.
    m_format = source.m_format;
}

void Image::CreateDefault()
{
    // The cell is 32 bits and the base 24, so each Blit converts the cell and drops its alpha.
    // Cells with i + j even are drawn at x = 8 * i, y = 8 * j, which colours 32 of the 64 cells.
    Create(64, 64, 24, true);
    Fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
    Image cell;
    cell.Create(8, 8, 32, true);
    cell.Fill(Color(1.0f, 1.0f, 0.0f, 1.0f));
    for (u32 i = 0; i < 8; ++i) {
        for (u32 j = 0; j < 8; ++j) {
            if ((i + j) % 2 == 0) {
                Blit(8 * i, 8 * j, cell);
            }
        }
    }
}

void Image::ConvertBits(u32 bits, Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (bits == m_bits) {
        if (target != nullptr) {
            target->CopyFrom(*this);
        }
        return;
    }
    // 16-bit images and missing pixels stop here, leaving both this image and the target
    // untouched.
    if (!HasPixels() || !IsPlainDepth(m_bits) || !IsPlainDepth(bits)) {
        return;
    }
    Image temp;
    Image& out = target != nullptr ? *target : temp;
    out.Create(m_width, m_height, bits, true);
    const u64 count = static_cast<u64>(m_width) * m_height;
    const u32 from = m_bits / 8;
    const u32 to = bits / 8;
    const u8* s = m_data;
    u8* d = out.m_data;
    // From 8 bits the byte is repeated into every channel, alpha included. To 8 bits a 32-bit
    // pixel gives its alpha and a 24-bit one its grey, so (255, 0, 0) gives 56. Between 24 and 32
    // bits R, G, B are copied and alpha is dropped or set to 255.
    for (u64 i = 0; i < count; ++i, s += from, d += to) {
        if (from == 1) {
            std::memset(d, s[0], to);
        } else if (to == 1) {
            d[0] = from == 4 ? s[3] : GreyOf(s[0], s[1], s[2]);
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (to == 4) {
                d[3] = 255;
            }
        }
    }
    if (target == nullptr) {
        TakeFrom(temp);
    }
}

void Image::SwapRedBlue(Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (target != nullptr) {
        target->CopyFrom(*this);
    }
    Image& out = target != nullptr ? *target : *this;
    if (!out.HasPixels() || (out.m_bits != 24 && out.m_bits != 32)) {
        return;
    }
    const u32 step = out.m_bits / 8;
    const u64 count = static_cast<u64>(out.m_width) * out.m_height;
    u8* p = out.m_data;
    // The copy made above is what gets swapped, so the source stays unchanged; the alpha byte of a
    // 32-bit pixel stays in place.
    for (u64 i = 0; i < count; ++i, p += step) {
        std::swap(p[0], p[2]);
    }
}

void Image::FlipVertical(Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (!HasPixels()) {
        return;
    }
    // A separate buffer is needed even in place: copying row i straight over row height - 1 - i
    // would destroy rows not yet moved.
    Image temp;
    Image& out = target != nullptr ? *target : temp;
    out.Create(m_width, m_height, m_bits, true);
    const u64 row = RowBytes();
    for (u32 i = 0; i < m_height; ++i) {
        // With height 4, row 0 goes to row 3 and row 1 to row 2.
        std::memcpy(out.m_data + (m_height - 1 - i) * row, m_data + i * row, row);
    }
    if (target == nullptr) {
        TakeFrom(temp);
    }
}

void Image::FlipHorizontal(Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (!HasPixels()) {
        return;
    }
    Image temp;
    Image& out = target != nullptr ? *target : temp;
    out.Create(m_width, m_height, m_bits, true);
    const u32 step = m_bits / 8;
    const u64 row = RowBytes();
    for (u32 y = 0; y < m_height; ++y) {
        const u8* s = m_data + y * row;
        u8* d = out.m_data + y * row;
        for (u32 x = 0; x < m_width; ++x) {
            // Each pixel is moved whole, step bytes at a time, so the channel order inside it is
            // kept.
            std::memcpy(d + static_cast<u64>(x) * step, s + static_cast<u64>(m_width - 1 - x) * step, step);
        }
    }
    if (target == nullptr) {
        TakeFrom(temp);
    }
}

void Image::ResizeTo(u32 width, u32 height, i32 /*filter*/, Image& target) const
{
    // Resizing into itself is refused, because target.Create would reshape the buffer being read.
    if (&target == this) {
        return;
    }
    if (width == m_width && height == m_height) {
        target.CopyFrom(*this);
        return;
    }
    if (!HasPixels()) {
        return;
    }
    target.Create(width, height, m_bits, true);
    const u32 step = m_bits / 8;
    const u64 srcRow = RowBytes();
    const u64 dstRow = static_cast<u64>(width) * step;
    for (u32 y = 0; y < height; ++y) {
        // A target size of 1 samples the first source row or column.
        const u64 sy = height > 1 ? static_cast<u64>(y) * (m_height - 1) / (height - 1) : 0;
        const u8* s = m_data + sy * srcRow;
        u8* d = target.m_data + y * dstRow;
        for (u32 x = 0; x < width; ++x) {
            // Nearest sampling maps the first and last columns onto each other. Width 4 to 7 picks
            // columns 0, 0, 1, 1, 2, 2, 3; width 8 to 3 picks 0, 3, 7. The size-1 guard avoids a
            // division by zero.
            const u64 sx = width > 1 ? static_cast<u64>(x) * (m_width - 1) / (width - 1) : 0;
            std::memcpy(d + static_cast<u64>(x) * step, s + sx * step, step);
        }
    }
}

void Image::Resize(u32 width, u32 height, i32 filter)
{
    Image temp;
    ResizeTo(width, height, filter, temp);
    // temp stays empty when ResizeTo returned early, so this image is then left as it was.
    if (!temp.IsEmpty()) {
        TakeFrom(temp);
    }
}

void Image::Fill(const Color& color, Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (target != nullptr) {
        // A target is only shaped like this image, not given its pixels, since every pixel is
        // overwritten.
        target->Create(m_width, m_height, m_bits, true);
    }
    Image& out = target != nullptr ? *target : *this;
    if (!out.HasPixels() || !IsPlainDepth(out.m_bits)) {
        return;
    }
    u8 value[4];
    // An 8-bit image gets one weighted grey byte whose weights match GreyOf's, with 0 for alpha.
    // Otherwise all four bytes are built and only the first step bytes are written, so 24 bits
    // ignore alpha: Color(1, 1, 0, 1) gives 255, 255, 0.
    if (out.m_bits == 8) {
        value[0] = TruncByte(255.0f * color.Dot(Color(0.222f, 0.707f, 0.071f, 0.0f)));
    } else {
        value[0] = TruncByte(color.r * 255.0f);
        value[1] = TruncByte(color.g * 255.0f);
        value[2] = TruncByte(color.b * 255.0f);
        value[3] = TruncByte(color.a * 255.0f);
    }
    const u32 step = out.m_bits / 8;
    const u64 count = static_cast<u64>(out.m_width) * out.m_height;
    u8* p = out.m_data;
    for (u64 i = 0; i < count; ++i, p += step) {
        std::memcpy(p, value, step);
    }
}

void Image::Invert(Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    if (target != nullptr) {
        target->CopyFrom(*this);
    }
    Image& out = target != nullptr ? *target : *this;
    if (out.m_data == nullptr) {
        return;
    }
    // Every byte of the buffer is complemented, alpha included and with no depth check, so 16-bit
    // buffers are inverted too: 200 becomes 55.
    for (u32 i = 0; i < out.m_byteSize; ++i) {
        out.m_data[i] = static_cast<u8>(~out.m_data[i]);
    }
}

void Image::Blit(u32 x, u32 y, const Image& source, Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    // Work on a copy when the source is of another depth or shares its pixels with the destination.
    Image converted;
    const Image* src = &source;
    // The copy is made before the target is overwritten below, so a source that is also the target
    // is read as it was.
    if (source.m_bits != m_bits || &source == this || &source == target) {
        converted.CopyFrom(source);
        if (source.m_bits != m_bits) {
            converted.ConvertBits(m_bits);
        }
        src = &converted;
    }
    if (target != nullptr) {
        target->CopyFrom(*this);
    }
    Image& out = target != nullptr ? *target : *this;
    if (!out.HasPixels() || !src->HasPixels() || src->m_bits != out.m_bits) {
        return;
    }
    // A 64-wide image, x = 60 and an 8-wide source copy 4 columns; x at or beyond the width copies
    // nothing.
    const u32 copyWidth = x >= out.m_width ? 0 : std::min(out.m_width - x, src->m_width);
    const u32 copyHeight = y >= out.m_height ? 0 : std::min(out.m_height - y, src->m_height);
    if (copyWidth == 0 || copyHeight == 0) {
        return;
    }
    const u32 step = out.m_bits / 8;
    const u64 srcRow = src->RowBytes();
    const u64 dstRow = out.RowBytes();
    for (u32 i = 0; i < copyHeight; ++i) {
        std::memcpy(out.m_data + (static_cast<u64>(y) + i) * dstRow + static_cast<u64>(x) * step,
                    src->m_data + i * srcRow, static_cast<u64>(copyWidth) * step);
    }
}

void Image::AlphaBlit(u32 x, u32 y, const Image& source, Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    Image converted;
    const Image* src = &source;
    // The source is always brought to 32 bits so every pixel carries an alpha.
    if (source.m_bits != 32 || &source == this || &source == target) {
        converted.CopyFrom(source);
        converted.ConvertBits(32);
        src = &converted;
    }
    if (target != nullptr) {
        target->CopyFrom(*this);
    }
    Image& out = target != nullptr ? *target : *this;
    if (!out.HasPixels() || !IsPlainDepth(out.m_bits) || !src->HasPixels() || src->m_bits != 32) {
        return;
    }
    if (x >= out.m_width || y >= out.m_height) {
        return;
    }
    // The ends are computed in 64 bits so x plus the source width cannot wrap.
    const u32 endX = static_cast<u32>(std::min<u64>(static_cast<u64>(x) + src->m_width, out.m_width));
    const u32 endY = static_cast<u32>(std::min<u64>(static_cast<u64>(y) + src->m_height, out.m_height));
    const u32 step = out.m_bits / 8;
    for (u32 py = y; py < endY; ++py) {
        const u8* s = src->m_data + (static_cast<u64>(py - y) * src->m_width) * 4;
        u8* d = out.m_data + (static_cast<u64>(py) * out.m_width + x) * step;
        for (u32 px = x; px < endX; ++px, s += 4, d += step) {
            // When a is 0 the destination byte is kept, and when it is 255 the source value
            // replaces it. An 8-bit destination blends the plain average of R, G and B, not
            // GreyOf's weights.
            const f32 a = s[3] / 255.0f;
            const f32 k = 1.0f - a;
            if (step == 1) {
                const u32 grey = (static_cast<u32>(s[0]) + s[1] + s[2]) / 3;
                d[0] = TruncByte(d[0] * k + static_cast<f32>(grey) * a);
            } else {
                d[0] = TruncByte(d[0] * k + s[0] * a);
                d[1] = TruncByte(d[1] * k + s[1] * a);
                d[2] = TruncByte(d[2] * k + s[2] * a);
                if (step == 4) {
                    // The source alpha adds to what the destination's lets through: source alpha 0
                    // keeps the destination's, and 255 gives 255.
                    d[3] = TruncByte(static_cast<f32>(s[3]) + d[3] * k);
                }
            }
        }
    }
}

void Image::CropTo(u32 x, u32 y, u32 width, u32 height, Image& target) const
{
    if (&target == this || !HasPixels()) {
        return;
    }
    // A start at or beyond an edge gives a zero-width or zero-height target, which Crop still
    // takes over because that target is not empty.
    const u32 copyWidth = x >= m_width ? 0 : std::min(width, m_width - x);
    const u32 copyHeight = y >= m_height ? 0 : std::min(height, m_height - y);
    target.Create(copyWidth, copyHeight, m_bits, true);
    const u32 step = m_bits / 8;
    const u64 srcRow = RowBytes();
    const u64 dstRow = static_cast<u64>(copyWidth) * step;
    for (u32 i = 0; i < copyHeight; ++i) {
        std::memcpy(target.m_data + i * dstRow, m_data + (static_cast<u64>(y) + i) * srcRow + static_cast<u64>(x) * step,
                    dstRow);
    }
}

void Image::Crop(u32 x, u32 y, u32 width, u32 height)
{
    Image temp;
    CropTo(x, y, width, height, temp);
    if (!temp.IsEmpty()) {
        TakeFrom(temp);
    }
}

void Image::Rotate90To(Image& target) const
{
    if (&target == this || !HasPixels()) {
        return;
    }
    target.Create(m_height, m_width, m_bits, true);
    const u32 step = m_bits / 8;
    // Source (column j, row i) goes to target (column i, row width - 1 - j); the target's rows are
    // this image's height long.
    for (u32 i = 0; i < m_height; ++i) {
        for (u32 j = 0; j < m_width; ++j) {
            const u8* s = m_data + (static_cast<u64>(i) * m_width + j) * step;
            u8* d = target.m_data + (static_cast<u64>(m_width - 1 - j) * m_height + i) * step;
            std::memcpy(d, s, step);
        }
    }
}

void Image::Rotate90()
{
    Image temp;
    Rotate90To(temp);
    if (!temp.IsEmpty()) {
        TakeFrom(temp);
    }
}

void Image::SetAlphaFromImage(const Image& alphaSource, Image* target)
{
    if (target == this) {
        target = nullptr;
    }
    // The alpha source is copied when it must be resized or when the result would overwrite it.
    Image resized;
    const Image* alpha = &alphaSource;
    if (alphaSource.m_width != m_width || alphaSource.m_height != m_height) {
        // A source of another size is resized into a local copy. One that aliases this image or
        // the target is copied, because ConvertBits below rewrites them.
        alphaSource.ResizeTo(m_width, m_height, 0, resized);
        alpha = &resized;
    } else if (&alphaSource == this || &alphaSource == target) {
        resized.CopyFrom(alphaSource);
        alpha = &resized;
    }
    // A 32-bit image with no target is left as is. An 8-bit grey is repeated into all four bytes
    // before its alpha is replaced. A 16-bit image fails the 32-bit check below.
    ConvertBits(32, target);
    Image& out = target != nullptr ? *target : *this;
    if (!out.HasPixels() || out.m_bits != 32 || !alpha->HasPixels() || !IsPlainDepth(alpha->m_bits) ||
        alpha->m_width != out.m_width || alpha->m_height != out.m_height) {
        return;
    }
    const u32 step = alpha->m_bits / 8;
    const u32 channel = step == 1 ? 0 : (step == 3 ? 2 : 3);
    const u64 count = static_cast<u64>(out.m_width) * out.m_height;
    const u8* s = alpha->m_data + channel;
    u8* d = out.m_data + 3;
    for (u64 i = 0; i < count; ++i, s += step, d += 4) {
        *d = *s;
    }
}

void Image::GetPixelGrey(u32 x, u32 y, u8& grey) const
{
    if (!HasPixels() || x >= m_width || y >= m_height) {
        return;
    }
    const u8* p = m_data + (static_cast<u64>(y) * m_width + x) * (m_bits / 8);
    // A 32-bit pixel answers with its alpha byte, as ConvertBits to 8 bits does, not with a grey
    // of its colour.
    if (m_bits == 8) {
        grey = p[0];
    } else if (m_bits == 24) {
        grey = GreyOf(p[0], p[1], p[2]);
    } else if (m_bits == 32) {
        grey = p[3];
    }
}

void Image::GetPixelRGB(u32 x, u32 y, u8& r, u8& g, u8& b) const
{
    if (!HasPixels() || x >= m_width || y >= m_height) {
        return;
    }
    const u8* p = m_data + (static_cast<u64>(y) * m_width + x) * (m_bits / 8);
    if (m_bits == 8) {
        r = g = b = p[0];
    } else if (m_bits == 24 || m_bits == 32) {
        r = p[0];
        g = p[1];
        b = p[2];
    }
}

void Image::GetPixelRGBA(u32 x, u32 y, u8& r, u8& g, u8& b, u8& a) const
{
    if (!HasPixels() || x >= m_width || y >= m_height) {
        return;
    }
    const u8* p = m_data + (static_cast<u64>(y) * m_width + x) * (m_bits / 8);
    // An 8-bit image counts as alpha here, with colour 0; a 24-bit pixel reports alpha 0.
    if (m_bits == 8) {
        r = g = b = 0;
        a = p[0];
    } else if (m_bits == 24) {
        r = p[0];
        g = p[1];
        b = p[2];
        a = 0;
    } else if (m_bits == 32) {
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
    }
}

} // namespace LumoraEngine

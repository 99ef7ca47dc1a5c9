/*
 * Creates software textures whose levels live in system memory as the bytes LockRect hands out;
 * for DXT formats it also keeps an ARGB copy that UnlockRect rebuilds block by block after a
 * writing lock. LockRect and UnlockRect run their work through Entry, which is also given the
 * serial, level and flags. Both draw any pending recorded frames first while m_pendingUses is
 * nonzero, so those frames read the texels as they were when recorded. Level hands the sampler
 * either the raw words or the decoded copy. Release also draws pending frames before the object
 * deletes itself.
 */
#include "compat/d3d8/Texture8.h"

#include "compat/d3d8/Bands.h"
#include "compat/d3d8/Observer.h"

#include <algorithm>
#include <cstring>

namespace D3D8Soft {

namespace {

// Incremented once per constructed texture, so serials start at 1 and each new texture's serial
// differs from every earlier one's.
std::uint64_t g_nextSerial = 1;

// Only called for compressed formats: DXT1 packs a 4x4 block into 8 bytes, and DXT2 to DXT5 use 16
// bytes, 8 of alpha followed by 8 of colour.
UINT BlockBytes(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 ? 8u : 16u;
}

// Widens 5:6:5 to 8 bits per channel by copying the top bits into the low ones, so 0 stays 0 and
// full becomes 255. For example, r = 31 gives 248 | 7 = 255. The alpha byte of the result is 0.
std::uint32_t Expand565(std::uint32_t c)
{
    const std::uint32_t r = (c >> 11) & 31u;
    const std::uint32_t g = (c >> 5) & 63u;
    const std::uint32_t b = c & 31u;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Weighted average of the blue, green and red bytes (shifts 0, 8 and 16), truncated; the alpha
// byte stays 0. For example, channels 255 and 0 with weights 2 and 1 over 3 give 510 / 3 = 170.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb, std::uint32_t div)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 255u;
        const std::uint32_t cb = (b >> shift) & 255u;
        out |= ((ca * wa + cb * wb) / div) << shift;
    }
    return out;
}

// Colour part of a DXT block (8 bytes); threeColour allows DXT1's punch-through mode.
void DecodeColourBlock(const std::uint8_t* p, bool dxt1, std::uint32_t out[16])
{
    const std::uint32_t c0 = p[0] | (p[1] << 8);
    const std::uint32_t c1 = p[2] | (p[3] << 8);
    std::uint32_t palette[4];
    palette[0] = Expand565(c0) | 0xFF000000u;
    palette[1] = Expand565(c1) | 0xFF000000u;
    // DXT2 to DXT5 always use four colours. DXT1 uses them only when c0 > c1 as unsigned 16-bit
    // values, so equal endpoints take the three-colour path and index 3 becomes transparent black.
    if (!dxt1 || c0 > c1) {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3) | 0xFF000000u;
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3) | 0xFF000000u;
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2) | 0xFF000000u;
        palette[3] = 0; // transparent black
    }
    // Two bits per texel, with texel 0 in the lowest bits, row by row. p[7] is widened first
    // because a byte promoted to int and shifted by 24 could exceed the int range.
    const std::uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(bits >> (2 * i)) & 3u];
}

} // namespace

// DXT1 is decoded as colour only. DXT2 to DXT5 read the colour from bytes 8 to 15 and then replace
// its opaque alpha; DXT2 decodes like DXT3, and DXT4 like DXT5.
void DecodeDxtBlock(D3DFORMAT format, const std::uint8_t* block, std::uint32_t out[16])
{
    if (format == D3DFMT_DXT1) {
        DecodeColourBlock(block, true, out);
        return;
    }
    DecodeColourBlock(block + 8, false, out);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Four bits per texel, low nibble first within each byte. Multiplying by 17 spreads
            // them over 0 to 255: 15 gives 255 and 8 gives 136.
            const std::uint32_t a4 = (block[i / 2] >> ((i & 1) * 4)) & 15u;
            out[i] = (out[i] & 0x00FFFFFFu) | ((a4 * 17u) << 24);
        }
        return;
    }
    // DXT4 and DXT5: interpolated alpha.
    const std::uint32_t a0 = block[0];
    const std::uint32_t a1 = block[1];
    std::uint32_t alpha[8];
    alpha[0] = a0;
    alpha[1] = a1;
    // a0 > a1 gives six values interpolated between the endpoints; otherwise four are interpolated
    // and indices 6 and 7 are fixed at 0 and 255. For example, a0 = 70 and a1 = 0 give alpha[2] =
    // 6 * 70 / 7 = 60.
    if (a0 > a1) {
        for (std::uint32_t i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (std::uint32_t i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The six index bytes hold sixteen 3-bit indices, with texel 0 in the lowest bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i] = (out[i] & 0x00FFFFFFu) | (alpha[(bits >> (3 * i)) & 7u] << 24);
}

bool Texture8::IsCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

Texture8::Texture8(D3DFORMAT format) : m_format(format), m_serial(g_nextSerial++)
{
    CountObject(ObjectKind::Texture, 1);
}

Texture8::~Texture8()
{
    CountObject(ObjectKind::Texture, -1);
}

HRESULT Texture8::Create(UINT width, UINT height, UINT levels, D3DFORMAT format, UINT maxWidth, UINT maxHeight,
                         Texture8** texture)
{
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const bool compressed = IsCompressed(format);
    // Only the DXT formats and the two 32-bit ARGB layouts are accepted.
    if (!compressed && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    if (width == 0 || height == 0 || width > maxWidth || height > maxHeight)
        return D3DERR_INVALIDCALL;

    // Counts halvings until both sides reach 1. For example, 8x2 gives 8x2, 4x1, 2x1 and 1x1, so
    // four levels. A request of 0 levels means the full chain, and larger requests are cut to it.
    UINT fullChain = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++fullChain;
    const UINT count = levels == 0 ? fullChain : std::min(levels, fullChain);

    auto* t = new Texture8(format);
    t->m_levels.resize(count);
    UINT w = width;
    UINT h = height;
    for (UINT i = 0; i < count; ++i) {
        LevelData& level = t->m_levels[i];
        level.width = w;
        level.height = h;
        std::size_t bytes = 0;
        if (compressed) {
            // Compressed levels round up to whole blocks, at least one, so a 2x2 level still
            // stores one full block. The decoded copy holds exactly w * h texels.
            const UINT blocksWide = std::max(1u, (w + 3) / 4);
            const UINT blocksHigh = std::max(1u, (h + 3) / 4);
            level.pitch = blocksWide * BlockBytes(format);
            bytes = static_cast<std::size_t>(level.pitch) * blocksHigh;
            level.decoded.assign(static_cast<std::size_t>(w) * h, 0u);
        } else {
            level.pitch = w * 4;
            bytes = static_cast<std::size_t>(level.pitch) * h;
        }
        // Kept as 32-bit words. The byte count is always a multiple of 4 here, because pitch is w
        // * 4 or a count of 8- or 16-byte blocks.
        level.storage.assign(bytes / 4, 0u);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    *texture = t;
    return D3D_OK;
}

ULONG Texture8::AddRef()
{
    return ++m_refs;
}

// Pending recorded frames are drawn before deletion, so they never read the freed levels.
ULONG Texture8::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) {
        // A recorded frame still reads it: drawn first.
        if (m_pendingUses > 0)
            FinishRecordedFrames();
        delete this;
    }
    return left;
}

void Texture8::AddPendingUse() const
{
    ++m_pendingUses;
}

void Texture8::RemovePendingUse() const
{
    --m_pendingUses;
}

bool Texture8::OpenForWriting() const
{
    for (const LevelData& level : m_levels)
        if (level.locked && !level.readOnly)
            return true;
    return false;
}

DWORD Texture8::GetLevelCount()
{
    return static_cast<DWORD>(m_levels.size());
}

HRESULT Texture8::LockRect(UINT levelIndex, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    return Entry(
        nullptr, Call::LockRect,
        [&](const Script&) -> HRESULT {
            // Locking an already locked level fails, but different levels may be locked at the
            // same time.
            if (lockedRect == nullptr || levelIndex >= m_levels.size() || m_levels[levelIndex].locked)
                return D3DERR_INVALIDCALL;
            // The texels may change: recorded frames that read them are drawn first.
            if (m_pendingUses > 0)
                FinishRecordedFrames();
            LevelData& level = m_levels[levelIndex];
            RECT r{0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
            if (rect != nullptr)
                r = *rect;
            const bool compressed = IsCompressed(m_format);
            // The rectangle must be non-empty and inside the level. A compressed rectangle must
            // also start on a block boundary; its right and bottom edges need not be multiples of
            // 4. For example, DXT1 on a 16-wide level with left 8 and top 4 gives pitch 32 and
            // offset 1 * 32 + 2 * 8 = 48.
            const bool inside = r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
                                r.right <= static_cast<LONG>(level.width) && r.bottom <= static_cast<LONG>(level.height);
            if (!inside || (compressed && ((r.left | r.top) & 3) != 0))
                return D3DERR_INVALIDCALL;
            auto* base = reinterpret_cast<std::uint8_t*>(level.storage.data());
            std::size_t offset = 0;
            if (compressed)
                offset = static_cast<std::size_t>(r.top / 4) * level.pitch +
                         static_cast<std::size_t>(r.left / 4) * BlockBytes(m_format);
            else
                offset = static_cast<std::size_t>(r.top) * level.pitch + static_cast<std::size_t>(r.left) * 4;
            lockedRect->Pitch = static_cast<INT>(level.pitch);
            lockedRect->pBits = base + offset;
            level.locked = true;
            // Kept until unlock, where it decides whether the version rises and whether the level
            // is decoded again.
            level.readOnly = (flags & D3DLOCK_READONLY) != 0;
            return D3D_OK;
        },
        [&] { return CallArgs{m_serial, levelIndex, flags}; });
}

HRESULT Texture8::UnlockRect(UINT levelIndex)
{
    return Entry(
        nullptr, Call::UnlockRect,
        [&](const Script&) -> HRESULT {
            if (levelIndex >= m_levels.size() || !m_levels[levelIndex].locked)
                return D3DERR_INVALIDCALL;
            // As in LockRect, pending recorded frames are drawn before the version and the decoded
            // copy change.
            if (m_pendingUses > 0)
                FinishRecordedFrames();
            LevelData& level = m_levels[levelIndex];
            level.locked = false;
            if (!level.readOnly)
                ++m_version;
            if (!level.readOnly && IsCompressed(m_format))
                Decode(level);
            return D3D_OK;
        },
        [&] { return CallArgs{m_serial, levelIndex}; });
}

// Visits every block that covers the level, including partial edge blocks, and copies only the
// texels that fall inside. For example, a 6x6 level decodes 2x2 blocks, and the right column of
// blocks copies x 4 and 5 only.
void Texture8::Decode(LevelData& level) const
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(level.storage.data());
    const UINT blockBytes = BlockBytes(m_format);
    std::uint32_t block[16];
    for (UINT by = 0; by * 4 < level.height; ++by) {
        for (UINT bx = 0; bx * 4 < level.width; ++bx) {
            DecodeDxtBlock(m_format, bytes + static_cast<std::size_t>(by) * level.pitch + bx * blockBytes, block);
            for (UINT y = 0; y < 4 && by * 4 + y < level.height; ++y)
                for (UINT x = 0; x < 4 && bx * 4 + x < level.width; ++x)
                    level.decoded[static_cast<std::size_t>(by * 4 + y) * level.width + bx * 4 + x] = block[y * 4 + x];
        }
    }
}

// The index must be below LevelCountValue(). For X8R8G8B8, alphaOr forces alpha opaque whatever
// the stored top byte holds.
SampleLevel Texture8::Level(UINT index) const
{
    const LevelData& level = m_levels[index];
    SampleLevel s;
    s.width = static_cast<int>(level.width);
    s.height = static_cast<int>(level.height);
    if (IsCompressed(m_format))
        s.texels = level.decoded.data();
    else
        s.texels = level.storage.data();
    s.alphaOr = m_format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    return s;
}

} // namespace D3D8Soft

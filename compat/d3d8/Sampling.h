#pragma once

// Texel reads: addressing, point and bilinear filtering in 1/256 texel steps, the mix of two mip
// levels. Every span routine samples through here or gives its very result.

#include "compat/d3d8/Raster.h"

namespace D3D8Soft {

inline int WrapOrClamp(std::int64_t i, int size, DWORD mode)
{
    if (mode == D3DTADDRESS_CLAMP)
        return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1));
    if ((size & (size - 1)) == 0)
        return static_cast<int>(i & (size - 1));
    const std::int64_t m = i % size;
    return static_cast<int>(m < 0 ? m + size : m);
}

inline std::uint32_t Texel(const SampleLevel& l, int x, int y)
{
    return l.texels[static_cast<std::size_t>(y) * l.width + x] | l.alphaOr;
}

// Weighted mean of two ARGB words, w in 1/256: (a (256 - w) + b w + 128) / 256 rounded down per
// channel. Two channels at a time: each 16-bit field stays below 65536.
inline std::uint32_t Lerp8(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = ((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// A level at texel coordinates tu, tv (16 fraction bits). Point: the texel whose square holds the
// point. Bilinear: the four texels around it, weighted in 1/256 texel steps: down each column first,
// then across.
inline std::uint32_t SampleLevelAt(const SampleLevel& l, bool bilinear, DWORD addressU, DWORD addressV,
                                   std::int64_t tu, std::int64_t tv)
{
    if (!bilinear)
        return Texel(l, WrapOrClamp(tu >> kFraction, l.width, addressU), WrapOrClamp(tv >> kFraction, l.height, addressV));
    const std::int64_t u = tu - kHalf;
    const std::int64_t v = tv - kHalf;
    const std::int64_t iu = u >> kFraction;
    const std::int64_t iv = v >> kFraction;
    const std::uint32_t fu = static_cast<std::uint32_t>(u >> 8) & 255u;
    const std::uint32_t fv = static_cast<std::uint32_t>(v >> 8) & 255u;
    const int x0 = WrapOrClamp(iu, l.width, addressU);
    const int x1 = WrapOrClamp(iu + 1, l.width, addressU);
    const int y0 = WrapOrClamp(iv, l.height, addressV);
    const int y1 = WrapOrClamp(iv + 1, l.height, addressV);
    const std::uint32_t left = Lerp8(Texel(l, x0, y0), Texel(l, x0, y1), fv);
    const std::uint32_t right = Lerp8(Texel(l, x1, y0), Texel(l, x1, y1), fv);
    return Lerp8(left, right, fu);
}

// A stage's sample; tu, tv hold the coordinates in both levels.
inline std::uint32_t SampleWord(const Sampler& sm, const std::int64_t* tu, const std::int64_t* tv)
{
    const std::uint32_t a = SampleLevelAt(sm.level[0], sm.bilinear, sm.addressU, sm.addressV, tu[0], tv[0]);
    if (sm.mipWeight == 0)
        return a;
    const std::uint32_t b = SampleLevelAt(sm.level[1], sm.bilinear, sm.addressU, sm.addressV, tu[1], tv[1]);
    return Lerp8(a, b, static_cast<std::uint32_t>(sm.mipWeight));
}

} // namespace D3D8Soft

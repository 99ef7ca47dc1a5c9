#pragma once

// The frame-buffer blend: result = round((src x Fs + dst x Fd) / 255), saturated, with the eleven blend
// factors. The target has no alpha, so destination alpha reads as one.

#include "compat/d3d8/Raster.h"

namespace D3D8Soft {

// Blend factor for one channel.
inline int Factor(DWORD f, int src, int srcAlpha, int dst)
{
    switch (f) {
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return src;
    case D3DBLEND_INVSRCCOLOR: return 255 - src;
    case D3DBLEND_SRCALPHA: return srcAlpha;
    case D3DBLEND_INVSRCALPHA: return 255 - srcAlpha;
    case D3DBLEND_DESTALPHA: return 255;
    case D3DBLEND_INVDESTALPHA: return 0;
    case D3DBLEND_DESTCOLOR: return dst;
    case D3DBLEND_INVDESTCOLOR: return 255 - dst;
    case D3DBLEND_SRCALPHASAT: return 0; // min(source alpha, 1 - destination alpha)
    default: return 0;                   // ZERO and unknown factors
    }
}

inline std::uint32_t Blend(const DrawState& s, const Px& src, std::uint32_t dstWord)
{
    DWORD fs = s.srcBlend;
    DWORD fd = s.destBlend;
    if (fs == D3DBLEND_BOTHSRCALPHA) {
        fs = D3DBLEND_SRCALPHA;
        fd = D3DBLEND_INVSRCALPHA;
    } else if (fs == D3DBLEND_BOTHINVSRCALPHA) {
        fs = D3DBLEND_INVSRCALPHA;
        fd = D3DBLEND_SRCALPHA;
    }
    const Px dst = Unpack(dstWord);
    auto channel = [&](int sc, int dc) {
        const int v = (sc * Factor(fs, sc, src.a, dc) + dc * Factor(fd, sc, src.a, dc) + 127) / 255;
        return std::min(255, v);
    };
    return Pack(Px{channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), 255});
}

// The usual alpha blend (SRCALPHA, INVSRCALPHA): the same formula as Blend with those factors.
inline std::uint32_t BlendAlpha(const Px& src, std::uint32_t dstWord)
{
    const Px dst = Unpack(dstWord);
    const int a = src.a;
    const int ia = 255 - a;
    return Pack(Px{Div255Small(src.r * a + dst.r * ia), Div255Small(src.g * a + dst.g * ia),
                   Div255Small(src.b * a + dst.b * ia), 255});
}

} // namespace D3D8Soft

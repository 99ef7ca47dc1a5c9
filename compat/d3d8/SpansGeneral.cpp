#include "compat/d3d8/Blending.h"
#include "compat/d3d8/Sampling.h"

// The span routines in plain C++ and the choice of routine per triangle. SpanGeneral serves every
// state: depth, perspective-correct colour and uv, the whole stage chain, any blend. The affine
// routines serve triangles without perspective with at most one MODULATE stage, stepping integer
// planes along the span; the perspective routines serve the same stage chains with perspective; the
// SSE2 routines (SpansVector.cpp) serve the common textured cases. All of them give exactly
// SpanGeneral's pixels (tests compare them).

namespace D3D8Soft {

namespace {

// ---- Texture stage chain ---------------------------------------------------------------------------

inline Px Argument(DWORD arg, const Px& diffuse, const Px& current, const Px& texel, const Px& factor)
{
    Px p;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: p = diffuse; break;
    case D3DTA_CURRENT: p = current; break;
    case D3DTA_TEXTURE: p = texel; break;
    case D3DTA_TFACTOR: p = factor; break;
    default: p = Px{0, 0, 0, 0}; break; // no specular or temporary register
    }
    if (arg & D3DTA_COMPLEMENT)
        p = Px{255 - p.r, 255 - p.g, 255 - p.b, 255 - p.a};
    if (arg & D3DTA_ALPHAREPLICATE)
        p = Px{p.a, p.a, p.a, p.a};
    return p;
}

inline int Combine(DWORD op, int a, int b)
{
    switch (op) {
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return Div255Small(a * b);
    case D3DTOP_MODULATE2X: return std::min(255, Div255(2 * a * b));
    case D3DTOP_MODULATE4X: return std::min(255, Div255(4 * a * b));
    case D3DTOP_ADD: return std::min(255, a + b);
    case D3DTOP_ADDSIGNED: return std::clamp(a + b - 128, 0, 255);
    case D3DTOP_SUBTRACT: return std::max(0, a - b);
    default: return a; // SELECTARG1 and operations the device does not offer
    }
}

// The texture stage chain for one pixel; tu and tv hold the texel coordinates per stage and level.
inline Px Shade(const DrawState& s, const TriSetup& t, const Px& diffuse, const std::int64_t (*tu)[2],
                const std::int64_t (*tv)[2])
{
    Px current = diffuse;
    const Px factor = Unpack(s.textureFactor);
    for (int i = 0; i < s.stageCount; ++i) {
        const StageState& st = s.stages[i];
        Px texel{255, 255, 255, 255};
        if (st.hasTexture)
            texel = Unpack(SampleWord(t.sampler[i], tu[i], tv[i]));
        const Px c1 = Argument(st.colorArg1, diffuse, current, texel, factor);
        const Px c2 = Argument(st.colorArg2, diffuse, current, texel, factor);
        Px next;
        next.r = Combine(st.colorOp, c1.r, c2.r);
        next.g = Combine(st.colorOp, c1.g, c2.g);
        next.b = Combine(st.colorOp, c1.b, c2.b);
        if (st.alphaOp == D3DTOP_DISABLE) {
            next.a = current.a;
        } else {
            const Px a1 = Argument(st.alphaArg1, diffuse, current, texel, factor);
            const Px a2 = Argument(st.alphaArg2, diffuse, current, texel, factor);
            next.a = Combine(st.alphaOp, a1.a, a2.a);
        }
        current = next;
    }
    return current;
}

// ---- Span routines ---------------------------------------------------------------------------------

// The perspective-correct colour and the texel coordinates of the first stages at pixel x, y: 1/w and
// every attribute over w evaluated from their double planes. Every perspective routine evaluates its
// pixels through here, so they agree to the bit.
inline Px PerspectiveAt(const TriSetup& t, int x, int y, int stages, std::int64_t (*tu)[2], std::int64_t (*tv)[2])
{
    auto at = [&](int k) { return t.base[k] + t.dx[k] * x + t.dy[k] * y; };
    const double w = 1.0 / at(0);
    const Px diffuse{ClampByte(at(1) * w), ClampByte(at(2) * w), ClampByte(at(3) * w), ClampByte(at(4) * w)};
    for (int i = 0; i < stages; ++i) {
        const double u = at(5 + 2 * i) * w;
        const double v = at(6 + 2 * i) * w;
        // The second level is read only when the stage mixes two.
        const int levels = t.sampler[i].mipWeight != 0 ? 2 : 1;
        for (int k = 0; k < levels; ++k) {
            tu[i][k] = RoundBounded(u * t.texScale[i][k][0], 1e18);
            tv[i][k] = RoundBounded(v * t.texScale[i][k][1], 1e18);
        }
    }
    return diffuse;
}

// Every state combination: depth, perspective-correct colour and uv, the stage chain, blending.
void SpanGeneral(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    std::uint32_t* color = s.target.color + static_cast<std::size_t>(y) * s.target.width;
    std::uint16_t* depth =
        s.target.depth != nullptr ? s.target.depth + static_cast<std::size_t>(y) * s.target.width : nullptr;
    std::int64_t tu[kMaxStages][2] = {};
    std::int64_t tv[kMaxStages][2] = {};
    for (int x = x0; x <= x1; ++x) {
        std::uint16_t z = 0;
        if (s.zTest) {
            z = DepthValue(t.z.At(x, y));
            if (!DepthPass(s.zFunc, z, depth[x]))
                continue;
        }
        Px diffuse;
        if (!t.perspective) {
            diffuse = t.flat ? t.flatColor
                             : Px{Channel(t.color[0].At(x, y)), Channel(t.color[1].At(x, y)),
                                  Channel(t.color[2].At(x, y)), Channel(t.color[3].At(x, y))};
            for (int i = 0; i < t.stages; ++i)
                for (int k = 0; k < 2; ++k) {
                    tu[i][k] = t.tex[i][k][0].At(x, y);
                    tv[i][k] = t.tex[i][k][1].At(x, y);
                }
        } else {
            diffuse = PerspectiveAt(t, x, y, t.stages, tu, tv);
        }
        const Px src = Shade(s, t, diffuse, tu, tv);
        if (s.zWrite)
            depth[x] = z;
        color[x] = s.blend ? Blend(s, src, color[x]) : Pack(src);
    }
}

// Triangles without perspective whose stage chain is at most the engine's first stage (colour and
// alpha MODULATE of texture and diffuse): integer stepping along the span, specialised per depth mode,
// texturing, flat colour and blend mode. Gives exactly SpanGeneral's pixels.

template <ZMode Z, bool Textured, bool Flat, BlendMode B>
void SpanAffine(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    std::uint32_t* color = s.target.color + static_cast<std::size_t>(y) * s.target.width;
    std::uint16_t* depth = Z != ZMode::Off ? s.target.depth + static_cast<std::size_t>(y) * s.target.width : nullptr;
    std::int64_t z = t.z.At(x0, y);
    std::int64_t r = t.color[0].At(x0, y), g = t.color[1].At(x0, y), b = t.color[2].At(x0, y),
                 a = t.color[3].At(x0, y);
    std::int64_t tu[2] = {0, 0};
    std::int64_t tv[2] = {0, 0};
    if constexpr (Textured) {
        for (int k = 0; k < 2; ++k) {
            tu[k] = t.tex[0][k][0].At(x0, y);
            tv[k] = t.tex[0][k][1].At(x0, y);
        }
    }
    const StageState& stage = s.stages[0];
    const bool alphaFromTexture = stage.alphaOp != D3DTOP_DISABLE;
    // MODULATE by white is the identity.
    const bool modulate = !Flat || t.flatColor.r != 255 || t.flatColor.g != 255 || t.flatColor.b != 255 ||
                          (alphaFromTexture && t.flatColor.a != 255);
    for (int x = x0; x <= x1; ++x) {
        bool visible = true;
        std::uint16_t zq = 0;
        if constexpr (Z != ZMode::Off) {
            zq = DepthValue(z);
            visible = DepthPass(s.zFunc, zq, depth[x]);
        }
        if (visible) {
            Px src = Flat ? t.flatColor : Px{Channel(r), Channel(g), Channel(b), Channel(a)};
            if constexpr (Textured) {
                const Px texel = Unpack(SampleWord(t.sampler[0], tu, tv));
                if (modulate) {
                    src.r = Div255Small(texel.r * src.r);
                    src.g = Div255Small(texel.g * src.g);
                    src.b = Div255Small(texel.b * src.b);
                    if (alphaFromTexture)
                        src.a = Div255Small(texel.a * src.a);
                } else {
                    src = Px{texel.r, texel.g, texel.b, alphaFromTexture ? texel.a : src.a};
                }
            }
            if constexpr (Z == ZMode::TestWrite)
                depth[x] = zq;
            if constexpr (B == BlendMode::Off)
                color[x] = Pack(src);
            else if constexpr (B == BlendMode::Alpha)
                color[x] = BlendAlpha(src, color[x]);
            else
                color[x] = Blend(s, src, color[x]);
        }
        if constexpr (Z != ZMode::Off)
            z += t.z.a;
        if constexpr (!Flat) {
            r += t.color[0].a;
            g += t.color[1].a;
            b += t.color[2].a;
            a += t.color[3].a;
        }
        if constexpr (Textured) {
            for (int k = 0; k < 2; ++k) {
                tu[k] += t.tex[0][k][0].a;
                tv[k] += t.tex[0][k][1].a;
            }
        }
    }
}

// Triangles with perspective whose stage chain is what SpanAffine computes: colour and texel
// coordinates per pixel as SpanGeneral evaluates them, the rest specialised as in SpanAffine.
template <ZMode Z, bool Textured, BlendMode B>
void SpanPerspective(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    std::uint32_t* color = s.target.color + static_cast<std::size_t>(y) * s.target.width;
    std::uint16_t* depth = Z != ZMode::Off ? s.target.depth + static_cast<std::size_t>(y) * s.target.width : nullptr;
    std::int64_t z = t.z.At(x0, y);
    std::int64_t tu[1][2] = {};
    std::int64_t tv[1][2] = {};
    const bool alphaFromTexture = s.stages[0].alphaOp != D3DTOP_DISABLE;
    for (int x = x0; x <= x1; ++x) {
        bool visible = true;
        std::uint16_t zq = 0;
        if constexpr (Z != ZMode::Off) {
            zq = DepthValue(z);
            visible = DepthPass(s.zFunc, zq, depth[x]);
            z += t.z.a;
        }
        if (!visible)
            continue;
        Px src = PerspectiveAt(t, x, y, Textured ? 1 : 0, tu, tv);
        if constexpr (Textured) {
            const Px texel = Unpack(SampleWord(t.sampler[0], tu[0], tv[0]));
            src.r = Div255Small(texel.r * src.r);
            src.g = Div255Small(texel.g * src.g);
            src.b = Div255Small(texel.b * src.b);
            if (alphaFromTexture)
                src.a = Div255Small(texel.a * src.a);
        }
        if constexpr (Z == ZMode::TestWrite)
            depth[x] = zq;
        if constexpr (B == BlendMode::Off)
            color[x] = Pack(src);
        else if constexpr (B == BlendMode::Alpha)
            color[x] = BlendAlpha(src, color[x]);
        else
            color[x] = Blend(s, src, color[x]);
    }
}

template <ZMode Z, bool Textured>
SpanRoutine PickPerspectiveBlend(BlendMode b)
{
    switch (b) {
    case BlendMode::Off: return &SpanPerspective<Z, Textured, BlendMode::Off>;
    case BlendMode::Alpha: return &SpanPerspective<Z, Textured, BlendMode::Alpha>;
    default: return &SpanPerspective<Z, Textured, BlendMode::Other>;
    }
}

SpanRoutine PickPerspective(ZMode z, bool textured, BlendMode b)
{
    switch (z) {
    case ZMode::Off:
        return textured ? PickPerspectiveBlend<ZMode::Off, true>(b) : PickPerspectiveBlend<ZMode::Off, false>(b);
    case ZMode::Test:
        return textured ? PickPerspectiveBlend<ZMode::Test, true>(b) : PickPerspectiveBlend<ZMode::Test, false>(b);
    default:
        return textured ? PickPerspectiveBlend<ZMode::TestWrite, true>(b)
                        : PickPerspectiveBlend<ZMode::TestWrite, false>(b);
    }
}

template <ZMode Z, bool Textured, bool Flat>
SpanRoutine PickBlend(BlendMode b)
{
    switch (b) {
    case BlendMode::Off: return &SpanAffine<Z, Textured, Flat, BlendMode::Off>;
    case BlendMode::Alpha: return &SpanAffine<Z, Textured, Flat, BlendMode::Alpha>;
    default: return &SpanAffine<Z, Textured, Flat, BlendMode::Other>;
    }
}

template <ZMode Z>
SpanRoutine PickShading(bool textured, bool flat, BlendMode b)
{
    if (textured)
        return flat ? PickBlend<Z, true, true>(b) : PickBlend<Z, true, false>(b);
    return flat ? PickBlend<Z, false, true>(b) : PickBlend<Z, false, false>(b);
}

bool IsDiffuseArg(DWORD arg)
{
    return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT;
}

// Whether the draw's stage chain is what SpanAffine computes.
bool AffineEligible(const DrawState& s)
{
    if (s.stageCount == 0)
        return true;
    if (s.stageCount != 1)
        return false;
    const StageState& st = s.stages[0];
    const bool colour = st.colorOp == D3DTOP_MODULATE &&
                        ((st.colorArg1 == D3DTA_TEXTURE && IsDiffuseArg(st.colorArg2)) ||
                         (IsDiffuseArg(st.colorArg1) && st.colorArg2 == D3DTA_TEXTURE));
    const bool alpha = st.alphaOp == D3DTOP_DISABLE ||
                       (st.alphaOp == D3DTOP_MODULATE &&
                        ((st.alphaArg1 == D3DTA_TEXTURE && IsDiffuseArg(st.alphaArg2)) ||
                         (IsDiffuseArg(st.alphaArg1) && st.alphaArg2 == D3DTA_TEXTURE)));
    return colour && alpha;
}

} // namespace

SpanRoutine PickAffine(ZMode z, bool textured, bool flat, BlendMode blend)
{
    switch (z) {
    case ZMode::Off: return PickShading<ZMode::Off>(textured, flat, blend);
    case ZMode::Test: return PickShading<ZMode::Test>(textured, flat, blend);
    default: return PickShading<ZMode::TestWrite>(textured, flat, blend);
    }
}

// The span routine for one triangle.
SpanRoutine SelectSpanRoutine(const DrawState& s, const TriSetup& t)
{
    if (!s.fastPaths || !AffineEligible(s))
        return &SpanGeneral;
    // A stage without a texture reads white, and MODULATE by white is the identity.
    const bool textured = s.stageCount == 1 && s.stages[0].hasTexture;
    BlendMode blend = BlendMode::Off;
    if (s.blend)
        blend = s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA ? BlendMode::Alpha
                                                                                     : BlendMode::Other;
    const ZMode z = !s.zTest ? ZMode::Off : !s.zWrite ? ZMode::Test : ZMode::TestWrite;
    if (t.perspective)
        return PickPerspective(z, textured, blend);
    if (SpanRoutine simd = PickVector(s, t, blend))
        return simd;
    return PickAffine(z, textured, t.flat, blend);
}

} // namespace D3D8Soft

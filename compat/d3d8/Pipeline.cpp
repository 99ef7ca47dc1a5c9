#include "compat/d3d8/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace D3D8Soft {

namespace {

// ---- Small math ------------------------------------------------------------------------------------

Mat4 ToMat4(const D3DMATRIX& d)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = d.m[i][j];
    return r;
}

// Row-vector convention: p * (a * b) applies a first.
Mat4 Mul(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return -FloorDiv(-a, b);
}

// Double to integer with a bound, so that no garbage coordinate overflows the conversion.
std::int64_t RoundBounded(double x, double bound)
{
    if (!(x > -bound))
        x = -bound;
    else if (!(x < bound))
        x = bound;
    return static_cast<std::int64_t>(std::floor(x + 0.5));
}

// A float, or NaN (the triangle is then dropped) when the value does not fit one.
float NarrowToFloat(double x)
{
    if (!(std::fabs(x) <= 3.0e38))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(x);
}

int ClampByte(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x >= 255.0)
        return 255;
    return static_cast<int>(x + 0.5);
}

// Rounded x / 255 for 0 <= x.
inline int Div255(int x)
{
    return (x + 127) / 255;
}

// The same for 0 <= x <= 255 * 255, without a division: floor(n / 255) = (n + 1 + (n >> 8)) >> 8 holds
// for 0 <= n < 65535.
inline int Div255Small(int x)
{
    const int n = x + 127;
    return (n + 1 + (n >> 8)) >> 8;
}

struct Px {
    int r, g, b, a;
};

inline Px Unpack(std::uint32_t c)
{
    return Px{static_cast<int>((c >> 16) & 255u), static_cast<int>((c >> 8) & 255u), static_cast<int>(c & 255u),
              static_cast<int>(c >> 24)};
}

// ---- Vertex lighting -------------------------------------------------------------------------------

struct Vec3 {
    double x, y, z;
};

Vec3 Sub(Vec3 a, Vec3 b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Normalized(Vec3 v)
{
    const double len = std::sqrt(Dot(v, v));
    if (len <= 0.0)
        return v;
    return Vec3{v.x / len, v.y / len, v.z / len};
}

struct Rgba {
    double r, g, b, a;
};

Rgba FromValue(const D3DCOLORVALUE& c)
{
    return Rgba{c.r, c.g, c.b, c.a};
}

Rgba FromColor(D3DCOLOR c)
{
    const double k = 1.0 / 255.0;
    return Rgba{((c >> 16) & 255u) * k, ((c >> 8) & 255u) * k, (c & 255u) * k, (c >> 24) * k};
}

// Fixed-function lighting in world space (the view transform is rigid for the engine's cameras).
Rgba LightVertex(const DrawState& s, Vec3 position, Vec3 normal, bool hasDiffuse, D3DCOLOR vertexColor)
{
    auto source = [&](DWORD which, const D3DCOLORVALUE& materialColor) {
        if (s.colorVertex && which == D3DMCS_COLOR1 && hasDiffuse)
            return FromColor(vertexColor);
        return FromValue(materialColor);
    };
    const Rgba diffuse = source(s.diffuseSource, s.material.Diffuse);
    const Rgba ambient = source(s.ambientSource, s.material.Ambient);
    const Rgba emissive = source(s.emissiveSource, s.material.Emissive);
    const Rgba global = FromColor(s.ambient);

    if (s.normalizeNormals)
        normal = Normalized(normal);
    Rgba out{emissive.r + ambient.r * global.r, emissive.g + ambient.g * global.g, emissive.b + ambient.b * global.b,
             diffuse.a};
    for (const LightState& ls : s.lights) {
        const D3DLIGHT8& l = ls.light;
        Vec3 toLight;
        double attenuation = 1.0;
        double spot = 1.0;
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            toLight = Normalized(Vec3{-l.Direction.x, -l.Direction.y, -l.Direction.z});
        } else if (l.Type == D3DLIGHT_POINT || l.Type == D3DLIGHT_SPOT) {
            const Vec3 d = Sub(Vec3{l.Position.x, l.Position.y, l.Position.z}, position);
            const double dist = std::sqrt(Dot(d, d));
            if (dist > l.Range)
                continue;
            toLight = dist > 0.0 ? Vec3{d.x / dist, d.y / dist, d.z / dist} : Vec3{0, 0, 0};
            const double denom = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
            attenuation = denom > 0.0 ? 1.0 / denom : 1.0;
            if (l.Type == D3DLIGHT_SPOT) {
                const Vec3 dir = Normalized(Vec3{l.Direction.x, l.Direction.y, l.Direction.z});
                const double rho = -Dot(toLight, dir);
                const double cosTheta = std::cos(l.Theta * 0.5);
                const double cosPhi = std::cos(l.Phi * 0.5);
                if (rho <= cosPhi)
                    spot = 0.0;
                else if (rho < cosTheta)
                    spot = std::pow((rho - cosPhi) / (cosTheta - cosPhi), static_cast<double>(l.Falloff));
            }
        } else {
            continue;
        }
        const double k = attenuation * spot;
        const double lambert = std::max(0.0, Dot(normal, toLight));
        out.r += k * (ambient.r * l.Ambient.r + diffuse.r * l.Diffuse.r * lambert);
        out.g += k * (ambient.g * l.Ambient.g + diffuse.g * l.Diffuse.g * lambert);
        out.b += k * (ambient.b * l.Ambient.b + diffuse.b * l.Diffuse.b * lambert);
    }
    return out;
}

// ---- Triangle set-up -------------------------------------------------------------------------------

constexpr int kMaxAttributes = ClipVertex::kAttributes; // z, q, then colour and uv
constexpr int kSubBits = 4;
constexpr int kSub = 1 << kSubBits;
constexpr double kGuardPixels = 4096.0;
constexpr int kFraction = 16; // fixed-point fraction bits of the integer planes
constexpr double kOne = 65536.0;
constexpr std::int64_t kHalf = std::int64_t{1} << (kFraction - 1);

struct ScreenVertex {
    std::int64_t X, Y; // 28.4 fixed point
    double a[kMaxAttributes];
};

// An attribute over the screen in fixed point: value(x, y) = c + a x + b y at pixel centres. Integer
// planes make a pixel's value independent of how it is reached (directly or by stepping along a span),
// so every span routine yields the very same pixels.
struct Plane {
    std::int64_t c = 0, a = 0, b = 0;
    std::int64_t At(int x, int y) const { return c + a * x + b * y; }
};

// What a stage samples in one triangle: the mip level (or two neighbouring levels with a constant
// weight, for the linear mip filter) and the filter, chosen once per triangle.
struct Sampler {
    SampleLevel level[2];
    int mipWeight = 0; // weight of level[1] in 1/256; 0: level[0] alone
    bool bilinear = false;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
};

// Screen attributes of a triangle. Depth is linear on the screen and always an integer plane (units of
// 1/65536 of a 16-bit depth step). Without perspective (all w equal) colour (0..255) and texel
// coordinates (texels of the sampled levels) are integer planes too; with perspective they are
// evaluated per pixel from the double planes of 1/w, colour/w and uv/w.
struct TriSetup {
    bool perspective = false;
    int stages = 0;
    Plane z;
    Plane color[4];
    bool flat = false; // colour constant over the triangle
    Px flatColor{0, 0, 0, 0};
    Sampler sampler[kMaxStages];
    Plane tex[kMaxStages][2][2]; // per stage and level: u, v
    // Perspective: attribute 0 is 1/w, 1-4 colour/w, then u/w and v/w per stage.
    double base[kMaxAttributes];
    double dx[kMaxAttributes];
    double dy[kMaxAttributes];
    double texScale[kMaxStages][2][2]; // per stage and level: size x 65536
};

inline int Channel(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>((v + kHalf) >> kFraction, 0, 255));
}

inline std::uint16_t DepthValue(std::int64_t v)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>((v + kHalf) >> kFraction, 0, 65535));
}

// ---- Pixel stage -----------------------------------------------------------------------------------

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

// A stage's sample; tu, tv hold the coordinates in both levels. Every span routine samples through
// here or gives its very result.
inline std::uint32_t SampleWord(const Sampler& sm, const std::int64_t* tu, const std::int64_t* tv)
{
    const std::uint32_t a = SampleLevelAt(sm.level[0], sm.bilinear, sm.addressU, sm.addressV, tu[0], tv[0]);
    if (sm.mipWeight == 0)
        return a;
    const std::uint32_t b = SampleLevelAt(sm.level[1], sm.bilinear, sm.addressU, sm.addressV, tu[1], tv[1]);
    return Lerp8(a, b, static_cast<std::uint32_t>(sm.mipWeight));
}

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

inline bool DepthPass(DWORD func, std::uint16_t z, std::uint16_t stored)
{
    switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return z < stored;
    case D3DCMP_EQUAL: return z == stored;
    case D3DCMP_LESSEQUAL: return z <= stored;
    case D3DCMP_GREATER: return z > stored;
    case D3DCMP_NOTEQUAL: return z != stored;
    case D3DCMP_GREATEREQUAL: return z >= stored;
    default: return true;
    }
}

// Blend factor for one channel; the target has no alpha, so destination alpha reads as one.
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

inline std::uint32_t Pack(const Px& p)
{
    return 0xFF000000u | static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 |
           static_cast<std::uint32_t>(p.b);
}

// result = round((src x Fs + dst x Fd) / 255), saturated.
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

// ---- Span routines ---------------------------------------------------------------------------------

using SpanRoutine = void (*)(const DrawState& s, const TriSetup& t, int y, int x0, int x1);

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
            auto at = [&](int k) { return t.base[k] + t.dx[k] * x + t.dy[k] * y; };
            const double w = 1.0 / at(0);
            diffuse = Px{ClampByte(at(1) * w), ClampByte(at(2) * w), ClampByte(at(3) * w), ClampByte(at(4) * w)};
            for (int i = 0; i < t.stages; ++i) {
                const double u = at(5 + 2 * i) * w;
                const double v = at(6 + 2 * i) * w;
                for (int k = 0; k < 2; ++k) {
                    tu[i][k] = RoundBounded(u * t.texScale[i][k][0], 1e18);
                    tv[i][k] = RoundBounded(v * t.texScale[i][k][1], 1e18);
                }
            }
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
enum class ZMode { Off, Test, TestWrite };
enum class BlendMode { Off, Alpha, Other };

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

#if defined(__SSE2__)

// ---- SSE2 span routines ----------------------------------------------------------------------------
//
// Four pixels at a time for the common case: one textured stage (colour and alpha MODULATE of texture
// and diffuse), any depth mode, no perspective, one mip level, blending off or the usual alpha blend.
// Every step is the integer arithmetic of the scalar routines (Lerp8, Div255Small, Channel), done in
// 16-bit lanes where no intermediate exceeds 65535, so the pixels are the general routine's.

// Texel addressing of one axis, decided once per span.
struct Axis {
    int size;
    int mask;  // size - 1 when wrapping over a power of two
    DWORD mode;
    bool pow2Wrap;

    Axis(int s, DWORD m) : size(s), mask(s - 1), mode(m), pow2Wrap(m != D3DTADDRESS_CLAMP && (s & (s - 1)) == 0) {}

    int operator()(std::int64_t i) const
    {
        if (pow2Wrap)
            return static_cast<int>(i & mask);
        return WrapOrClamp(i, size, mode);
    }
};

// Div255Small in 16-bit lanes: ((x + 128) x 257) >> 16 equals (x + 127) / 255 for 0 <= x <= 255 x 255.
inline __m128i Div255x16(__m128i x)
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// (a (256 - w) + b w + 128) >> 8 in 16-bit lanes.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w)
{
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), _mm_set1_epi16(128)), 8);
}

// Four 32-bit weights as 16-bit lanes, each repeated over its pixel's four channels: pixels 0-1, 2-3.
inline void SpreadWeights(__m128i w, __m128i& lo, __m128i& hi)
{
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Bilinear mix of four texel quadruples with per-pixel weights (Lerp8 down the columns, then across).
inline __m128i BilinearMix(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i fu, __m128i fv)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i fuLo, fuHi, fvLo, fvHi;
    SpreadWeights(fu, fuLo, fuHi);
    SpreadWeights(fv, fvLo, fvHi);
    const __m128i leftLo = Lerp16(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t01, zero), fvLo);
    const __m128i leftHi = Lerp16(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t01, zero), fvHi);
    const __m128i rightLo = Lerp16(_mm_unpacklo_epi8(t10, zero), _mm_unpacklo_epi8(t11, zero), fvLo);
    const __m128i rightHi = Lerp16(_mm_unpackhi_epi8(t10, zero), _mm_unpackhi_epi8(t11, zero), fvHi);
    return _mm_packus_epi16(Lerp16(leftLo, rightLo, fuLo), Lerp16(leftHi, rightHi, fuHi));
}

// Bilinear filtering of four pixels along one pair of texel rows (the vertical weight fixed): each
// pixel's two neighbouring texels come from one 8-byte load per row.
inline __m128i BilinearRow(const std::uint32_t* top, const std::uint32_t* bottom, const std::int64_t* iu,
                           __m128i fu, __m128i fv16, __m128i alphaOr)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    __m128i fuLo, fuHi;
    SpreadWeights(fu, fuLo, fuHi);
    auto pair = [&](int k, __m128i weights) {
        // Column pairs of pixels k and k + 1 mixed down, then across with the pixel's own weights.
        const __m128i t = _mm_or_si128(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + iu[k])),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + iu[k + 1]))),
                                       alphaOr);
        const __m128i b = _mm_or_si128(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + iu[k])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + iu[k + 1]))),
            alphaOr);
        const __m128i first = Lerp16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), fv16);
        const __m128i second = Lerp16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), fv16);
        const __m128i inverse = _mm_sub_epi16(k256, weights);
        const __m128i a = _mm_mullo_epi16(first, _mm_unpacklo_epi64(inverse, weights));
        const __m128i c = _mm_mullo_epi16(second, _mm_unpackhi_epi64(inverse, weights));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, c), _mm_unpackhi_epi64(a, c));
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    };
    return _mm_packus_epi16(pair(0, fuLo), pair(2, fuHi));
}

// The horizontal half of bilinear filtering for four pixels: each pixel's pair of neighbouring
// texels, already mixed down the columns, read with one 8-byte load.
inline __m128i AcrossMixed(const std::uint32_t* mixed, const std::int64_t* iu, __m128i fu)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    __m128i fuLo, fuHi;
    SpreadWeights(fu, fuLo, fuHi);
    auto pair = [&](int k, __m128i weights) {
        const __m128i m = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + iu[k])),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + iu[k + 1])));
        const __m128i inverse = _mm_sub_epi16(k256, weights);
        const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi64(inverse, weights));
        const __m128i c = _mm_mullo_epi16(_mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi64(inverse, weights));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, c), _mm_unpackhi_epi64(a, c));
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
    };
    return _mm_packus_epi16(pair(0, fuLo), pair(2, fuHi));
}

// Channel() of four int32 plane values per channel, packed as four ARGB words.
inline __m128i PackChannels(__m128i r, __m128i g, __m128i b, __m128i a)
{
    const __m128i half = _mm_set1_epi32(static_cast<int>(kHalf));
    r = _mm_srai_epi32(_mm_add_epi32(r, half), kFraction);
    g = _mm_srai_epi32(_mm_add_epi32(g, half), kFraction);
    b = _mm_srai_epi32(_mm_add_epi32(b, half), kFraction);
    a = _mm_srai_epi32(_mm_add_epi32(a, half), kFraction);
    // Saturating packs clamp to 0..255; then a 4 x 4 byte transpose into b, g, r, a order.
    const __m128i x = _mm_packus_epi16(_mm_packs_epi32(b, r), _mm_packs_epi32(g, a));
    const __m128i y = _mm_unpacklo_epi8(x, _mm_srli_si128(x, 8));
    return _mm_unpacklo_epi16(y, _mm_srli_si128(y, 8));
}

// Source colour: texel x diffuse per channel (Div255Small), alpha from the diffuse colour when the
// alpha operation is off.
template <bool Modulate>
inline __m128i Combine4(__m128i texel, __m128i diffuse, __m128i alphaFromDiffuse)
{
    __m128i src = texel;
    if constexpr (Modulate) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = Div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(texel, zero), _mm_unpacklo_epi8(diffuse, zero)));
        const __m128i hi = Div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(texel, zero), _mm_unpackhi_epi8(diffuse, zero)));
        src = _mm_packus_epi16(lo, hi);
    }
    if (_mm_movemask_epi8(alphaFromDiffuse) == 0)
        return src;
    return _mm_or_si128(_mm_andnot_si128(alphaFromDiffuse, src), _mm_and_si128(alphaFromDiffuse, diffuse));
}

template <BlendMode B>
inline __m128i Output4(__m128i src, __m128i dst)
{
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    if constexpr (B == BlendMode::Off) {
        return _mm_or_si128(src, opaque);
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i k255 = _mm_set1_epi16(255);
        auto half = [&](__m128i s, __m128i d) {
            __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            return Div255x16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(k255, a))));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        return _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
    }
}

// Modulate false: the diffuse colour is flat with white colour (and white alpha when the texture's
// alpha is used), so the texel passes unchanged. Gouraud: the diffuse colour varies over the span.
template <bool Bilinear, bool Modulate, bool Gouraud, BlendMode B>
void SpanSimd(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    const int count = x1 - x0 + 1;
    const int chunks = count / 4;
    const SpanRoutine scalar = !s.zTest   ? PickBlend<ZMode::Off, true, !Gouraud>(B)
                               : !s.zWrite ? PickBlend<ZMode::Test, true, !Gouraud>(B)
                                           : PickBlend<ZMode::TestWrite, true, !Gouraud>(B);
    if (chunks == 0) {
        scalar(s, t, y, x0, x1);
        return;
    }
    const Sampler& sm = t.sampler[0];
    const SampleLevel& level = sm.level[0];
    const Plane& pu = t.tex[0][0][0];
    const Plane& pv = t.tex[0][0][1];
    const std::int64_t tu = pu.At(x0, y);
    const std::int64_t tv = pv.At(x0, y);

    // Diffuse colour in int32 lanes; spans whose values leave a safe int32 range go scalar.
    __m128i planes[4];
    __m128i steps[4];
    __m128i diffuse = _mm_set1_epi32(static_cast<int>(Pack(t.flatColor) & 0x00FFFFFFu) |
                                     static_cast<int>(static_cast<std::uint32_t>(t.flatColor.a) << 24));
    if constexpr (Gouraud) {
        constexpr std::int64_t kLimit = std::int64_t{1} << 30;
        for (int c = 0; c < 4; ++c) {
            const Plane& p = t.color[c];
            const std::int64_t first = p.At(x0, y);
            const std::int64_t last = p.At(x0 + 4 * chunks + 4, y);
            if (first < -kLimit || first > kLimit || last < -kLimit || last > kLimit || p.a < -kLimit / 8 ||
                p.a > kLimit / 8) {
                scalar(s, t, y, x0, x1);
                return;
            }
            const int a = static_cast<int>(p.a);
            planes[c] = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(first)), _mm_setr_epi32(0, a, 2 * a, 3 * a));
            steps[c] = _mm_set1_epi32(4 * a);
        }
    }
    const __m128i alphaFromDiffuse =
        s.stages[0].alphaOp == D3DTOP_DISABLE ? _mm_set1_epi32(static_cast<int>(0xFF000000u)) : _mm_setzero_si128();
    const __m128i alphaOr = _mm_set1_epi32(static_cast<int>(level.alphaOr));
    const Axis ax(level.width, sm.addressU);
    const Axis ay(level.height, sm.addressV);

    std::uint32_t* color = s.target.color + static_cast<std::size_t>(y) * s.target.width + x0;
    // Depth: tested and written per pixel; pixels that fail keep their colour.
    std::uint16_t* depth = s.zTest ? s.target.depth + static_cast<std::size_t>(y) * s.target.width + x0 : nullptr;
    std::int64_t z = s.zTest ? t.z.At(x0, y) : 0;
    auto loop = [&](auto fetch) {
        for (int i = 0; i < chunks; ++i) {
            __m128i keep = _mm_setzero_si128();
            if (depth != nullptr) {
                int failed[4];
                for (int k = 0; k < 4; ++k) {
                    const std::uint16_t zq = DepthValue(z);
                    std::uint16_t& stored = depth[4 * i + k];
                    const bool pass = DepthPass(s.zFunc, zq, stored);
                    if (pass && s.zWrite)
                        stored = zq;
                    failed[k] = pass ? 0 : -1;
                    z += t.z.a;
                }
                keep = _mm_setr_epi32(failed[0], failed[1], failed[2], failed[3]);
            }
            __m128i texel = _mm_or_si128(fetch(i), alphaOr);
            if constexpr (Gouraud) {
                diffuse = PackChannels(planes[0], planes[1], planes[2], planes[3]);
                for (int c = 0; c < 4; ++c)
                    planes[c] = _mm_add_epi32(planes[c], steps[c]);
            }
            const __m128i src = Combine4<Modulate>(texel, diffuse, alphaFromDiffuse);
            __m128i* out = reinterpret_cast<__m128i*>(color + 4 * i);
            __m128i dst = _mm_setzero_si128();
            if (B != BlendMode::Off || depth != nullptr)
                dst = _mm_loadu_si128(out);
            const __m128i result = Output4<B>(src, dst);
            if (depth != nullptr)
                _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(keep, result), _mm_and_si128(keep, dst)));
            else
                _mm_storeu_si128(out, result);
        }
    };

    // Whether the texel indices of every pixel processed here stay inside the level without
    // addressing (linear coordinates: the first and the last pixel decide); bilinear also reads the
    // next texel.
    const int lastPixel = 4 * chunks - 1;
    const std::int64_t shift = Bilinear ? kHalf : 0;
    const std::int64_t uFirst = (tu - shift) >> kFraction;
    const std::int64_t uLast = (tu + pu.a * lastPixel - shift) >> kFraction;
    const std::int64_t vFirst = (tv - shift) >> kFraction;
    const std::int64_t vLast = (tv + pv.a * lastPixel - shift) >> kFraction;
    const int reach = Bilinear ? 1 : 0;
    const bool inside = std::min(uFirst, uLast) >= 0 && std::max(uFirst, uLast) + reach < level.width &&
                        std::min(vFirst, vLast) >= 0 && std::max(vFirst, vLast) + reach < level.height;
    const std::uint32_t* texels = level.texels;
    const std::size_t pitch = static_cast<std::size_t>(level.width);

    if constexpr (!Bilinear) {
        if (inside && pu.a == (std::int64_t{1} << kFraction) && pv.a == 0) {
            // A row of texels read in order, one per pixel.
            const std::uint32_t* run = texels + static_cast<std::size_t>(vFirst) * pitch + uFirst;
            loop([&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 4 * i)); });
        } else if (inside) {
            loop([&](int i) {
                std::uint32_t q[4];
                for (int k = 0; k < 4; ++k) {
                    const std::int64_t n = 4 * i + k;
                    const std::int64_t cu = tu + n * pu.a;
                    const std::int64_t cv = tv + n * pv.a;
                    q[k] = texels[static_cast<std::size_t>(cv >> kFraction) * pitch + static_cast<std::size_t>(cu >> kFraction)];
                }
                return _mm_setr_epi32(static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2]),
                                      static_cast<int>(q[3]));
            });
        } else {
            loop([&](int i) {
                std::uint32_t q[4];
                for (int k = 0; k < 4; ++k) {
                    const std::int64_t n = 4 * i + k;
                    const std::int64_t cu = tu + n * pu.a;
                    const std::int64_t cv = tv + n * pv.a;
                    q[k] = texels[static_cast<std::size_t>(ay(cv >> kFraction)) * pitch + ax(cu >> kFraction)];
                }
                return _mm_setr_epi32(static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2]),
                                      static_cast<int>(q[3]));
            });
        }
    } else {
        auto bilinear = [&](auto address) {
            return [&, address](int i) {
                std::uint32_t q[4][4];
                int wu[4], wv[4];
                for (int k = 0; k < 4; ++k) {
                    const std::int64_t n = 4 * i + k;
                    const std::int64_t cu = tu + n * pu.a;
                    const std::int64_t cv = tv + n * pv.a;
                    const std::int64_t u = cu - kHalf;
                    const std::int64_t v = cv - kHalf;
                    const std::int64_t iu = u >> kFraction;
                    const std::int64_t iv = v >> kFraction;
                    wu[k] = static_cast<int>((u >> 8) & 255);
                    wv[k] = static_cast<int>((v >> 8) & 255);
                    int xa, xb;
                    std::size_t ra, rb;
                    address(iu, iv, xa, xb, ra, rb);
                    q[0][k] = texels[ra + xa];
                    q[1][k] = texels[ra + xb];
                    q[2][k] = texels[rb + xa];
                    q[3][k] = texels[rb + xb];
                }
                auto vec = [](const std::uint32_t* v) {
                    return _mm_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                                          static_cast<int>(v[3]));
                };
                return BilinearMix(_mm_or_si128(vec(q[0]), alphaOr), _mm_or_si128(vec(q[1]), alphaOr),
                                   _mm_or_si128(vec(q[2]), alphaOr), _mm_or_si128(vec(q[3]), alphaOr),
                                   _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]), _mm_setr_epi32(wv[0], wv[1], wv[2], wv[3]));
            };
        };
        if (inside && pv.a == 0) {
            const std::int64_t v = tv - kHalf;
            const std::uint32_t* top = texels + static_cast<std::size_t>(v >> kFraction) * pitch;
            const std::uint32_t* bottom = top + pitch;
            const __m128i fv16 = _mm_set1_epi16(static_cast<short>((v >> 8) & 255));
            const std::int64_t low = std::min(uFirst, uLast);
            const std::int64_t columns = std::max(uFirst, uLast) + 2 - low;
            if (columns <= 2 * static_cast<std::int64_t>(count) + 8) {
                // Few columns per pixel: mix the span's texel columns down once (Lerp8 with the fixed
                // vertical weight), then each pixel only mixes across.
                thread_local std::vector<std::uint32_t> mixedRow;
                mixedRow.resize(static_cast<std::size_t>(columns));
                const std::uint32_t fv = static_cast<std::uint32_t>((v >> 8) & 255);
                const __m128i zero = _mm_setzero_si128();
                std::int64_t j = 0;
                for (; j + 4 <= columns; j += 4) {
                    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + low + j)), alphaOr);
                    const __m128i b =
                        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + low + j)), alphaOr);
                    const __m128i lo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), fv16);
                    const __m128i hi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), fv16);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixedRow.data() + j), _mm_packus_epi16(lo, hi));
                }
                for (; j < columns; ++j)
                    mixedRow[static_cast<std::size_t>(j)] =
                        Lerp8(top[low + j] | level.alphaOr, bottom[low + j] | level.alphaOr, fv);
                const std::uint32_t* mixed = mixedRow.data();
                loop([&](int i) {
                    std::int64_t iu[4];
                    int wu[4];
                    for (int k = 0; k < 4; ++k) {
                        const std::int64_t n = 4 * i + k;
                        const std::int64_t cu = tu + n * pu.a;
                        const std::int64_t u = cu - kHalf;
                        iu[k] = (u >> kFraction) - low;
                        wu[k] = static_cast<int>((u >> 8) & 255);
                    }
                    return AcrossMixed(mixed, iu, _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]));
                });
            } else {
                loop([&](int i) {
                    std::int64_t iu[4];
                    int wu[4];
                    for (int k = 0; k < 4; ++k) {
                        const std::int64_t n = 4 * i + k;
                        const std::int64_t cu = tu + n * pu.a;
                        const std::int64_t u = cu - kHalf;
                        iu[k] = u >> kFraction;
                        wu[k] = static_cast<int>((u >> 8) & 255);
                    }
                    return BilinearRow(top, bottom, iu, _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]), fv16, alphaOr);
                });
            }
        } else if (inside) {
            loop(bilinear([pitch](std::int64_t iu, std::int64_t iv, int& xa, int& xb, std::size_t& ra, std::size_t& rb) {
                xa = static_cast<int>(iu);
                xb = xa + 1;
                ra = static_cast<std::size_t>(iv) * pitch;
                rb = ra + pitch;
            }));
        } else {
            loop(bilinear([&ax, &ay, pitch](std::int64_t iu, std::int64_t iv, int& xa, int& xb, std::size_t& ra,
                                            std::size_t& rb) {
                xa = ax(iu);
                xb = ax(iu + 1);
                ra = static_cast<std::size_t>(ay(iv)) * pitch;
                rb = static_cast<std::size_t>(ay(iv + 1)) * pitch;
            }));
        }
    }
    if (x0 + 4 * chunks <= x1)
        scalar(s, t, y, x0 + 4 * chunks, x1);
}

template <bool Bilinear, bool Modulate, bool Gouraud>
SpanRoutine PickSimdBlend(BlendMode b)
{
    return b == BlendMode::Off ? &SpanSimd<Bilinear, Modulate, Gouraud, BlendMode::Off>
                               : &SpanSimd<Bilinear, Modulate, Gouraud, BlendMode::Alpha>;
}

// The SSE2 routine for a triangle, or null when its state is not one they serve.
SpanRoutine PickSimd(const DrawState& s, const TriSetup& t, BlendMode blend)
{
    if (s.stageCount != 1 || !s.stages[0].hasTexture || blend == BlendMode::Other ||
        t.sampler[0].mipWeight != 0 || t.sampler[0].level[0].texels == nullptr)
        return nullptr;
    const bool alphaFromTexture = s.stages[0].alphaOp != D3DTOP_DISABLE;
    const Px& f = t.flatColor;
    const bool modulate = !t.flat || f.r != 255 || f.g != 255 || f.b != 255 || (alphaFromTexture && f.a != 255);
    const bool bilinear = t.sampler[0].bilinear;
    if (!t.flat)
        return bilinear ? PickSimdBlend<true, true, true>(blend) : PickSimdBlend<false, true, true>(blend);
    if (modulate)
        return bilinear ? PickSimdBlend<true, true, false>(blend) : PickSimdBlend<false, true, false>(blend);
    return bilinear ? PickSimdBlend<true, false, false>(blend) : PickSimdBlend<false, false, false>(blend);
}

#else

SpanRoutine PickSimd(const DrawState&, const TriSetup&, BlendMode)
{
    return nullptr;
}

#endif // __SSE2__

bool g_fastPaths = true;

// The span routine for one triangle.
SpanRoutine SelectSpanRoutine(const DrawState& s, const TriSetup& t)
{
    if (!g_fastPaths || t.perspective || !AffineEligible(s))
        return &SpanGeneral;
    // A stage without a texture reads white, and MODULATE by white is the identity.
    const bool textured = s.stageCount == 1 && s.stages[0].hasTexture;
    BlendMode blend = BlendMode::Off;
    if (s.blend)
        blend = s.srcBlend == D3DBLEND_SRCALPHA && s.destBlend == D3DBLEND_INVSRCALPHA ? BlendMode::Alpha
                                                                                     : BlendMode::Other;
    if (SpanRoutine simd = PickSimd(s, t, blend))
        return simd;
    if (!s.zTest)
        return PickShading<ZMode::Off>(textured, t.flat, blend);
    if (!s.zWrite)
        return PickShading<ZMode::Test>(textured, t.flat, blend);
    return PickShading<ZMode::TestWrite>(textured, t.flat, blend);
}

// ---- Rasterization ---------------------------------------------------------------------------------

Plane MakePlane(double a0, double dadx, double dady, double x0, double y0, double scale)
{
    constexpr double kGradientBound = 17592186044416.0; // 2^44: a x + b y stays far within 64 bits
    Plane p;
    p.a = RoundBounded(dadx * scale, kGradientBound);
    p.b = RoundBounded(dady * scale, kGradientBound);
    p.c = RoundBounded((a0 - dadx * x0 - dady * y0) * scale, 1e18);
    return p;
}

// The level of detail of a stage over a triangle: log2 of the larger screen-axis footprint, in
// level-0 texels per pixel, at the triangle's centroid.
double LevelOfDetail(const StageState& st, const ScreenVertex* const* v, const double* gx, const double* gy,
                     int stage, bool perspective)
{
    const int ku = 6 + 2 * stage;
    const int kv = 7 + 2 * stage;
    double dudx = gx[ku], dudy = gy[ku], dvdx = gx[kv], dvdy = gy[kv];
    if (perspective) {
        // u = U / Q with U = u/w and Q = 1/w planes: du = (dU Q - U dQ) / Q^2.
        const double q = (v[0]->a[1] + v[1]->a[1] + v[2]->a[1]) / 3.0;
        const double U = (v[0]->a[ku] + v[1]->a[ku] + v[2]->a[ku]) / 3.0;
        const double V = (v[0]->a[kv] + v[1]->a[kv] + v[2]->a[kv]) / 3.0;
        if (!(q > 0.0))
            return 0.0;
        const double q2 = q * q;
        dudx = (gx[ku] * q - U * gx[1]) / q2;
        dudy = (gy[ku] * q - U * gy[1]) / q2;
        dvdx = (gx[kv] * q - V * gx[1]) / q2;
        dvdy = (gy[kv] * q - V * gy[1]) / q2;
    }
    const double w = st.levels[0].width;
    const double h = st.levels[0].height;
    const double rx = dudx * dudx * w * w + dvdx * dvdx * h * h;
    const double ry = dudy * dudy * w * w + dvdy * dvdy * h * h;
    const double rho2 = std::max(rx, ry);
    if (!(rho2 > 0.0) || !std::isfinite(rho2))
        return 0.0;
    return 0.5 * std::log2(rho2);
}

// Per stage: the level (or the two levels of the linear mip filter) and the filter for this triangle.
// Above a level of detail of 0 the minification filter applies, else the magnification filter;
// anisotropic filtering samples as bilinear.
void ChooseSamplers(const DrawState& s, const ScreenVertex* const* v, const double* gx, const double* gy,
                    bool perspective, TriSetup& t)
{
    for (int i = 0; i < s.stageCount; ++i) {
        const StageState& st = s.stages[i];
        Sampler& sm = t.sampler[i];
        sm.addressU = st.addressU;
        sm.addressV = st.addressV;
        sm.mipWeight = 0;
        if (!st.hasTexture || st.levelCount == 0) {
            sm.level[0] = sm.level[1] = SampleLevel{};
            sm.bilinear = false;
            continue;
        }
        const bool mip = st.mipFilter != D3DTEXF_NONE && st.levelCount > 1;
        const bool needLod = mip || st.minFilter != st.magFilter;
        const double lod = needLod ? LevelOfDetail(st, v, gx, gy, i, perspective) : 0.0;
        const DWORD filter = lod > 0.0 ? st.minFilter : st.magFilter;
        sm.bilinear = filter >= D3DTEXF_LINEAR;
        int level = 0;
        if (mip && lod > 0.0) {
            const int last = st.levelCount - 1;
            if (st.mipFilter == D3DTEXF_POINT) {
                level = static_cast<int>(std::min<double>(std::floor(lod + 0.5), last));
            } else {
                const double whole = std::floor(lod);
                level = static_cast<int>(std::min<double>(whole, last));
                if (level < last)
                    sm.mipWeight = std::min(255, static_cast<int>((lod - whole) * 256.0));
            }
        }
        sm.level[0] = st.levels[level];
        sm.level[1] = st.levels[sm.mipWeight != 0 ? level + 1 : level];
    }
}

// Fills a triangle whose fixed-point area is positive (clockwise on screen, y down). A pixel is
// covered when its centre (integer coordinates) lies inside, or on a top or left edge.
void RasterTriangle(const DrawState& s, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                    int attributeCount, bool perspective)
{
    const ScreenVertex* v[3] = {&v0, &v1, &v2};

    // Attribute gradients from the snapped positions.
    const double x0 = static_cast<double>(v0.X) / kSub, y0 = static_cast<double>(v0.Y) / kSub;
    const double x1 = static_cast<double>(v1.X) / kSub, y1 = static_cast<double>(v1.Y) / kSub;
    const double x2 = static_cast<double>(v2.X) / kSub, y2 = static_cast<double>(v2.Y) / kSub;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    double gx[kMaxAttributes];
    double gy[kMaxAttributes];
    for (int k = 0; k < attributeCount; ++k) {
        const double d1 = v1.a[k] - v0.a[k];
        const double d2 = v2.a[k] - v0.a[k];
        if (d1 == 0.0 && d2 == 0.0) {
            gx[k] = gy[k] = 0.0; // constant attributes stay exact
        } else {
            gx[k] = (d1 * (y2 - y0) - d2 * (y1 - y0)) / det;
            gy[k] = (d2 * (x1 - x0) - d1 * (x2 - x0)) / det;
        }
    }

    TriSetup t;
    t.perspective = perspective;
    t.stages = s.stageCount;
    ChooseSamplers(s, v, gx, gy, perspective, t);
    t.z = MakePlane(v0.a[0], gx[0], gy[0], x0, y0, 65535.0 * kOne);
    if (!perspective) {
        bool flat = true;
        for (int c = 0; c < 4; ++c) {
            t.color[c] = MakePlane(v0.a[2 + c], gx[2 + c], gy[2 + c], x0, y0, kOne);
            flat = flat && t.color[c].a == 0 && t.color[c].b == 0;
        }
        t.flat = flat;
        if (flat)
            t.flatColor = Px{Channel(t.color[0].c), Channel(t.color[1].c), Channel(t.color[2].c), Channel(t.color[3].c)};
        for (int i = 0; i < s.stageCount; ++i)
            for (int k = 0; k < 2; ++k) {
                const double sw = t.sampler[i].level[k].width * kOne;
                const double sh = t.sampler[i].level[k].height * kOne;
                t.tex[i][k][0] = MakePlane(v0.a[6 + 2 * i], gx[6 + 2 * i], gy[6 + 2 * i], x0, y0, sw);
                t.tex[i][k][1] = MakePlane(v0.a[7 + 2 * i], gx[7 + 2 * i], gy[7 + 2 * i], x0, y0, sh);
            }
    } else {
        for (int k = 1; k < attributeCount; ++k) {
            t.base[k - 1] = v0.a[k] - gx[k] * x0 - gy[k] * y0;
            t.dx[k - 1] = gx[k];
            t.dy[k - 1] = gy[k];
        }
        for (int i = 0; i < s.stageCount; ++i)
            for (int k = 0; k < 2; ++k) {
                t.texScale[i][k][0] = t.sampler[i].level[k].width * kOne;
                t.texScale[i][k][1] = t.sampler[i].level[k].height * kOne;
            }
    }
    const SpanRoutine span = SelectSpanRoutine(s, t);

    struct Edge {
        std::int64_t xa, ya, dx, dy;
        std::int64_t threshold; // 0 for top and left edges, 1 otherwise
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& a = *v[i];
        const ScreenVertex& b = *v[(i + 1) % 3];
        Edge& e = edges[i];
        e.xa = a.X;
        e.ya = a.Y;
        e.dx = b.X - a.X;
        e.dy = b.Y - a.Y;
        const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        e.threshold = topLeft ? 0 : 1;
    }

    const std::int64_t minY = std::min({v0.Y, v1.Y, v2.Y});
    const std::int64_t maxY = std::max({v0.Y, v1.Y, v2.Y});
    const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(minY, kSub), 0);
    const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(maxY, kSub), s.target.height - 1);
    for (std::int64_t py = rowFirst; py <= rowLast; ++py) {
        const std::int64_t Py = py * kSub;
        std::int64_t left = 0;
        std::int64_t right = s.target.width - 1;
        for (const Edge& e : edges) {
            // Inside: (Py - ya) * dx - (16 px - xa) * dy >= threshold.
            const std::int64_t k = (Py - e.ya) * e.dx - e.threshold;
            if (e.dy == 0) {
                if (k < 0)
                    right = -1;
            } else if (e.dy > 0) {
                right = std::min(right, FloorDiv(e.xa + FloorDiv(k, e.dy), kSub));
            } else {
                left = std::max(left, CeilDiv(e.xa + CeilDiv(k, e.dy), kSub));
            }
        }
        if (left <= right)
            span(s, t, static_cast<int>(py), static_cast<int>(left), static_cast<int>(right));
    }
}

} // namespace

void SetFastPathsEnabled(bool enabled)
{
    g_fastPaths = enabled;
}

// ---- Vertex processing -----------------------------------------------------------------------------

void Pipeline::PrepareVertices(const DrawState& s, const DrawCall& call)
{
    m_slots.assign(call.vertexCount, -1);
    m_vertices.clear();
    m_attributeCount = 8 + 2 * s.stageCount;
    m_world = ToMat4(s.world);
    m_wvp = Mul(Mul(m_world, ToMat4(s.view)), ToMat4(s.projection));
    // Normals go through the inverse transpose, so that a scaled or sheared world keeps them
    // perpendicular to the surface (row vectors: n' = n * inverse(W)^T). A singular world uses W.
    const double (*w)[4] = m_world.m;
    const double c00 = w[1][1] * w[2][2] - w[1][2] * w[2][1];
    const double c01 = w[1][2] * w[2][0] - w[1][0] * w[2][2];
    const double c02 = w[1][0] * w[2][1] - w[1][1] * w[2][0];
    const double det = w[0][0] * c00 + w[0][1] * c01 + w[0][2] * c02;
    if (std::fabs(det) > 1e-300 && std::isfinite(det)) {
        // inverse(W)^T = cofactor matrix / det.
        const double cof[3][3] = {{c00, c01, c02},
                                  {w[0][2] * w[2][1] - w[0][1] * w[2][2], w[0][0] * w[2][2] - w[0][2] * w[2][0],
                                   w[0][1] * w[2][0] - w[0][0] * w[2][1]},
                                  {w[0][1] * w[1][2] - w[0][2] * w[1][1], w[0][2] * w[1][0] - w[0][0] * w[1][2],
                                   w[0][0] * w[1][1] - w[0][1] * w[1][0]}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_normal[i][j] = cof[i][j] / det;
    } else {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_normal[i][j] = w[i][j];
    }
}

// Transforms and lights vertex i of the range (only vertices that indices reach are read).
void Pipeline::TransformVertex(const DrawState& s, const DrawCall& call, UINT i, ClipVertex& out) const
{
    const Mat4& world = m_world;
    const Mat4& wvp = m_wvp;
    const bool hasDiffuse = (call.fvf & D3DFVF_DIFFUSE) != 0;
    const std::size_t uvOffset = hasDiffuse ? 28 : 24;
    {
        const std::uint8_t* p = call.vertices + static_cast<std::size_t>(call.minVertex + i) * call.stride;
        float pos[3];
        float normal[3];
        float uv[2];
        D3DCOLOR vertexColor = 0xFFFFFFFFu;
        std::memcpy(pos, p, sizeof pos);
        std::memcpy(normal, p + 12, sizeof normal);
        if (hasDiffuse)
            std::memcpy(&vertexColor, p + 24, sizeof vertexColor);
        std::memcpy(uv, p + uvOffset, sizeof uv);

        for (int j = 0; j < 4; ++j)
            out.v[j] = NarrowToFloat(pos[0] * wvp.m[0][j] + pos[1] * wvp.m[1][j] + pos[2] * wvp.m[2][j] +
                                     wvp.m[3][j]);

        if (s.lighting) {
            const Vec3 wp{pos[0] * world.m[0][0] + pos[1] * world.m[1][0] + pos[2] * world.m[2][0] + world.m[3][0],
                          pos[0] * world.m[0][1] + pos[1] * world.m[1][1] + pos[2] * world.m[2][1] + world.m[3][1],
                          pos[0] * world.m[0][2] + pos[1] * world.m[1][2] + pos[2] * world.m[2][2] + world.m[3][2]};
            const double (*nm)[3] = m_normal;
            const Vec3 wn{normal[0] * nm[0][0] + normal[1] * nm[1][0] + normal[2] * nm[2][0],
                          normal[0] * nm[0][1] + normal[1] * nm[1][1] + normal[2] * nm[2][1],
                          normal[0] * nm[0][2] + normal[1] * nm[1][2] + normal[2] * nm[2][2]};
            const Rgba c = LightVertex(s, wp, wn, hasDiffuse, vertexColor);
            out.v[4] = static_cast<float>(std::clamp(c.r, 0.0, 1.0) * 255.0);
            out.v[5] = static_cast<float>(std::clamp(c.g, 0.0, 1.0) * 255.0);
            out.v[6] = static_cast<float>(std::clamp(c.b, 0.0, 1.0) * 255.0);
            out.v[7] = static_cast<float>(std::clamp(c.a, 0.0, 1.0) * 255.0);
        } else {
            out.v[4] = static_cast<float>((vertexColor >> 16) & 255u);
            out.v[5] = static_cast<float>((vertexColor >> 8) & 255u);
            out.v[6] = static_cast<float>(vertexColor & 255u);
            out.v[7] = static_cast<float>(vertexColor >> 24);
        }

        for (int st = 0; st < s.stageCount; ++st) {
            const StageState& stage = s.stages[st];
            float u = uv[0];
            float v = uv[1];
            if (stage.transform) {
                // 2D coordinates enter the matrix as (u, v, 1, 0).
                u = uv[0] * stage.matrix[0][0] + uv[1] * stage.matrix[1][0] + stage.matrix[2][0];
                v = uv[0] * stage.matrix[0][1] + uv[1] * stage.matrix[1][1] + stage.matrix[2][1];
            }
            out.v[8 + 2 * st] = u;
            out.v[9 + 2 * st] = v;
        }
    }
}

// ---- Clipping and projection -----------------------------------------------------------------------

namespace {

constexpr int kPlanes = 7;
constexpr double kMinW = 1e-6;

struct ClipContext {
    double guardX;
    double guardY;
};

double PlaneDistance(const ClipVertex& v, int plane, const ClipContext& c)
{
    const double x = v.v[0], y = v.v[1], z = v.v[2], w = v.v[3];
    switch (plane) {
    case 0: return w - kMinW;
    case 1: return z;            // near: z >= 0
    case 2: return w - z;        // far: z <= w
    case 3: return x + c.guardX * w;
    case 4: return c.guardX * w - x;
    case 5: return y + c.guardY * w;
    default: return c.guardY * w - y;
    }
}

unsigned OutCode(const ClipVertex& v, const ClipContext& c)
{
    unsigned code = 0;
    for (int p = 0; p < kPlanes; ++p)
        if (!(PlaneDistance(v, p, c) >= 0.0))
            code |= 1u << p;
    return code;
}

// The point where the edge from an inside vertex to an outside one meets the plane. Always computed
// from the inside vertex, so that both triangles sharing the edge get the very same point.
ClipVertex Intersect(const ClipVertex& in, double dIn, const ClipVertex& out, double dOut, int count)
{
    const double t = dIn / (dIn - dOut);
    ClipVertex r;
    for (int k = 0; k < count; ++k)
        r.v[k] = static_cast<float>(in.v[k] + t * (static_cast<double>(out.v[k]) - in.v[k]));
    return r;
}

} // namespace

void Pipeline::DrawTriangle(const DrawState& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    for (const ClipVertex* v : {&a, &b, &c})
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(v->v[k]))
                return;

    const double halfW = s.target.width * 0.5;
    const double halfH = s.target.height * 0.5;
    ClipContext ctx{1.0 + kGuardPixels / halfW, 1.0 + kGuardPixels / halfH};
    const int count = m_attributeCount;

    constexpr int kMaxPoly = 3 + kPlanes + 2;
    ClipVertex bufferA[kMaxPoly];
    ClipVertex bufferB[kMaxPoly];
    ClipVertex* poly = bufferA;
    int n = 3;
    const unsigned ca = OutCode(a, ctx), cb = OutCode(b, ctx), cc = OutCode(c, ctx);
    if ((ca & cb & cc) != 0)
        return;
    poly[0] = a;
    poly[1] = b;
    poly[2] = c;
    const unsigned any = ca | cb | cc;
    if (any != 0) {
        ClipVertex* other = bufferB;
        for (int plane = 0; plane < kPlanes; ++plane) {
            if ((any & (1u << plane)) == 0)
                continue;
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const ClipVertex& p = poly[i];
                const ClipVertex& q = poly[(i + 1) % n];
                const double dp = PlaneDistance(p, plane, ctx);
                const double dq = PlaneDistance(q, plane, ctx);
                const bool pIn = dp >= 0.0;
                const bool qIn = dq >= 0.0;
                if (pIn)
                    other[m++] = p;
                if (pIn != qIn)
                    other[m++] = pIn ? Intersect(p, dp, q, dq, count) : Intersect(q, dq, p, dp, count);
            }
            std::swap(poly, other);
            n = m;
            if (n < 3)
                return;
        }
    }

    // Projection to the screen: pixel centres at integer coordinates, y down.
    bool perspective = false;
    for (int i = 1; i < n; ++i)
        if (poly[i].v[3] != poly[0].v[3])
            perspective = true;
    ScreenVertex screen[kMaxPoly];
    const double bound = 1e12;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& v = poly[i];
        const double q = 1.0 / v.v[3];
        const double sx = (v.v[0] * q + 1.0) * halfW;
        const double sy = (1.0 - v.v[1] * q) * halfH;
        ScreenVertex& o = screen[i];
        o.X = RoundBounded(sx * kSub, bound);
        o.Y = RoundBounded(sy * kSub, bound);
        o.a[0] = v.v[2] * q;
        o.a[1] = q;
        const double k = perspective ? q : 1.0;
        for (int j = 4; j < m_attributeCount; ++j)
            o.a[j - 2] = v.v[j] * k;
    }
    const int attributes = 2 + (m_attributeCount - 4);

    // Facing from the whole polygon: positive area is clockwise on the screen.
    std::int64_t area = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex& p = screen[i];
        const ScreenVertex& q = screen[(i + 1) % n];
        area += p.X * q.Y - q.X * p.Y;
    }
    if (area == 0)
        return;
    if ((s.cull == D3DCULL_CW && area > 0) || (s.cull == D3DCULL_CCW && area < 0))
        return;

    for (int i = 1; i + 1 < n; ++i) {
        const ScreenVertex& p0 = screen[0];
        const ScreenVertex& p1 = area > 0 ? screen[i] : screen[i + 1];
        const ScreenVertex& p2 = area > 0 ? screen[i + 1] : screen[i];
        const std::int64_t fanArea = (p1.X - p0.X) * (p2.Y - p0.Y) - (p2.X - p0.X) * (p1.Y - p0.Y);
        if (fanArea <= 0)
            continue;
        RasterTriangle(s, p0, p1, p2, attributes, perspective);
    }
}

void Pipeline::Draw(const DrawState& s, const DrawCall& call)
{
    if (call.primitiveCount == 0 || s.target.color == nullptr)
        return;
    PrepareVertices(s, call);
    auto index = [&](std::size_t k) -> UINT {
        if (call.indices32) {
            std::uint32_t i;
            std::memcpy(&i, static_cast<const std::uint8_t*>(call.indices) + k * 4, 4);
            return i - call.minVertex;
        }
        std::uint16_t i;
        std::memcpy(&i, static_cast<const std::uint8_t*>(call.indices) + k * 2, 2);
        return i - call.minVertex;
    };
    // Each vertex is transformed once, when an index first reaches it.
    auto slot = [&](UINT i) {
        if (m_slots[i] < 0) {
            m_slots[i] = static_cast<std::int32_t>(m_vertices.size());
            m_vertices.emplace_back();
            TransformVertex(s, call, i, m_vertices.back());
        }
        return static_cast<std::size_t>(m_slots[i]);
    };
    auto triangle = [&](UINT i0, UINT i1, UINT i2) {
        const std::size_t a = slot(i0), b = slot(i1), c = slot(i2);
        DrawTriangle(s, m_vertices[a], m_vertices[b], m_vertices[c]);
    };
    if (call.type == D3DPT_TRIANGLELIST) {
        for (std::size_t p = 0; p < call.primitiveCount; ++p)
            triangle(index(3 * p), index(3 * p + 1), index(3 * p + 2));
    } else {
        // Strip: every second triangle is wound the other way; swapping its first two vertices keeps
        // the facing of the whole strip.
        for (std::size_t p = 0; p < call.primitiveCount; ++p) {
            if (p & 1)
                triangle(index(p + 1), index(p), index(p + 2));
            else
                triangle(index(p), index(p + 1), index(p + 2));
        }
    }
}

} // namespace D3D8Soft

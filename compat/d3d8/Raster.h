#pragma once

// What the pipeline's parts share once a triangle is on the screen: fixed-point conventions, the
// per-triangle set-up the span routines read, pixel helpers, and the entry points between the parts.
//
// Parts: Vertex.cpp (vertex processing and lighting) -> Clipping.cpp (clipping, projection, triangle
// set-up and edge walking) -> Sampling (per-triangle sampler choice, texel reads) -> SpansGeneral.cpp
// (the general span routine, the scalar fast routines and the choice among all routines) and
// SpansVector.cpp (SSE2 routines) -> Blending.h (the frame-buffer blend).

#include "compat/d3d8/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace D3D8Soft {

constexpr int kMaxAttributes = ClipVertex::kAttributes; // z, q, then colour and uv
constexpr int kSubBits = 4;
constexpr int kSub = 1 << kSubBits;
constexpr double kGuardPixels = 4096.0;
constexpr int kFraction = 16; // fixed-point fraction bits of the integer planes
constexpr double kOne = 65536.0;
constexpr std::int64_t kHalf = std::int64_t{1} << (kFraction - 1);

// floor(x + 0.5) as an integer, x first bounded so that no garbage coordinate overflows the
// conversion (bound at most 1e18). The floor is the truncation stepped down below zero: exact over the
// whole range, without a library call on the SSE2 baseline.
inline std::int64_t RoundBounded(double x, double bound)
{
    if (!(x > -bound))
        x = -bound;
    else if (!(x < bound))
        x = bound;
    const double y = x + 0.5;
    std::int64_t i = static_cast<std::int64_t>(y);
    if (static_cast<double>(i) > y)
        --i;
    return i;
}

inline int ClampByte(double x)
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

inline std::uint32_t Pack(const Px& p)
{
    return 0xFF000000u | static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 |
           static_cast<std::uint32_t>(p.b);
}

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

// A span routine fills pixels x0 to x1 of row y of one triangle.
using SpanRoutine = void (*)(const DrawState& s, const TriSetup& t, int y, int x0, int x1);

enum class ZMode { Off, Test, TestWrite };
enum class BlendMode { Off, Alpha, Other };

// Per stage: the level (or two levels) and the filter for one triangle (Sampling.cpp).
void ChooseSamplers(const DrawState& s, const ScreenVertex* const* v, const double* gx, const double* gy,
                    bool perspective, TriSetup& t);

// The span routine for one triangle (SpansGeneral.cpp).
SpanRoutine SelectSpanRoutine(const DrawState& s, const TriSetup& t);
// The scalar routine for an affine triangle of at most one MODULATE stage (SpansGeneral.cpp).
SpanRoutine PickAffine(ZMode z, bool textured, bool flat, BlendMode blend);
// The SSE2 routine for a triangle, or null when its state is not one they serve (SpansVector.cpp).
SpanRoutine PickVector(const DrawState& s, const TriSetup& t, BlendMode blend);

// Fills the rows firstRow to lastRow (within the target) of a triangle whose fixed-point area is
// positive (Clipping.cpp).
void RasterTriangle(const DrawState& s, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                    int attributeCount, bool perspective, int firstRow = 0, int lastRow = 1 << 30);

// The rows a triangle covers at most: from the first pixel centre at or below its top vertex to the
// last at or above its bottom one (before clamping to a target).
std::int64_t TriangleFirstRow(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2);
std::int64_t TriangleLastRow(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2);

} // namespace D3D8Soft

#include "compat/d3d8/Raster.h"

// Per-triangle sampler choice: the level of detail at the triangle's centroid picks the mip level (or
// the two levels of the linear mip filter, mixed with one weight) and the filter. Texel reads
// themselves are inline in Sampling.h.

namespace D3D8Soft {

namespace {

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

} // namespace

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

} // namespace D3D8Soft

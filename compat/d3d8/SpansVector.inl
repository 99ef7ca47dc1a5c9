// The body of the vector span routines, included by SpansVector.cpp once per lane width inside a
// namespace of its own, after that namespace's lane operations (V, kLanes and the helpers over them).
// A group is kLanes pixels; every operation works within 128-bit halves (pixels 0-3, 4-7), so one body
// serves both widths and gives the same pixels.

// Rows of texels and of the target are read in order, one group after the other: asking for the
// words 256 bytes ahead keeps the memory latency off the blend.
LM_SPAN_INLINE void Prefetch(const std::uint32_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(p + 64), _MM_HINT_T0);
}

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
LM_SPAN_INLINE V Div255x16(V x)
{
    return MulhiU16(Add16(x, Set16(128)), Set16(257));
}

// (a (256 - w) + b w + 128) >> 8 in 16-bit lanes.
LM_SPAN_INLINE V Lerp16(V a, V b, V w)
{
    const V iw = Sub16(Set16(256), w);
    return Srli16<8>(Add16(Add16(Mullo16(a, iw), Mullo16(b, w)), Set16(128)));
}

// A group's 32-bit weights as 16-bit lanes, each repeated over its pixel's four channels: pixels 0-1, 2-3
// of each half.
LM_SPAN_INLINE void SpreadWeights(V w, V& lo, V& hi)
{
    const V w16 = PacksI32(w, w);
    const V pairs = UnpackLo16(w16, w16);
    lo = UnpackLo32(pairs, pairs);
    hi = UnpackHi32(pairs, pairs);
}

// Bilinear mix of a group's four texels per pixel with per-pixel weights (Lerp8 down the columns, then across).
LM_SPAN_INLINE V BilinearMix(V t00, V t10, V t01, V t11, V fu, V fv)
{
    const V zero = Zero();
    V fuLo, fuHi, fvLo, fvHi;
    SpreadWeights(fu, fuLo, fuHi);
    SpreadWeights(fv, fvLo, fvHi);
    const V leftLo = Lerp16(UnpackLo8(t00, zero), UnpackLo8(t01, zero), fvLo);
    const V leftHi = Lerp16(UnpackHi8(t00, zero), UnpackHi8(t01, zero), fvHi);
    const V rightLo = Lerp16(UnpackLo8(t10, zero), UnpackLo8(t11, zero), fvLo);
    const V rightHi = Lerp16(UnpackHi8(t10, zero), UnpackHi8(t11, zero), fvHi);
    return PackusI16(Lerp16(leftLo, rightLo, fuLo), Lerp16(leftHi, rightHi, fuHi));
}

// Bilinear filtering of a group along one pair of texel rows (the vertical weight fixed): each
// pixel's two neighbouring texels come from one 8-byte load per row.
LM_SPAN_INLINE V BilinearRow(const std::uint32_t* top, const std::uint32_t* bottom, const std::int64_t* iu,
                           V fu, V fv16, V alphaOr)
{
    const V zero = Zero();
    const V k256 = Set16(256);
    V fuLo, fuHi;
    SpreadWeights(fu, fuLo, fuHi);
    auto pair = [&](int k, V weights) {
        // Column pairs of pixels k and k + 1 mixed down, then across with the pixel's own weights.
        const V t = Or(LoadPairs(top, iu, k), alphaOr);
        const V b = Or(LoadPairs(bottom, iu, k), alphaOr);
        const V first = Lerp16(UnpackLo8(t, zero), UnpackLo8(b, zero), fv16);
        const V second = Lerp16(UnpackHi8(t, zero), UnpackHi8(b, zero), fv16);
        const V inverse = Sub16(k256, weights);
        const V a = Mullo16(first, UnpackLo64(inverse, weights));
        const V c = Mullo16(second, UnpackHi64(inverse, weights));
        const V sum = Add16(UnpackLo64(a, c), UnpackHi64(a, c));
        return Srli16<8>(Add16(sum, Set16(128)));
    };
    return PackusI16(pair(0, fuLo), pair(2, fuHi));
}

// The horizontal half of bilinear filtering for a group: each pixel's pair of neighbouring
// texels, already mixed down the columns, read with one 8-byte load.
LM_SPAN_INLINE V AcrossMixed(const std::uint32_t* mixed, const std::int64_t* iu, V fu)
{
    const V zero = Zero();
    const V k256 = Set16(256);
    V fuLo, fuHi;
    SpreadWeights(fu, fuLo, fuHi);
    auto pair = [&](int k, V weights) {
        const V m = LoadPairs(mixed, iu, k);
        const V inverse = Sub16(k256, weights);
        const V a = Mullo16(UnpackLo8(m, zero), UnpackLo64(inverse, weights));
        const V c = Mullo16(UnpackHi8(m, zero), UnpackHi64(inverse, weights));
        const V sum = Add16(UnpackLo64(a, c), UnpackHi64(a, c));
        return Srli16<8>(Add16(sum, Set16(128)));
    };
    return PackusI16(pair(0, fuLo), pair(2, fuHi));
}

// Channel() of a group's int32 plane values per channel, packed as ARGB words.
LM_SPAN_INLINE V PackChannels(V r, V g, V b, V a)
{
    const V half = Set32(static_cast<int>(kHalf));
    r = Srai32<kFraction>(Add32(r, half));
    g = Srai32<kFraction>(Add32(g, half));
    b = Srai32<kFraction>(Add32(b, half));
    a = Srai32<kFraction>(Add32(a, half));
    // Saturating packs clamp to 0..255; then a 4 x 4 byte transpose into b, g, r, a order.
    const V x = PackusI16(PacksI32(b, r), PacksI32(g, a));
    const V y = UnpackLo8(x, HighHalfDown(x));
    return UnpackLo16(y, HighHalfDown(y));
}

// Source colour: texel x diffuse per channel (Div255Small), alpha from the diffuse colour when the
// alpha operation is off.
template <bool Modulate>
LM_SPAN_INLINE V CombineGroup(V texel, V diffuse, V alphaFromDiffuse)
{
    V src = texel;
    if constexpr (Modulate) {
        const V zero = Zero();
        const V lo = Div255x16(Mullo16(UnpackLo8(texel, zero), UnpackLo8(diffuse, zero)));
        const V hi = Div255x16(Mullo16(UnpackHi8(texel, zero), UnpackHi8(diffuse, zero)));
        src = PackusI16(lo, hi);
    }
    if (AllZero(alphaFromDiffuse))
        return src;
    return Or(AndNot(alphaFromDiffuse, src), And(alphaFromDiffuse, diffuse));
}

template <BlendMode B>
LM_SPAN_INLINE V OutputGroup(V src, V dst)
{
    const V opaque = Set32(static_cast<int>(0xFF000000u));
    if constexpr (B == BlendMode::Off) {
        return Or(src, opaque);
    } else {
        const V zero = Zero();
        const V k255 = Set16(255);
        auto half = [&](V s, V d) {
            const V a = AlphaOverChannels(s);
            return Div255x16(Add16(Mullo16(s, a), Mullo16(d, Sub16(k255, a))));
        };
        const V lo = half(UnpackLo8(src, zero), UnpackLo8(dst, zero));
        const V hi = half(UnpackHi8(src, zero), UnpackHi8(dst, zero));
        return Or(PackusI16(lo, hi), opaque);
    }
}

// The pixel side of one span: the target row, depth, the diffuse colour (stepped per group
// for Gouraud shading) and the output of each group. Modulate false: the diffuse colour is flat with
// white colour (and white alpha when the texture's alpha is used), so the texel passes unchanged.
template <bool Modulate, bool Gouraud, BlendMode B>
class PixelGroups {
public:
    PixelGroups(const DrawState& s, const TriSetup& t, int y, int x0, int chunks)
        : m_s(s), m_t(t), m_y(y), m_x0(x0), m_chunks(chunks)
    {
        const Px& f = t.flatColor;
        m_diffuse = Set32(static_cast<int>(Pack(f) & 0x00FFFFFFu) |
                                   static_cast<int>(static_cast<std::uint32_t>(f.a) << 24));
        m_alphaFromDiffuse = s.stages[0].alphaOp == D3DTOP_DISABLE ? Set32(static_cast<int>(0xFF000000u))
                                                                   : Zero();
        m_alphaOr = Set32(static_cast<int>(t.sampler[0].level[0].alphaOr));
    }

    // Gouraud: the colour planes in int32 lanes; false when the span's values leave a safe int32 range.
    bool PrepareDiffuse()
    {
        if constexpr (Gouraud) {
            constexpr std::int64_t kLimit = std::int64_t{1} << 30;
            for (int c = 0; c < 4; ++c) {
                const Plane& p = m_t.color[c];
                const std::int64_t first = p.At(m_x0, m_y);
                const std::int64_t last = p.At(m_x0 + kLanes * m_chunks + kLanes, m_y);
                if (first < -kLimit || first > kLimit || last < -kLimit || last > kLimit || p.a < -kLimit / 8 ||
                    p.a > kLimit / 8)
                    return false;
                const int a = static_cast<int>(p.a);
                m_planes[c] = Ramp32(static_cast<int>(first), a);
                m_steps[c] = Set32(kLanes * a);
            }
        }
        return true;
    }

    // Every group: fetch(i) gives the texels of group i. Depth is tested and written per pixel;
    // pixels that fail keep their colour.
    template <typename Fetch>
    void Run(Fetch fetch)
    {
        // Locals, not members, in the loop: the vector stores may alias any memory.
        const DrawState& s = m_s;
        const int chunks = m_chunks;
        const std::int64_t dz = m_t.z.a;
        const V alphaOr = m_alphaOr;
        const V alphaFromDiffuse = m_alphaFromDiffuse;
        V diffuse = m_diffuse;
        V planes[4] = {m_planes[0], m_planes[1], m_planes[2], m_planes[3]};
        const V steps[4] = {m_steps[0], m_steps[1], m_steps[2], m_steps[3]};
        std::uint32_t* color = s.target.color + static_cast<std::size_t>(m_y) * s.target.width + m_x0;
        std::uint16_t* depth =
            s.zTest ? s.target.depth + static_cast<std::size_t>(m_y) * s.target.width + m_x0 : nullptr;
        std::int64_t z = s.zTest ? m_t.z.At(m_x0, m_y) : 0;
        const V opaqueAlpha = Set32(static_cast<int>(0xFF000000u));
        for (int i = 0; i < chunks; ++i) {
            V keep = Zero();
            if (depth != nullptr) {
                int failed[kLanes];
                for (int k = 0; k < kLanes; ++k) {
                    const std::uint16_t zq = DepthValue(z);
                    std::uint16_t& stored = depth[kLanes * i + k];
                    const bool pass = DepthPass(s.zFunc, zq, stored);
                    if (pass && s.zWrite)
                        stored = zq;
                    failed[k] = pass ? 0 : -1;
                    z += dz;
                }
                keep = Lanes32(failed);
            }
            V texel = Or(fetch(i), alphaOr);
            if constexpr (Gouraud) {
                diffuse = PackChannels(planes[0], planes[1], planes[2], planes[3]);
                for (int c = 0; c < 4; ++c)
                    planes[c] = Add32(planes[c], steps[c]);
            }
            const V src = CombineGroup<Modulate>(texel, diffuse, alphaFromDiffuse);
            std::uint32_t* out = color + kLanes * i;
            if constexpr (B == BlendMode::Alpha) {
                // A group wholly opaque blends to its source, a wholly transparent one leaves the
                // target as it is (the blend's rounding gives exactly these), so neither reads it.
                if (depth == nullptr) {
                    const V alpha = And(src, opaqueAlpha);
                    if (AllEqual32(alpha, opaqueAlpha)) {
                        StoreU(out, src);
                        continue;
                    }
                    if (AllEqual32(alpha, Zero()))
                        continue;
                }
            }
            V dst = Zero();
            if (B != BlendMode::Off || depth != nullptr) {
                Prefetch(out);
                dst = LoadU(out);
            }
            const V result = OutputGroup<B>(src, dst);
            if (depth != nullptr)
                StoreU(out, Or(AndNot(keep, result), And(keep, dst)));
            else
                StoreU(out, result);
        }
    }

private:
    const DrawState& m_s;
    const TriSetup& m_t;
    int m_y;
    int m_x0;
    int m_chunks;
    V m_planes[4] = {};
    V m_steps[4] = {};
    V m_diffuse;
    V m_alphaFromDiffuse;
    V m_alphaOr;
};

// The texel side of one span: the level, the coordinates of the first pixel and their steps, and
// whether the texel indices of every pixel of the groups stay inside the level without addressing
// (linear coordinates: the first and the last pixel decide; bilinear also reads the next texel).
struct SpanTexels {
    const SampleLevel& level;
    const std::uint32_t* texels;
    std::size_t pitch;
    Axis ax;
    Axis ay;
    std::int64_t tu, tv; // at the first pixel
    std::int64_t du, dv; // per pixel
    std::int64_t uFirst, uLast, vFirst, vLast;
    std::uint32_t alphaOr;
    bool inside;

    SpanTexels(const TriSetup& t, int y, int x0, int chunks, bool bilinear)
        : level(t.sampler[0].level[0]), texels(level.texels), pitch(static_cast<std::size_t>(level.width)),
          ax(level.width, t.sampler[0].addressU), ay(level.height, t.sampler[0].addressV),
          tu(t.tex[0][0][0].At(x0, y)), tv(t.tex[0][0][1].At(x0, y)), du(t.tex[0][0][0].a), dv(t.tex[0][0][1].a),
          alphaOr(level.alphaOr)
    {
        const int lastPixel = kLanes * chunks - 1;
        const std::int64_t shift = bilinear ? kHalf : 0;
        uFirst = (tu - shift) >> kFraction;
        uLast = (tu + du * lastPixel - shift) >> kFraction;
        vFirst = (tv - shift) >> kFraction;
        vLast = (tv + dv * lastPixel - shift) >> kFraction;
        const int reach = bilinear ? 1 : 0;
        inside = std::min(uFirst, uLast) >= 0 && std::max(uFirst, uLast) + reach < level.width &&
                 std::min(vFirst, vLast) >= 0 && std::max(vFirst, vLast) + reach < level.height;
    }
};

// Point sampling: a row of texels read in order (one per pixel), texels inside the level, or texels
// addressed by wrap or clamp.
template <typename Groups>
void PointGroups(Groups& groups, const SpanTexels& x)
{
    const std::uint32_t* texels = x.texels;
    const std::size_t pitch = x.pitch;
    const std::int64_t tu = x.tu, tv = x.tv, du = x.du, dv = x.dv;
    if (x.inside && du == (std::int64_t{1} << kFraction) && dv == 0) {
        const std::uint32_t* run = texels + static_cast<std::size_t>(x.vFirst) * pitch + x.uFirst;
        groups.Run([&](int i) {
            Prefetch(run + kLanes * i);
            return LoadU(run + kLanes * i);
        });
    } else if (x.inside) {
        groups.Run([&](int i) {
            std::uint32_t q[kLanes];
            for (int k = 0; k < kLanes; ++k) {
                const std::int64_t n = kLanes * i + k;
                const std::int64_t cu = tu + n * du;
                const std::int64_t cv = tv + n * dv;
                q[k] = texels[static_cast<std::size_t>(cv >> kFraction) * pitch + static_cast<std::size_t>(cu >> kFraction)];
            }
            return Words(q);
        });
    } else {
        const Axis& ax = x.ax;
        const Axis& ay = x.ay;
        groups.Run([&](int i) {
            std::uint32_t q[kLanes];
            for (int k = 0; k < kLanes; ++k) {
                const std::int64_t n = kLanes * i + k;
                const std::int64_t cu = tu + n * du;
                const std::int64_t cv = tv + n * dv;
                q[k] = texels[static_cast<std::size_t>(ay(cv >> kFraction)) * pitch + ax(cu >> kFraction)];
            }
            return Words(q);
        });
    }
}

// Bilinear sampling of any footprint: four texels per pixel, addressed by address(iu, iv, columns,
// rows).
template <typename Address>
auto BilinearFetch(const SpanTexels& x, Address address)
{
    const V alphaOr = Set32(static_cast<int>(x.alphaOr));
    return [texels = x.texels, tu = x.tu, tv = x.tv, du = x.du, dv = x.dv, alphaOr, address](int i) {
        std::uint32_t q[4][kLanes];
        int wu[kLanes], wv[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            const std::int64_t n = kLanes * i + k;
            const std::int64_t u = tu + n * du - kHalf;
            const std::int64_t v = tv + n * dv - kHalf;
            wu[k] = static_cast<int>((u >> 8) & 255);
            wv[k] = static_cast<int>((v >> 8) & 255);
            int xa, xb;
            std::size_t ra, rb;
            address(u >> kFraction, v >> kFraction, xa, xb, ra, rb);
            q[0][k] = texels[ra + xa];
            q[1][k] = texels[ra + xb];
            q[2][k] = texels[rb + xa];
            q[3][k] = texels[rb + xb];
        }
        return BilinearMix(Or(Words(q[0]), alphaOr), Or(Words(q[1]), alphaOr),
                           Or(Words(q[2]), alphaOr), Or(Words(q[3]), alphaOr),
                           Lanes32(wu), Lanes32(wv));
    };
}

// Bilinear sampling along one pair of texel rows inside the level (the vertical weight fixed). With
// few columns per pixel the span's columns are mixed down once (Lerp8 with the fixed vertical weight)
// and each pixel only mixes across; otherwise each pixel reads its pair of columns from both rows.
template <typename Groups>
void BilinearRowGroups(Groups& groups, const SpanTexels& x, int count)
{
    const std::size_t pitch = x.pitch;
    const std::int64_t tu = x.tu, du = x.du;
    const std::int64_t v = x.tv - kHalf;
    const std::uint32_t* top = x.texels + static_cast<std::size_t>(v >> kFraction) * pitch;
    const std::uint32_t* bottom = top + pitch;
    const V alphaOr = Set32(static_cast<int>(x.alphaOr));
    const V fv16 = Set16(static_cast<short>((v >> 8) & 255));
    const std::int64_t low = std::min(x.uFirst, x.uLast);
    const std::int64_t columns = std::max(x.uFirst, x.uLast) + 2 - low;
    // Column indices and weights of group i, relative to the column first.
    auto across = [&](int i, std::int64_t first, std::int64_t* iu, int* wu) {
        for (int k = 0; k < kLanes; ++k) {
            const std::int64_t u = tu + (kLanes * i + k) * du - kHalf;
            iu[k] = (u >> kFraction) - first;
            wu[k] = static_cast<int>((u >> 8) & 255);
        }
    };
    if (columns > 2 * static_cast<std::int64_t>(count) + 8) {
        groups.Run([&](int i) {
            std::int64_t iu[kLanes];
            int wu[kLanes];
            across(i, 0, iu, wu);
            return BilinearRow(top, bottom, iu, Lanes32(wu), fv16, alphaOr);
        });
        return;
    }
    thread_local std::vector<std::uint32_t> mixedRow;
    mixedRow.resize(static_cast<std::size_t>(columns));
    const std::uint32_t fv = static_cast<std::uint32_t>((v >> 8) & 255);
    const V zero = Zero();
    std::int64_t j = 0;
    for (; j + kLanes <= columns; j += kLanes) {
        const V a = Or(LoadU(top + low + j), alphaOr);
        const V b = Or(LoadU(bottom + low + j), alphaOr);
        const V lo = Lerp16(UnpackLo8(a, zero), UnpackLo8(b, zero), fv16);
        const V hi = Lerp16(UnpackHi8(a, zero), UnpackHi8(b, zero), fv16);
        StoreU(mixedRow.data() + j, PackusI16(lo, hi));
    }
    for (; j < columns; ++j)
        mixedRow[static_cast<std::size_t>(j)] = Lerp8(top[low + j] | x.alphaOr, bottom[low + j] | x.alphaOr, fv);
    const std::uint32_t* mixed = mixedRow.data();
    groups.Run([&](int i) {
        std::int64_t iu[kLanes];
        int wu[kLanes];
        across(i, low, iu, wu);
        return AcrossMixed(mixed, iu, Lanes32(wu));
    });
}

template <typename Groups>
void BilinearGroups(Groups& groups, const SpanTexels& x, int count)
{
    const std::size_t pitch = x.pitch;
    if (x.inside && x.dv == 0) {
        BilinearRowGroups(groups, x, count);
    } else if (x.inside) {
        groups.Run(BilinearFetch(x, [pitch](std::int64_t iu, std::int64_t iv, int& xa, int& xb, std::size_t& ra,
                                            std::size_t& rb) {
            xa = static_cast<int>(iu);
            xb = xa + 1;
            ra = static_cast<std::size_t>(iv) * pitch;
            rb = ra + pitch;
        }));
    } else {
        groups.Run(BilinearFetch(x, [ax = x.ax, ay = x.ay, pitch](std::int64_t iu, std::int64_t iv, int& xa, int& xb,
                                                                   std::size_t& ra, std::size_t& rb) {
            xa = ax(iu);
            xb = ax(iu + 1);
            ra = static_cast<std::size_t>(ay(iv)) * pitch;
            rb = static_cast<std::size_t>(ay(iv + 1)) * pitch;
        }));
    }
}

// Narrows first..last to the pixels n of a span whose texel index along one axis stays within the
// level: a is the coordinate at n = 0 (16 fraction bits, the bilinear half texel taken off), d its step
// per pixel, reach 1 when the next texel is read too.
inline void NarrowInside(std::int64_t a, std::int64_t d, int size, int reach, std::int64_t& first,
                         std::int64_t& last)
{
    // Inside: 0 <= a + n d <= limit.
    const std::int64_t limit = (static_cast<std::int64_t>(size - reach) << kFraction) - 1;
    auto floorDiv = [](std::int64_t p, std::int64_t q) { return p >= 0 ? p / q : -((-p + q - 1) / q); };
    if (d == 0) {
        if (a < 0 || a > limit)
            last = first - 1;
        return;
    }
    std::int64_t lo, hi;
    if (d > 0) {
        lo = -floorDiv(a, d);     // ceil(-a / d)
        hi = floorDiv(limit - a, d);
    } else {
        lo = -floorDiv(limit - a, -d); // ceil((a - limit) / -d)
        hi = floorDiv(a, -d);
    }
    first = std::max(first, lo);
    last = std::min(last, hi);
}

template <bool Bilinear, bool Modulate, bool Gouraud, BlendMode B>
void SpanVector(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    const int count = x1 - x0 + 1;
    {
        // A span whose ends reach past the level's edges (a picture stretched over the screen reads
        // half a texel beyond it at both ends): the pixels that stay inside go on their own, without
        // addressing, and only the ends are addressed.
        const SampleLevel& level = t.sampler[0].level[0];
        const std::int64_t shift = Bilinear ? kHalf : 0;
        const int reach = Bilinear ? 1 : 0;
        const std::int64_t u = t.tex[0][0][0].At(x0, y) - shift, du = t.tex[0][0][0].a;
        const std::int64_t v = t.tex[0][0][1].At(x0, y) - shift, dv = t.tex[0][0][1].a;
        std::int64_t first = 0, last = count - 1;
        NarrowInside(u, du, level.width, reach, first, last);
        NarrowInside(v, dv, level.height, reach, first, last);
        if (last - first + 1 >= 2 * kLanes && (first > 0 || last < count - 1)) {
            if (first > 0)
                SpanVector<Bilinear, Modulate, Gouraud, B>(s, t, y, x0, x0 + static_cast<int>(first) - 1);
            SpanVector<Bilinear, Modulate, Gouraud, B>(s, t, y, x0 + static_cast<int>(first), x0 + static_cast<int>(last));
            if (last < count - 1)
                SpanVector<Bilinear, Modulate, Gouraud, B>(s, t, y, x0 + static_cast<int>(last) + 1, x1);
            return;
        }
    }
    const int chunks = count / kLanes;
    // The scalar routine of the same state, for what is not done in whole groups.
    auto scalar = [&](int from) {
        PickAffine(!s.zTest ? ZMode::Off : !s.zWrite ? ZMode::Test : ZMode::TestWrite, true, !Gouraud, B)(s, t, y,
                                                                                                        from, x1);
    };
    if (chunks == 0) {
        scalar(x0);
        return;
    }
    PixelGroups<Modulate, Gouraud, B> groups(s, t, y, x0, chunks);
    if (!groups.PrepareDiffuse()) {
        scalar(x0);
        return;
    }
    const SpanTexels texels(t, y, x0, chunks, Bilinear);
    if constexpr (Bilinear)
        BilinearGroups(groups, texels, count);
    else
        PointGroups(groups, texels);
    if (x0 + kLanes * chunks <= x1)
        scalar(x0 + kLanes * chunks);
}

template <bool Bilinear, bool Modulate, bool Gouraud>
SpanRoutine PickVectorBlend(BlendMode b)
{
    return b == BlendMode::Off ? &SpanVector<Bilinear, Modulate, Gouraud, BlendMode::Off>
                               : &SpanVector<Bilinear, Modulate, Gouraud, BlendMode::Alpha>;
}

SpanRoutine Pick(const DrawState& s, const TriSetup& t, BlendMode blend)
{
    if (s.stageCount != 1 || !s.stages[0].hasTexture || blend == BlendMode::Other ||
        t.sampler[0].mipWeight != 0 || t.sampler[0].level[0].texels == nullptr)
        return nullptr;
    const bool alphaFromTexture = s.stages[0].alphaOp != D3DTOP_DISABLE;
    const Px& f = t.flatColor;
    const bool modulate = !t.flat || f.r != 255 || f.g != 255 || f.b != 255 || (alphaFromTexture && f.a != 255);
    const bool bilinear = t.sampler[0].bilinear;
    if (!t.flat)
        return bilinear ? PickVectorBlend<true, true, true>(blend) : PickVectorBlend<false, true, true>(blend);
    if (modulate)
        return bilinear ? PickVectorBlend<true, true, false>(blend) : PickVectorBlend<false, true, false>(blend);
    return bilinear ? PickVectorBlend<true, false, false>(blend) : PickVectorBlend<false, false, false>(blend);
}


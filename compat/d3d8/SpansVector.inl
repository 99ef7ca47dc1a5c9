// The body of the SSE2 span routines, included by SpansVector.cpp once per instruction set inside a
// namespace of its own; the intrinsics headers and the pipeline's headers come before it.

// The helpers below run per group of four pixels; a call there costs as much as their work.
#define LM_SPAN_INLINE inline __attribute__((always_inline))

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
LM_SPAN_INLINE __m128i Div255x16(__m128i x)
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// (a (256 - w) + b w + 128) >> 8 in 16-bit lanes.
LM_SPAN_INLINE __m128i Lerp16(__m128i a, __m128i b, __m128i w)
{
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), _mm_set1_epi16(128)), 8);
}

// Four 32-bit weights as 16-bit lanes, each repeated over its pixel's four channels: pixels 0-1, 2-3.
LM_SPAN_INLINE void SpreadWeights(__m128i w, __m128i& lo, __m128i& hi)
{
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Bilinear mix of four texel quadruples with per-pixel weights (Lerp8 down the columns, then across).
LM_SPAN_INLINE __m128i BilinearMix(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i fu, __m128i fv)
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
LM_SPAN_INLINE __m128i BilinearRow(const std::uint32_t* top, const std::uint32_t* bottom, const std::int64_t* iu,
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
LM_SPAN_INLINE __m128i AcrossMixed(const std::uint32_t* mixed, const std::int64_t* iu, __m128i fu)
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
LM_SPAN_INLINE __m128i PackChannels(__m128i r, __m128i g, __m128i b, __m128i a)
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
LM_SPAN_INLINE __m128i Combine4(__m128i texel, __m128i diffuse, __m128i alphaFromDiffuse)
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
LM_SPAN_INLINE __m128i Output4(__m128i src, __m128i dst)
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

// The pixel side of one span: the target row, depth, the diffuse colour (stepped per group of four
// for Gouraud shading) and the output of each group. Modulate false: the diffuse colour is flat with
// white colour (and white alpha when the texture's alpha is used), so the texel passes unchanged.
template <bool Modulate, bool Gouraud, BlendMode B>
class PixelGroups {
public:
    PixelGroups(const DrawState& s, const TriSetup& t, int y, int x0, int chunks)
        : m_s(s), m_t(t), m_y(y), m_x0(x0), m_chunks(chunks)
    {
        const Px& f = t.flatColor;
        m_diffuse = _mm_set1_epi32(static_cast<int>(Pack(f) & 0x00FFFFFFu) |
                                   static_cast<int>(static_cast<std::uint32_t>(f.a) << 24));
        m_alphaFromDiffuse = s.stages[0].alphaOp == D3DTOP_DISABLE ? _mm_set1_epi32(static_cast<int>(0xFF000000u))
                                                                   : _mm_setzero_si128();
        m_alphaOr = _mm_set1_epi32(static_cast<int>(t.sampler[0].level[0].alphaOr));
    }

    // Gouraud: the colour planes in int32 lanes; false when the span's values leave a safe int32 range.
    bool PrepareDiffuse()
    {
        if constexpr (Gouraud) {
            constexpr std::int64_t kLimit = std::int64_t{1} << 30;
            for (int c = 0; c < 4; ++c) {
                const Plane& p = m_t.color[c];
                const std::int64_t first = p.At(m_x0, m_y);
                const std::int64_t last = p.At(m_x0 + 4 * m_chunks + 4, m_y);
                if (first < -kLimit || first > kLimit || last < -kLimit || last > kLimit || p.a < -kLimit / 8 ||
                    p.a > kLimit / 8)
                    return false;
                const int a = static_cast<int>(p.a);
                m_planes[c] = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(first)), _mm_setr_epi32(0, a, 2 * a, 3 * a));
                m_steps[c] = _mm_set1_epi32(4 * a);
            }
        }
        return true;
    }

    // Every group of four: fetch(i) gives the texels of group i. Depth is tested and written per pixel;
    // pixels that fail keep their colour.
    template <typename Fetch>
    void Run(Fetch fetch)
    {
        // Locals, not members, in the loop: the vector stores may alias any memory.
        const DrawState& s = m_s;
        const int chunks = m_chunks;
        const std::int64_t dz = m_t.z.a;
        const __m128i alphaOr = m_alphaOr;
        const __m128i alphaFromDiffuse = m_alphaFromDiffuse;
        __m128i diffuse = m_diffuse;
        __m128i planes[4] = {m_planes[0], m_planes[1], m_planes[2], m_planes[3]};
        const __m128i steps[4] = {m_steps[0], m_steps[1], m_steps[2], m_steps[3]};
        std::uint32_t* color = s.target.color + static_cast<std::size_t>(m_y) * s.target.width + m_x0;
        std::uint16_t* depth =
            s.zTest ? s.target.depth + static_cast<std::size_t>(m_y) * s.target.width + m_x0 : nullptr;
        std::int64_t z = s.zTest ? m_t.z.At(m_x0, m_y) : 0;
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
                    z += dz;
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
    }

private:
    const DrawState& m_s;
    const TriSetup& m_t;
    int m_y;
    int m_x0;
    int m_chunks;
    __m128i m_planes[4] = {};
    __m128i m_steps[4] = {};
    __m128i m_diffuse;
    __m128i m_alphaFromDiffuse;
    __m128i m_alphaOr;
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
        const int lastPixel = 4 * chunks - 1;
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

LM_SPAN_INLINE __m128i Words(const std::uint32_t* q)
{
    return _mm_setr_epi32(static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2]), static_cast<int>(q[3]));
}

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
        groups.Run([&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 4 * i)); });
    } else if (x.inside) {
        groups.Run([&](int i) {
            std::uint32_t q[4];
            for (int k = 0; k < 4; ++k) {
                const std::int64_t n = 4 * i + k;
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
            std::uint32_t q[4];
            for (int k = 0; k < 4; ++k) {
                const std::int64_t n = 4 * i + k;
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
    const __m128i alphaOr = _mm_set1_epi32(static_cast<int>(x.alphaOr));
    return [texels = x.texels, tu = x.tu, tv = x.tv, du = x.du, dv = x.dv, alphaOr, address](int i) {
        std::uint32_t q[4][4];
        int wu[4], wv[4];
        for (int k = 0; k < 4; ++k) {
            const std::int64_t n = 4 * i + k;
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
        return BilinearMix(_mm_or_si128(Words(q[0]), alphaOr), _mm_or_si128(Words(q[1]), alphaOr),
                           _mm_or_si128(Words(q[2]), alphaOr), _mm_or_si128(Words(q[3]), alphaOr),
                           _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]), _mm_setr_epi32(wv[0], wv[1], wv[2], wv[3]));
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
    const __m128i alphaOr = _mm_set1_epi32(static_cast<int>(x.alphaOr));
    const __m128i fv16 = _mm_set1_epi16(static_cast<short>((v >> 8) & 255));
    const std::int64_t low = std::min(x.uFirst, x.uLast);
    const std::int64_t columns = std::max(x.uFirst, x.uLast) + 2 - low;
    // Column indices and weights of group i, relative to the column first.
    auto across = [&](int i, std::int64_t first, std::int64_t* iu, int* wu) {
        for (int k = 0; k < 4; ++k) {
            const std::int64_t u = tu + (4 * i + k) * du - kHalf;
            iu[k] = (u >> kFraction) - first;
            wu[k] = static_cast<int>((u >> 8) & 255);
        }
    };
    if (columns > 2 * static_cast<std::int64_t>(count) + 8) {
        groups.Run([&](int i) {
            std::int64_t iu[4];
            int wu[4];
            across(i, 0, iu, wu);
            return BilinearRow(top, bottom, iu, _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]), fv16, alphaOr);
        });
        return;
    }
    thread_local std::vector<std::uint32_t> mixedRow;
    mixedRow.resize(static_cast<std::size_t>(columns));
    const std::uint32_t fv = static_cast<std::uint32_t>((v >> 8) & 255);
    const __m128i zero = _mm_setzero_si128();
    std::int64_t j = 0;
    for (; j + 4 <= columns; j += 4) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + low + j)), alphaOr);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + low + j)), alphaOr);
        const __m128i lo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), fv16);
        const __m128i hi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), fv16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixedRow.data() + j), _mm_packus_epi16(lo, hi));
    }
    for (; j < columns; ++j)
        mixedRow[static_cast<std::size_t>(j)] = Lerp8(top[low + j] | x.alphaOr, bottom[low + j] | x.alphaOr, fv);
    const std::uint32_t* mixed = mixedRow.data();
    groups.Run([&](int i) {
        std::int64_t iu[4];
        int wu[4];
        across(i, low, iu, wu);
        return AcrossMixed(mixed, iu, _mm_setr_epi32(wu[0], wu[1], wu[2], wu[3]));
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

template <bool Bilinear, bool Modulate, bool Gouraud, BlendMode B>
void SpanVector(const DrawState& s, const TriSetup& t, int y, int x0, int x1)
{
    const int count = x1 - x0 + 1;
    const int chunks = count / 4;
    // The scalar routine of the same state, for what is not done in groups of four.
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
    if (x0 + 4 * chunks <= x1)
        scalar(x0 + 4 * chunks);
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

#undef LM_SPAN_INLINE

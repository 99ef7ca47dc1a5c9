#include "compat/d3d8/Sampling.h"

// Vector span routines for the common case: one textured stage (colour and alpha MODULATE of texture
// and diffuse), any depth mode, no perspective, one mip level, blending off or the usual alpha blend.
// Every step is the integer arithmetic of the scalar routines (Lerp8, Div255Small, Channel), done in
// 16-bit lanes where no intermediate exceeds 65535, so the pixels are the general routine's. A span is
// split in whole groups, done here, and a tail shorter than a group, done by the scalar affine routine;
// so is a span whose colour planes leave the int32 range.
//
// One body (SpansVector.inl) is built twice over lane operations of two widths: groups of four pixels
// in SSE2 (the baseline), and with GCC groups of eight in AVX2, which draws choose where the processor
// has it. Each AVX2 operation is its SSE2 counterpart on both 128-bit halves, so both widths give the
// same pixels.

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <vector>

namespace D3D8Soft {

#if defined(__SSE2__)

// The helpers run per group of pixels; a call there costs as much as their work.
#define LM_SPAN_INLINE inline __attribute__((always_inline))

namespace {
namespace sse2 {

using V = __m128i;
constexpr int kLanes = 4;

LM_SPAN_INLINE V Zero() { return _mm_setzero_si128(); }
LM_SPAN_INLINE V Set16(short x) { return _mm_set1_epi16(x); }
LM_SPAN_INLINE V Set32(int x) { return _mm_set1_epi32(x); }
LM_SPAN_INLINE V Add16(V a, V b) { return _mm_add_epi16(a, b); }
LM_SPAN_INLINE V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
LM_SPAN_INLINE V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
LM_SPAN_INLINE V MulhiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
LM_SPAN_INLINE V Add32(V a, V b) { return _mm_add_epi32(a, b); }
template <int N>
LM_SPAN_INLINE V Srli16(V a) { return _mm_srli_epi16(a, N); }
template <int N>
LM_SPAN_INLINE V Srai32(V a) { return _mm_srai_epi32(a, N); }
LM_SPAN_INLINE V Or(V a, V b) { return _mm_or_si128(a, b); }
LM_SPAN_INLINE V And(V a, V b) { return _mm_and_si128(a, b); }
LM_SPAN_INLINE V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
LM_SPAN_INLINE V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
LM_SPAN_INLINE V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
LM_SPAN_INLINE V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
LM_SPAN_INLINE V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
LM_SPAN_INLINE V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
LM_SPAN_INLINE V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
LM_SPAN_INLINE V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
LM_SPAN_INLINE V PacksI32(V a, V b) { return _mm_packs_epi32(a, b); }
LM_SPAN_INLINE V PackusI16(V a, V b) { return _mm_packus_epi16(a, b); }
// The upper 8 bytes of each 128-bit half moved down.
LM_SPAN_INLINE V HighHalfDown(V a) { return _mm_srli_si128(a, 8); }
LM_SPAN_INLINE bool AllZero(V a) { return _mm_movemask_epi8(a) == 0; }
LM_SPAN_INLINE bool AllEqual32(V a, V b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF; }
// Each pixel's alpha word over its four 16-bit channels.
LM_SPAN_INLINE V AlphaOverChannels(V a)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
LM_SPAN_INLINE V LoadU(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
LM_SPAN_INLINE void StoreU(std::uint32_t* p, V a) { _mm_storeu_si128(reinterpret_cast<V*>(p), a); }
LM_SPAN_INLINE V Lanes32(const int* v) { return _mm_setr_epi32(v[0], v[1], v[2], v[3]); }
LM_SPAN_INLINE V Words(const std::uint32_t* q)
{
    return _mm_setr_epi32(static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2]),
                          static_cast<int>(q[3]));
}
// first + k step in lane k.
LM_SPAN_INLINE V Ramp32(int first, int step)
{
    return _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, step, 2 * step, 3 * step));
}
// The two words at base + iu[k] and the two at base + iu[k + 1].
LM_SPAN_INLINE V LoadPairs(const std::uint32_t* base, const std::int64_t* iu, int k)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const V*>(base + iu[k])),
                              _mm_loadl_epi64(reinterpret_cast<const V*>(base + iu[k + 1])));
}

#include "compat/d3d8/SpansVector.inl"

} // namespace sse2
} // namespace

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__)
#define LM_SPANS_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {
namespace avx2 {

using V = __m256i;
constexpr int kLanes = 8;

LM_SPAN_INLINE V Zero() { return _mm256_setzero_si256(); }
LM_SPAN_INLINE V Set16(short x) { return _mm256_set1_epi16(x); }
LM_SPAN_INLINE V Set32(int x) { return _mm256_set1_epi32(x); }
LM_SPAN_INLINE V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
LM_SPAN_INLINE V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
LM_SPAN_INLINE V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
LM_SPAN_INLINE V MulhiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
LM_SPAN_INLINE V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
template <int N>
LM_SPAN_INLINE V Srli16(V a) { return _mm256_srli_epi16(a, N); }
template <int N>
LM_SPAN_INLINE V Srai32(V a) { return _mm256_srai_epi32(a, N); }
LM_SPAN_INLINE V Or(V a, V b) { return _mm256_or_si256(a, b); }
LM_SPAN_INLINE V And(V a, V b) { return _mm256_and_si256(a, b); }
LM_SPAN_INLINE V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
LM_SPAN_INLINE V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
LM_SPAN_INLINE V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
LM_SPAN_INLINE V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
LM_SPAN_INLINE V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
LM_SPAN_INLINE V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
LM_SPAN_INLINE V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
LM_SPAN_INLINE V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
LM_SPAN_INLINE V PacksI32(V a, V b) { return _mm256_packs_epi32(a, b); }
LM_SPAN_INLINE V PackusI16(V a, V b) { return _mm256_packus_epi16(a, b); }
LM_SPAN_INLINE V HighHalfDown(V a) { return _mm256_srli_si256(a, 8); }
LM_SPAN_INLINE bool AllZero(V a) { return _mm256_testz_si256(a, a) != 0; }
LM_SPAN_INLINE bool AllEqual32(V a, V b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
LM_SPAN_INLINE V AlphaOverChannels(V a)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
LM_SPAN_INLINE V LoadU(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
LM_SPAN_INLINE void StoreU(std::uint32_t* p, V a) { _mm256_storeu_si256(reinterpret_cast<V*>(p), a); }
LM_SPAN_INLINE V Lanes32(const int* v) { return _mm256_setr_epi32(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); }
LM_SPAN_INLINE V Words(const std::uint32_t* q) { return Lanes32(reinterpret_cast<const int*>(q)); }
LM_SPAN_INLINE V Ramp32(int first, int step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(first),
                            _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}
// Pixels k and k + 1 in the lower half, k + 4 and k + 5 in the upper one.
LM_SPAN_INLINE V LoadPairs(const std::uint32_t* base, const std::int64_t* iu, int k)
{
    auto pairs = [&](int j) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + iu[j])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + iu[j + 1])));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(k)), pairs(k + 4), 1);
}

#include "compat/d3d8/SpansVector.inl"

} // namespace avx2
} // namespace
#pragma GCC pop_options
#endif

#undef LM_SPAN_INLINE

bool WideSpansAvailable()
{
#if defined(LM_SPANS_AVX2)
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
#else
    return false;
#endif
}

SpanRoutine PickVector(const DrawState& s, const TriSetup& t, BlendMode blend)
{
#if defined(LM_SPANS_AVX2)
    if (s.wideSpans)
        return avx2::Pick(s, t, blend);
#endif
    return sse2::Pick(s, t, blend);
}

#else

bool WideSpansAvailable()
{
    return false;
}

SpanRoutine PickVector(const DrawState&, const TriSetup&, BlendMode)
{
    return nullptr;
}

#endif // __SSE2__

} // namespace D3D8Soft

#include "compat/d3d8/Sampling.h"

// SSE2 span routines: four pixels at a time for the common case: one textured stage (colour and alpha
// MODULATE of texture and diffuse), any depth mode, no perspective, one mip level, blending off or the
// usual alpha blend. Every step is the integer arithmetic of the scalar routines (Lerp8, Div255Small,
// Channel), done in 16-bit lanes where no intermediate exceeds 65535, so the pixels are the general
// routine's. A span is split in whole groups of four, done here, and a tail of up to three pixels,
// done by the scalar affine routine; so is a span whose colour planes leave the int32 range.
//
// The routines are built twice from one body (SpansVector.inl): for the SSE2 baseline, and with GCC
// for AVX2 as well (VEX encoding, wider compiler-vectorised loops), which draws choose where the
// processor has it. Both copies run the same integer arithmetic, so their pixels are identical.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <vector>

namespace D3D8Soft {

#if defined(__SSE2__)

namespace {
namespace sse2 {
#include "compat/d3d8/SpansVector.inl"
} // namespace sse2
} // namespace

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__AVX2__)
#define LM_SPANS_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
namespace avx2 {
#include "compat/d3d8/SpansVector.inl"
} // namespace avx2
} // namespace
#pragma GCC pop_options
#endif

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

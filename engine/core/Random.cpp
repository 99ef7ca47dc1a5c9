#include "engine/core/Random.h"

namespace LumoraEngine {

namespace {

u32 g_state = 1;

} // namespace

void SetRandomSeed(i32 seed) { g_state = static_cast<u32>(seed) + 1u; }

u32 Random()
{
    g_state = g_state * 1664525u + 1013904223u;
    return (g_state >> 16) & 0x7fffu;
}

// The modulo functions draw even for n = 0, so the sequence depends only on the number of draws.
u32 RandomIndex(u32 n)
{
    const u32 raw = Random();
    return n == 0 ? 0 : raw % n;
}

u32 RandomInt(u32 n) { return RandomIndex(n); }

i64 RandomInt64(i64 n)
{
    const i64 raw = static_cast<i64>(Random());
    return n == 0 ? 0 : raw % n;
}

u64 RandomUInt64(u64 n)
{
    const u64 raw = Random();
    return n == 0 ? 0 : raw % n;
}

f32 RandomUnit() { return static_cast<f32>(static_cast<f64>(Random()) / 32767.0); }

f32 RandomSigned() { return 2.0f * RandomUnit() - 1.0f; }

f32 RandomRange(f32 a, f32 b) { return a + RandomUnit() * (b - a); }

i32 RandomIntRange(i32 a, i32 b)
{
    // Width in unsigned arithmetic, so the full signed range neither overflows nor divides by 0.
    const u32 width = static_cast<u32>(b) - static_cast<u32>(a) + 1u;
    return static_cast<i32>(static_cast<u32>(a) + RandomIndex(width));
}

f32 RandomSpread(f32 centre, f32 spread) { return centre + RandomSigned() * spread; }

bool RandomBool() { return RandomIndex(2) == 0; }

} // namespace LumoraEngine

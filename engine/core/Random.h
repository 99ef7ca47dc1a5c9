#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

// The process-wide pseudo-random generator: a linear congruential generator (1664525, 1013904223)
// with a 15-bit output. The state starts at 1; every draw below advances it exactly once.
// Main thread only.

// Restarts the sequence: the state becomes seed + 1.
void SetRandomSeed(i32 seed);
// Next raw value, 0 to 32767.
u32 Random();
// Random() modulo n, 0 to n - 1 (0 for n = 0).
u32 RandomIndex(u32 n);
u32 RandomInt(u32 n);
i64 RandomInt64(i64 n);
u64 RandomUInt64(u64 n);
// Random() / 32767: 0 to 1, both ends included.
f32 RandomUnit();
// -1 to 1.
f32 RandomSigned();
// a to b, both included.
f32 RandomRange(f32 a, f32 b);
// a to b, both included (a <= b).
i32 RandomIntRange(i32 a, i32 b);
// centre - spread to centre + spread.
f32 RandomSpread(f32 centre, f32 spread);
// True when the raw value is even.
bool RandomBool();

} // namespace LumoraEngine

#pragma once

#include "engine/core/Types.h"

namespace LumoraEngine {

class Timer;

// The play clock of a sound: a timer of the timer manager, created at 0 and paused.
// Without a timer manager there is no clock: every operation accepts null.
namespace SoundClock {
Timer* Create();
void Delete(Timer* timer);
void Set(Timer* timer, f32 seconds);
f32 Get(Timer* timer);
void Run(Timer* timer, bool running);
} // namespace SoundClock

} // namespace LumoraEngine

#include "engine/platform/SoundClock.h"

namespace LumoraEngine {

// The timer manager is not part of the build yet: sounds run without a play clock until it is.
namespace SoundClock {

Timer* Create()
{
    return nullptr;
}

void Delete(Timer*) {}

void Set(Timer*, f32) {}

f32 Get(Timer*)
{
    return 0.0f;
}

void Run(Timer*, bool) {}

} // namespace SoundClock

} // namespace LumoraEngine

#include "engine/core/GlobalPointerHolder.h"

namespace LumoraEngine {

std::uint64_t NextSingletonGeneration()
{
    // Main thread only, like the holders.
    static std::uint64_t last = 0;
    return ++last;
}

} // namespace LumoraEngine

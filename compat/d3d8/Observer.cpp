/*
 * Keeps one global observer pointer; each free function here forwards to it when one is installed,
 * and otherwise falls back to defaults or does nothing.
 */
#include "compat/d3d8/Observer.h"

#include <algorithm>

namespace D3D8Soft {

namespace {

Observer* g_observer = nullptr;

} // namespace

// Values beyond the fixed capacities are dropped silently. For example, 30 floats keep 26. A null
// float pointer leaves valueCount at zero.
CallArgs::CallArgs(std::initializer_list<std::uint64_t> list, const float* floats, std::size_t floatCount)
{
    argCount = std::min(list.size(), kMaxArgs);
    std::copy_n(list.begin(), argCount, args.begin());
    if (floats != nullptr) {
        valueCount = std::min(floatCount, kMaxValues);
        std::copy_n(floats, valueCount, values.begin());
    }
}

void InstallObserver(Observer* observer)
{
    g_observer = observer;
}

Observer* CurrentObserver()
{
    return g_observer;
}

const Config& NextConfig()
{
    // A function-local static, so the defaults live for the whole program and can be returned by
    // reference.
    static const Config defaults;
    return g_observer != nullptr ? g_observer->NextConfig() : defaults;
}

void CountObject(ObjectKind kind, int delta)
{
    if (g_observer != nullptr)
        g_observer->Counted(kind, delta);
}

void ForgetObject(const void* object)
{
    if (g_observer != nullptr)
        g_observer->Forget(object);
}

} // namespace D3D8Soft

/*
 * Finds a name among name-sorted records with a lower-bound binary search, reading each record's
 * leading name pointer through an untyped view.
 */
#include "engine/core/BinarySearchByName.h"

#include <cstring>

namespace LumoraEngine {

namespace {

const char* NameOf(const void* record)
{
    // A standard-layout record and its first member share their address.
    return *static_cast<const char* const*>(record);
}

} // namespace

bool BinarySearchByName(const void* const* records, size_t count, const char* name, u32* index)
{
    size_t low = 0;
    size_t n = count;
    // Every record before low sorts below name. For example, seeking b in a, b, c: at half 1, b is
    // not below b, so n becomes 1; at half 0, a is below b, so low becomes 1.
    while (n > 0) {
        const size_t half = n / 2;
        if (std::strcmp(NameOf(records[low + half]), name) < 0) {
            low += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    if (low < count && std::strcmp(NameOf(records[low]), name) == 0) {
        if (index != nullptr) {
            *index = static_cast<u32>(low);
        }
        return true;
    }
    return false;
}

} // namespace LumoraEngine

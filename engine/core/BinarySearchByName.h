#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

// Lower-bound binary search, by byte-wise strcmp order, of a name among records whose first member
// is a pointer to a zero-terminated 8-bit name. The records must be sorted in that order. True when
// a record carries the name; the index of the first such record then goes to *index (untouched on
// a miss). Null records and null names are not allowed.
bool BinarySearchByName(const void* const* records, size_t count, const char* name, u32* index = nullptr);

template <class Record>
bool BinarySearchByName(const std::vector<Record*>& records, const char* name, u32* index = nullptr)
{
    static_assert(std::is_standard_layout_v<Record>, "the name pointer must be the record's first member");
    return BinarySearchByName(reinterpret_cast<const void* const*>(records.data()), records.size(), name, index);
}

} // namespace LumoraEngine

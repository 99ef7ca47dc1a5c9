/*
 * Keeps 2- or 4-byte indices in a byte array, the width fixed at construction by the count. Lock
 * hands out a pointer into that array and marks the cached vertex range stale, as does
 * SetIndexCount. SetIndices and the copy constructor both write through Lock and Unlock.
 * GetMinIndex and GetVertexSpan rescan the indices in use only when the cache is stale.
 */
#include "engine/render/IndexBuffer.h"

#include <algorithm>
#include <cstring>

namespace LumoraEngine {

// Above 65535 indices the width is 4 bytes, e.g. 70000 gives 280000 bytes; 65535 gives 131070
// bytes at 2 each. The trailing () zero-fills the array.
IndexBuffer::IndexBuffer(i32 dynamic, u32 count)
    : m_dynamic(dynamic), m_32bit(count > 0xFFFFu ? 1 : 0), m_indexSize(count > 0xFFFFu ? 4u : 2u), m_capacity(count),
      m_count(count), m_data(new u8[static_cast<std::size_t>(count) * m_indexSize]())
{
}

IndexBuffer::IndexBuffer(i32 dynamic, IndexBuffer& source)
    : m_dynamic(dynamic), m_32bit(source.m_32bit), m_indexSize(source.m_indexSize), m_capacity(source.m_capacity),
      m_count(source.m_count), m_data(new u8[static_cast<std::size_t>(source.m_capacity) * source.m_indexSize]),
      m_startIndex(source.m_startIndex), m_rangeStale(source.m_rangeStale), m_minIndex(source.m_minIndex),
      m_vertexSpan(source.m_vertexSpan)
{
    // Locking here marks the range stale after the copied flag, so the copy rescans on its first
    // range query.
    u8* to = Lock(0, m_capacity);
    std::memcpy(to, source.m_data.get(), static_cast<std::size_t>(m_capacity) * m_indexSize);
    Unlock();
}

IndexBuffer::~IndexBuffer() = default;

u8* IndexBuffer::Lock(u32 first, u32 count)
{
    m_locked = true;
    m_lockedFirst = first;
    m_lockedCount = count;
    // Every lock, even one only read from, forces the next range query to rescan.
    m_rangeStale = true;
    return m_data.get() + static_cast<std::size_t>(first) * m_indexSize;
}

void IndexBuffer::Unlock()
{
    m_locked = false;
}

void IndexBuffer::Use() {}

void IndexBuffer::SetIndices(u32 first, u32 count, const u32* values)
{
    // Never past the array, whatever the caller asks.
    if (first >= m_capacity) {
        return;
    }
    // Capacity 10, first 8, count 5 writes just 2 values.
    count = std::min(count, m_capacity - first);
    u8* data = Lock(first, count);
    if (m_32bit) {
        std::memcpy(data, values, static_cast<std::size_t>(count) * 4);
    } else {
        for (u32 i = 0; i < count; ++i) {
            // A 16-bit buffer wraps large values, e.g. 70000 is stored as 4464.
            const u16 low = static_cast<u16>(values[i] & 0xFFFFu);
            std::memcpy(data + static_cast<std::size_t>(i) * 2, &low, 2);
        }
    }
    Unlock();
}

void IndexBuffer::SetIndexCount(u32 count)
{
    m_count = count;
    m_rangeStale = true;
}

u32 IndexBuffer::GetIndex(u32 i) const
{
    if (m_32bit) {
        u32 v = 0;
        std::memcpy(&v, m_data.get() + static_cast<std::size_t>(i) * 4, 4);
        return v;
    }
    u16 v = 0;
    std::memcpy(&v, m_data.get() + static_cast<std::size_t>(i) * 2, 2);
    return v;
}

void IndexBuffer::RecomputeRange()
{
    // An empty buffer gives minimum 0 and span 0.
    m_rangeStale = false;
    // The count in use never reaches past the array.
    const u32 n = std::min(m_count, m_capacity);
    if (n == 0) {
        m_minIndex = 0;
        m_vertexSpan = 0;
        return;
    }
    u32 lo = 0xFFFFFFFFu;
    u32 hi = 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 v = GetIndex(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    m_minIndex = lo;
    // Indices 5, 9, 7 give minimum 5 and span 9 - 5 + 1 = 5.
    m_vertexSpan = hi - lo + 1;
}

u32 IndexBuffer::GetMinIndex()
{
    if (m_rangeStale) {
        RecomputeRange();
    }
    return m_minIndex;
}

u32 IndexBuffer::GetVertexSpan()
{
    if (m_rangeStale) {
        RecomputeRange();
    }
    return m_vertexSpan;
}

} // namespace LumoraEngine

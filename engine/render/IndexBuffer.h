#pragma once

#include <memory>

#include "engine/core/Types.h"

namespace LumoraEngine {

// 16- or 32-bit indices in system memory, with the vertex range they use (recomputed only after the
// indices changed) and the first index a draw starts from.
class IndexBuffer {
public:
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;
    virtual ~IndexBuffer();

    // Marks the range locked and the vertex range stale; returns the bytes of index first.
    virtual u8* Lock(u32 first, u32 count);
    virtual void Unlock();
    virtual void Use();

    // 16-bit buffers keep the low 16 bits of each value.
    void SetIndices(u32 first, u32 count, const u32* values);
    void SetIndexCount(u32 count);
    void SetStartIndex(u32 start) { m_startIndex = start; }
    u32 GetStartIndex() const { return m_startIndex; }
    u32 GetMinIndex();
    u32 GetVertexSpan();
    // Index value i of the array (from index 0, whatever the start index).
    u32 GetIndex(u32 i) const;

    // The indices from the start index on.
    u8* GetIndexData() { return m_data.get() + static_cast<std::size_t>(m_startIndex) * m_indexSize; }
    const u8* GetIndexData() const { return m_data.get() + static_cast<std::size_t>(m_startIndex) * m_indexSize; }
    i32 IsDynamic() const { return m_dynamic; }
    i32 Is32Bit() const { return m_32bit; }
    u32 GetIndexSize() const { return m_indexSize; }
    u32 GetCapacity() const { return m_capacity; }
    u32 GetIndexCount() const { return m_count; }
    bool IsLocked() const { return m_locked; }

protected:
    // 32-bit indices when count is above 65535. The data starts zeroed.
    IndexBuffer(i32 dynamic, u32 count);
    // Every field of the source (dynamic from the argument), data copied.
    IndexBuffer(i32 dynamic, IndexBuffer& source);

    void RecomputeRange();

    i32 m_dynamic = 0;
    i32 m_32bit = 0;
    u32 m_indexSize = 2;
    u32 m_capacity = 0;
    u32 m_count = 0;
    std::unique_ptr<u8[]> m_data;
    u32 m_startIndex = 0;
    bool m_locked = false;
    u32 m_lockedFirst = 0;
    u32 m_lockedCount = 0;
    bool m_rangeStale = true;
    u32 m_minIndex = 0;
    u32 m_vertexSpan = 0;
};

} // namespace LumoraEngine

#pragma once

#include <memory>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

// Strides of the two layouts (PlainVertex and ColouredVertex).
constexpr u16 kVertexStride = 32;
constexpr u16 kColoredVertexStride = 36;

// Vertices in system memory, handed to the device at every draw. Lock and Unlock only mark a range.
class VertexBuffer {
public:
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer();

    virtual void Unlock();
    // Sets the device's vertex format.
    virtual void Use() = 0;
    virtual Color UnpackColor(u32 packed) const = 0;
    virtual u32 PackColor(const Color& color) const = 0;
    // The packed colour with its alpha byte replaced.
    virtual u32 SetPackedAlpha(u32 packed, f32 alpha) const = 0;
    // Marks the range locked and returns the bytes of vertex first.
    virtual u8* Lock(u32 first, u32 count);

    template <class T>
    T* LockVertices(u32 first, u32 count)
    {
        return reinterpret_cast<T*>(Lock(first, count));
    }

    // Coloured buffers only: every vertex colour, every vertex alpha.
    void SetColor(const Color& color);
    void SetAlpha(f32 alpha);
    // White and 1 for a plain buffer.
    Color GetVertexColor(u32 index) const;
    f32 GetVertexAlpha(u32 index) const;

    i32 IsDynamic() const { return m_dynamic; }
    i32 IsColored() const { return m_colored; }
    u16 GetStride() const { return m_stride; }
    u32 GetVertexCount() const { return m_vertexCount; }
    u8* GetVertexData() { return m_data.get(); }
    const u8* GetVertexData() const { return m_data.get(); }
    bool IsLocked() const { return m_locked; }
    u32 GetLockedFirst() const { return m_lockedFirst; }
    u32 GetLockedCount() const { return m_lockedCount; }

protected:
    // The data starts zeroed.
    VertexBuffer(i32 dynamic, i32 coloured, u32 count);

    u32 ColorWordAt(u32 index) const;

    i32 m_dynamic = 0;
    i32 m_colored = 0;
    u16 m_stride = kVertexStride;
    u32 m_vertexCount = 0;
    std::unique_ptr<u8[]> m_data;
    bool m_locked = false;
    u32 m_lockedFirst = 0;
    u32 m_lockedCount = 0;
};

} // namespace LumoraEngine

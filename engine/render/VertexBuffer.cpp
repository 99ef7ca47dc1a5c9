/*
 * Stores vertices as a zeroed byte array of fixed-size records, 32 bytes each for plain buffers or
 * 36 for coloured ones. It reads and writes the packed colour word of each coloured record;
 * subclasses supply the packing and unpacking. SetColor and SetAlpha wrap their writes in Lock and
 * Unlock, which only record the range.
 */
#include "engine/render/VertexBuffer.h"

#include <cstring>

namespace LumoraEngine {

namespace {
// Position and normal come before the colour in ColouredVertex: 12 + 12 bytes.
constexpr std::size_t kColorOffset = 24;
}

// The trailing () zeroes the array. Its size is multiplied in size_t, so 1000 coloured vertices
// take 36000 bytes.
VertexBuffer::VertexBuffer(i32 dynamic, i32 coloured, u32 count)
    : m_dynamic(dynamic), m_colored(coloured), m_stride(coloured ? kColoredVertexStride : kVertexStride),
      m_vertexCount(count), m_data(new u8[static_cast<std::size_t>(m_stride) * count]())
{
}

VertexBuffer::~VertexBuffer() = default;

u8* VertexBuffer::Lock(u32 first, u32 count)
{
    m_locked = true;
    m_lockedFirst = first;
    m_lockedCount = count;
    // Record first starts at first * stride, so vertex 3 of a coloured buffer is at byte 108.
    return m_data.get() + static_cast<std::size_t>(first) * m_stride;
}

void VertexBuffer::Unlock()
{
    m_locked = false;
}

u32 VertexBuffer::ColorWordAt(u32 index) const
{
    u32 word = 0;
    // The word is copied bytewise, so it needs no particular alignment.
    std::memcpy(&word, m_data.get() + static_cast<std::size_t>(index) * m_stride + kColorOffset, sizeof word);
    return word;
}

void VertexBuffer::SetColor(const Color& color)
{
    if (!m_colored) {
        return;
    }
    const u32 packed = PackColor(color);
    u8* data = Lock(0, m_vertexCount);
    for (u32 i = 0; i < m_vertexCount; ++i) {
        std::memcpy(data + static_cast<std::size_t>(i) * m_stride + kColorOffset, &packed, sizeof packed);
    }
    Unlock();
}

void VertexBuffer::SetAlpha(f32 alpha)
{
    if (!m_colored) {
        return;
    }
    u8* data = Lock(0, m_vertexCount);
    for (u32 i = 0; i < m_vertexCount; ++i) {
        u8* at = data + static_cast<std::size_t>(i) * m_stride + kColorOffset;
        u32 word = 0;
        std::memcpy(&word, at, sizeof word);
        // Each vertex is read, changed and written back, so it keeps its own colour under the new
        // alpha.
        word = SetPackedAlpha(word, alpha);
        std::memcpy(at, &word, sizeof word);
    }
    Unlock();
}

Color VertexBuffer::GetVertexColor(u32 index) const
{
    if (!m_colored) {
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return UnpackColor(ColorWordAt(index));
}

f32 VertexBuffer::GetVertexAlpha(u32 index) const
{
    if (!m_colored) {
        return 1.0f;
    }
    return UnpackColor(ColorWordAt(index)).a;
}

} // namespace LumoraEngine

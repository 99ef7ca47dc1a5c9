/*
 * Keeps a fixed-size pool of billboard sprites with a stack of free slot indices, and turns the
 * live ones into camera-facing quads. BuildQuads collects the live sprites into the draw list and
 * optionally sorts it by a depth key. It then writes one quad per entry, with corners spread along
 * the camera's right and up vectors, turned by the sprite's angle about the view axis and tinted
 * by the group colour.
 */
#include "engine/render/SpriteGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/MessageManager.h"

namespace LumoraEngine {

namespace {

u32 BoundCapacity(u32 capacity)
{
    // Example: a capacity of 0 becomes 1; one above MaxCapacity is cut to it, with a warning when
    // a log exists.
    if (capacity > SpriteGroup::MaxCapacity) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->LogWarning(L"Sprite group of " + std::to_wstring(capacity) + L" slots cut to " +
                            std::to_wstring(SpriteGroup::MaxCapacity));
        }
        return SpriteGroup::MaxCapacity;
    }
    return capacity == 0 ? 1 : capacity;
}

} // namespace

Matrix4* MatrixRotationAxis(Matrix4* out, const Vector3& axis, f32 angle)
{
    // The axis is normalised here, so any length works. Only the 3x3 block is filled with the
    // axis-angle rotation and the rest stays identity, so no translation is added.
    const Vector3 a = axis.Normalized();
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    const f32 t = 1.0f - c;
    Matrix4& m = *out;
    m.SetIdentity();
    m(0, 0) = c + t * a.x * a.x;
    m(0, 1) = t * a.x * a.y - s * a.z;
    m(0, 2) = t * a.x * a.z + s * a.y;
    m(1, 0) = t * a.x * a.y + s * a.z;
    m(1, 1) = c + t * a.y * a.y;
    m(1, 2) = t * a.y * a.z - s * a.x;
    m(2, 0) = t * a.x * a.z - s * a.y;
    m(2, 1) = t * a.y * a.z + s * a.x;
    m(2, 2) = c + t * a.z * a.z;
    return out;
}

SpriteGroup::SpriteGroup(u32 capacity, const ShaderDescriptor* descriptor, Camera* camera, bool deferTextures)
    : m_capacity(BoundCapacity(capacity)), m_camera(camera)
{
    CreateModel(descriptor, deferTextures);
    m_sprites.resize(m_capacity);
    m_drawList.resize(m_capacity, nullptr);
    m_quads.resize(m_capacity);
    // 0 first, so the highest slot is on top and taken first.
    m_freeSlots.reserve(m_capacity);
    // Example: capacity 3 pushes 0, 1 and 2, so AddSprite hands out 2, then 1, then 0.
    for (u32 i = 0; i < m_capacity; ++i) {
        m_freeSlots.push_back(static_cast<i32>(i));
    }
}

// The draw list is not copied because its pointers point into the other group's sprites; the
// sprites and free stack are copied, so slot indices stay the same.
SpriteGroup::SpriteGroup(const SpriteGroup& other)
    : m_freeSlots(other.m_freeSlots), m_capacity(other.m_capacity), m_sprites(other.m_sprites),
      m_drawList(other.m_capacity, nullptr), m_quads(other.m_capacity), m_camera(other.m_camera),
      m_depthSort(other.m_depthSort), m_color(other.m_color), m_visible(other.m_visible)
{
    CloneModel(other);
}

SpriteGroup::~SpriteGroup() { DestroyModel(); }

i32 SpriteGroup::AddSprite(const Vector3& position, f32 size, const Color& color)
{
    if (m_freeSlots.empty()) {
        return NoSprite;
    }
    const i32 index = m_freeSlots.back();
    m_freeSlots.pop_back();
    Sprite& sprite = m_sprites[static_cast<u32>(index)];
    sprite.free = false;
    sprite.position = position;
    sprite.size = size;
    sprite.color = color;
    sprite.angle = 0.0f;
    return index;
}

void SpriteGroup::RemoveSprite(i32 index)
{
    // Ignoring an already free slot keeps it from being pushed twice, which would hand the same
    // slot to two callers.
    if (index < 0 || static_cast<u32>(index) >= m_capacity || m_sprites[static_cast<u32>(index)].free) {
        return;
    }
    m_sprites[static_cast<u32>(index)].free = true;
    m_freeSlots.push_back(index);
}

Sprite* SpriteGroup::GetSprite(i32 index)
{
    if (index < 0 || static_cast<u32>(index) >= m_capacity) {
        return nullptr;
    }
    return &m_sprites[static_cast<u32>(index)];
}

const Sprite* SpriteGroup::GetSprite(i32 index) const
{
    return const_cast<SpriteGroup*>(this)->GetSprite(index);
}

void SpriteGroup::Clear()
{
    for (u32 i = 0; i < m_capacity; ++i) {
        if (!m_sprites[i].free) {
            m_sprites[i].free = true;
            m_freeSlots.push_back(static_cast<i32>(i));
        }
    }
    // No quad of the cleared sprites is drawn again, even before the next rebuild.
    m_drawnCount = 0;
    WriteQuads(0);
}

i32 SpriteGroup::GetDrawnSlot(u32 drawPosition) const
{
    if (drawPosition >= m_drawnCount) {
        return NoSprite;
    }
    return static_cast<i32>(m_drawList[drawPosition] - m_sprites.data());
}

u32 SpriteGroup::BuildQuads(const Vector3& eye, const Vector3& right, const Vector3& up, const Vector3& view)
{
    u32 n = 0;
    for (Sprite& sprite : m_sprites) {
        if (sprite.free) {
            continue;
        }
        if (m_depthSort) {
            // Example: view (0,0,1), eye at the origin and sprites at z -5 and -2 give keys 5 and
            // 2, drawn in that order.
            const f32 key = DotProduct(view, eye - sprite.position);
            // A NaN key would break the ordering the sort relies on.
            sprite.depthKey = std::isnan(key) ? -FLT_MAX : key;
        }
        m_drawList[n++] = &sprite;
    }
    m_drawnCount = n;
    if (m_depthSort) {
        std::sort(m_drawList.begin(), m_drawList.begin() + n,
                  [](const Sprite* a, const Sprite* b) { return a->depthKey > b->depthKey; });
    }

    for (u32 i = 0; i < n; ++i) {
        const Sprite& sprite = *m_drawList[i];
        const Vector3& p = sprite.position;
        const f32 h = sprite.size;
        SpriteQuad& quad = m_quads[i];
        // Corners sit size times right and up from the centre: position (0,0,0), right (1,0,0), up
        // (0,1,0) and size 2 give corner 0 at (-2,-2,0) and corner 3 at (2,2,0).
        quad.corners[0] = p + (-right - up) * h;
        quad.corners[1] = p + (-right + up) * h;
        quad.corners[2] = p + (right - up) * h;
        quad.corners[3] = p + (right + up) * h;
        // Angles within kEpsilon of zero skip the rotation; other angles turn every corner about
        // the sprite centre around the view axis.
        if (std::fabs(sprite.angle) > kEpsilon) {
            Matrix4 rotation;
            MatrixRotationAxis(&rotation, view, sprite.angle);
            for (Vector3& corner : quad.corners) {
                corner = p + rotation.TransformPoint(corner - p);
            }
        }
        // Each channel is multiplied by the group colour's, so alpha 0.5 under a group alpha of
        // 0.5 gives 0.25.
        quad.color = Color(sprite.color.r * m_color.r, sprite.color.g * m_color.g, sprite.color.b * m_color.b,
                           sprite.color.a * m_color.a);
    }
    return n;
}

} // namespace LumoraEngine

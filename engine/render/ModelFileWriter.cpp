/*
 * Builds a model file in memory from a ModelFileContents, field by field in the order the engine's
 * reader parses it, each flag choosing which sections appear. The Bytes helper appends each
 * value's bytes as they lie in memory. A zero size is written first and patched with the real
 * length at the end. QuadModelContents and BoxModelContents fill a contents record for a flat quad
 * or a box, to be passed to BuildModelFile.
 */
#include "engine/render/ModelFileWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Model.h"

namespace LumoraEngine {

namespace {

// Every value goes into one growing vector, appended as raw bytes with no conversion.
class Bytes {
public:
    void U8(u8 value) { out.push_back(value); }
    void U16(u16 value) { Raw(&value, 2); }
    void U32(u32 value) { Raw(&value, 4); }
    void F32(f32 value) { Raw(&value, 4); }
    void Vec3(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const u8*>(data);
        out.insert(out.end(), p, p + size);
    }
    // The length byte counts the text plus a terminating zero, and the text is cut to 254
    // characters so the count fits a byte; "arm" gives 4, then a, r, m, 0.
    void ShortString(const std::string& text)
    {
        const size_t length = std::min<size_t>(text.size(), 254);
        U8(static_cast<u8>(length + 1));
        Raw(text.data(), length);
        U8(0);
    }

    std::vector<u8> out;
};

} // namespace

std::vector<u8> BuildModelFile(const ModelFileContents& c)
{
    Bytes b;
    // Placeholder for the size, overwritten once the whole buffer is built.
    b.U32(0);
    b.Raw("LMMLF", 5);
    b.U32(static_cast<u32>(c.version));
    b.U32(c.flags);
    if ((c.flags & (ModelFlags::Morph | ModelFlags::Skeletal)) != 0) {
        b.U32(c.frameCount);
        b.F32(c.speed);
    }
    if ((c.flags & ModelFlags::PreScale) != 0) {
        b.F32(c.preScale.x);
        b.F32(c.preScale.y);
    }
    if ((c.flags & ModelFlags::Skeletal) != 0) {
        // The bone count is cut to 16 bits, as the format stores it.
        b.U16(static_cast<u16>(c.bones.size()));
        for (const ModelFileBone& bone : c.bones) {
            b.U8(bone.excluded ? 1 : 0);
            b.ShortString(bone.name);
            // The pivot appears only in versions after 201, the same rule the reader applies.
            if (c.version > 201) {
                b.Vec3(bone.pivot);
            }
            b.Vec3(bone.boxMin);
            b.Vec3(bone.boxMax);
            b.U16(bone.link);
            b.U16(bone.lastDescendant);
        }
        // Keys are written exactly as given; the reader reads bones × frames × key floats, so the
        // vector must hold that many.
        for (f32 key : c.boneKeys) {
            b.F32(key);
        }
    }
    const u32 indexCount = static_cast<u32>(c.indices.size());
    b.U32(indexCount);
    b.U32(c.vertexCount);
    for (u32 index : c.indices) {
        // One width for the whole array, chosen by the count: 65535 indices give 2 bytes each,
        // 65536 give 4, whatever the values are.
        if (indexCount > 0xFFFFu) {
            b.U32(index);
        } else {
            b.U16(static_cast<u16>(index));
        }
    }
    // The same precedence as the reader, so a contents record with several layout flags is written
    // in the static layout first.
    if ((c.flags & ModelFlags::Static) != 0) {
        for (const ModelFileVertex& v : c.vertices) {
            b.F32(v.u);
            b.F32(v.v);
            b.Vec3(v.normal);
            b.Vec3(v.position);
        }
    } else if ((c.flags & ModelFlags::Morph) != 0) {
        for (f32 value : c.morph) {
            b.F32(value);
        }
    } else if ((c.flags & ModelFlags::Skeletal) != 0) {
        for (const ModelFileVertex& v : c.vertices) {
            b.F32(v.u);
            b.F32(v.v);
            b.U16(static_cast<u16>(v.influences.size()));
            for (const ModelFileInfluence& influence : v.influences) {
                b.U16(influence.bone);
                b.F32(influence.weight);
                b.Vec3(influence.bindNormal);
                b.Vec3(influence.bindPosition);
            }
        }
    }
    // The boxes are written as given: one min and max pair, or one pair per frame with Morph.
    for (const Vector3& corner : c.boxes) {
        b.Vec3(corner);
    }
    const u32 size = static_cast<u32>(b.out.size());
    // The length is copied into the first four bytes, matching the reader's check against the file
    // size.
    std::memcpy(b.out.data(), &size, 4);
    return b.out;
}

ModelFileContents QuadModelContents(u32 flags, const Vector2& min, const Vector2& max, f32 z)
{
    ModelFileContents c;
    // Static and TriangleList are always added, so the caller's flags cannot choose another layout
    // or a strip.
    c.flags = flags | ModelFlags::Static | ModelFlags::TriangleList;
    c.vertexCount = 4;
    // Going min, (max.x, min.y), max, (min.x, max.y) walks the corners counter-clockwise, and the
    // indices 0, 1, 2 and 0, 2, 3 keep that turn.
    const Vector2 corners[4] = {min, Vector2(max.x, min.y), max, Vector2(min.x, max.y)};
    const Vector2 uv[4] = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    for (u32 i = 0; i < 4; ++i) {
        ModelFileVertex v;
        v.u = uv[i].x;
        v.v = uv[i].y;
        v.normal = Vector3(0, 0, 1);
        v.position = Vector3(corners[i].x, corners[i].y, z);
        c.vertices.push_back(v);
    }
    c.indices = {0, 1, 2, 0, 2, 3};
    c.boxes = {Vector3(min.x, min.y, z), Vector3(max.x, max.y, z)};
    return c;
}

ModelFileContents BoxModelContents(u32 flags, const Vector3& a, const Vector3& b)
{
    ModelFileContents c;
    c.flags = flags | ModelFlags::Static | ModelFlags::TriangleList;
    // Each face has four vertices of its own, so every face carries its own normal instead of
    // sharing corners.
    c.vertexCount = 24;
    const Vector3 normals[6] = {Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(0, -1, 0),
                                Vector3(1, 0, 0),  Vector3(0, 1, 0), Vector3(-1, 0, 0)};
    const Vector3 faces[6][4] = {
        {Vector3(a.x, a.y, a.z), Vector3(a.x, b.y, a.z), Vector3(b.x, b.y, a.z), Vector3(b.x, a.y, a.z)},
        {Vector3(a.x, a.y, b.z), Vector3(b.x, a.y, b.z), Vector3(b.x, b.y, b.z), Vector3(a.x, b.y, b.z)},
        {Vector3(a.x, a.y, a.z), Vector3(b.x, a.y, a.z), Vector3(b.x, a.y, b.z), Vector3(a.x, a.y, b.z)},
        {Vector3(b.x, a.y, a.z), Vector3(b.x, b.y, a.z), Vector3(b.x, b.y, b.z), Vector3(b.x, a.y, b.z)},
        {Vector3(b.x, b.y, a.z), Vector3(a.x, b.y, a.z), Vector3(a.x, b.y, b.z), Vector3(b.x, b.y, b.z)},
        {Vector3(a.x, b.y, a.z), Vector3(a.x, a.y, a.z), Vector3(a.x, a.y, b.z), Vector3(a.x, b.y, b.z)},
    };
    const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 f = 0; f < 6; ++f) {
        for (u32 k = 0; k < 4; ++k) {
            ModelFileVertex v;
            v.u = uv[k][0];
            v.v = uv[k][1];
            v.normal = normals[f];
            v.position = faces[f][k];
            c.vertices.push_back(v);
        }
        const u32 first = 4 * f;
        // Each face is two triangles over its four vertices; the third face starts at 8 and gives
        // 8, 9, 10 and 10, 11, 8.
        c.indices.insert(c.indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    // The box is sorted axis by axis, so the two corners may be given in any order.
    c.boxes = {Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
               Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
    return c;
}

} // namespace LumoraEngine

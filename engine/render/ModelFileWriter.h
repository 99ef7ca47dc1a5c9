#pragma once

// A writer of "LMMLF" model files from plain data, for the fixture and demo-data tools and the
// tests. The engine itself writes models with Model::Save.

#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

struct ModelFileBone {
    bool excluded = false;
    std::string name;
    Vector3 pivot; // not written for version 201
    Vector3 boxMin;
    Vector3 boxMax;
    u16 link = 0;
    u16 lastDescendant = 0;
};

struct ModelFileInfluence {
    u16 bone = 0;
    f32 weight = 0.0f;
    Vector3 bindNormal;
    Vector3 bindPosition;
};

// One vertex of the static layout (u, v, normal, position) or of the skinned layout (u, v and the
// influences).
struct ModelFileVertex {
    f32 u = 0.0f;
    f32 v = 0.0f;
    Vector3 normal;
    Vector3 position;
    std::vector<ModelFileInfluence> influences;
};

// The fields of one model file. The flags choose which fields are written, as the format says:
// frame count and speed with Morph or Skeletal, the pre-scale with PreScale, bones and keys with
// Skeletal, the vertex layout by the first of Static, Morph, Skeletal, frame boxes with Morph.
struct ModelFileContents {
    i32 version = 203;
    u32 flags = 0;
    u32 frameCount = 1;
    f32 speed = 0.0f;
    Vector2 preScale{1.0f, 1.0f};
    std::vector<ModelFileBone> bones;
    std::vector<f32> boneKeys; // bones x frames x 10: position, rotation x, y, z, w, scale, frame by frame
    u32 vertexCount = 0;       // written as given
    std::vector<u32> indices;  // 2 bytes each below 65536 indices, else 4
    std::vector<ModelFileVertex> vertices; // static and skinned layouts
    std::vector<f32> morph;                // frames x vertices x (u, v, normal, position)
    std::vector<Vector3> boxes;            // min, max pairs: one per frame with Morph, else one
};

// The bytes of the file; the size field holds the real length.
std::vector<u8> BuildModelFile(const ModelFileContents& contents);

// A static triangle-list quad in the x-y plane at z, two counter-clockwise triangles, texture
// coordinates (0, 0) at min to (1, 1) at max, normals +z.
ModelFileContents QuadModelContents(u32 flags, const Vector2& min, const Vector2& max, f32 z);
// A static triangle-list box between two corners, 24 vertices with face normals.
ModelFileContents BoxModelContents(u32 flags, const Vector3& min, const Vector3& max);

} // namespace LumoraEngine

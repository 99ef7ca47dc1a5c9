#pragma once

#include <string>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"

namespace LumoraEngine {

// Floats per bone and key frame: position (3), rotation x, y, z, w (4), scale (3).
constexpr u32 kBoneKeyFloats = 10;
// Influences a skinned vertex can hold.
constexpr u32 kMaxSkinInfluences = 4;

struct Bone {
    bool excluded = false; // box does not count towards the skeleton's box
    std::string name;
    BoundingBox box; // local box; posing sets its transform to the skinning matrix
    u16 link = 0; // stored with the bone, not interpreted
    u16 lastDescendant = 0; // the subtree is this bone and every bone up to this index
    Vector3 pivot;
    Quaternion rotation;
    Quaternion poseRotation;
    Vector3 position;
    Vector3 poseOffset;
    Vector3 scale;
    Matrix4 pivotMatrix;
    Matrix4 translationMatrix;
    Matrix4 rotationMatrix;
    Matrix4 scaleMatrix;
    Matrix4 normalMatrix; // rotation * scale * pivot
    Matrix4 skinningMatrix; // translation * rotation * scale * pivot
};

// One bone's pull on a skinned vertex.
struct SkinInfluence {
    u16 bone = 0;
    f32 weight = 0.0f;
    Vector3 bindPosition;
    Vector3 bindNormal;
};

// Per-vertex skinning data of a skeletal model.
struct SkinRecord {
    u16 influenceCount = 0;
    SkinInfluence influences[kMaxSkinInfluences];
};

class Skeleton {
public:
    explicit Skeleton(u16 boneCount);
    Skeleton(const Skeleton& other);
    Skeleton& operator=(const Skeleton&) = delete;
    virtual ~Skeleton();

    u16 GetBoneCount() const { return m_boneCount; }
    // No range check: callers stay below the bone count.
    Bone& GetBone(u32 index) { return m_bones[index]; }
    const Bone& GetBone(u32 index) const { return m_bones[index]; }

    // First bone whose name matches ignoring case, or -1.
    i32 FindBoneIndex(const std::string& name) const;
    Bone* FindBone(const std::string& name);

    // Poses every bone between key frames A and B of the key table (bone count x frame count
    // records of 10 floats, frame by frame) and recomputes the box. Frames beyond the table are
    // clamped to its last whole frame; a table without one leaves the key values as they are.
    void Interpolate(const std::vector<f32>& keys, i32 frameA, i32 frameB, f32 t);

    const BoundingBox& GetBox() const { return m_box; }

    // Rotates the bone's subtree about the bone's current position; effective at the next posing.
    void RotateBone(const std::string& name, const Quaternion& q);
    void RotateBone(u32 index, const Quaternion& q);
    // Adds v to the pose offset of the bone and its subtree.
    void OffsetBone(const std::string& name, const Vector3& v);
    void OffsetBone(u32 index, const Vector3& v);
    void ResetPose();

    // Writes the skinned position (bytes 0-11) and the unit normal (bytes 12-23) of every vertex
    // record from its skin record. Normals take only the rotation and scale of the normal matrix,
    // never the pivot translation. Influences naming no bone are skipped.
    void SkinVertices(const SkinRecord* records, u32 vertexCount, void* vertexData, u32 stride) const;

private:
    // The last bone of the subtree of index, kept within [index, bone count - 1].
    u32 SubtreeEnd(u32 index) const;

    u16 m_boneCount;
    Bone* m_bones;
    BoundingBox m_box;
};

} // namespace LumoraEngine

/*
 * Poses a skeleton whose bones sit in one array, with each bone's subtree being the contiguous run
 * of indices up to its lastDescendant. Interpolate blends two key frames per bone and combines
 * them with the pose edits made by RotateBone and OffsetBone into each bone's matrices. It then
 * rebuilds the skeleton box from the bone boxes. SkinVertices reads those matrices, so pose edits
 * reach skinned vertices only after the next Interpolate.
 */
#include "engine/render/Skeleton.h"

#include <algorithm>
#include <cstring>

#include "engine/core/TextTools.h"

namespace LumoraEngine {

namespace {

Vector3 ReadVector3(const f32* p)
{
    return Vector3(p[0], p[1], p[2]);
}

// Rows 0 to 2 of the upper-left 3x3 block times v: the matrix without its translation.
Vector3 TransformDirection(const Matrix4& m, const Vector3& v)
{
    return Vector3(m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z,
                   m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
                   m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z);
}

} // namespace

Skeleton::Skeleton(u16 boneCount) : m_boneCount(boneCount), m_bones(new Bone[boneCount])
{
    // Until the first Interpolate, the box is a unit cube around the origin.
    m_box.Set(Vector3(-0.5f), Vector3(0.5f));
}

Skeleton::Skeleton(const Skeleton& other)
    : m_boneCount(other.m_boneCount), m_bones(new Bone[other.m_boneCount]), m_box(other.m_box)
{
    std::copy(other.m_bones, other.m_bones + m_boneCount, m_bones);
}

Skeleton::~Skeleton()
{
    delete[] m_bones;
}

i32 Skeleton::FindBoneIndex(const std::string& name) const
{
    // Both names are lowercased on each call and the first match wins, so among names equal
    // ignoring case the lowest index is found.
    const std::string wanted = ToLowerCopy(name);
    for (u32 i = 0; i < m_boneCount; ++i) {
        if (ToLowerCopy(m_bones[i].name) == wanted) {
            return static_cast<i32>(i);
        }
    }
    return -1;
}

Bone* Skeleton::FindBone(const std::string& name)
{
    const i32 index = FindBoneIndex(name);
    return index < 0 ? nullptr : &m_bones[index];
}

void Skeleton::Interpolate(const std::vector<f32>& keys, i32 frameA, i32 frameB, f32 t)
{
    const size_t frameFloats = static_cast<size_t>(m_boneCount) * kBoneKeyFloats;
    // Example: 3 bones need 30 floats a frame, so a table of 95 floats holds 3 whole frames and
    // its last 5 floats are never read.
    const size_t frames = frameFloats == 0 ? 0 : keys.size() / frameFloats;
    const auto clampFrame = [frames](i32 frame) {
        // frames - 1 is reached only when frames is above zero, because the lambda is called only
        // inside that test. With 3 frames, frame -2 maps to 0 and frame 7 to 2.
        return std::min(static_cast<size_t>(std::max(frame, 0)), frames - 1);
    };

    for (u32 i = 0; i < m_boneCount; ++i) {
        Bone& bone = m_bones[i];
        if (frames > 0) {
            // Bone 1 of 3 in frame 2 starts at float (2 * 3 + 1) * 10 = 70.
            const f32* ka = keys.data() + (clampFrame(frameA) * m_boneCount + i) * kBoneKeyFloats;
            const f32* kb = keys.data() + (clampFrame(frameB) * m_boneCount + i) * kBoneKeyFloats;
            bone.position = Lerp(ReadVector3(ka), ReadVector3(kb), t);
            bone.rotation = Lerp(Quaternion(ka[3], ka[4], ka[5], ka[6]), Quaternion(kb[3], kb[4], kb[5], kb[6]), t);
            bone.scale = Lerp(ReadVector3(ka + 7), ReadVector3(kb + 7), t);
        }

        // Matrices are rebuilt even without key data, so pose edits still apply to the stored key
        // values.
        MatrixTranslation(&bone.pivotMatrix, bone.pivot);
        const Quaternion q = Quaternion::Multiply(bone.poseRotation, bone.rotation);
        // A zero quaternion (only from broken key data) has no rotation to give.
        if (q.LengthSquared() > 0.0f) {
            q.ToMatrix(bone.rotationMatrix);
        } else {
            bone.rotationMatrix.SetIdentity();
        }
        MatrixTranslation(&bone.translationMatrix, bone.position + bone.poseOffset);
        MatrixScaling(&bone.scaleMatrix, bone.scale);
        const Matrix4 rotationScale = bone.rotationMatrix * bone.scaleMatrix;
        bone.normalMatrix = rotationScale * bone.pivotMatrix;
        bone.skinningMatrix = (bone.translationMatrix * rotationScale) * bone.pivotMatrix;
        bone.box.SetTransform(bone.skinningMatrix);
    }

    // The sentinels seed the min and max. If no bone counts, the box is set with min 100000 and
    // max -100000.
    Vector3 min(100000.0f);
    Vector3 max(-100000.0f);
    for (u32 i = 0; i < m_boneCount; ++i) {
        const Bone& bone = m_bones[i];
        if (bone.excluded) {
            continue;
        }
        const Vector3& bmin = bone.box.GetWorldMin();
        const Vector3& bmax = bone.box.GetWorldMax();
        min = Vector3(std::min(min.x, bmin.x), std::min(min.y, bmin.y), std::min(min.z, bmin.z));
        max = Vector3(std::max(max.x, bmax.x), std::max(max.y, bmax.y), std::max(max.z, bmax.z));
    }
    m_box.Set(min, max);
}

u32 Skeleton::SubtreeEnd(u32 index) const
{
    const u32 last = m_bones[index].lastDescendant;
    // Example: with 20 bones, index 5 and lastDescendant 0 give 5, the bone alone, while
    // lastDescendant 40 gives 19. Callers check the index first, so the bone count minus one never
    // wraps.
    return std::clamp<u32>(last, index, m_boneCount - 1u);
}

void Skeleton::RotateBone(const std::string& name, const Quaternion& q)
{
    const i32 index = FindBoneIndex(name);
    if (index >= 0) {
        RotateBone(static_cast<u32>(index), q);
    }
}

void Skeleton::RotateBone(u32 index, const Quaternion& q)
{
    if (index >= m_boneCount) {
        return;
    }
    const u32 last = SubtreeEnd(index);
    for (u32 j = index; j <= last; ++j) {
        m_bones[j].poseRotation.Multiply(q);
    }
    const Vector3 centre = m_bones[index].position + m_bones[index].poseOffset;
    const Matrix4 m = q.ToMatrix();
    // Only descendants move; each keeps its distance from the centre, and its new offset is the
    // rotated point minus its keyed position, so the next Interpolate places it there.
    for (u32 j = index + 1; j <= last; ++j) {
        Bone& bone = m_bones[j];
        const Vector3 d = m.TransformPoint(bone.position + bone.poseOffset - centre);
        bone.poseOffset = centre + d - bone.position;
    }
}

void Skeleton::OffsetBone(const std::string& name, const Vector3& v)
{
    const i32 index = FindBoneIndex(name);
    if (index >= 0) {
        OffsetBone(static_cast<u32>(index), v);
    }
}

void Skeleton::OffsetBone(u32 index, const Vector3& v)
{
    if (index >= m_boneCount) {
        return;
    }
    const u32 last = SubtreeEnd(index);
    for (u32 j = index; j <= last; ++j) {
        m_bones[j].poseOffset += v;
    }
}

void Skeleton::ResetPose()
{
    for (u32 i = 0; i < m_boneCount; ++i) {
        m_bones[i].poseOffset = Vector3();
        m_bones[i].poseRotation = Quaternion();
    }
}

void Skeleton::SkinVertices(const SkinRecord* records, u32 vertexCount, void* vertexData, u32 stride) const
{
    u8* out = static_cast<u8*>(vertexData);
    for (u32 i = 0; i < vertexCount; ++i, out += stride) {
        const SkinRecord& record = records[i];
        // Counts above 4 are cut to 4, and weights are not renormalised: if all influences use one
        // bone and their weights sum to 0.5, the position is half the transformed point.
        const u32 count = std::min<u32>(record.influenceCount, kMaxSkinInfluences);
        Vector3 position;
        Vector3 normal;
        for (u32 k = 0; k < count; ++k) {
            const SkinInfluence& inf = record.influences[k];
            if (inf.bone >= m_boneCount) {
                continue;
            }
            const Bone& bone = m_bones[inf.bone];
            position += bone.skinningMatrix.TransformPoint(inf.bindPosition) * inf.weight;
            normal += TransformDirection(bone.normalMatrix, inf.bindNormal) * inf.weight;
        }
        normal.Normalize();
        f32 values[6] = {position.x, position.y, position.z, normal.x, normal.y, normal.z};
        // Each vertex's 24 bytes go at the start of its stride, so the stride must be at least 24.
        // memcpy allows any alignment of the buffer.
        std::memcpy(out, values, sizeof(values));
    }
}

} // namespace LumoraEngine

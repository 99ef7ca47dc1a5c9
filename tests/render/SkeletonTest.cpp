/*
 * Checks the skeleton through its public calls. It covers quaternion products and Interpolate,
 * which blends two frames of a flat key table into each bone's key values and matrices. It also
 * covers the skeleton box built from non-excluded bones, case-insensitive name lookup, pose
 * offsets and rotations spread over a bone's subtree, copying, clamping of bad indices, and
 * SkinVertices. A bone's subtree is the index range from the bone up to its lastDescendant. Pose
 * edits made with OffsetBone, RotateBone or ResetPose are picked up by Interpolate, so the tests
 * edit the pose and then pose again before checking matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/Skeleton.h"
#include "engine/render/VertexFormats.h"

using namespace LumoraEngine;

namespace {

constexpr f32 kPi = 3.14159265f;

// One bone's key at one frame; KeyTable flattens it in the order position, rotation x y z w,
// scale.
struct Key {
    Key(const Vector3& p = Vector3(), const Quaternion& r = Quaternion(), const Vector3& s = Vector3(1.0f))
        : position(p), rotation(r), scale(s)
    {
    }
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Unit quaternion for a turn of angle about axis: the normalised axis is scaled by the half-angle
// sine and w is the half-angle cosine, so a quarter turn about z gives (0, 0, 0.7071, 0.7071)
// whatever the axis length.
Quaternion AxisAngle(const Vector3& axis, f32 angle)
{
    const Vector3 a = axis.Normalized();
    const f32 s = std::sin(angle / 2);
    return Quaternion(a.x * s, a.y * s, a.z * s, std::cos(angle / 2));
}

// keys[f][b]: frame f, bone b.
std::vector<f32> KeyTable(const std::vector<std::vector<Key>>& frames)
{
    std::vector<f32> out;
    for (const auto& frame : frames) {
        for (const Key& k : frame) {
            // Frames go one after another and bones in index order within a frame, so with n bones
            // per frame bone b of frame f starts at float (f * n + b) * kBoneKeyFloats.
            const f32 rec[kBoneKeyFloats] = {k.position.x, k.position.y, k.position.z, k.rotation.x, k.rotation.y,
                                             k.rotation.z, k.rotation.w, k.scale.x,    k.scale.y,    k.scale.z};
            out.insert(out.end(), rec, rec + kBoneKeyFloats);
        }
    }
    return out;
}

void ExpectVec(const Vector3& got, const Vector3& want, f32 tol = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Rows and columns of the 3x3 block are orthonormal with determinant +1.
void ExpectPureRotation(const Matrix4& m)
{
    // Dot products of rows i and j of the upper 3x3 block; 1 on the diagonal and 0 elsewhere means
    // no scale or shear is left.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const f32 dot = m(i, 0) * m(j, 0) + m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2);
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f);
        }
    }
    // Cofactor expansion along the first row; +1 rules out a reflection that orthonormal rows
    // alone would allow.
    const f32 det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                    m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                    m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    EXPECT_NEAR(det, 1.0f, 1e-5f);
}

// Bone chain 0 -> 1 -> 2 along x at x = 0, 1, 2, and a separate root 3 at x = 5.
Skeleton ChainSkeleton()
{
    // Bones 0 to 2 share the subtree of bone 0 because their lastDescendant is 2, while bone 3
    // covers only itself; each bone gets a small box of half-size 0.1.
    Skeleton s(4);
    const u16 last[4] = {2, 2, 2, 3};
    const char* names[4] = {"root", "arm", "hand", "other"};
    for (u16 i = 0; i < 4; ++i) {
        s.GetBone(i).name = names[i];
        s.GetBone(i).lastDescendant = last[i];
        s.GetBone(i).box.Set(Vector3(-0.1f), Vector3(0.1f));
    }
    return s;
}

std::vector<f32> ChainKeys()
{
    // Keys carry no parent link here, so after posing the bone origins land exactly at these key
    // positions: x = 0, 1, 2 and 5.
    std::vector<Key> frame(4);
    frame[0].position = Vector3(0, 0, 0);
    frame[1].position = Vector3(1, 0, 0);
    frame[2].position = Vector3(2, 0, 0);
    frame[3].position = Vector3(5, 0, 0);
    return KeyTable({frame});
}

Vector3 BoneOrigin(const Skeleton& s, u32 bone)
{
    // The bone's posed origin: where its skinning matrix sends the point (0, 0, 0).
    return s.GetBone(bone).skinningMatrix.TransformPoint(Vector3());
}

} // namespace

TEST(SkeletonQuaternion, ProductTableAndOrder)
{
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one;
    // Components are (x, y, z, w). For the last case, w = 4*8 - (1*5 + 2*6 + 3*7) = -6, and the
    // vector is 4*(5,6,7) + 8*(1,2,3) + (2,3,4 cross 6,7,8 taken on the xyz parts) = (20,24,28) +
    // (8,16,24) + (-4,8,-4) = (24, 48, 48).
    struct Case {
        Quaternion p, q, want;
    } cases[] = {
        {i, j, k},
        {j, i, Quaternion(0, 0, -1, 0)},
        {j, k, i},
        {k, i, j},
        {i, i, Quaternion(0, 0, 0, -1)},
        {one, Quaternion(1, 2, 3, 4), Quaternion(1, 2, 3, 4)},
        {Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), Quaternion(24, 48, 48, -6)},
    };
    for (const Case& c : cases) {
        const Quaternion r = Quaternion::Multiply(c.p, c.q);
        EXPECT_FLOAT_EQ(r.x, c.want.x);
        EXPECT_FLOAT_EQ(r.y, c.want.y);
        EXPECT_FLOAT_EQ(r.z, c.want.z);
        EXPECT_FLOAT_EQ(r.w, c.want.w);
    }

    // p (x) q rotates by q first: its matrix is P * Q (column vectors, B applied first).
    const Quaternion p = AxisAngle(Vector3(0, 0, 1), kPi / 2);
    const Quaternion q = AxisAngle(Vector3(1, 0, 0), kPi / 2);
    EXPECT_TRUE(Quaternion::Multiply(p, q).ToMatrix().Equals(p.ToMatrix() * q.ToMatrix()));
    // (0, 1, 0) -> about x -> (0, 0, 1) -> about z -> (0, 0, 1).
    ExpectVec(Quaternion::Multiply(p, q).ToMatrix().TransformPoint(Vector3(0, 1, 0)), Vector3(0, 0, 1));

    // In place: q becomes r (x) q.
    Quaternion inPlace = q;
    // The member form returns *this and multiplies the argument on the left, so inPlace ends as p
    // times q, not q times p.
    EXPECT_EQ(&inPlace.Multiply(p), &inPlace);
    const Quaternion want = Quaternion::Multiply(p, q);
    EXPECT_FLOAT_EQ(inPlace.x, want.x);
    EXPECT_FLOAT_EQ(inPlace.y, want.y);
    EXPECT_FLOAT_EQ(inPlace.z, want.z);
    EXPECT_FLOAT_EQ(inPlace.w, want.w);
}

TEST(Skeleton, NewSkeletonDefaults)
{
    // Before any Interpolate the skeleton box is the unit cube centred on the origin.
    Skeleton s(2);
    EXPECT_EQ(s.GetBoneCount(), 2);
    ExpectVec(s.GetBox().GetMin(), Vector3(-0.5f));
    ExpectVec(s.GetBox().GetMax(), Vector3(0.5f));
    const Bone& b = s.GetBone(1);
    EXPECT_TRUE(b.name.empty());
    EXPECT_FALSE(b.excluded);
    EXPECT_EQ(b.poseRotation.w, 1.0f);
    ExpectVec(b.poseOffset, Vector3());
    // A new bone's scale is the zero vector, unlike the unit scale a default Key carries.
    ExpectVec(b.scale, Vector3());
}

// One bone posed between two key frames; the skinning matrix maps bind-pose points.
TEST(Skeleton, PosingTable)
{
    const Quaternion rz90 = AxisAngle(Vector3(0, 0, 1), kPi / 2);
    const Quaternion rz45 = AxisAngle(Vector3(0, 0, 1), kPi / 4);
    // Same rotation as rz90 with every sign flipped; a blend that did not first turn one of them
    // round would pass through the zero quaternion.
    const Quaternion negRz90(-rz90.x, -rz90.y, -rz90.z, -rz90.w);
    // cos 45 = sin 45, the image of (1, 0, 0) after half of a quarter turn.
    const f32 r = std::sqrt(0.5f);
    // Worked cases: at t = 0, (1, 0, 0) is scaled by 2 to (2, 0, 0), turned to (0, 2, 0) and moved
    // by (1, 2, 3) to (1, 4, 3). In the pivot case (0, 0, 0) plus the pivot gives (1, 0, 0),
    // scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0).
    struct Case {
        const char* what;
        Key a, b;
        f32 t;
        Vector3 pivot;
        Vector3 point;
        Vector3 want;
    } cases[] = {
        {"identity", {}, {}, 0.5f, {}, {1, 2, 3}, {1, 2, 3}},
        {"t = 0 is frame A exactly", {{1, 2, 3}, rz90, {2, 2, 2}}, {{9, 9, 9}, {}, {5, 5, 5}}, 0.0f, {}, {1, 0, 0},
         {1, 4, 3}},
        {"t = 1 is frame B", {{1, 2, 3}, rz90, {2, 2, 2}}, {{9, 9, 9}, {}, {5, 5, 5}}, 1.0f, {}, {1, 0, 0},
         {14, 9, 9}},
        {"same frames ignore t", {{1, 0, 0}, rz90, {1, 1, 1}}, {{1, 0, 0}, rz90, {1, 1, 1}}, 0.7f, {}, {1, 0, 0},
         {1, 1, 0}},
        {"position blend", {{0, 0, 0}}, {{4, -2, 8}}, 0.25f, {}, {0, 0, 0}, {1, -0.5f, 2}},
        {"scale blend", {{}, {}, {1, 1, 1}}, {{}, {}, {3, 1, 1}}, 0.5f, {}, {1, 1, 0}, {2, 1, 0}},
        {"rotation blend is a pure rotation", {}, {{}, rz90}, 0.5f, {}, {1, 0, 0}, {r, r, 0}},
        {"q and -q: no blend through zero", {{}, rz90}, {{}, negRz90}, 0.5f, {}, {1, 0, 0}, {0, 1, 0}},
        {"q and -q towards 45 degrees", {{}, rz45}, {{}, negRz90}, 0.5f, {}, {1, 0, 0},
         {std::cos(3 * kPi / 8), std::sin(3 * kPi / 8), 0}},
        // pivot first, then scale, rotation and position
        {"pivot, scale, rotate, move", {{10, 0, 0}, rz90, {2, 2, 2}}, {{10, 0, 0}, rz90, {2, 2, 2}}, 0.0f,
         {1, 0, 0}, {0, 0, 0}, {10, 2, 0}},
    };
    // A fresh one-bone skeleton per case keeps pivots and pose state from leaking between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Skeleton s(1);
        s.GetBone(0).pivot = c.pivot;
        // Frame 0 holds key a and frame 1 key b, and t blends from the first frame index towards
        // the second.
        s.Interpolate(KeyTable({{c.a}, {c.b}}), 0, 1, c.t);
        const Bone& bone = s.GetBone(0);
        ExpectVec(bone.skinningMatrix.TransformPoint(c.point), c.want);
        ExpectPureRotation(bone.rotationMatrix);
        // The normal matrix is the skinning matrix without the final translation.
        ExpectVec(bone.normalMatrix.TransformPoint(c.point) + bone.position, c.want);
    }
}

TEST(Skeleton, PosingKeepsKeyValuesAndMatrices)
{
    Skeleton s(2);
    std::vector<Key> f0(2), f1(2);
    f0[1].position = Vector3(2, 0, 0);
    f1[1].position = Vector3(4, 0, 0);
    // This is the identity with the opposite sign; blended with the identity of frame 0 it must
    // give w = 1, not a zero quaternion.
    f1[1].rotation = Quaternion(0, 0, 0, -1);
    s.GetBone(1).pivot = Vector3(0, 1, 0);
    s.Interpolate(KeyTable({f0, f1}), 0, 1, 0.5f);
    const Bone& b = s.GetBone(1);
    ExpectVec(b.position, Vector3(3, 0, 0));
    EXPECT_FLOAT_EQ(b.rotation.w, 1.0f); // -1 is negated towards +1 first
    ExpectVec(b.scale, Vector3(1));
    Matrix4 pivot;
    MatrixTranslation(&pivot, Vector3(0, 1, 0));
    EXPECT_TRUE(b.pivotMatrix.Equals(pivot));
    // With column vectors the rightmost matrix acts first: pivot, then scale, rotation and
    // translation, matching the pivot case of the table above.
    EXPECT_TRUE(b.skinningMatrix.Equals(b.translationMatrix * b.rotationMatrix * b.scaleMatrix * b.pivotMatrix));
    EXPECT_TRUE(b.normalMatrix.Equals(b.rotationMatrix * b.scaleMatrix * b.pivotMatrix));
    // Each bone's box is posed by its skinning matrix rather than by a copied box.
    EXPECT_TRUE(b.box.GetTransform().Equals(b.skinningMatrix));
}

TEST(Skeleton, BoxFromBonesThatCount)
{
    Skeleton s(3);
    for (u16 i = 0; i < 3; ++i) {
        s.GetBone(i).box.Set(Vector3(-1), Vector3(1));
        // lastDescendant equal to the bone's own index makes each bone a subtree of one.
        s.GetBone(i).lastDescendant = i;
    }
    // Bone 2 sits far away at (100, 100, 100) but must not widen the skeleton box.
    s.GetBone(2).excluded = true;
    std::vector<Key> frame(3);
    frame[0].position = Vector3(10, 0, 0);
    frame[1].position = Vector3(0, -5, 0);
    frame[1].scale = Vector3(2, 1, 1);
    frame[2].position = Vector3(100, 100, 100);
    s.Interpolate(KeyTable({frame}), 0, 0, 0.0f);
    // Bone 0's box of half-size 1 moved by +10 in x spans x 9 to 11. Bone 1's box is scaled by 2
    // in x to span -2 to 2 and moved by -5 in y to span -6 to -4. Their union is (-2, -6, -1) to
    // (11, 1, 1).
    ExpectVec(s.GetBox().GetMin(), Vector3(-2, -6, -1));
    ExpectVec(s.GetBox().GetMax(), Vector3(11, 1, 1));
    EXPECT_TRUE(s.GetBox().GetTransform().Equals(Matrix4::Identity()));

    for (u16 i = 0; i < 3; ++i) {
        s.GetBone(i).excluded = true;
    }
    s.Interpolate(KeyTable({frame}), 0, 0, 0.0f);
    // With no bone counted, the box is left inverted, with min above max.
    ExpectVec(s.GetBox().GetMin(), Vector3(100000));
    ExpectVec(s.GetBox().GetMax(), Vector3(-100000));
}

TEST(Skeleton, FindBoneIgnoresCase)
{
    Skeleton s = ChainSkeleton();
    EXPECT_EQ(s.FindBoneIndex("HAND"), 2);
    EXPECT_EQ(s.FindBoneIndex("Root"), 0);
    EXPECT_EQ(s.FindBoneIndex("foot"), -1);
    EXPECT_EQ(s.FindBone("Arm"), &s.GetBone(1));
    EXPECT_EQ(s.FindBone("foot"), nullptr);
    // Two bones now match "arm" ignoring case, and the lower index wins.
    s.GetBone(3).name = "Arm";
    EXPECT_EQ(s.FindBoneIndex("arm"), 1); // the first match
}

TEST(Skeleton, SubtreeRotationTurnsDescendantsAboutTheBone)
{
    const Quaternion rz90 = AxisAngle(Vector3(0, 0, 1), kPi / 2);
    const std::vector<f32> keys = ChainKeys();
    Skeleton s = ChainSkeleton();
    // RotateBone is applied to an already posed skeleton, so the subtree's posed origins are
    // known.
    s.Interpolate(keys, 0, 0, 0.0f);
    s.RotateBone("ARM", rz90);

    // Only the subtree's pose rotations change; the root of the subtree keeps its offset.
    EXPECT_EQ(s.GetBone(0).poseRotation.w, 1.0f);
    EXPECT_EQ(s.GetBone(3).poseRotation.w, 1.0f);
    EXPECT_NEAR(s.GetBone(1).poseRotation.z, rz90.z, 1e-6f);
    EXPECT_NEAR(s.GetBone(2).poseRotation.z, rz90.z, 1e-6f);
    ExpectVec(s.GetBone(1).poseOffset, Vector3());
    // The arm origin is (1, 0, 0) and the hand's is (2, 0, 0), so the hand sits 1 unit along x
    // from it. A quarter turn makes that (0, 1, 0), moving the hand to (1, 1, 0), which is an
    // offset of (-1, 1, 0).
    ExpectVec(s.GetBone(2).poseOffset, Vector3(-1, 1, 0));

    // Effective at the next posing: the hand now sits above the arm and points up.
    ExpectVec(BoneOrigin(s, 2), Vector3(2, 0, 0));
    s.Interpolate(keys, 0, 0, 0.0f);
    ExpectVec(BoneOrigin(s, 0), Vector3(0, 0, 0));
    ExpectVec(BoneOrigin(s, 1), Vector3(1, 0, 0));
    ExpectVec(BoneOrigin(s, 2), Vector3(1, 1, 0));
    // The hand's frame is turned too: its local (1, 0, 0) points along +y, landing at (1, 1, 0) +
    // (0, 1, 0).
    ExpectVec(s.GetBone(2).skinningMatrix.TransformPoint(Vector3(1, 0, 0)), Vector3(1, 2, 0));
    ExpectVec(BoneOrigin(s, 3), Vector3(5, 0, 0));

    // A second turn composes with the first, about the shifted centre.
    s.OffsetBone(0u, Vector3(0, 0, 1));
    // The whole chain is raised by z = 1 and the arm turned again. The hand, at (0, 1, 0) from the
    // arm, turns to (-1, 0, 0) from the arm at (1, 0, 1), and its local x now points along -x.
    s.RotateBone(1u, rz90);
    s.Interpolate(keys, 0, 0, 0.0f);
    ExpectVec(BoneOrigin(s, 1), Vector3(1, 0, 1));
    ExpectVec(BoneOrigin(s, 2), Vector3(0, 0, 1));
    ExpectVec(s.GetBone(2).skinningMatrix.TransformPoint(Vector3(1, 0, 0)), Vector3(-1, 0, 1));

    // Rotating the whole tree turns every descendant about the root.
    s.ResetPose();
    s.RotateBone("root", rz90);
    s.Interpolate(keys, 0, 0, 0.0f);
    ExpectVec(BoneOrigin(s, 1), Vector3(0, 1, 0));
    ExpectVec(BoneOrigin(s, 2), Vector3(0, 2, 0));
    ExpectVec(BoneOrigin(s, 3), Vector3(5, 0, 0));
}

TEST(Skeleton, OffsetAndResetPose)
{
    const std::vector<f32> keys = ChainKeys();
    Skeleton s = ChainSkeleton();
    s.OffsetBone("hand", Vector3(0, 3, 0)); // a leaf: only itself
    // Unknown names change nothing, for both offset and rotation.
    s.OffsetBone("nobody", Vector3(9, 9, 9));
    s.RotateBone("nobody", Quaternion(0, 0, 1, 0));
    s.Interpolate(keys, 0, 0, 0.0f);
    ExpectVec(BoneOrigin(s, 1), Vector3(1, 0, 0));
    ExpectVec(BoneOrigin(s, 2), Vector3(2, 3, 0));
    ExpectVec(BoneOrigin(s, 3), Vector3(5, 0, 0));

    // Offsets add up: the hand keeps its (0, 3, 0) and gains (1, 0, 0), landing at (3, 3, 0).
    s.OffsetBone(0u, Vector3(1, 0, 0)); // the whole subtree of the root
    s.Interpolate(keys, 0, 0, 0.0f);
    ExpectVec(BoneOrigin(s, 0), Vector3(1, 0, 0));
    ExpectVec(BoneOrigin(s, 2), Vector3(3, 3, 0));
    ExpectVec(BoneOrigin(s, 3), Vector3(5, 0, 0));

    s.RotateBone(0u, Quaternion(0, 0, 1, 0));
    // ResetPose clears offsets and rotations on every bone, so the next posing gives the bare key
    // positions again.
    s.ResetPose();
    s.Interpolate(keys, 0, 0, 0.0f);
    for (u16 i = 0; i < 4; ++i) {
        ExpectVec(s.GetBone(i).poseOffset, Vector3());
        EXPECT_EQ(s.GetBone(i).poseRotation.w, 1.0f);
    }
    ExpectVec(BoneOrigin(s, 2), Vector3(2, 0, 0));
}

TEST(Skeleton, CopyIsIndependent)
{
    Skeleton s = ChainSkeleton();
    s.GetBone(1).pivot = Vector3(0, 0, 7);
    s.GetBone(1).link = 12;
    s.Interpolate(ChainKeys(), 0, 0, 0.0f);
    // The copy carries names, links, subtree ranges, pivots, posed matrices and the box.
    Skeleton copy(s);
    EXPECT_EQ(copy.GetBoneCount(), 4);
    EXPECT_EQ(copy.GetBone(1).name, "arm");
    EXPECT_EQ(copy.GetBone(1).link, 12);
    EXPECT_EQ(copy.GetBone(1).lastDescendant, 2);
    ExpectVec(copy.GetBone(1).pivot, Vector3(0, 0, 7));
    EXPECT_TRUE(copy.GetBone(2).skinningMatrix.Equals(s.GetBone(2).skinningMatrix));
    ExpectVec(copy.GetBox().GetMin(), s.GetBox().GetMin());
    ExpectVec(copy.GetBox().GetMax(), s.GetBox().GetMax());
    // Editing the copy's pose leaves the source bone's offset at zero.
    copy.OffsetBone(0u, Vector3(1, 1, 1));
    ExpectVec(s.GetBone(0).poseOffset, Vector3());
}

// Bad data never reads outside the key table or the bone array.
TEST(Skeleton, BrokenDataStaysInBounds)
{
    Skeleton s = ChainSkeleton();
    s.GetBone(1).lastDescendant = 40; // past the end: the subtree runs to the last bone
    s.GetBone(3).lastDescendant = 0; // before itself: the bone alone
    // Bone 1's range is cut at bone 3, so bones 1 to 3 move by (0, 1, 0); bone 3's own range then
    // moves only itself by (0, 0, 1), giving (0, 1, 1).
    s.OffsetBone(1u, Vector3(0, 1, 0));
    s.OffsetBone(3u, Vector3(0, 0, 1));
    // Index 9 is beyond the four bones, so both calls do nothing.
    s.OffsetBone(9u, Vector3(1, 1, 1));
    s.RotateBone(9u, Quaternion(0, 0, 1, 0));
    ExpectVec(s.GetBone(0).poseOffset, Vector3());
    ExpectVec(s.GetBone(3).poseOffset, Vector3(0, 1, 1));

    std::vector<Key> f0(4), f1(4);
    f1[2].position = Vector3(8, 0, 0);
    const std::vector<f32> keys = KeyTable({f0, f1});
    s.Interpolate(keys, 5, -3, 0.0f); // frame 5 -> last frame 1
    ExpectVec(s.GetBone(2).position, Vector3(8, 0, 0));
    // Each bone record holds at least the ten floats KeyTable writes, so 15 floats cannot hold one
    // frame of four bones, and the previous pose stays.
    s.Interpolate(std::vector<f32>(15, 1.0f), 0, 0, 0.0f); // no whole frame: keys left alone
    ExpectVec(s.GetBone(2).position, Vector3(8, 0, 0));

    // A zero rotation from broken keys poses as no rotation.
    std::vector<Key> zero(4);
    zero[0].rotation = Quaternion(0, 0, 0, 0);
    s.Interpolate(KeyTable({zero}), 0, 0, 0.0f);
    // A zero quaternion cannot be normalised, yet the rotation matrix still comes out as the
    // identity.
    EXPECT_TRUE(s.GetBone(0).rotationMatrix.Equals(Matrix4::Identity()));
}

TEST(SkeletonSkinning, PositionsAreWeightedAndNormalsStayUnitWithoutPivotShift)
{
    Skeleton s(2);
    std::vector<Key> frame(2);
    frame[0].position = Vector3(10, 0, 0);
    frame[1].position = Vector3(0, 10, 0);
    frame[1].rotation = AxisAngle(Vector3(0, 0, 1), kPi / 2);
    frame[1].scale = Vector3(3, 3, 3);
    // Bone 1 turns a point p into R * (3 * (p + (5, 0, 0))) + (0, 10, 0), while its normals see
    // only the rotation and the scale.
    s.GetBone(1).pivot = Vector3(5, 0, 0);
    s.Interpolate(KeyTable({frame}), 0, 0, 0.0f);

    std::vector<SkinRecord> skin(4);
    // Bone 0 alone.
    skin[0].influenceCount = 1;
    // Influence fields: bone index, weight, bind-pose position, bind-pose normal.
    skin[0].influences[0] = {0, 1.0f, Vector3(1, 2, 3), Vector3(0, 0, 1)};
    // Bone 1 alone: scale 3 and the pivot must not reach the normal.
    skin[1].influenceCount = 1;
    skin[1].influences[0] = {1, 1.0f, Vector3(0, 0, 0), Vector3(0, 0, 1)};
    // Half and half: the blended normal (0.5, 1.5, 0) is renormalised.
    skin[2].influenceCount = 2;
    // Positions: bone 0 sends the origin to (10, 0, 0) and bone 1 to (0, 25, 0), and the half
    // weights give (5, 12.5, 0). Normals: bone 0 keeps (1, 0, 0), and bone 1 scales it to (3, 0,
    // 0) and turns it to (0, 3, 0), so the average is (0.5, 1.5, 0).
    skin[2].influences[0] = {0, 0.5f, Vector3(0, 0, 0), Vector3(1, 0, 0)};
    skin[2].influences[1] = {1, 0.5f, Vector3(0, 0, 0), Vector3(1, 0, 0)};
    // Broken record: a bone beyond the skeleton and a count beyond the room are ignored.
    skin[3].influenceCount = 9;
    skin[3].influences[0] = {7, 1.0f, Vector3(50, 50, 50), Vector3(0, 1, 0)};
    skin[3].influences[1] = {0, 1.0f, Vector3(0, 0, 0), Vector3(0, 1, 0)};

    std::vector<ColouredVertex> vertices(4);
    for (ColouredVertex& v : vertices) {
        v.color = 0x80112233u;
        v.u = 0.25f;
        v.v = 0.75f;
    }
    // The stride lets one call write records of different layouts; only position and normal are
    // written, as the colour and texture checks below show.
    s.SkinVertices(skin.data(), 4, vertices.data(), sizeof(ColouredVertex));

    ExpectVec(vertices[0].position, Vector3(11, 2, 3));
    ExpectVec(vertices[0].normal, Vector3(0, 0, 1));
    ExpectVec(vertices[1].position, Vector3(0, 25, 0)); // (0 + 5) * 3, turned to +y, + (0, 10, 0)
    ExpectVec(vertices[1].normal, Vector3(0, 0, 1)); // not (0, 15, 3): no pivot, unit length
    ExpectVec(vertices[2].position, Vector3(5, 12.5f, 0));
    const f32 n = 1.0f / std::sqrt(10.0f);
    ExpectVec(vertices[2].normal, Vector3(n, 3 * n, 0));
    ExpectVec(vertices[3].position, Vector3(10, 0, 0));
    ExpectVec(vertices[3].normal, Vector3(0, 1, 0));
    for (const ColouredVertex& v : vertices) {
        EXPECT_EQ(v.color, 0x80112233u);
        EXPECT_EQ(v.u, 0.25f);
        EXPECT_EQ(v.v, 0.75f);
    }

    // The plain record has the same position and normal layout.
    std::vector<PlainVertex> plain(2);
    s.SkinVertices(skin.data(), 2, plain.data(), sizeof(PlainVertex));
    ExpectVec(plain[1].position, Vector3(0, 25, 0));
    ExpectVec(plain[1].normal, Vector3(0, 0, 1));
}

/*
 * Checks sprite groups and their manager. Free slots come off a stack that first hands out the
 * highest index, and AddSprite returns NoSprite when the group is full. BuildQuads turns live
 * sprites into camera-facing quads, optionally turned about the view axis, tinted by the group
 * colour and ordered by a depth key. It returns the quad count, and GetQuad and GetDrawnSlot read
 * what it built. Further tests cover copies, capacity limits, MatrixRotationAxis, and which groups
 * the manager holds and destroys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/SpriteGroup.h"
#include "engine/render/SpriteGroupManager.h"

using namespace LumoraEngine;

namespace {

// A right-handed camera frame at the origin looking along +z: right x up = view.
const Vector3 kEye(0.0f, 0.0f, 0.0f);
// Right cross up = (1, 0, 0) x (0, 1, 0) = (0, 0, 1), the view direction, so the frame is
// right-handed.
const Vector3 kRight(1.0f, 0.0f, 0.0f);
const Vector3 kUp(0.0f, 1.0f, 0.0f);
const Vector3 kView(0.0f, 0.0f, 1.0f);

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

std::unique_ptr<SpriteGroup> MakeGroup(u32 capacity)
{
    return std::make_unique<SpriteGroup>(capacity, nullptr, nullptr, false);
}

} // namespace

TEST(SpriteGroupTest, SlotsAreHandedOutFromTheTopAndAFullGroupRefuses)
{
    auto group = MakeGroup(3);
    // Capacity 3 hands out 2, then 1, then 0.
    EXPECT_EQ(group->AddSprite(Vector3(), 1.0f, Color(1.0f)), 2);
    EXPECT_EQ(group->AddSprite(Vector3(), 1.0f, Color(1.0f)), 1);
    EXPECT_EQ(group->AddSprite(Vector3(), 1.0f, Color(1.0f)), 0);

    // Full: no slot index (0 is a real slot), and nothing changes.
    Sprite before = *group->GetSprite(0);
    EXPECT_EQ(group->AddSprite(Vector3(9.0f), 9.0f, Color(0.0f)), SpriteGroup::NoSprite);
    EXPECT_EQ(group->GetFreeCount(), 0u);
    EXPECT_EQ(group->GetSprite(0)->size, before.size);

    // A removed slot is the next one handed out.
    group->RemoveSprite(1);
    EXPECT_EQ(group->AddSprite(Vector3(), 2.0f, Color(1.0f)), 1);
}

TEST(SpriteGroupTest, RemovingTwiceOrOutOfRangeNeverFreesASlotInUse)
{
    auto group = MakeGroup(3);
    const i32 a = group->AddSprite(Vector3(), 1.0f, Color(1.0f));
    group->RemoveSprite(a);
    // Removing the same slot again or an index outside 0 to 2 is ignored; a second push would let
    // one slot be handed out twice, which the three adds below rule out.
    group->RemoveSprite(a);
    group->RemoveSprite(-1);
    group->RemoveSprite(3);
    EXPECT_EQ(group->GetFreeCount(), 3u);
    EXPECT_EQ(group->GetSprite(3), nullptr);
    EXPECT_EQ(group->GetSprite(-1), nullptr);

    // Three adds give three different slots.
    const i32 s0 = group->AddSprite(Vector3(), 1.0f, Color(1.0f));
    const i32 s1 = group->AddSprite(Vector3(), 1.0f, Color(1.0f));
    const i32 s2 = group->AddSprite(Vector3(), 1.0f, Color(1.0f));
    EXPECT_NE(s0, s1);
    EXPECT_NE(s1, s2);
    EXPECT_NE(s0, s2);
    EXPECT_EQ(group->AddSprite(Vector3(), 1.0f, Color(1.0f)), SpriteGroup::NoSprite);

    // Clear frees every slot, and with no live sprite BuildQuads builds nothing.
    group->Clear();
    EXPECT_EQ(group->GetFreeCount(), 3u);
    EXPECT_EQ(group->BuildQuads(kEye, kRight, kUp, kView), 0u);
}

TEST(SpriteGroupTest, QuadCornersFaceTheCameraAndTurnAboutTheViewAxis)
{
    auto group = MakeGroup(2);
    const Vector3 p(1.0f, 2.0f, 5.0f);
    // Size 0.5 puts each corner 0.5 along R and 0.5 along U from the centre, as the unrotated
    // corners below show.
    const i32 slot = group->AddSprite(p, 0.5f, Color(1.0f));

    struct Case {
        f32 angle;
        // Where each corner lands, as the unrotated corner index.
        int lands[4];
    };
    // Corner order: 0 (-R-U), 1 (-R+U), 2 (R-U), 3 (R+U). A quarter turn about the view axis of a
    // right-handed frame takes R to U: corner 3 lands on corner 1's place.
    const Case cases[] = {
        {0.0f, {0, 1, 2, 3}},
        {0.00005f, {0, 1, 2, 3}},
        {1.5707963f, {2, 0, 3, 1}},
        {3.1415927f, {3, 2, 1, 0}},
        {-1.5707963f, {1, 3, 0, 2}},
    };
    const Vector3 unrotated[4] = {p + Vector3(-0.5f, -0.5f, 0.0f), p + Vector3(-0.5f, 0.5f, 0.0f),
                                  p + Vector3(0.5f, -0.5f, 0.0f), p + Vector3(0.5f, 0.5f, 0.0f)};
    for (const Case& c : cases) {
        group->GetSprite(slot)->angle = c.angle;
        // ASSERT rather than EXPECT, since GetQuad(0) is only meaningful once a quad was built.
        ASSERT_EQ(group->BuildQuads(kEye, kRight, kUp, kView), 1u);
        const SpriteQuad& quad = group->GetQuad(0);
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << " corner " << j);
            ExpectNear(quad.corners[j], unrotated[c.lands[j]], "corner");
        }
    }
}

TEST(SpriteGroupTest, AngleBelowTheToleranceIsNotRotatedAtAll)
{
    auto group = MakeGroup(1);
    const i32 slot = group->AddSprite(Vector3(0.0f, 0.0f, 3.0f), 1.0f, Color(1.0f));
    group->GetSprite(slot)->angle = 0.00005f;
    group->BuildQuads(kEye, kRight, kUp, kView);
    // Exact: no rotation matrix was applied.
    EXPECT_EQ(group->GetQuad(0).corners[3].x, 1.0f);
    EXPECT_EQ(group->GetQuad(0).corners[3].y, 1.0f);
}

TEST(SpriteGroupTest, VertexColourIsSpriteColourTimesGroupColour)
{
    auto group = MakeGroup(1);
    group->AddSprite(Vector3(), 1.0f, Color(1.0f, 0.5f, 0.0f, 1.0f));
    group->SetColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
    group->BuildQuads(kEye, kRight, kUp, kView);
    const Color& c = group->GetQuad(0).color;
    // Component products: (1, 0.5, 0, 1) times 0.5 each gives (0.5, 0.25, 0, 0.5).
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
}

TEST(SpriteGroupTest, DepthSortDrawsTheGreatestKeyFirst)
{
    auto group = MakeGroup(4);
    // Slots 3, 2, 1 at view distances 2, 7, 4 from an eye at z = -10 looking along +z.
    const Vector3 eye(0.0f, 0.0f, -10.0f);
    // From the top of the free stack: near takes slot 3, far takes slot 2 and middle takes slot 1.
    const i32 near = group->AddSprite(Vector3(0.0f, 0.0f, -8.0f), 1.0f, Color(1.0f));
    const i32 far = group->AddSprite(Vector3(0.0f, 0.0f, -3.0f), 1.0f, Color(1.0f));
    const i32 middle = group->AddSprite(Vector3(0.0f, 0.0f, -6.0f), 1.0f, Color(1.0f));

    // Key = V . (P - position): negative distances; the nearest sprite has the greatest key.
    ASSERT_EQ(group->BuildQuads(eye, kRight, kUp, kView), 3u);
    // Keys are -2, -4 and -7, so the order is near, middle, far.
    EXPECT_EQ(group->GetDrawnSlot(0), near);
    EXPECT_EQ(group->GetDrawnSlot(1), middle);
    EXPECT_EQ(group->GetDrawnSlot(2), far);
    EXPECT_FLOAT_EQ(group->GetSprite(near)->depthKey, -2.0f);
    // The first quad belongs to the near sprite, whose corners keep its z of -8.
    EXPECT_EQ(group->GetQuad(0).corners[0].z, -8.0f);

    // Without depth sort the quads follow the slot order.
    group->SetDepthSort(false);
    ASSERT_EQ(group->BuildQuads(eye, kRight, kUp, kView), 3u);
    // Unsorted quads follow ascending slot order; slot 0 is free and skipped.
    EXPECT_EQ(group->GetDrawnSlot(0), 1);
    EXPECT_EQ(group->GetDrawnSlot(1), 2);
    EXPECT_EQ(group->GetDrawnSlot(2), 3);
}

TEST(SpriteGroupTest, NanPositionsDoNotUpsetTheSort)
{
    auto group = MakeGroup(64);
    for (int i = 0; i < 64; ++i) {
        // Every third sprite gets a NaN depth.
        const f32 z = (i % 3 == 0) ? std::nanf("") : static_cast<f32>(i);
        group->AddSprite(Vector3(0.0f, 0.0f, z), 1.0f, Color(1.0f));
    }
    EXPECT_EQ(group->BuildQuads(kEye, kRight, kUp, kView), 64u);
    for (u32 i = 1; i < 64; ++i) {
        // EXPECT_GE fails whenever either side is NaN, so this also needs every stored depthKey in
        // the drawn order to be comparable.
        EXPECT_GE(group->GetSprite(group->GetDrawnSlot(i - 1))->depthKey,
                  group->GetSprite(group->GetDrawnSlot(i))->depthKey);
    }
}

TEST(SpriteGroupTest, CopyKeepsSlotsFreeStackAndSettings)
{
    auto group = MakeGroup(3);
    const i32 slot = group->AddSprite(Vector3(1.0f, 2.0f, 3.0f), 4.0f, Color(0.25f));
    group->SetDepthSort(false);
    group->SetColor(Color(0.5f));
    SpriteGroup copy(*group);
    EXPECT_FALSE(copy.GetSprite(slot)->free);
    EXPECT_EQ(copy.GetSprite(slot)->size, 4.0f);
    EXPECT_FALSE(copy.GetDepthSort());
    EXPECT_EQ(copy.GetColor().r, 0.5f);
    // The copy's stack still has slot 1 on top; taking it leaves the source group with its own two
    // free slots.
    EXPECT_EQ(copy.AddSprite(Vector3(), 1.0f, Color(1.0f)), 1);
    EXPECT_EQ(copy.GetFreeCount(), 1u);
    EXPECT_EQ(group->GetFreeCount(), 2u);
}

TEST(SpriteGroupTest, CapacityIsBounded)
{
    // A zero capacity is raised to 1, and an oversized one is cut to MaxCapacity.
    EXPECT_EQ(MakeGroup(0)->GetCapacity(), 1u);
    EXPECT_EQ(MakeGroup(0xFFFFFFFFu)->GetCapacity(), SpriteGroup::MaxCapacity);
}

TEST(SpriteGroupTest, RotationAboutAnAxisFollowsTheRightHandRule)
{
    Matrix4 m;
    // The axis is normalised first.
    MatrixRotationAxis(&m, Vector3(0.0f, 0.0f, 4.0f), 1.5707963f);
    ExpectNear(m.TransformPoint(Vector3(1.0f, 0.0f, 0.0f)), Vector3(0.0f, 1.0f, 0.0f), "x to y");
    MatrixRotationAxis(&m, Vector3(1.0f, 0.0f, 0.0f), 1.5707963f);
    ExpectNear(m.TransformPoint(Vector3(0.0f, 1.0f, 0.0f)), Vector3(0.0f, 0.0f, 1.0f), "y to z");
    // A third of a turn about (1, 1, 1) cycles the axes, taking x to y.
    MatrixRotationAxis(&m, Vector3(1.0f, 1.0f, 1.0f), 2.0943951f);
    ExpectNear(m.TransformPoint(Vector3(1.0f, 0.0f, 0.0f)), Vector3(0.0f, 1.0f, 0.0f), "third of a turn");
    // The homogeneous entries stay as in the identity, so the rotation adds no translation.
    EXPECT_EQ(m(3, 3), 1.0f);
    EXPECT_EQ(m(0, 3), 0.0f);
}

TEST(SpriteGroupManagerTest, OwnsRegisteredGroupsOnly)
{
    SpriteGroupManager manager;
    SpriteGroup* owned = manager.CreateSpriteGroup(4, nullptr, nullptr, false);
    // Create and Clone register their groups; the unowned group is not counted, which leaves 2.
    SpriteGroup* clone = manager.CloneSpriteGroup(owned);
    std::unique_ptr<SpriteGroup> unowned(manager.CreateSpriteGroupUnowned(2, nullptr, nullptr, false));
    EXPECT_EQ(manager.GetGroupCount(), 2u);

    // Not held: left alone (ASan would see a double delete otherwise).
    manager.DestroySpriteGroup(unowned.get());
    manager.DestroySpriteGroup(nullptr);
    EXPECT_EQ(manager.GetGroupCount(), 2u);
    EXPECT_EQ(unowned->GetCapacity(), 2u);

    // Destroying the source removes only that group, and the clone keeps its own capacity of 4.
    manager.DestroySpriteGroup(owned);
    EXPECT_EQ(manager.GetGroupCount(), 1u);
    EXPECT_EQ(clone->GetCapacity(), 4u);
    // Update runs over the one group still registered.
    manager.Update();
}

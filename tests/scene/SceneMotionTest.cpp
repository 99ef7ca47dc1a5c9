/*
 * Tests the scene's motion sub-animations (straight and spline movement over points, scale, rotate
 * and follow-mouse) and the free function WalkPolyline. The fixture builds its layers from an
 * inline scene on first use: "a" and "b" are 40 x 20, and "p" at (100, 50) holds "c" at (5, 5)
 * inside it. Each test hands a sub-animation a parsed element through Change, advances time with
 * Step or direct Update calls, and checks the layer's sprite. Records taken with CreateState are
 * then loaded onto another layer, usually "b", to show what LoadState rebuilds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "gametools/Spline.h"
#include "gametools/Sprite2D.h"
#include "gametools/xml/XMLParser.h"
#include "gui/support/GUIFixture.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneFollowMouseSubAnimation.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneMotionSubAnimations.h"
#include "scene/SceneStateRecords.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using namespace SceneTools;
using GameTools::XMLNode;

namespace {

// Three points on the x axis give a first segment of 10 units and a second of 30, 40 in all; at
// speed 10, one second covers 10 units.
const char* const kPath = "<points><p>0 0</p><p>10 0</p><p>40 0</p></points>";

class SceneMotionTest : public GUITest::GUIFixture {
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // Both are process-wide singletons, so they are emptied to keep earlier hovered layers and
        // logged messages out of this test's Errors() counts.
        HoveredLayerRegistry::Instance().Clear();
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The container goes before the tree it was built from, the reverse of their construction
        // order.
        layers.reset();
        tree.reset();
        HoveredLayerRegistry::Instance().Clear();
        GUIFixture::TearDown();
    }

    // One layer "a" of size 40 x 20; the elements are parsed on their own.
    SceneLayer* Layer()
    {
        // The scene is parsed and its layers created once, on the first call; later calls reuse
        // them. No data keeper is given, so these layers have no materials or models.
        if (layers == nullptr) {
            XMLNode<char>* raw = nullptr;
            GameTools::XMLParser().ParseString("<scene><layers><a size='40,20'/><b size='40,20'/>"
                                               "<p position='100,50' size='10,10'><c position='5,5' size='40,20'/></p>"
                                               "</layers></scene>",
                                               raw);
            tree.reset(raw);
            layers = std::make_unique<SceneLayerContainer>(raw, nullptr, &variables, nullptr, gui->GetRootWindow());
            // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
            // functions returning void.
            EXPECT_TRUE(layers->CreateLayers(false));
        }
        // Always returns layer "a"; other layers are reached through Sub or the container
        // directly.
        return layers->FindLayer("a", "");
    }
    template <class T>
    T* Sub(SubAnimationType type, const char* layer = "a")
    {
        // Called only for its side effect of creating the layers; the dynamic_cast yields nullptr
        // when the sub-animation is not a T, which the tests check with ASSERT_NE.
        Layer();
        return dynamic_cast<T*>(layers->FindLayer(layer, "")->GetAnimation()->GetSubAnimation(type));
    }
    XMLNode<char>* Element(const std::string& xml)
    {
        // Each parsed node is owned by elements until the fixture is destroyed, so the raw pointer
        // handed to Change stays valid for the whole test.
        XMLNode<char>* raw = nullptr;
        GameTools::XMLParser().ParseString(xml, raw);
        elements.emplace_back(raw);
        return raw;
    }
    // Frames of at most 10 ms (the timers clamp long frames): the clock, then the sub-animation with
    // the layer time.
    void Step(SceneSubAnimation* sub, u32 milliseconds)
    {
        // Example: Step(sub, 16) runs a 10 ms frame and then a 6 ms one, adding 0.016 to
        // layerTime; the flag is cleared before every update, so IsJustFinished afterwards
        // reflects only the last one.
        while (milliseconds > 0) {
            const u32 frame = milliseconds < 10 ? milliseconds : 10;
            milliseconds -= frame;
            StepFrame(frame);
            layerTime += static_cast<f32>(frame) / 1000.0f;
            sub->ClearJustFinished();
            sub->Update(layerTime);
        }
    }
    Vector2 Position() { return Layer()->GetSprite()->GetPosition(); }

    SceneVariableManager variables;
    std::unique_ptr<XMLNode<char>> tree;
    std::unique_ptr<SceneLayerContainer> layers;
    std::vector<std::unique_ptr<XMLNode<char>>> elements;
    f32 layerTime = 0.0f;
};

// end is the index of the point that closes the reached segment, and rest is how far into that
// segment the walk ends. Example: 20 with loop passes the first segment (10) and lands 10 into the
// second (30); 55 with loop wraps past 40 to 15, which is 5 into the second.
TEST(PolylineWalkTest, StartPlaceIsComputedAtOnce)
{
    const std::vector<Vector2> path{{0, 0}, {10, 0}, {40, 0}};
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct {
        f32 distance;
        bool loop;
        u32 end;
        f32 rest;
    } table[] = {
        {20.0f, true, 2, 10.0f},  {5.0f, false, 1, 5.0f}, {55.0f, true, 2, 5.0f},
        {55.0f, false, 2, 15.0f}, {1e9f, true, 1, 0.0f},  {100.0f, false, 2, 0.0f},
        {inf, true, 1, 0.0f},     {std::nanf(""), false, 1, 0.0f},
    };
    // Far past the end without loop: in the last segment, at once.
    const PolylineWalk far = WalkPolyline(path, 1e30f, false);
    EXPECT_EQ(far.end, 2u);
    // Only bounded by the last segment's length, since no exact value is asserted for so large a
    // distance.
    EXPECT_LT(far.rest, 30.0f);
    for (const auto& row : table) {
        const PolylineWalk walk = WalkPolyline(path, row.distance, row.loop);
        EXPECT_EQ(walk.end, row.end) << row.distance << " " << row.loop;
        EXPECT_NEAR(walk.rest, row.rest, 1e-3f) << row.distance << " " << row.loop;
        // The length follows end: 10 for the segment ending at point 1, 30 for the one ending at
        // point 2.
        EXPECT_FLOAT_EQ(walk.segmentLength, row.end == 1 ? 10.0f : 30.0f);
    }
}

TEST_F(SceneMotionTest, StraightMovementWalksItsPoints)
{
    auto* move = Sub<SceneMovementSubAnimation>(SubAnimationMovement);
    ASSERT_NE(move, nullptr);
    // T + S = 2 at speed 10: the first segment (10) is passed, 10 into the second (30).
    move->Change(Element(std::string("<movement speed='10' loop='0'>") + kPath + "</movement>"), 0.0f, 0.5f, 1.5f,
                 false);
    ASSERT_NE(move->GetSegmentControl(), nullptr);
    // The control's frame is the start point's index plus the fraction of the segment covered: 1 +
    // 10/30.
    EXPECT_NEAR(move->GetSegmentControl()->GetFrame(), 1.0f + 10.0f / 30.0f, 1e-5f);
    EXPECT_EQ(move->GetSegmentStart(), 1u);
    EXPECT_EQ(move->GetSegmentEnd(), 2u);
    // One second at speed 10 carries the sprite from 20 units to 30, and x equals the distance on
    // this flat path.
    Step(move, 1000);
    EXPECT_NEAR(Position().x, 30.0f, 1e-3f);
    EXPECT_TRUE(move->IsPlaying());

    // Paused, the control holds; resumed, it goes on and without loop completes at the last point.
    move->SetPaused(true);
    Step(move, 500);
    EXPECT_NEAR(Position().x, 30.0f, 1e-3f);
    move->SetPaused(false);
    // The next ten units reach the last point at x = 40.
    Step(move, 1000);
    EXPECT_NEAR(Position().x, 40.0f, 1e-3f);
    int finished = 0;
    // Over these five updates only one reports that the movement has just finished.
    for (int i = 0; i < 5; ++i) {
        Step(move, 10);
        finished += move->IsJustFinished() ? 1 : 0;
    }
    EXPECT_FALSE(move->IsPlaying());
    EXPECT_EQ(finished, 1);

    // With loop the last point jumps back to the first and it never completes.
    move->Change(Element(std::string("<movement speed='10' loop='1'>") + kPath + "</movement>"), 0.0f, 0.0f, 3.5f,
                 false);
    // S = 3.5 starts 35 units in; one second adds 10, which runs 5 past the 40-unit end and wraps.
    Step(move, 1000);
    // The overrun past the end carries into the first segment at the last segment's rate.
    EXPECT_NEAR(Position().x, 5.0f, 0.2f);
    EXPECT_TRUE(move->IsPlaying());

    // S = 1 at speed 10 starts 10 units in; instant keeps only the last point and ends there.
    move->Change(Element(std::string("<movement speed='10' loop='0'>") + kPath + "</movement>"), 0.0f, 0.0f, 1.0f,
                 false);
    // Frame 1.0 is the end of the first segment, 10 units along.
    EXPECT_NEAR(move->GetSegmentControl()->GetFrame(), 1.0f, 1e-5f);
    // A negative S takes a random place on the path.
    SetRandomSeed(9);
    std::vector<f32> places;
    for (int i = 0; i < 4; ++i) {
        move->Change(Element(std::string("<movement speed='10' loop='0'>") + kPath + "</movement>"), 0.0f, 0.0f,
                     -1.0f, false);
        places.push_back(move->GetSegmentControl()->GetFrame());
        EXPECT_GE(places.back(), 0.0f);
        EXPECT_LE(places.back(), 2.0f);
    }
    EXPECT_NE(places.front(), places.back());
    move->Change(Element(std::string("<movement>") + kPath + "</movement>"), 0.0f, 0.0f, 0.0f, true);
    // Instant mode keeps only the last point, and the 16 ms step gives two updates, enough to
    // place the sprite and end.
    EXPECT_EQ(move->GetPoints().size(), 1u);
    Step(move, 16);
    EXPECT_NEAR(Position().x, 40.0f, 1e-3f);
    EXPECT_FALSE(move->IsPlaying());

    // A path without points never completes.
    auto* empty = Sub<SceneMovementSubAnimation>(SubAnimationMovement, "b");
    // No "points" child is given, so there is nothing to walk.
    empty->Change(Element("<movement speed='10'/>"), 0.0f, 0.0f, 0.0f, false);
    Step(empty, 16);
    EXPECT_TRUE(empty->IsPlaying());
}

TEST_F(SceneMotionTest, SpeedAndPointsAreRead)
{
    auto* move = Sub<SceneMovementSubAnimation>(SubAnimationMovement);
    SetRandomSeed(3);
    // A two-number speed gives a random value between them on each Change of the same element.
    XMLNode<char>* ranged = Element("<movement speed='10 20'/>");
    for (int i = 0; i < 5; ++i) {
        move->Change(ranged, 0.0f, 0.0f, 0.0f, false);
        EXPECT_GE(move->GetSpeed(), 10.0f);
        EXPECT_LE(move->GetSpeed(), 20.0f);
    }
    // Spaces around the number are ignored.
    move->Change(Element("<movement speed=' 15 '/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(move->GetSpeed(), 15.0f);
    variables.SetVariable("v", "25");
    // %v% is replaced with the variable's value; at 638 a name with no variable gives 0.
    move->Change(Element("<movement speed='%v%'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(move->GetSpeed(), 25.0f);
    move->Change(Element("<movement speed='%none%'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(move->GetSpeed(), 0.0f);

    // Only <p> children become points, so the <q> child is skipped and two points remain.
    move->Change(Element("<movement><points><p>0 0</p><q>0 0.00005</q><p>10 0</p></points></movement>"), 0.0f,
                 0.0f, 0.0f, false);
    ASSERT_EQ(move->GetPoints().size(), 2u);
    EXPECT_EQ(move->GetPoints()[1].x, 10.0f);
    // Without a "points" child the points stay.
    move->Change(Element("<movement speed='1'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(move->GetPoints().size(), 2u);
}

TEST_F(SceneMotionTest, SplineMovement)
{
    auto* move = Sub<SceneMovementSubAnimation>(SubAnimationMovement);
    SetRandomSeed(7);
    // A spline through two points is built from four points (657); with three points at 675 it
    // keeps three.
    move->Change(Element("<movement speed='10' spline='1' loop='1'><points><p>0 0</p><p>100 0</p></points></movement>"),
                 5.0f, 1.0f, 1.0f, false);
    ASSERT_NE(move->GetSpline(), nullptr);
    EXPECT_EQ(move->GetPoints().size(), 4u);
    EXPECT_EQ(move->GetSplineStartTime(), 3.0f);
    const f32 length = move->GetSpline()->GetLength();
    // The speed is rescaled by the spline's length over the 100-unit straight distance between the
    // points.
    EXPECT_NEAR(move->GetSpeed(), 10.0f / 100.0f * length, 1e-3f);

    // A huge layer time finishes its frame at once, inside the path.
    move->Update(1e7f);
    EXPECT_TRUE(move->IsPlaying());
    EXPECT_TRUE(std::isfinite(Position().x));

    // The record rebuilds the spline from its points on another layer.
    auto record = move->CreateState(SubAnimationMovement);
    auto* other = Sub<SceneMovementSubAnimation>(SubAnimationMovement, "b");
    // The record carries the points, so layer "b" rebuilds a spline of the same length and start
    // time.
    other->LoadState(*record);
    ASSERT_NE(other->GetSpline(), nullptr);
    EXPECT_FLOAT_EQ(other->GetSpline()->GetLength(), length);
    EXPECT_EQ(other->GetSplineStartTime(), 3.0f);

    move->Change(Element("<movement speed='10' spline='1'><points><p>0 0</p><p>10 5</p><p>20 0</p></points></movement>"),
                 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(move->GetPoints().size(), 3u);
    EXPECT_EQ(move->GetSpline()->GetPointCount(), 3u);
}

TEST_F(SceneMotionTest, StraightRecordRecreatesTheControl)
{
    auto* move = Sub<SceneMovementSubAnimation>(SubAnimationMovement);
    move->Change(Element(std::string("<movement speed='10' loop='0'>") + kPath + "</movement>"), 0.0f, 0.0f, 0.0f,
                 false);
    // 1.5 s at speed 10 is 15 units: 5 into the second segment, which starts at point 1.
    Step(move, 1500);
    // The frame crossing a point carries its overrun at the old segment's rate.
    EXPECT_NEAR(Position().x, 15.0f, 0.3f);
    EXPECT_EQ(move->GetSegmentStart(), 1u);
    auto record = move->CreateState(SubAnimationMovement);
    auto* other = Sub<SceneMovementSubAnimation>(SubAnimationMovement, "b");
    other->LoadState(*record);
    ASSERT_NE(other->GetSegmentControl(), nullptr);
    // The rebuilt control has one frame for each of the three points.
    EXPECT_EQ(other->GetSegmentControl()->GetFrameCount(), 3);
    EXPECT_FLOAT_EQ(other->GetSegmentControl()->GetFrame(), move->GetSegmentControl()->GetFrame());
    EXPECT_EQ(other->GetSegmentStart(), 1u);
    EXPECT_TRUE(other->IsPlaying());

    // A record whose indexes point past its points is refused, logged, and changes nothing.
    auto* bad = dynamic_cast<SceneMovementSubAnimationState*>(record.get());
    // Index 7 lies past the record's three points, just as rangeLast 5 lies past the scale
    // record's two points.
    bad->segmentEnd = 7;
    auto* fresh = Sub<SceneScaleSubAnimation>(SubAnimationScale, "b");
    SceneScaleSubAnimationState scaleRecord;
    scaleRecord.neverStarted = false;
    scaleRecord.points = {{1, 1}, {2, 2}};
    scaleRecord.rangeLast = 5;
    MessageManager::Instance()->ClearMessages();
    other->LoadState(*bad);
    fresh->LoadState(scaleRecord);
    // Each refused record logs one error, and the fresh scale sub-animation stays never started,
    // without a control.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(fresh->IsNeverStarted());
    EXPECT_EQ(fresh->GetSegmentControl(), nullptr);
}

TEST_F(SceneMotionTest, ScaleRunsItsValues)
{
    auto* scale = Sub<SceneScaleSubAnimation>(SubAnimationScale);
    ASSERT_NE(scale, nullptr);
    // The first number after the element is the start time; the tests pass 0 for T and S here.
    scale->Change(Element("<scale speed='1' loop='0'><points><p>1 1</p><p>2 3</p></points></scale>"), 9.0f, 0.0f,
                  0.0f, false);
    // 0.25 s at one unit a second covers 0.25 of the sqrt 5 segment from (1, 1) to (2, 3).
    Step(scale, 250);
    // |(1, 2)| = sqrt 5 units long at one unit per second.
    const f32 t = 0.25f / std::sqrt(5.0f);
    EXPECT_NEAR(Layer()->GetSprite()->GetScale().x, 1.0f + t, 1e-4f);
    EXPECT_NEAR(Layer()->GetSprite()->GetScale().y, 1.0f + 2.0f * t, 1e-4f);
    auto record = scale->CreateState(SubAnimationScale);
    auto* other = Sub<SceneScaleSubAnimation>(SubAnimationScale, "b");
    other->LoadState(*record);
    ASSERT_NE(other->GetSegmentControl(), nullptr);
    // The restored control frame is the same fraction t, not a distance.
    EXPECT_FLOAT_EQ(other->GetSegmentControl()->GetFrame(), t);

    // One value sets it and ends.
    scale->Change(Element("<scale><points><p>0.5 0.5</p></points></scale>"), 0.0f, 0.0f, 0.0f, false);
    Step(scale, 16);
    // With a single value the scale is set at once and the sub-animation ends after one step.
    EXPECT_EQ(Layer()->GetSprite()->GetScale().x, 0.5f);
    EXPECT_FALSE(scale->IsPlaying());
}

TEST_F(SceneMotionTest, RotateTurnsAboutItsPivot)
{
    auto* rotate = Sub<SceneRotateSubAnimation>(SubAnimationRotate);
    ASSERT_NE(rotate, nullptr);
    Layer()->GetSprite()->SetRotationAbout(30.0f, Vector2());
    // Given a single angle, the sub-animation starts from the sprite's current rotation of 30
    // degrees.
    rotate->Change(Element("<rotate angle='90' speed='30' loop='0'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(rotate->GetFromAngle(), 30.0f);
    EXPECT_EQ(rotate->GetToAngle(), 90.0f);
    // One second at 30 degrees a second gives 60; at 2.5 s the angle would overrun 90, so it stops
    // there and ends.
    rotate->Update(1.0f);
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 60.0f, 1e-3f);
    rotate->Update(2.5f);
    EXPECT_FALSE(rotate->IsPlaying());
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 90.0f, 1e-3f);

    // "0 360" with loop turns for ever; the overrun carries into the next turn.
    rotate->Change(Element("<rotate angle='0 360' speed='90' loop='1'/>"), 0.0f, 0.0f, 0.0f, false);
    // Five seconds at 90 degrees a second is 450 degrees, one full turn plus 90.
    rotate->Update(5.0f);
    EXPECT_TRUE(rotate->IsPlaying());
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 90.0f, 1e-3f);

    // S = 1 at speed 10 starts 10 degrees in; paused it stays.
    rotate->Change(Element("<rotate angle='0 90' speed='10' loop='0'/>"), 4.0f, 0.0f, 1.0f, false);
    // Start time 4 with S = 1 puts the angle 10 degrees in at layer time 4.
    rotate->Update(4.0f);
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 10.0f, 1e-3f);
    rotate->SetPaused(true);
    rotate->Update(6.0f);
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 10.0f, 1e-3f);

    // Pivots on the 40 x 20 layer, where "top" is y = 20: position words or an explicit "point",
    // and the centre (20, 10) when neither is given.
    const struct {
        const char* attributes;
        Vector2 pivot;
    } pivots[] = {
        {"pivot='left top'", {0, 20}},  {"pivot='right'", {40, 10}},      {"pivot='center left'", {20, 10}},
        {"pivot='bottom'", {20, 0}},    {"point='3 4'", {3, 4}},          {"", {20, 10}},
    };
    for (const auto& row : pivots) {
        rotate->Change(Element(std::string("<rotate ") + row.attributes + "/>"), 0.0f, 0.0f, 0.0f, false);
        EXPECT_EQ(rotate->GetPivot().x, row.pivot.x) << row.attributes;
        EXPECT_EQ(rotate->GetPivot().y, row.pivot.y) << row.attributes;
    }

    // Instant: the to angle at once; the record restores every field.
    rotate->Change(Element("<rotate angle='10 45' speed='1' point='3 4'/>"), 2.0f, 0.0f, 0.0f, true);
    EXPECT_FALSE(rotate->IsPlaying());
    EXPECT_NEAR(Layer()->GetSprite()->GetRotation(), 45.0f, 1e-3f);
    auto record = rotate->CreateState(SubAnimationRotate);
    auto* other = Sub<SceneRotateSubAnimation>(SubAnimationRotate, "b");
    other->LoadState(*record);
    EXPECT_EQ(other->GetFromAngle(), 10.0f);
    EXPECT_EQ(other->GetToAngle(), 45.0f);
    EXPECT_EQ(other->GetStartTime(), 2.0f);
    EXPECT_EQ(other->GetPivot().x, 3.0f);
    EXPECT_FALSE(other->IsPlaying());
}

TEST_F(SceneMotionTest, FollowMouseCarriesTheSpriteAndBringsItHome)
{
    auto* follow = Sub<SceneFollowMouseSubAnimation>(SubAnimationFollowMouse, "p/c");
    ASSERT_NE(follow, nullptr);
    GameTools::Sprite2D* sprite = layers->FindLayer("p/c", "")->GetSprite();
    GUIWindow* home = sprite->GetParentWindow();
    ASSERT_NE(follow->GetDragWindow(), nullptr);
    // The drag window hangs under the container's overlay window.
    EXPECT_EQ(follow->GetDragWindow()->GetParent(), layers->GetOverlayWindow());
    const Vector2 screen = sprite->GetAbsolutePosition();

    // Picked: in the drag window at the same place on the screen; then it follows pointer 0.
    follow->Change(Element("<follow_mouse state='pick' extra_height='7' offset='1 2'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(follow->GetState(), SceneFollowMouseSubAnimation::Picked);
    EXPECT_EQ(sprite->GetParentWindow(), follow->GetDragWindow());
    EXPECT_EQ(follow->GetDragWindow()->GetLayer(), 7);
    EXPECT_EQ(sprite->GetPosition().x, 105.0f);
    EXPECT_EQ(sprite->GetPosition().y, 55.0f);
    EXPECT_EQ(sprite->GetAbsolutePosition().x, screen.x);
    EXPECT_EQ(sprite->GetAbsolutePosition().y, screen.y);
    gui->SetCursorPosition(Vector2(300.0f, 200.0f), 0);
    Step(follow, 10);
    // Following centres the 40 x 20 sprite on the cursor (minus half its size) and adds the offset
    // (1, 2).
    EXPECT_EQ(sprite->GetPosition().x, 300.0f - 20.0f + 1.0f);
    EXPECT_EQ(sprite->GetPosition().y, 200.0f - 10.0f + 2.0f);
    // Picking again while carried keeps the home it came from.
    follow->Change(Element("<follow_mouse state='pick'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(follow->GetHomePosition().x, 5.0f);
    EXPECT_EQ(follow->GetOffset().x, 0.0f);

    // Pausing hides the layer, resuming shows it.
    follow->SetPaused(true);
    EXPECT_FALSE(layers->FindLayer("p/c", "")->IsVisible());
    follow->SetPaused(false);
    EXPECT_TRUE(layers->FindLayer("p/c", "")->IsVisible());

    // Dropped: half a second back towards the home's place on the screen, then home in state 3.
    follow->Change(Element("<follow_mouse state='drop'/>"), 0.0f, 0.0f, 0.0f, false);
    const Vector2 start = sprite->GetPosition();
    // After 250 ms of the 500 ms return the sprite is halfway between where it was dropped and
    // (105, 55).
    Step(follow, 250);
    EXPECT_EQ(follow->GetState(), SceneFollowMouseSubAnimation::Dropping);
    EXPECT_NEAR(sprite->GetPosition().x, (start.x + 105.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(sprite->GetPosition().y, (start.y + 55.0f) / 2.0f, 1e-3f);
    Step(follow, 250);
    // Once home, the sprite is back in its home window at (5, 5), and the sub-animation goes on
    // playing.
    EXPECT_EQ(follow->GetState(), SceneFollowMouseSubAnimation::Put);
    EXPECT_EQ(sprite->GetParentWindow(), home);
    EXPECT_EQ(sprite->GetPosition().x, 5.0f);
    EXPECT_EQ(sprite->GetPosition().y, 5.0f);
    EXPECT_TRUE(follow->IsPlaying());

    // "put" leaves a carried sprite where it is on the screen, back in its home parent.
    follow->Change(Element("<follow_mouse state='pick'/>"), 0.0f, 0.0f, 0.0f, false);
    Step(follow, 10);
    follow->Change(Element("<follow_mouse state='put'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(sprite->GetParentWindow(), home);
    // The cursor is still at (300, 200), so the sprite stays at (300, 200) minus half its size,
    // with no offset.
    EXPECT_EQ(sprite->GetAbsolutePosition().x, 280.0f);
    EXPECT_EQ(sprite->GetAbsolutePosition().y, 190.0f);
    // Other words leave the state.
    follow->Change(Element("<follow_mouse state='lift'/>"), 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(follow->GetState(), SceneFollowMouseSubAnimation::Put);
}

TEST_F(SceneMotionTest, FollowMouseRecordKeepsTypeSixteenAndItsWindow)
{
    auto* follow = Sub<SceneFollowMouseSubAnimation>(SubAnimationFollowMouse, "p/c");
    GameTools::Sprite2D* sprite = layers->FindLayer("p/c", "")->GetSprite();
    GUIWindow* home = sprite->GetParentWindow();
    // The record's typeId is SubAnimationNone, both before and after picking, not the type asked
    // for.
    EXPECT_EQ(follow->CreateState(SubAnimationFollowMouse)->typeId, SubAnimationNone);
    follow->Change(Element("<follow_mouse state='pick' extra_height='4' offset='3 4'/>"), 0.0f, 0.0f, 0.0f, false);
    auto record = follow->CreateState(SubAnimationFollowMouse);
    auto* saved = dynamic_cast<SceneFollowMouseSubAnimationState*>(record.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->typeId, SubAnimationNone);
    EXPECT_EQ(saved->state, SceneFollowMouseSubAnimation::Picked);
    EXPECT_EQ(saved->homePosition.x, 5.0f);
    EXPECT_EQ(saved->offset.y, 4.0f);
    EXPECT_EQ(saved->extraHeight, 4);

    // Restored while put: a carried record takes the sprite back into the drag window, its
    // position value as the layer's record left it.
    follow->Change(Element("<follow_mouse state='put' extra_height='9'/>"), 0.0f, 0.0f, 0.0f, false);
    ASSERT_EQ(sprite->GetParentWindow(), home);
    const Vector2 value = sprite->GetPosition();
    // Changing the record's height shows that the drag window's layer comes from the record, not
    // from the element's 9.
    saved->extraHeight = 2;
    follow->LoadState(*record);
    EXPECT_EQ(follow->GetState(), SceneFollowMouseSubAnimation::Picked);
    EXPECT_EQ(sprite->GetParentWindow(), follow->GetDragWindow());
    EXPECT_EQ(follow->GetDragWindow()->GetLayer(), 2);
    EXPECT_EQ(sprite->GetPosition().x, value.x);
    // A record in the Put state returns the sprite to its home window.
    saved->state = SceneFollowMouseSubAnimation::Put;
    follow->LoadState(*record);
    EXPECT_EQ(sprite->GetParentWindow(), home);
}

} // namespace

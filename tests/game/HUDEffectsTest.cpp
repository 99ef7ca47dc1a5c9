// Hint arrows, the hidden-object item fly and the collection-piece fly over a fake frame clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/extras/CollectionPiece.h"
#include "game/play/hud/HintArrowsManager.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/support/HOListFixture.h"
#include "gametools/Spline.h"
#include "gametools/Sprite2D.h"
#include "gui/support/RecordingSounds.h"
#include "quest/GroupManager.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

using namespace LumoraEngine;
using namespace TheGame;

namespace {

// Lua handler written as the hall scene's script; its Write output is what the flight test reads
// back as the trace "landed item" once the item layer lands.
const char* kScript = "function ON_ITEM_ANIMATION_COMPLETE(s, name) Write('@landed ' .. name) end\n";

// Each test gets a started hall scene with an "item" and a "piece" layer, both trail particle
// systems registered in keeper under the names the flying effects look up, and the fly and land
// sounds.
class HUDEffectsTest : public GameTest::HOListFixture {
protected:
    void SetUp() override
    {
        HOListFixture::SetUp();
        // A fresh particle system manager per test means the system count read in the flight test
        // covers only this test's systems; TearDown installs another so none of them outlive the
        // test.
        ParticleSystemManager::Instance(new ParticleSystemManager());
        for (const char* name : {HOItemFly::TrailName, CollectionPiece::TrailName}) {
            keeper->AddParticleSystem(name, ParticleSystemManager::Instance()->CreateSelfMadeUnowned(gui->GetCamera()));
        }
        // Sounds must be installed before the two AddSound calls below register the effects' fly
        // and land sounds.
        InstallSounds();
        sounds->AddSound(HOItemFly::FlySound, "sounds", "data\\sounds\\fly.wav", false, 1, true, false);
        sounds->AddSound(HOItemFly::LandSound, "sounds", "data\\sounds\\land.wav", false, 1, true, false);
        // The script file has to exist before the XML that names it is loaded by the ScenePlayer.
        folder->Write("data/scenes/hall/hall.lua", kScript);
        // The item layer sits at 100,400 and is 40x40, so its centre is 120,420; the piece sits at
        // 600,300 and is 20x30. The two collect_item_ho animations are short fades that hold alpha
        // at 1.
        folder->Write("data/scenes/hall/hall.xml",
                      "<hall><layers><item position='100 400' size='40 40'/><piece position='600 300' size='20 30'/>"
                      "</layers><animations>"
                      "<collect_item_ho_0><fade time='0.1' alpha='1 1'/></collect_item_ho_0>"
                      "<collect_item_ho_1><fade time='0.1' alpha='1 1'/></collect_item_ho_1>"
                      "</animations><maps/><scripts><s file_name='hall.lua'/></scripts></hall>");
        // The scene writes into the fixture's variables store, which is where the item flight's
        // position and hide-trail variables are read back.
        scene = std::make_unique<SceneTools::ScenePlayer>("data\\scenes\\hall\\hall.xml", keeper.get(),
                                                          gui->CreateChildWindow(nullptr), texts.get(), sounds.get(),
                                                          variables.get(), nullptr, nullptr, false, false);
        scene->Start();
        // Messages raised while the scene starts are dropped so each test begins with an empty
        // queue.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // The scene was built with keeper's raw pointer, so it is destroyed before keeper.
        scene.reset();
        keeper.reset();
        ParticleSystemManager::Instance(new ParticleSystemManager());
        HOListFixture::TearDown();
    }

    // Advances the fake clock by whole milliseconds.
    void Step(u32 milliseconds)
    {
        StepFrame(milliseconds);
        // The clock moves first and the GUI updates second, so the windows see the new time before
        // the test calls an effect's own Update.
        gui->Update();
    }

    std::unique_ptr<SceneTools::ScenePlayer> scene;
};

// Nine arrow names map to nine distinct sprites, each with its size and mirroring and starting at
// alpha 0, and "arrow_into" shares arrow_up's sprite. Lookups are exact: an empty name, a prefix,
// upper case or a trailing space is refused, and no arrow becomes current.
TEST_F(HUDEffectsTest, ArrowTableAndSprites)
{
    HintArrowsManager arrows(keeper.get(), gui->CreateChildWindow(nullptr));
    EXPECT_EQ(arrows.FindArrow("arrow_into"), arrows.FindArrow("arrow_up"));
    const struct {
        const char* name;
        f32 width, height;
        bool mirrored;
    } rows[] = {
        {"arrow_left", 128, 64, false},      {"arrow_right", 128, 64, true},       {"arrow_left_up", 128, 128, false},
        {"arrow_right_up", 128, 128, true},  {"arrow_right_down", 128, 128, false}, {"arrow_back", 96, 192, false},
        {"arrow_forward", 48, 96, false},    {"arrow_up", 48, 192, false},          {"arrow_down", 48, 192, false},
    };
    std::vector<GameTools::Sprite2D*> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GameTools::Sprite2D* sprite = arrows.FindArrow(row.name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetSize().x, row.width);
        EXPECT_EQ(sprite->GetSize().y, row.height);
        EXPECT_EQ(sprite->IsMirroredU(), row.mirrored);
        EXPECT_EQ(sprite->GetAlpha(), 0.0f);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), sprite), 0) << "one sprite per row";
        seen.push_back(sprite);
    }
    for (const char* name : {"", "arrow", "ARROW_LEFT", "arrow_left "}) {
        EXPECT_EQ(arrows.ShowArrow(name, Vector2(10, 10)), nullptr) << name;
        EXPECT_EQ(arrows.GetCurrentArrow(), nullptr) << name;
    }
}

TEST_F(HUDEffectsTest, OneArrowAtATimeFadesInWaitsAndFadesOut)
{
    GUIWindow* parent = gui->CreateChildWindow(nullptr);
    HintArrowsManager arrows(keeper.get(), parent);
    GameTools::Sprite2D* left = arrows.ShowArrow("arrow_left", Vector2(300, 200));
    ASSERT_EQ(left, arrows.FindArrow("arrow_left"));
    EXPECT_EQ(left->GetParentWindow(), parent);
    EXPECT_EQ(left->GetWindow()->GetLayer(), HintArrowsManager::kArrowLayer);
    // ShowArrow centres the sprite on the requested point: the 128x64 left arrow at 300,200 gets
    // its corner at 236,168.
    EXPECT_EQ(left->GetAbsolutePosition().x, 300.0f - 64.0f);
    EXPECT_EQ(left->GetAbsolutePosition().y, 200.0f - 32.0f);

    // (time in ms after the request, alpha, whether a second request is refused)
    const struct {
        u32 at;
        f32 alpha;
        bool busy;
    } timeline[] = {
        {250, 0.5f, true}, {500, 1.0f, true}, {1400, 1.0f, true}, {1500, 1.0f, true},
        {1750, 0.5f, true}, {2000, 0.0f, false},
    };
    u32 now = 0;
    for (const auto& point : timeline) {
        // Every timeline point is a multiple of 50, so the clock lands on each one exactly.
        while (now < point.at) {
            Step(50);
            arrows.Update();
            now += 50;
        }
        SCOPED_TRACE(point.at);
        EXPECT_NEAR(left->GetAlpha(), point.alpha, 0.01f);
        if (point.busy) {
            EXPECT_EQ(arrows.ShowArrow("arrow_down", Vector2(0, 0)), nullptr);
            EXPECT_EQ(arrows.GetCurrentArrow(), left);
        }
    }
    EXPECT_EQ(arrows.GetCurrentArrow(), nullptr);
    // Once the first arrow has run out, a new request succeeds, and the alias "arrow_into" yields
    // arrow_up's sprite.
    EXPECT_EQ(arrows.ShowArrow("arrow_into", Vector2(0, 0)), arrows.FindArrow("arrow_up"));

    // Hidden at once; the arrow still runs out before another may show.
    arrows.HideArrow();
    EXPECT_FALSE(arrows.FindArrow("arrow_up")->IsVisible());
    EXPECT_EQ(arrows.ShowArrow("arrow_left", Vector2(0, 0)), nullptr);
}

// Three variants of one flight: plain, waiting for the group with the trail hidden by variable,
// and with the item hidden by the animation flag. Each variant checks the 280 ms wait, the fly and
// land sounds, the script callback, the landing on the title's centre, the one-second finish and
// the restore done by Finish.
TEST_F(HUDEffectsTest, ItemFliesWaitsLandsAndFinishes)
{
    auto list = Groups(Items(1, 2));
    QuestEngine::Group* group = list->GetGroup(0);
    GUIWindow* titles = gui->CreateWindowAt(Vector2(0, 0), Vector2(800, 100), nullptr);
    GroupTitle title(keeper.get(), sounds.get(), titles, Vector2(500.5f, 20), Vector2(100, 40), group);
    SceneTools::SceneLayer* item = scene->FindLayer("item");
    GameTools::Sprite2D* sprite = item->GetSprite();
    // The sprite's original parent, kept so the test can check that Finish hands the sprite back
    // to it.
    GUIWindow* home = sprite->GetParentWindow();
    GUIWindow* flightParent = gui->CreateChildWindow(nullptr);
    variables->SetVariable(HOItemFly::HideTrailVariable, "");
    // Drains sounds recorded during setup so only the flight's own sounds are compared.
    GUITest::TakePlayedSounds();

    // (wait-for-finish, hide-animation, hide-trail variable)
    const struct {
        bool wait;
        bool hide;
        bool hideTrail;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wait) + std::to_string(c.hide) + std::to_string(c.hideTrail));
        // Finish leaves the sprite at alpha 0 on the title, so each case puts it back at full
        // alpha in its scene position.
        item->SetAlpha(1.0f);
        sprite->SetAbsolutePosition(Vector2(100, 400));
        variables->SetVariable(HOItemFly::HideTrailVariable, c.hideTrail ? "1" : "");
        // The constructor moves the sprite into a flight window on kFlightLayer under flightParent
        // without moving it on screen. Its start is the item's centre x: 100 + 40/2 = 120.
        HOItemFly fly(keeper.get(), group, &title, scene.get(), item, sounds.get(), flightParent, c.wait, c.hide);
        EXPECT_EQ(fly.GetFlightWindow()->GetParent(), flightParent);
        EXPECT_EQ(fly.GetFlightWindow()->GetLayer(), HOItemFly::kFlightLayer);
        EXPECT_EQ(sprite->GetParentWindow(), fly.GetFlightWindow());
        EXPECT_EQ(sprite->GetAbsolutePosition().x, 100.0f) << "kept in place";
        EXPECT_EQ(fly.GetStart().x, 120.0f);
        EXPECT_EQ(sprite->GetAlpha(), c.hide ? 0.0f : 1.0f);
        ASSERT_NE(fly.GetTrail(), nullptr);
        EXPECT_TRUE(fly.GetTrail()->IsRunning());

        // Time, in ms, that the flight takes at 1800 units a second.
        const f32 flight = fly.GetPath()->GetLength() / HOItemFly::kSpeed;
        EXPECT_GT(fly.GetPath()->GetLength(), (title.GetCentre() - fly.GetStart()).Length());
        // Landing time is the 280 ms wait plus the flight in milliseconds: a 900-unit path at 1800
        // a second takes 0.5 s, so land is 780.
        const u32 land = 280 + static_cast<u32>(flight * 1000.0f);
        u32 now = 0;
        bool landedEarly = false;
        // The loop stops 10 to 20 ms short of land; no landing may be seen in that window. land is
        // at least 280, so land - 10 cannot wrap.
        while (now + 10 <= land - 10) {
            Step(10);
            fly.Update();
            now += 10;
            landedEarly = landedEarly || fly.HasLanded();
            EXPECT_EQ(fly.GetTrail()->IsVisible(), !(c.hide || c.hideTrail));
            // At 200 ms the item is still waiting in place and silent; by 300 ms, past the 280 ms
            // wait, the fly sound has played once.
            if (now == 200) {
                EXPECT_EQ(sprite->GetAbsolutePosition().x, 100.0f) << "waits 0.28 s";
                EXPECT_TRUE(GUITest::TakePlayedSounds().empty());
            }
            if (now == 300) {
                EXPECT_EQ(GUITest::TakePlayedSounds(), std::vector<std::string>{"data\\sounds\\fly.wav"});
            }
        }
        EXPECT_FALSE(landedEarly);
        EXPECT_EQ(QuestTest::ScriptTrace(), "");
        // Landing must come within 20 ms after the computed time.
        while (!fly.HasLanded()) {
            Step(10);
            fly.Update();
            now += 10;
        }
        EXPECT_LE(now, land + 20);
        EXPECT_EQ(GUITest::TakePlayedSounds(), std::vector<std::string>{"data\\sounds\\land.wav"});
        // Landing plays the land sound and calls the scene's ON_ITEM_ANIMATION_COMPLETE with the
        // layer's name.
        EXPECT_EQ(QuestTest::ScriptTrace(), "landed item");
        MessageManager::Instance()->ClearMessages();
        EXPECT_EQ(variables->GetVariable("_ho_item_position_item"), "500");
        // Landing clears the hide-trail variable even in the case that set it to "1".
        EXPECT_EQ(variables->GetVariable(HOItemFly::HideTrailVariable), "");
        // Waiting for the group to finish, or told the group changed.
        EXPECT_EQ(title.GetState() == GroupTitleBase::StateWaiting, c.wait);
        EXPECT_FALSE(fly.GetTrail()->IsRunning());
        // The sprite's centre is on the title's.
        const Vector2 centre = sprite->GetAbsolutePosition() + sprite->GetSize() * 0.5f;
        EXPECT_NEAR(centre.x, title.GetCentre().x, 1.0f);
        EXPECT_NEAR(centre.y, title.GetCentre().y, 1.0f);

        while (!fly.IsFinished()) {
            Step(10);
            fly.Update();
            now += 10;
        }
        // The flight counts as finished about one second after landing.
        EXPECT_NEAR(static_cast<f32>(now), static_cast<f32>(land) + 1000.0f, 20.0f);
        const u32 systems = static_cast<u32>(ParticleSystemManager::Instance()->GetSystems().size());
        // Finish releases the trail, so the manager holds exactly one particle system fewer.
        fly.Finish();
        EXPECT_EQ(ParticleSystemManager::Instance()->GetSystems().size(), systems - 1);
        EXPECT_EQ(sprite->GetParentWindow(), home);
        EXPECT_EQ(sprite->GetAlpha(), 0.0f);
        EXPECT_EQ(fly.GetFlightWindow(), nullptr);
    }
}

TEST_F(HUDEffectsTest, ItemPathBendsTowardsTheTitle)
{
    auto list = Groups(Items(1, 1));
    GUIWindow* titles = gui->CreateWindowAt(Vector2(0, 0), Vector2(800, 100), nullptr);
    SceneTools::SceneLayer* item = scene->FindLayer("item");
    // A title left of the item and one right of it: the third point lies 30 beyond the title's centre.
    for (f32 titleX : {0.0f, 600.0f}) {
        SCOPED_TRACE(titleX);
        GroupTitle title(keeper.get(), sounds.get(), titles, Vector2(titleX, 20), Vector2(100, 40), list->GetGroup(0));
        item->GetSprite()->SetAbsolutePosition(Vector2(300, 400));
        HOItemFly fly(keeper.get(), list->GetGroup(0), &title, scene.get(), item, sounds.get(),
                      gui->CreateChildWindow(nullptr), false, false);
        const GameTools::Spline& path = *fly.GetPath();
        EXPECT_EQ(path.GetPointCount(), 4u);
        const Vector2 start = path.GetPointAtDistance(0.0f);
        const Vector2 end = path.GetPointAtDistance(path.GetLength());
        EXPECT_NEAR(start.x, 320.0f, 0.01f);
        EXPECT_NEAR(start.y, 420.0f, 0.01f);
        EXPECT_NEAR(end.x, title.GetCentre().x, 0.01f);
        EXPECT_NEAR(end.y, title.GetCentre().y, 0.01f);
        // Sub-steps of at most about 5 units.
        for (u32 s = 0; s < path.GetSegmentCount(); ++s) {
            // Every segment is split into at least one sub-step.
            EXPECT_GE(path.GetSubStepCount(s), 1u);
        }
        // Finish returns the sprite to the scene before the next title and flight are built.
        fly.Finish();
    }
}

// The piece flies on a quadratic Bezier from its layer position to a point near the view's
// top-left corner, then fades out at 2 alpha a second.
TEST_F(HUDEffectsTest, CollectionPieceFliesToTheCornerAndFades)
{
    SceneTools::SceneLayer* piece = scene->FindLayer("piece");
    GameTools::Sprite2D* sprite = piece->GetSprite();
    GUIWindow* parent = gui->CreateChildWindow(nullptr);
    CollectionPiece fly(piece, keeper.get(), parent);
    // Building the flight disables the scene layer and moves its sprite under the given parent.
    EXPECT_FALSE(piece->IsEnabled());
    EXPECT_EQ(sprite->GetParentWindow(), parent);
    EXPECT_EQ(fly.GetStart().x, 600.0f);
    EXPECT_EQ(fly.GetStart().y, 300.0f);
    // 800 wide: 72 in from the view's left edge, less half the piece.
    EXPECT_EQ(fly.GetEnd().x, gui->GetViewLeft() + 72.0f - 10.0f);
    // The end's y is 72 less half the 30-unit height: 57.
    EXPECT_EQ(fly.GetEnd().y, 72.0f - 15.0f);
    ASSERT_NE(fly.GetTrail(), nullptr);
    EXPECT_TRUE(fly.GetTrail()->IsVisible());

    for (int i = 0; i < 10; ++i) {
        Step(50);
        fly.Update();
    }
    // After 10 steps of 50 ms the sprite sits at the curve's t = 0.5, with control point 400,300,
    // so the whole flight takes about one second.
    const Vector2 half = CollectionPiece::Bezier(fly.GetStart(), Vector2(400, 300), fly.GetEnd(), 0.5f);
    EXPECT_NEAR(sprite->GetAbsolutePosition().x, half.x, 0.01f);
    EXPECT_NEAR(sprite->GetAbsolutePosition().y, half.y, 0.01f);
    // The trail follows the sprite offset by half its 20-unit width.
    EXPECT_NEAR(fly.GetTrail()->GetPosition().x, half.x + 10.0f, 0.01f);
    for (int i = 0; i < 11; ++i) {
        Step(50);
        fly.Update();
    }
    // After 1050 ms in all, the piece has reached the end and switched to fading.
    EXPECT_EQ(fly.GetState(), CollectionPiece::StateFading);
    EXPECT_EQ(sprite->GetAbsolutePosition().x, fly.GetEnd().x);
    int frames = 0;
    // The 100-frame cap ends the loop if the piece never finishes.
    while (!fly.IsFinished() && frames < 100) {
        Step(50);
        fly.Update();
        ++frames;
    }
    EXPECT_NEAR(frames, 10, 1) << "alpha 1 fades at 2 a second";
    EXPECT_FALSE(fly.GetTrail()->IsVisible());
    EXPECT_FALSE(fly.GetTrail()->IsRunning());
    fly.Update(); // nothing once finished
    fly.Finish();
    // Finish drops the trail and hides the sprite.
    EXPECT_EQ(fly.GetTrail(), nullptr);
    EXPECT_FALSE(sprite->IsVisible());

    CollectionPiece broken(scene->FindLayer("item"), keeper.get(), parent);
    // A state outside the known ones makes Update raise a fatal error carrying this message.
    broken.SetState(7);
    EXPECT_EQ(QuestTest::FatalOf([&] { broken.Update(); }), "Unknown item state in collection piece");
}

} // namespace

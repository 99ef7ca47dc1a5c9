// The HUD drawn on the software device: the inventory strip and the UI bar in the read-back frame,
// the dim sprite darkening what lies under it, and a found item's picture flying onto its title.
// LM_HUD_FRAME_PNG=<file.png> keeps the HUD's frame, LM_HUD_FLY_PNG=<file.png> the landed item's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/itemlist/GroupTitle.h"
#include "game/play/itemlist/HOItemFly.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "game/support/HUDFixture.h"
#include "game/support/InventoryPanelData.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "quest/GroupManager.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace {

using namespace LumoraEngine;
using namespace TheGame;

constexpr std::uint32_t kBlue = 0xFF0000FFu;

struct Channels {
    unsigned r, g, b;
};

Channels At(const D3D8Test::Image& frame, int x, int y)
{
    const std::uint32_t p = frame.At(static_cast<UINT>(x), static_cast<UINT>(y));
    return {(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu};
}

// Pixels of the frame of one colour (within 8 per channel).
unsigned Count(const D3D8Test::Image& frame, Channels colour)
{
    unsigned count = 0;
    for (UINT y = 0; y < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            const Channels c = At(frame, static_cast<int>(x), static_cast<int>(y));
            const auto near = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 8; };
            count += near(c.r, colour.r) && near(c.g, colour.g) && near(c.b, colour.b) ? 1 : 0;
        }
    }
    return count;
}

// The centre of the pixels of one colour, in GUI units (y up), or (-1, -1) when there are none.
Vector2 CentreOf(const D3D8Test::Image& frame, Channels colour)
{
    double sx = 0.0, sy = 0.0;
    unsigned n = 0;
    for (UINT y = 0; y < frame.height; ++y) {
        for (UINT x = 0; x < frame.width; ++x) {
            const Channels c = At(frame, static_cast<int>(x), static_cast<int>(y));
            if (c.r == colour.r && c.g == colour.g && c.b == colour.b) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    if (n == 0) {
        return Vector2(-1.0f, -1.0f);
    }
    return Vector2(static_cast<f32>(sx / n), static_cast<f32>(frame.height - sy / n));
}

class HUDHost : public GameTest::HUDFixture {};

TEST_F(HUDHost, InventoryStripAndUIBarShowAndTheDimSpriteDarkens)
{
    MakeProfile(L"Anna");
    auto hud = MakeHUD();
    for (int i = 0; i < 5; ++i) {
        StepFrame(50);
        gui->Update();
        hud->GetInventory()->Update(false);
    }
    DrawFrame(); // labels make their glyph models on their first draw
    const D3D8Test::Image frame = DrawFrame();
    if (const char* path = std::getenv("LM_HUD_FRAME_PNG")) {
        LumoraTest::SaveFrame(frame, path);
    }
    // The strip's grey background and the bar's yellow parts.
    const Channels panel{(GameTest::kPanelColour >> 16) & 0xFFu, (GameTest::kPanelColour >> 8) & 0xFFu,
                         GameTest::kPanelColour & 0xFFu};
    EXPECT_GT(Count(frame, panel), 1000u);
    EXPECT_GT(Count(frame, Channels{255, 255, 0}), 1000u);

    // A pixel of the blue ground away from the widgets, before and under the dim sprite at 0.7.
    int gx = -1, gy = -1;
    for (UINT y = 0; y < frame.height && gx < 0; ++y) {
        for (UINT x = 0; x < frame.width && gx < 0; ++x) {
            if (frame.At(x, y) == kBlue) {
                gx = static_cast<int>(x);
                gy = static_cast<int>(y);
            }
        }
    }
    ASSERT_GE(gx, 0);
    hud->GetDimSprite()->SetAlpha(0.7f);
    gui->Update();
    const D3D8Test::Image dimmed = DrawFrame();
    const Channels under = At(dimmed, gx, gy);
    EXPECT_NEAR(static_cast<double>(under.b), 255.0 * 0.3, 3.0);
    EXPECT_EQ(under.r, 0u);
}

TEST_F(HUDHost, FoundItemFliesOntoItsTitle)
{
    MakeProfile(L"Anna");
    auto hud = MakeHUD();
    // A red item in a scene, and the title it flies to in the top right corner.
    ShaderDescriptor red;
    red.AddTexture("data\\ho\\red", false, true);
    DeclarePicture("test/red", "red", 8, 8, Color(1.0f, 0.0f, 0.0f, 1.0f));
    data->DeclareShader("test/red", red, false, false, -1, false, true);
    folder->Write("data/scenes/hall/hall.xml",
                  "<hall><layers><item shader='test/red' position='300,250' size='40,40'/></layers><animations>"
                  "<collect_item_ho_0><fade time='0.1' alpha='1 1'/></collect_item_ho_0>"
                  "<collect_item_ho_1><fade time='0.1' alpha='1 1'/></collect_item_ho_1></animations><maps/></hall>");
    SceneTools::ScenePlayer scene("data\\scenes\\hall\\hall.xml", data.get(), gui->CreateChildWindow(nullptr),
                                  texts.get(), sounds.get(), hud->GetSceneVariableManager(), nullptr, nullptr, false,
                                  false);
    scene.Start();
    auto list = Groups(Items(1, 1));
    GroupTitle title(data.get(), sounds.get(), gui->CreateChildWindow(nullptr), Vector2(600, 500), Vector2(100, 40),
                     list->GetGroup(0));
    const Channels itemColour{255, 0, 0};
    DrawFrame(); // the scene's sprites are placed by their first update
    const Vector2 before = CentreOf(DrawFrame(), itemColour);
    EXPECT_NEAR(before.x, 320.0f, 1.0f);
    EXPECT_NEAR(before.y, 270.0f, 1.0f);

    HOItemFly fly(data.get(), list->GetGroup(0), &title, &scene, scene.FindLayer("item"), sounds.get(),
                  hud->GetTopWindow(), false, false);
    const Vector2 target = title.GetCentre();
    f32 lastDistance = (target - before).Length();
    int frames = 0;
    while (!fly.HasLanded() && frames < 100) {
        StepFrame(50);
        gui->Update();
        fly.Update();
        ++frames;
        const Vector2 at = CentreOf(DrawFrame(), itemColour);
        ASSERT_GE(at.x, 0.0f) << "the picture shows in every frame of the flight";
        const f32 distance = (target - at).Length();
        if (frames > 6) { // after the wait it closes in on the title, frame by frame
            EXPECT_LT(distance, lastDistance) << frames;
        }
        lastDistance = distance;
    }
    ASSERT_TRUE(fly.HasLanded());
    const D3D8Test::Image landed = DrawFrame();
    if (const char* path = std::getenv("LM_HUD_FLY_PNG")) {
        LumoraTest::SaveFrame(landed, path);
    }
    const Vector2 end = CentreOf(landed, itemColour);
    EXPECT_NEAR(end.x, target.x, 1.5f);
    EXPECT_NEAR(end.y, target.y, 1.5f);
    fly.Finish();
}

} // namespace

/*
 * Drives the quest map over a running engine and checks what it presents. The test builds the
 * engine, the sprite registry, screen data, texts, hints and a scene variable store. It starts an
 * empty level scene under the map and then steps frames on a fake clock while injecting mouse
 * events. Each stepped frame runs the game's update order and reads back the presented D3D8 frame,
 * whose pixels the test counts. Hovering the garden's picture must show the scroll with its title
 * centred, a click must become a go-to place through a scene variable, and moving away must hide
 * the scroll again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "quest/DifficultySettings.h"
#include "quest/HintSystem.h"
#include "quest/Map.h"
#include "quest/support/ScreenData.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"
#include "support/TestFiles.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// The fake clock behind SetTickSource; only the frames lambda moves it, by 33 ticks a frame.
u32 g_ticks = 1000;
// Ignores its flag and returns the current fake tick count.
u32 FakeTicks(bool) { return g_ticks; }

// Opaque colours as 0xAARRGGBB, the layout frame.At returns.
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The 640 x 480 window shows the 640 x 480 GUI: GUI (x, y) is client pixel (x, 479 - y).
int Row(f32 y) { return 479 - static_cast<int>(y); }

// Pixels of one colour in the GUI rectangle [x0, x1) x [y0, y1).
unsigned CountIn(const D3D8Test::Image& frame, std::uint32_t colour, f32 x0, f32 y0, f32 x1, f32 y1)
{
    unsigned count = 0;
    // Bounds are truncated to ints, so a band from 7.0 to 36.0 covers rows 7 to 35; GUI y runs
    // upward and Row flips it to the image row.
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) {
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            // Only the part of the rectangle inside the 640 x 480 frame is counted, so rectangles
            // may reach past its edges.
            if (x >= 0 && x < 640 && y >= 0 && y < 480 && frame.At(static_cast<UINT>(x), static_cast<UINT>(Row(static_cast<f32>(y)))) == colour) {
                ++count;
            }
        }
    }
    return count;
}

TEST(MapHost, HoveredSlotShowsItsTitleOnTheScroll)
{
    // HostFolders gives the temporary root the data files go under and the engine settings
    // pointing at it.
    const LumoraTest::HostFolders folders("lm_map_host", L"Map Host");
    const fs::path& root = folders.root;
    const EngineSettings& settings = folders.settings;
    // The clock is switched before the engine is built, so every tick the engine reads comes from
    // g_ticks.
    SetTickSource(FakeTicks);
    {
        // The engine lives in the inner block and is destroyed at its end, after the explicit
        // resets at the bottom.
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(640.0f, 480.0f);
        SingletonScope services; // the sprite registry above the engine, gone before it
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        auto keeper = std::make_unique<GameTools::DataKeeper>();
        QuestTest::WriteScreenData(root / "base", *keeper);
        // The level scene has no layers and no maps, so it adds nothing of its own to the frame.
        const std::string levelScene = "<level><layers/><maps/></level>";
        LumoraTest::WriteFileBytes(root / "base/data/level.xml", std::vector<u8>(levelScene.begin(), levelScene.end()));
        auto fonts = std::make_unique<GUITools::GUIFontTool>();
        GUITools::GUITextTool texts;
        texts.LoadTextFile("data\\texts\\texts.xml");
        SceneTools::SceneVariableManager variables;
        QuestEngine::HintSystemSources sources;
        sources.variables = &variables;
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        sources.questPath = "data\\hint_system\\quest_se.xml";
        QuestEngine::HintSystem hints(sources);
        TheGame::DifficultySettings difficulty;
        // The current place is set before the map refreshes its locations and opens.
        variables.SetVariable("_current_place", "hall");
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();

        // The level's scene below, the map above it (the HUD's map window has layer 200).
        GUIWindow* layer = gui->GetMiddleLayerWindow();
        // Reads the data\level.xml written above into the middle layer window.
        auto level = std::make_unique<SceneTools::ScenePlayer>("data\\level.xml", keeper.get(), layer, nullptr, nullptr,
                                                               &variables, nullptr, nullptr, false, false);
        level->Start();
        // The map's window is a sibling of the level's scene in the same GUI layer; layer 200 puts
        // it above.
        GUIWindow* mapWindow = gui->CreateChildWindow(layer);
        mapWindow->SetLayer(200);
        auto map = std::make_unique<QuestEngine::Map>(nullptr, &texts, keeper.get(), nullptr, &hints, &difficulty,
                                                      &variables, mapWindow);
        map->RefreshLocations();
        map->Open();

        HWND window = Window::Instance()->GetHandle();
        // Steps count frames and returns only the last presented one; the earlier ones are read
        // and dropped.
        const auto frames = [&](int count) {
            D3D8Test::Image frame;
            for (int i = 0; i < count; ++i) {
                g_ticks += 33;
                // The game's order: input and the GUI, the screens' updates, then the drawing.
                engine.Update();
                level->Update();
                map->Update(false);
                engine.UpdateSystems();
                engine.Render();
                engine.EndFrame();
                // Read after EndFrame, so the image is what was presented.
                frame = D3D8Test::ReadPresentedFrame(device);
            }
            return frame;
        };
        // Client pixel (5, 5) is the top left corner, away from every slot.
        win32compat::InjectMouseMotion(window, 5, 5);
        D3D8Test::Image frame = frames(3);
        EXPECT_FALSE(map->GetScroll()->IsVisible());
        // No yellow anywhere in the frame means the scroll is not drawn at all.
        EXPECT_EQ(LumoraTest::CountPixels(frame, kYellow), 0u);

        // Over the garden's picture (100 x 80 at (200, 300)).
        win32compat::InjectMouseMotion(window, 250, Row(340.0f));
        frame = frames(4);
        // Setting LM_MAP_FRAME_PNG to a path saves the hovered frame for a look.
        if (const char* dump = std::getenv("LM_MAP_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // Hover index 1 is the garden; the ASSERTs stop the test here because every later check
        // depends on the hover.
        ASSERT_EQ(map->GetHoveredSlot(), 1);
        ASSERT_TRUE(map->GetScroll()->IsVisible());
        EXPECT_EQ(map->GetTitleLabel()->GetText(), L"Garden of many roses");
        // The scroll stands at the label's window + (50, 90): the garden's label is at (200, 260).
        const Vector2 scroll = map->GetScroll()->GetWindow()->GetAbsolutePosition();
        // 200 + 50 = 250 and 260 + 90 = 350.
        EXPECT_FLOAT_EQ(scroll.x, 250.0f);
        EXPECT_FLOAT_EQ(scroll.y, 350.0f);
        // The 100 x 100 box holds 10000 pixels; more than half of them must be yellow.
        EXPECT_GT(CountIn(frame, kYellow, scroll.x, scroll.y, scroll.x + 100.0f, scroll.y + 100.0f), 5000u);
        // The title is set centred in the band from (scroll - 245, scroll + 7), 490 x 29.
        const unsigned title = CountIn(frame, kWhite, scroll.x - 245.0f, scroll.y + 7.0f, scroll.x + 245.0f,
                                       scroll.y + 36.0f);
        EXPECT_GT(title, 30u);
        // All white in the frame lies in the title band, so the title draws nowhere else.
        EXPECT_EQ(CountIn(frame, kWhite, 0.0f, 0.0f, 640.0f, 480.0f), title);
        // The left half of the band, from scroll.x - 245 to scroll.x.
        const unsigned left = CountIn(frame, kWhite, scroll.x - 245.0f, scroll.y + 7.0f, scroll.x, scroll.y + 36.0f);
        // Between a quarter and three quarters of the title's white in the left half means it sits
        // centred on scroll.x, not set to one side.
        EXPECT_GT(left, title / 4);
        EXPECT_LT(left, title * 3 / 4);

        // A click on the garden's picture: the scene's script puts the slot's number into
        // "_map_go_to_place", and the map answers the garden.
        EXPECT_EQ(map->GetGoToPlace(), "");
        // Press and release go in separate frames at the hover point, each stepped once.
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, 250, Row(340.0f));
        frames(1);
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, 250, Row(340.0f));
        frames(1);
        // The variable holds "2" for hover slot 1, and the map answers the place's name.
        EXPECT_EQ(variables.GetVariable("_map_go_to_place"), "2");
        EXPECT_EQ(map->GetGoToPlace(), "garden");

        // Away from the slots the scroll goes.
        win32compat::InjectMouseMotion(window, 5, 5);
        frame = frames(2);
        EXPECT_FALSE(map->GetScroll()->IsVisible());
        EXPECT_EQ(LumoraTest::CountPixels(frame, kYellow), 0u);

        // The map and the level were given the keeper, so they go before it, and all of them
        // before the engine at the block's end.
        map.reset();
        level.reset();
        fonts.reset();
        keeper.reset();
    }
}

} // namespace

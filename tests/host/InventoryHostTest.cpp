/*
 * Runs an engine whose GUI is set to 640 x 480, builds an inventory slot and an item manager from
 * the quest test data, and sends the item flying from (60, 60) to the slot at (520, 380). Each
 * step adds 33 ms to the fake clock, updates the manager and runs one frame. While the picture is
 * flying and fully opaque, red must show inside it, and once the item lands green must show at the
 * slot icon's centre. The item is then taken onto the cursor and must follow injected mouse moves.
 * Test objects are reset in reverse order of creation before the engine goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "quest/InventoryItem.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/support/InventoryData.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Fake millisecond clock returned by FakeTicks; it starts at 1000 and each step adds 33.
u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

// Red is expected inside the flying or taken picture, and green at the slot icon's centre.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

std::uint32_t PixelAt(const D3D8Test::Image& frame, const Vector2& point)
{
    return LumoraTest::GuiPixel(frame, point.x, point.y);
}

TEST(InventoryHost, ItemFliesIntoItsSlotAndFollowsTheMouse)
{
    const LumoraTest::HostFolders folders("lm_inventory_host", L"Inventory Host");
    const fs::path& root = folders.root;
    const EngineSettings& settings = folders.settings;
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(640.0f, 480.0f);
        SingletonScope services; // the sprite registry above the engine, gone before it
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        auto keeper = std::make_unique<GameTools::DataKeeper>();
        QuestTest::WriteInventoryData(root / "base", *keeper);
        GUITools::GUITextTool texts;
        SceneTools::SceneVariableManager variables;
        GameTools::XMLNode<char>* items = nullptr;
        GameTools::XMLParser().ParseString(QuestTest::kInventoryXml, items);
        // Takes ownership of the parsed tree so it is freed when this scope ends.
        std::unique_ptr<GameTools::XMLNode<char>> itemsOwner(items);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();

        GUIWindow* layer = gui->GetMiddleLayerWindow();
        auto slot = std::make_unique<QuestEngine::InventorySlotBase>(layer, Vector2(64.0f, 64.0f));
        slot->SetPosition(Vector2(520.0f, 380.0f));
        auto manager = std::make_unique<QuestEngine::InventoryItemManager>(
            *items->GetChildByName("apple"), nullptr, keeper.get(), &texts, &variables, nullptr, nullptr);
        manager->GetIcon()->AttachToSlot(slot.get());
        manager->AddPart("apple");
        manager->ArriveFromPoint("apple", Vector2(60.0f, 60.0f), Vector2(520.0f, 380.0f), layer);
        ASSERT_TRUE(manager->GetFlight(0)->GetTrail()->IsRunning());

        // The slot's position (520, 380) plus half its 64-unit size: (552, 412).
        const Vector2 iconCentre(552.0f, 412.0f);
        D3D8Test::Image frame;
        int onPath = 0;
        // At most 60 steps of 33 ms, about two seconds of fake time, stopping early once no
        // flights remain.
        for (int i = 0; i < 60 && manager->HasFlights(); ++i) {
            g_ticks += 33;
            manager->Update(false);
            frame = LumoraTest::RunFrame(engine, device);
            ASSERT_EQ(frame.width, 640u);
            const QuestEngine::InventoryItem* picture = manager->HasFlights() ? manager->GetFlightItem(0) : nullptr;
            // Checked only while the picture flies at full alpha, so its pixel is exactly red and
            // not blended; the 30-unit offset lands inside the picture.
            if (picture != nullptr && picture->IsFlying() && picture->GetAlpha() > 0.9999f) {
                ++onPath;
                EXPECT_EQ(PixelAt(frame, picture->GetPosition() + Vector2(30.0f, 30.0f)), kRed);
            }
        }
        EXPECT_FALSE(manager->HasFlights());
        EXPECT_GE(onPath, 3);
        // Ten more steps after the flight ends, before checking that the item sits in its slot.
        for (int i = 0; i < 10; ++i) {
            g_ticks += 33;
            manager->Update(false);
            frame = LumoraTest::RunFrame(engine, device);
        }
        if (const char* dump = std::getenv("LM_INVENTORY_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_TRUE(manager->IsInSlot());
        EXPECT_EQ(PixelAt(frame, iconCentre), kGreen);

        // Taken onto the cursor, the picture follows the mouse the window reports.
        HWND window = Window::Instance()->GetHandle();
        manager->Take(layer);
        for (const Vector2& mouse : {Vector2(200.0f, 150.0f), Vector2(330.0f, 260.0f)}) {
            // GUI y to window row: 479 - y, e.g. 150 becomes row 329.
            win32compat::InjectMouseMotion(window, static_cast<int>(mouse.x), 479 - static_cast<int>(mouse.y));
            // Here the frame runs before the manager's update, the reverse of the flight loop
            // above.
            for (int i = 0; i < 6; ++i) {
                g_ticks += 33;
                frame = LumoraTest::RunFrame(engine, device);
                manager->Update(false);
            }
            g_ticks += 33;
            frame = LumoraTest::RunFrame(engine, device);
            EXPECT_NEAR(gui->GetCursorPosition(0).x, mouse.x, 1.0f);
            EXPECT_EQ(PixelAt(frame, mouse + Vector2(30.0f, 30.0f)), kRed);
            // Once taken, the icon no longer shows green at its slot centre.
            EXPECT_NE(PixelAt(frame, iconCentre), kGreen);
        }
        // The manager goes before the slot its icon is attached to, and the keeper last, all while
        // the engine is still alive.
        manager.reset();
        slot.reset();
        keeper.reset();
    }
}

} // namespace

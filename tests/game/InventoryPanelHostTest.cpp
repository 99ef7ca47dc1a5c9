/*
 * Runs the real engine with a 640x480 GUI, a D3D8 device and a fake tick source, builds an
 * Inventory on the middle layer, and checks rendered pixels rather than internal state alone. One
 * item is given through the give-item pop-up, and the test checks the pop-up picture and the busy
 * flag. It then closes the pop-up, waits for the picture's flight into slot 1, and checks that the
 * strip slides open, closes when the pointer is away and reopens at the top edge. Every frame
 * advances the shared clock by 50 ms, renders, and then updates the inventory, so all timings are
 * counted in those steps.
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
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "game/play/inventory/GiveItemPopUpWindow.h"
#include "game/play/inventory/Inventory.h"
#include "game/support/InventoryPanelData.h"
#include "gametools/DataKeeper.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"
#include "host/support/EngineFrames.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/support/InventoryData.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Fake clock read by the engine: each frame adds 50, so every timed motion in the test is
// deterministic.
u32 g_ticks = 1000;
// Ignores its flag and always returns the shared counter; it is installed with SetTickSource
// before the Engine is constructed.
u32 FakeTicks(bool) { return g_ticks; }

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

// Takes the point in GUI units and leaves the conversion to a frame pixel to LumoraTest::GuiPixel.
std::uint32_t PixelAt(const D3D8Test::Image& frame, const Vector2& point)
{
    return LumoraTest::GuiPixel(frame, point.x, point.y);
}

TEST(InventoryPanelHost, ItemGivenThroughThePopUpFliesIntoItsSlot)
{
    const LumoraTest::HostFolders folders("lm_inventory_panel_host", L"Inventory Panel Host");
    const fs::path& root = folders.root;
    const EngineSettings& settings = folders.settings;
    // Installed before the Engine is built, so the engine never sees the real clock.
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        gui->SetResolution(640.0f, 480.0f);
        SingletonScope services; // the sprite registry above the engine, gone before it
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        auto keeper = std::make_unique<GameTools::DataKeeper>();
        GameTest::WriteInventoryPanelData(root / "base", *keeper);
        GUITools::GUIFontTool fonts;
        GUITools::GUITextTool texts;
        SceneTools::SceneVariableManager variables;
        GameTools::XMLNode<char>* items = nullptr;
        GameTools::XMLParser().ParseString(QuestTest::kInventoryXml, items);
        // The parsed tree is owned here, but Inventory gets only the raw pointer, so the inventory
        // is reset at the end before this owner is destroyed.
        std::unique_ptr<GameTools::XMLNode<char>> itemsOwner(items);
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();
        HWND window = Window::Instance()->GetHandle();
        // Turns a GUI point into client pixels and injects real mouse motion, so the cursor moves
        // the way a player's would.
        const auto pointAt = [&](const Vector2& position) {
            const Vector2 client = gui->GUIToClient(position);
            win32compat::InjectMouseMotion(window, static_cast<int>(client.x), static_cast<int>(client.y));
        };
        auto inventory = std::make_unique<TheGame::Inventory>(items, keeper.get(), &variables, &texts, nullptr,
                                                              gui->GetMiddleLayerWindow(), nullptr);
        D3D8Test::Image frame;
        // Each step advances the clock, renders through the engine, then updates the inventory,
        // and keeps the last rendered image in frame for the pixel checks.
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                g_ticks += 50;
                frame = LumoraTest::RunFrame(engine, device);
                inventory->Update(false);
            }
        };
        // The pointer is parked low on the screen (y grows upward, as the top-edge point at y 475
        // shows), away from the strip, so the pointer rules leave it closed.
        pointAt(Vector2(600.0f, 300.0f));
        // Return() puts the coin into slot 0 at once, so the apple given next gets slot 1, the
        // slot whose centre is checked below.
        inventory->AddItem("coin")->GetItemManager()->Return();
        frames(3);
        // Confirms that the injected motion reached the GUI cursor before anything depends on the
        // pointer's place.
        EXPECT_NEAR(gui->GetCursorPosition(0).y, 300.0f, 1.0f);

        // Given through the pop-up, which the scene's script shows.
        inventory->AddItemViaPopup("apple");
        inventory->ShowGiveItemPopup();
        // The layer's alpha is forced to 1 so the pop-up is actually drawn in the frames that
        // follow.
        inventory->GetScene()->FindLayer("give_item_pop_up")->SetAlpha(1.0f);
        frames(10);
        EXPECT_EQ(PixelAt(frame, Vector2(420.0f, 330.0f)), kRed);
        EXPECT_EQ(PixelAt(frame, Vector2(270.0f, 390.0f)), GameTest::kPopUpColour);
        EXPECT_TRUE(inventory->IsBusy());
        // Centre of slot 1 in GUI units: strip origin 50, plus slot 1's x of 71 (67 step + 4
        // inset), plus 32 into the slot gives x 153; 10 + 32 gives y 42.
        const Vector2 slotCentre = Vector2(50.0f + 71.0f + 32.0f, 10.0f + 32.0f);
        EXPECT_NE(PixelAt(frame, slotCentre), kGreen);

        // The player closes it: the picture flies to the slot, and the strip opens to take it.
        inventory->GetPopUp()->RequestClose();
        inventory->GetScene()->FindLayer("give_item_pop_up")->SetAlpha(0.0f);
        // Waits at most 40 frames (2 s of fake time) for the flight into slot 1 to finish, so a
        // flight that never ends fails the check below instead of hanging the test.
        for (int i = 0; i < 40 && inventory->GetSlots()[1]->GetItemManager()->HasFlights(); ++i) {
            frames(1);
        }
        EXPECT_FALSE(inventory->GetSlots()[1]->GetItemManager()->HasFlights());
        // Six more frames let the strip finish sliding open after the picture lands.
        frames(6);
        // Setting this variable saves the last frame to the given path, for looking at a failing
        // picture.
        if (const char* dump = std::getenv("LM_INVENTORY_PANEL_FRAME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_TRUE(inventory->IsSlideOpen());
        EXPECT_FALSE(inventory->IsBusy());
        EXPECT_EQ(PixelAt(frame, slotCentre), kGreen);
        EXPECT_EQ(PixelAt(frame, Vector2(380.0f, 50.0f)), GameTest::kPanelColour);

        // Away from the strip it closes; the pointer at the top edge slides it down again.
        frames(40);
        EXPECT_FALSE(inventory->IsSlideOpen());
        EXPECT_NE(PixelAt(frame, Vector2(380.0f, 50.0f)), GameTest::kPanelColour);
        EXPECT_NE(PixelAt(frame, slotCentre), kGreen);
        // y 475 is 5 units below the top of the 480-high GUI, inside the edge zone that slides the
        // strip down.
        pointAt(Vector2(380.0f, 475.0f));
        frames(2);
        EXPECT_TRUE(inventory->IsSlideOpen());
        // Two 50 ms frames are not enough for a full slide, so the strip must sit strictly between
        // its raised place and 0.
        const f32 halfway = inventory->GetSlideParentWindow()->GetPosition().y;
        EXPECT_GT(halfway, -GameTest::kSlideRise);
        EXPECT_LT(halfway, 0.0f);
        frames(10);
        EXPECT_EQ(PixelAt(frame, Vector2(380.0f, 50.0f)), GameTest::kPanelColour);
        EXPECT_EQ(PixelAt(frame, slotCentre), kGreen);

        // The inventory goes first, while the data it reads and the engine are still alive; the
        // keeper follows, and both go before the engine's scope ends.
        inventory.reset();
        keeper.reset();
    }
}

} // namespace

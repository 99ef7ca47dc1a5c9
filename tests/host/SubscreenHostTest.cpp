/*
 * Whole-engine test of a quest location with a subscreen and a glint. It writes a hall scene, a
 * drawer subscreen with a Lua script, a glint list and quest and navigation files under a fresh
 * temp base folder. It then builds the engine, the sprite registry, a data keeper with one "plain"
 * shader, the hint system, a scene group holding the hall, the subscreen manager under the hall's
 * overlay window and the glint manager. One lambda drives every frame on a fake clock that moves
 * 100 ms at a time. The checks read back presented pixels: the drawer fading in and out, a click
 * on its veil closing it, and the glint shining once and never again after its quest is solved.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Window.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "gametools/DataKeeper.h"
#include "gametools/ScriptInitialiserBase.h"
#include "gametools/Sprite2D.h"
#include "gametools/SpriteManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "host/support/EngineFrames.h"
#include "quest/Glint.h"
#include "quest/GlintManager.h"
#include "quest/HintSystem.h"
#include "quest/LogicFrameState.h"
#include "quest/Subscreen.h"
#include "quest/SubscreenManager.h"
#include "quest/support/GlintData.h"
#include "scene/SceneEvent.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace {

namespace fs = std::filesystem;

// Fake clock for the engine's timer: the argument is ignored, and each test frame adds 100 to this
// value.
u32 g_ticks = 1000;
u32 FakeTicks(bool) { return g_ticks; }

// The hall: a blue backdrop and a red chest with the glint "shine" (quest "open_chest"). Its
// subscreen "drawer": a half-dark veil over everything, a close button and a green tray.
const char* const kHall = "<hall><layers>"
                          "<back position='0,0' size='640,480' shader='plain' color='0,0,1,1'/>"
                          "<chest position='100,100' size='100,60' shader='plain' color='1,0,0,1'/>"
                          "</layers><maps/></hall>";
// The veil spans the whole 640 x 480 GUI, so a click anywhere outside the tray and the close
// button lands on it. The tray covers GUI x 400 to 520 and y 300 to 380, which holds the probe
// point (460, 340).
const char* const kDrawer = "<drawer><layers>"
                            "<nightveil position='0,0' size='640,480' shader='plain' color='0,0,0,0.5'/>"
                            "<close_button type='button' position='560,400' size='40,40' shader='plain' color='1,1,1,1'/>"
                            "<tray position='400,300' size='120,80' shader='plain' color='0,1,0,1'/>"
                            "</layers><maps/><scripts><s file_name='drawer.lua'/></scripts></drawer>";
// Ties the hall scene and its glint file to the "drawer" subscreen that the subscreen manager
// reads from the "subscreens" child.
const char* const kLevel = "<level place='hall' scene_folder='loc' scene_file='hall.xml' glints_file='glints.xml'>"
                           "<subscreens><drawer scene_folder='loc' scene_file='drawer.xml'/></subscreens></level>";

// Makes the parent folders first, so any path under the base folder can be written. Binary mode
// keeps the text byte for byte.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The green byte of an ARGB read-back pixel, for example 0xFF006600 gives 0x66 = 102.
int Green(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }

// Scans every logged message for an exact match. The drawer's Lua handler writes its marker
// through Write, and the test looks for that marker here.
bool Logged(const std::string& text)
{
    MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (WideToString(log->GetMessage(i).text) == text) {
            return true;
        }
    }
    return false;
}

TEST(SubscreenHost, SubscreenFadesInClosesOnTheVeilAndAGlintShinesUntilSolved)
{
    // A per-process folder, cleared first, so leftovers of an earlier run or a parallel run under
    // another pid do not mix in.
    const fs::path root = fs::temp_directory_path() / ("lm_subscreen_host_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "user");
    const fs::path base = root / "base";
    WriteText(base / "data" / "scenes" / "loc" / "hall.xml", kHall);
    WriteText(base / "data" / "scenes" / "loc" / "drawer.xml", kDrawer);
    // ON_OPEN runs when the drawer opens; its marker is checked right after OpenSubscreen.
    WriteText(base / "data" / "scenes" / "loc" / "drawer.lua", "function ON_OPEN(s) Write('@drawer-open') end\n");
    WriteText(base / "data" / "scenes" / "loc" / "glints.xml", "<glints><shine layer='chest'/></glints>");
    // The final quest "open_chest" is solved by a click on the chest layer and owns the glint
    // "shine", so marking it solved later must stop the glint.
    WriteText(base / "data" / "hint_system" / "quest_se.xml",
              "<quests final_quest='open_chest'><hall><open_chest type='click' click_layer='chest' glints='shine'/>"
              "</hall></quests>");
    WriteText(base / "data" / "hint_system" / "navigation_se.xml",
              "<navigation start_location='hall'><hall/></navigation>");
    EngineSettings settings = LumoraTest::SmallWindowSettings(L"Subscreen Host", root / "user");
    settings.baseFolder = base.wstring();
    // Set before the engine exists so that every timer read sees the fake clock. It is undone only
    // after the engine's scope has closed.
    SetTickSource(FakeTicks);
    {
        Engine engine(settings);
        GUIManager* gui = GUIManager::Instance();
        // GUI units then match window pixels one to one, which GuiPixel and the injected mouse
        // positions both rely on.
        gui->SetResolution(640.0f, 480.0f);
        SingletonScope services; // the sprite registry above the engine, gone before it
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        auto keeper = std::make_unique<GameTools::DataKeeper>();
        // Registered under the name the scene XML's shader='plain' attributes look up.
        keeper->AddShader("plain", ShaderManager::Instance()->CreateShader(ShaderDescriptor(),
                                                                           ShaderManager::ShareManaged, true, false, -1));
        QuestTest::DeclareGlintMaterial(base, *keeper);
        SceneTools::SceneVariableManager variables;
        GameTools::ScriptInitialiserBase initialiser;
        SceneTools::SceneEventManager events;
        QuestEngine::HintSystemSources sources;
        sources.variables = &variables;
        sources.questPath = "data\\hint_system\\quest_se.xml";
        sources.navigationPath = "data\\hint_system\\navigation_se.xml";
        sources.alternativePath = "data\\hint_system\\quest_specialty_se.xml";
        auto hints = std::make_unique<QuestEngine::HintSystem>(sources);
        GameTools::XMLNode<char>* parsed = nullptr;
        // ParseString hands back a new node through parsed. The unique_ptr below owns it, and the
        // subscreen and glint managers read from it.
        GameTools::XMLParser().ParseString(kLevel, parsed);
        const std::unique_ptr<GameTools::XMLNode<char>> level(parsed);

        auto creator = std::make_unique<SceneTools::ScenePlayerCreatorBase>(keeper.get(), nullptr, nullptr, &variables,
                                                                             nullptr, &initialiser);
        auto group = std::make_unique<SceneTools::ScenePlayersGroup>(creator.get(), &events);
        SceneTools::ScenePlayer* hall =
            group->AddScene("hall", "data\\scenes\\loc\\hall.xml", gui->GetMiddleLayerWindow(), nullptr);
        // The subscreens hang under the location scene's overlay window, as the game builds them.
        auto subscreens = std::make_unique<QuestEngine::SubscreenManager>(
            "data\\scenes\\", level->GetChildByName("subscreens"), group.get(), hall->GetOverlayWindow());
        // Runs after the subscreen manager exists and starts every scene the group holds at that
        // point.
        for (size_t i = 0; i < group->GetCount(); ++i) {
            group->GetScenePlayer(i)->Start();
        }
        // Short waits so that the glint's turn comes within a few frames: 1 s each.
        auto glints = std::make_unique<QuestEngine::GlintManager>(
            keeper.get(), QuestEngine::GlintManager::Timing{0.0f, 1.0f, 1.0f, 1.0f}, "data\\scenes\\", "gameplay/glint",
            group.get(), subscreens.get(), hints.get(), level.get());
        // The D3D8 device whose presented back buffer each frame reads back.
        IDirect3DDevice8* device = static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice();

        // The game's frame: input, the level's objects, then the systems and the picture.
        auto frame = [&]() {
            // 100 ms per frame: at the drawer's 4 per second one frame fades it 0.4 of the way,
            // and thirty frames span 3 s of glint waits.
            g_ticks += 100;
            engine.Update();
            group->Update();
            GameTools::SpriteManager::Instance()->UpdateAnimations();
            GameTools::SpriteManager::Instance()->UpdateSprites();
            subscreens->Update(QuestEngine::LogicFrameState());
            // Enabled anew each frame, just before its update.
            glints->SetEnabled(true);
            glints->Update(false);
            engine.UpdateSystems();
            engine.Render();
            engine.EndFrame();
            return D3D8Test::ReadPresentedFrame(device);
        };
        const std::uint32_t blue = 0xFF0000FFu;
        const std::uint32_t green = 0xFF00FF00u;
        const std::uint32_t red = 0xFFFF0000u;
        // The first frame's picture goes unchecked; the second is the first one looked at.
        frame();
        D3D8Test::Image image = frame();
        // GUI (460, 340) lies inside the tray's rectangle, so only the blue backdrop may show
        // there while the drawer is shut.
        EXPECT_EQ(LumoraTest::GuiPixel(image, 460, 340), blue) << "the tray is not shown while the drawer is closed";

        // Opened: "ON_OPEN" runs; the tray fades in at 4 per second over the veiled hall.
        subscreens->OpenSubscreen("drawer", true);
        EXPECT_TRUE(Logged("@drawer-open"));
        image = frame();
        // After one 100 ms frame the fade is about 0.4, giving green near 0.4 × 255 = 102; the 60
        // to 160 window allows for blending and rounding.
        const int partly = Green(LumoraTest::GuiPixel(image, 460, 340));
        EXPECT_GT(partly, 60);
        EXPECT_LT(partly, 160);
        // Two more frames bring the fade past 1.0 (0.4, 0.8, 1.2), so the tray is fully opaque
        // green.
        image = frame();
        image = frame();
        EXPECT_EQ(LumoraTest::GuiPixel(image, 460, 340), green);
        // A point on the backdrop outside the tray: blue under the black veil at alpha 0.5 gives
        // about 0.5 × 255 ≈ 128 of blue, with red and green zero.
        const std::uint32_t veiled = LumoraTest::GuiPixel(image, 50, 240);
        EXPECT_EQ(veiled & 0xFFFFFF00u, 0xFF000000u);
        EXPECT_NEAR(static_cast<int>(veiled & 0xFF), 128, 2) << "the veil halves the backdrop";
        if (const char* dump = std::getenv("LM_SUBSCREEN_FRAME_PNG")) {
            LumoraTest::SaveFrame(image, dump);
        }

        // A click on the veil closes it; it fades out again.
        HWND window = Window::Instance()->GetHandle();
        // Client row 239 is GUI y 240 (479 − 239), the veiled point checked above. The motion
        // frame puts the cursor there before the press.
        win32compat::InjectMouseMotion(window, 50, 239);
        image = frame();
        win32compat::InjectMouseButton(window, 1, true, 50, 239);
        image = frame();
        win32compat::InjectMouseButton(window, 1, false, 50, 239);
        EXPECT_FALSE(subscreens->FindSubscreen("drawer")->IsOpened());
        EXPECT_FALSE(subscreens->IsAnyOpen());
        // One frame into the fade-out the tray is partly drawn, so its pixel is neither pure green
        // nor pure blue.
        image = frame();
        EXPECT_NE(LumoraTest::GuiPixel(image, 460, 340), green);
        EXPECT_NE(LumoraTest::GuiPixel(image, 460, 340), blue);
        for (int i = 0; i < 3; ++i) {
            image = frame();
        }
        // After three more frames the fade has run out, and both the tray and the veil are gone.
        EXPECT_EQ(LumoraTest::GuiPixel(image, 460, 340), blue);
        EXPECT_EQ(LumoraTest::GuiPixel(image, 50, 240), blue);

        // The glint's turn: it shines over the middle of the chest while its animation plays.
        QuestEngine::Glint* shine = glints->FindGlint("shine");
        int shone = 0;
        // Stops at the first frame the glint's sprite is visible, within 30 frames (3 s of the
        // fake clock), so shone ends as 0 or 1.
        for (int i = 0; i < 30 && shone == 0; ++i) {
            image = frame();
            if (shine->GetSprite()->IsVisible()) {
                ++shone;
                // (150, 130) is the chest's middle: it spans x 100 to 200 and y 100 to 160.
                EXPECT_GT(Green(LumoraTest::GuiPixel(image, 150, 130)), 200) << "the sparkle's middle";
                EXPECT_EQ(LumoraTest::GuiPixel(image, 105, 105), red) << "the chest's corner, outside the sparkle";
                if (const char* dump = std::getenv("LM_GLINT_FRAME_PNG")) {
                    LumoraTest::SaveFrame(image, dump);
                }
            }
        }
        EXPECT_EQ(shone, 1);

        // Solved: it never shines again.
        hints->GetQuestGraphA()->FindQuest("open_chest")->SetSolved(true);
        for (int i = 0; i < 30; ++i) {
            image = frame();
            EXPECT_FALSE(shine->GetSprite()->IsVisible());
            EXPECT_EQ(LumoraTest::GuiPixel(image, 150, 130), red);
        }

        // Torn down from the user to the used: glints hold the keeper, group and subscreens;
        // subscreens hold the group; the group holds the creator; the creator holds the keeper.
        // All go while the engine and the sprite registry still exist.
        glints.reset();
        subscreens.reset();
        group.reset();
        creator.reset();
        keeper.reset();
    }
    // Only after the engine's scope has closed, so nothing reads the clock once its source is
    // gone.
    SetTickSource(nullptr);
    fs::remove_all(root);
}

} // namespace

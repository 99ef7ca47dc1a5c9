// The demo game's rooms as the game shows them: the program started through its loader on the demo
// tree in a 1366 x 768 window ("v_fullscreen 0", so GUI units are window pixels), the logos clicked
// away, the menu put aside, and each room loaded as a level into the game's scene window; every
// clickable object shows its key colour inside its place on the read-back frame.

#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32.h"
#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "framework/LevelManagerBase.h"
#include "game/app/GUIGameUI.h"
#include "game/app/Game.h"
#include "game/app/GameData.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameLoader.h"
#include "game/app/Profile.h"
#include "game/play/GameLogic.h"
#include "game/play/GameLogicData.h"
#include "game/play/LevelManager.h"
#include "host/support/EngineFrames.h"
#include "scene/HoveredLayerRegistry.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

u32 g_ms = 1000;

class Loader : public TheGame::GameLoader {
public:
    explicit Loader(std::function<void(TheGame::Game&)> frames)
        : GameLoader(nullptr, nullptr, "-windowed test", 1), m_frames(std::move(frames))
    {
    }
    void MainLoop() override { m_frames(*static_cast<TheGame::Game*>(GetGame())); }

private:
    std::function<void(TheGame::Game&)> m_frames;
};

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class DemoRoomsHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("lm_demo_rooms_" + std::to_string(::getpid()));
        fs::remove_all(root);
        install = root / "install";
        Demo::WriteDemoData(install);
        FontBaker::WriteDemoFonts(install);
        Demo::WriteStartUpData(install);
        LumoraTools::WriteMenuDemoData(install);
        LumoraTools::WriteDemoArt(install);
        LumoraTools::WriteDemoSounds(install);
        LumoraTools::WriteDemoModels(install);
        for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            fs::create_directories(root / name);
            setenv(name, (root / name).c_str(), 1);
        }
        WriteText(root / "XDG_CONFIG_HOME" / "lumora" / "registry.reg",
                  "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"" +
                      install.string() + "\"\n");
        user = root / "XDG_DATA_HOME" / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
        // A window of the GUI's size on a desktop that holds it: GUI units are window pixels.
        WriteText(user / "Larkmoor 8 Survey.ini", "v_fullscreen 0\r\n");
        win32compat::SetDisplayOverride({1920, 1080, 32, 60}, {{1920, 1080, 32, 60}, {1366, 768, 32, 60}},
                                        RECT{0, 0, 1920, 1040});
        g_ms = 1000;
        SetTickSource([](bool) { return g_ms; });
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        win32compat::ClearDisplayOverride();
        GUIManager::Reset();
        RenderSystem::Reset();
        Window::Reset();
        MessageManager::Instance(new MessageManager(L"tests", false, false, L"", L""));
        FileManager::Instance(new FileManager(fs::temp_directory_path().wstring(), L"", false));
        for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            unsetenv(name);
        }
        fs::remove_all(root);
    }
    static D3D8Test::Image Frame(TheGame::Game& game)
    {
        g_ms += 33;
        game.Tick();
        return D3D8Test::ReadPresentedFrame(static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice());
    }

    fs::path root;
    fs::path install;
    fs::path user;
};

// Pixels of exactly the key colour (give or take two steps a channel) inside the object's place.
int KeyPixels(const D3D8Test::Image& frame, const LumoraTools::DemoObject& object)
{
    int n = 0;
    const int x0 = static_cast<int>(object.x);
    const int top = static_cast<int>(LumoraTools::kScreenHeight - object.y - object.h);
    for (int y = std::max(0, top); y < std::min<int>(frame.height, top + static_cast<int>(object.h)); ++y) {
        for (int x = std::max(0, x0); x < std::min<int>(frame.width, x0 + static_cast<int>(object.w)); ++x) {
            const std::uint32_t p = frame.At(x, y);
            const int d[3] = {static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((object.key >> 16) & 0xFF),
                              static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((object.key >> 8) & 0xFF),
                              static_cast<int>(p & 0xFF) - static_cast<int>(object.key & 0xFF)};
            n += std::abs(d[0]) <= 2 && std::abs(d[1]) <= 2 && std::abs(d[2]) <= 2;
        }
    }
    return n;
}

} // namespace

TEST_F(DemoRoomsHost, EveryRoomShowsItsObjectsInTheirKeyColours)
{
    bool ran = false;
    Loader loader([&](TheGame::Game& game) {
        ran = true;
        HWND window = Window::Instance()->GetHandle();
        D3D8Test::Image frame = Frame(game);
        ASSERT_EQ(frame.width, 1366u);
        ASSERT_EQ(frame.height, 768u);
        for (int i = 0; i < 400 && !game.GetLogos()->IsFinished(); ++i) {
            if (game.GetLogos()->GetState() == TheGame::GameHandlerLogos::Showing) {
                win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, 683, 668);
                Frame(game);
                win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, 683, 668);
            }
            Frame(game);
        }
        ASSERT_TRUE(game.GetLogos()->IsFinished());
        game.GetGUI()->GetMainMenuWindow()->SetVisible(false);

        TheGame::Profile profile(TheGame::Profile::ModeNew, L"Ann", (root / "profiles").wstring(), false);
        TheGame::LevelManager levels;
        for (int part = 0; part < 2; ++part) {
            profile.Activate(true);
            profile.SetGamePart(part);
            for (GameFramework::LevelRecord* level : levels.GetLevels(part)) {
                std::vector<std::string> lists;
                levels.GetLevelResources(level, lists);
                TheGame::GameLogicData keeper;
                for (const std::string& list : lists) {
                    keeper.LoadResourcesFile(list, true);
                }
                keeper.LoadExtraStep(-1);
                auto logic = std::make_unique<TheGame::GameLogic>(
                    nullptr, levels.GetStage(part), level, &levels, nullptr, nullptr, &profile, nullptr,
                    game.GetGameData(), &keeper, nullptr, game.GetGUI()->GetGameLogicBottomWindow(),
                    game.GetGUI()->GetGameLogicUpperWindow(), nullptr);
                while (!logic->Load()) {
                }
                const std::string place = logic->GetPlace();
                frame = Frame(game);
                for (const LumoraTools::DemoObject& object : LumoraTools::kDemoObjects) {
                    // The runes wait for the lamp in the niche: their lock is not shown yet.
                    if (place == object.scene && std::string(object.layer).rfind("rune_lock/", 0) != 0) {
                        EXPECT_GE(KeyPixels(frame, object), 12) << place << "/" << object.layer;
                    }
                }
                if (const char* prefix = std::getenv("LM_DEMO_ROOM_PNG")) {
                    LumoraTest::SaveFrame(frame, (std::string(prefix) + place + ".png").c_str());
                }
                logic.reset();
                SceneTools::HoveredLayerRegistry::Instance().Clear();
            }
        }
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
}

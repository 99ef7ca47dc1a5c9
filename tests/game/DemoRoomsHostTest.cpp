// The demo game's rooms as the game shows them: the program started through its loader on the demo
// tree, full screen on a 1366 x 768 desktop (so GUI units are screen pixels), the logos clicked
// away, the menu put aside, and each room loaded as a level into the game's scene window; every
// clickable object shows its key colour inside its place on the read-back frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "engine/gui/GUIWindow.h"
#include "framework/LevelManagerBase.h"
#include "game/app/GUIGameUI.h"
#include "game/app/Game.h"
#include "game/app/GameData.h"
#include "game/app/Profile.h"
#include "game/play/GameLogic.h"
#include "game/play/GameLogicData.h"
#include "game/play/LevelManager.h"
#include "game/support/DemoRun.h"
#include "host/support/EngineFrames.h"
#include "scene/HoveredLayerRegistry.h"
#include "tools/demo_art/DemoArt.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

using DemoRoomsHost = GameTest::DemoRun;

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
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        D3D8Test::Image frame = Frame(game);
        ASSERT_EQ(frame.width, 1366u);
        ASSERT_EQ(frame.height, 768u);
        PassLogos(game);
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
    }));
}

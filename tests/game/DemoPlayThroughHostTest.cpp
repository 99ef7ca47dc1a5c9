// The demo game played by its walkthrough (demo/walkthrough.txt) through the game's loader on the
// demo tree, full screen on a 1366 x 768 desktop (GUI units are screen pixels) with the fake clock: clicks injected at GUI points, keys and text injected into the window, each wait served
// within a frame budget. The steps run as far as the game serves them: the level's steps wait for
// the main menu's Play button and the level handlers.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compat/d3d8/D3D8Test.h"
#include "compat/win32/win32_ext.h"
#include "engine/platform/Window.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/support/GameRun.h"
#include "game/support/Walkthrough.h"
#include "host/support/EngineFrames.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace {

constexpr int kWaitFrames = 300;

class DemoPlayThroughHost : public GameTest::GameRun {
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        LumoraTools::WriteDemoArt(install);
        LumoraTools::WriteDemoSounds(install);
        LumoraTools::WriteDemoModels(install);
        // Full screen on a 1366 x 768 desktop: GUI units are screen pixels. (A window of that size on
        // a larger desktop would do the same, but a windowed run leaves the next runs of this process
        // with a window that a second copy of the program cannot bring back.)
        win32compat::SetDisplayOverride({1366, 768, 32, 60}, {{1366, 768, 32, 60}}, RECT{0, 0, 1366, 768});
        std::ifstream file(GameTest::WalkthroughFile());
        std::stringstream text;
        text << file.rdbuf();
        steps = GameTest::ParseWalkthrough(text.str());
    }
    void TearDown() override
    {
        win32compat::ClearDisplayOverride();
        GameRun::TearDown();
    }

    // True when the game is in the named state; "unknown" is set for a name this player cannot tell.
    static bool InState(TheGame::Game& game, const std::string& state, bool& unknown)
    {
        const SceneTools::SceneVariableManager& global = *game.GetGlobalStore();
        unknown = false;
        if (state == "logo") {
            return game.GetLogos()->GetState() == TheGame::GameHandlerLogos::Showing;
        }
        if (state == "welcome") {
            return game.GetLogos()->IsFinished() && global.GetVariable("_engine_track_welcome") == "track";
        }
        if (state == "main_menu") {
            return game.GetLogos()->IsFinished() && global.GetVariable("_activate_main_menu") == "ok" &&
                   global.GetVariable("_engine_track_welcome").empty() && global.GetVariable("_is_in_credits_wnd").empty();
        }
        if (state == "credits") {
            return global.GetVariable("_is_in_credits_wnd") == "1";
        }
        unknown = true;
        return false;
    }

    // True when a scene has the layer of that full path under the pointer.
    static bool Hovered(const std::string& path)
    {
        return SceneTools::HoveredLayerRegistry::Instance().FindByPath(path) != nullptr;
    }

    // The layer path of a click's target, or empty.
    static std::string TargetLayer(const GameTest::WalkStep& step)
    {
        const size_t colon = step.target.find(':');
        return colon == std::string::npos ? std::string() : step.target.substr(colon + 1);
    }

    // Plays the steps of one run from the first, stopping before the first step for which stop answers
    // true; the index of that step (or the end of the run).
    size_t PlayRun(TheGame::Game& game, int run, const std::function<bool(const GameTest::WalkStep&)>& stop)
    {
        HWND window = Window::Instance()->GetHandle();
        size_t i = 0;
        while (i < steps.size() && !(steps[i].kind == GameTest::WalkStep::Run && steps[i].run == run)) {
            ++i;
        }
        for (++i; i < steps.size() && steps[i].run == run; ++i) {
            const GameTest::WalkStep& step = steps[i];
            if (stop(step)) {
                return i;
            }
            SCOPED_TRACE("walkthrough line " + std::to_string(step.line));
            switch (step.kind) {
            case GameTest::WalkStep::Click: {
                const GameTest::Pixel at{static_cast<int>(step.x), static_cast<int>(LumoraTools::kScreenHeight - step.y)};
                win32compat::InjectMouseMotion(window, at.x, at.y);
                Frame(game);
                const std::string layer = TargetLayer(step);
                for (int f = 0; !layer.empty() && f < kWaitFrames && !Hovered(layer); ++f) {
                    Frame(game);
                }
                EXPECT_TRUE(layer.empty() || Hovered(layer)) << step.target;
                Click(game, at);
                break;
            }
            case GameTest::WalkStep::Key: {
                static const std::map<std::string, SDL_Scancode> keys = {
                    {"RETURN", SDL_SCANCODE_RETURN}, {"ESCAPE", SDL_SCANCODE_ESCAPE}, {"SPACE", SDL_SCANCODE_SPACE}};
                const auto key = keys.find(step.name);
                EXPECT_NE(key, keys.end()) << step.name;
                if (key != keys.end()) {
                    win32compat::InjectKey(window, key->second, true);
                    Frame(game);
                    win32compat::InjectKey(window, key->second, false);
                    Frame(game);
                }
                break;
            }
            case GameTest::WalkStep::Type:
                for (const char letter : step.name) {
                    const char text[2] = {letter, 0};
                    win32compat::InjectText(window, text);
                    Frame(game);
                }
                break;
            case GameTest::WalkStep::WaitVariable: {
                EXPECT_EQ(step.store, "global") << "the gameplay store needs a running level";
                int f = 0;
                while (f < kWaitFrames && game.GetGlobalStore()->GetVariable(step.name) != step.value) {
                    Frame(game);
                    ++f;
                }
                EXPECT_EQ(game.GetGlobalStore()->GetVariable(step.name), step.value) << step.name;
                break;
            }
            case GameTest::WalkStep::WaitState: {
                bool unknown = false;
                int f = 0;
                while (f < kWaitFrames && !InState(game, step.name, unknown) && !unknown) {
                    Frame(game);
                    ++f;
                }
                EXPECT_FALSE(unknown) << step.name;
                EXPECT_TRUE(InState(game, step.name, unknown)) << step.name;
                break;
            }
            case GameTest::WalkStep::Run:
                break;
            }
            if (HasFatalFailure()) {
                return i;
            }
        }
        return i;
    }

    std::vector<GameTest::WalkStep> steps;
};

} // namespace

// Run 1 from the logos through the welcome window to the main menu, where the walkthrough waits for
// the level. The log holds no error line.
TEST_F(DemoPlayThroughHost, RunOneReachesTheMainMenuWithAnn)
{
    bool ran = false;
    GameTest::LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        const D3D8Test::Image first = Frame(game);
        ASSERT_EQ(first.width, 1366u);
        const size_t stopped = PlayRun(game, 1, [](const GameTest::WalkStep& step) {
            return step.kind == GameTest::WalkStep::WaitState && step.name.rfind("level ", 0) == 0;
        });
        ASSERT_LT(stopped, steps.size());
        EXPECT_EQ(steps[stopped].name, "level hall");
        EXPECT_EQ(game.GetGlobalStore()->GetVariable("_engine_is_any_profile"), "1");
        if (const char* dump = std::getenv("LM_DEMO_MENU_PNG")) {
            LumoraTest::SaveFrame(Frame(game), dump);
        }
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
    // "profiles.pmf" names Ann as the current profile.
    TheGame::ProfileManager reread(user.wstring());
    ASSERT_NE(nullptr, reread.GetCurrentProfile());
    EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
    const std::string log = Log();
    EXPECT_EQ(log.find("<FONT color=\"#FF0000\">"), std::string::npos) << log;
}

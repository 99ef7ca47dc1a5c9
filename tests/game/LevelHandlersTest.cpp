// The level's two screen handlers over the global store: resources loaded in steps with the start
// location file, the level and HUD created, loaded and announced, pause, ESCAPE, leaving, and the
// destroy request with and without the return to the menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "framework/ProfileManagerBase.h"
#include "game/app/GameHandlerGameLogic.h"
#include "game/app/GameHandlerGameLogicLoading.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/MusicManager.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/HUDFixture.h"
#include "game/support/MenuFixture.h"
#include "host/support/EngineFrames.h"
#include "quest/GamePartState.h"
#include "quest/support/InventoryData.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::MessageManager;

namespace {

// Two levels of each part: the hall with a resource list and the yard; the tower and a place whose
// name starts a bonus-part start location.
const char* const kLevels =
    "<levels>"
    "<se start_place='hall'>"
    "<hall place='hall' scene_folder='hall' scene_file='hall.xml'>"
    "<resources><r file_name='data\\scenes\\hall\\resources.xml'/></resources></hall>"
    "<yard place='yard' scene_folder='hall' scene_file='yard.xml'>"
    "<resources><r file_name='data\\scenes\\hall\\yard_resources.xml'/></resources></yard>"
    "</se>"
    "<ce start_place='tower'><tower place='tower' scene_folder='hall' scene_file='yard.xml'/>"
    "<ce_tower place='ce_tower' scene_folder='hall' scene_file='yard.xml'/></ce>"
    "</levels>";

class LevelHandlersTest : public GameTest::HUDFixture {
protected:
    void SetUp() override
    {
        HUDFixture::SetUp();
        keys = new GameTest::ScriptedControls();
        LumoraEngine::Controls::Instance(keys);
        controls = nullptr;
        Write("data/levels/levels.xml", kLevels);
        Write("data/inventory_scenes/inventory_subscreens.xml", "<inventory_subscreens/>");
        Write("data/scenes/hall/hall.xml", GameTest::SceneText("<wall shader='hall/wall' position='0 0' size='800 600'/>"));
        Write("data/scenes/hall/yard.xml", GameTest::SceneText("<grass shader='yard/grass' position='0 0' size='800 600'/>"));
        Write("data/scenes/hall/resources.xml", "<resources><hall><shader name='wall' texture_name='wall'/></hall></resources>");
        Write("data/scenes/hall/yard_resources.xml", "<resources><yard><shader name='grass' texture_name='grass'/></yard></resources>");
        QuestTest::WriteSolidPng(folder->Path() / "data/scenes/hall/wall.png", LumoraEngine::Color(0.5f, 0.2f, 0.1f, 1.0f));
        QuestTest::WriteSolidPng(folder->Path() / "data/scenes/hall/grass.png", LumoraEngine::Color(0.1f, 0.6f, 0.1f, 1.0f));
        // The bonus part's map is the main part's.
        for (const char* file : {"scene", "scenes_names"}) {
            const std::filesystem::path map = folder->Path() / "data" / "map";
            std::filesystem::copy_file(map / (std::string(file) + ".xml"), map / (std::string(file) + "_ce.xml"));
        }
        Write("data/ui/gui_loaded.xml", GameTest::GUISceneText());
        Write("data/ui/main_menu_resources_loaded.xml", "<resources/>");
        Write("data/scenes/common/resources.xml", "<resources/>");
        Write("data/ui/main_menu_loaded.xml", GameTest::SceneText("<a/>"));

        levels = std::make_unique<LevelManager>();
        profiles = std::make_unique<ProfileManager>(folder->Wide() + L"/user");
        store = std::make_unique<SceneTools::SceneVariableManager>();
        ui = std::make_unique<GUIGameUI>(nullptr, texts.get(), store.get(), profiles.get(), data.get());
        menu = std::make_unique<GameMainMenu>(nullptr, texts.get(), profiles.get(), store.get(), ui->GetMainMenuWindow());
        loading = std::make_unique<GameHandlerGameLogicLoading>(levels.get(), profiles.get(), &levelResources,
                                                                 menu.get(), &level, &hud);
        logic = std::make_unique<GameHandlerGameLogic>(levels.get(), profiles.get(), sounds.get(), &music, nullptr,
                                                        texts.get(), data.get(), ui.get(), menu.get(), nullptr, &hud,
                                                        &level, &levelResources);
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        // In the game object's order: the level, the HUD, the level resources, then the handlers.
        delete level;
        level = nullptr;
        delete hud;
        hud = nullptr;
        delete levelResources;
        levelResources = nullptr;
        logic.reset();
        loading.reset();
        menu.reset();
        ui.reset();
        store.reset();
        profiles.reset();
        levels.reset();
        LumoraEngine::Controls::Instance(new LumoraEngine::Controls());
        HUDFixture::TearDown();
    }

    void Write(const std::string& path, const std::string& text) const { folder->Write(path, text); }
    // The current profile of the list, new, in the part (0 main, 1 bonus).
    Profile& Current(const std::wstring& name = L"Tester", int part = 0)
    {
        if (profiles->FindProfile(name) == nullptr) {
            profiles->CreateProfile(name);
        }
        profiles->SelectProfile(name);
        auto* current = dynamic_cast<Profile*>(profiles->GetCurrentProfile());
        current->SetGamePart(part);
        current->GetSceneVariableManager()->SetVariable("_current_place", "hall");
        return *current;
    }
    // One frame: the loading handler, then the game-logic handler, as the game orders them.
    void Frame()
    {
        StepFrame(33);
        loading->Update();
        logic->Update();
        keys->EndFrame();
    }
    // Frames until the state word changes from "loading" (at most ten); their number.
    int LoadResources()
    {
        Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
        for (int frame = 1; frame <= 10; ++frame) {
            Frame();
            if (Var(GameHandlerGameLogicLoading::StateVariable) != "loading") {
                return frame;
            }
        }
        return 0;
    }
    // Frames after the create request until the level is announced (at most ten); their number.
    int CreateLevel()
    {
        Set("_engine_create_game_logic", "1");
        for (int frame = 1; frame <= 10; ++frame) {
            Frame();
            if (logic->IsAnnounced()) {
                return frame;
            }
        }
        return 0;
    }
    // A level of the current profile's place, loaded and running.
    void Play()
    {
        ASSERT_EQ(LoadResources(), 2);
        ASSERT_EQ(CreateLevel(), 4);
    }
    GameLogic* Level() const { return static_cast<GameLogic*>(level); }
    std::string Var(const std::string& name) const { return store->GetVariable(name); }
    void Set(const std::string& name, const std::string& value) { store->SetVariable(name, value); }

    GameTest::ScriptedControls* keys = nullptr;
    std::unique_ptr<LevelManager> levels;
    std::unique_ptr<ProfileManager> profiles;
    std::unique_ptr<SceneTools::SceneVariableManager> store;
    std::unique_ptr<GUIGameUI> ui;
    std::unique_ptr<GameMainMenu> menu;
    MusicManager music;
    // The game object's members.
    GameFramework::GameLogicBase* level = nullptr;
    HUDManager* hud = nullptr;
    GameLogicData* levelResources = nullptr;
    std::unique_ptr<GameHandlerGameLogicLoading> loading;
    std::unique_ptr<GameHandlerGameLogic> logic;
};

} // namespace

TEST_F(LevelHandlersTest, ResourcesLoadInStepsWithTheLoadingWords)
{
    Current();
    Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
    Frame();
    EXPECT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "loading");
    ASSERT_NE(levelResources, nullptr);
    EXPECT_EQ(loading->GetDataKeeper(), levelResources);
    EXPECT_EQ(levelResources->GetQueueLength(), 1u);
    EXPECT_FALSE(levelResources->HasShader("hall/wall"));
    Frame();
    EXPECT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "loaded");
    EXPECT_TRUE(levelResources->HasShader("hall/wall"));
    // "loaded" is the data's to change; frames go by without work.
    Frame();
    EXPECT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "loaded");

    // The next level's resources: the previous keeper, used by nothing, goes at once.
    Current().GetCurrentPart().SetLevel(0, 1);
    EXPECT_EQ(LoadResources(), 2);
    EXPECT_TRUE(levelResources->HasShader("yard/grass"));
    EXPECT_FALSE(levelResources->HasShader("hall/wall"));
    EXPECT_EQ(loading->GetRetiredCount(), 0u);
}

TEST_F(LevelHandlersTest, RequestsWithoutACurrentProfileAreLoggedAndCleared)
{
    Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
    Set("_engine_create_game_logic", "1");
    Frame();
    EXPECT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "");
    EXPECT_EQ(Var("_engine_create_game_logic"), "");
    EXPECT_EQ(levelResources, nullptr);
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(hud, nullptr);
    EXPECT_EQ(QuestTest::LoggedLines(MessageManager::LevelError).size(), 2u);
}

TEST_F(LevelHandlersTest, StartLocationFileIsAppliedOncePerLoadedProfile)
{
    const struct {
        const char* what;
        const char* text; // null: no file
        int part;         // the profile's part before
        int partAfter;
        LevelLocation location;
        bool bonusOpened;
    } cases[] = {
        {"no file", nullptr, 0, 0, {0, 0}, false},
        {"empty file", "", 0, 0, {0, 0}, false},
        {"blank line", "  \r\n", 0, 0, {0, 0}, false},
        {"main place", "yard", 0, 0, {0, 1}, false},
        {"main place and line break", "yard\r\n", 0, 0, {0, 1}, false},
        {"bonus place", "ce_tower\n", 0, 1, {1, 1}, true},
        {"bonus part profile", "yard\n", 1, 1, {0, 0}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text != nullptr) {
            Write("start_location.txt", c.text);
        } else {
            std::filesystem::remove(folder->Path() / "start_location.txt");
        }
        Profile& profile = Current(L"Tester " + std::to_wstring(n++), c.part);
        ASSERT_TRUE(profile.GetApplyStartLocation());
        ASSERT_EQ(LoadResources(), 2);
        EXPECT_FALSE(profile.GetApplyStartLocation());
        EXPECT_EQ(profile.GetGamePart(), c.partAfter);
        const QuestEngine::GamePartState& part = profile.GetCurrentPart();
        EXPECT_EQ((LevelLocation{part.GetLevelStage(), part.GetLevelIndex()}), c.location);
        EXPECT_EQ(profile.IsMainGameCompleted(), c.bonusOpened);

        // Once per loaded profile: the next load leaves the profile where it stands.
        profile.SetGamePart(0);
        profile.GetMainPart().SetLevel(0, 0);
        ASSERT_EQ(LoadResources(), 2);
        EXPECT_EQ(profile.GetGamePart(), 0);
        EXPECT_EQ(profile.GetMainPart().GetLevelIndex(), 0);
    }

    // A place that no level has ends the program.
    Write("start_location.txt", "attic\n");
    Current(L"Lost");
    Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
    EXPECT_EQ(QuestTest::FatalOf([&] { Frame(); }), "Can't find level by place name 'attic'!");
}

TEST_F(LevelHandlersTest, CreateLoadAndAnnounce)
{
    Current();
    ASSERT_EQ(LoadResources(), 2);
    Set("_engine_create_game_logic", "1");
    Frame();
    EXPECT_EQ(Var("_engine_create_game_logic"), "");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Level()->GetPlace(), "hall");
    EXPECT_EQ(Level()->GetLevelKeeper(), levelResources);
    // The HUD was loaded once, right after the level was made.
    EXPECT_NE(hud->GetInventory(), nullptr);
    EXPECT_EQ(hud->GetLoadStep(), 8);
    // The level loads one stage a frame; the base runs it once it is announced.
    EXPECT_FALSE(logic->IsAnnounced());
    EXPECT_EQ(logic->GetGameLogic(), nullptr);
    EXPECT_EQ(Var("_engine_is_game_logic_loaded"), "");
    for (int frame = 2; frame <= 4; ++frame) {
        Frame();
        EXPECT_EQ(logic->IsAnnounced(), frame == 4);
    }
    EXPECT_EQ(logic->GetGameLogic(), level);
    EXPECT_FALSE(logic->IsPaused());
    EXPECT_EQ(Var("_engine_game_logic_state"), "game");
    EXPECT_EQ(Var("_engine_is_game_logic_loaded"), "1");
    EXPECT_EQ(Var("_engine_destroy_main_menu"), "1");
    EXPECT_TRUE(Level()->GetMainScene()->IsRunning());
    EXPECT_EQ(hud->GetLoadStep(), 8);
}

TEST_F(LevelHandlersTest, PauseFromTheFrameLoopOrTheDataAndResume)
{
    Current();
    Play();
    // A focus loss: the frame loop paused the level; the next frame tells the data.
    level->RequestPause(true);
    Frame();
    EXPECT_TRUE(logic->IsPaused());
    EXPECT_EQ(Var("_engine_game_logic_state"), "pause");
    EXPECT_EQ(Var("_engine_pause_window_state"), "instant_show");
    Set("_engine_pause_window_state", "");
    Frame();
    EXPECT_EQ(level->GetState(), GameFramework::GameLogicBase::StatePaused);
    EXPECT_EQ(Var("_engine_pause_window_state"), "");
    Set("_engine_game_logic_state", "game");
    Frame();
    EXPECT_EQ(level->GetState(), GameFramework::GameLogicBase::StateRunning);
    EXPECT_FALSE(logic->IsPaused());

    // The data's pause and resume.
    Set("_engine_game_logic_state", "pause");
    Frame();
    EXPECT_EQ(level->GetState(), GameFramework::GameLogicBase::StatePaused);
    EXPECT_TRUE(logic->IsPaused());
    EXPECT_EQ(Var("_engine_pause_window_state"), "");
    Set("_engine_game_logic_state", "something");
    Frame();
    EXPECT_EQ(level->GetState(), GameFramework::GameLogicBase::StatePaused);
    Set("_engine_game_logic_state", "game");
    Frame();
    EXPECT_EQ(level->GetState(), GameFramework::GameLogicBase::StateRunning);
}

TEST_F(LevelHandlersTest, EscapeWithoutAltWhileTheMenuButtonIsAvailable)
{
    Current();
    Play();
    const struct {
        const char* what;
        const char* held;
        bool menuButtonOut;
        bool paused;
        bool escape;
    } cases[] = {
        {"plain", nullptr, false, false, true},     {"left alt", "LALT", false, false, false},
        {"right alt", "RALT", false, false, false}, {"menu button out", nullptr, true, false, false},
        {"paused", nullptr, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Set("_gl_is_escape_pressed", "");
        // The level moves the menu button out while the UI is hidden.
        Level()->GetVariables()->SetVariable("_hide_ui", c.menuButtonOut ? "1" : "");
        Set("_engine_game_logic_state", c.paused ? "pause" : "game");
        Frame();
        if (c.held != nullptr) {
            keys->Hold(c.held, true);
        }
        keys->Press("ESCAPE");
        Frame();
        EXPECT_EQ(ui->IsMenuButtonAvailable(), !c.menuButtonOut);
        EXPECT_EQ(Var("_gl_is_escape_pressed"), c.escape ? "1" : "");
        keys->Hold("ESCAPE", false);
        if (c.held != nullptr) {
            keys->Hold(c.held, false);
        }
        Set("_engine_game_logic_state", "game");
        Frame();
    }
}

TEST_F(LevelHandlersTest, LeavingForTheNextLevelOrAtTheEndOfTheGame)
{
    const struct {
        const char* what;
        int part;
        bool gameOver;
    } cases[] = {{"travel", 0, false}, {"end of the main game", 0, true}, {"end of the bonus game", 1, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"_engine_game_logic_destroying_state", "_engine_recreate_game_logic",
                                 "_engine_is_main_menu", "_show_congrats_window", "main_menu_window_state",
                                 "main_menu_credits_window_state"}) {
            Set(name, "");
        }
        Profile& profile = Current(L"Tester " + std::to_wstring(n++), c.part);
        profile.GetCurrentPart().SetLevel(c.part, 0);
        Play();
        if (c.gameOver) {
            // The level's own frame sees the request and leaves.
            Level()->GetVariables()->SetVariable("_game_is_over", "1");
        } else {
            level->SetState(GameFramework::GameLogicBase::StateLeaving);
        }
        Frame();
        EXPECT_EQ(Var("_engine_game_logic_destroying_state"), "start");
        EXPECT_EQ(Var("_engine_recreate_game_logic"), c.gameOver ? "" : "1");
        EXPECT_EQ(Var("_engine_is_main_menu"), c.gameOver ? "1" : "");
        EXPECT_EQ(Var("_show_congrats_window"), c.gameOver ? (c.part == 1 ? "ce" : "se") : "");
        EXPECT_EQ(Var("main_menu_window_state"), c.gameOver ? "hide" : "");
        EXPECT_EQ(Var("main_menu_credits_window_state"), c.gameOver ? "show" : "");
        // The base no longer runs it; it waits in its slot for the destroy or create request.
        EXPECT_EQ(logic->GetGameLogic(), nullptr);
        ASSERT_NE(level, nullptr);
        Set("_engine_destroy_game_logic", "1");
        Frame();
        EXPECT_EQ(level, nullptr);
        EXPECT_EQ(hud == nullptr, c.gameOver);
    }
}

TEST_F(LevelHandlersTest, DestroyKeepsTheHUDUnlessTheMenuComesBack)
{
    Current();
    Play();
    HUDManager* first = hud;
    Set("_engine_destroy_game_logic", "1");
    Frame();
    EXPECT_EQ(Var("_engine_destroy_game_logic"), "");
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(logic->GetGameLogic(), nullptr);
    EXPECT_FALSE(logic->IsAnnounced());
    EXPECT_EQ(Var("_engine_game_logic_state"), "loading");
    EXPECT_EQ(Var("_engine_create_main_menu"), "");
    EXPECT_EQ(hud, first);

    // The next level reuses the HUD without loading it again.
    ASSERT_EQ(CreateLevel(), 4);
    EXPECT_EQ(hud, first);
    EXPECT_EQ(hud->GetLoadStep(), 8);
    EXPECT_EQ(Level()->GetMainScene()->GetParentWindow(), ui->GetGameLogicBottomWindow());

    // Back to the menu: the HUD goes with the level.
    Set("_engine_is_main_menu", "1");
    Set("_engine_destroy_game_logic", "1");
    Frame();
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(hud, nullptr);
    EXPECT_EQ(Var("_engine_create_main_menu"), "1");
    EXPECT_EQ(Var("_engine_game_logic_state"), "loading");
}

TEST_F(LevelHandlersTest, TheLeftLevelKeepsItsResourcesUntilItIsGone)
{
    Current();
    Play();
    GameLogicData* hallResources = levelResources;
    const auto wallShown = [&] {
        const D3D8Test::Image frame = DrawFrame();
        const std::uint32_t p = frame.At(frame.width / 2, frame.height / 2);
        if (std::getenv("LM_LEVEL_HANDLERS_PNG") != nullptr) {
            LumoraTest::SaveFrame(frame, std::getenv("LM_LEVEL_HANDLERS_PNG"));
        }
        return ((p >> 16) & 0xFF) == 127 && ((p >> 8) & 0xFF) == 51;
    };
    level->SetState(GameFramework::GameLogicBase::StateLeaving);
    Frame();
    ASSERT_EQ(Var("_engine_recreate_game_logic"), "1");
    DrawFrame();
    EXPECT_TRUE(wallShown());
    Current().GetCurrentPart().SetLevel(0, 1);

    // The yard's resources load while the hall, left but not yet deleted, is still drawn from its own.
    Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
    for (int i = 0; i < 2; ++i) {
        Frame();
        EXPECT_TRUE(wallShown());
    }
    ASSERT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "loaded");
    EXPECT_EQ(loading->GetRetiredCount(), 1u);
    ASSERT_NE(levelResources, hallResources);

    // The data asks for the next level: the hall goes; the HUD's lists come from its keeper until the
    // yard has loaded.
    Set("_engine_create_game_logic", "1");
    Frame();
    EXPECT_EQ(Level()->GetPlace(), "yard");
    EXPECT_EQ(loading->GetRetiredCount(), 1u);
    for (int i = 0; i < 4; ++i) {
        Frame();
        DrawFrame();
    }
    EXPECT_TRUE(logic->IsAnnounced());
    EXPECT_EQ(loading->GetRetiredCount(), 0u);
    EXPECT_FALSE(wallShown());
}

TEST_F(LevelHandlersTest, TravelWithTheNextLoadAndCreateInOneFrame)
{
    Current();
    Play();
    GameLogicData* hallResources = levelResources;
    level->SetState(GameFramework::GameLogicBase::StateLeaving);
    Frame();
    ASSERT_EQ(Var("_engine_recreate_game_logic"), "1");

    // The data asks for the yard's resources and the new level in one frame: the loading handler
    // runs first, while the hall still holds its keeper.
    Current().GetCurrentPart().SetLevel(0, 1);
    Set(GameHandlerGameLogicLoading::StateVariable, "can_load");
    Set("_engine_create_game_logic", "1");
    Frame();
    DrawFrame();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Level()->GetPlace(), "yard");
    EXPECT_NE(levelResources, hallResources);
    EXPECT_EQ(loading->GetRetiredCount(), 1u);
    for (int i = 0; i < 5; ++i) {
        Frame();
        DrawFrame();
    }
    EXPECT_TRUE(logic->IsAnnounced());
    EXPECT_EQ(Var(GameHandlerGameLogicLoading::StateVariable), "loaded");
    EXPECT_EQ(loading->GetRetiredCount(), 0u);
    EXPECT_TRUE(levelResources->HasShader("yard/grass"));
}

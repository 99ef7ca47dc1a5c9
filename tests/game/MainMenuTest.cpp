// The global variable hub: the main-menu scene on the global store, the difficulty request, the play
// statistics, the full-screen video requests and the typed layer look-ups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/MessageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/session/VideoManager.h"
#include "game/support/MenuFixture.h"
#include "gametools/Sprite2D.h"
#include "gametools/VideoPlayer.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"
#include "quest/HintSystem.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::f32;
using LumoraEngine::i32;

namespace {

// Menu tests on the fixture's global variable store and GUI.
class MainMenuTest : public GameTest::MenuFixture {
protected:
    // Only the profile manager can be given; the other services are passed as null.
    std::unique_ptr<GameMainMenu> Make(GameFramework::ProfileManagerBase* profiles = nullptr)
    {
        return std::make_unique<GameMainMenu>(nullptr, nullptr, profiles, store.get(), gui->GetMiddleLayerWindow());
    }
    // An unset variable reads as an empty string.
    std::string Var(const std::string& name) const { return store->GetVariable(name); }
    std::wstring LabelText(const GameMainMenu& menu, const std::string& path) const
    {
        // GetLayerLabel raises a fatal error when the layer is missing or not a text label, so
        // this never dereferences null.
        return menu.GetLayerLabel(path)->GetText();
    }
};

// A label that shows the reload flag as the scene's first frame sees it, and again on "probe".
const char* kProbeLayers = "<seen type='text_label' maps='m'/><play type='button'/><volume type='slider'/>";
// "_init" runs on the scene's first frame and "probe" when fired; the show animation sets the
// label from the "#...#" variable reference.
const char* kProbeRest = "<maps><m><a event='_init' animation='show'/><b event='probe' animation='show'/></m></maps>"
                         "<animations><show><text_label text=\"'#_engine_reload_main_menu#'\"/></show></animations>";

} // namespace

// Each case fills a fresh store and checks that ApplyDifficultySettings gives the defaults changed
// only as the case's lambda says.
TEST(DifficultySettingsTable, FromTheStoreOverTheDefaults)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::function<void(DifficultySettings&)> expect;
    };
    // Parsing is strict: "abc" gives mode 0, only lowercase "on" and "off" switch a flag, and "ON"
    // or "yes" leave the default.
    const Case cases[] = {
        {{}, [](DifficultySettings&) {}},
        {{{"_difficulty_level_mode", "2"}}, [](DifficultySettings& s) { s.mode = 2; }},
        {{{"_difficulty_level_mode", "abc"}}, [](DifficultySettings& s) { s.mode = 0; }},
        {{{"_difficulty_level_hos_penatly", "on"}, {"_difficulty_level_sparkles_hidden_object", "off"}},
         [](DifficultySettings& s) {
             s.hiddenObjectPenalty = 1;
             s.hiddenObjectSparkles = 0;
         }},
        {{{"_difficulty_level_hos_penatly", "ON"}, {"_difficulty_level_sparkles_hidden_object", "yes"}},
         [](DifficultySettings&) {}},
        {{{"_difficulty_level_hint", "0"}},
         [](DifficultySettings& s) {
             s.hintEnabled = 0;
             s.hiddenObjectHintTime = 0.0f;
         }},
        {{{"_difficulty_level_hint", "30.000000"}, {"_difficulty_level_skip", "45"}},
         [](DifficultySettings& s) {
             s.hiddenObjectHintTime = 30.0f;
             s.skipTime = 45.0f;
         }},
        {{{"_difficulty_level_sparkles_scenes", "12"}}, [](DifficultySettings& s) { s.sceneSparkleChoice = 12.0f; }},
        {{{"_difficulty_level_skip", "-3"}},
         [](DifficultySettings& s) {
             s.skipEnabled = 0;
             s.skipTime = -3.0f;
         }},
    };
    for (const Case& c : cases) {
        SceneTools::SceneVariableManager store;
        for (const auto& [name, value] : c.values) {
            store.SetVariable(name, value);
        }
        DifficultySettings expected;
        c.expect(expected);
        DifficultySettings settings;
        // Values the defaults don't have; they must not survive, so the function resets the whole
        // struct first.
        settings.mode = 7;
        settings.penaltyClicks = 99;
        GameMainMenu::ApplyDifficultySettings(settings, store);
        // Names the case by its first pair in failure output.
        const std::string label = c.values.empty() ? "empty" : c.values[0].first + "=" + c.values[0].second;
        // A byte comparison of the whole struct checks every field, including ones the lambda did
        // not touch.
        EXPECT_EQ(0, std::memcmp(&expected, &settings, sizeof(settings))) << label;
        // No key in the table sets the scene sparkle interval, so it keeps 6 in every case.
        EXPECT_EQ(6.0f, settings.sceneSparkleInterval) << label;
    }
}

TEST_F(MainMenuTest, TheHubFeedsTheMenuScene)
{
    WriteMenuScene(kProbeLayers, kProbeRest);
    // A null sound manager is what makes the menu publish "_engine_no_sound_card" as "1".
    services.Install<LumoraEngine::SoundManager>(nullptr); // no sound device
    ProfileManager profiles(UserFolder());
    auto menu = Make(&profiles);
    ASSERT_TRUE(menu->IsLoaded());
    EXPECT_EQ(Var("_engine_skip_menus"), "0");
    EXPECT_FALSE(menu->IsSkipMenus());
    EXPECT_EQ(Var("_engine_no_sound_card"), "1");
    EXPECT_EQ(Var("_engine_reload_main_menu"), "1");
    ASSERT_NE(menu->GetVideoWindow(), nullptr);
    EXPECT_EQ(menu->GetVideoWindow()->GetLayer(), GameMainMenu::VideoWindowLayer);

    // The first update starts the scene, which sees "1"; the store says "0" for the next one.
    gui->SetCursorPosition(LumoraEngine::Vector2(120.7f, 33.2f), 0);
    menu->Update();
    EXPECT_EQ(LabelText(*menu, "seen"), L"1");
    EXPECT_TRUE(menu->GetScene()->IsRunning());
    EXPECT_EQ(Var("_engine_reload_main_menu"), "0");
    EXPECT_EQ(Var("_cursor_x"), "120");
    EXPECT_EQ(Var("_cursor_y"), "33");
    menu->GetScene()->FireEvent("probe");
    menu->Update();
    // The "probe" event reads the store again after the first update set it to "0".
    EXPECT_EQ(LabelText(*menu, "seen"), L"0");

    // Without a current profile the request waits and nothing is counted.
    store->SetVariable("_difficulty_level_save_state_pls", "1");
    store->SetVariable("_difficulty_level_mode", "1");
    menu->Update();
    // With no current profile the request flag stays set for a later update.
    EXPECT_EQ(Var("_difficulty_level_save_state_pls"), "1");
    EXPECT_EQ(Var("MAIN_GAMEPLAY_PROGRESS"), "");

    // With one: the request is served into the profile (not written), the statistics published.
    auto* profile = static_cast<Profile*>(profiles.CreateProfile(L"Ann"));
    profiles.SetCurrentProfile(profile, false);
    ASSERT_NE(profile, nullptr);
    // 3725.9 s is 1 h 2 min 5.9 s, published as hours "1" and minutes "2"; the bonus part's NaN
    // time publishes 0 and 0.
    profile->GetMainPart().SetPlayTime(3725.9f);
    profile->GetBonusPart().SetPlayTime(std::numeric_limits<f32>::quiet_NaN());
    // Two different hint layers: 2 of 9 is 22.2%, published as "22".
    profile->GetMainPart().GetHintSystem()->OnLayerClicked("hq_layer", "hall");
    profile->GetMainPart().GetHintSystem()->OnLayerClicked("h2_layer", "hall");
    store->SetVariable("_difficulty_level_skip", "0");
    menu->Update();
    // Serving the request clears its flag, and the store's mode and skip values reach the
    // profile's settings.
    EXPECT_EQ(Var("_difficulty_level_save_state_pls"), "");
    EXPECT_EQ(profile->GetDifficultySettings().mode, 1);
    EXPECT_EQ(profile->GetDifficultySettings().skipEnabled, 0);
    EXPECT_EQ(Var("MAIN_GAMEPLAY_PROGRESS"), "22"); // two of nine quests
    EXPECT_EQ(Var("MAIN_GAMEPLAY_TIME_HOURS"), "1");
    EXPECT_EQ(Var("MAIN_GAMEPLAY_TIME_MINUTES"), "2");
    EXPECT_EQ(Var("BONUS_GAMEPLAY_PROGRESS"), "0");
    EXPECT_EQ(Var("BONUS_GAMEPLAY_TIME_HOURS"), "0");
    EXPECT_EQ(Var("BONUS_GAMEPLAY_TIME_MINUTES"), "0");
    // Negative, too-large and infinite times all publish zero hours instead of a wrapped value.
    for (f32 bad : {-5.0f, 4294967296.0f, std::numeric_limits<f32>::infinity()}) {
        profile->GetMainPart().SetPlayTime(bad);
        menu->Update();
        EXPECT_EQ(Var("MAIN_GAMEPLAY_TIME_HOURS"), "0") << bad;
    }

    // Unloaded: no scene, no extras window; the reload, cursor and flag values still move.
    store->SetVariable("_is_in_extras_window", "1");
    EXPECT_TRUE(menu->IsInExtrasWindow());
    menu->Unload();
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_EQ(menu->GetVideoWindow(), nullptr);
    EXPECT_FALSE(menu->IsInExtrasWindow());
    // Even unloaded, an update rewrites the reload flag to "0".
    store->SetVariable("_engine_reload_main_menu", "x");
    menu->Update();
    EXPECT_EQ(Var("_engine_reload_main_menu"), "0");
    // Loading again makes the scene's first frame see "1" once more, and the loaded-this-frame
    // mark lasts until the next update.
    menu->Load();
    EXPECT_TRUE(menu->IsLoadedThisFrame());
    menu->Update();
    EXPECT_FALSE(menu->IsLoadedThisFrame());
    EXPECT_EQ(LabelText(*menu, "seen"), L"1");
}

TEST_F(MainMenuTest, SkipMarkerAndBindings)
{
    WriteMenuScene("<a/>");
    // The marker file only has to exist; empty is enough.
    Write("data/ui/skip_menus.txt", "");
    auto menu = Make();
    EXPECT_TRUE(menu->IsSkipMenus());
    EXPECT_EQ(Var("_engine_skip_menus"), "1");

    // The bound pointer is the stored string itself, so SetVariable through the menu shows through
    // it.
    std::string* bound = nullptr;
    menu->BindVariable("_engine_game_exit", bound);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(*bound, "");
    menu->SetVariable("_engine_game_exit", "1");
    EXPECT_EQ(*bound, "1");
    std::string copy;
    menu->GetVariable("_engine_game_exit", copy);
    EXPECT_EQ(copy, "1");
    // An unset name overwrites the output with an empty string rather than leaving the earlier
    // "1".
    menu->GetVariable("never_set", copy);
    EXPECT_EQ(copy, "");
}

TEST_F(MainMenuTest, TypedLookUpsCheckTheKind)
{
    WriteMenuScene(kProbeLayers, kProbeRest);
    auto menu = Make();
    EXPECT_TRUE(menu->HasLayer("play"));
    EXPECT_FALSE(menu->HasLayer("nothing"));
    EXPECT_NE(menu->GetLayerButton("play"), nullptr);
    EXPECT_NE(menu->GetLayerSlider("volume"), nullptr);
    EXPECT_NE(menu->GetLayerLabel("seen"), nullptr);
    // The control look-up returns the very window the layer's sprite holds.
    EXPECT_EQ(menu->GetLayerControl("play"), menu->GetLayerSprite("play")->GetWindow());
    struct Case {
        std::function<void()> lookUp;
        const char* fatal;
    };
    // Each wrong look-up is fatal with an exact message: a missing path, including a nested one,
    // or a layer of another kind.
    const Case cases[] = {
        {[&] { menu->GetLayerSprite("nothing"); }, "GUI: Cannot find layer 'nothing'!"},
        {[&] { menu->GetLayerControl("a/b"); }, "GUI: Cannot find layer 'a/b'!"},
        {[&] { menu->GetLayerButton("volume"); }, "GUI: Layer 'volume' is not a button!"},
        {[&] { menu->GetLayerSlider("play"); }, "GUI: Layer 'play' is not a slider!"},
        {[&] { menu->GetLayerEditBox("seen"); }, "GUI: Layer 'seen' is not an edit box!"},
        {[&] { menu->GetLayerCheckBox("play"); }, "GUI: Layer 'play' is not a check box!"},
        {[&] { menu->GetLayerLabel("play"); }, "GUI: Layer 'play' is not a text label!"},
        {[&] { menu->GetLayerScrollArea("play"); }, "GUI: Layer 'play' is not a scroll area!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuestTest::FatalOf(c.lookUp), c.fatal);
    }
    menu->Unload();
    // After Unload no layer is found, even one that exists in the scene.
    EXPECT_EQ(QuestTest::FatalOf([&] { menu->GetLayerButton("play"); }), "GUI: Cannot find layer 'play'!");
}

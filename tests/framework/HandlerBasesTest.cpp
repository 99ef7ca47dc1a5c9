/*
 * Tests the framework's handler base classes. It covers the one-shot activate and deactivate
 * requests and the default name, and loading with and without a DataKeeper. It also covers profile
 * create, rename and delete through a profile manager in a scratch folder, and the options
 * handler's working copy of sound group volumes and config variables. The options test changes the
 * Config singleton and the global CustomCursorSwitch, so its expected values depend on the
 * registrations and settings it makes itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "framework/GameHandlerBase.h"
#include "framework/support/TestProfile.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "gametools/support/SoundFixture.h"
#include "gui/support/GUIFixture.h"
#include "support/TestFiles.h"

using namespace GameFramework;
using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::TestProfileManager;

namespace {

// Lets the test raise both requests from outside the handler.
class RaisingHandler : public GameHandlerBase {
public:
    void Raise()
    {
        RaiseActivateRequest();
        RaiseDeactivateRequest();
    }
};

// Names come back in the manager's index order, so comparisons check order as well as content.
std::vector<std::wstring> Names(const TestProfileManager& manager)
{
    std::vector<std::wstring> names;
    for (u32 i = 0; i < manager.GetProfileCount(); ++i) {
        names.push_back(manager.GetProfile(i)->GetName());
    }
    return names;
}

} // namespace

TEST(GameHandlerBase, NameAndOneShotRequests)
{
    RaisingHandler handler;
    EXPECT_EQ("override_me", handler.GetName());
    EXPECT_FALSE(handler.TakeActivateRequest());
    EXPECT_FALSE(handler.TakeDeactivateRequest());
    handler.Raise();
    EXPECT_TRUE(handler.TakeActivateRequest());
    // Taking a request clears it, so a second take reads false until the next raise.
    EXPECT_FALSE(handler.TakeActivateRequest());
    EXPECT_TRUE(handler.TakeDeactivateRequest());
    EXPECT_FALSE(handler.TakeDeactivateRequest());
    GameHandlerLogosBase logos;
    EXPECT_EQ("override_me", logos.GetName());
}

class LoadingHandlerTest : public GUITest::GUIFixture {};

TEST_F(LoadingHandlerTest, CompleteWithoutKeeperOrAfterStep101)
{
    GameHandlerLoadingBase loading;
    // With no keeper set, loading counts as complete and stepping has no effect.
    EXPECT_TRUE(loading.IsLoadComplete());
    loading.LoadStep(); // nothing to step
    GameTools::DataKeeper keeper;
    loading.SetDataKeeper(&keeper);
    // The keeper's extra-step index is its step counter minus 101; the base keeper has one extra
    // step of its own, so it completes at 102.
    for (int steps = 0; !loading.IsLoadComplete() && steps < 1000; ++steps) {
        EXPECT_LT(keeper.GetExtraStepIndex(), 1);
        loading.LoadStep();
    }
    EXPECT_EQ(1, keeper.GetExtraStepIndex());
}

TEST(GameHandlerProfilesBase, CreateRenameDelete)
{
    ScratchFolder root("handler_profiles");
    // The file manager points at the scratch folder before loading, so the profile list read below
    // lives there.
    LumoraTest::UseFileManager(root.Wide());
    TestProfileManager manager(root.Wide());
    manager.Load(true);
    GameHandlerProfilesBase handler(&manager);

    EXPECT_FALSE(handler.RenameCurrentProfile(L"Nobody")); // no current profile
    ASSERT_TRUE(handler.CreateProfile(L"Anna"));
    ASSERT_TRUE(handler.CreateProfile(L"Boris"));
    // Creating a profile makes it the current one.
    EXPECT_EQ(L"Boris", manager.GetCurrentProfile()->GetName());
    // Snapshot taken after two creates; every failing case must leave this file unchanged.
    const std::string listFile = ScratchFolder::Read(root.Path() / "profiles.pmf");

    // Name clashes are found regardless of case. Renaming the current profile to its own name in
    // another case succeeds but keeps the stored spelling "Boris".
    const struct {
        const char* what;
        bool create; // else rename the current profile
        const wchar_t* name;
        bool result;
        std::vector<std::wstring> names;
        const wchar_t* current;
    } cases[] = {
        {"create an existing name in other case", true, L"ANNA", false, {L"Anna", L"Boris"}, L"Boris"},
        {"rename to the same name in other case", false, L"bORIS", true, {L"Anna", L"Boris"}, L"Boris"},
        {"rename onto another profile", false, L"anna", false, {L"Anna", L"Boris"}, L"Boris"},
        {"rename", false, L"Cyril", true, {L"Anna", L"Cyril"}, L"Cyril"},
    };
    // Cases share one manager and run in order, so each case starts from the names and current
    // profile the previous one left.
    for (const auto& c : cases) {
        const bool result = c.create ? handler.CreateProfile(c.name) : handler.RenameCurrentProfile(c.name);
        EXPECT_EQ(c.result, result) << c.what;
        EXPECT_EQ(c.names, Names(manager)) << c.what;
        EXPECT_EQ(c.current, manager.GetCurrentProfile()->GetName()) << c.what;
        if (!c.result) {
            EXPECT_EQ(listFile, ScratchFolder::Read(root.Path() / "profiles.pmf")) << c.what;
        }
    }
    // Deleting the current profile makes the first one left current.
    handler.DeleteCurrentProfile();
    // Cyril was current, so Anna is the only one left and becomes current.
    EXPECT_EQ(std::vector<std::wstring>{L"Anna"}, Names(manager));
    EXPECT_EQ(L"Anna", manager.GetCurrentProfile()->GetName());
    handler.DeleteCurrentProfile();
    EXPECT_EQ(nullptr, manager.GetCurrentProfile());
    handler.DeleteCurrentProfile(); // nothing left: nothing happens
    EXPECT_EQ(0u, manager.GetProfileCount());
}

TEST(GameHandlerOptionsBase, WorkingCopyFromGroupsAndDefaults)
{
    GameToolsTests::SoundWorld world("handler_options");
    world.Tree().WriteText("data\\audio\\playlists.xml", "<playlists/>");
    Config* config = Config::Instance();
    bool* customCursors = nullptr;
    // The default text "1" is what ResetToDefaults later turns into custom cursors on.
    config->RegisterBool("ui_custom_cursors", VariableBool, false, true, &customCursors, "1", false);
    // The four volumes given here are the defaults that ResetToDefaults restores: music 0.7, sound
    // 0.6, voice 0.5, environment 0.4.
    GameTools::GameSoundManager sounds(0.7f, 0.6f, 0.5f, 0.4f);
    GameHandlerSoundsBase music(&sounds);
    ASSERT_NE(nullptr, music.GetMusicBox());
    music.Update();

    GameHandlerOptionsBase options(&sounds);
    sounds.SetGroupVolume("music", 0.25f);
    sounds.SetGroupVolume("environment", 0.5f);
    sounds.SetGroupVolume("sounds", 0.75f);
    sounds.SetGroupVolume("voices", 1.0f);
    config->SetValueText("v_fullscreen", "0");
    config->SetValueText("ui_custom_cursors", "0");
    // Starting the switch at 1 shows that reading settings sets it from ui_custom_cursors, which
    // is "0".
    CustomCursorSwitch = 1;
    // Volumes come from the sound groups set just above; full screen and cursors come from config
    // variables.
    options.ReadCurrentSettings();
    EXPECT_FLOAT_EQ(0.25f, options.GetMusicVolume());
    EXPECT_FLOAT_EQ(0.5f, options.GetEnvironmentVolume());
    EXPECT_FLOAT_EQ(0.75f, options.GetSoundVolume());
    EXPECT_FLOAT_EQ(1.0f, options.GetVoiceVolume());
    EXPECT_FALSE(options.GetFullScreen());
    EXPECT_FALSE(options.GetCustomCursors());
    EXPECT_EQ(0, CustomCursorSwitch);

    // The defaults are the variables' default texts, not the values they hold now.
    config->SetValueText("g_music_volume", "0.1");
    options.ResetToDefaults();
    EXPECT_FLOAT_EQ(0.7f, options.GetMusicVolume());
    EXPECT_FLOAT_EQ(0.6f, options.GetSoundVolume());
    EXPECT_FLOAT_EQ(0.5f, options.GetVoiceVolume());
    EXPECT_FLOAT_EQ(0.4f, options.GetEnvironmentVolume());
    // Full screen resets to true even though v_fullscreen was set to "0".
    EXPECT_TRUE(options.GetFullScreen());
    EXPECT_TRUE(options.GetCustomCursors());
    EXPECT_EQ(1, CustomCursorSwitch);

    // Each update re-reads the variable.
    options.Update();
    // ui_custom_cursors still holds "0", so the update overrides the reset value and the switch.
    EXPECT_FALSE(options.GetCustomCursors());
    EXPECT_EQ(0, CustomCursorSwitch);
    config->SetValueText("ui_custom_cursors", "1");
    options.Update();
    // After the variable changes to "1", the next update turns the switch back on.
    EXPECT_EQ(1, CustomCursorSwitch);
}

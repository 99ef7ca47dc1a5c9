// The GUI scene on the global store and the game cursor.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUIWindow.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/MenuFixture.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::Vector2;

namespace {

// Fixture over MenuFixture that swaps in scripted controls, so a test can hold mouse buttons, and
// owns the GameData that the UI and the cursor read from.
class GUISceneTest : public GameTest::MenuFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so its store and GUI exist before any test calls MakeUI.
        MenuFixture::SetUp();
        // The raw pointer is kept after it is handed to Controls::Instance so tests can still call
        // Hold on it; it is installed before any cursor Update reads the buttons.
        controls = new GameTest::ScriptedControls();
        LumoraEngine::Controls::Instance(controls);
        resources = std::make_unique<GameData>();
    }
    void TearDown() override
    {
        // GameData is released before the base TearDown runs.
        resources.reset();
        MenuFixture::TearDown();
    }
    // Builds the UI from whatever gui_loaded.xml the test wrote just before; profiles may stay
    // null unless a test needs a current profile, and the first two constructor arguments are
    // null.
    std::unique_ptr<GUIGameUI> MakeUI(GameFramework::ProfileManagerBase* profiles = nullptr)
    {
        return std::make_unique<GUIGameUI>(nullptr, nullptr, store.get(), profiles, resources.get());
    }
    // An unset variable reads back as the empty string, as the assertions on cleared flags rely
    // on.
    std::string Var(const std::string& name) const { return store->GetVariable(name); }

    std::unique_ptr<GameData> resources;
    GameTest::ScriptedControls* controls = nullptr;
};

// Four cursors whose indices follow file order (0 to 3); only click gives an offset, and default
// and zoom give no resource_id.
const char* kCursors = "<cursors>\n"
                       "  <default size='32 32'/>\n"
                       "  <click resource_id='32649' size='32 40' offset='-4.5 2'/>\n"
                       "  <zoom size='24 24'/>\n"
                       "  <hand resource_id='7' size='16 16'/>\n"
                       "</cursors>";

} // namespace

// Builds a full GUI scene and checks four things: where each window sits, the load log line,
// menu-button slides, and the credits and difficulty state kept in the store.
TEST_F(GUISceneTest, WindowsUnderTheirLayersAndTheSceneState)
{
    // Two label layers: "flags" runs its animation on _init and joins two store values with '|',
    // while "button" maps the menu button's move-out and return events to animations that write
    // "out" or "back".
    Write("data/ui/gui_loaded.xml",
          GameTest::GUISceneText("<flags type='text_label' maps='m'/><button type='text_label' maps='b'/>",
                                 "<maps><m><a event='_init' animation='flags'/></m>"
                                 "<b><o event='game_ui_WindowBase/move_out_menu_button' animation='out'/>"
                                 "<r event='game_ui_WindowBase/return_menu_button' animation='back'/></b></maps>"
                                 "<animations><flags><text_label text=\"'#_survey_build#|#_demo_build#'\"/></flags>"
                                 "<out><text_label text=\"'out'\"/></out><back><text_label text=\"'back'\"/></back>"
                                 "</animations>"));
    // Only _survey_build is set, so the flags label is expected to read "1|" with the second value
    // empty.
    store->SetVariable("_survey_build", "1");
    // Cleared so that the last logged line is the scene's own load message.
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    ProfileManager profiles(UserFolder());
    auto ui = MakeUI(&profiles);
    EXPECT_TRUE(ui->IsSceneCreated());
    EXPECT_TRUE(ui->IsSceneStarted());
    // Paired by index with the windows array; each window must be a child of the layer control
    // with the same name.
    const char* layers[] = {"window_game_logic_bottom", "window_game_logic_upper", "window_cursor",
                            "window_main_menu_bottom", "window_credits"};
    LumoraEngine::GUIWindow* windows[] = {ui->GetGameLogicBottomWindow(), ui->GetGameLogicUpperWindow(),
                                          ui->GetCursorWindow(), ui->GetMainMenuWindow(), ui->GetCreditsWindow()};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(windows[i], nullptr) << layers[i];
        EXPECT_EQ(windows[i]->GetParent(), ui->GetLayerControl(layers[i])) << layers[i];
    }
    EXPECT_EQ(ui->GetScene()->GetWindow()->GetParent(), ui->GetRootWindow());
    const std::vector<std::string> lines = QuestTest::LoggedLines(0);
    ASSERT_FALSE(lines.empty());
    // The load line must start with the backslash path and "time: ", then end in a number with six
    // decimals: for "...time: 0.012345" the distance from the last '.' to the end is 7, the dot
    // plus six digits.
    EXPECT_EQ(lines.back().rfind("loading 'data\\ui\\gui_loaded.xml' time: ", 0), 0u) << lines.back();
    EXPECT_EQ(lines.back().size() - lines.back().rfind('.'), 7u) << lines.back(); // six decimals

    // The first frame already sees the store's values.
    ui->Update();
    EXPECT_EQ(ui->GetLayerLabel("flags")->GetText(), L"1|");

    // Sliding the button out sets _disable_menu to "1" and sends the move-out event, so the next
    // Update shows "out"; sliding back empties it and the return event shows "back".
    ui->UpdateMenuButton(true);
    EXPECT_EQ(Var("_disable_menu"), "1");
    EXPECT_FALSE(ui->IsMenuButtonAvailable());
    ui->Update();
    EXPECT_EQ(ui->GetLayerLabel("button")->GetText(), L"out");
    ui->UpdateMenuButton(false);
    EXPECT_EQ(Var("_disable_menu"), "");
    EXPECT_TRUE(ui->IsMenuButtonAvailable());
    ui->Update();
    EXPECT_EQ(ui->GetLayerLabel("button")->GetText(), L"back");

    // Credits state.
    EXPECT_FALSE(ui->IsCreditsWindowOpen());
    // "1" opens the credits window but is not the final credits; only the value "final" makes
    // IsFinalCredits true here.
    store->SetVariable("_is_in_credits_wnd", "1");
    EXPECT_TRUE(ui->IsCreditsWindowOpen());
    EXPECT_FALSE(ui->IsFinalCredits());
    store->SetVariable("_is_in_credits_wnd", "final");
    EXPECT_TRUE(ui->IsFinalCredits());
    // The request only raises _need_to_close_credits in the store.
    ui->RequestCloseCredits();
    EXPECT_EQ(Var("_need_to_close_credits"), "1");

    // The difficulty request waits for a current profile.
    store->SetVariable("_difficulty_level_save_state_pls", "1");
    store->SetVariable("_difficulty_level_mode", "2");
    // With no current profile, Update leaves the save request at "1".
    ui->Update();
    EXPECT_EQ(Var("_difficulty_level_save_state_pls"), "1");
    // The cast assumes CreateProfile hands back a Profile.
    Profile* profile = static_cast<Profile*>(profiles.CreateProfile(L"Ann"));
    profiles.SetCurrentProfile(profile, false);
    // Once a profile is current, the next Update consumes the request and copies mode 2 into that
    // profile's difficulty settings.
    ui->Update();
    EXPECT_EQ(Var("_difficulty_level_save_state_pls"), "");
    EXPECT_EQ(profile->GetDifficultySettings().mode, 2);
}

// A GUI scene without an in-game menu button: the HUD's slides still disable the menu, with no
// warning about events nobody listens to.
TEST_F(GUISceneTest, MenuButtonEventsOnlyReachASceneThatHasTheButton)
{
    Write("data/ui/gui_loaded.xml", GameTest::GUISceneText());
    auto ui = MakeUI();
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    // Both directions are checked, and the store flag and IsMenuButtonAvailable stay opposite to
    // each other each time.
    for (const bool out : {true, false}) {
        ui->UpdateMenuButton(out);
        EXPECT_EQ(Var("_disable_menu"), out ? "1" : "");
        EXPECT_EQ(ui->IsMenuButtonAvailable(), !out);
    }
    // Not a single warning is logged, although this scene has no label listening to the button
    // events.
    EXPECT_EQ(QuestTest::LoggedLines(LumoraEngine::MessageManager::LevelWarning), std::vector<std::string>{});
}

TEST_F(GUISceneTest, MissingWindowLayerIsFatal)
{
    // Only the bottom and cursor layers exist, and the fatal message names the upper layer.
    Write("data/ui/gui_loaded.xml", GameTest::SceneText("<window_game_logic_bottom/><window_cursor/>"));
    EXPECT_EQ(QuestTest::FatalOf([&] { MakeUI(); }), "GUI: Cannot find layer 'window_game_logic_upper'!");
}

TEST_F(GUISceneTest, CursorsByNameWithTheClickLook)
{
    Write("data/cursors/cursors.xml", kCursors);
    Write("data/ui/gui_loaded.xml", GameTest::GUISceneText());
    auto ui = MakeUI();
    // The cursor reads cursors.xml through the GameData and puts its window under the UI's cursor
    // window.
    GUIGameCursor cursor(resources.get(), ui->GetCursorWindow());
    ASSERT_EQ(cursor.GetCursorCount(), 4u);
    struct Expected {
        const char* name;
        int index;
        unsigned resource;
        Vector2 size;
        Vector2 offset;
    };
    // Default and zoom expect resource 109 because they give no resource_id; cursors without an
    // offset expect (0, 0).
    for (const Expected& e : {Expected{"default", 0, 109, {32, 32}, {0, 0}}, Expected{"click", 1, 32649, {32, 40}, {-4.5f, 2}},
                              Expected{"zoom", 2, 109, {24, 24}, {0, 0}}, Expected{"hand", 3, 7, {16, 16}, {0, 0}}}) {
        const GUIGameCursor::CursorInfo* info = cursor.GetCursorInfo(e.name);
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->index, e.index) << e.name;
        EXPECT_EQ(info->resourceId, e.resource) << e.name;
        EXPECT_EQ(info->size.x, e.size.x) << e.name;
        EXPECT_EQ(info->size.y, e.size.y) << e.name;
        EXPECT_EQ(info->offset.x, e.offset.x) << e.name;
        EXPECT_EQ(info->offset.y, e.offset.y) << e.name;
    }
    // The first cursor is current at start, with requested id 0, which is default's index.
    EXPECT_EQ(cursor.GetCurrentCursorName(), "default");
    EXPECT_EQ(cursor.GetRequestedId(), 0);
    ASSERT_NE(cursor.GetCurrentWindow(), nullptr);
    EXPECT_EQ(cursor.GetCurrentWindow()->GetParent(), ui->GetCursorWindow());
    cursor.CreateCursorWindows();
    cursor.SetVisible(true);
    // Both the cursor window and its caption must be visible after SetVisible(true).
    EXPECT_TRUE(cursor.GetCurrentWindow()->IsVisible());
    EXPECT_TRUE(cursor.GetCaption()->IsVisible());

    // The click look while the left button is held over "default".
    controls->Hold("MOUSE1", true);
    // Holding MOUSE1 over default switches to click (index 1), and the window takes click's height
    // of 40; a second Update keeps it, and releasing the button brings default back.
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentCursorName(), "click");
    EXPECT_EQ(cursor.GetRequestedId(), 1);
    EXPECT_EQ(cursor.GetCurrentWindow()->GetSize().y, 40.0f);
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentCursorName(), "click");
    controls->Hold("MOUSE1", false);
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentCursorName(), "default");
    // Other cursors are left alone.
    cursor.SetCursor("hand");
    controls->Hold("MOUSE1", true);
    // A held button over hand leaves hand in place, with its own index 3.
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentCursorName(), "hand");
    EXPECT_EQ(cursor.GetRequestedId(), 3);
    controls->Hold("MOUSE1", false);

    // The empty name is "default"; an unknown one keeps the shown cursor but takes the name.
    cursor.SetCursor("");
    EXPECT_EQ(cursor.GetCurrentCursorName(), "default");
    EXPECT_EQ(cursor.GetRequestedId(), 0);
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    // The unknown name is logged at level 3 with the exact failure text, and the requested id
    // stays at default's 0.
    cursor.SetCursor("magnifier");
    EXPECT_EQ(cursor.GetCurrentCursorName(), "magnifier");
    EXPECT_EQ(cursor.GetRequestedId(), 0);
    EXPECT_EQ(QuestTest::LoggedLines(3),
              std::vector<std::string>{"(GUIGameCursor::GetCursorInfo): Failed to find 'magnifier' cursor"});

    // The caption follows the pointer at (32, 0); the parent can change.
    gui->SetCursorPosition(Vector2(100.0f, 50.0f), 0);
    // Pointer (100, 50) puts the caption at (132, 50), the x shifted by 32; it is 200 wide on
    // layer 200.
    cursor.Update();
    EXPECT_EQ(cursor.GetCaption()->GetPosition().x, 132.0f);
    EXPECT_EQ(cursor.GetCaption()->GetPosition().y, 50.0f);
    EXPECT_EQ(cursor.GetCaption()->GetSize().x, 200.0f);
    EXPECT_EQ(cursor.GetCaption()->GetLayer(), 200);
    // SetParentWindow moves the caption under the given window.
    cursor.SetParentWindow(ui->GetGameLogicUpperWindow());
    EXPECT_EQ(cursor.GetCaption()->GetParent(), ui->GetGameLogicUpperWindow());
}

TEST_F(GUISceneTest, UnreadableCursorsFileIsFatal)
{
    // Truncated XML; the test asks only that the constructor end fatally, with any text other than
    // "<no fatal>".
    Write("data/cursors/cursors.xml", "<cursors><default");
    EXPECT_NE(QuestTest::FatalOf([&] { GUIGameCursor cursor(resources.get(), nullptr); }), "<no fatal>");
}

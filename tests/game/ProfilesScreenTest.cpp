// The profiles screen over a small menu scene and a scratch user folder: the welcome, create,
// delete and list windows, the menu's view of the current profile, the game-part choice and the
// quick start; and the difficulty variables the level publishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontFileWriter.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIScrollArea.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Window.h"
#include "engine/render/ShaderDescriptor.h"
#include "game/app/GameHandlerProfiles.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GameMainMenu.h"
#include "game/session/ProfileManager.h"
#include "game/support/MenuFixture.h"
#include "guitools/GUITextTool.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"
#include "quest/ProfileHOG.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::Color;
using LumoraEngine::u16;
using LumoraEngine::Vector2;

namespace {

// Puts typed keys into the installed window as its message pump would.
struct TypingAccess : LumoraEngine::Window {
    // A zero key or character is skipped, so Key(8) delivers only the key and Key(0, c) only the
    // character. Both handlers are reached through member pointers named through this derived
    // struct and are called on the window passed in.
    static void Type(LumoraEngine::Window* window, u16 key, u16 character)
    {
        if (key != 0) {
            (window->*(&TypingAccess::TypedKeyDown))(key);
        }
        if (character != 0) {
            (window->*(&TypingAccess::TypedCharacter))(character);
        }
    }
};

// Entry layers 00, 01 and 03 (02 is missing); the list's content 300 x 200 in a 300 x 100 area.
const char* kMenuLayers =
    "<window_welcome><controls><edit_box><text type='edit_box' size='300,30'/></edit_box></controls></window_welcome>"
    "<window_create_profile><controls><edit_box><text type='edit_box' size='300,30'/></edit_box>"
    "<button_0 type='button' size='50,20'/><button_1 type='button' size='50,20'/></controls></window_create_profile>"
    "<window_delete_profile><controls><text type='text_label'/></controls></window_delete_profile>"
    "<window_main_menu><controls><button_profile><profile_name_text type='text_label'/></button_profile></controls>"
    "</window_main_menu>"
    "<window_profiles><controls><button_0 type='button'/>"
    "<scroll type='scroll_area' size='300,100' content_window='./window_users' content_size='300,200'>"
    "<window_users size='300,200'>"
    "<name_00 type='button' position='0,160' size='300,40'><title type='text_label'/><rang type='text_label'/>"
    "<point type='text_label'/></name_00>"
    "<name_01 type='button' position='0,120' size='300,40'><title type='text_label'/><rang type='text_label'/>"
    "<point type='text_label'/></name_01>"
    "<name_03 type='button' position='0,40' size='300,40'><title type='text_label'/><rang type='text_label'/>"
    "<point type='text_label'/></name_03>"
    "</window_users></scroll></controls></window_profiles>";

// Each test gives its profile list a user folder of its own name and then builds the screen over
// that list. TearDown resets the handler first because it was given pointers to the levels,
// profiles, texts and menu.
class ProfilesScreenTest : public GameTest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The scripted controls are installed before any menu or handler is made, so anything that
        // reads Controls::Instance sees them from the start.
        controls = new GameTest::ScriptedControls();
        LumoraEngine::Controls::Instance(controls);
        // The menu scene supplies the layers in kMenuLayers. The texts file supplies the
        // placeholder name 'Player', the %PROFILE_NAME% patterns for the profile label and the
        // delete question, and the rank 'Novice' that the list test shows.
        WriteMenuScene(kMenuLayers);
        Write("data/texts/texts.xml",
              "<texts language='english'><main_menu><welcome><player text='Player'/></welcome>"
              "<profile_name text='Profile: %PROFILE_NAME%'/><delete_profile><text text='Delete %PROFILE_NAME%?'/>"
              "</delete_profile></main_menu><ranks><novice text='Novice'/></ranks></texts>");
        // There are two parts: se starts at hall and ce starts at cellar, and in each part the
        // start place is the second level. The restart and quick-start tests expect level index 1
        // for a fresh part.
        Write("data/levels/levels.xml", "<levels><se start_place='hall'><l place='yard'/><l place='hall'/></se>"
                                        "<ce start_place='cellar'><l place='attic'/><l place='cellar'/></ce></levels>");
        // Every letter, the digits and the refused symbols have drawable glyphs.
        LumoraEngine::FontFileContents font;
        // Space gets no glyph. The refused symbols do get glyphs, so NameBoxesRefuseSymbols tests
        // the name rule rather than a character the font cannot draw.
        for (const wchar_t c : std::wstring(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-_")) {
            LumoraEngine::FontFileGlyph glyph;
            glyph.code = static_cast<u16>(c);
            // Every glyph shares one cell size and one advance, so no character is wider than
            // another.
            glyph.du = 1.0f / 16.0f;
            glyph.dv = 1.0f / 8.0f;
            glyph.advanceFactor = 0.5f;
            glyph.advanceUnits = 10;
            glyph.drawable = 1;
            font.glyphs.push_back(glyph);
        }
        // The font is built in memory, written under data/fonts and loaded as 'edit' at size 10.
        // The font manager is given a backslash path to the same file that was written with
        // slashes. MakeScreen sets both name boxes to this font.
        const std::vector<LumoraEngine::u8> bytes = LumoraEngine::BuildFontFile(font);
        Write("data/fonts/edit/font.fnt", std::string(bytes.begin(), bytes.end()));
        LumoraEngine::ShaderDescriptor material;
        material.SetAlphaBlend();
        gui->GetFontManager()->AddFont("edit", "data\\fonts\\edit\\font.fnt", material, false)->SetSize(10.0f);
    }
    void TearDown() override
    {
        // The handler goes first, the menu next, and the list, levels and texts after them, so
        // nothing outlives what it points at.
        handler.reset();
        menu.reset();
        levels.reset();
        profiles.reset();
        texts.reset();
        MenuFixture::TearDown();
    }

    // Each test's subfolder keeps its profile files apart from the others'. For example,
    // Users("create") is UserFolder() followed by "/create".
    std::wstring Users(const std::string& name) const { return UserFolder() + L"/" + LumoraEngine::StringToWide(name); }
    // A profile list over its own user folder, with these profiles (the last one current).
    void MakeProfiles(const std::string& users, const std::vector<std::wstring>& names = {})
    {
        // Assigning the new list releases any earlier one. Each name is created and then made
        // current in turn, so after {Ann, Bob} Bob is current, and SavedCurrentName expects that
        // choice to be on disk.
        profiles = std::make_unique<ProfileManager>(Users(users));
        for (const std::wstring& name : names) {
            profiles->SetCurrentProfile(profiles->CreateProfile(name), true);
        }
    }
    // The menu and the handler over the profile list; the handler's first frame binds the controls.
    void MakeScreen(bool firstFrame = true)
    {
        texts = std::make_unique<GUITools::GUITextTool>();
        // The menu works on the fixture's store and the GUI's middle layer. Tests read the
        // handler's answers back through Var on that same store.
        menu = std::make_unique<GameMainMenu>(nullptr, texts.get(), profiles.get(), store.get(), gui->GetMiddleLayerWindow());
        levels = std::make_unique<LevelManager>();
        handler = std::make_unique<GameHandlerProfiles>(levels.get(), profiles.get(), texts.get(), menu.get());
        // MakeScreen(false) leaves the first Update to the caller, so MissingOrWrongControlIsFatal
        // can run the binding inside FatalOf.
        if (firstFrame) {
            Frame();
        }
        // The boxes are fetched after the first frame has bound the controls, and then both are
        // set to the 'edit' font built in SetUp.
        for (LumoraEngine::GUIEditBox* box : {menu->GetLayerEditBox("window_welcome/controls/edit_box/text"),
                                              menu->GetLayerEditBox("window_create_profile/controls/edit_box/text")}) {
            box->SetFont("edit");
        }
    }
    // The GUI's input, then the handler and the menu, as in the game's frame.
    void Frame()
    {
        // The fixture's clock moves on before the GUI reads input. The handler runs before the
        // menu's own Update.
        StepFrame(20);
        gui->Update();
        handler->Update();
        menu->Update();
        // The typed key is cleared after everything has read it, so a key put in by Key is not
        // seen again in the next frame.
        LumoraEngine::Window::Instance()->ClearTypedKey();
    }
    void Key(u16 key, u16 character = 0)
    {
        TypingAccess::Type(LumoraEngine::Window::Instance(), key, character);
        Frame();
    }
    void Type(const std::wstring& text)
    {
        // Each character takes a frame of its own, so Type(L"Ann") runs three frames.
        for (const wchar_t c : text) {
            Key(0, static_cast<u16>(c));
        }
    }
    // Sets a request and runs one frame.
    void Request(const std::string& name, const std::string& value = "1")
    {
        // The variable is set before the frame, so this frame's handler Update sees it. The
        // handler answers by rewriting or clearing it: for example, "_engine_track_welcome" turns
        // from "1" into "track".
        store->SetVariable(name, value);
        Frame();
    }
    std::string Var(const std::string& name) const { return store->GetVariable(name); }
    std::wstring Label(const std::string& path) const { return menu->GetLayerLabel(path)->GetText(); }
    std::wstring CurrentName() const
    {
        return profiles->GetCurrentProfile() != nullptr ? profiles->GetCurrentProfile()->GetName() : L"<none>";
    }
    // The current profile named in "profiles.pmf", read back by a new list.
    std::wstring SavedCurrentName(const std::string& users) const
    {
        // A second list over the same folder reads only what is on disk, so this checks the save
        // and not the list in memory.
        ProfileManager reread(Users(users));
        return reread.GetCurrentProfile() != nullptr ? reread.GetCurrentProfile()->GetName() : L"<none>";
    }
    QuestEngine::ProfileHOG* Current() const
    {
        // The result is null when there is no current profile or when it is not a ProfileHOG.
        // Tests dereference it only right after making a profile current.
        return dynamic_cast<QuestEngine::ProfileHOG*>(profiles->GetCurrentProfile());
    }

    GameTest::ScriptedControls* controls = nullptr;
    std::unique_ptr<GUITools::GUITextTool> texts;
    std::unique_ptr<ProfileManager> profiles;
    std::unique_ptr<GameMainMenu> menu;
    std::unique_ptr<LevelManager> levels;
    std::unique_ptr<GameHandlerProfiles> handler;
};

// These are layer paths shared by several tests: the welcome name box and the main menu's profile
// label.
const std::string kWelcomeBox = "window_welcome/controls/edit_box/text";
const std::string kProfileLabel = "window_main_menu/controls/button_profile/profile_name_text";

} // namespace

// The test runs PublishDifficulty twice into the same store and checks both the defaults and the
// changed values.
TEST(PublishDifficultyTable, SwitchesAndSixDecimals)
{
    DifficultySettings settings;
    SceneTools::SceneVariableManager store;
    GameLogic::PublishDifficulty(settings, store);
    // With default settings, the penalty is off, the sparkles are on, hint and skip are 30 and the
    // scene sparkles are 6. Switches are published as on/off and times with six decimals.
    EXPECT_EQ(store.GetVariable("_difficulty_level_hos_penatly"), "off");
    EXPECT_EQ(store.GetVariable("_difficulty_level_sparkles_hidden_object"), "on");
    EXPECT_EQ(store.GetVariable("_difficulty_level_hint"), "30.000000");
    EXPECT_EQ(store.GetVariable("_difficulty_level_skip"), "30.000000");
    EXPECT_EQ(store.GetVariable("_difficulty_level_sparkles_scenes"), "6.000000");
    // For example, skipTime 0.25f comes out as "0.250000". The two settings marked not published
    // leave the published values unchanged.
    settings.hiddenObjectPenalty = 1;
    settings.hiddenObjectSparkles = 0;
    settings.hiddenObjectHintTime = 12.5f;
    settings.questHintTime = 99.0f; // not published
    settings.skipTime = 0.25f;
    settings.sceneSparkleInterval = 7.0f;
    settings.sceneSparkleChoice = 3.0f; // not published
    GameLogic::PublishDifficulty(settings, store);
    EXPECT_EQ(store.GetVariable("_difficulty_level_hos_penatly"), "on");
    EXPECT_EQ(store.GetVariable("_difficulty_level_sparkles_hidden_object"), "off");
    EXPECT_EQ(store.GetVariable("_difficulty_level_hint"), "12.500000");
    EXPECT_EQ(store.GetVariable("_difficulty_level_skip"), "0.250000");
    EXPECT_EQ(store.GetVariable("_difficulty_level_sparkles_scenes"), "7.000000");
}

// Each case gets a fresh user folder, so no profile exists yet. Leaving the box alone or
// backspacing it both end in 'Player'. Typing replaces the placeholder instead of appending to it,
// and 'A n ' ends as 'An'.
TEST_F(ProfilesScreenTest, WelcomeCreatesTheFirstProfile)
{
    struct Case {
        const char* label;
        std::function<void()> edit;
        std::wstring name;
    };
    const Case cases[] = {
        {"placeholder kept", [] {}, L"Player"},
        {"backspace empties", [this] { Key(8); }, L"Player"},
        {"typed replaces", [this] { Type(L"A"); }, L"A"},
        {"typed then more", [this] { Type(L"Ann"); }, L"Ann"},
        {"blanks are refused", [this] { Type(L"A n "); }, L"An"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string users = "welcome" + std::to_string(n++);
        MakeProfiles(users);
        MakeScreen();
        // With no profile, _engine_is_any_profile is "0" and the welcome box already holds the
        // placeholder before any window is tracked.
        EXPECT_EQ(Var("_engine_is_any_profile"), "0");
        EXPECT_EQ(menu->GetLayerEditBox(kWelcomeBox)->GetText(), L"Player");
        Request("_engine_track_welcome");
        EXPECT_EQ(Var("_engine_track_welcome"), "track");
        EXPECT_EQ(Var("_engine_is_profile_name_empty"), "0");
        c.edit();
        Frame();
        // Adding clears both the request and the welcome track. The new profile is then current in
        // memory and on disk, and the menu label reads 'Profile: ' followed by its name.
        Request("_engine_add_profile");
        EXPECT_EQ(Var("_engine_add_profile"), "");
        EXPECT_EQ(Var("_engine_track_welcome"), "");
        EXPECT_EQ(CurrentName(), c.name);
        EXPECT_EQ(SavedCurrentName(users), c.name);
        EXPECT_EQ(Var("_engine_is_any_profile"), "1");
        EXPECT_EQ(Label(kProfileLabel), L"Profile: " + c.name);
        // The screen goes before MakeProfiles replaces the list at the top of the next pass, so
        // nothing that holds the old list outlives it.
        handler.reset();
        menu.reset();
    }
}

// In the welcome box, '.-_' leaves the placeholder untouched, unlike a letter, which would replace
// it. In the create box, the same keys leave the box empty and the empty flag at "1".
TEST_F(ProfilesScreenTest, NameBoxesRefuseSymbols)
{
    MakeProfiles("symbols", {L"Ann"});
    MakeScreen();
    Request("_engine_track_welcome");
    Type(L".-_");
    EXPECT_EQ(menu->GetLayerEditBox(kWelcomeBox)->GetText(), L"Player");
    store->SetVariable("_engine_track_welcome", "");
    Request("_engine_track_new_profile");
    Type(L".-_");
    EXPECT_EQ(handler->GetCreateEditBox()->GetText(), L"");
    EXPECT_EQ(Var("_engine_is_profile_name_empty"), "1");
}

// With Ann present, the create box starts empty: the empty flag is "1", button_1 is enabled and
// button_0 is disabled. 'aNN' conflicts with 'Ann', so no second .upf file is written.
TEST_F(ProfilesScreenTest, CreateRefusesAnExistingNameInAnyCase)
{
    MakeProfiles("create", {L"Ann"});
    MakeScreen();
    EXPECT_EQ(Var("_engine_is_any_profile"), "1");
    Request("_engine_track_new_profile");
    EXPECT_EQ(Var("_engine_track_new_profile"), "track");
    EXPECT_EQ(Var("_engine_is_profile_name_empty"), "1");
    EXPECT_TRUE(menu->GetLayerButton("window_create_profile/controls/button_1")->IsEnabled());
    Frame();
    // One more frame passes before button_0's state is checked. After typing, it follows the empty
    // flag and turns enabled.
    EXPECT_FALSE(menu->GetLayerButton("window_create_profile/controls/button_0")->IsEnabled());

    Type(L"aNN");
    EXPECT_EQ(Var("_engine_is_profile_name_empty"), "0");
    EXPECT_TRUE(menu->GetLayerButton("window_create_profile/controls/button_0")->IsEnabled());
    Request("_engine_add_profile");
    EXPECT_EQ(Var("_engine_is_profile_name_conflict"), "1");
    EXPECT_EQ(profiles->GetProfileCount(), 1u);
    // This counts only .upf files in the profiles subfolder. A count of one shows that the refused
    // name wrote nothing.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(Users("create")) / "profiles")) {
        files += item.path().extension() == ".upf" ? 1 : 0;
    }
    EXPECT_EQ(files, 1);

    // SetText skips the key path, so the blanks reach the handler as they are. The test expects
    // them trimmed, so the profile is named 'Bob'.
    handler->GetCreateEditBox()->SetText(L"  Bob ");
    Request("_engine_add_profile");
    EXPECT_EQ(profiles->GetProfileCount(), 2u);
    EXPECT_EQ(CurrentName(), L"Bob");
    EXPECT_EQ(SavedCurrentName("create"), L"Bob");
    EXPECT_EQ(Label(kProfileLabel), L"Profile: Bob");

    // Without any profile the window may create the placeholder name.
    handler.reset();
    menu.reset();
    MakeProfiles("create_first");
    MakeScreen();
    Request("_engine_track_new_profile");
    // With no profile, button_1 is disabled, button_0 is enabled one frame later and the empty
    // flag is "0". Adding with the box untouched creates 'Player'.
    EXPECT_FALSE(menu->GetLayerButton("window_create_profile/controls/button_1")->IsEnabled());
    Frame();
    EXPECT_TRUE(menu->GetLayerButton("window_create_profile/controls/button_0")->IsEnabled());
    EXPECT_EQ(Var("_engine_is_profile_name_empty"), "0");
    Request("_engine_add_profile");
    EXPECT_EQ(CurrentName(), L"Player");
}

// With one profile, the delete window reports last profile "1", and deleting leaves no current
// profile in memory or on disk and any-profile at "0". With two, deleting the current Bob makes
// Ann current, and the label follows.
TEST_F(ProfilesScreenTest, DeleteTheCurrentProfile)
{
    struct Case {
        std::vector<std::wstring> names;
        const char* last;
        std::wstring remaining;
        const char* any;
    };
    const Case cases[] = {
        {{L"Ann"}, "1", L"<none>", "0"},
        {{L"Ann", L"Bob"}, "0", L"Ann", "1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        const std::string users = "delete" + std::to_string(n++);
        MakeProfiles(users, c.names);
        MakeScreen();
        Request("_engine_track_delete_profile");
        EXPECT_EQ(Var("_engine_track_delete_profile"), "track");
        EXPECT_EQ(Var("_engine_is_last_profile"), c.last);
        // The question names the current profile, which is the last one created, through the
        // %PROFILE_NAME% pattern.
        EXPECT_EQ(Label("window_delete_profile/controls/text"), L"Delete " + c.names.back() + L"?");
        Request("_engine_delete_profile");
        EXPECT_EQ(Var("_engine_delete_profile"), "");
        EXPECT_EQ(profiles->GetProfileCount(), c.names.size() - 1);
        EXPECT_EQ(CurrentName(), c.remaining);
        EXPECT_EQ(SavedCurrentName(users), c.remaining);
        EXPECT_EQ(Var("_engine_is_any_profile"), c.any);
        if (c.names.size() > 1) {
            EXPECT_EQ(Label(kProfileLabel), L"Profile: Ann");
        }
        handler.reset();
        menu.reset();
    }
}

// There are four profiles but only three rows (name_00, name_01 and name_03), so Dan gets no
// entry. The listing puts the current Bob first, followed by Ann, Cid and Dan.
TEST_F(ProfilesScreenTest, ListShowsWhatFitsAndAClickChoosesTheProfile)
{
    MakeProfiles("list", {L"Ann", L"Cid", L"Dan", L"Bob"});
    auto* ann = dynamic_cast<QuestEngine::ProfileHOG*>(profiles->FindProfile(L"Ann"));
    // Ann's title node is looked up in texts.xml to give the rank label 'Novice', and her score is
    // shown as stored.
    ann->GetSceneVariableManager()->SetVariable("LumoraSystem_current_title_node", "ranks/novice");
    ann->GetSceneVariableManager()->SetVariable("LumoraSystem_current_score", "120");
    MakeScreen();
    ASSERT_EQ(handler->GetEntries().size(), 3u);
    Request("_engine_track_profiles");
    EXPECT_EQ(Var("_engine_track_profiles"), "track");
    EXPECT_EQ(handler->GetListedNames(), (std::vector<std::wstring>{L"Bob", L"Ann", L"Cid", L"Dan"}));
    const auto& entries = handler->GetEntries();
    auto texts = [&](size_t i) {
        return entries[i].labels[0]->GetText() + L"|" + entries[i].labels[1]->GetText() + L"|" +
               entries[i].labels[2]->GetText();
    };
    EXPECT_EQ(texts(0), L"Bob||");
    EXPECT_EQ(texts(1), L"Ann|Novice|120");
    EXPECT_EQ(texts(2), L"Cid||");
    // The current profile's row is disabled, so it cannot be chosen again.
    EXPECT_FALSE(entries[0].button->IsEnabled());
    EXPECT_TRUE(entries[1].button->IsEnabled());
    EXPECT_TRUE(entries[2].button->IsEnabled());
    // The content ends at the last filled entry: 200 less its 40.
    EXPECT_EQ(handler->GetScrollArea()->GetContentSize().y, 160.0f);

    // Colours: the current entry, the one under the mouse, the others.
    const Vector2 onAnn = entries[1].button->GetAbsolutePosition() + Vector2(5, 5);
    // One frame runs, then a hover-only Update on Ann's button, then a handler Update, so that
    // each row takes its colour: Bob as current, Ann as hovered and Cid as the other kind.
    Frame();
    entries[1].button->Update(onAnn, false, false);
    handler->Update();
    const Color expected[] = {{1.0f, 0.79f, 0.0f, 1.0f}, {1.0f, 0.55f, 0.3f, 1.0f}, {0.85f, 0.82f, 0.76f, 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        for (const LumoraEngine::GUITextLabel* label : entries[i].labels) {
            const Color& color = label->GetDefaultStyle().color;
            EXPECT_EQ(color.r, expected[i].r) << i;
            EXPECT_EQ(color.g, expected[i].g) << i;
            EXPECT_EQ(color.b, expected[i].b) << i;
            EXPECT_EQ(color.a, expected[i].a) << i;
        }
    }

    // A click on Ann makes her current; the names keep their rows while the list is open, and only
    // a new opening puts the current profile first.
    entries[1].button->Update(onAnn, true, true);
    // A press followed by a release over the button makes a click, which the handler acts on in
    // its next Update.
    entries[1].button->Update(onAnn, false, false);
    ASSERT_TRUE(entries[1].button->WasClicked());
    handler->Update();
    EXPECT_EQ(CurrentName(), L"Ann");
    EXPECT_EQ(SavedCurrentName("list"), L"Ann");
    EXPECT_EQ(handler->GetListedNames(), (std::vector<std::wstring>{L"Bob", L"Ann", L"Cid", L"Dan"}));
    EXPECT_EQ(texts(1), L"Ann|Novice|120");
    EXPECT_TRUE(entries[0].button->IsEnabled());
    // Enabled rows follow the new current profile: Bob's row opens again, while Ann's closes and
    // takes the current colour.
    EXPECT_FALSE(entries[1].button->IsEnabled());
    EXPECT_EQ(entries[1].labels[0]->GetDefaultStyle().color.g, 0.79f);
    EXPECT_EQ(Label(kProfileLabel), L"Profile: Ann");
    // Closing and then reopening the list puts Ann, now current, first and shifts Bob down one
    // row.
    Request("_engine_track_profiles", "");
    Request("_engine_track_profiles");
    EXPECT_EQ(handler->GetListedNames(), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid", L"Dan"}));
    EXPECT_EQ(texts(0), L"Ann|Novice|120");

    // Opened five times, the content keeps the size of the first opening.
    for (int i = 0; i < 5; ++i) {
        // Each reopening measures from the layer's 200 again, so the height stays 160 rather than
        // shrinking by 40 every time.
        Request("_engine_track_profiles", "");
        Request("_engine_track_profiles");
    }
    EXPECT_EQ(handler->GetScrollArea()->GetContentSize().y, 160.0f);
}

// Each case replaces the store before building the screen, so nothing carries over from the case
// before. Only the named entries of cross_gameplay_vars.xml are copied from the profile, so
// 'other' stays empty. Only the exact lowercase cheat name sets _se_gameplay_was_completed.
TEST_F(ProfilesScreenTest, MenuRefreshFollowsTheCurrentProfile)
{
    Write("data/levels/cross_gameplay_vars.xml", "<vars><v name='shared_a'/><v/><v name='shared_b'/></vars>");
    struct Case {
        const char* label;
        std::vector<std::wstring> names;
        std::function<void(QuestEngine::ProfileHOG&)> prepare;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"fresh",
         {L"Ann"},
         [](QuestEngine::ProfileHOG&) {},
         {{"_difficulty_level_mode", "0"},
          {"_engine_difficulty_level", "-1"},
          {"_difficulty_level_hint", ""},
          {"_se_gameplay_was_completed", ""},
          {"_too_many_profiles", ""},
          {"_engine_is_any_profile", "1"},
          {"_engine_is_profile_corrupted", ""}}},
        {"chosen difficulty and shared variables",
         {L"Ann"},
         [](QuestEngine::ProfileHOG& p) {
             p.GetDifficultySettings().mode = 2;
             p.GetDifficultySettings().skipTime = 45.0f;
             p.GetMainPart().SetCompleted(true);
             p.GetSceneVariableManager()->SetVariable("shared_a", "x");
             p.GetSceneVariableManager()->SetVariable("other", "y");
         },
         {{"_difficulty_level_mode", "2"},
          {"_engine_difficulty_level", "2"},
          {"_difficulty_level_skip", "45.000000"},
          {"_difficulty_level_hos_penatly", "off"},
          {"_is_game_completed_se", "1"},
          {"_is_game_completed_ce", ""},
          {"shared_a", "x"},
          {"shared_b", ""},
          {"other", ""}}},
        {"cheat code", {L"moonlantern"}, [](QuestEngine::ProfileHOG&) {}, {{"_se_gameplay_was_completed", "1"}}},
        {"cheat code in another case", {L"Moonlantern"}, [](QuestEngine::ProfileHOG&) {},
         {{"_se_gameplay_was_completed", ""}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MakeProfiles("refresh" + std::to_string(n++), c.names);
        c.prepare(*Current());
        store = std::make_unique<SceneTools::SceneVariableManager>();
        MakeScreen();
        for (const auto& [name, value] : c.expected) {
            EXPECT_EQ(Var(name), value) << name;
        }
        handler.reset();
        menu.reset();
    }

    // Fifteen profiles are too many, fourteen are not.
    std::vector<std::wstring> fourteen;
    // This makes the fourteen names Pa through Pn. After adding Pz, the fifteenth profile,
    // _too_many_profiles turns "1".
    for (int i = 0; i < 14; ++i) {
        fourteen.push_back(L"P" + std::wstring(1, static_cast<wchar_t>(L'a' + i)));
    }
    MakeProfiles("many", fourteen);
    MakeScreen();
    EXPECT_EQ(Var("_too_many_profiles"), "");
    Request("_engine_track_new_profile");
    handler->GetCreateEditBox()->SetText(L"Pz");
    Request("_engine_add_profile");
    EXPECT_EQ(profiles->GetProfileCount(), 15u);
    EXPECT_EQ(Var("_too_many_profiles"), "1");
}

TEST_F(ProfilesScreenTest, DamagedProfileIsReported)
{
    MakeProfiles("damaged", {L"Ann"});
    // The first list is released before the bad file is written, so the second list reads the
    // folder fresh and finds the damage.
    profiles.reset();
    Write("user/damaged/profiles/bad.upf", "not a profile");
    MakeProfiles("damaged");
    ASSERT_TRUE(profiles->AreProfilesCorrupted());
    MakeScreen();
    EXPECT_EQ(Var("_engine_is_profile_corrupted"), "1");
    const auto lines = QuestTest::LoggedLines(0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Some profiles were corrupted."), lines.end());
}

// The main part is set to level 0 and the bonus part to level 1, each with a 'mark' variable.
// Choosing 'ce' with its restart flag set makes part 1 current and resets only the bonus part,
// which returns to stage 1 and index 1. The main part keeps its mark and its index.
TEST_F(ProfilesScreenTest, GameplayTypeChoosesAndRestartsParts)
{
    MakeProfiles("parts", {L"Ann"});
    QuestEngine::ProfileHOG* ann = Current();
    ann->GetMainPart().SetLevel(0, 0);
    ann->GetBonusPart().SetLevel(1, 0);
    ann->GetMainPart().GetVariables()->SetVariable("mark", "se");
    ann->GetBonusPart().GetVariables()->SetVariable("mark", "ce");
    MakeScreen();

    // The restart flag is set before the choice, so the handler sees both in the same frame and
    // clears both.
    store->SetVariable("_engine_set_start_location_ce", "1");
    Request("_gameplay_type", "ce");
    EXPECT_EQ(Var("_gameplay_type"), "");
    EXPECT_EQ(Var("_engine_set_start_location_ce"), "");
    EXPECT_EQ(ann->GetGamePart(), 1);
    EXPECT_EQ(ann->GetBonusPart().GetVariables()->GetVariable("mark"), "");
    EXPECT_EQ(ann->GetBonusPart().GetLevelStage(), 1);
    EXPECT_EQ(ann->GetBonusPart().GetLevelIndex(), 1);
    EXPECT_EQ(ann->GetMainPart().GetVariables()->GetVariable("mark"), "se");
    EXPECT_EQ(ann->GetMainPart().GetLevelIndex(), 0);

    // 'CE' in capitals is not taken as ce, and the part goes back to 0.
    Request("_gameplay_type", "CE");
    EXPECT_EQ(ann->GetGamePart(), 0);

    // Without a current profile: a choice alone is logged and dropped, a restart is fatal.
    profiles->SetCurrentProfile(nullptr, false);
    // With no current profile, a bare choice is cleared and lines are logged under 3. When the
    // restart flag is set as well, Update raises a fatal error instead.
    Request("_gameplay_type", "se");
    EXPECT_EQ(Var("_gameplay_type"), "");
    EXPECT_FALSE(QuestTest::LoggedLines(3).empty());
    store->SetVariable("_engine_set_start_location_se", "1");
    store->SetVariable("_gameplay_type", "se");
    EXPECT_EQ(QuestTest::FatalOf([&] { handler->Update(); }), "GameHandlerProfiles: Cannot get active profile");
}

// An empty skip_menus.txt makes the screen create 'Player' with no window and start it fresh: part
// 0, main part at stage 0 index 1, bonus part at stage 1 index 1, and mode -1.
TEST_F(ProfilesScreenTest, SkipMenusStartsAFreshPlayer)
{
    Write("data/ui/skip_menus.txt", "");
    MakeProfiles("skip");
    MakeScreen();
    EXPECT_EQ(CurrentName(), L"Player");
    QuestEngine::ProfileHOG* player = Current();
    EXPECT_EQ(player->GetGamePart(), 0);
    EXPECT_EQ(player->GetMainPart().GetLevelStage(), 0);
    EXPECT_EQ(player->GetMainPart().GetLevelIndex(), 1);
    EXPECT_EQ(player->GetBonusPart().GetLevelStage(), 1);
    EXPECT_EQ(player->GetBonusPart().GetLevelIndex(), 1);
    EXPECT_EQ(player->GetDifficultySettings().mode, -1);

    // An existing profile is restarted in both parts with default difficulty.
    player->GetDifficultySettings().mode = 3;
    player->SetGamePart(1);
    player->GetMainPart().SetLevel(0, 0);
    handler.reset();
    menu.reset();
    // A second screen over the same list restarts the existing Player instead of adding a profile.
    MakeScreen();
    EXPECT_EQ(profiles->GetProfileCount(), 1u);
    EXPECT_EQ(player->GetDifficultySettings().mode, -1);
    EXPECT_EQ(player->GetGamePart(), 0);
    EXPECT_EQ(player->GetMainPart().GetLevelIndex(), 1);
}

// While the menu is unloaded, requests stay exactly as they were set, so no window is served.
// After Load, one frame binds the controls again and answers the waiting request.
TEST_F(ProfilesScreenTest, NoWindowWhileTheMenuIsUnloaded)
{
    MakeProfiles("unloaded", {L"Ann"});
    MakeScreen();
    menu->Unload();
    Request("_engine_track_welcome");
    Request("_engine_track_profiles");
    EXPECT_EQ(Var("_engine_track_welcome"), "1");
    // Loaded again, the controls are bound anew and the window is served.
    menu->Load();
    Frame();
    EXPECT_EQ(Var("_engine_track_welcome"), "track");
    EXPECT_EQ(menu->GetLayerEditBox(kWelcomeBox)->GetText(), L"Player");
}

// Each case edits one layer of kMenuLayers. Renaming profile_name_text gives 'Cannot find layer',
// and turning the delete window's text into a button gives 'is not a text label'.
TEST_F(ProfilesScreenTest, MissingOrWrongControlIsFatal)
{
    const struct {
        std::string from, to, fatal;
    } cases[] = {
        {"<profile_name_text type", "<profile_text type",
         "GUI: Cannot find layer 'window_main_menu/controls/button_profile/profile_name_text'!"},
        {"<text type='text_label'/></controls></window_delete", "<text type='button'/></controls></window_delete",
         "GUI: Layer 'window_delete_profile/controls/text' is not a text label!"},
    };
    MakeProfiles("fatal");
    for (const auto& c : cases) {
        std::string layers = kMenuLayers;
        // Each 'from' string occurs exactly once in kMenuLayers, so the first match found is the
        // layer meant.
        layers.replace(layers.find(c.from), c.from.size(), c.to);
        WriteMenuScene(layers);
        handler.reset();
        menu.reset();
        // The screen is rebuilt without its first frame, so the binding and its fatal error happen
        // inside FatalOf.
        MakeScreen(false);
        EXPECT_EQ(QuestTest::FatalOf([&] { handler->Update(); }), c.fatal);
    }
}

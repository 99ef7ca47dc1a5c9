// The small screen handlers over the global store: logos, main menu, more games, credits, cursor,
// sounds, video and the GUI scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "engine/render/Image.h"
#include "framework/Logo.h"
#include "game/app/GameHandlerGameCredits.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameHandlerSounds.h"
#include "game/app/ScreenHandlers.h"
#include "game/app/UrlShortcut.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/MusicManager.h"
#include "game/support/MenuFixture.h"
#include "gametools/CreditsScroller.h"
#include "gametools/GameSoundManager.h"
#include "gametools/MusicBox.h"
#include "guitools/GUITextTool.h"
#include "quest/support/QuestFixture.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace TheGame;
using LumoraEngine::f32;

namespace {

// Test fixture over MenuFixture that writes a small data tree (menu scene, GUI scene, cursors,
// playlists and texts) and owns the screens and handlers each test builds, so that they are torn
// down in a fixed order.
class ScreenHandlersTest : public GameTest::MenuFixture {
protected:
    // Runs MenuFixture's setup before anything else, then writes the data files; the GameData
    // object is created last, after every file is in place.
    void SetUp() override
    {
        MenuFixture::SetUp();
        // The scripted controls are installed as the engine's controls, so Press and Hold in the
        // tests stand for player input, such as the click that ends a logo early.
        controls = new GameTest::ScriptedControls();
        LumoraEngine::Controls::Instance(controls);
        WriteMenuScene("<a/>");
        Write("data/ui/gui_loaded.xml", GameTest::GUISceneText());
        Write("data/cursors/cursors.xml", "<cursors><default size='8 8'/><click size='8 8'/><hand size='8 8'/></cursors>");
        std::string lists;
        // Four looping playlists, each only a 100 ms silence; these are the names the sounds test
        // switches between, and a name outside this list, such as "nothing", gives the music box's
        // error line.
        for (const char* name : {"main_menu_playlist", "credits_playlist", "calm", "level_a"}) {
            lists += std::string("<list name='") + name + "' play_mode='loop'><silence duration='100'/></list>";
        }
        Write("data/audio/playlists.xml", "<playlists>" + lists + "</playlists>");
        // One credits block with a title and one line of text gives the credits scroller something
        // to scroll before it asks to close.
        Write("data/texts/texts.xml", "<texts language='english'><input_letters letters='a'/><credits><block_00>"
                                      "<title text='Team'/><text_00 text='Ann'/></block_00></credits></texts>");
        resources = std::make_unique<GameData>();
    }
    void TearDown() override
    {
        // Released in reverse order of building: the handlers hold raw pointers to the menu and
        // the UI, the menu sits in the UI's main menu window, and the UI was given the resources,
        // so each is released before what it points into.
        handlers.clear();
        menu.reset();
        ui.reset();
        resources.reset();
        MenuFixture::TearDown();
    }
    // The UI must come first because the menu is placed in its main menu window; this is kept out
    // of SetUp so that a test can write files first.
    void MakeScreens()
    {
        ui = std::make_unique<GUIGameUI>(nullptr, nullptr, store.get(), nullptr, resources.get());
        menu = std::make_unique<GameMainMenu>(nullptr, nullptr, nullptr, store.get(), ui->GetMainMenuWindow());
    }
    // Each handler's frame in the game's order.
    void Frame(LumoraEngine::u32 ms = 100)
    {
        // Advances the fixture's clock by ms (100 by default, so ten frames make one second), then
        // updates every owned handler in the order it was added.
        StepFrame(ms);
        for (auto& handler : handlers) {
            handler->Update();
        }
    }
    // Shorthand for reading a scene variable; the tests compare it against "" to check that a flag
    // was cleared.
    std::string Var(const std::string& name) const { return store->GetVariable(name); }
    // Writes a 16 by 16, 24-bit JPEG at quality 90 under the test folder; the empty Write puts the
    // file in place, then SaveJPEG overwrites it through the folder's full path. A failing ASSERT
    // here returns only from this helper, not from the test.
    void WritePicture(const std::string& path) const
    {
        LumoraEngine::Image image;
        image.Create(16, 16, 24, true);
        folder->Write(path, "");
        ASSERT_TRUE(image.SaveJPEG((folder->Path() / path).wstring(), 90));
    }

    // Set in SetUp and used by the tests to press and release buttons.
    GameTest::ScriptedControls* controls = nullptr;
    std::unique_ptr<GameData> resources;
    std::unique_ptr<GUIGameUI> ui;
    std::unique_ptr<GameMainMenu> menu;
    // Owns every handler a test hands over with emplace_back; Frame updates them in this order,
    // and TearDown clears them first.
    std::vector<std::unique_ptr<GameFramework::GameHandlerBase>> handlers;
};

} // namespace

// Two logos fade in from black, hold and are covered; a click cuts the second one short before the
// menu is activated and the handler ends.
TEST_F(ScreenHandlersTest, LogosFadeInTurnAndActivateTheMenu)
{
    // Index 0 missing, 1 and 3 present.
    WritePicture("logos/1_logo_big.jpg");
    WritePicture("logos/3_logo_big.jpg");
    MakeScreens();
    MusicManager music;
    auto* logos = new GameHandlerLogos(menu.get(), &music, nullptr);
    handlers.emplace_back(logos);
    // Only files that exist are counted: indices 1 and 3 give two logos, and the missing 0 and 2
    // do not stop the search.
    ASSERT_EQ(logos->GetLogoCount(), 2u);
    ASSERT_NE(logos->GetCurrentLogo(), nullptr);
    EXPECT_TRUE(logos->GetCurrentLogo()->IsActive());
    LumoraEngine::GUIWindow* overlay = logos->GetOverlay();
    // The overlay starts fully opaque, so the first logo stays hidden by black until the reveal
    // fades the overlay away.
    EXPECT_EQ(overlay->GetAlpha(), 1.0f);
    EXPECT_EQ(overlay->GetLayer(), 2);
    EXPECT_EQ(logos->GetBackdrop()->GetLayer(), 100);
    EXPECT_EQ(overlay->GetSize().x, 800.0f);

    // 0.5 s from black to the picture.
    for (int i = 0; i < 4; ++i) {
        Frame();
        EXPECT_EQ(logos->GetState(), GameHandlerLogos::Revealing);
    }
    // After four frames of 100 ms out of a 500 ms reveal, the alpha is 1 - 400/500 = 0.2; the
    // fifth frame ends the reveal at 0.
    EXPECT_NEAR(overlay->GetAlpha(), 0.2f, 1e-4f);
    Frame();
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Showing);
    EXPECT_EQ(overlay->GetAlpha(), 0.0f);
    // The picture stays five seconds, counted from the handler's first frame.
    for (int i = 0; i < 45; ++i) {
        // The five reveal frames plus these 45 make 50 frames, or 5000 ms since the handler's
        // first frame, and the logo is still showing; it changes to Covering within the next two
        // frames.
        Frame();
    }
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Showing);
    Frame();
    Frame();
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Covering);
    // Covering also lasts five frames, then the next found logo is revealed; its index is 1, the
    // second entry in the list, though its file is 3_logo_big.
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Revealing);
    EXPECT_EQ(logos->GetLogoIndex(), 1u);
    // Five frames reveal the second logo and one more moves it into Showing, so the click lands
    // while it is shown.
    for (int i = 0; i < 6; ++i) {
        Frame();
    }
    // A click ends the second one early.
    controls->Press("MOUSE1");
    Frame();
    controls->Hold("MOUSE1", false);
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Covering);
    // The menu is not asked for while the overlay is still closing; the flag is set only when
    // covering ends.
    EXPECT_EQ(Var("_activate_main_menu"), "");
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Leaving);
    EXPECT_EQ(Var("_activate_main_menu"), "1");
    EXPECT_EQ(logos->GetCurrentLogo(), nullptr);
    // Leaving takes ten frames, or one second: the state is still Leaving after nine and Done on
    // the tenth, when the overlay, the backdrop and the logo list are released.
    for (int i = 0; i < 9; ++i) {
        Frame();
    }
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Leaving);
    Frame();
    EXPECT_EQ(logos->GetState(), GameHandlerLogos::Done);
    EXPECT_EQ(logos->GetOverlay(), nullptr);
    EXPECT_EQ(logos->GetBackdrop(), nullptr);
    EXPECT_EQ(logos->GetLogoCount(), 0u);
}

// With no logo files the handler still runs its fades and activates the menu; with the skip file
// present it is Done as soon as it is constructed.
TEST_F(ScreenHandlersTest, LogosWithoutFilesOrSkipped)
{
    MakeScreens();
    MusicManager music;
    {
        GameHandlerLogos none(menu.get(), &music, nullptr);
        EXPECT_EQ(none.GetLogoCount(), 0u);
        int frames = 0;
        // Capped at 100 frames, so a handler that never finishes fails the count instead of
        // hanging the test.
        while (!none.IsFinished() && frames < 100) {
            StepFrame(100);
            none.Update();
            ++frames;
        }
        EXPECT_TRUE(none.IsFinished());
        EXPECT_EQ(frames, 5 + 1 + 5 + 10); // the fades, one frame without a logo
        EXPECT_EQ(Var("_activate_main_menu"), "1");
    }
    // Cleared so that the "1" checked below can only come from the skipped handler.
    store->SetVariable("_activate_main_menu", "");
    // With skip_menus.txt present even an existing logo 0 is ignored: the constructor alone
    // reaches Done, loads no logos, makes no overlay and sets the menu flag without a single
    // Update.
    Write("data/ui/skip_menus.txt", "");
    WritePicture("logos/0_logo_big.jpg");
    GameMainMenu skipping(nullptr, nullptr, nullptr, store.get(), nullptr);
    GameHandlerLogos skipped(&skipping, &music, nullptr);
    EXPECT_EQ(skipped.GetState(), GameHandlerLogos::Done);
    EXPECT_EQ(skipped.GetLogoCount(), 0u);
    EXPECT_EQ(skipped.GetOverlay(), nullptr);
    EXPECT_EQ(Var("_activate_main_menu"), "1");
}

// Builds the main menu, more games, cursor, GUI scene and video handlers together, then checks the
// menu flags, the site shortcut and every handler's name.
TEST_F(ScreenHandlersTest, MenuSiteCursorVideoAndGUIScene)
{
    MakeScreens();
    GUIGameCursor cursor(resources.get(), ui->GetCursorWindow());
    auto* mainMenu = new GameHandlerMainMenu(menu.get());
    auto* site = new GameHandlerMoreGames(menu.get());
    auto* cursorHandler = new GameHandlerGameCursor(ui.get(), &cursor);
    auto* gameUI = new GameHandlerGameUI(ui.get());
    auto* video = new GameHandlerVideo(ui.get());
    // Added in this order, so each Frame updates the main menu, GUI scene, site, cursor and video
    // handlers in turn.
    for (GameFramework::GameHandlerBase* h : std::vector<GameFramework::GameHandlerBase*>{mainMenu, gameUI, site, cursorHandler, video}) {
        handlers.emplace_back(h);
    }
    // The cursor is shown from construction, but its handler creates its windows only in its first
    // frame.
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_FALSE(cursorHandler->AreWindowsCreated());
    Frame();
    EXPECT_TRUE(cursorHandler->AreWindowsCreated());
    EXPECT_TRUE(menu->GetScene()->IsRunning());
    EXPECT_TRUE(ui->GetScene()->IsRunning());

    // Main menu: destroy, then create (which ends that handler's frame with the menu loaded).
    store->SetVariable("_engine_destroy_main_menu", "1");
    Frame();
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_EQ(Var("_engine_destroy_main_menu"), "");
    // Both flags are set in one frame: the create is served and the destroy is left set, then
    // served in the following frame, which unloads the menu again.
    store->SetVariable("_engine_create_main_menu", "1");
    store->SetVariable("_engine_destroy_main_menu", "1");
    Frame();
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_TRUE(menu->IsLoadedThisFrame());
    EXPECT_EQ(Var("_engine_create_main_menu"), "");
    EXPECT_EQ(Var("_engine_destroy_main_menu"), "1"); // served next frame
    Frame();
    EXPECT_FALSE(menu->IsLoaded());

    // More games: an existing shortcut is logged and its address handed on; always cleared.
    Write("extras/site.url", "[InternetShortcut]\r\nURL=https://example.org/more\r\n");
    struct Case {
        const char* value;
        std::vector<std::string> lines;
    };
    // The value has no extension and uses backslashes; ".url" is appended, as the logged line
    // shows. A missing shortcut logs no "Opening" line, and the variable is cleared in both cases.
    for (const Case& c : {Case{"extras\\missing", {}}, Case{"extras\\site", {"Opening URL from file: extras\\site.url"}}}) {
        LumoraEngine::MessageManager::Instance()->ClearMessages();
        store->SetVariable("_open_game_site", c.value);
        Frame();
        EXPECT_EQ(Var("_open_game_site"), "") << c.value;
        std::vector<std::string> lines;
        // Level 0 lines are kept only when they start with "Opening"; rfind with position 0 tests
        // for that prefix.
        for (const std::string& line : QuestTest::LoggedLines(0)) {
            if (line.rfind("Opening", 0) == 0) {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines, c.lines) << c.value;
    }

    // The nine names.
    GameTools::GameSoundManager sounds(0.7f, 0.7f, 0.7f, 0.7f);
    MusicManager music;
    GameHandlerLogos logos(menu.get(), &music, nullptr);
    GameHandlerGameCredits credits(ui.get(), nullptr, resources.get(), nullptr, nullptr);
    GameHandlerSounds soundsHandler(menu.get(), ui.get(), &sounds, &music);
    GameHandlerGameExit exitHandler(nullptr, ui.get());
    // The handlers built on the stack exist here only to have their names read; each name is its
    // class name.
    const std::vector<std::pair<const GameFramework::GameHandlerBase*, const char*>> names = {
        {&exitHandler, "GameHandlerGameExit"}, {&logos, "GameHandlerLogos"},     {mainMenu, "GameHandlerMainMenu"},
        {site, "GameHandlerMoreGames"},        {&credits, "GameHandlerGameCredits"}, {cursorHandler, "GameHandlerGameCursor"},
        {&soundsHandler, "GameHandlerSounds"}, {video, "GameHandlerVideo"},      {gameUI, "GameHandlerGameUI"}};
    for (const auto& [handler, name] : names) {
        EXPECT_EQ(handler->GetName(), name);
    }
}

// A credits scroller appears when the credits window opens, asks once to close when it is done,
// goes away with the window, and is made anew for the final credits.
TEST_F(ScreenHandlersTest, CreditsOpenScrollAndAskToClose)
{
    MakeScreens();
    GUITools::GUITextTool texts;
    auto* credits = new GameHandlerGameCredits(ui.get(), nullptr, resources.get(), nullptr, &texts);
    handlers.emplace_back(credits);
    Frame();
    EXPECT_EQ(credits->GetScroller(), nullptr);
    store->SetVariable("_is_in_credits_wnd", "1");
    Frame();
    ASSERT_NE(credits->GetScroller(), nullptr);
    EXPECT_EQ(credits->GetScroller()->GetContainer()->GetParent(), ui->GetCreditsWindow());
    // The scroller's container is a child of the credits window, placed at (560, 30).
    EXPECT_EQ(credits->GetScroller()->GetContainer()->GetPosition().x, 560.0f);
    EXPECT_EQ(credits->GetScroller()->GetContainer()->GetPosition().y, 30.0f);
    int frames = 0;
    // Allows up to 400 frames, or 40 seconds, of scrolling; the loop stops as soon as the close
    // flag is set.
    while (Var("_need_to_close_credits").empty() && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(Var("_need_to_close_credits"), "1");
    EXPECT_TRUE(credits->IsCloseRequested());
    // Asked once: the data's reset is not repeated while the window stays open.
    store->SetVariable("_need_to_close_credits", "");
    Frame();
    Frame();
    EXPECT_EQ(Var("_need_to_close_credits"), "");
    store->SetVariable("_is_in_credits_wnd", "");
    Frame();
    EXPECT_EQ(credits->GetScroller(), nullptr);
    // The final credits make a new scroller.
    store->SetVariable("_is_in_credits_wnd", "final");
    Frame();
    ASSERT_NE(credits->GetScroller(), nullptr);
    EXPECT_FALSE(credits->IsCloseRequested());
}

// The music box follows the menu flags, the extras and credits windows, the playlist requests and,
// once the menu is gone, the level's MusicManager fields.
TEST_F(ScreenHandlersTest, SoundsFollowTheMenusAndTheLevel)
{
    MakeScreens();
    GameTools::GameSoundManager sounds(0.7f, 0.7f, 0.7f, 0.7f);
    MusicManager music;
    auto* handler = new GameHandlerSounds(menu.get(), ui.get(), &sounds, &music);
    // The main menu handler is added before the sounds handler, so in each Frame a menu load or
    // destroy has already happened when the sounds handler runs.
    handlers.emplace_back(new GameHandlerMainMenu(menu.get()));
    handlers.emplace_back(handler);
    GameTools::MusicBox* box = handler->GetMusicBox();
    // Name of the playing playlist, or "" when none is set.
    auto current = [&] { return box->GetCurrentPlaylist() != nullptr ? box->GetCurrentPlaylist()->GetName() : ""; };

    // The start-up menu waits for the logos' "ok".
    Frame();
    EXPECT_EQ(current(), "");
    // Before this flag the first frame played nothing; with "ok" set, the menu playlist starts on
    // the next frame.
    store->SetVariable("_activate_main_menu", "ok");
    Frame();
    EXPECT_EQ(current(), "main_menu_playlist");
    EXPECT_TRUE(handler->IsMenuMusicStarted());
    EXPECT_TRUE(box->IsPlaying());

    // The extras window pauses the music and its close resumes it.
    store->SetVariable("_is_in_extras_window", "1");
    Frame();
    EXPECT_TRUE(handler->IsPausedForExtras());
    EXPECT_FALSE(box->IsPlaying());
    store->SetVariable("_is_in_extras_window", "");
    Frame();
    EXPECT_FALSE(handler->IsPausedForExtras());
    EXPECT_TRUE(box->IsPlaying());

    // A requested playlist plays at once, and the request is cleared.
    store->SetVariable("_change_playlist", "calm");
    Frame();
    EXPECT_EQ(current(), "calm");
    EXPECT_EQ(Var("_change_playlist"), "");

    // The final credits' playlist once; after them the menu music may start again.
    store->SetVariable("_is_in_credits_wnd", "final");
    Frame();
    EXPECT_EQ(current(), "credits_playlist");
    store->SetVariable("_change_playlist", "calm");
    Frame();
    EXPECT_EQ(current(), "calm"); // not asked again while the credits stay
    // Leaving the credits resets both started flags; on the frame after, with
    // "_activate_main_menu" still "ok", the menu music starts again.
    store->SetVariable("_is_in_credits_wnd", "");
    Frame();
    EXPECT_FALSE(handler->IsCreditsMusicStarted());
    EXPECT_FALSE(handler->IsMenuMusicStarted());
    Frame();
    EXPECT_EQ(current(), "main_menu_playlist"); // "_activate_main_menu" still says "ok"

    // In a level (no menu scene): the requested playlist, muted and back.
    store->SetVariable("_engine_destroy_main_menu", "1");
    music.playlistName = "level_a";
    Frame();
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_EQ(current(), "level_a");
    EXPECT_FALSE(handler->IsMenuMusicStarted());
    music.muted = true;
    Frame();
    EXPECT_FALSE(box->IsPlaying());
    music.muted = false;
    Frame();
    EXPECT_TRUE(box->IsPlaying());
    // Changing playlistName switches the box, and the new name is kept as the level playlist.
    music.playlistName = "calm";
    Frame();
    EXPECT_EQ(current(), "calm");
    EXPECT_EQ(handler->GetLevelPlaylist(), "calm");

    // Back in the menu: loaded this frame, the menu music plays again.
    store->SetVariable("_engine_create_main_menu", "1");
    Frame();
    EXPECT_EQ(current(), "main_menu_playlist");
    EXPECT_TRUE(handler->IsMenuMusicStarted());

    // A playlist the file lacks is the music box's error line.
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    store->SetVariable("_change_playlist", "nothing");
    Frame();
    EXPECT_EQ(QuestTest::LoggedLines(3), std::vector<std::string>{"MusicBox: Cannot find playlist 'nothing'"});
}

// OpenUrlShortcut reads a shortcut file's URL entry, returns whether it found an address, and logs
// either the shell line or the reason it could not open one.
TEST_F(ScreenHandlersTest, ShortcutHandsOnItsAddress)
{
    struct Case {
        const char* file;
        const char* text;
        bool opened;
        std::vector<std::string> lines; // shell and error lines
    };
    // In case a, spaces around the key and the value are trimmed and other keys are ignored;
    // without a display the open is skipped but still counts as opened. Case b has no URL entry,
    // and case c has an empty one and no section header; both give the same "holds no address"
    // line.
    const Case cases[] = {
        {"a.url", "[InternetShortcut]\r\nIconIndex=0\r\n url = https://example.org/a \r\n", true,
         {"Shell open of 'https://example.org/a' skipped: no display"}},
        {"b.url", "[InternetShortcut]\r\nIconFile=x.ico\r\n", false, {"The shortcut 'b.url' holds no address"}},
        {"c.url", "URL=", false, {"The shortcut 'c.url' holds no address"}},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        LumoraEngine::MessageManager::Instance()->ClearMessages();
        EXPECT_EQ(OpenUrlShortcut(LumoraEngine::StringToWide(c.file)), c.opened) << c.file;
        std::vector<std::string> lines;
        // Lines from levels 0 and 3 are gathered together and filtered by prefix, so the shell
        // line and the error line are compared in one list.
        for (int level : {0, 3}) {
            for (const std::string& line : QuestTest::LoggedLines(level)) {
                if (line.rfind("Shell", 0) == 0 || line.rfind("The shortcut", 0) == 0) {
                    lines.push_back(line);
                }
            }
        }
        EXPECT_EQ(lines, c.lines) << c.file;
    }
    LumoraEngine::MessageManager::Instance()->ClearMessages();
    // A file that cannot be read returns false and logs exactly one level 3 line, which starts
    // with "Cannot read the shortcut 'missing.url'".
    EXPECT_FALSE(OpenUrlShortcut(L"missing.url"));
    ASSERT_EQ(QuestTest::LoggedLines(3).size(), 1u);
    EXPECT_EQ(QuestTest::LoggedLines(3)[0].rfind("Cannot read the shortcut 'missing.url'", 0), 0u);
}

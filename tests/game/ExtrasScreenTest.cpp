// The extras screen: opening over the global store, the puzzle it hosts, the diary forwarding, the
// bonus-file actions in a scratch home and the music page's track list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUITextStyle.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window_WinOS.h"
#include "engine/render/Image.h"
#include "game/app/GameHandlerGameExtras.h"
#include "game/play/extras/ExtrasPuzzle.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/Profile.h"
#include "game/session/ProfileManager.h"
#include "game/support/MenuFixture.h"
#include "gametools/DataKeeper.h"
#include "gametools/GameSoundManager.h"
#include "gametools/SpriteManager.h"
#include "gui/support/RecordingSounds.h"
#include "guitools/GUITextTool.h"
#include "quest/support/QuestFixture.h"
#include "scene/SceneVariableManager.h"
#include "tools/puzzle/ExtrasPuzzleData.h"

using namespace LumoraEngine;
using TheGame::GameHandlerGameExtras;

namespace {

namespace fs = std::filesystem;

// ---- tracks that only keep their state -------------------------------------------------------------

std::map<std::string, f32> g_trackLengths; // by file name

// Its length from the table above.
class FakeTrack : public GUITest::StateSound {
public:
    explicit FakeTrack(const std::string& name) : StateSound(name) {}
    // An unknown name reads as 0 through the map's operator[], which also inserts that name, so a
    // track never listed in g_trackLengths has length 0.
    f32 GetLength() override { return g_trackLengths[m_name]; }
};

// Every sound this system creates or clones is a FakeTrack named after its file, and buffers are
// never made. Track(n) relies on this for its static_cast, since SetUp installs this system before
// any screen exists.
class FakeTrackSystem : public SoundSystem {
public:
    // Both flags are ignored; only the name matters, because it picks the length from
    // g_trackLengths.
    Sound* CreateSound(const std::string& name, bool, bool) override { return new FakeTrack(name); }
    Sound* CloneSound(const Sound* sound) override { return new FakeTrack(sound->GetName()); }
    SoundBuffer* CreateBuffer(const std::string&, u8*, bool) override { return nullptr; }
    SoundBuffer* CloneBuffer(const SoundBuffer*, u8*) override { return nullptr; }
};

// A track number without a file.
constexpr f32 kGap = -1000.0f;

// Builds the backslash form of the path, which is the key WriteTracks stores lengths under. For
// example, TrackFile(2) gives data\audio\music\ho_playlist\track_2.ogg.
std::string TrackFile(int n)
{
    return "data\\audio\\music\\ho_playlist\\track_" + std::to_string(n) + ".ogg";
}

// The extras window's layers: the puzzle's title and parent, and the music page's track buttons
// (40 pixels apart), each with its two labels unless bare.
std::string ExtrasLayers(int buttons, bool movingParent = false, bool bare = false)
{
    // Button n sits at y = 40 + 40 * n, so ExtrasLayers(3) places the buttons at 40, 80 and 120.
    // Every button is a check box whose two labels are named text and text_time.
    std::string tracks;
    for (int n = 0; n < buttons; ++n) {
        const std::string name = "button_track_" + std::to_string(n);
        tracks += "<" + name + " type='check_box' position='20 " + std::to_string(40 + 40 * n) + "' size='200 30'>" +
                  (bare ? "" : "<text type='text_label'/><text_time type='text_label'/>") + "</" + name + ">";
    }
    // The extra moving_parent layer puts the buttons one level deeper, so the screen must still
    // find them beneath it.
    if (movingParent) {
        tracks = "<moving_parent>" + tracks + "</moving_parent>";
    }
    // The puzzle title and the save_result label sit under controls, while the puzzle window and
    // the music page are siblings beneath window_extras.
    return "<window_extras><controls><button_puzzle><title type='text_label'/></button_puzzle>"
           "<save_result type='text_label'/></controls>"
           "<window_puzzle/><window_music><tracks>" +
           tracks + "</tracks></window_music></window_extras>";
}

void WriteText(const fs::path& path, const std::string& text)
{
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement. Binary mode writes the text without newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

// Records an environment variable when constructed and puts it back when destroyed. If the
// variable was unset at first, it is unset again.
class SavedEnvironment {
public:
    explicit SavedEnvironment(const char* name) : m_name(name)
    {
        if (const char* value = std::getenv(name)) {
            m_value = value;
        }
    }
    ~SavedEnvironment()
    {
        // An empty optional means the variable did not exist at construction, so it is removed
        // rather than left holding the scratch value.
        if (m_value) {
            setenv(m_name, m_value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_value;
};

class ExtrasTest : public GameTest::MenuFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs before anything below touches folder, services, store or gui.
        MenuFixture::SetUp();
        controls = new GameTest::ScriptedControls();
        // The scripted controls become the global instance, so the Press and Hold calls in Click
        // reach the GUI. TearDown replaces them with a plain Controls.
        Controls::Instance(controls);
        services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
        services.Install<SoundSystem>(new FakeTrackSystem());
        services.Install<SoundManager>(new SoundManager());
        // The length table is global, so it is emptied for each test. The track-list test re-runs
        // TearDown and SetUp between cases and depends on this.
        g_trackLengths.clear();
        // A home of its own: the XDG documents and desktop folders below it.
        home = folder->Path() / "home";
        install = folder->Path() / "install";
        fs::create_directories(home / ".config");
        fs::create_directories(install);
        // Points the XDG documents and desktop folders under the scratch HOME, so saves land in
        // home/Documents and fall back to home/Desktop. HOME is set in the next line, after this
        // file is written.
        WriteText(home / ".config" / "user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        // The puzzle title is "Puzzle " followed by the second part, and %CURRENT_PIECES% appears
        // twice there. With 44 pieces the title therefore reads "Puzzle 44 of 45 (44)". Only
        // track_0 and track_1 have titles.
        Write("data/texts/texts.xml",
              "<texts><main_menu><extras_menu><puzzle text='Puzzle '/>"
              "<puzzle_second_part text='%CURRENT_PIECES% of %TOTAL_PIECES% (%CURRENT_PIECES%)'/>"
              "<saved text='Saved in %FOLDER%'/><not_saved text='Not saved'/></extras_menu>"
              "<bonus_content><music><track_0 text='Dawn'/><track_1 text='Dusk'/></music></bonus_content>"
              "</main_menu><gameplay><wallpaper text='For %PROFILE_NAME%'/></gameplay></texts>");
        texts.LoadTextFile("data\\texts\\texts.xml");
        profiles = std::make_unique<TheGame::ProfileManager>(UserFolder());
        // The manager hands back its base profile type, which is cast to the game's Profile. The
        // manager keeps ownership of the profile.
        profile = static_cast<TheGame::Profile*>(profiles->CreateProfile(L"Ann"));
        profiles->SetCurrentProfile(profile, false);
    }
    void TearDown() override
    {
        // The extras handler was given raw pointers to the menu, the profiles and the keeper, so
        // it is destroyed first. The menu and the profiles follow it.
        extras.reset();
        menu.reset();
        profiles.reset();
        keeper.reset();
        Controls::Instance(new Controls());
        MenuFixture::TearDown();
    }

    // Writes the layers as the menu scene, then builds the menu and the handler over the shared
    // store. The keeper is null unless WritePuzzle ran first, and the cursor may be null.
    void Make(const std::string& layers = ExtrasLayers(6), TheGame::GUIGameCursor* cursor = nullptr)
    {
        WriteMenuScene(layers);
        menu = std::make_unique<TheGame::GameMainMenu>(&sounds, &texts, profiles.get(), store.get(),
                                                       gui->GetMiddleLayerWindow());
        extras = std::make_unique<GameHandlerGameExtras>(keeper.get(), &sounds, profiles.get(), menu.get(), &texts,
                                                         cursor);
        // Every bonus file is read from install/extras; the Extra() helper builds paths there.
        extras->SetInstallFolder(install.wstring());
    }
    // A kGap entry still records its length but writes no file, so that track number has no file.
    // For {10, 20, kGap, 40}, the files track_0, track_1 and track_3 are written, and loading
    // stops after two tracks.
    void WriteTracks(const std::vector<f32>& lengths)
    {
        for (size_t n = 0; n < lengths.size(); ++n) {
            if (lengths[n] != kGap) {
                Write("data/audio/music/ho_playlist/track_" + std::to_string(n) + ".ogg", "ogg");
            }
            g_trackLengths[TrackFile(static_cast<int>(n))] = lengths[n];
        }
    }
    // One frame in the handlers' order: GUI input, the menu, then the extras screen last.
    void Frame()
    {
        StepFrame(33);
        gui->Update();
        menu->Update();
        extras->Update();
    }
    void OpenScreen()
    {
        // Only the exact value "1" opens the screen; the first test shows that "1 " does not.
        store->SetVariable("_is_in_extras_window", "1");
        Frame();
    }
    void Click(GUIWindow* window)
    {
        // The cursor goes to the window's centre. The press and the release each get their own
        // frame, so the button sees both edges of the click.
        gui->SetCursorPosition(window->GetAbsolutePosition() + window->GetSize() * 0.5f, 0);
        controls->Press("MOUSE1");
        Frame();
        controls->Hold("MOUSE1", false);
        Frame();
    }
    std::string Var(const std::string& name) const { return store->GetVariable(name); }
    // at() throws for an index past the loaded tracks. The cast holds because FakeTrackSystem
    // creates every sound.
    FakeTrack* Track(size_t n) const { return static_cast<FakeTrack*>(extras->GetTrackSounds().at(n)); }
    std::vector<bool> Checked() const
    {
        std::vector<bool> checked;
        // Index n is button_track_n, in the order the handler lists its buttons.
        for (const GUICheckBox* button : extras->GetTrackButtons()) {
            checked.push_back(button->IsChecked());
        }
        return checked;
    }
    // Keeps only error-level messages, in log order. Tests clear the log just before the step
    // whose errors they count.
    std::vector<std::wstring> Errors() const
    {
        std::vector<std::wstring> errors;
        const MessageManager* log = MessageManager::Instance();
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            if (log->GetMessage(i).level == MessageManager::LevelError) {
                errors.push_back(log->GetMessage(i).text);
            }
        }
        return errors;
    }
    // The folder name matches what GetFolderTitle returns in the first test, and it is placed
    // under the XDG documents folder.
    fs::path Saved(const std::string& relative) const { return home / "Documents" / "Larkmoor 8 Survey" / relative; }
    fs::path Extra(const std::string& relative) const { return install / "extras" / relative; }
    void WriteExtra(const std::string& relative, const std::string& text) const
    {
        fs::create_directories(Extra(relative).parent_path());
        WriteText(Extra(relative), text);
    }
    void WritePicture(const fs::path& path) const
    {
        fs::create_directories(path.parent_path());
        // A small picture filled with one colour is enough for every path that only needs a
        // loadable bitmap.
        Image picture;
        picture.Create(16, 8, 32, true);
        picture.Fill(Color(0.2f, 0.4f, 0.6f, 1.0f));
        // ASSERT_TRUE in this helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(picture.Save(path.wstring()));
    }
    // The request served in the next frame.
    void Request(const std::string& name, const std::string& value)
    {
        // Each request must be consumed within a single frame, whether it succeeds or is refused.
        // The check that follows shows the screen empties the variable either way.
        store->SetVariable(name, value);
        Frame();
        EXPECT_EQ(Var(name), "") << name;
    }
    fs::path ProfileFile() const
    {
        // Gives the native form of the profile's file path, so std::filesystem can delete it and
        // test for it.
        return fs::path(ToNativePath(profile->GetProfilePath(profile->GetFileName())));
    }
    void CollectPieces(u32 count)
    {
        // All 45 flags are reset before the first count are raised, and 45 is the total shown in
        // the titles. count must not exceed 45.
        profile->GetCollectorState()->flags.assign(45, 0);
        for (u32 i = 0; i < count; ++i) {
            profile->GetCollectorState()->flags[i] = 1;
        }
    }
    void WritePuzzle()
    {
        LumoraTools::ExtrasPuzzleSpec spec;
        spec.pieceWidth = 16;
        spec.pieceHeight = 16;
        // Writes the puzzle data into the test folder and loads its resources into a new keeper.
        // This must run before Make, which passes keeper.get() to the handler.
        LumoraTools::WriteExtrasPuzzleData(folder->Path(), spec);
        keeper = std::make_unique<GameTools::DataKeeper>();
        keeper->LoadResourcesFile("data\\extras_puzzle\\resources.xml", true);
    }

    GameTest::ScriptedControls* controls = nullptr;
    fs::path home;
    fs::path install;
    // These members are built with the fixture, before SetUp overwrites HOME and XDG_CONFIG_HOME.
    // They are destroyed after TearDown, which puts both variables back.
    SavedEnvironment savedHome{"HOME"};
    SavedEnvironment savedConfig{"XDG_CONFIG_HOME"};
    GUITools::GUITextTool texts;
    // The four group volumes start at 0.7; the volume test later sets the music group to 0.25.
    GameTools::GameSoundManager sounds{0.7f, 0.7f, 0.7f, 0.7f};
    std::unique_ptr<GameTools::DataKeeper> keeper;
    std::unique_ptr<TheGame::ProfileManager> profiles;
    TheGame::Profile* profile = nullptr;
    std::unique_ptr<TheGame::GameMainMenu> menu;
    std::unique_ptr<GameHandlerGameExtras> extras;
};

} // namespace

// ---- the screen ------------------------------------------------------------------------------------

TEST_F(ExtrasTest, OpeningCountsThePiecesAndOnlyAnExactOneOpens)
{
    Make();
    EXPECT_EQ(extras->GetName(), "GameHandlerGameExtras");
    EXPECT_EQ(extras->GetFolderTitle(), L"Larkmoor 8 Survey");
    // A trailing space is enough to keep the screen closed.
    store->SetVariable("_is_in_extras_window", "1 ");
    Frame();
    EXPECT_FALSE(extras->IsOpen());

    struct Case {
        u32 pieces;
        const char* all;
        const wchar_t* title;
    } cases[] = {{45, "1", L"Puzzle 45 of 45 (45)"}, {44, "", L"Puzzle 44 of 45 (44)"}};
    for (const Case& c : cases) {
        CollectPieces(c.pieces);
        store->SetVariable("_extras_puzzle_all_pieces_collected", "stale");
        OpenScreen();
        EXPECT_TRUE(extras->IsOpen());
        EXPECT_EQ(Var("_extras_puzzle_all_pieces_collected"), c.all);
        EXPECT_EQ(menu->GetLayerLabel(GameHandlerGameExtras::kPuzzleTitleLabel)->GetText(), c.title);
        store->SetVariable("_is_in_extras_window", "");
        Frame();
        EXPECT_FALSE(extras->IsOpen());
        // Closing the screen also throws away the track list, so the next opening builds it again.
        EXPECT_FALSE(extras->IsTrackListBuilt());
    }
}

TEST_F(ExtrasTest, WithoutTitleLabelOrProfileTheScreenStillOpens)
{
    // None of the expected layers exist here. Opening still succeeds and logs exactly one error,
    // for the missing title label.
    Make("<window_extras/>");
    MessageManager::Instance()->ClearMessages();
    OpenScreen();
    EXPECT_TRUE(extras->IsOpen());
    EXPECT_EQ(Errors(), std::vector<std::wstring>{L"\nCan't find text label window_extras/controls/button_puzzle/title!"});

    // Without a profile nothing reads one: the pieces, the puzzle and the diary request are refused.
    store->SetVariable("_is_in_extras_window", "");
    Frame();
    // With no current profile, each of the three refusals below logs one error. The stale flag
    // survives, and both requests are emptied without effect.
    profiles->SetCurrentProfile(nullptr, false);
    MessageManager::Instance()->ClearMessages();
    store->SetVariable("_extras_puzzle_all_pieces_collected", "stale");
    OpenScreen();
    EXPECT_TRUE(extras->IsOpen());
    EXPECT_EQ(Var("_extras_puzzle_all_pieces_collected"), "stale");
    store->SetVariable("_extras_puzzle_state_var", "1");
    store->SetVariable("set_diary_puzzle_once_collect", "5");
    Frame();
    EXPECT_EQ(extras->GetPuzzle(), nullptr);
    EXPECT_EQ(Var("_extras_puzzle_state_var"), "");
    EXPECT_EQ(Var("diary_puzzle_once_collect"), "");
    EXPECT_EQ(Var("set_diary_puzzle_once_collect"), "");
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(ExtrasTest, DiaryRequestIsForwardedInTheFirstOpenFrame)
{
    Make();
    // With game part 1, the forwarded value lands in the bonus part's variables, while the main
    // part's variables stay empty.
    profile->SetGamePart(1);
    store->SetVariable("set_diary_puzzle_once_collect", "piece_7");
    // Two frames with the screen closed leave the request untouched; it is only served once the
    // screen is open.
    Frame();
    Frame();
    EXPECT_EQ(Var("set_diary_puzzle_once_collect"), "piece_7"); // kept while closed
    EXPECT_EQ(Var("diary_puzzle_once_collect"), "");
    OpenScreen();
    EXPECT_EQ(Var("set_diary_puzzle_once_collect"), "");
    EXPECT_EQ(Var("diary_puzzle_once_collect"), "piece_7");
    EXPECT_EQ(profile->GetBonusPart().GetVariables()->GetVariable("diary_puzzle_once_collect"), "piece_7");
    EXPECT_EQ(profile->GetMainPart().GetVariables()->GetVariable("diary_puzzle_once_collect"), "");
}

TEST_F(ExtrasTest, ActionsRunInTheirOrderWithinOneFrame)
{
    Make();
    WriteTracks({30.0f, 30.0f});
    WriteExtra("music/a.ogg", "a");
    WritePicture(Extra("wallpapers/wallpaper_0_1.bmp"));
    // An 800 by 600 desktop takes wallpaper variant 0, so wallpaper_0_1.bmp is the picture request
    // "1" finds.
    static_cast<RenderTest::FakeWindow*>(Window::Instance())->desktopWidth = 800;
    static_cast<RenderTest::FakeWindow*>(Window::Instance())->desktopHeight = 600;
    OpenScreen();
    MessageManager::Instance()->ClearMessages();

    // Refused numbers log in the actions' order; the wallpaper set comes before its save, the track
    // selection (a click that stops the playing track) before the music save.
    gui->SetCursorPosition(extras->GetTrackButtons()[0]->GetAbsolutePosition() + Vector2(5.0f, 5.0f), 0);
    controls->Press("MOUSE1");
    Frame();
    controls->Hold("MOUSE1", false);
    store->SetVariable("_extras_music_save", "1");
    store->SetVariable("_extras_wallpaper_save", "1");
    store->SetVariable("_extras_wallpaper_set", "1");
    store->SetVariable("_extras_screensaver_set", "s/");
    store->SetVariable("_extras_concept_save", "c/");
    Frame();
    const std::vector<std::wstring> errors = Errors();
    // Only the two malformed numbers log, concept before screen saver. The music save, refused
    // because no track is playing, adds no error.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"concept number 'c/'"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"screen saver number 's/'"), std::wstring::npos);
    EXPECT_TRUE(fs::exists(Saved("Wallpapers/wallpaper_1.bmp")));
    EXPECT_EQ(extras->GetCurrentTrack(), -1);
    EXPECT_FALSE(fs::exists(Saved("Music")));
    for (const char* request : {"_extras_music_save", "_extras_wallpaper_save", "_extras_concept_save",
                                "_extras_screensaver_set", "_extras_wallpaper_set"}) {
        EXPECT_EQ(Var(request), "") << request;
    }
}

// ---- the puzzle ------------------------------------------------------------------------------------

TEST_F(ExtrasTest, PuzzleLivesWhileActivatedAndIsSavedOnceWhenTheScreenCloses)
{
    // The puzzle data and the keeper must exist before Make hands the keeper to the handler.
    WritePuzzle();
    // The game cursor needs a default look and a hand look to switch between.
    Write("data/cursors/cursors.xml", "<cursors><default size='8 8'/><hand size='8 8'/></cursors>");
    TheGame::GameData cursorLooks;
    TheGame::GUIGameCursor cursor(&cursorLooks, gui->GetMiddleLayerWindow());
    Make(ExtrasLayers(6), &cursor);
    CollectPieces(12);
    OpenScreen();
    // "2", and "activated" without a puzzle, change nothing.
    for (const char* value : {"2", "activated"}) {
        store->SetVariable("_extras_puzzle_state_var", value);
        Frame();
        EXPECT_EQ(Var("_extras_puzzle_state_var"), value);
        EXPECT_EQ(extras->GetPuzzle(), nullptr);
    }
    // Activation empties a leftover "complete" flag and turns the request into "activated".
    store->SetVariable("_extras_puzzle_complete", "1");
    store->SetVariable("_extras_puzzle_state_var", "1");
    Frame();
    EXPECT_EQ(Var("_extras_puzzle_state_var"), "activated");
    EXPECT_EQ(Var("_extras_puzzle_complete"), "");
    ASSERT_NE(extras->GetPuzzle(), nullptr);
    // Fifteen frames let the puzzle reach its Playing state before its cursor and deal are
    // checked.
    for (int i = 0; i < 15; ++i) {
        Frame();
    }
    EXPECT_EQ(extras->GetPuzzle()->GetWindowState(), TheGame::ExtrasPuzzle::Puzzle::Playing);
    // The game cursor follows the puzzle's.
    EXPECT_EQ(cursor.IsShown(), extras->GetPuzzle()->IsCursorVisible());
    const std::string puzzleCursor = extras->GetPuzzle()->GetCursorName();
    // An empty cursor name from the puzzle shows as the game cursor's "default".
    EXPECT_EQ(cursor.GetCurrentCursorName(), puzzleCursor.empty() ? "default" : puzzleCursor);
    TheGame::ExtrasPuzzle::State before;
    extras->GetPuzzle()->SaveState(before);
    // At least one piece must be dealt, so the comparison after reopening is meaningful.
    EXPECT_GT(before.dealt, 0);

    // Closing the screen stores the puzzle into the profile and writes the profile file once.
    fs::remove(ProfileFile());
    store->SetVariable("_is_in_extras_window", "");
    Frame();
    EXPECT_EQ(extras->GetPuzzle(), nullptr);
    EXPECT_TRUE(fs::exists(ProfileFile()));
    EXPECT_TRUE(profile->GetPuzzleState()->saved);
    // Deleted again with two more frames run: no second write may follow the one at closing.
    fs::remove(ProfileFile());
    Frame();
    Frame();
    EXPECT_FALSE(fs::exists(ProfileFile()));

    // Opened again, it shows the same pieces.
    OpenScreen();
    store->SetVariable("_extras_puzzle_state_var", "1");
    Frame();
    ASSERT_NE(extras->GetPuzzle(), nullptr);
    TheGame::ExtrasPuzzle::State after;
    extras->GetPuzzle()->SaveState(after);
    EXPECT_EQ(after.dealingOrder, before.dealingOrder);
    EXPECT_EQ(after.slotEntries, before.slotEntries);
    EXPECT_EQ(after.placed, before.placed);
    EXPECT_EQ(after.dealt, before.dealt);

    // Its window closing ends it: the request emptied, "complete" raised, then stored and destroyed.
    for (int i = 0; i < 15; ++i) {
        Frame();
    }
    Click(extras->GetPuzzle()->GetCloseButton());
    // Waits at most 20 frames for the puzzle's closing to empty the request.
    for (int i = 0; i < 20 && Var("_extras_puzzle_state_var") == "activated"; ++i) {
        Frame();
    }
    EXPECT_EQ(Var("_extras_puzzle_state_var"), "");
    EXPECT_EQ(Var("_extras_puzzle_complete"), "1");
    // The hidden hand cursor set here must be reset to a shown "default" cursor in the frame that
    // destroys the puzzle.
    cursor.SetVisible(false);
    cursor.SetCursor("hand");
    Frame();
    EXPECT_EQ(extras->GetPuzzle(), nullptr);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(cursor.GetCurrentCursorName(), "default");
    EXPECT_TRUE(fs::exists(ProfileFile()));
}

// ---- bonus files -----------------------------------------------------------------------------------

TEST(ExtrasWallpaperVariant, FollowsTheDesktopOfTheDisplayOverride)
{
    struct Case {
        int width, height;
        u32 variant;
    } cases[] = {{1920, 1080, 3}, {1280, 1024, 2}, {1600, 1200, 2}, {1024, 768, 1}, {800, 600, 0}, {1350, 1000, 2}};
    for (const Case& c : cases) {
        win32compat::SetDisplayOverride({c.width, c.height, 32, 60}, {{c.width, c.height, 32, 60}},
                                        RECT{0, 0, c.width, c.height});
        Window_WinOS window(L"Variant", 640, 480, false, true, 0, 0, nullptr, 0, 0);
        u32 width = 0;
        u32 height = 0;
        window.GetDesktopSize(width, height);
        EXPECT_EQ(GameHandlerGameExtras::WallpaperVariant(width, height), c.variant) << c.width << "x" << c.height;
    }
    // The override is cleared so nothing after this test sees the faked display. A zero height
    // still gives variant 0.
    win32compat::ClearDisplayOverride();
    EXPECT_EQ(GameHandlerGameExtras::WallpaperVariant(640, 0), 0u);
}

TEST_F(ExtrasTest, ConceptsAndWallpapersAreCopiedUnderTheDocuments)
{
    Make();
    OpenScreen();
    // "07" keeps its leading zero; a second save overwrites the first copy.
    WriteExtra("concepts/concept_07.jpg", "first");
    Request("_extras_concept_save", "07");
    EXPECT_EQ(LumoraTest::ReadFileText(Saved("Concepts/concept_07.jpg")), "first");
    WriteExtra("concepts/concept_07.jpg", "second");
    Request("_extras_concept_save", "07");
    EXPECT_EQ(LumoraTest::ReadFileText(Saved("Concepts/concept_07.jpg")), "second");

    // Nothing set yet: nothing to save, logged.
    MessageManager::Instance()->ClearMessages();
    Request("_extras_wallpaper_save", "1");
    // A wallpaper save before any wallpaper is set logs one error and creates no Wallpapers
    // folder.
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_FALSE(fs::exists(Saved("Wallpapers")));

    // A 1920 x 1080 desktop takes variant 3; without its picture nothing changes.
    WritePicture(Extra("wallpapers/wallpaper_3_2.bmp"));
    WritePicture(Extra("wallpapers/wallpaper_2_4.bmp"));
    // Only wallpaper_2_4.bmp exists for number 4, which is the wrong variant for this desktop. The
    // set changes nothing and, as the final count shows, logs nothing.
    Request("_extras_wallpaper_set", "4");
    EXPECT_EQ(extras->GetCurrentWallpaper(), L"");
    Request("_extras_wallpaper_set", "2");
    // The handler builds this path with backslashes appended to the install folder.
    const std::wstring plain = install.wstring() + L"\\extras\\wallpapers\\wallpaper_3_2.bmp";
    EXPECT_EQ(extras->GetCurrentWallpaper(), plain);
    Request("_extras_wallpaper_set", "4");
    EXPECT_EQ(extras->GetCurrentWallpaper(), plain);

    // Saves take the first free number.
    for (int i = 0; i < 3; ++i) {
        Request("_extras_wallpaper_save", "1");
    }
    for (const char* name : {"wallpaper_1.bmp", "wallpaper_2.bmp", "wallpaper_3.bmp"}) {
        EXPECT_TRUE(fs::exists(Saved(std::string("Wallpapers/") + name))) << name;
    }
    fs::remove(Saved("Wallpapers/wallpaper_2.bmp"));
    Request("_extras_wallpaper_save", "1");
    EXPECT_TRUE(fs::exists(Saved("Wallpapers/wallpaper_2.bmp")));
    EXPECT_FALSE(fs::exists(Saved("Wallpapers/wallpaper_4.bmp")));
    // Still the single error from the early wallpaper save; none of the later sets or saves logged
    // anything.
    EXPECT_EQ(Errors().size(), 1u);
}

// Each save says on the window where its copy went, or that none was made: a concept, the
// wallpaper set and saved in one frame, and saves that fail (a missing source, no wallpaper set yet,
// no track playing). A frame without a save leaves the line; a new opening clears it.
TEST_F(ExtrasTest, SavesSayWhereTheCopyWentOrThatNoneWasMade)
{
    Make();
    OpenScreen();
    const GUITextLabel* result = menu->GetLayerLabel(GameHandlerGameExtras::kSaveResultLabel);
    // Saved("") ends in a separator, so the folder name can be appended directly.
    const std::wstring saved = L"Saved in " + StringToWide(Saved("").string());
    WriteExtra("concepts/concept_1.jpg", "one");
    WritePicture(Extra("wallpapers/wallpaper_3_1.bmp"));
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> requests;
        std::wstring text;
    } cases[] = {
        {"concept", {{"_extras_concept_save", "1"}}, saved + L"Concepts"},
        {"missing concept", {{"_extras_concept_save", "2"}}, L"Not saved"},
        {"wallpaper never set", {{"_extras_wallpaper_save", "1"}}, L"Not saved"},
        {"wallpaper set and saved", {{"_extras_wallpaper_set", "1"}, {"_extras_wallpaper_save", "1"}}, saved + L"Wallpapers"},
        {"no save", {}, saved + L"Wallpapers"},
        {"music without a track", {{"_extras_music_save", "1"}}, L"Not saved"},
    };
    // The cases share the screen's state and run in order. "no save" keeps the previous line, and
    // "wallpaper never set" comes before any set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] : c.requests) {
            store->SetVariable(name, value);
        }
        Frame();
        EXPECT_EQ(result->GetText(), c.text);
    }
    EXPECT_TRUE(fs::exists(Saved("Wallpapers/wallpaper_1.bmp")));
    store->SetVariable("_is_in_extras_window", "");
    Frame();
    OpenScreen();
    EXPECT_EQ(result->GetText(), L"");
}

TEST_F(ExtrasTest, BadNumbersMissingSourcesAndBlockedFolders)
{
    Make();
    OpenScreen();
    WriteExtra("concepts/concept_1.jpg", "one");
    MessageManager::Instance()->ClearMessages();
    // Numbers that are no plain digits never reach a path.
    for (const char* number : {"../x", "1/..", "-1", "1 ", "x"}) {
        Request("_extras_concept_save", number);
        Request("_extras_wallpaper_set", number);
        Request("_extras_screensaver_set", number);
    }
    EXPECT_EQ(Errors().size(), 15u);
    EXPECT_FALSE(fs::exists(home / "Documents" / "Larkmoor 8 Survey"));

    // A missing source is logged and the game goes on.
    MessageManager::Instance()->ClearMessages();
    Request("_extras_concept_save", "9");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(L"Error copying file"), std::wstring::npos);

    // Documents blocked: the desktop; both blocked: nothing, without a message.
    fs::remove_all(home / "Documents" / "Larkmoor 8 Survey");
    // A regular file where the game folder should go blocks it, so the copy falls back to the
    // desktop's game folder.
    WriteText(home / "Documents" / "Larkmoor 8 Survey", "a file in the way");
    Request("_extras_concept_save", "1");
    EXPECT_EQ(LumoraTest::ReadFileText(home / "Desktop" / "Larkmoor 8 Survey" / "Concepts" / "concept_1.jpg"), "one");
    fs::remove_all(home / "Desktop" / "Larkmoor 8 Survey");
    WriteText(home / "Desktop" / "Larkmoor 8 Survey", "a file in the way");
    MessageManager::Instance()->ClearMessages();
    // With both folders blocked the save does nothing and logs nothing, and the blocking file is
    // left as it was.
    Request("_extras_concept_save", "1");
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(fs::is_regular_file(home / "Desktop" / "Larkmoor 8 Survey"));

    // Screen savers cannot be installed here: the ".scr" and the installer are both refused, logged.
    WriteExtra("screensaver/screensaver_1.exe", "MZ");
    Request("_extras_screensaver_set", "1");
    WriteExtra("screensaver/screensaver_1.scr", "MZ");
    // Once both files exist, the .scr is the one named in the error. Request "2", with neither
    // file present, logs nothing.
    Request("_extras_screensaver_set", "1");
    Request("_extras_screensaver_set", "2");
    const std::vector<std::wstring> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"screensaver_1.exe' is not supported"), std::wstring::npos);
    EXPECT_NE(errors[1].find(L"screensaver_1.scr' is not supported"), std::wstring::npos);
}

TEST_F(ExtrasTest, ConfiguredWallpaperIsBuiltIntoTheSavedPicture)
{
    Make();
    OpenScreen();
    WritePicture(Extra("wallpapers/wallpaper_3_1.bmp"));
    const std::string block = "<text>gameplay/wallpaper</text><font>none</font><color>1 1 1 1</color>"
                              "<line_spacing>1</line_spacing><position>8 4</position><scale>1</scale>";
    // A block is given for both id_2 and id_3; the 1920 by 1080 desktop's variant 3 reads id_3.
    // Its text key resolves to "For %PROFILE_NAME%".
    WriteExtra("wallpapers/wallpaper_config_1.xml", "<config><id_2>" + block + "</id_2><id_3>" + block + "</id_3></config>");
    Request("_extras_wallpaper_set", "1");
    const std::wstring built = home.wstring() + L"/Documents\\Larkmoor 8 Survey\\Wallpaper\\image.bmp";
    EXPECT_EQ(extras->GetCurrentWallpaper(), built);
    EXPECT_TRUE(fs::exists(Saved("Wallpaper/image.bmp")));

    // A configuration the builder cannot read is logged; the wallpaper stays, and an earlier picture
    // is not taken again.
    struct Case {
        const char* config;
        const wchar_t* message;
    } cases[] = {{"<config><id_2/></config>", L"has no element 'id_3'"},
                 {"<config><id_3><text>gameplay/wallpaper</text></id_3></config>", L"font"},
                 {"<config><id_3>", L"wallpaper_config_5.xml"}};
    for (const Case& c : cases) {
        WriteExtra("wallpapers/wallpaper_config_1.xml", c.config);
        WritePicture(Extra("wallpapers/wallpaper_3_5.bmp"));
        fs::copy_file(Extra("wallpapers/wallpaper_config_1.xml"), Extra("wallpapers/wallpaper_config_5.xml"),
                      fs::copy_options::overwrite_existing);
        MessageManager::Instance()->ClearMessages();
        Request("_extras_wallpaper_set", "5");
        EXPECT_EQ(extras->GetCurrentWallpaper(), built) << c.config;
        ASSERT_EQ(Errors().size(), 1u) << c.config;
        EXPECT_NE(Errors()[0].find(c.message), std::wstring::npos) << WideToString(Errors()[0]);
    }
    // A picture that does not load builds nothing: the older image.bmp is not set.
    WriteExtra("wallpapers/wallpaper_config_6.xml", "<config><id_3>" + block + "</id_3></config>");
    // Number 6 has no wallpaper_3_6.bmp, and wallpaper_3_1.bmp is removed too. The earlier
    // image.bmp stays on disk but is not set again.
    fs::remove(Extra("wallpapers/wallpaper_3_1.bmp"));
    Request("_extras_wallpaper_set", "6");
    EXPECT_EQ(extras->GetCurrentWallpaper(), built);
    EXPECT_TRUE(fs::exists(Saved("Wallpaper/image.bmp")));
}

// ---- the music page --------------------------------------------------------------------------------

TEST_F(ExtrasTest, TrackListTakesTheTracksUpToTheFirstGap)
{
    struct Case {
        std::vector<f32> lengths;
        int buttons;
        bool movingParent;
        size_t loaded;
    } cases[] = {{{59.9f, 600.0f, 3725.0f, -4.0f, std::numeric_limits<f32>::quiet_NaN()}, 6, false, 5},
                 {{10.0f, 20.0f, kGap, 40.0f}, 6, true, 2},
                 {{10.0f, 20.0f, 30.0f}, 2, false, 2}};
    for (const Case& c : cases) {
        // A fresh fixture for each case, which also empties the global length table.
        TearDown();
        SetUp();
        WriteTracks(c.lengths);
        Make(ExtrasLayers(c.buttons, c.movingParent));
        OpenScreen();
        ASSERT_EQ(extras->GetTrackButtons().size(), static_cast<size_t>(c.buttons));
        ASSERT_EQ(extras->GetTrackSounds().size(), c.loaded);
        for (size_t n = 0; n < extras->GetTrackButtons().size(); ++n) {
            EXPECT_EQ(extras->GetTrackButtons()[n]->IsEnabled(), n < c.loaded) << n;
            EXPECT_EQ(extras->GetTrackTitles()[n]->GetText().empty(), n >= c.loaded) << n;
            EXPECT_EQ(extras->GetTrackTimes()[n]->GetText().empty(), n >= c.loaded) << n;
        }
        EXPECT_EQ(extras->GetCurrentTrack(), 0);
        // Opening the screen starts the first track and checks its button.
        EXPECT_EQ(Track(0)->state, Sound::Playing);
        EXPECT_TRUE(extras->GetTrackButtons()[0]->IsChecked());
    }
    // The first case's times and titles.
    TearDown();
    SetUp();
    WriteTracks({59.9f, 600.0f, 3725.0f, -4.0f, std::numeric_limits<f32>::quiet_NaN()});
    Make();
    OpenScreen();
    std::vector<std::wstring> times;
    for (const GUITextLabel* label : extras->GetTrackTimes()) {
        times.push_back(label->GetText());
    }
    // Whole seconds are truncated (59.9 shows as 00:59), and minutes are not folded into hours
    // (3725 shows as 62:05). Negative and NaN lengths show 00:00, and the sixth button, with no
    // track, shows nothing.
    EXPECT_EQ(times, (std::vector<std::wstring>{L"00:59", L"10:00", L"62:05", L"00:00", L"00:00", L""}));
    EXPECT_EQ(extras->GetTrackTitles()[1]->GetText(), L"Dusk");
    // Track 2 has no title text, so "***" is shown instead.
    EXPECT_EQ(extras->GetTrackTitles()[2]->GetText(), L"***");
}

TEST_F(ExtrasTest, ClicksEndsAndVolumeDriveTheTracks)
{
    WriteTracks({30.0f, 30.0f, 30.0f});
    // Four buttons but three tracks, so the fourth button stays unchecked throughout.
    Make(ExtrasLayers(4));
    OpenScreen();
    ASSERT_EQ(extras->GetTrackSounds().size(), 3u);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, false}));

    // Clicking the playing track stops everything; clicking it again starts it anew.
    Click(extras->GetTrackButtons()[0]);
    EXPECT_EQ(extras->GetCurrentTrack(), -1);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Track(0)->state, Sound::Stopped);
    Click(extras->GetTrackButtons()[0]);
    EXPECT_EQ(extras->GetCurrentTrack(), 0);
    // The second click starts the track again, so it has been played twice.
    EXPECT_EQ(Track(0)->plays, 2);

    // Another track stops the first and is the only one checked.
    Click(extras->GetTrackButtons()[2]);
    EXPECT_EQ(extras->GetCurrentTrack(), 2);
    EXPECT_EQ(Track(0)->state, Sound::Stopped);
    EXPECT_EQ(Track(2)->state, Sound::Playing);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true, false}));

    // Colours: the current track, a hovered one, the others.
    gui->SetCursorPosition(extras->GetTrackButtons()[1]->GetAbsolutePosition() + Vector2(5.0f, 5.0f), 0);
    Frame();
    // Track 2 is current, track 1 is hovered and track 0 is neither. Each state has its own label
    // colour, checked through one channel here.
    EXPECT_EQ(extras->GetTrackTitles()[2]->GetDefaultStyle().color.g, 0.6f);
    EXPECT_EQ(extras->GetTrackTimes()[1]->GetDefaultStyle().color.g, 1.0f);
    EXPECT_EQ(extras->GetTrackTimes()[1]->GetDefaultStyle().color.r, 0.6f);
    EXPECT_EQ(extras->GetTrackTitles()[0]->GetDefaultStyle().color.r, 1.0f);

    // The last track's end starts the first.
    Track(2)->state = Sound::Stopped;
    Frame();
    EXPECT_EQ(extras->GetCurrentTrack(), 0);
    EXPECT_EQ(Track(0)->state, Sound::Playing);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, false}));

    // A music volume change reaches the tracks in the same frame.
    sounds.SetGroupVolume("music", 0.25f);
    Frame();
    EXPECT_EQ(Track(1)->GetVolume(), 0.25f);

    // Closing the screen stops the music; the close steps destroy the tracks.
    store->SetVariable("_is_in_extras_window", "");
    Frame();
    EXPECT_TRUE(extras->GetTrackSounds().empty());
    // The close steps leave no sounds in the sound manager.
    EXPECT_EQ(SoundManager::Instance()->GetSoundCount(), 0u);
}

TEST_F(ExtrasTest, MusicIsSavedOnlyWithATrackSelected)
{
    WriteTracks({30.0f});
    WriteExtra("music/ogg/Theme.ogg", "theme");
    Make();
    OpenScreen();
    Request("_extras_music_save", "1");
    // The source file is Theme.ogg, but the copy is saved under the lower-case name theme.ogg.
    EXPECT_EQ(LumoraTest::ReadFileText(Saved("Music/ogg/theme.ogg")), "theme");
    fs::remove_all(Saved("Music"));
    // The click stops the only track, so the next save makes no copy.
    Click(extras->GetTrackButtons()[0]);
    ASSERT_EQ(extras->GetCurrentTrack(), -1);
    Request("_extras_music_save", "1");
    EXPECT_FALSE(fs::exists(Saved("Music")));

    // Without the music folder the save is logged.
    Click(extras->GetTrackButtons()[0]);
    fs::remove_all(Extra("music"));
    MessageManager::Instance()->ClearMessages();
    Request("_extras_music_save", "1");
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ExtrasTest, NoSoundDeviceAndBareButtons)
{
    WriteTracks({30.0f});
    // With no sound manager the list is still built, but no sounds load, every button is disabled
    // and no track is current.
    services.Install<SoundManager>(nullptr); // no sound device
    Make();
    OpenScreen();
    EXPECT_TRUE(extras->IsTrackListBuilt());
    EXPECT_TRUE(extras->GetTrackSounds().empty());
    EXPECT_EQ(extras->GetCurrentTrack(), -1);
    for (const GUICheckBox* button : extras->GetTrackButtons()) {
        EXPECT_FALSE(button->IsEnabled());
    }
    store->SetVariable("_is_in_extras_window", "");
    Frame();

    // A button layer without its labels is fatal with the missing layer's text.
    extras.reset();
    menu.reset();
    Make(ExtrasLayers(2, false, true));
    // The fatal text names the first missing label layer, under the first button.
    const std::string fatal = QuestTest::FatalOf([&] { OpenScreen(); });
    EXPECT_NE(fatal.find("Cannot find layer 'window_extras/window_music/tracks/button_track_0/text'"), std::string::npos)
        << fatal;
}

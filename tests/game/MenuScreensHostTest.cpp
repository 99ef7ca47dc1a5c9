// The main menu's screens in the whole game through the loader on the demo tree: the first profile
// typed into the welcome window (Enter for OK, a note on a character it does not take) and shown on
// the menu's profile button, and the extras window opened from the menu with its music page and its
// saves, which say where their copies went. Drawn by the software device and read back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/bass/bass.h"
#include "compat/win32/win32_ext.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "framework/ProfileBase.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerGameExtras.h"
#include "game/app/GameHandlerProfiles.h"
#include "game/session/GameMainMenu.h"
#include "game/session/ProfileManager.h"
#include "game/support/GameRun.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;
using namespace GameTest;
namespace fs = std::filesystem;

namespace {

const char* const kProfileLabel = "window_main_menu/controls/button_profile/profile_name_text";

std::string Var(const TheGame::Game& game, const std::string& name)
{
    return game.GetGlobalStore()->GetVariable(name);
}

class MenuScreensHost : public GameRun {};

// The pack frame a menu button shows: a point inside its border, left of its label (0 normal,
// 1 hovered, 2 held; -1 none of them, as where another window covers it).
int ButtonLook(const D3D8Test::Image& frame, const GUIWindow& button)
{
    const Vector2 low = button.GetAbsolutePosition();
    const Pixel at = ToFrame(frame, low.x + 10.0f, low.y + button.GetSize().y * 0.5f);
    for (int i = 0; i < 3; ++i) {
        if (Near(frame.At(at.x, at.y), LumoraTools::kMenuButtonColors[i])) {
            return i;
        }
    }
    return -1;
}

// The relative luminance of an sRGB colour (channels 0 to 1).
double Luminance(double r, double g, double b)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast ratio of a label's text over its ground in the frame: the most distinct pixel (a
// glyph's core) inside the laid-out text's box against the ground colour.
double TextContrast(const D3D8Test::Image& frame, GUITextLabel& label, const Color& ground)
{
    const double back = Luminance(ground.r, ground.g, ground.b);
    const BoundingBox box = label.PrepareText();
    const Vector2 at = label.GetAbsolutePosition();
    const Pixel from = ToFrame(frame, at.x + box.GetMin().x, at.y + box.GetMax().y);
    const Pixel to = ToFrame(frame, at.x + box.GetMax().x, at.y + box.GetMin().y);
    double best = 1.0;
    for (int y = from.y; y < to.y; ++y) {
        for (int x = from.x; x < to.x; ++x) {
            const std::uint32_t p = frame.At(x, y);
            const double l = Luminance(((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
            best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
        }
    }
    return best;
}

// The full path of the front-most hovered layer of all scenes, empty when none.
std::string FrontLayer()
{
    const SceneTools::HoveredLayerRegistry::Entry* front = SceneTools::HoveredLayerRegistry::Instance().GetFront();
    return front != nullptr ? front->layer->GetFullPath() : std::string();
}

} // namespace

TEST_F(MenuScreensHost, TheFirstProfileIsTypedIntoTheWelcomeWindowThenTheListChangesProfiles)
{
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        PassLogos(game);
        D3D8Test::Image frame = Frames(game, 12);
        // No profile: the welcome window shows its panel with the placeholder name.
        EXPECT_EQ("0", Var(game, "_engine_is_any_profile"));
        EXPECT_EQ("track", Var(game, "_engine_track_welcome"));
        GUIEditBox* box = game.GetProfiles()->GetWelcomeEditBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(L"Player", box->GetText());
        GUIWindow* welcome = game.GetMainMenu()->GetLayerSprite("window_welcome")->GetWindow();
        EXPECT_GT(CountIn(frame, *welcome, LumoraTools::kDialogBackColor), 20000);
        if (const char* dump = std::getenv("LM_MENU_WELCOME_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }

        // "Ann" typed over the placeholder; the "-" typed on the way is not taken, and a note says so
        // until the name changes. Enter is OK.
        HWND window = Window::Instance()->GetHandle();
        GUIWindow* welcomeNote = game.GetMainMenu()->GetLayerSprite("window_welcome/refused")->GetWindow();
        for (const char* letter : {"A", "-", "n", "n"}) {
            win32compat::InjectText(window, letter);
            Frame(game);
            if (*letter == '-') {
                Frames(game, 10);
                EXPECT_EQ(L"A", box->GetText());
                EXPECT_GT(welcomeNote->GetTotalAlpha(), 0.9f);
            }
        }
        EXPECT_EQ(L"Ann", box->GetText());
        Frames(game, 10);
        EXPECT_LT(welcomeNote->GetTotalAlpha(), 0.01f);
        win32compat::InjectKey(window, SDL_SCANCODE_RETURN, true);
        Frame(game);
        win32compat::InjectKey(window, SDL_SCANCODE_RETURN, false);
        frame = Frames(game, 15);
        EXPECT_EQ("", Var(game, "_engine_track_welcome"));
        EXPECT_EQ("1", Var(game, "_engine_is_any_profile"));
        EXPECT_EQ(L"Profile: Ann", game.GetMainMenu()->GetLayerLabel(kProfileLabel)->GetText());
        // The welcome window is gone and the menu's panel shows where it was.
        EXPECT_LT(CountIn(frame, *welcome, LumoraTools::kDialogBackColor), 100);
        if (const char* dump = std::getenv("LM_MENU_PROFILE_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        // The profile list file names Ann as the current profile.
        {
            TheGame::ProfileManager reread(user.wstring());
            ASSERT_NE(nullptr, reread.GetCurrentProfile());
            EXPECT_EQ(L"Ann", reread.GetCurrentProfile()->GetName());
        }

        // The list from the profile button: Ann's entry in the current profile's colour.
        TheGame::GameMainMenu& menu = *game.GetMainMenu();
        auto layer = [&](const std::string& path) { return menu.GetLayerSprite(path)->GetWindow(); };
        auto press = [&](const std::string& path, int wait) {
            Click(game, frame, *layer(path));
            return Frames(game, wait);
        };
        auto type = [&](const char* text) {
            for (const char* c = text; *c != '\0'; ++c) {
                const char letter[2] = {*c, '\0'};
                win32compat::InjectText(window, letter);
                Frame(game);
            }
        };
        frame = press("window_main_menu/controls/button_profile", 10);
        EXPECT_EQ("track", Var(game, "_engine_track_profiles"));
        const auto& entries = game.GetProfiles()->GetEntries();
        ASSERT_EQ(10u, entries.size());
        EXPECT_EQ(L"Ann", entries[0].labels[0]->GetText());
        EXPECT_EQ(L"", entries[1].labels[0]->GetText());
        EXPECT_GT(CountIn(frame, *entries[0].labels[0], Color(1.0f, 0.79f, 0.0f, 1.0f)), 20);

        // A window opened from the list lies over it: under the pointer its button is the front layer
        // and shows itself hovered.
        auto inFront = [&](const std::string& path) {
            GUIWindow* button = layer(path);
            const Pixel at = Centre(frame, *button);
            win32compat::InjectMouseMotion(window, at.x, at.y);
            const D3D8Test::Image shown = Frames(game, 10); // faded in
            EXPECT_EQ(0u, FrontLayer().rfind(path, 0)) << FrontLayer();
            EXPECT_EQ(1, ButtonLook(shown, *button)) << path;
        };

        // New: a name in use in another case shows the message and makes nothing.
        frame = press("window_profiles/controls/button_new", 2);
        EXPECT_EQ("track", Var(game, "_engine_track_new_profile"));
        inFront("window_create_profile/controls/button_1");
        type("ann");
        frame = press("window_create_profile/controls/button_0", 10);
        EXPECT_GT(layer("window_create_profile/conflict")->GetTotalAlpha(), 0.9f);
        EXPECT_EQ(1u, game.GetProfileManager()->GetProfileCount());
        // The message goes once the name changes; a "-" then is not taken and says so.
        type("e");
        Frames(game, 10);
        EXPECT_LT(layer("window_create_profile/conflict")->GetTotalAlpha(), 0.01f);
        type("-");
        Frames(game, 10);
        EXPECT_EQ(L"anne", game.GetProfiles()->GetCreateEditBox()->GetText());
        EXPECT_GT(layer("window_create_profile/refused")->GetTotalAlpha(), 0.9f);
        // Cancel, New again (the box starts empty): "Bo" is made and heads the list.
        press("window_create_profile/controls/button_1", 2);
        press("window_profiles/controls/button_new", 2);
        EXPECT_EQ(L"", game.GetProfiles()->GetCreateEditBox()->GetText());
        type("Bo");
        frame = press("window_create_profile/controls/button_0", 2);
        EXPECT_EQ("", Var(game, "_engine_track_new_profile"));
        EXPECT_EQ("track", Var(game, "_engine_track_profiles"));
        EXPECT_EQ((std::vector<std::wstring>{L"Bo", L"Ann"}), game.GetProfiles()->GetListedNames());
        EXPECT_EQ(L"Profile: Bo", menu.GetLayerLabel(kProfileLabel)->GetText());

        // The name that is not current reads clearly on the panel, under the pointer too.
        const Color panel = LumoraTools::kDialogBackColor;
        frame = Frames(game, 10); // the new-profile window faded out
        EXPECT_GE(TextContrast(frame, *entries[1].labels[0], panel), 4.5);
        const Pixel onAnn = Centre(frame, *layer("window_profiles/controls/scroll/window_users/name_01"));
        win32compat::InjectMouseMotion(window, onAnn.x, onAnn.y);
        EXPECT_GE(TextContrast(Frames(game, 2), *entries[1].labels[0], panel), 4.5);

        // A click on Ann's entry makes her current and the names keep their rows, so a second click
        // there finds her again; Delete removes her and Bo is current again.
        frame = press("window_profiles/controls/scroll/window_users/name_01", 2);
        EXPECT_EQ(L"Ann", game.GetProfileManager()->GetCurrentProfile()->GetName());
        EXPECT_EQ((std::vector<std::wstring>{L"Bo", L"Ann"}), game.GetProfiles()->GetListedNames());
        EXPECT_EQ(L"Ann", entries[1].labels[0]->GetText());
        EXPECT_GE(TextContrast(Frames(game, 10), *entries[0].labels[0], panel), 4.5);
        if (const char* dump = std::getenv("LM_MENU_LIST_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, onAnn.x, onAnn.y);
        Frame(game);
        win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, onAnn.x, onAnn.y);
        frame = Frames(game, 2);
        EXPECT_EQ(L"Ann", game.GetProfileManager()->GetCurrentProfile()->GetName());
        frame = press("window_profiles/controls/button_delete", 2);
        EXPECT_EQ(L"Delete the profile Ann?", menu.GetLayerLabel("window_delete_profile/controls/text")->GetText());
        inFront("window_delete_profile/controls/button_1");
        frame = press("window_delete_profile/controls/button_0", 2);
        EXPECT_EQ(1u, game.GetProfileManager()->GetProfileCount());
        EXPECT_EQ((std::vector<std::wstring>{L"Bo"}), game.GetProfiles()->GetListedNames());
        frame = press("window_profiles/controls/button_0", 2);
        EXPECT_EQ("", Var(game, "_engine_track_profiles"));
        EXPECT_EQ(L"Profile: Bo", menu.GetLayerLabel(kProfileLabel)->GetText());

        // Escape closes the list, also tapped inside one frame.
        press("window_main_menu/controls/button_profile", 10);
        EXPECT_EQ("track", Var(game, "_engine_track_profiles"));
        win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, true);
        win32compat::InjectKey(window, SDL_SCANCODE_ESCAPE, false);
        Frames(game, 12);
        EXPECT_EQ("", Var(game, "_engine_track_profiles"));
        EXPECT_LT(layer("window_profiles")->GetTotalAlpha(), 0.01f);
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
}

TEST_F(MenuScreensHost, TheExtrasWindowOpensFromTheMenuAndPlaysItsTracks)
{
    // No mixing: the short tracks keep playing however long the frames take.
    BASS_CompatSetOffline(1);
    bool ran = false;
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        PassLogos(game);
        D3D8Test::Image frame = Frames(game, 12);
        // The welcome window's OK makes the placeholder's profile.
        GUIWindow* ok = game.GetMainMenu()->GetLayerSprite("window_welcome/controls/button_ok")->GetWindow();
        Click(game, frame, *ok);
        Frames(game, 12);
        ASSERT_EQ("1", Var(game, "_engine_is_any_profile"));

        const TheGame::GameHandlerGameExtras& extras = *game.GetExtras();
        GUIWindow* open = game.GetMainMenu()->GetLayerSprite("window_main_menu/controls/button_extras")->GetWindow();
        Click(game, frame, *open);
        frame = Frames(game, 12);
        EXPECT_EQ("1", Var(game, "_is_in_extras_window"));
        ASSERT_TRUE(extras.IsOpen());
        // Track 0 plays, checked, with its time; track 1 waits.
        ASSERT_EQ(2u, extras.GetTrackSounds().size());
        EXPECT_EQ(0, extras.GetCurrentTrack());
        EXPECT_TRUE(extras.GetTrackButtons()[0]->IsChecked());
        EXPECT_FALSE(extras.GetTrackButtons()[1]->IsChecked());
        EXPECT_EQ(Sound::Playing, extras.GetTrackSounds()[0]->GetState());
        EXPECT_EQ(L"00:02", extras.GetTrackTimes()[0]->GetText());
        EXPECT_EQ(L"00:03", extras.GetTrackTimes()[1]->GetText());
        EXPECT_GT(CountIn(frame, *extras.GetTrackTimes()[0], Color(0.6f, 0.6f, 0.0f, 1.0f)), 20);

        // A click on track 1 moves the music there.
        Click(game, frame, *extras.GetTrackButtons()[1]);
        frame = Frames(game, 3);
        if (const char* dump = std::getenv("LM_MENU_EXTRAS_PNG")) {
            LumoraTest::SaveFrame(frame, dump);
        }
        EXPECT_EQ(1, extras.GetCurrentTrack());
        EXPECT_FALSE(extras.GetTrackButtons()[0]->IsChecked());
        EXPECT_TRUE(extras.GetTrackButtons()[1]->IsChecked());
        EXPECT_EQ(Sound::Stopped, extras.GetTrackSounds()[0]->GetState());
        EXPECT_EQ(Sound::Playing, extras.GetTrackSounds()[1]->GetState());

        // Concept art and Wallpaper each save a copy under the documents folder, and the window says
        // where.
        const fs::path saves = root / "Documents" / "Larkmoor 8 Survey";
        WriteText(root / "XDG_CONFIG_HOME" / "user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"" + (root / "Documents").string() + "\"\n");
        game.GetExtras()->SetInstallFolder(install.wstring());
        GUITextLabel* result = game.GetMainMenu()->GetLayerLabel(TheGame::GameHandlerGameExtras::kSaveResultLabel);
        const struct {
            const char* button;
            fs::path copy;
        } saved[] = {{"button_concept", saves / "Concepts" / "concept_01.jpg"},
                     {"button_wallpaper", saves / "Wallpapers" / "wallpaper_1.bmp"}};
        for (const auto& s : saved) {
            SCOPED_TRACE(s.button);
            Click(game, frame, *game.GetMainMenu()->GetLayerSprite(std::string("window_extras/controls/") + s.button)->GetWindow());
            frame = Frames(game, 2);
            EXPECT_TRUE(fs::is_regular_file(s.copy));
            EXPECT_EQ(L"Saved in " + s.copy.parent_path().wstring(), result->GetText());
            EXPECT_GT(CountIn(frame, *result, Color(1.0f, 0.85f, 0.45f, 1.0f)), 100);
        }

        // Back: the window closes, its tracks are released and the menu takes clicks again.
        GUIWindow* back = game.GetMainMenu()->GetLayerSprite("window_extras/controls/button_close")->GetWindow();
        Click(game, frame, *back);
        frame = Frames(game, 12);
        EXPECT_EQ("", Var(game, "_is_in_extras_window"));
        EXPECT_FALSE(extras.IsOpen());
        EXPECT_TRUE(extras.GetTrackSounds().empty());
        GUIWindow* quit = game.GetMainMenu()->GetLayerSprite("window_main_menu/controls/button_quit")->GetWindow();
        Click(game, frame, *quit);
        Frame(game);
        EXPECT_TRUE(game.IsQuitRequested());
    });
    EXPECT_TRUE(loader.Run());
    EXPECT_TRUE(ran);
    BASS_CompatSetOffline(0);
}

// The menu's pack buttons under a player's pointer, judged on the drawn frame: the hovered and the
// held look, a press that arrives in the frame the pointer reached the button, a tap (press and
// release inside one frame), and a press carried out of the window and let go there.
TEST_F(MenuScreensHost, ButtonsAnswerThePointerOfTheirFrameAndShowTheirLook)
{
    EXPECT_TRUE(Play([&](TheGame::Game& game) {
        PassLogos(game);
        D3D8Test::Image frame = Frames(game, 12);
        HWND window = Window::Instance()->GetHandle();
        auto layer = [&](const std::string& path) { return game.GetMainMenu()->GetLayerSprite(path)->GetWindow(); };
        const auto look = ButtonLook;
        auto move = [&](Pixel at) { win32compat::InjectMouseMotion(window, at.x, at.y); };
        auto button = [&](Pixel at, bool down) { win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, down, at.x, at.y); };

        // The welcome window's OK, reached and pressed in one frame: held at once, and the release
        // makes the profile.
        GUIWindow* ok = layer("window_welcome/controls/button_ok");
        EXPECT_EQ(0, look(frame, *ok));
        const Pixel okAt = Centre(frame, *ok);
        move(okAt);
        button(okAt, true);
        frame = Frame(game);
        EXPECT_EQ(2, look(frame, *ok));
        button(okAt, false);
        FramesUntil(game, 20, [&] { return Var(game, "_engine_track_welcome").empty(); });
        EXPECT_EQ("1", Var(game, "_engine_is_any_profile"));
        frame = Frames(game, 12);

        // Options under the pointer shows its hovered frame, and the normal one once the pointer left.
        GUIWindow* options = layer("window_main_menu/controls/button_options");
        const Pixel optionsAt = Centre(frame, *options);
        const Pixel aside = ToFrame(frame, 100.0f, 100.0f);
        move(optionsAt);
        EXPECT_EQ(1, look(Frame(game), *options));
        move(aside);
        EXPECT_EQ(0, look(Frame(game), *options));

        // Quit held, carried out of the window and let go there: no click, and no pressed look left
        // behind (the pointer back over it shows it hovered).
        GUIWindow* quit = layer("window_main_menu/controls/button_quit");
        const Pixel quitAt = Centre(frame, *quit);
        const Pixel outside{-20, quitAt.y};
        move(quitAt);
        button(quitAt, true);
        EXPECT_EQ(2, look(Frame(game), *quit));
        move(outside);
        EXPECT_EQ(0, look(Frame(game), *quit));
        button(outside, false);
        frame = Frames(game, 3);
        EXPECT_EQ(0, look(frame, *quit));
        EXPECT_FALSE(game.IsQuitRequested());
        EXPECT_EQ("", Var(game, "_engine_game_exit"));
        move(quitAt);
        EXPECT_EQ(1, look(Frame(game), *quit));

        // A tap on Options with its move, all inside one frame, opens the options.
        move(optionsAt);
        button(optionsAt, true);
        button(optionsAt, false);
        FramesUntil(game, 10, [&] { return Var(game, "_engine_track_main_menu_options") == "track"; });
        EXPECT_EQ("track", Var(game, "_engine_track_main_menu_options"));
    }));
}

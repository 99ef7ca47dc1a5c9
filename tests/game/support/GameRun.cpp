/*
 * Test helpers that run the game in-process on a scratch install and drive it one frame at a time.
 * MakeFolders points the XDG variables at a fresh root and installs a fake clock, WriteGameTree
 * and NameInstall put a tree in place and name it in the scratch registry, and TearDown undoes all
 * three. Frame advances the shared clock by 33 ms before each tick, and the click helpers inject
 * pointer events between frames. ToFrame maps GUI points to frame pixels, and the pixel counters
 * measure colours in the read-back frames.
 */
#include "game/support/GameRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "compat/win32/win32_ext.h"
#include "demo/DemoData.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerLogos.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/media/VideoWriter.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/menu/MenuDemoData.h"
#include "tools/extras/ExtrasDemoData.h"

using namespace LumoraEngine;
namespace fs = std::filesystem;

namespace GameTest {

namespace {

// The fake clock's milliseconds, read by the tick source set in MakeFolders; reset to 1000 for
// each case and advanced only by Frame.
u32 g_ms = 1000;

} // namespace

LoaderUnderTest::LoaderUnderTest(std::function<void(TheGame::Game&)> frames)
    : GameLoader(nullptr, nullptr, "-windowed test", 1), m_frames(std::move(frames))
{
    // The end of a run after a stop signal may take long on a slow machine under the sanitizer: that
    // is no frozen display, which would end the test's process.
    SetStopGrace(600000);
}

void LoaderUnderTest::MainLoop()
{
    // With a callback, the engine's own loop never runs, so the game advances only when the test
    // calls Frame.
    if (m_frames) {
        m_frames(*static_cast<TheGame::Game*>(GetGame()));
    } else {
        GameLoader::MainLoop();
    }
}

std::string ReadText(const fs::path& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    // Parents are created first so writes into fresh scratch paths, such as the registry file,
    // succeed.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool Near(std::uint32_t pixel, const Color& c, int tolerance)
{
    // Colour channels are rounded to 0..255 before comparing: r = 0.5 gives 128, so a red byte of
    // 120 is close at the default tolerance 12 (difference 8); the top byte of the pixel is
    // ignored.
    auto close = [tolerance](int a, f32 b) { return std::abs(a - static_cast<int>(b * 255.0f + 0.5f)) <= tolerance; };
    return close((pixel >> 16) & 0xFF, c.r) && close((pixel >> 8) & 0xFF, c.g) && close(pixel & 0xFF, c.b);
}

int Count(const D3D8Test::Image& frame, const Color& c)
{
    int n = 0;
    for (std::uint32_t p : frame.pixels) {
        n += Near(p, c) ? 1 : 0;
    }
    return n;
}

Pixel ToFrame(const D3D8Test::Image& frame, f32 x, f32 y)
{
    // The frame shows the GUI's view: on a 4:3 screen its middle 1024 across, on a 5:4 one that
    // with bands above and below.
    const GUIManager* gui = GUIManager::Instance();
    if (gui != nullptr && gui->GetCamera() != nullptr) {
        const Rect view = gui->GetCamera()->GetViewRect();
        // Scale from GUI units to frame pixels; the y term is flipped because GUI y grows upward
        // while frame rows grow downward.
        const f32 sx = static_cast<f32>(frame.width) / (view.max.x - view.min.x);
        const f32 sy = static_cast<f32>(frame.height) / (view.max.y - view.min.y);
        return {static_cast<int>((x - view.min.x) * sx), static_cast<int>((view.max.y - y) * sy)};
    }
    // Without a GUI: it keeps its height in the window and is centred across its width.
    const f32 scale = static_cast<f32>(frame.height) / 768.0f;
    const f32 left = (1366.0f * scale - static_cast<f32>(frame.width)) / 2.0f;
    return {static_cast<int>(x * scale - left), static_cast<int>((768.0f - y) * scale)};
}

int KeyPixels(const D3D8Test::Image& frame, const LumoraTools::DemoObject& object)
{
    const Color key(((object.key >> 16) & 0xFF) / 255.0f, ((object.key >> 8) & 0xFF) / 255.0f,
                    (object.key & 0xFF) / 255.0f, 1.0f);
    // The object's top edge (y + h) maps to the smaller row, so from is the top-left corner and to
    // is the bottom-right one.
    const Pixel from = ToFrame(frame, object.x, object.y + object.h);
    const Pixel to = ToFrame(frame, object.x + object.w, object.y);
    int n = 0;
    // Both loops clamp to the frame, so an object partly off-screen counts only its visible part,
    // and one wholly off-screen counts 0.
    for (int y = std::max(0, from.y); y < std::min<int>(frame.height, to.y); ++y) {
        for (int x = std::max(0, from.x); x < std::min<int>(frame.width, to.x); ++x) {
            n += Near(frame.At(x, y), key, 2) ? 1 : 0;
        }
    }
    return n;
}

int HandPixels(const D3D8Test::Image& frame, float x, float y)
{
    const Pixel at = ToFrame(frame, x, y);
    int n = 0;
    // A 32 x 32 box: 32 rows down from the point, and from 6 pixels left of it to 26 pixels right
    // of it.
    for (int py = std::max(0, at.y); py < std::min<int>(frame.height, at.y + 32); ++py) {
        for (int px = std::max(0, at.x - 6); px < std::min<int>(frame.width, at.x + 26); ++px) {
            n += Near(frame.At(px, py), LumoraTools::kHandColor, 8) ? 1 : 0;
        }
    }
    return n;
}

Pixel Centre(const D3D8Test::Image& frame, const GUIWindow& window)
{
    // The absolute position is the window's low corner, so adding half the size gives its centre
    // in GUI units.
    const Vector2 centre = window.GetAbsolutePosition() + window.GetSize() * 0.5f;
    return ToFrame(frame, centre.x, centre.y);
}

int CountIn(const D3D8Test::Image& frame, const GUIWindow& window, const Color& colour)
{
    const Vector2 low = window.GetAbsolutePosition();
    const Vector2 high = low + window.GetSize();
    // The low x with the high y gives the top-left corner in frame rows, matching the order the
    // loops below need.
    const Pixel from = ToFrame(frame, low.x, high.y);
    const Pixel to = ToFrame(frame, high.x, low.y);
    int n = 0;
    for (int y = std::max(0, from.y); y < std::min<int>(frame.height, to.y); ++y) {
        for (int x = std::max(0, from.x); x < std::min<int>(frame.width, to.x); ++x) {
            // A loose tolerance of 40, so shading or blending inside the window still counts.
            n += Near(frame.At(x, y), colour, 40) ? 1 : 0;
        }
    }
    return n;
}

void GameRun::SetUp()
{
    // MakeFolders must come first, because it sets root and install, which the tree writer needs.
    MakeFolders();
    WriteGameTree(install);
    NameInstall(install);
}

void GameRun::WriteGameTree(const fs::path& base)
{
    Demo::WriteDemoData(base);
    FontBaker::WriteDemoFonts(base);
    Demo::WriteStartUpData(base);
    LumoraTools::WriteMenuDemoData(base);
    LumoraTools::WriteExtrasDemoData(base);
    // A short video logo after the picture: 15 frames at 10 a second.
    LumoraTools::VideoSpec video;
    // Only the frame count is changed from the spec's defaults.
    video.frameCount = 15;
    LumoraTools::WriteVideoFiles((base / "logos" / "1_logo_big.ogv").string(), video, true);
}

void GameRun::MakeFolders()
{
    // The process id keeps concurrent test processes apart; removal clears what a previous case in
    // this process left behind.
    root = fs::temp_directory_path() / ("lm_game_start_" + std::to_string(::getpid()));
    fs::remove_all(root);
    install = root / "install";
    for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
        fs::create_directories(root / name);
        // Overwriting is enabled, so the game's user data, runtime files and registry all land
        // under root for every case.
        setenv(name, (root / name).c_str(), 1);
    }
    user = root / "XDG_DATA_HOME" / "Tavrin Games" / "Larkmoor 8 Survey" / "default";
    g_ms = 1000;
    // The tick source ignores its argument and always reports g_ms, so time moves only with Frame.
    SetTickSource([](bool) { return g_ms; });
}

void GameRun::NameInstall(const fs::path& folder)
{
    install = folder;
    // The case reads what a run left (profiles with their game data) through a file manager of its
    // own over the install folder; a running engine sets it aside and gives it back when it goes.
    services.Install<FileManager>(new FileManager(folder.wstring(), L"", false));
    // The registry key written here is what points the game at folder as its install path.
    WriteText(root / "XDG_CONFIG_HOME" / "lumora" / "registry.reg",
              "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrin Games\\Larkmoor 8 Survey]\n\"InstallPath\"=\"" + folder.string() +
                  "\"\n");
}

void GameRun::TearDown()
{
    // The real clock is restored before the folders go, so nothing after the case reads the fake
    // one.
    SetTickSource(nullptr);
    for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
        unsetenv(name);
    }
    fs::remove_all(root);
}

D3D8Test::Image GameRun::Frame(TheGame::Game& game)
{
    // The clock moves before the tick, so each tick sees exactly 33 ms pass.
    g_ms += 33;
    game.Tick();
    return D3D8Test::ReadPresentedFrame(static_cast<RenderSystem_D3D8*>(RenderSystem::Instance())->GetDevice());
}

D3D8Test::Image GameRun::Frames(TheGame::Game& game, int count)
{
    D3D8Test::Image frame;
    // A count of zero or less returns an empty, default-built image.
    for (int i = 0; i < count; ++i) {
        frame = Frame(game);
    }
    return frame;
}

D3D8Test::Image GameRun::Click(TheGame::Game& game, Pixel at)
{
    HWND window = Window::Instance()->GetHandle();
    win32compat::InjectMouseMotion(window, at.x, at.y);
    // Each event gets its own frame: the move lets the hover state update before the press, and
    // the press is handled before the release.
    Frame(game);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, at.x, at.y);
    Frame(game);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, at.x, at.y);
    return Frame(game);
}

void GameRun::Tap(Pixel at)
{
    HWND window = Window::Instance()->GetHandle();
    // No frame runs between the events, so the next tick receives all three together.
    win32compat::InjectMouseMotion(window, at.x, at.y);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, at.x, at.y);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, at.x, at.y);
}

namespace {

// Whether the front hovered layer's window is target or lies inside it (a button's label).
bool FrontIsIn(const GUIWindow& target)
{
    const SceneTools::HoveredLayerRegistry::Entry* front = SceneTools::HoveredLayerRegistry::Instance().GetFront();
    // Walks up from the front layer's window through its parents, so a label inside the button
    // counts as the button.
    for (const GUIWindow* w = front != nullptr ? front->layer->GetWindow() : nullptr; w != nullptr; w = w->GetParent()) {
        if (w == &target) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string GameRun::FrontLayerPath()
{
    const SceneTools::HoveredLayerRegistry::Entry* front = SceneTools::HoveredLayerRegistry::Instance().GetFront();
    return front != nullptr ? front->layer->GetFullPath() : std::string("none");
}

D3D8Test::Image GameRun::Click(TheGame::Game& game, const D3D8Test::Image& frame, const GUIWindow& target)
{
    HWND window = Window::Instance()->GetHandle();
    const Pixel at = Centre(frame, target);
    win32compat::InjectMouseMotion(window, at.x, at.y);
    D3D8Test::Image shown = Frame(game);
    // One frame plus up to 15 more for the target to come to the front, for example while it fades
    // in.
    for (int i = 0; i < 15 && !FrontIsIn(target); ++i) {
        shown = Frame(game);
    }
    // Checked again because the loop may have ended by its count rather than by the target
    // reaching the front.
    if (!FrontIsIn(target)) {
        ADD_FAILURE() << "the window clicked at " << at.x << "," << at.y << " is not the front layer there, "
                      << FrontLayerPath() << " is";
        return shown;
    }
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, true, at.x, at.y);
    Frame(game);
    win32compat::InjectMouseButton(window, SDL_BUTTON_LEFT, false, at.x, at.y);
    return Frame(game);
}

void GameRun::PassLogos(TheGame::Game& game)
{
    const D3D8Test::Image frame = Frame(game);
    // GUI point (683, 100): the horizontal middle of the 1366-wide GUI, near its bottom because y
    // grows upward.
    const Pixel middle = ToFrame(frame, 683.0f, 100.0f);
    // Clicks only while a logo is showing and lets other states pass frame by frame; each click
    // takes three frames, so the budget is at most 900 frames.
    for (int i = 0; i < 300 && !game.GetLogos()->IsFinished(); ++i) {
        if (game.GetLogos()->GetState() == TheGame::GameHandlerLogos::Showing) {
            Click(game, middle);
        } else {
            Frame(game);
        }
    }
    ASSERT_TRUE(game.GetLogos()->IsFinished());
    // After the logos, the main menu has up to 25 frames to set its variable to "ok".
    for (int i = 0; i < 25 && game.GetGlobalStore()->GetVariable("_activate_main_menu") != "ok"; ++i) {
        Frame(game);
    }
    ASSERT_EQ("ok", game.GetGlobalStore()->GetVariable("_activate_main_menu"));
}

bool GameRun::Play(const std::function<void(TheGame::Game&)>& frames)
{
    bool ran = false;
    // ran is set only when the loader reaches MainLoop, so a start that fails earlier leaves it
    // false.
    LoaderUnderTest loader([&](TheGame::Game& game) {
        ran = true;
        frames(game);
    });
    const bool ok = loader.Run();
    EXPECT_TRUE(ran) << "the game did not start";
    return ok && ran;
}

D3D8Test::Image GameRun::FramesUntil(TheGame::Game& game, int count, const std::function<bool()>& done)
{
    // At least one frame is always produced, even when done already holds; done is checked before
    // each further frame, so a count of 1 or less gives exactly one.
    D3D8Test::Image frame = Frame(game);
    for (int i = 1; i < count && !done(); ++i) {
        frame = Frame(game);
    }
    return frame;
}

std::string GameRun::Log() const { return ReadText(user / "Larkmoor 8 Survey.html"); }

void GameRun::LimitFrames(int frames) const
{
    // Replaces the whole user ini with this single line, ending in CR LF.
    WriteText(user / "Larkmoor 8 Survey.ini", "d_demo_frames " + std::to_string(frames) + "\r\n");
}

int GameRun::RunProgram(const fs::path& folder, std::string& errors) const
{
    const fs::path built = fs::path(LM_BINARY_DIR) / "game" / "thegame";
    const fs::path program = folder / "thegame";
    // The built binary is linked in only once per folder, and copied when a hard link cannot be
    // made, for example across file systems.
    if (!fs::exists(program)) {
        fs::create_directories(folder);
        std::error_code linked;
        fs::create_hard_link(built, program, linked);
        if (linked) {
            fs::copy_file(built, program);
        }
    }
    const fs::path err = root / "stderr.txt";
    // Removing DISPLAY and WAYLAND_DISPLAY makes the program run headless; its standard output is
    // discarded and its standard error goes to root/stderr.txt.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY '" + program.string() + "' >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    errors = ReadText(err);
    // -1 when the program did not end through exit, for example when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace GameTest

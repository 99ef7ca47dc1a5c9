#pragma once

// The game's loader on the written demo tree with the frames in the test's hands: the install
// folder named in a scratch registry, scratch XDG folders for the user files, a fake clock, read-back
// frames and clicks at GUI points.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "compat/d3d8/D3D8Test.h"
#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "game/app/GameLoader.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace TheGame {
class Game;
}
namespace LumoraTools {
struct DemoObject;
}

namespace GameTest {

// The game's loader; MainLoop runs the test's frames instead of the engine's loop (the engine's loop
// when there are none).
class LoaderUnderTest : public TheGame::GameLoader {
public:
    explicit LoaderUnderTest(std::function<void(TheGame::Game&)> frames);
    void MainLoop() override;

private:
    std::function<void(TheGame::Game&)> m_frames;
};

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// A pixel close to a colour (each channel within the tolerance of 255).
bool Near(std::uint32_t pixel, const LumoraEngine::Color& c, int tolerance = 12);
// Pixels of the frame close to the colour.
int Count(const D3D8Test::Image& frame, const LumoraEngine::Color& c);

// A point of the 1366 x 768 GUI (y up) in the frame's pixels (the frame shows the GUI camera's view:
// all of it on a 16:9 screen or window, the middle 1024 across on a 4:3 or 5:4 screen).
struct Pixel {
    int x;
    int y;
};
Pixel ToFrame(const D3D8Test::Image& frame, LumoraEngine::f32 x, LumoraEngine::f32 y);
// Pixels of the frame inside an object's place within two levels a channel of its key colour.
int KeyPixels(const D3D8Test::Image& frame, const LumoraTools::DemoObject& object);
// The centre of a window (GUI units, y up) in the frame.
Pixel Centre(const D3D8Test::Image& frame, const LumoraEngine::GUIWindow& window);
// Pixels of the hand cursor's fill in the 32 x 32 square the cursor takes below and right of a GUI
// point (the hand's finger tip is 6 pixels right of its picture's edge).
int HandPixels(const D3D8Test::Image& frame, float x, float y);
// Pixels of the frame inside a window's rectangle (as far as it lies in the frame) close to the
// colour (within 40 of 255).
int CountIn(const D3D8Test::Image& frame, const LumoraEngine::GUIWindow& window, const LumoraEngine::Color& colour);

// The written demo tree as the install folder (named in the registry), and folders of its own for
// application data, the lock and the registry.
class GameRun : public ::testing::Test {
protected:
    // Fresh folders, the game's tree written into root/install and named in the registry.
    void SetUp() override;
    void TearDown() override;
    // Fresh scratch folders (root, user and the XDG folders) and the fake clock; no tree yet.
    void MakeFolders();
    // The tree of the menus' data, fonts, start-up files and the video logo.
    static void WriteGameTree(const std::filesystem::path& base);
    // Makes folder the install folder and names it in the scratch registry.
    void NameInstall(const std::filesystem::path& folder);
    // Runs the game through its loader with the frames; false (and a failure) when it did not start
    // or the loader failed.
    bool Play(const std::function<void(TheGame::Game&)>& frames);

public:
    // Frames of 33 ms, the longest step the timer manager takes.
    static D3D8Test::Image Frame(TheGame::Game& game);
    // That many frames, the last returned.
    static D3D8Test::Image Frames(TheGame::Game& game, int count);
    // Moves the pointer there, presses and releases the left button: three frames, the last returned.
    static D3D8Test::Image Click(TheGame::Game& game, Pixel at);
    // A touchpad's tap: the pointer's move, the press and the release queued for one frame (none run).
    static void Tap(Pixel at);
    // A player's click on a scene layer's window at its centre in frame: the pointer moves there, and
    // only once that window (or one inside it) is the front layer the pointer hovers, within a few
    // frames (a window fading in), is the button pressed and released; the last frame. A window
    // hidden or covered at that pixel is a failure and is not pressed.
    static D3D8Test::Image Click(TheGame::Game& game, const D3D8Test::Image& frame,
                                 const LumoraEngine::GUIWindow& target);
    // The full path of the front layer the pointer hovers (of all scenes), "none" when there is none.
    static std::string FrontLayerPath();
    // Frames until done holds, at most count; the last frame.
    static D3D8Test::Image FramesUntil(TheGame::Game& game, int count, const std::function<bool()>& done);
    // Clicks the logos away (a click covers each) and runs until the main menu has answered.
    static void PassLogos(TheGame::Game& game);

protected:
    std::string Log() const;
    void LimitFrames(int frames) const;
    // The program itself (the sanitizer build's) from the given folder, headless: its exit status,
    // and its standard error in errors.
    int RunProgram(const std::filesystem::path& folder, std::string& errors) const;

    LumoraEngine::SingletonScope services;
    std::filesystem::path root;
    std::filesystem::path install;
    std::filesystem::path user;
};

} // namespace GameTest

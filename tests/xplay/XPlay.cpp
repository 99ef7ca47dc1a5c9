// The release program played as a player plays it: under a virtual X server of its own, every input
// sent through the X server (XTest), every check made on the screen the X server shows. It follows
// demo/walkthrough.txt (its three runs: the third, the garden's second way, starts from the user
// folder the first left) and adds what a player does around it: the profile list, the options, focus
// lost and regained, the pointer leaving the window with the button held, Alt+Enter both ways, a
// second start, Alt+F4, and, in its set-up, the X server dying under the starting and the running game.
//
//   xplay --program <thegame> [--walkthrough <file>] [--frames <folder>] [--slow <factor>] [--gentle]
//         [--no-display-loss]
//
// --gentle sends each click as a move, a press and a release apart (the taps are what players send);
// --no-display-loss leaves out the set-up's dying X servers. Both are for looking into a failure.
// A step that does not see what it waits for within its budget saves the screen as
// <frames>/<step>.png, names it and ends the run with status 1.

#include <X11/Xlib.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/support/Walkthrough.h"
#include "tools/demo_art/DemoArt.h"
#include "xplay/GameProcess.h"
#include "xplay/XDisplay.h"

namespace fs = std::filesystem;
using GameTest::WalkStep;
using XPlay::Frame;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

struct Options {
    fs::path program;
    fs::path walkthrough;
    fs::path frames = "xplay-frames";
    double slow = 1.0; // budgets are multiplied by this
    bool gentle = false;
    bool displayLoss = true;
};

struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A square of the game's picture (centre in pixels of the 1366 x 768 picture, top down) that shows
// a colour: at least half of its pixels within the tolerance, so the game's cursor over it does not
// hide it.
struct Probe {
    int x, y;
    std::uint32_t rgb;
    int tolerance;
    int size = 24;
};

bool Shows(const Frame& frame, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        if (frame.CountNear(p.rgb, p.tolerance, p.x - p.size / 2, p.y - p.size / 2, p.size, p.size) * 2 < p.size * p.size) {
            return false;
        }
    }
    return true;
}

// The looks of the screens, from the menus' own colours.
constexpr std::uint32_t kMenuBand = 0x243055;  // the band behind the title
constexpr std::uint32_t kButton = 0x73401A;    // a menu button at rest (hovered 0xB37326, held 0x4D260D)
constexpr std::uint32_t kPanel = 0x331F14;     // the windows' dark panel
constexpr std::uint32_t kFrameEdge = 0xF2D999; // the big windows' light edge
constexpr std::uint32_t kMenuGround = 0x1D2744;
constexpr std::uint32_t kSkipArrows = 0xE6D278; // the skip button's arrows

// A menu button in any of its looks (at rest, hovered, held).
bool Button(const Frame& f, int x, int y, int size = 24)
{
    return Shows(f, {{x, y, kButton, 8, size}}) || Shows(f, {{x, y, 0xB37326, 8, size}}) || Shows(f, {{x, y, 0x4D260D, 8, size}});
}
bool MainMenu(const Frame& f)
{
    return Shows(f, {{50, 150, kMenuBand, 6}, {450, 300, kMenuGround, 8}, {1200, 450, 0x202B4B, 10}}) && Button(f, 600, 250) &&
           Button(f, 960, 720);
}
bool Welcome(const Frame& f)
{
    return Shows(f, {{50, 150, kMenuBand, 6}, {450, 300, kPanel, 8}, {1200, 450, 0x202B4B, 10}}) && Button(f, 600, 470);
}
bool ProfileList(const Frame& f)
{
    return Shows(f, {{290, 400, kFrameEdge, 10, 8}, {683, 400, kPanel, 8}, {1300, 400, 0x202B4B, 14}}) && Button(f, 500, 640, 12);
}
bool OptionsWindow(const Frame& f)
{
    return Shows(f, {{290, 400, kFrameEdge, 10, 8}, {700, 262, 0x140F0D, 10, 8}}) && Button(f, 500, 606) && Button(f, 780, 606);
}
bool PauseWindow(const Frame& f)
{
    return Shows(f, {{450, 300, kPanel, 8}}) && Button(f, 600, 350) && Button(f, 600, 510) && !Shows(f, {{50, 150, kMenuBand, 6}});
}
bool Logo(const Frame& f)
{
    // Neither a menu nor a room: the logos' dark ground.
    if (Shows(f, {{50, 150, kMenuBand, 6}})) {
        return false;
    }
    long sum = 0;
    for (int y = 0; y < f.height; y += 8) {
        for (int x = 0; x < f.width; x += 8) {
            const std::uint32_t p = f.At(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    }
    return sum / ((f.height / 8) * (f.width / 8) * 3) < 90;
}

// A clickable object of the demo by the walkthrough's target ("scenes/hall/hall.xml:key").
const LumoraTools::DemoObject* ObjectOf(const std::string& target)
{
    const size_t colon = target.find(':');
    if (colon == std::string::npos) {
        return nullptr;
    }
    const std::string file = target.substr(0, colon);
    const std::string layer = target.substr(colon + 1);
    std::string scene;
    if (file == "ingame_ui/ui.xml") {
        scene = "ui";
    } else if (file.rfind("scenes/", 0) == 0) {
        scene = file.substr(7, file.find('/', 7) - 7);
    }
    for (const LumoraTools::DemoObject& object : LumoraTools::kDemoObjects) {
        if (scene == object.scene && layer == object.layer) {
            return &object;
        }
    }
    return nullptr;
}

// Pixels of an object's own key colour inside its place.
int KeyPixels(const Frame& f, const LumoraTools::DemoObject& o)
{
    return f.CountExact(o.key, static_cast<int>(o.x), static_cast<int>(kHeight - o.y - o.h), static_cast<int>(o.w),
                        static_cast<int>(o.h));
}
// An object of the pictures' table by its scene and layer.
const LumoraTools::DemoObject& Object(const char* scene, const char* layer)
{
    for (const LumoraTools::DemoObject& o : LumoraTools::kDemoObjects) {
        if (std::strcmp(o.scene, scene) == 0 && std::strcmp(o.layer, layer) == 0) {
            return o;
        }
    }
    throw std::logic_error(std::string("no demo object ") + scene + ":" + layer);
}
// The key colour of an item's inventory icon.
std::uint32_t IconKey(const char* item) { return Object("icons", item).key; }
bool Visible(const Frame& f, const char* scene, const char* layer) { return KeyPixels(f, Object(scene, layer)) >= 8; }
bool InRoom(const Frame& f, const std::string& place)
{
    if (place == "hall") {
        return Visible(f, "hall", "go_study") && Visible(f, "hall", "go_garden");
    }
    if (place == "study" || place == "garden") {
        return Visible(f, place.c_str(), "go_hall");
    }
    if (place == "attic") {
        return Visible(f, "attic", "chest");
    }
    return false;
}
bool InAnyRoom(const Frame& f)
{
    return InRoom(f, "hall") || InRoom(f, "study") || InRoom(f, "garden") || InRoom(f, "attic");
}
// The give-item pop-up: a parchment in the middle, the room around it.
bool Popup(const Frame& f)
{
    const int parchment = f.CountNear(0xC8B68C, 36, 520, 260, 320, 200);
    return parchment > 320 * 200 * 7 / 10 && f.CountNear(0xC8B68C, 36, 400, 260, 60, 200) < 60 * 200 / 4;
}
// The diary: the red disc of its close button (beside the white cross) and the page under the note.
bool DiaryOpen(const Frame& f) { return Shows(f, {{943, 191, 0x8E281F, 24, 6}, {500, 480, 0xD0C29E, 30}}); }

std::string Slug(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return out.substr(0, 80);
}

class PlayThrough {
public:
    explicit PlayThrough(Options options) : m_options(std::move(options)) {}

    int Run();

private:
    // --- the X server and the game ---
    void StartServer();
    void StartGame();
    // Waits for the game to end within the budget with the status; fails otherwise.
    void ExpectExit(const std::string& step, double budget, int status);
    // The game's picture as the X server shows it, brought to 1366 x 768 (a window smaller than the
    // screen shows the whole picture scaled down); the whole screen when no game window is there.
    Frame Grab();
    // A point of the game's 1366 x 768 picture on the screen.
    void ToScreen(int& x, int& y);
    // Polls the screen until seen holds; on timeout the frame is saved and the step fails.
    Frame Until(const std::string& step, double budget, const std::function<bool(const Frame&)>& seen);
    // The screen keeps not showing something for the time (a click that must not happen).
    void Never(const std::string& step, double seconds, const std::function<bool(const Frame&)>& seen);
    [[noreturn]] void Fail(const std::string& step, const std::string& why, const Frame* frame = nullptr);
    double Budget(double seconds) const { return seconds * m_options.slow; }

    // --- input ---
    // A click at a screen pixel: a tap with its move, or in gentle mode move, press, release apart.
    void Click(int x, int y);
    void ClickGui(float x, float y) { Click(static_cast<int>(x), static_cast<int>(kHeight - y)); }
    void Drag(int fromX, int fromY, int toX, int toY);
    void MoveTo(int x, int y) { ToScreen(x, y); m_x.Move(x, y); }
    void Chord(const std::vector<std::string>& keys) { m_x.Chord(keys); Pause(150); }
    void Key(const std::string& key) { m_x.Chord({key}); Pause(150); }
    bool FullScreen();

    // --- the walkthrough ---
    void PlayRun(int run, const std::function<void(const WalkStep&)>& before = {});
    // The user folder as the run left it, kept for a later run that starts "after" it.
    void KeepUserFolder(int run);
    fs::path KeptFolder(int run) const;
    // Starts the game for the run, in the user folder its "run" line names.
    void StartRun(int run);
    void PlayStep(const WalkStep& step);
    std::function<bool(const Frame&)> StateSeen(const std::string& state);
    std::function<bool(const Frame&)> VariableSeen(const WalkStep& step);
    std::function<bool(const Frame&)> TargetSeen(const std::string& target);

    // --- around the walkthrough ---
    void DisplayLoss();
    void EarlyDisplayLosses();
    // Ends the X server under the running game and waits for the game's end: its exit status. Fails
    // the step when the game goes on, or when its standard error holds Xlib's own words on the loss.
    int KillServerUnderTheGame(const std::string& step);
    void ProfileListRound();
    void OptionsRound();
    void CheckOptionsKept();
    void FocusRound();
    void PointerLeavesRound();
    void SwitchMode(bool toFullScreen, const std::function<bool(const Frame&)>& after);
    void SecondStartAndAltF4();

    Options m_options;
    std::vector<WalkStep> m_steps;
    fs::path m_home;
    XPlay::XServer m_server{kWidth, kHeight};
    XPlay::XClient m_x;
    std::unique_ptr<XPlay::GameProcess> m_game;
    int m_failures = 0;
    int m_stepNumber = 0;
    std::vector<std::uint32_t> m_dialogBefore; // the dialog's text area at the last phrase
    int m_musicThumb = -1;                     // the music slider's thumb after the drag (x)
};

void PlayThrough::Fail(const std::string& step, const std::string& why, const Frame* frame)
{
    std::string shot;
    if (m_x.IsOpen()) {
        const Frame now = frame != nullptr ? *frame : Grab();
        fs::create_directories(m_options.frames);
        const fs::path file = m_options.frames / (std::to_string(m_stepNumber) + "_" + Slug(step) + ".png");
        if (XPlay::SavePng(now, file.string())) {
            shot = " (frame: " + file.string() + ")";
        }
    }
    throw StepFailed(step + ": " + why + shot);
}

Frame PlayThrough::Until(const std::string& step, double budget, const std::function<bool(const Frame&)>& seen)
{
    ++m_stepNumber;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Budget(budget));
    for (;;) {
        if (m_game != nullptr && !m_game->Running()) {
            Fail(step, "the game has ended");
        }
        Frame frame = Grab();
        if (seen(frame)) {
            return frame;
        }
        if (std::chrono::steady_clock::now() >= end) {
            Fail(step, "not seen within " + std::to_string(static_cast<int>(Budget(budget))) + " s", &frame);
        }
        Pause(50);
    }
}

void PlayThrough::Never(const std::string& step, double seconds, const std::function<bool(const Frame&)>& seen)
{
    ++m_stepNumber;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Frame frame = Grab();
        if (seen(frame)) {
            Fail(step, "seen", &frame);
        }
        Pause(50);
    }
}

Frame PlayThrough::Grab()
{
    Frame screen = m_x.Grab();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    const Window window = m_x.FindGameWindow();
    if (window == 0 || !m_x.Geometry(window, wx, wy, ww, wh) || (ww == screen.width && wh == screen.height) || ww <= 0 || wh <= 0) {
        return screen;
    }
    Frame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const int sy = std::clamp(wy + y * wh / kHeight, 0, screen.height - 1);
        for (int x = 0; x < kWidth; ++x) {
            frame.pixels[static_cast<size_t>(y) * kWidth + x] = screen.At(std::clamp(wx + x * ww / kWidth, 0, screen.width - 1), sy);
        }
    }
    return frame;
}

void PlayThrough::ToScreen(int& x, int& y)
{
    int wx = 0, wy = 0, ww = kWidth, wh = kHeight;
    const Window window = m_x.FindGameWindow();
    if (window != 0 && m_x.Geometry(window, wx, wy, ww, wh) && ww > 0 && wh > 0) {
        x = wx + x * ww / kWidth;
        y = wy + y * wh / kHeight;
    }
}

void PlayThrough::StartServer()
{
    std::string error;
    if (!m_server.Start(Budget(20), error) || !m_x.Open(m_server.Name(), error)) {
        throw StepFailed("X server: " + error);
    }
}

void PlayThrough::StartGame()
{
    m_game = std::make_unique<XPlay::GameProcess>(m_options.program, m_home);
    std::string error;
    if (!m_game->Start(m_server.Name(), error)) {
        throw StepFailed("start: " + error);
    }
}

void PlayThrough::ExpectExit(const std::string& step, double budget, int status)
{
    ++m_stepNumber;
    int got = -1;
    if (!m_game->WaitExit(Budget(budget), got)) {
        m_game->Kill();
        Fail(step, "the game still runs after " + std::to_string(static_cast<int>(Budget(budget))) + " s");
    }
    if (got != status) {
        Fail(step, "exit status " + std::to_string(got) + ", not " + std::to_string(status) + "; stderr: " + m_game->Errors());
    }
}

void PlayThrough::Click(int x, int y)
{
    ToScreen(x, y);
    if (m_options.gentle) {
        m_x.Move(x, y);
        Pause(300);
        m_x.Button(1, true);
        Pause(150);
        m_x.Button(1, false);
    } else {
        m_x.Tap(x, y);
    }
    // A player's pace between two clicks.
    Pause(250);
}

void PlayThrough::Drag(int fromX, int fromY, int toX, int toY)
{
    ToScreen(fromX, fromY);
    ToScreen(toX, toY);
    m_x.Move(fromX, fromY);
    Pause(m_options.gentle ? 300 : 100);
    m_x.Button(1, true);
    // A player's drag: most of a second.
    for (int i = 1; i <= 20; ++i) {
        Pause(40);
        m_x.Move(fromX + (toX - fromX) * i / 20, fromY + (toY - fromY) * i / 20);
    }
    Pause(200);
    m_x.Button(1, false);
    Pause(150);
}

bool PlayThrough::FullScreen()
{
    // Full screen covers the screen; the window is smaller (the work area keeps room for its frame).
    int x, y, w, h;
    const Window window = m_x.FindGameWindow();
    return window != 0 && m_x.Geometry(window, x, y, w, h) && x == 0 && y == 0 && w == m_x.Width() && h == m_x.Height();
}

// ---------------------------------------------------------------- the walkthrough

std::function<bool(const Frame&)> PlayThrough::StateSeen(const std::string& state)
{
    if (state == "logo") {
        return Logo;
    }
    if (state == "welcome") {
        return Welcome;
    }
    if (state == "main_menu") {
        return MainMenu;
    }
    if (state.rfind("level ", 0) == 0) {
        const std::string place = state.substr(6);
        // A give-item pop-up may open over the room as it arrives: the room still shows around it.
        return [place](const Frame& f) { return InRoom(f, place); };
    }
    if (state == "popup_open") {
        return Popup;
    }
    if (state == "popup_closed") {
        return [](const Frame& f) { return !Popup(f) && InAnyRoom(f); };
    }
    if (state == "diary_open") {
        return DiaryOpen;
    }
    if (state == "diary_closed") {
        return [](const Frame& f) { return !DiaryOpen(f) && InAnyRoom(f); };
    }
    if (state == "in_game_menu") {
        return PauseWindow;
    }
    if (state == "map_open") {
        return [](const Frame& f) { return !InAnyRoom(f) && Shows(f, {{683, 384, 0xD2C096, 50}}) && !Popup(f); };
    }
    if (state == "inventory_idle") {
        // The lamp at rest in the strip's first slot, the key gone.
        return [](const Frame& f) {
            return f.CountExact(IconKey("lamp"), 285, 15, 80, 80) >= 8 && f.CountExact(IconKey("key"), 0, 0, kWidth, 110) == 0;
        };
    }
    if (state == "dialog") {
        // In a room (the attic is as dark as a logo); the phrases that follow show by their texts.
        return [](const Frame& f) { return !MainMenu(f) && InAnyRoom(f); };
    }
    if (state == "credits") {
        // The credit lines over their dark ground.
        return [](const Frame& f) { return !InAnyRoom(f) && !MainMenu(f) && Logo(f); };
    }
    return {};
}

std::function<bool(const Frame&)> PlayThrough::VariableSeen(const WalkStep& step)
{
    const std::string what = step.store + " " + step.name + " " + step.value;
    if (what == "global _engine_is_any_profile 1") {
        return [](const Frame& f) { return !Welcome(f); };
    }
    if (what == "gameplay _hint_used_on_quest_scene 1") {
        // The hint's sparkles ring the key.
        return [](const Frame& f) { return f.CountNear(0xEFEBBF, 8, 800, 300, 300, 320) >= 12; };
    }
    if (what == "gameplay _hidden_completed-study 1") {
        return [](const Frame& f) {
            return InRoom(f, "study") && !Visible(f, "study", "coin_1") && !Visible(f, "study", "coin_2") &&
                   !Visible(f, "study", "coin_3") && !Visible(f, "study", "feather") && !Visible(f, "study", "lamp");
        };
    }
    if (what == "gameplay _garden_gate_open 1") {
        return [](const Frame& f) { return InRoom(f, "garden") && !Visible(f, "garden", "gate"); };
    }
    if (what == "gameplay _garden_niche_lit 1") {
        return [](const Frame& f) { return InRoom(f, "garden") && Visible(f, "garden", "rune_lock/rune_1"); };
    }
    if (what == "gameplay _complete_mini_game-rune_lock 1" || what == "gameplay _garden_runes_done 1") {
        // The lock done, solved or skipped: every rune dimmed.
        return [](const Frame& f) {
            return InRoom(f, "garden") && !Visible(f, "garden", "rune_lock/rune_1") && !Visible(f, "garden", "rune_lock/rune_2") &&
                   !Visible(f, "garden", "rune_lock/rune_3");
        };
    }
    if (step.name == "_current_dialog_phrase") {
        // Each phrase in turn: a text of its own on the dialog's panel, at full light. The last phrase
        // fading out is not the next one (a click then is lost), however much its picture changed.
        return [this](const Frame& f) {
            constexpr int x0 = 307, y0 = 508, w = 752, h = 80; // the phrase's text area on its panel
            if (f.CountNear(0xFFF2CC, 3, x0, y0, w, h) < 60) {
                return false;
            }
            std::vector<std::uint32_t> area;
            for (int y = y0; y < y0 + h; y += 2) {
                for (int x = x0; x < x0 + w; x += 2) {
                    area.push_back(f.At(x, y));
                }
            }
            if (area == m_dialogBefore) {
                return false;
            }
            m_dialogBefore = area;
            return true;
        };
    }
    if (what == "global MAIN_GAMEPLAY_PROGRESS 100" || what == "global _is_game_completed_se 1") {
        // The menu offers the bonus part.
        return [](const Frame& f) { return MainMenu(f) && Button(f, 900, 250) && Button(f, 1000, 250); };
    }
    if (what == "global _is_game_completed_ce 1") {
        return MainMenu;
    }
    return {};
}

std::function<bool(const Frame&)> PlayThrough::TargetSeen(const std::string& target)
{
    if (const LumoraTools::DemoObject* object = ObjectOf(target)) {
        return [object](const Frame& f) { return KeyPixels(f, *object) >= 8; };
    }
    if (target.rfind("ui/main_menu_loaded.xml:window_welcome/", 0) == 0) {
        return Welcome;
    }
    if (target.rfind("ui/main_menu_loaded.xml:window_main_menu/", 0) == 0) {
        return MainMenu;
    }
    if (target.rfind("ui/gui_loaded.xml:window_pause/", 0) == 0) {
        return PauseWindow;
    }
    if (target.rfind("diary/", 0) == 0) {
        return DiaryOpen;
    }
    if (target.rfind("ingame_ui/ui.xml:right_part_parent/hint_skip_button_parent/skip_button_parent/", 0) == 0) {
        // The skip button in the hint button's place: its two light arrows on the green disc.
        return [](const Frame& f) { return f.CountNear(kSkipArrows, 24, 1270, 700, 40, 40) >= 60 && InAnyRoom(f); };
    }
    if (target.rfind("ingame_ui/ui.xml:right_part_parent/hint_skip_button_parent/", 0) == 0) {
        // The hint button ready: its mark lit.
        return [](const Frame& f) { return f.CountNear(0xEFEDA0, 24, 1280, 685, 20, 60) >= 40 && InAnyRoom(f); };
    }
    if (target.rfind("ingame_ui/ui_inventory.xml:", 0) == 0) {
        // An item in the strip's first slot.
        return [](const Frame& f) {
            return f.CountExact(IconKey("key"), 285, 15, 80, 80) + f.CountExact(IconKey("lamp"), 285, 15, 80, 80) >= 8;
        };
    }
    return [](const Frame&) { return true; };
}

void PlayThrough::PlayStep(const WalkStep& step)
{
    const std::string name = "walkthrough line " + std::to_string(step.line);
    switch (step.kind) {
    case WalkStep::Click: {
        const auto seen = TargetSeen(step.target);
        Until(name + ": " + (step.target.empty() ? std::string("click") : step.target) + " shown", 60, seen);
        ClickGui(step.x, step.y);
        break;
    }
    case WalkStep::Key:
        Key(step.name == "ESCAPE" ? "Escape" : step.name == "RETURN" ? "Return" : step.name == "SPACE" ? "space" : step.name);
        break;
    case WalkStep::Type:
        m_x.Type(step.name);
        break;
    case WalkStep::WaitState: {
        const auto seen = StateSeen(step.name);
        if (!seen) {
            Fail(name, "no look known for the state " + step.name);
        }
        Until(name + ": state " + step.name, step.name.rfind("level", 0) == 0 ? 90 : 60, seen);
        break;
    }
    case WalkStep::WaitVariable: {
        const auto seen = VariableSeen(step);
        if (!seen) {
            Fail(name, "no look known for " + step.store + " " + step.name + " " + step.value);
        }
        Until(name + ": " + step.name + " " + step.value, 60, seen);
        break;
    }
    case WalkStep::Run:
        break;
    }
}

fs::path PlayThrough::KeptFolder(int run) const { return m_home.string() + "_after_run_" + std::to_string(run); }

void PlayThrough::KeepUserFolder(int run)
{
    const XPlay::GameProcess game(m_options.program, m_home);
    fs::remove_all(KeptFolder(run));
    fs::copy(game.UserFolder(), KeptFolder(run), fs::copy_options::recursive);
}

void PlayThrough::StartRun(int run)
{
    for (const WalkStep& step : m_steps) {
        if (step.kind == WalkStep::Run && step.run == run && step.after > 0) {
            const XPlay::GameProcess game(m_options.program, m_home);
            fs::remove_all(game.UserFolder());
            fs::copy(KeptFolder(step.after), game.UserFolder(), fs::copy_options::recursive);
        }
    }
    StartGame();
}

void PlayThrough::PlayRun(int run, const std::function<void(const WalkStep&)>& before)
{
    bool in = false;
    for (const WalkStep& step : m_steps) {
        if (step.kind == WalkStep::Run) {
            in = step.run == run;
            continue;
        }
        if (in) {
            if (before) {
                before(step);
            }
            PlayStep(step);
        }
    }
}

// ---------------------------------------------------------------- around the walkthrough

void PlayThrough::DisplayLoss()
{
    // The X server dies under the running game (at the first start's welcome window, past the logos):
    // the game ends by itself as on quit, and the next start works (no copy left that a start would
    // hand over to).
    StartServer();
    StartGame();
    Until("display loss: the welcome window", 60, Welcome);
    ++m_stepNumber;
    const int status = KillServerUnderTheGame("display loss");
    if (status != 0 || m_game->Log().find("the session ended (the display went away), ending the run") == std::string::npos) {
        throw StepFailed("display loss: exit status " + std::to_string(status) + " without the log line of the lost display; stderr: " +
                         m_game->Errors());
    }
    StartServer();
}

void PlayThrough::EarlyDisplayLosses()
{
    // The X server dies while the game starts: at 20 moments from its window's showing to 190 ms after
    // (the first frames, where the first present makes a GL renderer and drops it again without a
    // GPU). The game ends each time as on a later loss: status 0, the log line, no crash and no
    // watchdog.
    std::vector<int> toWindow; // milliseconds from each start to its window
    for (int moment = 0; moment < 200; moment += 10) {
        const std::string step = "early display loss " + std::to_string(moment) + " ms after the window showed";
        StartServer();
        const auto started = std::chrono::steady_clock::now();
        StartGame();
        ++m_stepNumber;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Budget(60));
        while (m_x.FindGameWindow() == 0) {
            if (!m_game->Running() || std::chrono::steady_clock::now() >= end) {
                throw StepFailed(step + ": no window; stderr: " + m_game->Errors());
            }
            Pause(5);
        }
        toWindow.push_back(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
        Pause(moment);
        const int status = KillServerUnderTheGame(step);
        if (status != 0 || m_game->Log().find("the session ended (the display went away), ending the run") == std::string::npos) {
            throw StepFailed(step + ": exit status " + std::to_string(status) +
                             " without the log line of the lost display; stderr: " + m_game->Errors());
        }
    }
    // And from the game's start to its window's showing, at 30 moments over the median time that
    // took: before the game reaches the display, while SDL's video opens and queries it, and while
    // the window is made. Before the window the game ends with status 1 and its own line ("The
    // display connection was lost.", or the display "could not be opened.", or, when a call it was
    // in did not come back within the watchdog's time, "The display connection was lost and the
    // program did not end in time."), never with Xlib's words; once the window is there, as above.
    std::sort(toWindow.begin(), toWindow.end());
    const int span = toWindow[toWindow.size() / 2];
    const fs::path log = XPlay::GameProcess(m_options.program, m_home).UserFolder() / "Larkmoor 8 Survey.html";
    for (int k = 0; k < 30; ++k) {
        const int moment = span * k / 30;
        const std::string step = "display loss " + std::to_string(moment) + " ms after the start";
        fs::remove(log);
        StartServer();
        StartGame();
        ++m_stepNumber;
        Pause(moment);
        const int status = KillServerUnderTheGame(step);
        const std::string errors = m_game->Errors();
        const bool beforeWindow =
            status == 1 && (errors.find("The display connection was lost.\n") != std::string::npos ||
                            errors.find("The display connection was lost and the program did not end in time.\n") !=
                                std::string::npos ||
                            errors.find("\" could not be opened.\n") != std::string::npos);
        const bool afterWindow =
            status == 0 && m_game->Log().find("the session ended (the display went away), ending the run") != std::string::npos;
        if (!beforeWindow && !afterWindow) {
            throw StepFailed(step + ": exit status " + std::to_string(status) +
                             " without the game's line of the lost display; stderr: " + errors);
        }
    }
}

int PlayThrough::KillServerUnderTheGame(const std::string& step)
{
    m_x.Close();
    m_server.Kill();
    int status = 0;
    if (!m_game->WaitExit(Budget(15), status)) {
        m_game->Kill();
        throw StepFailed(step + ": the game still runs 15 s after its X server died");
    }
    const std::string errors = m_game->Errors();
    for (const char* words : {"X connection to", "XIO:"}) {
        if (errors.find(words) != std::string::npos) {
            throw StepFailed(step + ": Xlib's own words on stderr in place of the game's line: " + errors);
        }
    }
    return status;
}

void PlayThrough::ProfileListRound()
{
    // Profile list: open, New, a typed name, OK; the other entry chosen, the new one chosen again and
    // deleted; Close; opened again and closed by Escape. Whose profile is current shows on the
    // menu's profile button.
    const auto button = [](const Frame& f) {
        std::vector<std::uint32_t> area;
        for (int y = 45; y < 92; ++y) {
            for (int x = 205; x < 436; ++x) {
                area.push_back(f.At(x, y));
            }
        }
        return area;
    };
    MoveTo(683, 700);
    const std::vector<std::uint32_t> ann = button(Until("profiles: the menu", 30, MainMenu));
    ClickGui(320, 700);
    Until("profiles: the list open", 20, ProfileList);
    ClickGui(433, 142);
    // The create window in front of the list: its edit field and buttons.
    Until("profiles: the create window in front", 20, [](const Frame& f) { return !ProfileList(f) && Shows(f, {{450, 300, kPanel, 8}}); });
    m_x.Type("Bob");
    Until("profiles: the name typed", 10, [](const Frame&) { return true; });
    ClickGui(583, 286);
    Until("profiles: the list again with Bob", 20, ProfileList);
    // The second entry (the other profile: Ann) becomes current.
    ClickGui(364, 534);
    ClickGui(933, 142);
    Until("profiles: Ann current", 20, [&](const Frame& f) { return MainMenu(f) && button(f) == ann; });
    // Bob chosen again and deleted: Ann is left.
    ClickGui(320, 700);
    Until("profiles: the list open again", 20, ProfileList);
    ClickGui(364, 534);
    Until("profiles: Bob current", 20, [](const Frame& f) { return ProfileList(f); });
    ClickGui(683, 142);
    // The delete window, smaller than the list, in front of it: its Yes and No over the list's panel.
    Until("profiles: the delete window in front", 20, [](const Frame& f) { return Button(f, 552, 452) && Button(f, 813, 452); });
    ClickGui(553, 316);
    Until("profiles: the list after the delete", 20, ProfileList);
    ClickGui(933, 142);
    Until("profiles: Ann left", 20, [&](const Frame& f) { return MainMenu(f) && button(f) == ann; });
    ClickGui(320, 700);
    Until("profiles: the list opened for Escape", 20, ProfileList);
    Key("Escape");
    Until("profiles: Escape closes the list", 20, MainMenu);
}

int MusicThumb(const Frame& f)
{
    // The light blue thumb on the music slider's row.
    for (int x = 600; x < 1030; ++x) {
        if (f.CountNear(0x59CCF2, 16, x, 255, 1, 14) >= 10) {
            return x;
        }
    }
    return -1;
}

void PlayThrough::OptionsRound()
{
    // Options: the music slider dragged to the left, OK; the next start shows it there.
    ClickGui(1046, 700);
    const Frame open = Until("options: the window open", 20, OptionsWindow);
    const int from = MusicThumb(open);
    if (from < 0) {
        Fail("options: the music slider's thumb", "not found", &open);
    }
    Drag(from + 14, 262, from - 160, 262);
    const Frame dragged = Until("options: the thumb dragged", 10, [from](const Frame& f) { return MusicThumb(f) >= 0 && MusicThumb(f) < from - 100; });
    m_musicThumb = MusicThumb(dragged);
    ClickGui(433, 162);
    Until("options: OK closes the window", 20, MainMenu);
}

void PlayThrough::CheckOptionsKept()
{
    ClickGui(1046, 700);
    const Frame open = Until("options kept: the window open", 20, OptionsWindow);
    if (std::abs(MusicThumb(open) - m_musicThumb) > 3) {
        Fail("options kept: the music slider", "thumb at " + std::to_string(MusicThumb(open)) + ", dragged to " +
                                                    std::to_string(m_musicThumb), &open);
    }
    ClickGui(933, 162);
    Until("options kept: Cancel closes the window", 20, MainMenu);
}

void PlayThrough::FocusRound()
{
    // Another window takes the focus: the level pauses under the pause window; the focus back, the
    // pause window's Resume returns to the room. (In a window: in full screen the game minimises
    // itself when another window comes to the front, and without a window manager nothing would
    // restore it.)
    const Window other = m_x.MakeWindow(0, 0, 8, 8);
    m_x.Focus(other);
    Until("focus lost: the game paused", 30, PauseWindow);
    m_x.DestroyWindow(other);
    m_x.Focus(m_x.FindGameWindow());
    Until("focus back: the pause window", 30, PauseWindow);
    ClickGui(683, 418);
    Until("focus back: resumed in the hall", 30, [](const Frame& f) { return InRoom(f, "hall") && !PauseWindow(f); });
}

void PlayThrough::PointerLeavesRound()
{
    // In the window: the button pressed over Credits, the pointer out of the window onto the desktop,
    // the button released there: no click; back over the menu the button is not stuck pressed.
    Until("pointer leaves: the menu", 30, MainMenu);
    MoveTo(683, 410);
    Pause(150);
    m_x.Button(1, true);
    Pause(150);
    m_x.Move(10, m_x.Height() - 10);
    Pause(300);
    m_x.Button(1, false);
    Pause(150);
    MoveTo(900, 600);
    Never("pointer leaves: no credits", 2, [](const Frame& f) { return !MainMenu(f); });
    Until("pointer leaves: Credits at rest", 10, [](const Frame& f) { return Shows(f, {{600, 410, kButton, 8}, {760, 410, kButton, 8}}); });
}

void PlayThrough::SwitchMode(bool toFullScreen, const std::function<bool(const Frame&)>& after)
{
    const std::string step = toFullScreen ? "Alt+Enter to full screen" : "Alt+Enter to a window";
    Chord({"Alt_L", "Return"});
    ++m_stepNumber;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Budget(20));
    while (FullScreen() != toFullScreen) {
        if (std::chrono::steady_clock::now() >= end) {
            Fail(step, "the window did not switch");
        }
        Pause(50);
    }
    Until(step + ": drawn again", 20, after);
}

void PlayThrough::SecondStartAndAltF4()
{
    // A third start: a second copy started meanwhile hands over to it and ends; Alt+F4 ends the game.
    StartGame();
    Until("last start: a logo", 60, Logo);
    ClickGui(683, 100);
    Until("last start: the next logo or the menu", 60, [](const Frame& f) { return Logo(f) || MainMenu(f); });
    ClickGui(683, 100);
    Until("last start: the menu", 60, MainMenu);
    XPlay::GameProcess second(m_options.program, m_home);
    std::string error;
    if (!second.Start(m_server.Name(), error)) {
        throw StepFailed("second copy: " + error);
    }
    int status = -1;
    ++m_stepNumber;
    if (!second.WaitExit(Budget(20), status) || status != 0) {
        Fail("second copy: hands over and ends with 0", "status " + std::to_string(status));
    }
    Until("second copy: the first still shows the menu", 10, MainMenu);
    Chord({"Alt_L", "F4"});
    ExpectExit("Alt+F4 ends the game", 20, 0);
}

int PlayThrough::Run()
{
    {
        std::ifstream file(m_options.walkthrough);
        if (!file) {
            std::cerr << "xplay: cannot read " << m_options.walkthrough << "\n";
            return 2;
        }
        std::stringstream text;
        text << file.rdbuf();
        m_steps = GameTest::ParseWalkthrough(text.str());
    }
    m_home = fs::temp_directory_path() / ("lm_xplay_" + std::to_string(getpid()));
    fs::remove_all(m_home);
    fs::create_directories(m_home);
    int result = 0;
    try {
        if (m_options.displayLoss) {
            EarlyDisplayLosses();
            DisplayLoss();
        } else {
            StartServer();
        }
        // Run 1, full screen: the first start as the walkthrough plays it; before Play the profile
        // list and the options.
        StartGame();
        bool menuDone = false;
        PlayRun(1, [&](const WalkStep& step) {
            if (!menuDone && step.kind == WalkStep::Click && step.target.find("button_play") != std::string::npos) {
                menuDone = true;
                if (!FullScreen()) {
                    Fail("first start", "not full screen");
                }
                ProfileListRound();
                OptionsRound();
            }
        });
        ExpectExit("run 1: Quit", 30, 0);
        KeepUserFolder(1);
        // Run 2 in a window: the options kept, Alt+Enter at the menu, the pointer leaving the window
        // with the button held, in the hall focus lost and regained, the rest of the game, back to
        // full screen before Quit.
        StartGame();
        bool windowed = false;
        bool focusDone = false;
        bool back = false;
        PlayRun(2, [&](const WalkStep& step) {
            if (!windowed && step.kind == WalkStep::Click && step.target.find("button_play") != std::string::npos) {
                windowed = true;
                CheckOptionsKept();
                SwitchMode(false, MainMenu);
                PointerLeavesRound();
            }
            if (!focusDone && step.kind == WalkStep::Click && step.target.find("map_button") != std::string::npos) {
                focusDone = true;
                FocusRound();
            }
            if (!back && step.kind == WalkStep::Click && step.target.find("button_quit") != std::string::npos) {
                back = true;
                SwitchMode(true, MainMenu);
            }
        });
        ExpectExit("run 2: Quit", 30, 0);
        // Run 3, full screen, from the user folder run 1 left: the garden's second way.
        StartRun(3);
        PlayRun(3);
        ExpectExit("run 3: Quit", 30, 0);
        SecondStartAndAltF4();
    } catch (const StepFailed& failed) {
        std::cerr << "xplay: FAILED " << failed.what() << "\n";
        if (m_game != nullptr) {
            m_game->Kill();
        }
        result = 1;
    }
    if (result == 0) {
        std::cout << "xplay: the play-through passed (" << m_stepNumber << " checks)\n";
    }
    m_game.reset();
    if (m_x.IsOpen()) {
        m_x.Abandon();
    }
    m_server.Kill();
    for (const WalkStep& step : m_steps) {
        if (step.kind == WalkStep::Run) {
            fs::remove_all(KeptFolder(step.run));
        }
    }
    if (result == 0) {
        fs::remove_all(m_home);
    } else {
        std::cerr << "xplay: the user folder is kept in " << m_home << "\n";
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--program" && hasValue) {
            options.program = fs::absolute(argv[++i]);
        } else if (arg == "--walkthrough" && hasValue) {
            options.walkthrough = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            options.frames = argv[++i];
        } else if (arg == "--slow" && hasValue) {
            options.slow = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--gentle") {
            options.gentle = true;
        } else if (arg == "--no-display-loss") {
            options.displayLoss = false;
        } else {
            std::cerr << "usage: xplay --program <thegame> [--walkthrough <file>] [--frames <folder>] [--slow <factor>] [--gentle] [--no-display-loss]\n";
            return 2;
        }
    }
    if (options.program.empty()) {
        std::cerr << "xplay: --program is needed\n";
        return 2;
    }
    if (options.walkthrough.empty()) {
        options.walkthrough = LM_XPLAY_WALKTHROUGH;
    }
    signal(SIGPIPE, SIG_IGN);
    return PlayThrough(options).Run();
}

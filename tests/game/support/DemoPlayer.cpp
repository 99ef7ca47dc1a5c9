/*
 * Reads walkthrough.txt, which sits beside the menu demo text folder, and parses it into steps
 * when constructed. It then drives the game through them: Play runs one run's steps in order, and
 * PlayStep turns each step into injected mouse, key or text input, or into a bounded wait. Waits
 * poll either a store variable through Variable or a named state through InState, for at most
 * waitFrames frames. A failed step is reported with ADD_FAILURE and returns false, so Play stops
 * at that step's index.
 */
#include "game/support/DemoPlayer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "compat/win32/win32_ext.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Window.h"
#include "game/app/Game.h"
#include "game/app/GameHandlerLogos.h"
#include "game/play/hud/Dialog.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/inventory/Inventory.h"
#include "game/play/level/GameLogic.h"
#include "game/session/GUIGameUI.h"
#include "game/support/GameRun.h"
#include "gametools/Sprite2D.h"
#include "host/support/EngineFrames.h"
#include "quest/Diary.h"
#include "quest/InventoryItemManager.h"
#include "quest/InventorySlotBase.h"
#include "quest/Map.h"
#include "scene/SceneVariableManager.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/menu/MenuDemoData.h"

using namespace LumoraEngine;

namespace GameTest {

namespace {

// True when the layer of that full path (or one of its children, a button's label) is the front-most
// hovered layer of all scenes.
bool Hovered(const std::string& path)
{
    // A prefix test on path plus "/": "menu/play" matches "menu/play/label" but not "menu/player".
    const std::string hovered = GameRun::FrontLayerPath();
    return hovered == path || hovered.rfind(path + "/", 0) == 0;
}

// The layer path of a click's target, or empty.
std::string TargetLayer(const WalkStep& step)
{
    // Only the first colon splits, so "button:menu/play" gives "menu/play". An empty result means
    // a plain click that skips the hover check.
    const size_t colon = step.target.find(':');
    return colon == std::string::npos ? std::string() : step.target.substr(colon + 1);
}

// Frames until done holds, at most count; whether it held.
bool Until(TheGame::Game& game, int count, const std::function<bool()>& done)
{
    // done is checked before each frame, so a condition that already holds costs no frame. The
    // final call reports the state after the last frame.
    for (int f = 0; f < count && !done(); ++f) {
        GameRun::Frame(game);
    }
    return done();
}

} // namespace

std::filesystem::path WalkthroughFile() { return LumoraTools::MenuDemoTextFolder().parent_path() / "walkthrough.txt"; }

DemoPlayer::DemoPlayer()
{
    // A missing file leaves the text empty, and that empty text is handed to ParseWalkthrough as
    // it is.
    std::ifstream file(WalkthroughFile());
    std::stringstream text;
    text << file.rdbuf();
    m_steps = ParseWalkthrough(text.str());
}

size_t DemoPlayer::FirstOf(int run) const
{
    for (size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].kind == WalkStep::Run && m_steps[i].run == run) {
            // Returns the step after the run's marker: a marker at index 5 gives 6. With no marker
            // it returns the size, so callers play nothing.
            return i + 1;
        }
    }
    return m_steps.size();
}

size_t DemoPlayer::Play(TheGame::Game& game, size_t first, const std::function<bool(const WalkStep&)>& stop)
{
    // An index past the end comes back unchanged, with no step played.
    if (first >= m_steps.size()) {
        return first;
    }
    // The run is taken from the first step. Playing ends at the next Run marker or at a step of
    // another run, and the returned index is the step that stopped or failed, or the first one not
    // played.
    const int run = m_steps[first].run;
    size_t i = first;
    for (; i < m_steps.size() && m_steps[i].run == run && m_steps[i].kind != WalkStep::Run; ++i) {
        if (stop && stop(m_steps[i])) {
            return i;
        }
        if (!PlayStep(game, m_steps[i])) {
            // The frame of a failed step, for a look.
            if (const char* prefix = std::getenv("LM_DEMO_PNG")) {
                LumoraTest::SaveFrame(GameRun::Frame(game),
                                      (std::string(prefix) + "failed_line_" + std::to_string(m_steps[i].line) + ".png").c_str());
            }
            return i;
        }
    }
    return i;
}

bool DemoPlayer::PlayStep(TheGame::Game& game, const WalkStep& step)
{
    HWND window = Window::Instance()->GetHandle();
    switch (step.kind) {
    case WalkStep::Click: {
        // Walkthrough y counts up from the bottom of the screen, so it is flipped. A y of 100
        // becomes kScreenHeight minus 100.
        const Pixel at{static_cast<int>(step.x), static_cast<int>(LumoraTools::kScreenHeight - step.y)};
        win32compat::InjectMouseMotion(window, at.x, at.y);
        // One frame after the move lets the game update its hover state before the front layer is
        // checked.
        GameRun::Frame(game);
        const std::string layer = TargetLayer(step);
        if (!layer.empty() && !Until(game, waitFrames, [&] { return Hovered(layer); })) {
            ADD_FAILURE() << "walkthrough line " << step.line << ": " << step.target
                          << " never the front layer under the pointer, but " << GameRun::FrontLayerPath();
            return false;
        }
        // The previous position is kept before it is overwritten. On a hover failure above, the
        // stored pointer is left as it was.
        const Pixel from{m_pointerX, m_pointerY};
        m_pointerX = at.x;
        m_pointerY = at.y;
        if (layer.empty()) {
            // Without a layer, the point is clicked directly and no hover is checked.
            GameRun::Click(game, at);
            return true;
        }
        // Seen in front, the target is clicked as a touchpad taps it: the pointer back where it came
        // from for a frame, then its move, the press and the release inside one frame.
        win32compat::InjectMouseMotion(window, from.x, from.y);
        GameRun::Frame(game);
        GameRun::Tap(at);
        GameRun::Frame(game);
        GameRun::Frame(game);
        return true;
    }
    case WalkStep::Key: {
        // Only these three names are known; any other key name fails the step.
        static const std::map<std::string, SDL_Scancode> keys = {
            {"RETURN", SDL_SCANCODE_RETURN}, {"ESCAPE", SDL_SCANCODE_ESCAPE}, {"SPACE", SDL_SCANCODE_SPACE}};
        const auto key = keys.find(step.name);
        if (key == keys.end()) {
            ADD_FAILURE() << "walkthrough line " << step.line << ": no key " << step.name;
            return false;
        }
        // Press and release each get their own frame, so the game sees the key down in one update
        // and up in the next.
        win32compat::InjectKey(window, key->second, true);
        GameRun::Frame(game);
        win32compat::InjectKey(window, key->second, false);
        GameRun::Frame(game);
        return true;
    }
    case WalkStep::Type:
        // One character per frame, each sent as a one-letter null-terminated string.
        for (const char letter : step.name) {
            const char text[2] = {letter, 0};
            win32compat::InjectText(window, text);
            GameRun::Frame(game);
        }
        return true;
    case WalkStep::WaitVariable:
        // The comparison is exact. On timeout, the message shows the value read last.
        if (!Until(game, waitFrames, [&] { return Variable(game, step.store, step.name) == step.value; })) {
            ADD_FAILURE() << "walkthrough line " << step.line << ": " << step.store << " " << step.name << " is \""
                          << Variable(game, step.store, step.name) << "\", not \"" << step.value << "\"";
            return false;
        }
        return true;
    case WalkStep::WaitState: {
        bool unknown = false;
        // This first call only learns whether the name is known, so a misspelled state fails at
        // once instead of after waitFrames frames.
        InState(game, step.name, unknown);
        if (unknown) {
            ADD_FAILURE() << "walkthrough line " << step.line << ": no state " << step.name;
            return false;
        }
        if (!Until(game, waitFrames, [&] { return InState(game, step.name, unknown); })) {
            // On timeout, the current place and whether it has loaded are added to the message to
            // help locate the stall.
            const TheGame::GameLogic* level = Level(game);
            ADD_FAILURE() << "walkthrough line " << step.line << ": not in state " << step.name << " (level "
                          << (level != nullptr ? level->GetPlace() + (level->IsLoaded() ? ", loaded" : ", loading") : "none")
                          << ", logic state " << Variable(game, "global", "_engine_game_logic_state") << ")";
            return false;
        }
        return true;
    }
    // A Run marker only separates runs; it does nothing and counts as played.
    case WalkStep::Run:
        break;
    }
    return true;
}

bool DemoPlayer::InState(TheGame::Game& game, const std::string& state, bool& unknown)
{
    const SceneTools::SceneVariableManager& global = *game.GetGlobalStore();
    // The flag is cleared first, so a value left over from an earlier call never sticks.
    unknown = false;
    if (state == "logo") {
        return game.GetLogos()->GetState() == TheGame::GameHandlerLogos::Showing;
    }
    if (state == "welcome") {
        return game.GetLogos()->IsFinished() && global.GetVariable("_engine_track_welcome") == "track";
    }
    if (state == "main_menu") {
        // The welcome and credits variables must both be empty, so the menu does not count while
        // either screen is up.
        return game.GetLogos()->IsFinished() && global.GetVariable("_activate_main_menu") == "ok" &&
               global.GetVariable("_engine_track_welcome").empty() && global.GetVariable("_is_in_credits_wnd").empty();
    }
    if (state == "credits") {
        // "1" from the menu's Credits button, "final" at the game's end.
        return !global.GetVariable("_is_in_credits_wnd").empty();
    }
    if (state == "in_game_menu") {
        const GUIWindow* pause = game.GetGUI()->GetLayerSprite("window_pause")->GetWindow();
        // The pause window must also have faded fully in, to within 1e-3 of alpha 1, before the
        // state holds.
        return global.GetVariable("_engine_game_logic_state") == "pause" && std::fabs(pause->GetAlpha() - 1.0f) < 1e-3f;
    }
    const TheGame::GameLogic* level = Level(game);
    const TheGame::HUDManager* hud = *game.GetHUDSlot();
    if (state.rfind("level ", 0) == 0) {
        // The text after "level " is the place: "level hall" needs place "hall" to be current and
        // loaded.
        return level != nullptr && level->IsLoaded() && level->GetPlace() == state.substr(6);
    }
    if (state == "popup_open" || state == "popup_closed") {
        // A missing HUD counts as closed. The shown flag is compared with which of the two names
        // was asked for.
        const bool shown =
            hud != nullptr && hud->GetSceneVariableManager()->GetVariable("_is_give_item_popup_window_show") == "1";
        return shown == (state == "popup_open");
    }
    if (state == "diary_open" || state == "diary_closed") {
        const bool open = hud != nullptr && hud->GetDiary() != nullptr && hud->GetDiary()->IsOpen();
        return open == (state == "diary_open");
    }
    if (state == "map_open") {
        return hud != nullptr && hud->GetMap() != nullptr && hud->GetMap()->IsOpen();
    }
    if (state == "inventory_idle") {
        // Every item at rest in its slot and every slot at its place: the strip's slots are where
        // the walkthrough clicks them.
        const TheGame::Inventory* inventory = hud != nullptr ? hud->GetInventory() : nullptr;
        if (inventory == nullptr) {
            return false;
        }
        for (const QuestEngine::InventorySlotBase* slot : const_cast<TheGame::Inventory*>(inventory)->GetSlots()) {
            // A slot counts as idle only when its item rests in it and it is within 0.5 of its
            // target position.
            if (!slot->GetItemManager()->IsInSlot() || (slot->GetPosition() - slot->GetTargetPosition()).Length() > 0.5f) {
                return false;
            }
        }
        return true;
    }
    if (state == "dialog") {
        return hud != nullptr && hud->GetDialog() != nullptr && hud->GetDialog()->IsRunning();
    }
    // Any other name sets the flag, so the caller can report it.
    unknown = true;
    return false;
}

std::string DemoPlayer::Variable(TheGame::Game& game, const std::string& store, const std::string& name)
{
    if (store == "global") {
        return game.GetGlobalStore()->GetVariable(name);
    }
    // Every store name other than "global" reads the HUD's store. With no HUD, the result is
    // empty, so a wait for an empty value passes.
    const TheGame::HUDManager* hud = *game.GetHUDSlot();
    return hud != nullptr ? hud->GetSceneVariableManager()->GetVariable(name) : std::string();
}

TheGame::GameLogic* DemoPlayer::Level(TheGame::Game& game)
{
    // dynamic_cast gives null when the current logic is not a GameLogic.
    return dynamic_cast<TheGame::GameLogic*>(*game.GetCurrentLogicSlot());
}

} // namespace GameTest

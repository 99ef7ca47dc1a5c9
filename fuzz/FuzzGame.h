#pragma once

// The game itself for the targets of the game's readers: made once per process over a copy of the
// demo tree the build writes (LM_FUZZ_GAME_TREE), with the menus skipped ("data\ui\skip_menus.txt",
// so the profile "Player" exists and is current), the user folders inside the working folder, a fake
// clock and a file-less log, all made before the first input (LLVMFuzzerInitialize), so no input's
// time limit pays for the start-up. A target replaces files of the copy with its input, drives the game's
// own objects over them and puts the built files back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace GameTools {
class DataKeeper;
}

namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {
class Game;
class GameLogic;
class HUDManager;
class LevelManager;
class Profile;
} // namespace TheGame

namespace FuzzSupport {

TheGame::Game& StartGame();
// The registered message that restores the game's window (from another process, too).
std::uint32_t RestoreMessage();
// Asks for the keeper of every resource list (AllResources) to be made with the game, before the
// first input; answers true, for a target's static flag.
bool WantAllResources();

// The data-tree name of a relative name ('\' between names, as the engine names its files).
std::string DataName(const std::string& name);
// Native path of a file of the tree copy (a relative name, '/' or '\' between names).
std::string TreePath(const std::string& name);
// Replaces a file of the copy (never writing through to the built tree); RestoreFile puts the built
// file back, or removes the file when the build wrote none.
void ReplaceFile(const std::string& name, const std::uint8_t* data, std::size_t size);
void RestoreFile(const std::string& name);

// The current profile with both game parts started afresh at their first places (as the profiles
// screen restarts a part), the main part active.
TheGame::Profile& FreshProfile();

// One frame on the fake clock (33 ms): the engine's input phase, then the level when given, then the
// engine's systems (sounds, particles, ...) and, with draw, its drawing phases; the frame's keys and
// changed console variables end with it either way.
void GameFrame(TheGame::GameLogic* level, bool draw);

// A key (an SDL scan code) goes down or up through the window, for the next frame's input.
void InjectKey(int scancode, bool down);
// The pointer moves to a point of the GUI (virtual units, y up), or its left button goes down or up
// where it stands, through the window, for the next frame's input.
void InjectPointer(float x, float y);
void InjectLeftButton(bool down);

struct LevelRun {
    TheGame::GameLogic* level = nullptr;
    TheGame::HUDManager* hud = nullptr;
    TheGame::Profile* profile = nullptr;
};

// Plays one level of a level list (the game's own when null) as the game's loading and level
// handlers make it: a fresh profile placed at the level (the bonus part for stage 1), the level's
// resource lists loaded into a new keeper, the HUD and the level made and loaded, then frames of
// play (step runs after each; with draw the last frame is drawn),
// then everything deleted again (the level saving itself into the profile). False when the list has
// no such level. The engine's errors propagate (a broken level is fatal).
bool PlayLevel(TheGame::LevelManager* levels, int stage, int level, int frames, bool draw,
               const std::function<void(LevelRun&, int frame)>& step = {});
// The same for the level the current profile stands in, the profile as it is.
bool PlayProfileLevel(TheGame::LevelManager* levels, int frames, bool draw,
                      const std::function<void(LevelRun&, int frame)>& step = {});
// The same for the level of a place of the game's own list.
bool PlayPlace(const std::string& place, int frames, bool draw, const std::function<void(LevelRun&, int frame)>& step = {});

// A keeper of every resource list of the demo tree (the game's and every level's), made at the first
// call: what any scene of the tree draws with.
GameTools::DataKeeper& AllResources();
// While on, levels play over the keeper of every resource list instead of a keeper of their own
// lists, so a scene of the input may name any resource of the tree.
void PlayLevelsOverAllResources(bool on);
// A running scene player over a scene file of the tree, as the game makes its scenes (the keeper of
// every list, its own variables, the level's upper window as parent); the engine's errors propagate.
std::unique_ptr<SceneTools::ScenePlayer> MakeScene(const std::string& sceneFile);

// The input as a file of the tree while the place's level is played (the engine's errors are
// expected answers); the built file back afterwards.
void PlayPlaceWithFile(const std::string& file, const std::uint8_t* data, std::size_t size, const std::string& place,
                       int frames, bool draw, const std::function<void(LevelRun&, int frame)>& step = {});

} // namespace FuzzSupport

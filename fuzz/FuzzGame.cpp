#include "fuzz/FuzzGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <SDL.h>

#include "compat/win32/win32_ext.h"
#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Window.h"
#include "framework/GameLoaderBase.h"
#include "framework/ProfileManagerBase.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/Game.h"
#include "game/app/GameLoader.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/level/GameLogic.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/Profile.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"
#include "scene/ScenePlayer.h"

namespace fs = std::filesystem;
using namespace LumoraEngine;

namespace FuzzSupport {

namespace {

TheGame::Game* g_game = nullptr;
bool g_overAllResources = false;
u32 g_restoreMessage = 0;
bool g_wantAllResources = false;
fs::path g_tree;
u32 g_now = 1000;

u32 FakeTick(bool) { return g_now; }

TheGame::GameLogicData& AllResourcesKeeper();

fs::path Relative(const std::string& name)
{
    std::string relative = name;
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    return relative;
}

// Whether a level of the game's own level list names these resource lists.
bool GameLevelLists(const std::vector<std::string>& lists)
{
    auto& levels = *static_cast<TheGame::LevelManager*>(g_game->GetLevelManager());
    for (i32 stage = 0; stage < levels.GetStageCount(); ++stage) {
        for (const GameFramework::LevelRecord* level : levels.GetLevels(stage)) {
            std::vector<std::string> own;
            levels.GetLevelResources(level, own);
            if (own == lists) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool WantAllResources()
{
    g_wantAllResources = true;
    return true;
}

TheGame::Game& StartGame()
{
    if (g_game != nullptr) {
        return *g_game;
    }
    Init();
    const fs::path work = WorkFolder();
    g_tree = work / "install";
    fs::remove_all(g_tree);
    fs::create_directories(g_tree);
    for (const char* folder : {"data", "logos", "extras"}) {
        const fs::path from = fs::path(LM_FUZZ_GAME_TREE) / folder;
        if (!fs::is_directory(from)) {
            std::fprintf(stderr, "the built demo tree lacks %s (build the fuzz tree's default target first)\n",
                         from.c_str());
            std::abort();
        }
        fs::copy(from, g_tree / folder, fs::copy_options::recursive);
    }
    std::ofstream(g_tree / "data" / "ui" / "skip_menus.txt") << "1";
    for (const char* name : {"XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"}) {
        fs::create_directories(work / "home" / name);
        setenv(name, (work / "home" / name).c_str(), 1);
    }
    SetTickSource(FakeTick);
    // The program's own names, folders and start-up, without the loader's single-instance lock and loop.
    TheGame::GameLoader loader(nullptr, nullptr, "", 1);
    // The restore message the program's guarded run registers, so the window answers it and the
    // process listens for it from other processes.
    g_restoreMessage = RegisterClipboardFormatW(L"Lumora fuzz game Restore");
    g_game = new TheGame::Game(loader.GetCompany(), loader.GetTitle(), loader.GetVersion(), loader.GetRegistryKey(),
                               g_tree.wstring(), loader.GetDistributor(), g_restoreMessage);
    // The game goes at exit as the program ends it, its engine taking its managers down in order,
    // before the exit-time destructors of what it was made over (the sound stand-in's channel table
    // went before the sound manager, whose sounds still stopped their channels in it).
    std::atexit([] {
        delete g_game;
        g_game = nullptr;
    });
    // The engine's log writes a file per message; the targets drop their messages after each input.
    // LM_FUZZ_LOG names a folder for a log file of the run instead ("fuzz.html"), for a look at a finding.
    const char* logFolder = std::getenv("LM_FUZZ_LOG");
    const bool logFile = logFolder != nullptr && *logFolder != '\0';
    MessageManager::Instance(
        new MessageManager(L"fuzz", logFile, false, logFile ? StringToWide(logFolder) : L"", L"fuzz"));
    return *g_game;
}

u32 RestoreMessage()
{
    StartGame();
    return g_restoreMessage;
}

std::string DataName(const std::string& name)
{
    std::string data = name;
    std::replace(data.begin(), data.end(), '/', '\\');
    return data;
}

std::string TreePath(const std::string& name) { return (g_tree / Relative(name)).string(); }

void ReplaceFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    WriteNewFile((g_tree / Relative(name)).string(), data, size);
}

void RestoreFile(const std::string& name)
{
    const fs::path path = g_tree / Relative(name);
    const fs::path built = fs::path(LM_FUZZ_GAME_TREE) / Relative(name);
    std::error_code ignored;
    fs::remove(path, ignored);
    if (fs::exists(built)) {
        fs::copy_file(built, path);
    }
}

TheGame::Profile& FreshProfile()
{
    TheGame::Game& game = StartGame();
    auto* profile = dynamic_cast<TheGame::Profile*>(game.GetProfileManager()->GetCurrentProfile());
    if (profile == nullptr) {
        std::fprintf(stderr, "the game made no profile (skip_menus.txt)\n");
        std::abort();
    }
    auto& levels = *static_cast<TheGame::LevelManager*>(game.GetLevelManager());
    // As the profiles screen restarts the parts, without its saves of the whole profile (which the
    // game reads only when the profile is chosen); the levels' script storage goes too, so every
    // input starts from the same profile.
    profile->GetBonusPart().Reset(profile->GetFolderPath() + L"\\ce");
    profile->GetMainPart().Reset(profile->GetFolderPath() + L"\\se");
    const fs::path folder = ResolveNativePath(profile->GetFolderPath());
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".storage") {
            fs::remove(entry.path());
        }
    }
    for (int part = 1; part >= 0; --part) {
        const TheGame::LevelLocation start = levels.GetStartPlace(part == 1);
        (part == 1 ? profile->GetBonusPart() : profile->GetMainPart()).SetLevel(start.stage, start.level);
    }
    profile->SetGamePart(0);
    profile->GetDifficultySettings().Reset();
    return *profile;
}

void GameFrame(TheGame::GameLogic* level, bool draw)
{
    Engine* engine = StartGame().GetEngine();
    g_now += 33;
    engine->Update();
    if (level != nullptr) {
        level->Update();
    }
    engine->UpdateSystems();
    if (draw) {
        engine->Render();
        engine->EndFrame();
        return;
    }
    // The end of the frame without its picture: what was pressed and typed in it, and the changed
    // console variables, are the frame's only (a key stayed pressed in every undrawn frame after it).
    if (Controls* controls = Controls::Instance()) {
        controls->EndFrame();
    }
    Config::Instance()->EndFrame();
}

void InjectKey(int scancode, bool down)
{
    StartGame();
    win32compat::InjectKey(Window::Instance()->GetHandle(), scancode, down);
}

namespace {

int g_pointerX = 0;
int g_pointerY = 0;

} // namespace

void InjectPointer(float x, float y)
{
    StartGame();
    const Window& window = *Window::Instance();
    const GUIManager& gui = *GUIManager::Instance();
    g_pointerX = static_cast<int>(x / gui.GetVirtualWidth() * static_cast<float>(window.GetWidth()));
    g_pointerY = static_cast<int>((1.0f - y / gui.GetVirtualHeight()) * static_cast<float>(window.GetHeight()));
    win32compat::InjectMouseMotion(window.GetHandle(), g_pointerX, g_pointerY);
}

void InjectLeftButton(bool down)
{
    StartGame();
    win32compat::InjectMouseButton(Window::Instance()->GetHandle(), SDL_BUTTON_LEFT, down, g_pointerX, g_pointerY);
}

bool PlayLevel(TheGame::LevelManager* levels, int stage, int index, int frames, bool draw,
               const std::function<void(LevelRun&, int)>& step)
{
    TheGame::Game& game = StartGame();
    if (levels == nullptr) {
        levels = static_cast<TheGame::LevelManager*>(game.GetLevelManager());
    }
    if (levels->GetLevel(stage, index) == nullptr) {
        return false;
    }
    TheGame::Profile& profile = FreshProfile();
    profile.SetGamePart(stage == 1 ? 1 : 0);
    profile.SetCurrentLevel(stage, index);
    return PlayProfileLevel(levels, frames, draw, step);
}

bool PlayProfileLevel(TheGame::LevelManager* levels, int frames, bool draw,
                      const std::function<void(LevelRun&, int)>& step)
{
    TheGame::Game& game = StartGame();
    if (levels == nullptr) {
        levels = static_cast<TheGame::LevelManager*>(game.GetLevelManager());
    }
    auto& profile = *dynamic_cast<TheGame::Profile*>(game.GetProfileManager()->GetCurrentProfile());
    const QuestEngine::GamePartState& part = profile.GetCurrentPart();
    GameFramework::StageRecord* stageRecord = levels->GetStage(part.GetLevelStage());
    GameFramework::LevelRecord* levelRecord = levels->GetLevel(part.GetLevelStage(), part.GetLevelIndex());
    if (stageRecord == nullptr || levelRecord == nullptr) {
        return false;
    }

    // As the loading handler: the level's resource lists in a keeper of their own. The keeper of the
    // lists of a level of the game's own level list is kept for the next input that plays the same
    // lists (no target changes what those lists name); other lists get a keeper of their own.
    std::vector<std::string> lists;
    levels->GetLevelResources(levelRecord, lists);
    std::unique_ptr<TheGame::GameLogicData> ownKeeper;
    static std::map<std::vector<std::string>, std::unique_ptr<TheGame::GameLogicData>> kept;
    const bool gameList = levels == game.GetLevelManager() || GameLevelLists(lists);
    std::unique_ptr<TheGame::GameLogicData>& keeper = gameList ? kept[lists] : ownKeeper;
    if (keeper == nullptr && !g_overAllResources) {
        auto loaded = std::make_unique<TheGame::GameLogicData>();
        for (const std::string& list : lists) {
            loaded->LoadResourcesFile(list, false);
        }
        loaded->LoadAll();
        keeper = std::move(loaded);
    }

    // As the level handler: the HUD, the level, the HUD's load, then the level's loader calls.
    TheGame::GUIGameUI* gui = game.GetGUI();
    auto hud = std::make_unique<TheGame::HUDManager>(gui, game.GetSoundManager(), &profile, game.GetCursor(),
                                                     game.GetGameData(), game.GetTextTool(),
                                                     gui->GetGameLogicUpperWindow());
    auto level = std::make_unique<TheGame::GameLogic>(
        gui, stageRecord, levelRecord, levels, game.GetSoundManager(), game.GetMusicManager(), &profile, game.GetCursor(),
        game.GetGameData(), g_overAllResources ? &AllResourcesKeeper() : keeper.get(), game.GetTextTool(),
        gui->GetGameLogicBottomWindow(),
        gui->GetGameLogicUpperWindow(), hud.get());
    hud->Load();
    for (int call = 0; call < 100 && !level->Load(); ++call) {
    }
    LevelRun run{level.get(), hud.get(), &profile};
    for (int frame = 0; frame < frames; ++frame) {
        GameFrame(level.get(), draw && frame + 1 == frames);
        if (step) {
            step(run, frame);
        }
    }
    level.reset();
    hud.reset();
    return true;
}

bool PlayPlace(const std::string& place, int frames, bool draw, const std::function<void(LevelRun&, int)>& step)
{
    auto& levels = *static_cast<TheGame::LevelManager*>(StartGame().GetLevelManager());
    if (!levels.HasPlace(place)) {
        std::fprintf(stderr, "the demo tree has no place %s\n", place.c_str());
        std::abort();
    }
    const TheGame::LevelLocation location = levels.FindLevelByPlace(place);
    return PlayLevel(&levels, location.stage, location.level, frames, draw, step);
}

GameTools::DataKeeper& AllResources() { return AllResourcesKeeper(); }

void PlayLevelsOverAllResources(bool on) { g_overAllResources = on; }

namespace {

TheGame::GameLogicData& AllResourcesKeeper()
{
    static TheGame::GameLogicData* keeper = nullptr;
    if (keeper == nullptr) {
        StartGame();
        keeper = new TheGame::GameLogicData();
        std::vector<std::string> lists;
        for (const auto& entry : fs::recursive_directory_iterator(g_tree / "data")) {
            if (entry.path().filename() == "resources.xml") {
                lists.push_back(fs::relative(entry.path(), g_tree).string());
            }
        }
        std::sort(lists.begin(), lists.end());
        for (std::string list : lists) {
            std::replace(list.begin(), list.end(), '/', '\\');
            keeper->LoadResourcesFile(list, false);
        }
        keeper->LoadAll();
    }
    return *keeper;
}

} // namespace

std::unique_ptr<SceneTools::ScenePlayer> MakeScene(const std::string& sceneFile)
{
    TheGame::Game& game = StartGame();
    auto scene = std::make_unique<SceneTools::ScenePlayer>(sceneFile, &AllResources(),
                                                           game.GetGUI()->GetGameLogicUpperWindow(), nullptr,
                                                           game.GetSoundManager(), nullptr, nullptr, nullptr, false,
                                                           false);
    scene->Start();
    return scene;
}

void PlayPlaceWithFile(const std::string& file, const std::uint8_t* data, std::size_t size, const std::string& place,
                       int frames, bool draw, const std::function<void(LevelRun&, int)>& step)
{
    StartGame();
    ReplaceFile(file, data, size);
    Run([&] { PlayPlace(place, frames, draw, step); });
    RestoreFile(file);
}

} // namespace FuzzSupport

// libFuzzer calls this once before the first input, and reads the corpus folders named on the command
// line after it: their relative names stay relative to the folder the target was started in.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const fs::path started = fs::current_path();
    FuzzSupport::StartGame();
    if (FuzzSupport::g_wantAllResources) {
        FuzzSupport::AllResources();
    }
    fs::current_path(started);
    return 0;
}

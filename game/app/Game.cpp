/*
 * Builds the game on the framework's base. The constructor runs the base's start-up, then loads
 * and times the resource lists and puts the build flags into the global store. It then makes the
 * GUI scene, main menu, cursor and music, and last the screen handlers, which go to the base in
 * update order. The destructor tears these down in a fixed order, deletes whatever running level,
 * HUD and level resources are left in their slots, and opens the website shortcut if one sits
 * beside the executable. Each frame refreshes the hovered layer before the handlers run, then
 * checks the frame count against the "d_demo_frames" limit.
 */
#include "game/app/Game.h"

#include <filesystem>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/Timer.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineSettings.h"
#include "engine/files/FileManager.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/platform/Window.h"
#include "framework/GameLogicBase.h"
#include "game/app/GameHandlerGameCredits.h"
#include "game/app/GameHandlerGameExtras.h"
#include "game/app/GameHandlerGameLogic.h"
#include "game/app/GameHandlerGameLogicLoading.h"
#include "game/app/GameHandlerGameLogicMenu.h"
#include "game/app/GameHandlerLogos.h"
#include "game/app/GameHandlerOptions.h"
#include "game/app/GameHandlerProfiles.h"
#include "game/app/GameHandlerSounds.h"
#include "game/app/ScreenHandlers.h"
#include "game/app/UrlShortcut.h"
#include "game/play/hud/HUDManager.h"
#include "game/play/level/GameLogicData.h"
#include "game/play/level/LevelManager.h"
#include "game/session/GUIGameCursor.h"
#include "game/session/GUIGameUI.h"
#include "game/session/GameData.h"
#include "game/session/GameMainMenu.h"
#include "game/session/GameVariables.h"
#include "game/session/MusicManager.h"
#include "game/session/ProfileManager.h"
#include "gametools/GameSoundManager.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// FillEngineSettings and SetupGUIResolution both read this, so the engine's display mode and the
// GUI resolution (1366 by 768) cannot drift apart.
constexpr const char* kDisplayMode = "1366x768x32";

// The lists whose resources are made at once, in order; the diary's and the map's share one time.
constexpr const char* kImmediateLists[] = {"data\\ui\\game_ui_resources_loaded.xml", "data\\cursors\\resources.xml",
                                           "data\\ingame_ui\\resources.xml",        "data\\inventory\\resources.xml",
                                           "data\\diary\\resources.xml",            "data\\map\\resources.xml"};
// Declared now, made by LoadAll.
constexpr const char* kDeclaredLists[] = {"data\\scenes\\common\\resources.xml",
                                          "data\\scenes\\common\\resources_subscreens.xml",
                                          "data\\ho_puzzle\\resources.xml"};

// A parsed XML file, or the error's text through the fatal log.
std::unique_ptr<GameTools::XMLNode<char>> ParseOrFatal(const char* path)
{
    // Only FileError is caught; any other exception passes to the caller, and callers test the
    // returned pointer for null before walking it.
    GameTools::XMLNode<char>* root = nullptr;
    try {
        GameTools::XMLParser().LoadFile(path, root);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    // Ownership of the parsed tree passes to the caller.
    return std::unique_ptr<GameTools::XMLNode<char>>(root);
}

} // namespace

Game::Game(const std::wstring& company, const std::wstring& title, i32 version, const std::wstring& registryKey,
           const std::wstring& installFolder, const std::string& distributor, u32 restoreMessage)
    : GameBase(company, title, version, registryKey, installFolder, distributor, restoreMessage)
{
    // The parts below are members that free themselves, in the destructor's order, when a later step
    // throws; the handlers already listed stay the base's.
    Init();
    // The title is read only after Init has made the text tool; with no window or no text tool,
    // the title is left unchanged.
    if (Window* window = Window::Instance(); window != nullptr && GetTextTool() != nullptr) {
        window->SetTitle(GetTextTool()->GetText("game_title/survey"));
    }

    TimerManager* timers = TimerManager::Instance();
    Timer* timer = timers->CreateTimer(0.0f, true);
    std::vector<f32> times;
    f32 last = 0.0f;
    // Each stamp stores the time since the previous one, so times holds per-step durations: stamps
    // at 0.2 s, 0.2 s and 0.5 s give 0.2, 0 and 0.3.
    auto stamp = [&] {
        const f32 now = timer->GetTime();
        times.push_back(now - last);
        last = now;
    };
    // The timer belongs to the timer manager, so it is deleted there on both the throwing path and
    // the normal one.
    try {
        m_resources = std::make_unique<GameData>();
        stamp(); // the keeper's construction, from the timer's start
        stamp(); // two stamps in a row
        // With index 4 skipped, the six lists add five entries, so the logged line has nine
        // durations in all (two before the loop, five in it, one each after the subscreens and
        // LoadAll).
        for (size_t i = 0; i < std::size(kImmediateLists); ++i) {
            m_resources->LoadResourcesFile(kImmediateLists[i], true);
            if (i != 4) { // the diary's list and the map's are timed together
                stamp();
            }
        }
        // Passing false only declares these lists; LoadAll below makes them together with the
        // inventory subscreens' lists.
        for (const char* list : kDeclaredLists) {
            m_resources->LoadResourcesFile(list, false);
        }
        LoadInventorySubscreenResources();
        stamp();
        m_resources->LoadAll();
        stamp();
    } catch (...) {
        timers->DeleteTimer(timer);
        throw;
    }
    std::wstring line = L"Loading resources times: ";
    for (size_t i = 0; i < times.size(); ++i) {
        // Durations are joined with single spaces at four decimals; the total uses six decimals
        // and is read before the timer is deleted.
        line += (i == 0 ? L"" : L" ") + FloatToWString(times[i], 4);
    }
    line += L"; total: " + FloatToWString(timer->GetTime(), 6);
    timers->DeleteTimer(timer);
    LogText(line);

    // The build flags are in the store before any scene reads it; no code tests them.
    m_store = std::make_unique<SceneTools::SceneVariableManager>();
    m_store->SetVariable(GameVars::kDemoBuild, "");
    m_store->SetVariable(GameVars::kSurveyBuild, "1");
    m_store->SetVariable(GameVars::kIsCollectorsEdition, "");
    m_store->SetVariable(GameVars::kIsCheatBuild, "1");

    // The UI takes the store and the resources, and the menu and cursor take windows the UI owns,
    // so the UI has to exist before them.
    m_ui = std::make_unique<GUIGameUI>(GetSoundManager(), GetTextTool(), m_store.get(), GetProfileManager(),
                                       m_resources.get());
    m_menu = std::make_unique<GameMainMenu>(GetSoundManager(), GetTextTool(), GetProfileManager(), m_store.get(),
                                            m_ui->GetMainMenuWindow());
    m_cursor = std::make_unique<GUIGameCursor>(m_resources.get(), m_ui->GetCursorWindow());
    m_music = std::make_unique<MusicManager>();
    // Handlers come last because they take pointers to every part made above.
    CreateHandlers();
}

void Game::CreateHandlers()
{
    // A handler that throws leaves the ones made before it to be deleted here.
    std::vector<GameFramework::GameHandlerBase*> made;
    // Reserving HandlerCount (15) slots means push_back in keep never reallocates, so it cannot
    // throw after a handler is made and leave that handler unrecorded.
    made.reserve(HandlerCount);
    // Returns its argument with its own type, so the result assigns straight to the typed member.
    auto keep = [&](auto* handler) {
        made.push_back(handler);
        return handler;
    };
    try {
        m_cursorHandler = keep(new GameHandlerGameCursor(m_ui.get(), m_cursor.get()));
        m_exit = keep(new GameHandlerGameExit(GetEngine(), m_ui.get()));
        m_gameLogic = keep(new GameHandlerGameLogic(static_cast<LevelManager*>(GetLevelManager()), GetProfileManager(),
                                                    GetSoundManager(), m_music.get(), GetFontTool(), GetTextTool(),
                                                    m_resources.get(), m_ui.get(), m_menu.get(), m_cursor.get(),
                                                    &m_hud, GetCurrentLogicSlot(), &m_levelResources));
        m_loading = keep(new GameHandlerGameLogicLoading(static_cast<LevelManager*>(GetLevelManager()),
                                                         GetProfileManager(), &m_levelResources, m_menu.get(),
                                                         GetCurrentLogicSlot(), &m_hud));
        m_gameLogicMenu = keep(new GameHandlerGameLogicMenu(GetSoundManager(), m_ui.get()));
        m_gameUI = keep(new GameHandlerGameUI(m_ui.get()));
        m_mainMenu = keep(new GameHandlerMainMenu(m_menu.get()));
        m_logos = keep(new GameHandlerLogos(m_menu.get(), m_music.get(), GetSoundManager()));
        m_options = keep(new GameHandlerOptions(GetSoundManager(), m_menu.get()));
        m_profiles = keep(new GameHandlerProfiles(static_cast<LevelManager*>(GetLevelManager()), GetProfileManager(),
                                                  GetTextTool(), m_menu.get()));
        m_sounds = keep(new GameHandlerSounds(m_menu.get(), m_ui.get(), GetSoundManager(), m_music.get()));
        m_credits = keep(new GameHandlerGameCredits(m_ui.get(), GetSoundManager(), m_resources.get(),
                                                    GetProfileManager(), GetTextTool()));
        m_video = keep(new GameHandlerVideo(m_ui.get()));
        m_extras = keep(new GameHandlerGameExtras(m_resources.get(), GetSoundManager(),
                                                  static_cast<ProfileManager*>(GetProfileManager()), m_menu.get(),
                                                  GetTextTool(), m_cursor.get()));
        m_moreGames = keep(new GameHandlerMoreGames(m_menu.get()));
    } catch (...) {
        // None has reached AddHandler yet, so these handlers are owned by no one else and are
        // deleted here.
        for (GameFramework::GameHandlerBase* handler : made) {
            delete handler;
        }
        throw;
    }
    // Update order: exit, logos, options, profiles, game loading, in-game menu, game logic, main menu,
    // GUI scene, more games, cursor, sounds, credits, video, extras. Null slots are skipped.
    GameFramework::GameHandlerBase* const order[] = {m_exit,     m_logos,         m_options, m_profiles, m_loading,
                                                     m_gameLogicMenu, m_gameLogic,     m_mainMenu, m_gameUI, m_moreGames,
                                                     m_cursorHandler, m_sounds,   m_credits, m_video,  m_extras};
    // Ownership moves to the base only after all fifteen are made, so the base's list never holds
    // a partial set.
    for (GameFramework::GameHandlerBase* handler : order) {
        AddHandler(handler);
    }
}

Game::~Game()
{
    // The extras window closes first: an open puzzle is saved into the profile.
    if (m_extras != nullptr) {
        m_extras->Close();
    }
    // The GUI parts go first, then the store, then the level, the HUD and the level resources; the
    // shared resources they were built on go last.
    m_music.reset();
    m_cursor.reset();
    m_ui.reset();
    m_menu.reset();
    m_store.reset();
    // The running level lives in the base's slot. It is deleted here, while the profile manager
    // still exists, and the slot is nulled so nothing later reaches the freed level through it.
    GameFramework::GameLogicBase** level = GetCurrentLogicSlot();
    delete *level; // saves the level into the profile
    *level = nullptr;
    delete m_hud;
    m_hud = nullptr;
    delete m_levelResources;
    m_levelResources = nullptr;
    m_resources.reset();
    const std::filesystem::path shortcut =
        std::filesystem::path(ToNativePath(GetExecutableFolder())) / WebsiteShortcut;
    std::error_code error;
    // The error_code overload keeps a file system error from throwing out of the destructor; the
    // shortcut opens only when it is a regular file.
    if (std::filesystem::is_regular_file(shortcut, error)) {
        OpenUrlShortcut(StringToWide(shortcut.string()));
    }
}

void Game::UpdateHandlers()
{
    // The pointer of this frame decides what every handler and scene reads as hovered.
    SceneTools::HoveredLayerRegistry::Instance().Refresh();
    GameBase::UpdateHandlers();
    // Before the frame ends, so that the frame ends with "exit" pending (logged as the exit).
    ++m_frames;
    // Runs after the frame's handlers. A null or non-positive limit means no limit; with
    // d_demo_frames 300, Quit is called during the 300th frame's update.
    if (m_frameLimit != nullptr && *m_frameLimit > 0 && m_frames >= *m_frameLimit && GetEngine() != nullptr) {
        GetEngine()->Quit();
    }
}

void Game::FillEngineSettings(EngineSettings& settings)
{
    GameBase::FillEngineSettings(settings);
    settings.displayMode = kDisplayMode;
    settings.iconResource = 101;
}

void Game::SetupGUIResolution()
{
    u32 width = 0;
    u32 height = 0;
    u32 bits = 0;
    // "1366x768x32" parses into 1366, 768 and 32; only the width and height are used.
    Config::ParseDisplayMode(kDisplayMode, &width, &height, &bits);
    GUIManager::Instance()->SetResolution(static_cast<f32>(width), static_cast<f32>(height));
}

void Game::RegisterConsoleVariables()
{
    GameBase::RegisterConsoleVariables();
    // The member's address is passed so the config can point m_frameLimit at the variable's value;
    // until then it is null, which UpdateHandlers checks.
    Config::Instance()->RegisterNumber("d_demo_frames", VariableInt, false, false, &m_frameLimit, "0", false);
}

void Game::OnInitialised()
{
    // With no GUI manager, null is passed: the file is still checked and parsed, but no sound is
    // added.
    LoadGuiSounds(GUIManager::Instance() != nullptr ? GUIManager::Instance()->GetSoundManager() : nullptr);
    if (GetSoundManager() != nullptr) {
        GetSoundManager()->LoadSounds(AudioFile);
    }
}

void Game::LoadGuiSounds(GUISoundManager* sounds)
{
    const FileManager* files = FileManager::Instance();
    if (files != nullptr && files->Exists(GuiSoundsFile)) {
        std::unique_ptr<GameTools::XMLNode<char>> root = ParseOrFatal(GuiSoundsFile);
        // Children with an empty name are skipped. store_in_memory is parsed in base 10, so "1"
        // keeps the sound in memory and "0" does not.
        for (int i = 0; root != nullptr && sounds != nullptr && i < root->GetChildCount(); ++i) {
            const GameTools::XMLNode<char>& sound = *root->GetChild(i);
            if (sound.GetName().empty()) {
                continue;
            }
            std::string file;
            sound.GetAttribute("file_name", file);
            std::string inMemory;
            sound.GetAttribute("store_in_memory", inMemory);
            sounds->AddSound(sound.GetName(), file, StringToInt(inMemory, 10) != 0);
        }
    } else if (files != nullptr) {
        // The warning is logged only when a file manager exists; without one, nothing is logged.
        MessageManager::Instance()->LogWarning(StringToWide(std::string(GuiSoundsFile)) +
                                               L" not found: the GUI controls have no sounds");
    }
}

void Game::LoadInventorySubscreenResources()
{
    // Each named subscreen declares data\inventory_scenes\<scene_folder>\resources.xml;
    // scene_folder "box" gives data\inventory_scenes\box\resources.xml. The constructor calls this
    // before LoadAll, so these lists are made too.
    std::unique_ptr<GameTools::XMLNode<char>> root = ParseOrFatal(InventorySubscreensFile);
    for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>& subscreen = *root->GetChild(i);
        if (subscreen.GetName().empty()) {
            continue;
        }
        std::string folder;
        if (!subscreen.GetAttribute("scene_folder", folder)) {
            LogFatalText(L"Cannot find 'scene_folder' for inventory subscreen");
        }
        m_resources->LoadResourcesFile("data\\inventory_scenes\\" + folder + "\\resources.xml", false);
    }
}

GameFramework::LevelManagerBase* Game::CreateLevelManager()
{
    // The caller takes ownership of the new manager.
    return new LevelManager();
}

GameFramework::ProfileManagerBase* Game::CreateProfileManager()
{
    // The list loads itself (with the scan of every profile file) when made.
    return new ProfileManager(GetUserFolder());
}

void Game::PrintCheatBanner()
{
    GameBase::PrintCheatBanner();
    MessageManager* log = MessageManager::Instance();
    if (log == nullptr) {
        return;
    }
    // 39 dashes frame the help lines, and each line goes through LogSuccess.
    const std::wstring dashes(39, L'-');
    for (const std::wstring& line :
         {dashes, std::wstring(L"- Press in game play"), dashes,
          std::wstring(L"- Console command \"g_open_map\" - open all map"),
          std::wstring(L"- Console command \"g_reset_map\" - reset map"), dashes,
          std::wstring(L"- Use \"Page Up\" to see remainder cheats")}) {
        log->LogSuccess(line);
    }
}

f32 Game::GetDefaultVolume(i32)
{
    // The group is ignored.
    return 0.7f;
}

} // namespace TheGame

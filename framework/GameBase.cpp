/*
 * Sets up and runs a game on top of the engine. The constructor fixes the user folder under
 * application data, and Init (called once, after construction) adds the distributor to it, checks
 * it, makes the engine, tools, sound, managers and statistics label, then lets the game add its
 * own part through OnInitialised. Tick runs one frame: stop signals, suspension and pausing while
 * the window is away, video mode and device resets, then the engine, debug commands, cheat mode,
 * handlers and rendering. Frame counters in the members carry the suspended, away and mode-change
 * state from one Tick to the next. The destructor tears down in reverse, with the tools that rest
 * on the GUI going before the engine.
 */
#include "framework/GameBase.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/SaveReport.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/engine/Console.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineSettings.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FolderProblems.h"
#include "engine/files/NativePath.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/platform/Controls.h"
#include "engine/platform/Sound.h"
#include "engine/platform/Window.h"
#include "engine/render/ModelManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderDescriptor.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "framework/GameHandlerBase.h"
#include "framework/GameLoaderPlatform.h"
#include "framework/GameLogicBase.h"
#include "framework/LevelManagerBase.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "gametools/GUIMousePicker.h"
#include "gametools/GameSoundManager.h"
#include "gametools/SpriteManager.h"
#include "guitools/GUIFontTool.h"
#include "guitools/GUITextTool.h"

using namespace LumoraEngine;

namespace GameFramework {

namespace {

constexpr u64 kMiB = 1048576;

Config& Variables()
{
    return *Config::Instance();
}

// False when there is no configuration or the command is in any state other than CommandPending.
bool IsPending(const char* command)
{
    const Config* config = Config::Instance();
    return config != nullptr && config->GetCommandState(command) == CommandPending;
}

void LogSuccessLine(const std::wstring& text)
{
    if (MessageManager* log = MessageManager::Instance()) {
        log->LogSuccess(text);
    }
}

} // namespace

GameBase::GameBase(const std::wstring& company, const std::wstring& title, i32 version, const std::wstring& registryKey,
                   const std::wstring& installFolder, const std::string& distributor, u32 restoreMessage)
    : m_company(company), m_title(title), m_version(version), m_distributor(distributor), m_registryKey(registryKey),
      m_restoreMessage(restoreMessage), m_installFolder(installFolder),
      m_userFolder(GetAppDataFolder() + L"\\" + company + L"\\" + title)
{
}

GameBase::~GameBase()
{
    // Every member may still be null here: Init can throw halfway.
    if (m_statisticsLabel != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyTextLabel(m_statisticsLabel);
        }
        m_statisticsLabel = nullptr;
    }
    // The game owns its handlers, and they are deleted before the managers they may use.
    for (GameHandlerBase* handler : m_handlers) {
        delete handler;
    }
    m_handlers.clear();
    if (m_profileManager != nullptr) {
        // The current profile is selected again by its name before its manager is deleted.
        if (const ProfileBase* current = m_profileManager->GetCurrentProfile()) {
            const std::wstring name = current->GetName();
            m_profileManager->SelectProfile(name);
        }
    }
    delete m_profileManager;
    delete m_levelManager;
    delete m_textTool;
    delete m_fontTool;
    delete m_sounds;
    // The sprite registry and the picker stand on the GUI: they go before the engine takes it down.
    m_services.TakeDown();
    delete m_engine;
}

void GameBase::Reserved() {}

namespace {

// What the player must know of the user folder: it lies in the program's folder (the application-data
// folder cannot be used), or cannot be written, which the save report keeps for the game to tell;
// empty when it is as it should be.
std::wstring CheckUserFolder(const std::wstring& userFolder)
{
    std::wstring note;
    const std::wstring dataProblem = GetAppDataFolderProblem();
    // The first note is about a user folder that lies in the program's folder; the second note,
    // when there is one, is joined to it with a space.
    if (!dataProblem.empty()) {
        note = L"The application-data folder cannot be used: " + dataProblem + L". Profiles, settings and the log go to '" +
               StringToWide(ToNativePath(userFolder)) + L"' in the program's folder instead.";
    }
    const std::wstring writeProblem = GetFolderWriteProblem(userFolder);
    if (!writeProblem.empty()) {
        // A user folder made read-only by itself may hold a profiles folder that still takes files:
        // the profiles are kept then, and only the files beside them (the list, the settings) are not.
        const std::wstring profiles = userFolder + L"\\profiles";
        // Profiles count as kept only if the profiles folder already exists and can itself be
        // written.
        const bool profilesKept = FolderExists(profiles) && GetFolderWriteProblem(profiles).empty();
        SaveReport::SetUnwritableFolder(userFolder, writeProblem, profilesKept);
        note += std::wstring(note.empty() ? L"" : L" ") + L"The user folder '" + StringToWide(ToNativePath(userFolder)) +
                L"' cannot be written (" + writeProblem +
                (profilesKept ? L"): the profile list and the settings of this run will not be kept; the profiles in "
                                L"its folder 'profiles' will."
                              : L"): nothing this run saves will be kept.");
    }
    return note;
}

} // namespace

void GameBase::Init()
{
    // The folder must be final before the engine's log, settings and profiles are pointed at it.
    m_userFolder += L"\\" + StringToWide(m_distributor);
    // The log, the settings file and the profiles are written there from the start.
    CreateDirectories(m_userFolder + L"\\");
    // A user folder that moved or cannot be written is said at once, before the log exists, and then
    // in the log.
    const std::wstring folderNote = CheckUserFolder(m_userFolder);
    if (!folderNote.empty()) {
        // The engine, and with it the log, does not exist yet, so the note goes to stderr first.
        std::fputs((WideToString(m_title + L": " + folderNote) + "\n").c_str(), stderr);
    }
    {
        // The settings only live until the engine's constructor returns.
        auto settings = std::make_unique<EngineSettings>();
        FillEngineSettings(*settings);
        m_engine = new Engine(*settings);
    }
    if (!folderNote.empty()) {
        LogWarningText(folderNote);
    }
    // Without a shader manager, m_textures stays null; every later use checks for that.
    if (ShaderManager* shaders = ShaderManager::Instance()) {
        m_textures = shaders->GetTextureManager();
    }
    // Done after m_textures is set, so that the cache variable's default shows the actual budget.
    RegisterConsoleVariables();
    m_textTool = new GUITools::GUITextTool();
    m_fontTool = new GUITools::GUIFontTool();
    m_services.Install<GameTools::SpriteManager>(new GameTools::SpriteManager());
    m_services.Install<GameTools::GUIMousePicker>(new GameTools::GUIMousePicker());
    if (Window* window = Window::Instance()) {
        // The title is looked up through the text tool, which must exist first.
        window->SetTitle(m_textTool->GetText("game_title"));
    }
    SetupGUIResolution();
    CreateConsole();
    if (Console* console = Console::Instance()) {
        // The console starts enabled; the first UpdateCheatMode turns it off again unless a
        // profile bears the access code or the phrase has been typed.
        console->SetEnabled(true);
    }
    // Each volume comes from GetDefaultVolume, which is 1 in this class.
    const f32 music = GetDefaultVolume(VolumeMusic);
    const f32 sound = GetDefaultVolume(VolumeSound);
    const f32 voice = GetDefaultVolume(VolumeVoice);
    const f32 environment = GetDefaultVolume(VolumeEnvironment);
    m_sounds = new GameTools::GameSoundManager(music, sound, voice, environment);
    m_levelManager = CreateLevelManager();
    m_profileManager = CreateProfileManager();
    OnInitialised();
    // Forced to 0 after OnInitialised, so the statistics label starts hidden.
    Variables().SetValueText("d_show_statistics", "0");
    GUIManager* gui = GUIManager::Instance();
    const f32 width = gui->GetVirtualWidth();
    const f32 height = gui->GetVirtualHeight();
    // The label sits 10 units in from the left and 10 above the bottom of the virtual screen, and
    // spans the width less 10.
    m_statisticsLabel = gui->CreateTextLabel(Vector2(10.0f, height - 10.0f), Vector2(width - 10.0f, 0.0f), nullptr,
                                             nullptr, gui->GetMiddleLayerWindow());
    m_statisticsLabel->SetVisible(false);
    m_statisticsLabel->SetFont("console");
    m_statisticsLabel->SetAlignment(20);
    m_statisticsLabel->SetWordWrap(true);
    m_statisticsLabel->SetLayer(10000);
}

void GameBase::FillEngineSettings(EngineSettings& settings)
{
    settings.gameName = m_title;
    settings.version = m_version;
    settings.baseFolder = m_installFolder;
    settings.saveSettingsAtExit = true;
    settings.settingsFileName = m_title;
    settings.logEnabled = true;
    settings.logReopenPerMessage = false;
    // The log, the settings and the user data all share the one user folder.
    settings.logFolder = m_userFolder;
    settings.logName = m_title;
    settings.userFolder = m_userFolder;
    settings.settingsFolder = m_userFolder;
    settings.mountPacks = true;
    settings.parentWindow = 0;
    settings.iconResource = 0;
    settings.reservedFlag = false;
    settings.displayMode = "1024x768x32";
    settings.resetFullScreenAfterLoading = false;
    settings.fullScreenDefault = true;
    settings.secondRenderFlag = false;
    settings.firstRenderFlag = false;
    settings.centreWindow = true;
    settings.windowPosition = Point();
    settings.restoreMessage = static_cast<i32>(m_restoreMessage);
}

void GameBase::SetupGUIResolution()
{
    // The GUI lays out on an 800 x 600 virtual screen, whatever the display mode.
    GUIManager::Instance()->SetResolution(800.0f, 600.0f);
}

void GameBase::RegisterConsoleVariables()
{
    Config& config = Variables();
    config.RegisterCommand("d_get_used_video_memory_size");
    config.RegisterCommand("d_get_manages_occupation");
    config.RegisterCommand("d_get_loaded_textures");
    const u32 budget = m_textures != nullptr ? m_textures->GetMemoryBudget() : TextureManager::DefaultMemoryBudget;
    // The default is the texture budget in MiB: a budget of 67108864 bytes gives 67108864 >> 20 =
    // "64".
    config.RegisterNumber("d_set_textures_cache", VariableInt, false, false, &m_texturesCache,
                          std::to_string(budget >> 20), false);
    config.RegisterBool("d_show_statistics", VariableBool, false, true, &m_showStatistics, "0", false);
    config.RegisterBool("d_show_layers", VariableBool, false, true, &m_showLayers, "0", false);
    config.RegisterBool("d_pause_on_no_focus", VariableBool, false, true, &m_pauseOnNoFocus, "1", false);
    config.RegisterCommand("g_update_video_mode");
    config.RegisterCommand("g_open_map");
    config.RegisterCommand("g_reset_map");
    config.RegisterCommand("g_disable_cheats");
    config.RegisterBool("d_print_frame_scripts_memory", VariableBool, false, false, &m_printFrameScriptsMemory, "0",
                        false);
}

void GameBase::CreateConsole()
{
    // Engine::CreateConsole takes the material by its data-tree name: "data\console\console" with
    // one clamped stage, or its ".srf" file.
    m_engine->CreateConsole(m_engine->GetTitle(), "data\\console\\console", "console", L']', L'^', "~", 0.95f, 308.0f,
                            1000.0f);
}

void GameBase::OnInitialised() {}

f32 GameBase::GetDefaultVolume(i32)
{
    return 1.0f;
}

bool GameBase::IsQuitRequested() const
{
    if (m_engine != nullptr) {
        return m_engine->IsQuitting();
    }
    // With no engine, a pending "exit" command stands for a quit request.
    return IsPending("exit");
}

void GameBase::Tick()
{
    // A stop signal (SIGTERM, SIGINT, SIGHUP): the run ends as on a window close, also while the game
    // waits away.
    if (const int signal = LoaderPlatform::TakeStopSignal(); signal != 0) {
        if (MessageManager* log = MessageManager::Instance()) {
            log->Log(L"Signal " + std::to_wstring(signal) + L": ending the run as on a window close");
        }
        Variables().Execute("exit");
    }
    Window* window = Window::Instance();
    RenderSystem* render = RenderSystem::Instance();
    // 1. Suspended: one full frame, then every frame only waits for the system.
    if (window->IsSuspended()) {
        // The first suspended frame runs in full; from the second on, each Tick only waits for a
        // window message and updates the window.
        if (m_suspendedFrames > 0) {
            LoaderPlatform::WaitForWindowMessage();
            window->Update();
            return;
        }
        m_suspendedFrames = 1;
    } else {
        m_suspendedFrames = 0;
    }
    // 2. Away (no focus, minimised, suspended, device lost): the level pauses; from the second such
    // frame on only the pump, the render check and the timers run.
    if (m_pauseOnNoFocus != nullptr && *m_pauseOnNoFocus) {
        // The pause rule applies only when d_pause_on_no_focus is on; a device counts as away only
        // when it is both not ready and lost.
        const bool away = !window->HasFocus() || window->IsMinimized() || window->IsSuspended() ||
                          (render != nullptr && !render->IsDeviceReady() && render->IsDeviceLost());
        if (away) {
            if (m_currentLogic != nullptr && m_currentLogic->GetState() == GameLogicBase::StateRunning) {
                m_currentLogic->RequestPause(true);
            }
            // The first away frame still runs in full, so the paused state gets drawn; the short
            // path starts with the second.
            if (m_focusLostLastFrame != 0) {
                const bool wasMinimized = window->IsMinimized();
                window->Update();
                // A window that the update just brought back from minimised falls through to a
                // full frame instead of waiting.
                if (!(wasMinimized && !window->IsMinimized())) {
                    if (render != nullptr) {
                        render->Update();
                    }
                    if (TimerManager* timers = TimerManager::Instance()) {
                        timers->Update();
                    }
                    if (SoundManager* sounds = SoundManager::Instance()) {
                        // Sound is switched off for every frame spent on the short path.
                        sounds->SetEnabled(false);
                    }
                    LoaderPlatform::WaitForWindowMessage();
                    return;
                }
            } else {
                m_focusLostLastFrame = 1;
            }
        } else {
            m_focusLostLastFrame = 0;
        }
    } else {
        m_focusLostLastFrame = 0;
    }
    // 3. A video mode asked for earlier.
    Config& config = Variables();
    // The command is set back to idle even when there is no render system.
    if (IsPending("g_update_video_mode")) {
        if (render != nullptr) {
            render->ChangeVideoMode();
        }
        config.SetCommandState("g_update_video_mode", CommandIdle);
    }
    // 4. A lost device.
    if (render != nullptr && render->NeedsReset()) {
        if (m_sounds != nullptr) {
            // Sound is held during the device reset and let go again after it.
            m_sounds->SuspendHook(true, false, 0.5f);
        }
        ResetRenderDevice();
        if (m_sounds != nullptr) {
            m_sounds->SuspendHook(false, true, 0.5f);
        }
        if (Controls* controls = Controls::Instance()) {
            controls->Block();
        }
    }
    m_engine->Update();
    UpdateCheatMode();
    UpdateDebugKeys();
    ProcessDebugCommands();
    if (GameTools::SpriteManager* sprites = GameTools::SpriteManager::Instance()) {
        sprites->UpdateAnimations();
    }
    if (GameTools::GUIMousePicker* picker = GameTools::GUIMousePicker::Instance()) {
        picker->Update();
    }
    UpdateHandlers();
    m_engine->UpdateSystems();
    if (GameTools::SpriteManager* sprites = GameTools::SpriteManager::Instance()) {
        sprites->UpdateSprites();
    }
    m_engine->Render();
    m_engine->EndFrame();
    // 10. The window switched between full screen and windowed: the mode is applied again at the
    // start of the frame after the second frame that saw it.
    if (IsPending("v_window_change_mode")) {
        if (++m_videoModeCounter >= 2) {
            m_videoModeCounter = 0;
            config.SetCommandState("v_window_change_mode", CommandIdle);
            config.SetCommandState("g_update_video_mode", CommandPending);
        }
    }
}

void GameBase::ResetRenderDevice()
{
    if (RenderSystem* render = RenderSystem::Instance()) {
        render->RestoreDevice(kRestoreReset);
    }
}

void GameBase::UpdateHandlers()
{
    if (m_sounds != nullptr) {
        m_sounds->Update();
    }
    for (GameHandlerBase* handler : m_handlers) {
        if (handler != nullptr) {
            handler->Update();
        }
    }
    if (m_statisticsLabel == nullptr) {
        return;
    }
    // The setting's text is read again on every frame, so a console change shows on the next
    // frame.
    if (StringToBool(Variables().GetValueText("d_show_statistics"))) {
        m_statisticsLabel->SetVisible(true);
        UpdateStatisticsText();
    } else {
        m_statisticsLabel->SetVisible(false);
    }
}

void GameBase::UpdateStatisticsText()
{
    const TimerManager* timers = TimerManager::Instance();
    const ModelManager* models = ModelManager::Instance();
    const std::wstring text = L"FPS: " + std::to_wstring(timers != nullptr ? timers->GetFPS() : 0) +
                              L"\nModel count: " + std::to_wstring(models != nullptr ? models->GetRenderedModelCount() : 0) +
                              L"\nTriangle count: " +
                              std::to_wstring(models != nullptr ? models->GetRenderedTriangleCount() : 0) + L"\n";
    Vector2 position = m_statisticsLabel->GetPosition();
    // The label follows the GUI view's left edge and keeps its own height.
    position.x = GUIManager::Instance()->GetViewLeft();
    m_statisticsLabel->SetPosition(position);
    m_statisticsLabel->SetText(text);
}

void GameBase::ProcessDebugCommands()
{
    Config& config = Variables();
    if (IsPending("d_get_used_video_memory_size")) {
        // Each command is set back to idle before its work, so one request prints once.
        config.SetCommandState("d_get_used_video_memory_size", CommandIdle);
        const double used = m_textures != nullptr ? static_cast<double>(m_textures->GetMemoryUsed()) : 0.0;
        char number[64];
        // Bytes are shown in MiB with two decimals: 3145728 bytes prints "3.00".
        std::snprintf(number, sizeof number, "%.2f", used / static_cast<double>(kMiB));
        LogText(L"Video Memory Used: " + StringToWide(number) + L" Mb");
    }
    if (IsPending("d_get_manages_occupation")) {
        config.SetCommandState("d_get_manages_occupation", CommandIdle);
        const ShaderManager* shaders = ShaderManager::Instance();
        const ModelManager* models = ModelManager::Instance();
        const SoundManager* sounds = SoundManager::Instance();
        std::vector<Model*> all;
        if (models != nullptr) {
            models->GetAllModels(all);
        }
        LogText(L"Shader count: " + std::to_wstring(shaders != nullptr ? shaders->GetShaderCount() : 0));
        LogText(L"Textures count: " + std::to_wstring(m_textures != nullptr ? m_textures->GetTextureCount() : 0));
        LogText(L"Models count: " + std::to_wstring(all.size()));
        LogText(L"Sounds count: " + std::to_wstring(sounds != nullptr ? sounds->GetSoundCount() : 0));
    }
    if (IsPending("d_get_loaded_textures")) {
        config.SetCommandState("d_get_loaded_textures", CommandIdle);
        std::vector<Texture2D*> textures;
        if (m_textures != nullptr) {
            m_textures->GetTextures(textures);
        }
        // Smallest first; the stable sort keeps textures of equal size in the manager's order.
        std::stable_sort(textures.begin(), textures.end(), [](const Texture2D* a, const Texture2D* b) {
            return a->GetMemorySize() < b->GetMemorySize();
        });
        for (size_t i = 0; i < textures.size(); ++i) {
            char index[32];
            // Indices are zero-padded to five digits: the fourth texture prints as "00003".
            std::snprintf(index, sizeof index, "%05u", static_cast<unsigned>(i));
            LogText(L"Texture " + StringToWide(index) + L": " + StringToWide(textures[i]->GetName()) +
                    L" (used memory: " + std::to_wstring(textures[i]->GetMemorySize()) + L")");
        }
    }
    // The cache size in MiB, in 64 bits: a budget that does not fit 32 bits leaves the budget as it is.
    if (m_texturesCache != nullptr && m_textures != nullptr && *m_texturesCache >= 1) {
        const u64 bytes = static_cast<u64>(*m_texturesCache) * kMiB;
        // 4095 MiB gives 4293918720 bytes and is applied; 4096 MiB gives 4294967296, which is over
        // 0xFFFFFFFF, so the budget stays as it is. The budget is set only when the value differs.
        if (bytes <= 0xFFFFFFFFull && bytes != m_textures->GetMemoryBudget()) {
            m_textures->SetMemoryBudget(static_cast<u32>(bytes));
        }
    }
}

char GameBase::TypedPhraseKey() const
{
    const Controls* controls = Controls::Instance();
    if (controls == nullptr) {
        return 0;
    }
    // At most one key is reported per frame. Letters not in the phrase are never reported, so
    // pressing them does not break an attempt.
    const std::string phrase = CheatPhrase;
    // A fixed order: the phrase's letters alphabetically, then the space bar.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (phrase.find(letter) != std::string::npos &&
            controls->IsKeyPressed(std::string(1, static_cast<char>(letter - 'a' + 'A')))) {
            return letter;
        }
    }
    return controls->IsKeyPressed("SPACE") ? ' ' : 0;
}

void GameBase::UpdateCheatMode()
{
    Console* console = Console::Instance();
    if (console == nullptr) {
        return;
    }
    // "g_disable_cheats": the phrase no longer counts; the rule below turns cheat mode off unless the
    // current profile bears the access code.
    if (IsPending("g_disable_cheats")) {
        Variables().SetCommandState("g_disable_cheats", CommandIdle);
        m_phraseTyped = 0;
    }
    const ProfileBase* profile = m_profileManager != nullptr ? m_profileManager->GetCurrentProfile() : nullptr;
    const bool profileHasCode = profile != nullptr && profile->GetName() == StringToWide(CheatAccessCode);
    if (console->IsEnabled()) {
        // An enabled console stays enabled only while there is a current profile and either that
        // profile bears the access code or the phrase has been typed.
        if (profile == nullptr || (!profileHasCode && m_phraseTyped == 0)) {
            console->SetEnabled(false);
        }
    } else if (profileHasCode) {
        console->SetEnabled(true);
    }
    // Once the console is enabled, no typing is tracked.
    if (console->IsEnabled()) {
        return;
    }
    const std::string phrase = CheatPhrase;
    const char typed = TypedPhraseKey();
    if (typed != 0) {
        m_typedLetters += typed;
    }
    if (m_typedLetters == phrase) {
        m_typedLetters.clear();
        console->SetEnabled(true);
        console->Open();
        m_phraseTyped = 1;
        PrintCheatBanner();
        return;
    }
    // The letters typed so far must begin with the phrase's first character and appear somewhere
    // in the phrase. With a phrase such as "abc", typing "a", "b", "a" gives "aba", which is off
    // track, so the attempt restarts as "a".
    const bool onTrack =
        m_typedLetters.empty() || (m_typedLetters[0] == phrase[0] && phrase.find(m_typedLetters) != std::string::npos);
    if (!onTrack) {
        m_typedLetters = typed == phrase[0] ? std::string(1, phrase[0]) : std::string();
    }
}

void GameBase::PrintCheatBanner()
{
    // The rule lines are 39 dashes long.
    const std::wstring dashes(39, L'-');
    LogSuccessLine(L"");
    LogSuccessLine(dashes);
    LogSuccessLine(L"- CHEAT MODE ON");
    LogSuccessLine(dashes);
    LogSuccessLine(L"- Key \"~\" - toggle console");
    LogSuccessLine(L"- Console command \"g_disable_cheats\" - cheat mode off");
}

void GameBase::UpdateDebugKeys()
{
    const Console* console = Console::Instance();
    TimerManager* timers = TimerManager::Instance();
    const Controls* controls = Controls::Instance();
    // The debug keys work only while the console is enabled, that is, in cheat mode.
    if (console == nullptr || !console->IsEnabled() || timers == nullptr || controls == nullptr) {
        return;
    }
    // A single-frame step: the speed of 1 set by the up arrow lasts one frame, and is then set
    // back to 0 here on the next call.
    if (m_frameStep != 0) {
        m_frameStep = 0;
        timers->SetSpeed(0.0f);
    }
    // Both left Shift and left Alt must be held for the speed keys.
    if (!controls->IsKeyDown("LSHIFT") || !controls->IsKeyDown("LALT")) {
        return;
    }
    if (controls->IsKeyPressed("LEFTARROW")) {
        timers->SetSpeed(0.1f);
    } else if (controls->IsKeyPressed("RIGHTARROW")) {
        timers->SetSpeed(5.0f);
    } else if (controls->IsKeyPressed("X")) {
        timers->SetSpeed(50.0f);
    } else if (controls->IsKeyPressed("UPARROW")) {
        // A speed below 0.0001 counts as stopped, so the up arrow steps one frame; otherwise the
        // up arrow stops time.
        if (timers->GetSpeed() < 0.0001f) {
            m_frameStep = 1;
            timers->SetSpeed(1.0f);
        } else {
            timers->SetSpeed(0.0f);
        }
    } else if (controls->IsKeyPressed("DOWNARROW")) {
        timers->SetSpeed(1.0f);
    }
}

} // namespace GameFramework

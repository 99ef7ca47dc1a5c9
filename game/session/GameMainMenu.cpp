/*
 * Runs the main-menu scene against the global variable store. Load builds only what is missing: a
 * private resource keeper filled from the two resource files, the scene, and the video window with
 * its video manager. It also marks the frame so that the next Update starts the scene before its
 * first frame and then clears the mark. Each Update runs the scene, serves the current profile's
 * difficulty request, publishes that profile's statistics, drives the full-screen video from its
 * state variable and writes the pointer position. Unload stops the scene and frees everything Load
 * made.
 */
#include "game/session/GameMainMenu.h"

#include <cmath>

#include "engine/core/ValueText.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "engine/platform/Sound.h"
#include "framework/ProfileManagerBase.h"
#include "game/session/GameVariables.h"
#include "game/session/VideoManager.h"
#include "gametools/DataKeeper.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"
#include "quest/HintSystem.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestGraph.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace TheGame {

namespace {

// A plain substring test, so a state such as "start_loop_fade" matches all three words checked
// below.
bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// "on" and "off" set or clear the flag; any other value keeps it.
void ReadSwitch(const std::string& value, i32& flag)
{
    // Only these exact spellings count: "On" or "1" leave the flag as it was.
    if (value == "on") {
        flag = 1;
    } else if (value == "off") {
        flag = 0;
    }
}

// Whole seconds: an empty value keeps both fields.
void ReadSeconds(const std::string& value, f32& seconds, i32& enabled)
{
    if (value.empty()) {
        return;
    }
    // Base 10. "45" gives 45 seconds and enables the feature; "0" gives 0 and disables it; "-5"
    // gives -5 seconds with the feature disabled.
    const i32 n = StringToInt(value, 10);
    seconds = static_cast<f32>(n);
    enabled = n > 0 ? 1 : 0;
}

// A part's play time in whole seconds; a time read from a file that is no such number (NaN,
// negative, 2^32 and above) counts as 0.
u32 WholeSeconds(f32 time)
{
    // The negated comparison also rejects NaN, because every comparison with NaN is false.
    // 4294967296 is 2^32, the first value a u32 cannot hold, so the cast below is defined for
    // every value let through; 7325.9 becomes 7325.
    if (!(time >= 0.0f) || time >= 4294967296.0f) {
        return 0;
    }
    return static_cast<u32>(time);
}

} // namespace

GameMainMenu::GameMainMenu(GameTools::GameSoundManager* sounds, GUITools::GUITextTool* texts,
                           GameFramework::ProfileManagerBase* profiles, SceneTools::SceneVariableManager* store,
                           GUIWindow* parent)
    : m_sounds(sounds), m_texts(texts), m_store(store), m_parent(parent), m_profiles(profiles)
{
    Load();
    const FileManager* files = FileManager::Instance();
    // Only the file's presence matters, and a missing file manager counts as no file, which
    // publishes "0".
    m_skipMenus = files != nullptr && files->Exists(SkipMenusFile);
    SetVariable(GameVars::kEngineSkipMenus, m_skipMenus ? "1" : "0");
    // Set only when no sound manager exists; otherwise the variable is left as the store has it.
    if (SoundManager::Instance() == nullptr) {
        SetVariable(GameVars::kEngineNoSoundCard, "1");
    }
}

GameMainMenu::~GameMainMenu()
{
    Unload();
}

void GameMainMenu::SetVariable(const std::string& name, const std::string& value)
{
    m_store->SetVariable(name, value);
}

void GameMainMenu::BindVariable(const std::string& name, std::string*& out)
{
    out = m_store->GetOrCreateVariable(name);
}

void GameMainMenu::GetVariable(const std::string& name, std::string& out) const
{
    out = m_store->GetVariable(name);
}

std::string GameMainMenu::GetVariable(const std::string& name) const
{
    return m_store->GetVariable(name);
}

bool GameMainMenu::HasLayer(const std::string& path) const
{
    return m_scene != nullptr && m_scene->FindLayer(path) != nullptr;
}

void GameMainMenu::Load()
{
    // Each part is built only when missing, so Load on a loaded menu reuses everything and only
    // raises the reload flag and the start mark again. LoadAll runs after both files are listed,
    // so it loads both lists.
    if (m_resources == nullptr) {
        m_resources = std::make_unique<GameTools::DataKeeper>();
        m_resources->LoadResourcesFile(ResourcesFile, true);
        m_resources->LoadResourcesFile(CommonResourcesFile, false);
        m_resources->LoadAll();
    }
    if (m_scene == nullptr) {
        m_scene = std::make_unique<SceneTools::ScenePlayer>(SceneFile, m_resources.get(), m_parent, m_texts, m_sounds,
                                                            m_store, nullptr, nullptr, false, false);
    }
    // Raised for one frame: Update writes "0" at its end, after the scene has had that frame to
    // see "1".
    SetVariable(GameVars::kEngineReloadMainMenu, "1");
    if (m_video == nullptr) {
        // The window is made only when a GUI manager exists; without one the video manager is
        // given a null window.
        if (m_videoWindow == nullptr) {
            if (GUIManager* gui = GUIManager::Instance()) {
                m_videoWindow = gui->CreateChildWindow(m_parent);
                m_videoWindow->SetLayer(VideoWindowLayer);
            }
        }
        m_video = std::make_unique<VideoManager>(m_sounds, m_videoWindow, m_texts);
    }
    // Makes the next Update call Start before the scene's first frame.
    m_loadedThisFrame = true;
}

void GameMainMenu::Unload()
{
    // The scene is stopped and freed before the keeper whose resources it draws on, and the video
    // manager is freed before the window it plays into is destroyed.
    if (m_scene != nullptr) {
        m_scene->Stop();
        m_scene.reset();
    }
    m_resources.reset();
    m_video.reset();
    if (m_videoWindow != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyWindow(m_videoWindow);
        }
        m_videoWindow = nullptr;
    }
}

void GameMainMenu::Update()
{
    if (m_scene != nullptr) {
        if (m_loadedThisFrame) {
            m_scene->Start();
        }
        m_scene->Update();
        // A current profile that is not a ProfileHOG gets neither difficulty nor statistics work.
        auto* profile = m_profiles != nullptr ? dynamic_cast<QuestEngine::ProfileHOG*>(m_profiles->GetCurrentProfile())
                                              : nullptr;
        if (profile != nullptr) {
            ServeDifficultyRequest(*profile, *m_store);
            UpdateStatistics(*profile);
        }
    }
    if (m_video != nullptr) {
        UpdateVideoRequests();
    }
    SetVariable(GameVars::kEngineReloadMainMenu, "0");
    if (const GUIManager* gui = GUIManager::Instance()) {
        // Pointer 0, truncated toward zero: 312.7 is published as "312".
        const Vector2 cursor = gui->GetCursorPosition(0);
        SetVariable(GameVars::kCursorX, IntToString(static_cast<i32>(cursor.x)));
        SetVariable(GameVars::kCursorY, IntToString(static_cast<i32>(cursor.y)));
    }
    m_loadedThisFrame = false;
}

void GameMainMenu::SetInputEnabled(bool enabled)
{
    if (m_parent != nullptr) {
        m_parent->SetEnabled(enabled);
    }
}

bool GameMainMenu::IsInExtrasWindow() const
{
    // True only while the scene is loaded and the data keeps the extras variable non-empty.
    return m_scene != nullptr && !m_store->GetVariable(GameVars::kIsInExtrasWindow).empty();
}

void GameMainMenu::ServeDifficultyRequest(QuestEngine::ProfileHOG& profile, SceneTools::SceneVariableManager& store)
{
    // Any non-empty value raises the request. It is cleared after serving, so each raise is served
    // once.
    if (store.GetVariable(GameVars::kDifficultyLevelSaveStatePls).empty()) {
        return;
    }
    DifficultySettings& settings = profile.GetDifficultySettings();
    settings.mode = StringToInt(store.GetVariable(GameVars::kDifficultyLevelMode), 10);
    ApplyDifficultySettings(settings, store);
    store.SetVariable(GameVars::kDifficultyLevelSaveStatePls, "");
}

void GameMainMenu::ApplyDifficultySettings(DifficultySettings& settings, const SceneTools::SceneVariableManager& store)
{
    // Resetting first means an empty variable, or a switch value other than "on" or "off", yields
    // the default rather than the profile's earlier value.
    settings.Reset();
    const std::string& mode = store.GetVariable(GameVars::kDifficultyLevelMode);
    if (!mode.empty()) {
        settings.mode = StringToInt(mode, 10);
    }
    ReadSwitch(store.GetVariable(GameVars::kDifficultyLevelHosPenatly), settings.hiddenObjectPenalty);
    ReadSwitch(store.GetVariable(GameVars::kDifficultyLevelSparklesHiddenObject), settings.hiddenObjectSparkles);
    ReadSeconds(store.GetVariable(GameVars::kDifficultyLevelHint), settings.hiddenObjectHintTime, settings.hintEnabled);
    ReadSeconds(store.GetVariable(GameVars::kDifficultyLevelSkip), settings.skipTime, settings.skipEnabled);
    ReadSeconds(store.GetVariable(GameVars::kDifficultyLevelSparklesScenes), settings.sceneSparkleChoice,
                settings.sceneSparklesEnabled);
}

void GameMainMenu::UpdateStatistics(QuestEngine::ProfileHOG& profile)
{
    struct Part {
        QuestEngine::GamePartState* state;
        const char* prefix;
    };
    // Both parts are published under their own prefix, for example "MAIN_GAMEPLAY_PROGRESS".
    for (const Part& part : {Part{&profile.GetMainPart(), "MAIN"}, Part{&profile.GetBonusPart(), "BONUS"}}) {
        i32 progress = 0;
        const QuestEngine::HintSystem* hints = part.state->GetHintSystem();
        // Without a hint system or quest graph, the progress is published as 0.
        if (QuestEngine::QuestGraph* quests = hints != nullptr ? hints->GetQuestGraphA() : nullptr) {
            quests->UpdateProgress(false);
            progress = quests->GetProgress();
        }
        const u32 seconds = WholeSeconds(part.state->GetPlayTime());
        const std::string prefix = part.prefix;
        SetVariable(prefix + "_GAMEPLAY_PROGRESS", UIntToString(static_cast<u32>(progress)));
        // 7325 seconds gives 2 hours and (7325 % 3600) / 60 = 125 / 60 = 2 minutes; leftover
        // seconds are not published.
        SetVariable(prefix + "_GAMEPLAY_TIME_HOURS", UIntToString(seconds / 3600));
        SetVariable(prefix + "_GAMEPLAY_TIME_MINUTES", UIntToString((seconds % 3600) / 60));
    }
}

void GameMainMenu::UpdateVideoRequests()
{
    // The data asks with a state containing "start", optionally with "loop" and "fade", or with
    // "stop". This method answers with "playing" and later "stopped".
    const std::string state = m_store->GetVariable(VideoManager::StateVariable);
    if (Contains(state, "start")) {
        VideoPlayOptions options;
        const std::string& size = m_store->GetVariable(GameVars::kFullScreenVideoSize);
        const std::string& position = m_store->GetVariable(GameVars::kFullScreenVideoPosition);
        // An empty size or position falls back to the video manager's default; any other value is
        // parsed as a float.
        options.height = size.empty() ? VideoManager::DefaultHeight : StringToFloat(size);
        options.top = position.empty() ? VideoManager::DefaultTop : StringToFloat(position);
        options.looping = Contains(state, "loop");
        options.fade = Contains(state, "fade");
        m_video->Play(m_store->GetVariable(GameVars::kFullScreenVideoFileName),
                      m_store->GetVariable(GameVars::kFullScreenVideoSoundName), options);
        // Rewritten at once, so a start request plays the video only once.
        SetVariable(VideoManager::StateVariable, "playing");
    } else if (state == "stop") {
        m_video->Hide(false);
        SetVariable(VideoManager::StateVariable, "stopped");
    }
    if (m_scene != nullptr) {
        const GUIWindow* window = m_video->GetWindow();
        // The menu scene is hidden only while the video window is fully opaque, at alpha 0.9999 or
        // more, so it stays drawn beneath a fade.
        m_scene->SetVisible(window == nullptr || window->GetAlpha() < 0.9999f);
    }
    m_video->Update(false);
    // The state was read at the top of this call, so the end of playback is noticed from the frame
    // after the start at the earliest.
    if (Contains(state, "playing") && !m_video->IsPlaying()) {
        SetVariable(VideoManager::StateVariable, "stopped");
    }
}

} // namespace TheGame

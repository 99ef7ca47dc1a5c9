/*
 * Runs one scene: it loads the scene description in stages and builds layers, animations, scripts,
 * timers, sounds and effects from it, then advances them each frame. Load, or repeated
 * ContinueLoading calls, moves m_loadStage from 0 to LoadDone, and the pause, snapshot and update
 * calls raise a scene fatal error before that. Update adds frame time only while Running.
 * UpdateRunning then runs timers and scripts unless the player is driven, fires "_init" on the
 * first frame, updates layers and effects, and opens, closes and updates embedded scenes as their
 * host layers ask. Snapshots gather the layer, timer and sound states, plus the variable state
 * when the store is owned.
 */
#include "scene/ScenePlayer.h"

#include <algorithm>
#include <set>

#include "engine/core/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/core/ValueText.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "scene/HoveredLayerRegistry.h"
#include "scene/SceneAnimation.h"
#include "scene/SceneEffectsFactoryBase.h"
#include "scene/SceneEffectsManager.h"
#include "scene/SceneEvent.h"
#include "scene/SceneLayer.h"
#include "scene/SceneLayerContainer.h"
#include "scene/SceneLoader.h"
#include "scene/ScenePlayerCreatorBase.h"
#include "scene/SceneLayerState.h"
#include "scene/SceneScriptManager.h"
#include "scene/SceneState.h"
#include "scene/SceneSoundManager.h"
#include "scene/SceneTimerManager.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// Created in the constructor if the event manager lacks it, and fired once on the first running
// frame.
const char* const InitEvent = "_init";

// Gives 0 when there is no timer manager, so scene time does not advance.
f32 FrameTime()
{
    const TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetFrameTime() : 0.0f;
}

// A console variable that is not registered reads as false.
bool ConsoleFlag(const char* name)
{
    const Config* config = Config::Instance();
    // Only the exact text "1" counts as set.
    return config != nullptr && config->GetValueText(name) == "1";
}

// Scene files named by different spellings of one path compare equal.
std::string FileKey(const std::string& path)
{
    // "Scenes/Menu.xml" and "scenes\menu.xml" give the same key.
    std::string key = ToLowerCopy(path);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

} // namespace

ScenePlayer::ScenePlayer(const std::string& sceneFile, GameTools::DataKeeper* dataKeeper, GUIWindow* parentWindow,
                         void* layerContext, GameTools::GameSoundManager* soundOutput, SceneVariableManager* variables,
                         SceneEventManager* events, SceneEffectsFactoryBase* effectsFactory, bool incremental,
                         bool driven)
    : IScriptOwner("SceneTools::ScenePlayer"),
      m_soundOutput(soundOutput),
      m_dataKeeper(dataKeeper),
      m_layerContext(layerContext),
      m_file(sceneFile),
      m_effectsFactory(effectsFactory),
      m_events(events),
      m_variables(variables),
      m_driven(driven)
{
    // Shared managers passed as null are created here and marked as owned, so Release deletes only
    // those. A throw releases what was built before it is rethrown, because the destructor does
    // not run after a failed constructor.
    try {
        m_rootWindow = GUIManager::Instance()->CreateChildWindow(parentWindow);
        if (m_variables == nullptr) {
            m_variables = new SceneVariableManager();
            m_ownsVariables = true;
        }
        if (m_events == nullptr) {
            m_events = new SceneEventManager();
            m_ownsEvents = true;
        }
        if (m_effectsFactory == nullptr) {
            m_effectsFactory = new SceneEffectsFactoryBase(m_dataKeeper, m_variables);
            m_ownsEffectsFactory = true;
        }
        m_scripts = std::make_unique<SceneScriptManager>(this);
        m_timers = std::make_unique<SceneTimerManager>();
        m_sounds = std::make_unique<SceneSoundManager>(m_soundOutput);
        m_effects = std::make_unique<SceneEffectsManager>();
        // A shared event manager may already hold "_init"; it is then reused instead of created
        // twice.
        if (m_events->FindEvent(InitEvent) == nullptr) {
            m_events->CreateEvent(InitEvent);
        }
        // When loading is incremental, the caller finishes it through ContinueLoading.
        if (!incremental) {
            Load();
        }
    } catch (...) {
        Release();
        throw;
    }
}

ScenePlayer::~ScenePlayer()
{
    Release();
}

void ScenePlayer::Release()
{
    // The registry forgets this player before any part of it is released.
    HoveredLayerRegistry::Instance().Forget(this);
    // Embedded scenes first: they use this player's variables, events, factory and the host
    // layers' windows.
    for (EmbeddedSceneRecord& record : m_embeddedScenes) {
        if (record.player != nullptr) {
            try {
                CloseEmbeddedScene(record);
            } catch (...) {
                // A creator's notification failed; the player is gone all the same.
            }
        }
    }
    // Effects before the scripts and the variables (a blur effect's release writes "_blur_active").
    m_effects.reset();
    // Scripts go before the layers and stores they may reach.
    m_scripts.reset();
    // The layers' animations and the events' subscriptions point into the descriptions: layers first.
    m_layers.reset();
    m_animations.reset();
    m_timers.reset();
    m_sounds.reset();
    m_root.reset();
    if (m_rootWindow != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyWindow(m_rootWindow);
        }
        m_rootWindow = nullptr;
    }
    // The ownership flags are cleared along with the deletes, so running Release again deletes
    // nothing twice.
    if (m_ownsVariables) {
        delete m_variables;
        m_ownsVariables = false;
    }
    m_variables = nullptr;
    if (m_ownsEvents) {
        delete m_events;
        m_ownsEvents = false;
    }
    m_events = nullptr;
    if (m_ownsEffectsFactory) {
        delete m_effectsFactory;
        m_ownsEffectsFactory = false;
    }
    m_effectsFactory = nullptr;
    // Stores replaced by SetVariableManager: the factory and everything above were made with them.
    m_retiredVariables.clear();
}

// ---------------------------------------------------------------------------------------------
// Loading

void ScenePlayer::Load()
{
    // Each call advances one stage, and stage 2 can repeat until CreateLayers reports that it is
    // done.
    while (!LoadStep(false)) {
    }
}

bool ScenePlayer::LoadStep(bool incremental)
{
    // Every fatal error of the load names the scene file, also those raised by the layers below.
    const std::wstring file = StringToWide(m_file);
    const FatalContext context(L"Scene '" + file + L"': Error loading: ", L"'" + file + L"'");
    try {
        // Stage order: 0 parses, 1 makes the layer container, 2 creates layers, 3 builds
        // animations, checks maps and subscribes, and 4 creates effects and settles the name.
        switch (m_loadStage) {
        case 0: {
            SceneLoader loader;
            m_root.reset(loader.Load(m_file));
            // Only the host path and file are recorded here; the players are opened later, when
            // the host layer asks.
            for (const EmbeddedSceneEntry& entry : loader.GetEmbeddedScenes()) {
                EmbeddedSceneRecord record;
                record.hostPath = entry.hostPath;
                record.sceneFile = entry.sceneFile;
                m_embeddedScenes.push_back(record);
            }
            if (m_root != nullptr) {
                m_name = m_root->GetName();
            }
            m_loadStage = 1;
            break;
        }
        case 1:
            m_layers = std::make_unique<SceneLayerContainer>(m_root.get(), m_dataKeeper, m_variables, m_layerContext,
                                                             m_rootWindow);
            m_layers->SetSceneFile(m_file);
            m_loadStage = 2;
            break;
        case 2:
            // An incremental CreateLayers can return false, which keeps the stage at 2 for the
            // next call.
            if (m_layers->CreateLayers(incremental)) {
                m_loadStage = 3;
            }
            break;
        case 3:
            // Maps are checked before layers subscribe to them, so a duplicate map name stops the
            // load first.
            m_animations = std::make_unique<SceneAnimationContainer>(m_root.get());
            CheckMaps();
            m_layers->SubscribeLayersToMaps(m_root.get(), *m_events, *m_animations);
            m_loadStage = 4;
            break;
        case 4:
            for (i32 i = 0; i < m_layers->GetLayerCount(); ++i) {
                m_effects->CreateLayerEffect(*m_effectsFactory, *m_layers->GetLayer(i));
            }
            m_loadStage = LoadDone;
            if (m_name.empty()) {
                // The fallback name is the part after the last backslash: "data\scenes\menu.xml"
                // gives "menu.xml". Forward slashes are not split.
                const size_t slash = m_file.rfind('\\');
                m_name = slash == std::string::npos ? m_file : m_file.substr(slash + 1);
            }
            RequireStorableName(m_name, "Scene name"); // the snapshot keeps it
            break;
        default:
            break;
        }
    } catch (const FatalError&) {
        throw;
    } catch (const Error& error) {
        SceneFatal(L"Scene '" + file + L"': Error loading: " + error.GetMessage());
    }
    return m_loadStage == LoadDone;
}

void ScenePlayer::CheckMaps()
{
    GameTools::XMLNode<char>* maps = m_root != nullptr ? m_root->GetChildByName("maps") : nullptr;
    if (maps == nullptr) {
        SceneFatal(StringToWide("Scene '" + m_file + "': Does not contain 'maps' node!"));
    }
    std::set<std::string> names;
    // Unnamed children are skipped, and a name seen twice is fatal.
    for (int i = 0; i < maps->GetChildCount(); ++i) {
        const std::string& name = maps->GetChild(i)->GetName();
        if (name.empty()) {
            continue;
        }
        if (!names.insert(name).second) {
            SceneFatal(StringToWide("Scene '" + m_file + "': Map '" + name + "' is duplicated!"));
        }
    }
}

bool ScenePlayer::ContinueLoading()
{
    // Once loading is done it returns true without loading anything more.
    return m_loadStage == LoadDone || LoadStep(true);
}

void ScenePlayer::CheckLoaded(const char* operation) const
{
    if (m_loadStage != LoadDone) {
        SceneFatal(StringToWide("Scene '" + m_name + "': Trying to call " + operation +
                                "() but the scene is not completely loaded yet!"));
    }
}

// ---------------------------------------------------------------------------------------------
// Run states

void ScenePlayer::Start()
{
    m_startupDone = false;
    // Only a stopped scene resets its time and first frame; starting a paused or running scene
    // keeps them.
    if (m_runState == Stopped) {
        m_sceneTime = 0.0f;
        m_firstFrame = true;
        m_runState = Running;
    }
    // Without a scripts node the loaded flag stays false, so each Start looks again; any failure
    // becomes a fatal error naming the file.
    if (!m_scriptsLoaded) {
        try {
            LoadScripts(nullptr, "");
        } catch (...) {
            SceneFatal(StringToWide("ScenePlayer::Start() - Can't load script for scene: " + m_file));
        }
    }
    m_startupDone = false;
}

void ScenePlayer::SetPaused(bool paused)
{
    // A request that changes nothing is ignored, so pausing a stopped scene does nothing and skips
    // CheckLoaded.
    if (m_runState != (paused ? Running : Paused)) {
        return;
    }
    CheckLoaded("SetPaused");
    m_runState = paused ? Paused : Running;
    m_layers->SetPaused(paused);
}

void ScenePlayer::SetVisible(bool visible)
{
    // These calls act on the root window, which was also given to the layer container.
    m_rootWindow->SetVisible(visible);
}

bool ScenePlayer::IsVisible() const
{
    return m_rootWindow->IsVisible();
}

void ScenePlayer::SetEnabled(bool enabled)
{
    m_rootWindow->SetEnabled(enabled);
}

void ScenePlayer::SetPosition(const Vector2& position)
{
    m_rootWindow->SetPosition(position);
}

Vector2 ScenePlayer::GetPosition() const
{
    return m_rootWindow->GetPosition();
}

void ScenePlayer::SetParentWindow(GUIWindow* parent)
{
    m_rootWindow->SetParent(parent);
}

GUIWindow* ScenePlayer::GetParentWindow() const
{
    return m_rootWindow->GetParent();
}

// ---------------------------------------------------------------------------------------------
// Snapshots

SceneState* ScenePlayer::CreateState() const
{
    CheckLoaded("CreateState");
    std::unique_ptr<SceneLayerContainerState> layers = m_layers->CreateState();
    std::unique_ptr<SceneTimerManagerState> timers(m_timers->CreateState());
    // Variables are captured only when this player owns the store; a shared store is left to its
    // owner.
    std::unique_ptr<SceneVariableManagerState> variables(m_ownsVariables ? m_variables->CreateState() : nullptr);
    std::unique_ptr<SceneSoundManagerState> sounds(m_sounds->CreateState());
    return new SceneState(m_name, std::move(layers), std::move(timers), std::move(variables), std::move(sounds));
}

void ScenePlayer::SaveState(SceneState& state) const
{
    CheckLoaded("SaveState");
    // Only the parts that the state has slots for are written.
    if (state.GetLayers() != nullptr) {
        m_layers->SaveState(*state.GetLayers());
    }
    if (state.GetTimers() != nullptr) {
        m_timers->SaveState(*state.GetTimers());
    }
    if (state.GetSounds() != nullptr) {
        m_sounds->SaveState(*state.GetSounds());
    }
    if (m_ownsVariables && state.GetVariables() != nullptr) {
        m_variables->SaveState(*state.GetVariables());
    }
    state.SetSceneTime(m_sceneTime);
    state.SetRunState(m_runState);
}

void ScenePlayer::LoadState(const SceneState& state)
{
    CheckLoaded("LoadState");
    if (state.GetLayers() != nullptr) {
        m_layers->LoadState(*state.GetLayers());
    }
    if (state.GetTimers() != nullptr) {
        m_timers->LoadState(*state.GetTimers());
    }
    if (state.GetSounds() != nullptr) {
        m_sounds->LoadState(*state.GetSounds());
    }
    if (m_ownsVariables && state.GetVariables() != nullptr) {
        m_variables->LoadState(*state.GetVariables());
    }
    m_sceneTime = state.GetSceneTime();
    const i32 runState = state.GetRunState();
    // An unknown run state is restored as Stopped.
    m_runState = runState == Paused || runState == Running ? runState : Stopped;
    // Cleared so the "init" script and "_init" do not run again after a restore.
    m_firstFrame = false;
}

// ---------------------------------------------------------------------------------------------
// The frame

void ScenePlayer::Update()
{
    CheckLoaded();
    // Sounds are updated in every frame, also when the scene is paused or stopped.
    m_sounds->Update();
    if (m_runState == Running) {
        m_sceneTime += FrameTime();
        UpdateRunning();
    }
    if (ConsoleFlag("d_print_frame_scripts_memory")) {
        const f32 megabytes = static_cast<f32>(static_cast<double>(m_scripts->GetMemoryUsage()) / 1048576.0);
        MessageManager::Instance()->Log(StringToWide("Scene '" + m_name + "' Scripts Memory Used: " +
                                                     FloatToString(megabytes, 2) + " Mb"));
    }
}

void ScenePlayer::UpdateRunning()
{
    CheckLoaded();
    // A driven player skips these steps; its host reaches them through UpdateTimers, UpdateScripts
    // and RemoveFinishedTimers, which recurse into embedded players.
    if (!m_driven) {
        UpdateTimers();
        UpdateScripts();
    }
    // This runs after UpdateScripts, which calls "init" while the flag is still set; clearing it
    // here means both run exactly once.
    if (m_firstFrame) {
        m_firstFrame = false;
        FireEvent(InitEvent);
    }
    m_layers->Update();
    m_layers->RegisterHoveredLayers(this);
    HoveredLayerRegistry::Instance().NoteRunning(this);
    // Effects run only in running frames, so they are never told they are paused here.
    m_effects->UpdateAll(m_runState != Running);
    if (!m_driven) {
        RemoveFinishedTimers();
    }
    // Embedded scenes come after the layers, so this frame's host layer state words are the ones
    // used.
    UpdateEmbeddedScenes();
}

void ScenePlayer::UpdateTimers()
{
    // Own timers advance only while running, but the recursion always runs, and each embedded
    // player checks its own state.
    if (m_runState == Running) {
        m_timers->UpdateAll();
    }
    for (EmbeddedSceneRecord& record : m_embeddedScenes) {
        if (record.player != nullptr) {
            record.player->UpdateTimers();
        }
    }
}

void ScenePlayer::UpdateScripts()
{
    CheckLoaded();
    // "init" runs only on the first frame, and "startup" once after each Start or ReloadScripts,
    // both before "update".
    if (m_firstFrame) {
        m_scripts->CallFunction("init", false);
    }
    if (!m_startupDone) {
        m_scripts->CallFunction("startup", false);
        m_startupDone = true;
    }
    m_scripts->CallFunction("update", false);
    for (EmbeddedSceneRecord& record : m_embeddedScenes) {
        if (record.player != nullptr) {
            record.player->UpdateScripts();
        }
    }
}

void ScenePlayer::RemoveFinishedTimers()
{
    m_timers->RemoveFinished();
    for (EmbeddedSceneRecord& record : m_embeddedScenes) {
        if (record.player != nullptr) {
            record.player->RemoveFinishedTimers();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded scenes

void ScenePlayer::UpdateEmbeddedScenes()
{
    for (size_t i = 0; i < m_embeddedScenes.size(); ++i) {
        EmbeddedSceneRecord& record = m_embeddedScenes[i];
        // The host layer is looked up by path only when needed; a layer not found yet is skipped
        // and tried again next frame.
        if (record.hostLayer == nullptr) {
            record.hostLayer = FindLayer(record.hostPath);
            if (record.hostLayer == nullptr) {
                continue;
            }
        }
        // Only "open" and "close" act, and only when they change something; any other word leaves
        // the player as it is.
        const std::string& word = record.hostLayer->GetEmbeddedSceneState();
        if (word == "open" && record.player == nullptr) {
            OpenEmbeddedScene(record);
        } else if (word == "close" && record.player != nullptr) {
            CloseEmbeddedScene(record);
        }
        if (record.player != nullptr) {
            record.player->Update();
        }
    }
}

bool ScenePlayer::IsOpenAmongHosts(const std::string& sceneFile) const
{
    const std::string key = FileKey(sceneFile);
    // Walks up the host chain starting with this player, so a scene that embeds its own file is
    // caught at once.
    for (const ScenePlayer* host = this; host != nullptr; host = host->m_host) {
        if (FileKey(host->m_file) == key) {
            return true;
        }
    }
    return false;
}

void ScenePlayer::OpenEmbeddedScene(EmbeddedSceneRecord& record)
{
    // A scene that embeds itself, directly or through another, would open players without end.
    if (IsOpenAmongHosts(record.sceneFile)) {
        // The error is logged once per record, while the refusal repeats quietly each frame the
        // host asks for "open".
        if (!record.refused) {
            record.refused = true;
            MessageManager::Instance()->LogError(StringToWide("Scene '" + m_name + "': layer '" + record.hostPath +
                                                              "' embeds '" + record.sceneFile +
                                                              "', which is already open among its hosts"));
        }
        return;
    }
    GUIWindow* window = record.hostLayer->GetWindow();
    ScenePlayer* player = nullptr;
    if (m_creator != nullptr) {
        player = m_creator->CreateScene(m_name + "/" + record.hostLayer->GetFullPath(), record.sceneFile, window,
                                        nullptr, m_effectsFactory, true);
        // The host link is set before OnSceneCreated, so the creator sees a player already tied to
        // its host.
        player->m_host = this;
        record.player = player;
        m_creator->OnSceneCreated(player);
        player->SetCreator(m_creator);
    } else {
        // A player built here shares the data keeper, layer context, sound output, variables and
        // effects factory. It gets null events, so it makes its own, loads fully and is driven.
        player = new ScenePlayer(record.sceneFile, m_dataKeeper, window, m_layerContext, m_soundOutput, m_variables,
                                 nullptr, m_effectsFactory, false, true);
        player->m_host = this;
        record.player = player;
    }
    player->Start();
}

void ScenePlayer::CloseEmbeddedScene(EmbeddedSceneRecord& record)
{
    ScenePlayer* player = record.player;
    // The record is cleared first, and the local Deleter deletes the player even when
    // OnSceneDestroyed throws.
    record.player = nullptr;
    struct Deleter {
        ScenePlayer* player;
        ~Deleter() { delete player; }
    } deleter{player};
    if (m_creator != nullptr) {
        m_creator->OnSceneDestroyed(player);
    }
}

const EmbeddedSceneRecord* ScenePlayer::GetEmbeddedScene(size_t index) const
{
    return index < m_embeddedScenes.size() ? &m_embeddedScenes[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scripts

void ScenePlayer::LoadScripts(GameTools::ScriptInitialiserBase* initialiser, const std::string&)
{
    GameTools::XMLNode<char>* scripts = m_root != nullptr ? m_root->GetChildByName("scripts") : nullptr;
    if (scripts == nullptr) {
        return;
    }
    // Script paths are resolved against the scene file, and an empty name stays empty.
    const auto resolve = [this](const std::string& file) {
        return m_file.empty() || file.empty() ? file : ResolveRelativePath(m_file, file);
    };
    for (int i = 0; i < scripts->GetChildCount(); ++i) {
        GameTools::XMLNode<char>& element = *scripts->GetChild(i);
        // Unnamed elements and elements without a file are skipped.
        if (element.GetName().empty()) {
            continue;
        }
        std::string file;
        element.GetAttribute("file_name", file);
        file = resolve(file);
        if (file.empty()) {
            continue;
        }
        std::vector<std::string> extra;
        for (int j = 0; j < element.GetChildCount(); ++j) {
            GameTools::XMLNode<char>& child = *element.GetChild(j);
            if (child.GetName().empty()) {
                continue;
            }
            std::string extraFile;
            child.GetAttribute("file_name", extraFile);
            // An extra child without a file name still adds an empty entry.
            extra.push_back(resolve(extraFile));
        }
        m_scripts->LoadScript(file, extra, initialiser);
    }
    m_scriptsLoaded = true;
}

bool ScenePlayer::HasScriptFunction(const std::string& name) const
{
    return m_scripts->HasFunction(name);
}

void ScenePlayer::CallScriptFunction(const std::string& name)
{
    m_scripts->CallFunction(name, false);
}

void ScenePlayer::QueueScriptFunction(const std::string& name)
{
    m_scripts->QueueFunction(name);
}

GameTools::LuaScript* ScenePlayer::GetScript(const std::string& key) const
{
    return m_scripts->GetScript(key);
}

void ScenePlayer::ReloadScripts()
{
    // "startup" runs again on the next UpdateScripts after the reload.
    m_startupDone = false;
    m_scripts->ReloadScripts();
}

} // namespace SceneTools

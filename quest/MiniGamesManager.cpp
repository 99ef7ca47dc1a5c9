/*
 * Runs at most one mini-game at a time for a level. AddMiniGame registers a name with its layers
 * and its config from the level's "mini_games" element. Each Update feeds the running game frames,
 * publishes an unskipped completion into scene variables and closes the game once its layer is
 * disabled. When no game is running, Update starts the first registered game whose layer window is
 * enabled. Opening restores saved state from the profile and closing stores it back.
 */
#include "quest/MiniGamesManager.h"

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIWindow.h"
#include "quest/LogicFrameState.h"
#include "quest/MiniGameBase.h"
#include "quest/ProfileHOG.h"
#include "quest/QuestVariables.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using LumoraEngine::StringToWide;

namespace {

// This is compared with the accumulated play time: 59.5 or exactly 60 counts as under a minute,
// 60.1 does not.
constexpr LumoraEngine::f32 kUnderMinute = 60.0f;

bool IsLayerEnabled(const SceneTools::SceneLayer* layer)
{
    // A layer counts as enabled only when it and its window both exist and the window is enabled.
    return layer != nullptr && layer->GetWindow() != nullptr && layer->GetWindow()->IsEnabled();
}

} // namespace

MiniGamesManager::MiniGamesManager(const GameTools::XMLNode<char>* level, MiniGamesFactoryBase* factory,
                                   MiniGameNotifierBase* listener, GameTools::DataKeeper* levelKeeper,
                                   GameTools::DataKeeper* sharedKeeper, SceneTools::SceneVariableManager* variables,
                                   SceneTools::ScenePlayersGroup* group, GameTools::GameSoundManager* sounds,
                                   GUITools::GUITextTool* texts, ProfileHOG* profile)
    : m_levelKeeper(levelKeeper), m_sharedKeeper(sharedKeeper),
      m_miniGames(level != nullptr ? level->GetChildByName("mini_games") : nullptr), m_listener(listener),
      m_profile(profile), m_factory(factory), m_texts(texts), m_sounds(sounds), m_variables(variables), m_group(group),
      m_hints(profile != nullptr ? profile->GetHintSystem() : nullptr)
{
    // The variable manager is dereferenced here, so it must not be null.
    m_skipped = m_variables->GetOrCreateVariable(QuestVars::kMiniGameSkipped);
    m_resetRequest = m_variables->GetOrCreateVariable(QuestVars::kResetMiniGame);
}

MiniGamesManager::~MiniGamesManager() = default;

void MiniGamesManager::AddMiniGame(const std::string& name, SceneTools::SceneLayer* layer,
                                   SceneTools::SceneLayer* clickAreaLayer, SceneTools::ScenePlayer* player)
{
    if (m_miniGames == nullptr) {
        LumoraEngine::LogFatalText(L"The level node does not contain mini games sub node in levels.xml!");
    }
    const GameTools::XMLNode<char>* config = m_miniGames->GetChildByName(name);
    if (config == nullptr) {
        LumoraEngine::LogFatalText(L"Can't find mini game '" + StringToWide(name) + L"' config in levels.xml!");
    }
    Registration registration;
    registration.name = name;
    config->GetAttribute("type", registration.type);
    registration.layer = layer;
    // Without a separate click-area layer, clicks are taken on the mini-game layer itself.
    registration.clickAreaLayer = clickAreaLayer != nullptr ? clickAreaLayer : layer;
    registration.player = player;
    registration.config = config;
    m_registrations.push_back(registration);
}

void MiniGamesManager::Update(const LogicFrameState& frame)
{
    if (m_running != nullptr) {
        // Any non-empty value is a request; it is cleared after the reset so it acts only once.
        if (!m_resetRequest->empty()) {
            ResetMiniGame();
            m_resetRequest->clear();
        }
        // The game is also told it is paused while the diary or the map is open, so the base play
        // timer stops then too.
        m_running->Update(frame.paused || frame.diaryOpen || frame.mapOpen);
        // Completion is published once per start, because m_completionPublished is cleared only in
        // StartMiniGame; a hard reset after a published completion does not publish again. A game
        // reporting itself skipped is not published.
        if (m_running->IsCompleted() && !m_running->WasSkipped() && !m_completionPublished) {
            const std::string& name = m_running->GetName();
            m_variables->SetVariable(QuestVars::kCompleteMiniGamePrefix + name, "1");
            m_variables->SetVariable(QuestVars::kAchievementEarnedNoSkipOnMg, "1");
            m_variables->SetVariable(QuestVars::kAchievementEarnedNoSkipOnMgId, name);
            m_completionPublished = true;
            if (m_running->GetPlayTime() <= kUnderMinute) {
                m_variables->SetVariable(QuestVars::kCompleteMiniGameUnderMinute, "1");
            }
        }
        // The scene drives closing: once the running game's layer is disabled, the game is stored
        // and destroyed in this same Update.
        if (!IsLayerEnabled(m_runningRegistration.layer)) {
            CloseMiniGame();
        }
    }
    // This loop also runs right after a close in the same Update. The first enabled registration
    // in order wins, and the just-closed game is passed over because its layer is disabled.
    for (size_t i = 0; i < m_registrations.size() && m_running == nullptr; ++i) {
        if (IsLayerEnabled(m_registrations[i].layer)) {
            // A copy: starting may not invalidate the name it looks up.
            const std::string name = m_registrations[i].name;
            StartMiniGame(name);
        }
    }
    // The skip flag set by RequestSkip stays visible to scripts only until the end of the next
    // Update.
    m_skipped->clear();
}

const MiniGamesManager::Registration* MiniGamesManager::FindConfig(const std::string& name) const
{
    // With duplicate names, the first registration is found.
    for (const Registration& registration : m_registrations) {
        if (registration.name == name) {
            return &registration;
        }
    }
    return nullptr;
}

MiniGameBase* MiniGamesManager::CreateMiniGame(const Registration& registration)
{
    MiniGameSetup setup;
    setup.levelKeeper = m_levelKeeper;
    setup.sharedKeeper = m_sharedKeeper;
    setup.texts = m_texts;
    setup.sounds = m_sounds;
    setup.sceneGroup = m_group;
    setup.scenePlayer = registration.player;
    setup.variables = m_variables;
    setup.hints = m_hints;
    setup.config = registration.config;
    setup.clickAreaWindow = registration.clickAreaLayer != nullptr ? registration.clickAreaLayer->GetWindow() : nullptr;
    setup.miniGameWindow = registration.layer != nullptr ? registration.layer->GetWindow() : nullptr;
    // The factory chooses the class by the config's "type" attribute; the caller owns the result.
    return m_factory->CreateMiniGame(registration.type, setup);
}

void MiniGamesManager::StartMiniGame(const std::string& name)
{
    const Registration* registration = FindConfig(name);
    if (registration == nullptr) {
        LumoraEngine::LogFatalText(L"Cannot start minigame '" + StringToWide(name) + L"'!");
    }
    LumoraEngine::LogText(L"Opening mini game '" + StringToWide(name) + L"'...");
    std::unique_ptr<MiniGameBase> miniGame(CreateMiniGame(*registration));
    if (miniGame == nullptr) {
        LumoraEngine::LogFatalText(L"Cannot start minigame '" + StringToWide(name) + L"'!");
    }
    if (m_profile != nullptr) {
        // State is restored before the game becomes current and before any listener hears of it.
        m_profile->RestoreMiniGameState(*miniGame);
    }
    // This is a copy because the vector element can move when more mini-games are added later.
    m_runningRegistration = *registration;
    m_running = std::move(miniGame);
    if (m_listener != nullptr) {
        m_listener->OnMiniGameOpened(m_running.get());
    }
    m_completionPublished = false;
}

void MiniGamesManager::CloseMiniGame()
{
    if (m_running == nullptr) {
        return;
    }
    if (m_listener != nullptr) {
        m_listener->OnMiniGameClosed(m_running.get());
    }
    if (m_profile != nullptr) {
        m_profile->StoreMiniGameState(*m_running);
    }
    m_running.reset();
    m_runningRegistration = Registration();
}

void MiniGamesManager::ResetMiniGame()
{
    if (m_running == nullptr) {
        return;
    }
    if (m_running->IsSoftReset()) {
        m_running->SoftReset();
        return;
    }
    // The old game, and with it its window, is destroyed before the new one is built. The rebuilt
    // game gets no saved state and no listener call.
    m_running.reset();
    m_running.reset(CreateMiniGame(m_runningRegistration));
    if (m_running == nullptr) {
        LumoraEngine::LogFatalText(L"Cannot start minigame '" + StringToWide(m_runningRegistration.name) + L"'!");
    }
}

void MiniGamesManager::RequestSkip()
{
    if (m_running == nullptr) {
        return;
    }
    // assign(): GCC 12 reports a false -Wrestrict overlap for a literal assigned here.
    m_skipped->assign(1, '1');
    // In the base class, Complete(true) marks the game skipped, so Update publishes no completion
    // variables for it.
    m_running->Complete(true);
}

} // namespace QuestEngine

/*
 * Implements the shared mini-game base. The constructor reads the name, the description text and
 * the soft-reset flag from the configuration element, and claims the close-permission variable.
 * Update adds up play time. Complete and Kill each fire their script hook once across the scene
 * group. The state methods copy the flags to and from a MiniGameStateBase as 0/1 bytes.
 */
#include "quest/MiniGameBase.h"

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUIWindow.h"
#include "guitools/GUITextTool.h"
#include "quest/HintSystem.h"
#include "quest/MiniGameState.h"
#include "quest/QuestVariables.h"
#include "quest/ScriptHooks.h"
#include "scene/ScenePlayer.h"
#include "scene/ScenePlayersGroup.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using namespace LumoraEngine;

MiniGameBase::MiniGameBase(const MiniGameSetup& setup)
    : m_levelKeeper(setup.levelKeeper), m_sharedKeeper(setup.sharedKeeper), m_texts(setup.texts),
      m_variables(setup.variables), m_scenePlayer(setup.scenePlayer), m_sceneGroup(setup.sceneGroup),
      m_hints(setup.hints), m_sounds(setup.sounds), m_config(setup.config), m_clickAreaWindow(setup.clickAreaWindow)
{
    // Without a mini-game layer window no window is made, and SetActive and the destructor then
    // leave windows alone.
    if (setup.miniGameWindow != nullptr) {
        m_window = GUIManager::Instance()->CreateWindowAt(Vector2(0.0f, 0.0f), setup.miniGameWindow->GetSize(),
                                                          setup.miniGameWindow);
    }
    // This placeholder is kept when there is no config, no "description" attribute or no text
    // tool.
    m_description = L"mini game description";
    if (m_config != nullptr) {
        m_name = m_config->GetName();
        std::string descriptionId;
        if (m_config->GetAttribute("description", descriptionId) && m_texts != nullptr) {
            m_description = m_texts->GetText(descriptionId);
        }
        m_config->GetAttribute("is_soft_reset", m_softReset);
    }
    // With no config the name stays empty, so the variable is the bare prefix.
    m_completedVariable = QuestVars::kMiniGameCompletedPrefix + m_name;
    if (m_variables != nullptr) {
        // Every construction sets the shared variable back to "yes", including the rebuild done by
        // a hard reset, so each new mini-game starts closeable.
        m_allowClose = m_variables->GetOrCreateVariable(QuestVars::kAllowToCloseMiniGame);
        *m_allowClose = "yes";
    }
}

MiniGameBase::~MiniGameBase()
{
    // The GUI manager can be absent at shutdown; the window is then left undestroyed here.
    if (m_window != nullptr && GUIManager::Instance() != nullptr) {
        GUIManager::Instance()->DestroyWindow(m_window);
    }
}

void MiniGameBase::Update(bool paused)
{
    if (!paused) {
        const TimerManager* timers = TimerManager::Instance();
        // Without a timer manager the frame adds nothing.
        m_playTime += timers != nullptr ? timers->GetFrameTime() : 0.0f;
    }
}

void MiniGameBase::SetActive(bool on)
{
    if (m_window != nullptr) {
        m_window->SetVisible(on);
    }
}

void MiniGameBase::Complete(bool skipped)
{
    // A second call, skipped or not, changes nothing, so the first call's skipped flag is the one
    // kept.
    if (m_completed) {
        return;
    }
    m_completed = true;
    m_skipped = skipped;
    if (m_hints != nullptr) {
        m_hints->OnMiniGameCompleted(m_name);
    }
    CallInScenes("ON_MINI_GAME_COMPLETE_" + m_name);
    // SetInPlay is virtual, so a derived mini-game's version runs last, after the scripts have
    // reacted.
    SetInPlay(false);
}

void MiniGameBase::Kill()
{
    // m_killPending starts true, so only the first call reaches the scripts.
    if (!m_killPending) {
        return;
    }
    m_killPending = false;
    CallInScenes("ON_MINI_GAME_KILL_" + m_name);
}

void MiniGameBase::SoftReset() {}

void MiniGameBase::SetAllowClose(bool allowed)
{
    if (m_allowClose != nullptr) {
        *m_allowClose = allowed ? "yes" : "no";
    }
}

// Any value other than exactly "yes" forbids closing, and so does having no variable manager.
bool MiniGameBase::IsCloseAllowed() const { return m_allowClose != nullptr && *m_allowClose == "yes"; }

MiniGameStateBase* MiniGameBase::CreateState() { return new MiniGameStateBase(); }

void MiniGameBase::SaveToState(MiniGameStateBase& state)
{
    state.completed = m_completed ? 1 : 0;
    state.inPlay = m_inPlay ? 1 : 0;
    state.skipped = m_skipped ? 1 : 0;
    state.playTime = m_playTime;
}

void MiniGameBase::LoadFromState(const MiniGameStateBase& state)
{
    // Any nonzero byte reads as true, so a stored 2 loads as completed.
    m_completed = state.completed != 0;
    m_inPlay = state.inPlay != 0;
    m_skipped = state.skipped != 0;
    m_playTime = state.playTime;
}

void MiniGameBase::CallInScenes(const std::string& function)
{
    if (m_sceneGroup == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_sceneGroup->GetCount(); ++i) {
        if (SceneTools::ScenePlayer* player = m_sceneGroup->GetScenePlayer(i)) {
            CallScriptHook(*player, function);
        }
    }
}

MiniGamesFactoryBase::MiniGamesFactoryBase() = default;

MiniGamesFactoryBase::~MiniGamesFactoryBase() = default;

MiniGameNotifierBase::MiniGameNotifierBase() = default;

MiniGameNotifierBase::~MiniGameNotifierBase() = default;

void MiniGameNotifierBase::OnMiniGameOpened(MiniGameBase*) {}

void MiniGameNotifierBase::OnMiniGameClosed(MiniGameBase*) {}

void MiniGameNotifierBase::OnMiniGameCompleted(MiniGameBase*) {}

void MiniGameNotifierBase::OnMiniGameSkipped(MiniGameBase*) {}

void MiniGameNotifierBase::OnMiniGameReset(MiniGameBase*) {}

} // namespace QuestEngine

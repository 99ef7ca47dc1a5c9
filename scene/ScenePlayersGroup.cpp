/*
 * Builds and owns the scene players made by one creator with one shared event manager, and passes
 * each group-wide setting (visibility, pause, camera, sound pause, group mute) on to every player
 * in insertion order. Update runs each stage over all players before the next stage starts, so
 * every player's timers are settled before any player's scripts run. File names and player names
 * are kept in vectors indexed like the players.
 */
#include "scene/ScenePlayersGroup.h"

#include "scene/ScenePlayer.h"
#include "scene/ScenePlayerCreatorBase.h"

namespace SceneTools {

ScenePlayersGroup::ScenePlayersGroup(ScenePlayerCreatorBase* creator, SceneEventManager* events)
    : m_creator(creator), m_events(events)
{
}

ScenePlayersGroup::~ScenePlayersGroup() = default;

ScenePlayer* ScenePlayersGroup::AddScene(const std::string& name, const std::string& sceneFile,
                                         LumoraEngine::GUIWindow* parentWindow, SceneEffectsFactoryBase* effectsFactory)
{
    // The unique_ptr owns the new player at once, so it is freed if one of the following
    // push_backs throws.
    std::unique_ptr<ScenePlayer> player(m_creator->CreateScene(name, sceneFile, parentWindow, m_events, effectsFactory, true));
    player->SetCreator(m_creator);
    m_players.push_back(std::move(player));
    m_files.push_back(sceneFile);
    // The stored name is the player's own GetName, which FindScenePlayer also compares, not the
    // name argument.
    m_names.push_back(m_players.back()->GetName());
    return m_players.back().get();
}

void ScenePlayersGroup::Update()
{
    // Removing finished timers is a pass of its own, done for all players before any player
    // updates its timers.
    for (const auto& player : m_players) {
        player->RemoveFinishedTimers();
    }
    for (const auto& player : m_players) {
        player->UpdateTimers();
    }
    for (const auto& player : m_players) {
        player->UpdateScripts();
    }
    for (const auto& player : m_players) {
        player->Update();
    }
}

void ScenePlayersGroup::SetVisible(bool visible)
{
    for (const auto& player : m_players) {
        player->SetVisible(visible);
    }
}

void ScenePlayersGroup::SetPaused(bool paused)
{
    for (const auto& player : m_players) {
        player->SetPaused(paused);
    }
}

void ScenePlayersGroup::SetCamera(LumoraEngine::Camera* camera)
{
    for (const auto& player : m_players) {
        player->SetCamera(camera);
    }
}

void ScenePlayersGroup::PauseAllSounds(bool pause)
{
    for (const auto& player : m_players) {
        player->PauseAllSounds(pause);
    }
}

void ScenePlayersGroup::MuteSoundsGroup(bool mute, int group)
{
    for (const auto& player : m_players) {
        // One flag picks the direction; the same group number is muted or unmuted on every player.
        if (mute) {
            player->MuteSoundsGroup(group);
        } else {
            player->UnmuteSoundsGroup(group);
        }
    }
}

ScenePlayer* ScenePlayersGroup::GetScenePlayer(size_t index) const
{
    // An index past the end gives null instead of throwing, unlike GetSceneFile, which uses at.
    return index < m_players.size() ? m_players[index].get() : nullptr;
}

ScenePlayer* ScenePlayersGroup::FindScenePlayer(const std::string& name) const
{
    // Linear search in insertion order; with duplicate names the first player added wins.
    for (size_t i = 0; i < m_players.size(); ++i) {
        if (m_players[i]->GetName() == name) {
            return m_players[i].get();
        }
    }
    return nullptr;
}

} // namespace SceneTools

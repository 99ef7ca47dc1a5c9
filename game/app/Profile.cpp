/*
 * Ties the game's profile and profile list to the framework bases, each with its own magic and
 * version. The manager creates this profile type under its root folder. The scene-state hooks have
 * empty bodies, so saving, loading, storing, restoring or flushing a scene's state does nothing.
 */
#include "game/app/Profile.h"

namespace TheGame {

Profile::Profile(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& root, bool restore)
    : ProfileBase(mode, name, root, restore, Magic, Version)
{
}

// No scene states until the quest engine's profile exists.
void Profile::SaveSceneState(SceneTools::ScenePlayer*, const std::wstring&) {}
void Profile::LoadSceneState(SceneTools::ScenePlayer*, const std::wstring&) {}
void Profile::StoreSceneStateInMemory(SceneTools::ScenePlayer*, const std::wstring&) {}
void Profile::RestoreSceneState(SceneTools::ScenePlayer*, const std::wstring&) {}
void Profile::FlushSceneStates() {}

ProfileManager::ProfileManager(const std::wstring& userFolder) : ProfileManagerBase(userFolder, Magic, Version) {}

GameFramework::ProfileBase* ProfileManager::CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name,
                                                                bool restore)
{
    // The new profile gets the manager's root folder and is returned to the framework as its base
    // type.
    return new Profile(mode, name, GetRootFolder(), restore);
}

} // namespace TheGame

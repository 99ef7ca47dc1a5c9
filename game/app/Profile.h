#pragma once

#include <string>

#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"

namespace TheGame {

// The player's profile ("KTWPF", version 100). This first form writes only the framework's block:
// the game's and the quest engine's blocks come with their profile, so profiles written now fail
// that later load and go to quarantine (never deleted).
class Profile : public GameFramework::ProfileBase {
public:
    static constexpr const char* Magic = "KTWPF";
    static constexpr LumoraEngine::u32 Version = 100;

    Profile(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& root, bool restore);

    void SaveSceneState(SceneTools::ScenePlayer* scene, const std::wstring& name) override;
    void LoadSceneState(SceneTools::ScenePlayer* scene, const std::wstring& name) override;
    void StoreSceneStateInMemory(SceneTools::ScenePlayer* scene, const std::wstring& name) override;
    void RestoreSceneState(SceneTools::ScenePlayer* scene, const std::wstring& name) override;
    void FlushSceneStates() override;
};

// The profile list of the user folder ("profiles.pmf": "QBPMF", version 101).
class ProfileManager : public GameFramework::ProfileManagerBase {
public:
    static constexpr const char* Magic = "QBPMF";
    static constexpr LumoraEngine::u32 Version = 101;

    explicit ProfileManager(const std::wstring& userFolder);

    GameFramework::ProfileBase* CreateProfileObject(LumoraEngine::i32 mode, const std::wstring& name,
                                                    bool restore) override;
};

} // namespace TheGame

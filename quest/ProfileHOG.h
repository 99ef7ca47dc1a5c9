#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "framework/ProfileBase.h"
#include "quest/DifficultySettings.h"
#include "quest/GamePartState.h"

namespace GameTools {
class ScriptStorage;
}
namespace SceneTools {
class SceneState;
}

namespace QuestEngine {

class AchievementManager;

// The quest engine's layer of a player profile: the two game parts' states, the achievements, the
// choice of the current part and the scene snapshots. Every part-dependent service answers from
// the current part: the bonus game ("ce") when the game part is 1, else the main game ("se").
//
// The body (WriteBody / ReadBody, the framework's body operations) is: the achievements file
// "_achievements.kts" in the profile folder (common header with sums), the main part's block and
// state files, the bonus part's, then the framework's fields. Any write error fails the save, so the
// framework keeps the last finished save and its backup.
class ProfileHOG : public GameFramework::ProfileBase {
public:
    ProfileHOG(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& rootFolder, bool restoreFromBackup,
               const char* magic, LumoraEngine::u32 version);
    ~ProfileHOG() override;

    void Activate(bool isNew) override;

    // Scene snapshots: name + ".scf" in the current part folder, and in memory by name. A file that
    // is missing is not applied; a damaged one and a failed write raise FileError.
    void SaveSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) override;
    void LoadSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) override;
    void StoreSceneStateInMemory(SceneTools::ScenePlayer* player, const std::wstring& name) override;
    void RestoreSceneState(SceneTools::ScenePlayer* player, const std::wstring& name) override;
    // Writes every snapshot kept in memory (name order) into the current part folder; those written
    // are dropped, the failed ones stay, and the first error is thrown after all were tried.
    void FlushSceneStates() override;
    std::wstring SceneStatePath(const std::wstring& name) { return GetPartFolder() + L"\\" + name + L".scf"; }
    size_t GetSceneStateCount() const { return m_sceneStates.size(); }

    void WriteBody(LumoraEngine::FileBinary& file) override;
    void ReadBody(LumoraEngine::FileBinary& file) override;

    LumoraEngine::i32 GetGamePart() const { return m_gamePart; }
    void SetGamePart(LumoraEngine::i32 part) { m_gamePart = part; }
    GamePartState& GetCurrentPart() { return m_gamePart == 1 ? m_bonusPart : m_mainPart; }
    GamePartState& GetMainPart() { return m_mainPart; }
    GamePartState& GetBonusPart() { return m_bonusPart; }
    // The profile folder + "\ce" or "\se", created when missing.
    std::wstring GetPartFolder();

    HintSystem* GetHintSystem() { return GetCurrentPart().GetHintSystem(); }
    InventoryState* GetInventoryState() { return GetCurrentPart().GetInventoryState(); }
    SceneTools::SceneVariableManager* GetSceneVariableManager() { return GetCurrentPart().GetVariables(); }
    SubscreenManagerState* GetSubscreenState() { return GetCurrentPart().GetSubscreenState(); }
    SubscreenManagerState* GetInventorySubscreenState() { return GetCurrentPart().GetInventorySubscreenState(); }
    DialogRecord* GetPartRecord() { return GetCurrentPart().GetDialogRecord(); }
    // Stores the level location in the current part when it differs.
    void SetCurrentLevel(LumoraEngine::i32 stage, LumoraEngine::i32 index);
    ProfileScene* GetProfileScene(const std::string& name) { return GetCurrentPart().GetProfileScene(name); }
    ProfileScene* FindProfileScene(const std::string& name) { return GetCurrentPart().FindProfileScene(name); }
    void StoreMiniGameState(MiniGameBase& miniGame) { GetCurrentPart().StoreMiniGameState(miniGame); }
    void RestoreMiniGameState(MiniGameBase& miniGame) { GetCurrentPart().RestoreMiniGameState(miniGame); }
    void StoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place);
    void RestoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place);
    // The current part's completed flag and the main-game-completed flag.
    void MarkGameCompleted();

    // With the part given by the caller (1 bonus, else main).
    void SaveSceneItems(const ProfileScene& record, LumoraEngine::i32 part);
    void LoadSceneItems(ProfileScene& record, LumoraEngine::i32 part);

    // Both parts, main first.
    void SaveHintSystemStates();
    void LoadHintSystemStates();
    void SaveVariables();
    void LoadVariables();
    void SaveInventories();
    void LoadInventories();

    // Reset that part (its folder deleted) and save the whole profile; false when the save failed.
    bool ResetMainGame();
    bool ResetBonusGame();

    // name + ".storage" in the profile folder, whatever the part.
    void SaveStorage(const GameTools::ScriptStorage& storage, const std::string& name);
    void LoadStorage(GameTools::ScriptStorage& storage, const std::string& name);
    std::wstring StoragePath(const std::string& name) const;
    std::wstring AchievementsPath() const { return GetFolderPath() + L"\\_achievements.kts"; }

    AchievementManager* GetAchievements() const { return m_achievements.get(); }
    TheGame::DifficultySettings& GetDifficultySettings() { return m_difficulty; }
    bool IsMainGameCompleted() const { return m_mainGameCompleted; }
    void SetMainGameCompleted(bool completed) { m_mainGameCompleted = completed; }
    const std::string& GetFileMagic() const { return m_magic; }
    LumoraEngine::u32 GetFileVersion() const { return m_version; }

private:
    GamePartState& PartOf(LumoraEngine::i32 part) { return part == 1 ? m_bonusPart : m_mainPart; }

    LumoraEngine::i32 m_gamePart = 0;
    std::unique_ptr<AchievementManager> m_achievements;
    GamePartState m_mainPart;
    GamePartState m_bonusPart;
    TheGame::DifficultySettings m_difficulty;
    bool m_mainGameCompleted = false;
    std::string m_magic;
    LumoraEngine::u32 m_version = 0;
    std::map<std::wstring, std::unique_ptr<SceneTools::SceneState>> m_sceneStates;
};

} // namespace QuestEngine

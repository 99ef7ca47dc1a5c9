#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

class HintSystem;
class HoAlternativeMinigame;
class HoAlternativeMinigameState;
class MiniGameBase;
class MiniGameStateBase;
class SubscreenManagerState;

// The inventory panel's saved record: the items with the drop zones they are still to be used on
// and their collected counts, the first visible slot and the lock flag.
class InventoryState {
public:
    struct Entry {
        std::string item;
        std::vector<std::string> unusedDropZones;
        LumoraEngine::u32 collected = 0;
    };

    std::vector<Entry> entries;
    LumoraEngine::i32 firstVisibleSlot = 0;
    bool locked = true;

    // "_inventory.kts": u32 entry count; per entry short string item, u32 zone count and the zones,
    // u32 collected count; then u32 first visible slot, u8 lock flag.
    void Write(LumoraEngine::FileBinary& file) const;
    // Reads the whole file into a new record before taking it; FileError when it is damaged.
    void Read(LumoraEngine::FileBinary& file);
};

// The dialog box's saved record.
class DialogRecord {
public:
    bool running = false;
    bool modal = false;
    std::string dialogName;
    LumoraEngine::i32 phraseIndex = 0;

    void Clear();
};

// The alternative puzzle's state waiting for the next profile save, and the file it goes to.
class AlternativeStateHolder {
public:
    AlternativeStateHolder();
    AlternativeStateHolder(const AlternativeStateHolder&) = delete;
    AlternativeStateHolder& operator=(const AlternativeStateHolder&) = delete;
    ~AlternativeStateHolder();

    std::unique_ptr<HoAlternativeMinigameState> state;
    std::wstring path;
};

using NameFlagList = std::vector<std::pair<std::string, bool>>;

// The saved record of one scene of a game part: a list of names and a list of (name, flag) pairs.
class ProfileSceneBase {
public:
    explicit ProfileSceneBase(const std::string& name);
    ProfileSceneBase(const ProfileSceneBase&) = delete;
    ProfileSceneBase& operator=(const ProfileSceneBase&) = delete;
    virtual ~ProfileSceneBase();

    virtual void SelectState(LumoraEngine::i32 index) = 0;
    virtual LumoraEngine::i32 GetCurrentState() const = 0;
    virtual std::vector<std::string>& GetNames() { return m_names; }
    virtual const std::vector<std::string>& GetNames() const { return m_names; }
    virtual NameFlagList& GetNameFlags() { return m_nameFlags; }
    virtual const NameFlagList& GetNameFlags() const { return m_nameFlags; }

    const std::string& GetName() const { return m_name; }

protected:
    std::string m_name;
    std::vector<std::string> m_names;
    NameFlagList m_nameFlags;
};

// A scene record with numbered states, each a list of names and a list of (name, flag) pairs. A new
// record has one empty state; there is always at least one.
class ProfileScene : public ProfileSceneBase {
public:
    struct State {
        std::vector<std::string> names;
        NameFlagList nameFlags;
    };

    explicit ProfileScene(const std::string& name);

    // State index when it is one, else state 0.
    void SelectState(LumoraEngine::i32 index) override;
    LumoraEngine::i32 GetCurrentState() const override { return m_current; }
    // The current state's lists.
    std::vector<std::string>& GetNames() override { return m_states[m_current].names; }
    const std::vector<std::string>& GetNames() const override { return m_states[m_current].names; }
    NameFlagList& GetNameFlags() override { return m_states[m_current].nameFlags; }
    const NameFlagList& GetNameFlags() const override { return m_states[m_current].nameFlags; }

    LumoraEngine::u32 GetStateCount() const { return static_cast<LumoraEngine::u32>(m_states.size()); }
    // At least one state is kept; the current index then selects 0 when it fell outside.
    void SetStateCount(LumoraEngine::u32 count);
    State& GetState(LumoraEngine::u32 index) { return m_states.at(index); }
    const State& GetState(LumoraEngine::u32 index) const { return m_states.at(index); }

    // "<scene>.sif": u32 current index, u32 state count, per state u32 name count and the names, u32
    // pair count and the pairs (short string, u8 flag).
    void Write(LumoraEngine::FileBinary& file) const;
    // Reads the whole file into new states before taking them; FileError when it is damaged.
    void Read(LumoraEngine::FileBinary& file);

private:
    std::vector<State> m_states;
    LumoraEngine::i32 m_current = 0;
};

// Everything a profile keeps about one game part ("se" main game, "ce" bonus game): its gameplay
// variables, hint system, subscreen, inventory and dialog records, mini-game states, scene
// records, level location and play time. It writes a block into the profile file and state files
// into the part folder (the profile folder + "\" + part name).
//
// Every state file is written through a hidden temporary file put in place and every write error
// reaches the profile's save. A missing state file gives the empty state; a damaged one fails the
// load with FileError.
class GamePartState {
public:
    GamePartState(const std::wstring& profileFolder, const std::wstring& partName);
    GamePartState(const GamePartState&) = delete;
    GamePartState& operator=(const GamePartState&) = delete;
    ~GamePartState();

    void Activate();
    // Restarts the part: its folder is deleted, everything but the dialog record and the
    // alternative-puzzle holder starts anew.
    void Reset(const std::wstring& partFolder);
    void CreateHintSystem();

    void Save(LumoraEngine::FileBinary& file);
    void Load(LumoraEngine::FileBinary& file);

    ProfileScene* GetProfileScene(const std::string& name);
    ProfileScene* FindProfileScene(const std::string& name) const;

    void SaveSceneItems(const ProfileScene& record);
    // Missing file: state 0 emptied. Damaged: FileError, the record unchanged.
    void LoadSceneItems(ProfileScene& record);
    void SaveHintSystemState();
    void LoadHintSystemState();
    void SaveVariables();
    void LoadVariables();
    void SaveInventory();
    void LoadInventory();
    // A closing mini-game saves itself into the state kept under its name (made by the mini-game
    // when there is none yet).
    void StoreMiniGameState(MiniGameBase& miniGame);
    // An opening mini-game loads itself from the state kept under its name, else from its folder
    // <part folder>\<name> when that exists (the state then kept); else it stays as it is.
    void RestoreMiniGameState(MiniGameBase& miniGame);
    // Writes every stored mini-game state into its folder.
    void SaveMiniGameStates();
    // The state kept for a mini-game, or none.
    MiniGameStateBase* FindMiniGameState(const std::string& name) const;
    void SetMiniGameState(const std::string& name, std::unique_ptr<MiniGameStateBase> state);
    std::wstring MiniGameFolder(const std::string& name) const;

    void StoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place);
    void RestoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place);

    const std::wstring& GetPartFolder() const { return m_partFolder; }
    const std::wstring& GetPartName() const { return m_partName; }
    LumoraEngine::i32 GetLevelStage() const { return m_levelStage; }
    LumoraEngine::i32 GetLevelIndex() const { return m_levelIndex; }
    void SetLevel(LumoraEngine::i32 stage, LumoraEngine::i32 index)
    {
        m_levelStage = stage;
        m_levelIndex = index;
    }
    LumoraEngine::f32 GetValueA() const { return m_valueA; }
    LumoraEngine::i32 GetValueB() const { return m_valueB; }
    LumoraEngine::f32 GetPlayTime() const { return m_playTime; }
    void SetPlayTime(LumoraEngine::f32 seconds) { m_playTime = seconds; }
    bool IsCompleted() const { return m_completed; }
    void SetCompleted(bool completed) { m_completed = completed; }
    InventoryState* GetInventoryState() const { return m_inventory.get(); }
    SceneTools::SceneVariableManager* GetVariables() const { return m_variables.get(); }
    SubscreenManagerState* GetSubscreenState() const { return m_subscreens.get(); }
    SubscreenManagerState* GetInventorySubscreenState() const { return m_inventorySubscreens.get(); }
    AlternativeStateHolder* GetAlternativeStateHolder() const { return m_holder.get(); }
    HintSystem* GetHintSystem() const { return m_hints.get(); }
    DialogRecord* GetDialogRecord() const { return m_dialog.get(); }
    const std::vector<std::unique_ptr<ProfileScene>>& GetProfileScenes() const { return m_scenes; }

    std::wstring SceneItemsPath(const std::string& name) const;
    std::wstring HintSystemStatePath() const { return m_partFolder + L"\\_hint_system_state.kts"; }
    std::wstring VariablesPath() const { return m_partFolder + L"\\_variables.kts"; }
    std::wstring InventoryPath() const { return m_partFolder + L"\\_inventory.kts"; }
    std::wstring AlternativeStatePath(const std::string& place) const;

    // A scene record's name becomes a file name: empty, ".", ".." and names holding "\" or "/" are
    // refused.
    static bool IsSafeRecordName(const std::string& name);

private:
    std::wstring m_partFolder;
    std::wstring m_partName;
    LumoraEngine::i32 m_levelStage = 0;
    LumoraEngine::i32 m_levelIndex = 0;
    LumoraEngine::f32 m_valueA = 0.0f;
    LumoraEngine::i32 m_valueB = 0;
    LumoraEngine::f32 m_playTime = 0.0f;
    bool m_completed = false;
    std::unique_ptr<InventoryState> m_inventory;
    std::unique_ptr<SceneTools::SceneVariableManager> m_variables;
    std::unique_ptr<SubscreenManagerState> m_subscreens;
    std::unique_ptr<SubscreenManagerState> m_inventorySubscreens;
    std::unique_ptr<AlternativeStateHolder> m_holder;
    std::unique_ptr<HintSystem> m_hints;
    std::unique_ptr<DialogRecord> m_dialog;
    std::map<std::string, std::unique_ptr<MiniGameStateBase>> m_miniGames;
    std::vector<std::unique_ptr<ProfileScene>> m_scenes;
};

} // namespace QuestEngine

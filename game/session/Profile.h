#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "quest/ProfileHOG.h"

namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {

class ScoreState;
namespace ExtrasPuzzle {
class CollectorState;
class State;
} // namespace ExtrasPuzzle

// One player's profile: the game's block over the quest engine's profile. The profile file
// ("KTWPF", version 100, with sums) holds the game's block, then the quest engine's part blocks and
// the framework's block:
//   45 bytes  difficulty settings (file order differs from the record's; flags as u8 1/0)
//   i32       reserved integer
//   ...       score records, collected pieces, extras puzzle state
//   short string reserved text, wide short string imp name, u8 apply start location,
//   u8 main game completed
class Profile : public QuestEngine::ProfileHOG {
public:
    static constexpr const char* kFileMagic = "KTWPF";
    static constexpr LumoraEngine::u32 kFileVersion = 100;
    static constexpr LumoraEngine::u32 kDifficultyBytes = 45;
    // The imp name is a wide short string in the file.
    static constexpr LumoraEngine::u32 kMaxImpNameUnits = 254;
    static constexpr const char* kCrossVariablesFile = "data\\levels\\cross_gameplay_vars.xml";
    static constexpr const char* kCrossVariablesInit = "__cross_gameplay_variables_init";

    Profile(LumoraEngine::i32 mode, const std::wstring& name, const std::wstring& rootFolder, bool restoreFromBackup);
    ~Profile() override;

    // The quest engine's activation, then the difficulty defaults and empty score records; flags,
    // collected pieces and the puzzle keep their values.
    void Activate(bool isNew) override;

    using ProfileBase::Load;
    using ProfileBase::Save;
    // The game's block, then the quest engine's body. Save copies the shared variables first.
    void Save(LumoraEngine::FileBinary& file);
    // Reads the game's block whole before taking it; FileError for damage, including bytes left
    // after the framework's block (a file of another layout).
    void Load(LumoraEngine::FileBinary& file);
    void WriteBody(LumoraEngine::FileBinary& file) override { Save(file); }
    void ReadBody(LumoraEngine::FileBinary& file) override { Load(file); }

    // Copies the variables named in the cross-gameplay list from the current part's store to the
    // other part's; a part entered for the first time takes them from the other part instead.
    void SyncCrossGameplayVariables();

    // The in-game UI scene's snapshot ("_ui_se.kts" / "_ui_ce.kts" + ".scf" in the part folder).
    void SaveUIState(SceneTools::ScenePlayer* scene);
    void LoadUIState(SceneTools::ScenePlayer* scene);
    // A hidden-object item list's snapshot: name + "_gdl_se_" + number + ".kts" in the main part,
    // name + "_gld_ce_" + number + ".kts" in the bonus part.
    void SaveGroupsListState(SceneTools::ScenePlayer* scene, LumoraEngine::i32 number, const std::wstring& name);
    void LoadGroupsListState(SceneTools::ScenePlayer* scene, LumoraEngine::i32 number, const std::wstring& name);
    std::wstring UIStateName() const;
    std::wstring GroupsListStateName(LumoraEngine::i32 number, const std::wstring& name) const;

    // Cut to kMaxImpNameUnits UTF-16 units, never inside a surrogate pair: a longer name could
    // never be saved again.
    void SetImpName(const std::wstring& name);
    const std::wstring& GetImpName() const { return m_impName; }

    bool GetApplyStartLocation() const { return m_applyStartLocation; }
    void SetApplyStartLocation(bool apply) { m_applyStartLocation = apply; }
    LumoraEngine::i32 GetReservedInteger() const { return m_reservedInteger; }
    const std::string& GetReservedText() const { return m_reservedText; }
    ScoreState* GetScoreState() const { return m_scoreState.get(); }
    ExtrasPuzzle::CollectorState* GetCollectorState() const { return m_collectorState.get(); }
    ExtrasPuzzle::State* GetPuzzleState() const { return m_puzzleState.get(); }

    static void WriteDifficultySettings(LumoraEngine::FileBinary& file, const DifficultySettings& settings);
    static DifficultySettings ReadDifficultySettings(LumoraEngine::FileBinary& file);

private:
    bool m_applyStartLocation = true;
    LumoraEngine::i32 m_reservedInteger = 0;
    std::unique_ptr<ScoreState> m_scoreState;
    std::unique_ptr<ExtrasPuzzle::CollectorState> m_collectorState;
    std::unique_ptr<ExtrasPuzzle::State> m_puzzleState;
    std::string m_reservedText;
    std::wstring m_impName;
};

} // namespace TheGame

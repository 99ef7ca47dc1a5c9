/*
 * Stores and restores a game profile: the framework profile plus difficulty settings, score,
 * extras-puzzle collector and puzzle state, reserved fields, a name and two flags. Save writes
 * these in a fixed order, then the base's body. Load reads them in the same order into locals,
 * assigns them only once all are read, then reads the base body and requires the file to end
 * there. Before saving, the variables named by the cross-variables file are copied between the
 * game parts. Scene-state file names depend on the current game part.
 */
#include "game/session/Profile.h"

#include <utility>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "game/session/ExtrasPuzzleState.h"
#include "game/session/ScoreState.h"
#include "gametools/xml/XMLParser.h"
#include "scene/SceneVariableManager.h"

namespace TheGame {

using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::i32;

Profile::Profile(i32 mode, const std::wstring& name, const std::wstring& rootFolder, bool restoreFromBackup)
    : ProfileHOG(mode, name, rootFolder, restoreFromBackup, kFileMagic, kFileVersion),
      m_scoreState(std::make_unique<ScoreState>()),
      m_collectorState(std::make_unique<ExtrasPuzzle::CollectorState>()),
      m_puzzleState(std::make_unique<ExtrasPuzzle::State>())
{
}

Profile::~Profile() = default;

void Profile::Activate(bool isNew)
{
    ProfileHOG::Activate(isNew);
    // Runs after the base's activation, so the profile starts with default difficulty and an empty
    // score.
    GetDifficultySettings().Reset();
    m_scoreState->Clear();
}

void Profile::WriteDifficultySettings(FileBinary& file, const DifficultySettings& settings)
{
    // This order and these types are the file layout; ReadDifficultySettings must read them the
    // same way. The i32 flags are stored as bools, so a nonzero value like 2 saves as true and
    // loads back as 1.
    file.WriteInt32(settings.mode);
    file.WriteFloat(settings.hiddenObjectHintTime);
    file.WriteBool(settings.hintEnabled != 0);
    file.WriteFloat(settings.hintExtraValue);
    file.WriteFloat(settings.questHintTime);
    file.WriteBool(settings.skipEnabled != 0);
    file.WriteFloat(settings.skipTime);
    file.WriteBool(settings.hiddenObjectPenalty != 0);
    file.WriteFloat(settings.penaltyWindow);
    file.WriteInt32(settings.penaltyClicks);
    file.WriteBool(settings.sceneSparklesEnabled != 0);
    file.WriteFloat(settings.sparkleExtraValue);
    file.WriteFloat(settings.sceneSparkleChoice);
    file.WriteFloat(settings.sceneSparkleInterval);
    file.WriteBool(settings.hiddenObjectSparkles != 0);
}

DifficultySettings Profile::ReadDifficultySettings(FileBinary& file)
{
    DifficultySettings settings;
    settings.mode = file.ReadInt32();
    settings.hiddenObjectHintTime = file.ReadFloat();
    settings.hintEnabled = file.ReadBool() ? 1 : 0;
    settings.hintExtraValue = file.ReadFloat();
    settings.questHintTime = file.ReadFloat();
    settings.skipEnabled = file.ReadBool() ? 1 : 0;
    settings.skipTime = file.ReadFloat();
    settings.hiddenObjectPenalty = file.ReadBool() ? 1 : 0;
    settings.penaltyWindow = file.ReadFloat();
    settings.penaltyClicks = file.ReadInt32();
    settings.sceneSparklesEnabled = file.ReadBool() ? 1 : 0;
    settings.sparkleExtraValue = file.ReadFloat();
    settings.sceneSparkleChoice = file.ReadFloat();
    settings.sceneSparkleInterval = file.ReadFloat();
    settings.hiddenObjectSparkles = file.ReadBool() ? 1 : 0;
    return settings;
}

void Profile::Save(FileBinary& file)
{
    // Synced first, so the part stores written by the base body already hold the copied values.
    SyncCrossGameplayVariables();
    WriteDifficultySettings(file, GetDifficultySettings());
    file.WriteInt32(m_reservedInteger);
    m_scoreState->Save(file);
    m_collectorState->Save(file);
    m_puzzleState->Save(file);
    file.WriteString(m_reservedText);
    file.WriteWideString(m_impName);
    file.WriteBool(m_applyStartLocation);
    file.WriteBool(IsMainGameCompleted());
    ProfileHOG::WriteBody(file);
}

void Profile::Load(FileBinary& file)
{
    // Everything is read into locals before any member changes.
    const DifficultySettings settings = ReadDifficultySettings(file);
    const i32 reservedInteger = file.ReadInt32();
    auto scoreState = std::make_unique<ScoreState>();
    scoreState->Load(file);
    auto collectorState = std::make_unique<ExtrasPuzzle::CollectorState>();
    collectorState->Load(file);
    auto puzzleState = std::make_unique<ExtrasPuzzle::State>();
    puzzleState->Load(file);
    std::string reservedText = file.ReadString();
    std::wstring impName = file.ReadWideString();
    const bool applyStartLocation = file.ReadBool();
    const bool mainGameCompleted = file.ReadBool();

    GetDifficultySettings() = settings;
    m_reservedInteger = reservedInteger;
    m_scoreState = std::move(scoreState);
    m_collectorState = std::move(collectorState);
    m_puzzleState = std::move(puzzleState);
    m_reservedText = std::move(reservedText);
    m_impName = std::move(impName);
    m_applyStartLocation = applyStartLocation;
    SetMainGameCompleted(mainGameCompleted);

    ProfileHOG::ReadBody(file);
    // The framework's block ends the file: anything after it is another layout read astray.
    if (file.GetPosition() != file.GetSize()) {
        throw FileError(L"Profile file '" + file.GetPath() + L"' has " +
                        std::to_wstring(file.GetSize() - file.GetPosition()) + L" bytes after its last block");
    }
}

void Profile::SyncCrossGameplayVariables()
{
    SceneTools::SceneVariableManager* source = GetCurrentPart().GetVariables();
    SceneTools::SceneVariableManager* target =
        (GetGamePart() == 1 ? GetMainPart() : GetBonusPart()).GetVariables();
    if (source == nullptr || target == nullptr) {
        return;
    }
    // The first time a part is synced, it is marked and the direction is swapped, so it takes the
    // listed values from the other part instead of overwriting them.
    if (source->GetVariable(kCrossVariablesInit).empty()) {
        source->SetVariable(kCrossVariablesInit, "1");
        std::swap(source, target);
    }
    LumoraEngine::FileManager* files = LumoraEngine::FileManager::Instance();
    // Without the file nothing is copied, but the init mark above is already set.
    if (files == nullptr || !files->Exists(kCrossVariablesFile)) {
        return;
    }
    GameTools::XMLNode<char>* root = nullptr;
    try {
        GameTools::XMLParser parser;
        parser.LoadFile(kCrossVariablesFile, root);
    } catch (const FileError& error) {
        // A partly built tree is freed before the error is logged as fatal.
        delete root;
        LumoraEngine::LogFatalText(error.GetMessage());
    }
    const std::unique_ptr<GameTools::XMLNode<char>> tree(root);
    if (tree == nullptr) {
        return;
    }
    for (int i = 0; i < tree->GetChildCount(); ++i) {
        const GameTools::XMLNode<char>* child = tree->GetChild(i);
        // Children without a name attribute are skipped.
        const char* name = child->GetAttribute("name");
        if (name != nullptr) {
            target->SetVariable(name, source->GetVariable(name));
        }
    }
}

std::wstring Profile::UIStateName() const { return GetGamePart() == 1 ? L"_ui_ce.kts" : L"_ui_se.kts"; }

std::wstring Profile::GroupsListStateName(i32 number, const std::wstring& name) const
{
    // For number 3 and name "list", game part 1 gives "list_gld_ce_3.kts" and any other part gives
    // "list_gdl_se_3.kts".
    return name + (GetGamePart() == 1 ? L"_gld_ce_" : L"_gdl_se_") + std::to_wstring(number) + L".kts";
}

void Profile::SaveUIState(SceneTools::ScenePlayer* scene) { SaveSceneState(scene, UIStateName()); }

void Profile::LoadUIState(SceneTools::ScenePlayer* scene) { LoadSceneState(scene, UIStateName()); }

void Profile::SaveGroupsListState(SceneTools::ScenePlayer* scene, i32 number, const std::wstring& name)
{
    SaveSceneState(scene, GroupsListStateName(number, name));
}

void Profile::LoadGroupsListState(SceneTools::ScenePlayer* scene, i32 number, const std::wstring& name)
{
    LoadSceneState(scene, GroupsListStateName(number, name));
}

// The stored name is cut to kMaxImpNameUnits UTF-16 units.
void Profile::SetImpName(const std::wstring& name) { m_impName = LumoraEngine::CutToUtf16Units(name, kMaxImpNameUnits); }

} // namespace TheGame

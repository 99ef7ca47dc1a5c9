/*
 * Implements the quest engine's profile: it holds the main and bonus part states, the achievements
 * and the scene snapshots, and it routes part-dependent calls to the part selected by the game
 * part number. Snapshots are either written straight to files in the current part folder or kept
 * in a map by name until FlushSceneStates writes them. The body puts the achievements in a file of
 * their own and writes the parts and framework fields into the profile file in a fixed order that
 * ReadBody mirrors.
 */
#include "quest/ProfileHOG.h"

#include <exception>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "gametools/FileFormat.h"
#include "gametools/ScriptStorage.h"
#include "quest/Achievements.h"
#include "scene/ScenePlayer.h"
#include "scene/SceneState.h"

namespace QuestEngine {

using LumoraEngine::FileBinary;
using LumoraEngine::i32;
using LumoraEngine::u32;

// Each part works under the profile folder in its own subfolder; a null magic is kept as an empty
// string.
ProfileHOG::ProfileHOG(i32 mode, const std::wstring& name, const std::wstring& rootFolder, bool restoreFromBackup,
                       const char* magic, u32 version)
    : ProfileBase(mode, name, rootFolder, restoreFromBackup, magic, version),
      m_mainPart(GetFolderPath(), L"se"), m_bonusPart(GetFolderPath(), L"ce"), m_magic(magic != nullptr ? magic : ""),
      m_version(version)
{
}

ProfileHOG::~ProfileHOG()
{
    // A snapshot that cannot be written is logged: nothing may leave a destructor.
    try {
        // Only engine errors are caught here; snapshots whose write failed stay in the map and are
        // destroyed with it.
        FlushSceneStates();
    } catch (const LumoraEngine::Error& error) {
        LumoraEngine::LogErrorText(L"Profile '" + GetName() + L"': scene states not written: " + error.GetMessage());
    }
}

void ProfileHOG::Activate(bool isNew)
{
    ProfileBase::Activate(isNew);
    m_mainPart.Activate();
    m_bonusPart.Activate();
    // Any earlier achievement manager is replaced by a fresh one after the base and both parts are
    // activated.
    m_achievements = std::make_unique<AchievementManager>();
}

namespace {

// The snapshot's own save and load log and answer false: here a failure reaches the caller.
void WriteState(SceneTools::SceneState& state, const std::wstring& path)
{
    if (!state.Save(path)) {
        throw LumoraEngine::FileError(L"Scene state '" + path + L"' is not written");
    }
}

void ReadState(SceneTools::SceneState& state, const std::wstring& path)
{
    if (!state.Load(path)) {
        throw LumoraEngine::FileError(L"Scene state '" + path + L"' is damaged");
    }
}

} // namespace

void ProfileHOG::SaveSceneState(SceneTools::ScenePlayer* player, const std::wstring& name)
{
    std::unique_ptr<SceneTools::SceneState> state(player->CreateState());
    player->SaveState(*state);
    // Written straight to the file without touching the map, so an entry kept in memory under the
    // same name can overwrite this file on a later flush.
    WriteState(*state, SceneStatePath(name));
}

void ProfileHOG::LoadSceneState(SceneTools::ScenePlayer* player, const std::wstring& name)
{
    const std::wstring path = SceneStatePath(name);
    // A missing file leaves the player as it was; a damaged one throws before the player is
    // touched.
    if (!LumoraEngine::FileExists(path)) {
        return;
    }
    std::unique_ptr<SceneTools::SceneState> state(player->CreateState());
    ReadState(*state, path);
    player->LoadState(*state);
}

void ProfileHOG::StoreSceneStateInMemory(SceneTools::ScenePlayer* player, const std::wstring& name)
{
    // The entry is created on first use, and its state object is reused for later stores under the
    // same name.
    std::unique_ptr<SceneTools::SceneState>& entry = m_sceneStates[name];
    if (entry == nullptr) {
        entry.reset(player->CreateState());
    }
    player->SaveState(*entry);
}

void ProfileHOG::RestoreSceneState(SceneTools::ScenePlayer* player, const std::wstring& name)
{
    const auto found = m_sceneStates.find(name);
    if (found != m_sceneStates.end()) {
        player->LoadState(*found->second);
        return;
    }
    const std::wstring path = SceneStatePath(name);
    // Without a file, the fresh state is stored unapplied, so later restores of this name come
    // from memory and a flush writes that state out.
    std::unique_ptr<SceneTools::SceneState> state(player->CreateState());
    if (LumoraEngine::FileExists(path)) {
        // A damaged file leaves no half-read entry behind.
        ReadState(*state, path);
        player->LoadState(*state);
    }
    m_sceneStates[name] = std::move(state);
}

void ProfileHOG::FlushSceneStates()
{
    std::exception_ptr first;
    for (auto it = m_sceneStates.begin(); it != m_sceneStates.end();) {
        try {
            // The path is computed at flush time from the current part, so switching parts before
            // a flush changes where snapshots land; erase returns the next iterator, so the loop
            // continues.
            WriteState(*it->second, SceneStatePath(it->first));
            it = m_sceneStates.erase(it);
        } catch (const LumoraEngine::Error&) {
            if (first == nullptr) {
                first = std::current_exception();
            }
            ++it;
        }
    }
    if (first != nullptr) {
        // Only the first error is rethrown; later errors are dropped, and their entries stay for
        // another try.
        std::rethrow_exception(first);
    }
}

void ProfileHOG::WriteBody(FileBinary& file)
{
    // The achievements get their own file with the magic and version header; with no manager the
    // callback writes nothing into it.
    GameTools::FileFormat(m_magic.c_str(), m_version, true).Save(AchievementsPath(), [this](FileBinary& achievements) {
        if (m_achievements != nullptr) {
            m_achievements->Save(achievements);
        }
    });
    // Main part, bonus part, then the framework fields: ReadBody reads them back in this same
    // order.
    m_mainPart.Save(file);
    m_bonusPart.Save(file);
    ProfileBase::WriteBody(file);
}

void ProfileHOG::ReadBody(FileBinary& file)
{
    {
        GameTools::FileFormat format(m_magic.c_str(), m_version, true);
        std::unique_ptr<FileBinary> achievements = format.Open(AchievementsPath(), false, false, nullptr);
        // A manager is created here if none exists yet, so the load always has a target.
        if (m_achievements == nullptr) {
            m_achievements = std::make_unique<AchievementManager>();
        }
        m_achievements->Load(*achievements);
    }
    m_mainPart.Load(file);
    m_bonusPart.Load(file);
    ProfileBase::ReadBody(file);
}

std::wstring ProfileHOG::GetPartFolder()
{
    // Part 1 gives "\ce" and any other value "\se"; the folder is created on every call.
    const std::wstring folder = GetFolderPath() + (m_gamePart == 1 ? L"\\ce" : L"\\se");
    LumoraEngine::CreateDirectories(folder + L"\\");
    return folder;
}

void ProfileHOG::SetCurrentLevel(i32 stage, i32 index)
{
    GamePartState& part = GetCurrentPart();
    if (part.GetLevelStage() != stage || part.GetLevelIndex() != index) {
        part.SetLevel(stage, index);
    }
}

void ProfileHOG::StoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place)
{
    GetCurrentPart().StoreAlternativeMinigameState(puzzle, place);
}

void ProfileHOG::RestoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place)
{
    GetCurrentPart().RestoreAlternativeMinigameState(puzzle, place);
}

void ProfileHOG::MarkGameCompleted()
{
    GetCurrentPart().SetCompleted(true);
    // The main-game flag is set even when the bonus part is current.
    m_mainGameCompleted = true;
}

void ProfileHOG::SaveSceneItems(const ProfileScene& record, i32 part) { PartOf(part).SaveSceneItems(record); }

void ProfileHOG::LoadSceneItems(ProfileScene& record, i32 part) { PartOf(part).LoadSceneItems(record); }

void ProfileHOG::SaveHintSystemStates()
{
    m_mainPart.SaveHintSystemState();
    m_bonusPart.SaveHintSystemState();
}

void ProfileHOG::LoadHintSystemStates()
{
    m_mainPart.LoadHintSystemState();
    m_bonusPart.LoadHintSystemState();
}

void ProfileHOG::SaveVariables()
{
    m_mainPart.SaveVariables();
    m_bonusPart.SaveVariables();
}

void ProfileHOG::LoadVariables()
{
    m_mainPart.LoadVariables();
    m_bonusPart.LoadVariables();
}

void ProfileHOG::SaveInventories()
{
    m_mainPart.SaveInventory();
    m_bonusPart.SaveInventory();
}

void ProfileHOG::LoadInventories()
{
    m_mainPart.LoadInventory();
    m_bonusPart.LoadInventory();
}

bool ProfileHOG::ResetMainGame()
{
    m_mainPart.Reset(GetFolderPath() + L"\\se");
    return Save();
}

bool ProfileHOG::ResetBonusGame()
{
    m_bonusPart.Reset(GetFolderPath() + L"\\ce");
    return Save();
}

std::wstring ProfileHOG::StoragePath(const std::string& name) const
{
    return GetFolderPath() + L"\\" + LumoraEngine::StringToWide(name) + L".storage";
}

void ProfileHOG::SaveStorage(const GameTools::ScriptStorage& storage, const std::string& name)
{
    storage.SaveToFile(StoragePath(name));
}

void ProfileHOG::LoadStorage(GameTools::ScriptStorage& storage, const std::string& name)
{
    storage.LoadFromFile(StoragePath(name));
}

} // namespace QuestEngine

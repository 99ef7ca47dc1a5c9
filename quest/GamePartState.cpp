/*
 * Holds one game part's progress in memory and moves it to and from the part's folder. Save writes
 * a small header block to the given file and puts the rest in side files: inventory, hint state,
 * variables, mini-game folders and a pending alternative puzzle state. Load reads the whole header
 * before applying any of it, then loads each named scene's .sif record and the other side files.
 * The hint system is built on the variable store, so every place that replaces the store rebuilds
 * the hints afterwards, and the destructor removes the hints first.
 */
#include "quest/GamePartState.h"

#include "engine/core/Error.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileSystem.h"
#include "quest/HintSystem.h"
#include "quest/MiniGameBase.h"
#include "quest/MiniGameState.h"
#include "quest/SideFiles.h"
#include "quest/SubscreenManagerState.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using LumoraEngine::FileBinary;
using LumoraEngine::FileError;
using LumoraEngine::i32;
using LumoraEngine::u32;

namespace {

// Bytes a short string takes at least (count byte and terminator).
constexpr u32 kShortStringMin = 2;

// The field order must match the dialog read in GamePartState::Load: running, modal, name, phrase
// index.
void WriteDialog(FileBinary& file, const DialogRecord& dialog)
{
    file.WriteBool(dialog.running);
    file.WriteBool(dialog.modal);
    file.WriteString(dialog.dialogName);
    file.WriteInt32(dialog.phraseIndex);
}

} // namespace

void InventoryState::Write(FileBinary& file) const
{
    // The layout is the entry count, then item, zone list and collected count for each entry, then
    // slot and lock flag; Read expects exactly this order.
    file.WriteUInt32(static_cast<u32>(entries.size()));
    for (const Entry& entry : entries) {
        file.WriteString(entry.item);
        file.WriteStringVector(entry.unusedDropZones);
        file.WriteUInt32(entry.collected);
    }
    file.WriteInt32(firstVisibleSlot);
    file.WriteBool(locked);
}

void InventoryState::Read(FileBinary& file)
{
    InventoryState read;
    const u32 count = file.ReadUInt32();
    // This is the smallest size of one entry: a short string (2 bytes) plus the zone count and
    // collected count (4 bytes each), 10 in all.
    RequireCount(file, count, kShortStringMin + 8, "Inventory entry");
    read.entries.resize(count);
    for (Entry& entry : read.entries) {
        entry.item = file.ReadString();
        const u32 zones = file.ReadUInt32();
        RequireCount(file, zones, kShortStringMin, "Drop zone");
        entry.unusedDropZones.resize(zones);
        for (std::string& zone : entry.unusedDropZones) {
            zone = file.ReadString();
        }
        entry.collected = file.ReadUInt32();
    }
    read.firstVisibleSlot = file.ReadInt32();
    read.locked = file.ReadBool();
    *this = std::move(read);
}

void DialogRecord::Clear()
{
    running = false;
    modal = false;
    dialogName.clear();
    phraseIndex = 0;
}

AlternativeStateHolder::AlternativeStateHolder() = default;

AlternativeStateHolder::~AlternativeStateHolder() = default;

ProfileSceneBase::ProfileSceneBase(const std::string& name) : m_name(name) {}

ProfileSceneBase::~ProfileSceneBase() = default;

ProfileScene::ProfileScene(const std::string& name) : ProfileSceneBase(name), m_states(1) {}

void ProfileScene::SelectState(i32 index)
{
    // An index outside the states selects 0; for example -1 or 3 with two states both give 0.
    m_current = index >= 0 && static_cast<u32>(index) < m_states.size() ? index : 0;
}

void ProfileScene::SetStateCount(u32 count)
{
    // A count of zero is raised to one so state 0 always exists. The current index is checked
    // again because shrinking can leave it out of range.
    m_states.resize(count == 0 ? 1 : count);
    SelectState(m_current);
}

void ProfileScene::Write(FileBinary& file) const
{
    // The index is written unchanged; it is only clamped when read back.
    file.WriteInt32(m_current);
    file.WriteUInt32(static_cast<u32>(m_states.size()));
    for (const State& state : m_states) {
        file.WriteStringVector(state.names);
        file.WriteUInt32(static_cast<u32>(state.nameFlags.size()));
        for (const auto& pair : state.nameFlags) {
            file.WriteString(pair.first);
            file.WriteBool(pair.second);
        }
    }
}

void ProfileScene::Read(FileBinary& file)
{
    const i32 current = file.ReadInt32();
    const u32 count = file.ReadUInt32();
    // 8 is the smallest size of one state: its two 4-byte counts with no names and no pairs.
    RequireCount(file, count, 8, "Scene state");
    std::vector<State> states(count);
    for (State& state : states) {
        const u32 names = file.ReadUInt32();
        RequireCount(file, names, kShortStringMin, "Scene name");
        state.names.resize(names);
        for (std::string& name : state.names) {
            name = file.ReadString();
        }
        const u32 pairs = file.ReadUInt32();
        // A pair takes at least a short string plus its one-byte flag.
        RequireCount(file, pairs, kShortStringMin + 1, "Scene pair");
        state.nameFlags.resize(pairs);
        for (auto& pair : state.nameFlags) {
            pair.first = file.ReadString();
            pair.second = file.ReadBool();
        }
    }
    // A record keeps at least one state, and an index outside the states selects state 0.
    if (states.empty()) {
        states.resize(1);
    }
    // Nothing is changed until every state has been read, so a damaged record leaves the previous
    // states in place.
    m_states = std::move(states);
    SelectState(current);
}

// The part folder is profileFolder + "\" + partName; every side-file path below is built on it.
GamePartState::GamePartState(const std::wstring& profileFolder, const std::wstring& partName)
    : m_partFolder(profileFolder + L"\\" + partName), m_partName(partName)
{
}

GamePartState::~GamePartState()
{
    // The hint system reads the variable store: it goes first.
    m_hints.reset();
}

void GamePartState::CreateHintSystem()
{
    m_hints.reset();
    const std::string part = LumoraEngine::WideToString(m_partName);
    HintSystemSources sources;
    // The new system is tied to whichever store is current, which is why Activate and Reset create
    // the store before calling this. The file names follow the part name; for example, part "p1"
    // reads data\hint_system\quest_p1.xml.
    sources.variables = m_variables.get();
    sources.navigationPath = "data\\hint_system\\navigation_" + part + ".xml";
    sources.questPath = "data\\hint_system\\quest_" + part + ".xml";
    sources.alternativePath = "data\\hint_system\\quest_specialty_" + part + ".xml";
    m_hints = std::make_unique<HintSystem>(sources);
}

// Starts a fresh part in memory. Unlike Reset, it leaves the folder, the scene records, the
// mini-game states and m_valueB as they are.
void GamePartState::Activate()
{
    // The hints are dropped before the store they read is replaced, and they are rebuilt only
    // after the new store exists.
    m_hints.reset();
    m_playTime = 0.0f;
    m_valueA = 1.0f;
    m_inventory = std::make_unique<InventoryState>();
    m_variables = std::make_unique<SceneTools::SceneVariableManager>();
    m_subscreens = std::make_unique<SubscreenManagerState>();
    m_inventorySubscreens = std::make_unique<SubscreenManagerState>();
    CreateHintSystem();
    SetLevel(0, 0);
    m_completed = false;
    m_dialog = std::make_unique<DialogRecord>();
}

void GamePartState::Reset(const std::wstring& partFolder)
{
    m_hints.reset();
    m_inventory = std::make_unique<InventoryState>();
    // Deleting the given folder means old side files cannot turn up in a later Load.
    LumoraEngine::DeletePath(partFolder);
    SetLevel(0, 0);
    m_valueA = 1.0f;
    m_valueB = 0;
    m_playTime = 0.0f;
    m_variables = std::make_unique<SceneTools::SceneVariableManager>();
    CreateHintSystem();
    m_subscreens = std::make_unique<SubscreenManagerState>();
    m_inventorySubscreens = std::make_unique<SubscreenManagerState>();
    m_scenes.clear();
    m_miniGames.clear();
    m_completed = false;
}

void GamePartState::Save(FileBinary& file)
{
    // Mini-game states are written to their own folders first, separately from the header block.
    SaveMiniGameStates();

    file.WriteInt32(m_levelStage);
    file.WriteInt32(m_levelIndex);
    file.WriteFloat(m_valueA);
    file.WriteInt32(m_valueB);
    file.WriteFloat(m_playTime);
    file.WriteBool(m_completed);
    // Only the scene names go into the header; Load reads each scene's contents from its own .sif
    // file.
    file.WriteUInt32(static_cast<u32>(m_scenes.size()));
    for (const auto& scene : m_scenes) {
        file.WriteString(scene->GetName());
    }
    // A missing sub-screen state or dialog is written as a default one, so Load always finds both
    // blocks and the dialog fields.
    const SubscreenManagerState none;
    (m_subscreens != nullptr ? *m_subscreens : none).Save(file);
    (m_inventorySubscreens != nullptr ? *m_inventorySubscreens : none).Save(file);
    WriteDialog(file, m_dialog != nullptr ? *m_dialog : DialogRecord());

    // A pending alternative puzzle state is written to its stored path and then dropped, so a
    // later restore reads the file instead of memory.
    if (m_holder != nullptr) {
        if (m_holder->state != nullptr) {
            m_holder->state->Save(m_holder->path);
        }
        m_holder.reset();
    }
    SaveInventory();
    SaveHintSystemState();
    SaveVariables();
}

void GamePartState::Load(FileBinary& file)
{
    // The whole block is read before any of it is taken.
    const i32 stage = file.ReadInt32();
    const i32 index = file.ReadInt32();
    const LumoraEngine::f32 valueA = file.ReadFloat();
    const i32 valueB = file.ReadInt32();
    const LumoraEngine::f32 playTime = file.ReadFloat();
    const bool completed = file.ReadBool();
    const u32 count = file.ReadUInt32();
    // Each name takes at least a short string's 2 bytes.
    RequireCount(file, count, kShortStringMin, "Scene record");
    std::vector<std::string> names(count);
    for (std::string& name : names) {
        name = file.ReadString();
        // The names become file names under the part folder, so a name that fails IsSafeRecordName
        // is treated as damage before any path is built from it.
        if (!IsSafeRecordName(name)) {
            throw FileError(L"Scene record name '" + LumoraEngine::StringToWide(name) + L"' in '" + file.GetPath() +
                            L"' is damaged");
        }
    }
    auto subscreens = std::make_unique<SubscreenManagerState>();
    subscreens->Load(file);
    auto inventorySubscreens = std::make_unique<SubscreenManagerState>();
    inventorySubscreens->Load(file);
    auto dialog = std::make_unique<DialogRecord>();
    dialog->running = file.ReadBool();
    dialog->modal = file.ReadBool();
    dialog->dialogName = file.ReadString();
    dialog->phraseIndex = file.ReadInt32();

    // From here on only values already read are applied; no side file has been opened yet.
    SetLevel(stage, index);
    m_valueA = valueA;
    m_valueB = valueB;
    m_playTime = playTime;
    m_completed = completed;
    m_subscreens = std::move(subscreens);
    m_inventorySubscreens = std::move(inventorySubscreens);
    m_dialog = std::move(dialog);

    // GetProfileScene creates a record for each name that has none, and LoadSceneItems fills it
    // from the scene's file.
    for (const std::string& name : names) {
        LoadSceneItems(*GetProfileScene(name));
    }
    LoadInventory();
    LoadHintSystemState();
    LoadVariables();
}

bool GamePartState::IsSafeRecordName(const std::string& name)
{
    // For example, "hall" passes, while "", ".", "..", "a/b" and "a\b" all fail.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

ProfileScene* GamePartState::FindProfileScene(const std::string& name) const
{
    for (const auto& scene : m_scenes) {
        if (scene->GetName() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

ProfileScene* GamePartState::GetProfileScene(const std::string& name)
{
    if (ProfileScene* scene = FindProfileScene(name)) {
        return scene;
    }
    // An unknown name gets a new record with one empty state, appended so the save order follows
    // first use.
    m_scenes.push_back(std::make_unique<ProfileScene>(name));
    return m_scenes.back().get();
}

std::wstring GamePartState::SceneItemsPath(const std::string& name) const
{
    // For example, part folder P and scene "hall" give P\hall.sif.
    return m_partFolder + L"\\" + LumoraEngine::StringToWide(name) + L".sif";
}

std::wstring GamePartState::AlternativeStatePath(const std::string& place) const
{
    return m_partFolder + L"\\ho_alternative_state_" + LumoraEngine::StringToWide(place) + L".hst";
}

void GamePartState::SaveSceneItems(const ProfileScene& record)
{
    WriteSideFile(SceneItemsPath(record.GetName()), [&](FileBinary& file) { record.Write(file); });
}

void GamePartState::LoadSceneItems(ProfileScene& record)
{
    const std::wstring path = SceneItemsPath(record.GetName());
    // Without a file only state 0 is emptied; the current index and any other states are kept.
    if (!LumoraEngine::FileExists(path)) {
        record.GetState(0).names.clear();
        record.GetState(0).nameFlags.clear();
        return;
    }
    record.Read(*OpenSideFile(path));
}

void GamePartState::SaveHintSystemState()
{
    if (m_hints != nullptr) {
        WriteSideFile(HintSystemStatePath(), [&](FileBinary& file) { m_hints->SaveState(file); });
    }
}

void GamePartState::LoadHintSystemState()
{
    if (m_hints != nullptr && LumoraEngine::FileExists(HintSystemStatePath())) {
        m_hints->LoadState(*OpenSideFile(HintSystemStatePath()));
    }
}

void GamePartState::SaveVariables()
{
    if (m_variables == nullptr) {
        return;
    }
    // The store fills a state object that it creates, and that object writes the variables file;
    // LoadVariables does the same steps in reverse.
    std::unique_ptr<SceneTools::SceneVariableManagerState> state(m_variables->CreateState());
    m_variables->SaveState(*state);
    state->SaveToFile(VariablesPath());
}

void GamePartState::LoadVariables()
{
    if (m_variables == nullptr || !LumoraEngine::FileExists(VariablesPath())) {
        return;
    }
    std::unique_ptr<SceneTools::SceneVariableManagerState> state(m_variables->CreateState());
    state->LoadFromFile(VariablesPath());
    m_variables->LoadState(*state);
}

void GamePartState::SaveInventory()
{
    const InventoryState empty;
    // A missing inventory is saved as an empty one, so the inventory file exists after every save.
    const InventoryState& inventory = m_inventory != nullptr ? *m_inventory : empty;
    WriteSideFile(InventoryPath(), [&](FileBinary& file) { inventory.Write(file); });
}

void GamePartState::LoadInventory()
{
    // The new inventory is built separately and swapped in after a successful read. Without a file
    // it stays empty, so an earlier inventory never survives a Load.
    auto inventory = std::make_unique<InventoryState>();
    if (LumoraEngine::FileExists(InventoryPath())) {
        inventory->Read(*OpenSideFile(InventoryPath()));
    }
    m_inventory = std::move(inventory);
}

std::wstring GamePartState::MiniGameFolder(const std::string& name) const
{
    return m_partFolder + L"\\" + LumoraEngine::StringToWide(name);
}

void GamePartState::StoreMiniGameState(MiniGameBase& miniGame)
{
    // operator[] inserts an empty slot for a new name. The state object is created once and
    // refilled on every later store.
    std::unique_ptr<MiniGameStateBase>& entry = m_miniGames[miniGame.GetName()];
    if (entry == nullptr) {
        entry.reset(miniGame.CreateState());
    }
    miniGame.SaveToState(*entry);
}

void GamePartState::RestoreMiniGameState(MiniGameBase& miniGame)
{
    // A state held in memory takes priority. The folder is read only when none is held, and the
    // loaded state is kept so later restores skip the disk.
    if (const MiniGameStateBase* state = FindMiniGameState(miniGame.GetName())) {
        miniGame.LoadFromState(*state);
        return;
    }
    const std::wstring folder = MiniGameFolder(miniGame.GetName());
    if (!LumoraEngine::FolderExists(folder)) {
        return;
    }
    std::unique_ptr<MiniGameStateBase> state(miniGame.CreateState());
    state->Load(folder);
    miniGame.LoadFromState(*state);
    m_miniGames[miniGame.GetName()] = std::move(state);
}

void GamePartState::SaveMiniGameStates()
{
    for (const auto& entry : m_miniGames) {
        // Every held state is written to the folder named after its mini-game, whether or not it
        // changed since it was restored.
        entry.second->Save(MiniGameFolder(entry.first));
    }
}

MiniGameStateBase* GamePartState::FindMiniGameState(const std::string& name) const
{
    const auto found = m_miniGames.find(name);
    return found == m_miniGames.end() ? nullptr : found->second.get();
}

void GamePartState::SetMiniGameState(const std::string& name, std::unique_ptr<MiniGameStateBase> state)
{
    m_miniGames[name] = std::move(state);
}

void GamePartState::StoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place)
{
    // Only one alternative state is held at a time; storing a new one replaces any pending state,
    // whatever place it was stored for.
    m_holder.reset();
    auto holder = std::make_unique<AlternativeStateHolder>();
    holder->state.reset(puzzle.CreateState());
    puzzle.SaveState(*holder->state);
    holder->path = AlternativeStatePath(place);
    m_holder = std::move(holder);
}

void GamePartState::RestoreAlternativeMinigameState(HoAlternativeMinigame& puzzle, const std::string& place)
{
    // A held state is used whatever place it was stored under; otherwise this place's file is read
    // when it exists, and nothing happens when it does not.
    if (m_holder != nullptr && m_holder->state != nullptr) {
        puzzle.LoadState(*m_holder->state);
        return;
    }
    const std::wstring path = AlternativeStatePath(place);
    if (LumoraEngine::FileExists(path)) {
        std::unique_ptr<HoAlternativeMinigameState> state(puzzle.CreateState());
        state->Load(path);
        puzzle.LoadState(*state);
    }
}

} // namespace QuestEngine

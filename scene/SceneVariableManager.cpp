/*
 * Keeps a scene's string variables by name and their saved form. The manager maps each name to a
 * heap string, and GetVariable returns a shared empty string for unknown names without creating
 * them. SaveState flattens the map into alternating name and value strings in a
 * SceneVariableManagerState. That state writes and reads them as a u32 pair count followed by
 * sized strings, wrapped in a FileFormat with its magic and version when saved to a file.
 * LoadState sets each pair on top of the existing variables.
 */
#include "scene/SceneVariableManager.h"

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "gametools/FileFormat.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

const char kMagic[] = "SVMSF";
constexpr u32 kVersion = 100;
// A long string takes its u32 length and its NUL at least.
constexpr u64 kSmallestString = 5;

} // namespace

const std::string SceneVariableManager::s_empty;

SceneVariableManagerState::SceneVariableManagerState() = default;

SceneVariableManagerState::~SceneVariableManagerState() = default;

void SceneVariableManagerState::Write(FileBinary& file) const
{
    // A trailing name without a value is neither counted nor written.
    file.WriteUInt32(static_cast<u32>(m_strings.size() / 2));
    for (size_t i = 0; i + 1 < m_strings.size(); i += 2) {
        file.WriteSizedString(m_strings[i]);
        file.WriteSizedString(m_strings[i + 1]);
    }
}

void SceneVariableManagerState::Read(FileBinary& file)
{
    const u32 pairs = file.ReadUInt32();
    // Each pair needs at least 10 bytes, so 100 pairs need 1000 remaining bytes before anything is
    // read.
    if (static_cast<u64>(pairs) * 2 * kSmallestString > file.GetRemaining()) {
        throw FileError(L"Failed to read " + std::to_wstring(pairs) + L" variables from '" + file.GetPath() +
                        L"' file");
    }
    std::vector<std::string> strings;
    strings.reserve(static_cast<size_t>(pairs) * 2);
    for (u32 i = 0; i < pairs * 2; ++i) {
        strings.push_back(file.ReadSizedString());
    }
    // The strings are swapped in only after all have been read, so a throw while reading leaves
    // the state unchanged.
    m_strings.swap(strings);
}

void SceneVariableManagerState::SaveToFile(const std::wstring& path) const
{
    GameTools::FileFormat(kMagic, kVersion, false).Save(path, [this](FileBinary& file) { Write(file); });
}

void SceneVariableManagerState::LoadFromFile(const std::wstring& path)
{
    GameTools::FileFormat format(kMagic, kVersion, false);
    std::unique_ptr<FileBinary> file = format.Open(path, false, false, nullptr);
    Read(*file);
    format.Close(file.get());
}

SceneVariableManager::SceneVariableManager() = default;

SceneVariableManager::~SceneVariableManager() = default;

void SceneVariableManager::SetVariable(const std::string& name, const std::string& value)
{
    *GetOrCreateVariable(name) = value;
}

// Unknown names return the static empty string, and the map is not changed.
const std::string& SceneVariableManager::GetVariable(const std::string& name) const
{
    const auto found = m_variables.find(name);
    return found == m_variables.end() ? s_empty : *found->second;
}

std::string* SceneVariableManager::GetOrCreateVariable(const std::string& name)
{
    // operator[] inserts an empty pointer for a new name, which is filled here; existing values
    // keep their address.
    std::unique_ptr<std::string>& value = m_variables[name];
    if (value == nullptr) {
        value = std::make_unique<std::string>();
    }
    return value.get();
}

SceneVariableManagerState* SceneVariableManager::CreateState() const { return new SceneVariableManagerState(); }

void SceneVariableManager::SaveState(SceneVariableManagerState& state) const
{
    std::vector<std::string>& strings = state.GetStrings();
    strings.clear();
    strings.reserve(m_variables.size() * 2);
    for (const auto& variable : m_variables) {
        strings.push_back(variable.first);
        strings.push_back(*variable.second);
    }
}

void SceneVariableManager::LoadState(const SceneVariableManagerState& state)
{
    const std::vector<std::string>& strings = state.GetStrings();
    // Existing variables are not cleared: loaded names overwrite, others stay, and a repeated name
    // keeps its last value.
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        SetVariable(strings[i], strings[i + 1]);
    }
}

} // namespace SceneTools

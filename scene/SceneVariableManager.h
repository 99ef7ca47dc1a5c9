#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace LumoraEngine {
class FileBinary;
}

namespace SceneTools {

// The saved form of a variable store: names and values alternately.
class SceneVariableManagerState {
public:
    SceneVariableManagerState();
    virtual ~SceneVariableManagerState();

    // Record body: u32 pair count, then name and value of every pair as long strings.
    void Write(LumoraEngine::FileBinary& file) const;
    // Reads a record body; on a FileError the state is left as it was.
    void Read(LumoraEngine::FileBinary& file);

    // The variables file: the common header ("SVMSF", version 100, no sums) and the record body.
    // Written through a temporary file renamed over the old one; FileError reaches the caller, the
    // previous file then stays whole.
    void SaveToFile(const std::wstring& path) const;
    void LoadFromFile(const std::wstring& path);

    std::vector<std::string>& GetStrings() { return m_strings; }
    const std::vector<std::string>& GetStrings() const { return m_strings; }

private:
    std::vector<std::string> m_strings;
};

// Named string variables: the channel between handlers, game logic, HUD and scripts. Variables are
// never removed and each value lives on its own allocation, so a pointer from GetOrCreateVariable
// stays valid (and live) while the store lives.
class SceneVariableManager {
public:
    SceneVariableManager();
    SceneVariableManager(const SceneVariableManager&) = delete;
    SceneVariableManager& operator=(const SceneVariableManager&) = delete;
    virtual ~SceneVariableManager();

    void SetVariable(const std::string& name, const std::string& value);
    // The value, or the shared empty string; never creates a variable.
    const std::string& GetVariable(const std::string& name) const;
    // The live value string, made empty when the variable is new.
    std::string* GetOrCreateVariable(const std::string& name);
    void GetOrCreateVariable(const std::string& name, std::string*& out) { out = GetOrCreateVariable(name); }

    SceneVariableManagerState* CreateState() const;
    void SaveState(SceneVariableManagerState& state) const;
    // Sets every pair of the state; variables it does not name keep their values.
    void LoadState(const SceneVariableManagerState& state);

    size_t GetVariableCount() const { return m_variables.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<std::string>> m_variables;
    static const std::string s_empty;
};

} // namespace SceneTools

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace TheGame {

class ScoreState;

// One entry of the score tables.
struct ScoreEntry {
    // 1 for a "plate" element, 0 for any other.
    LumoraEngine::i32 kind = 0;
    // -1 when the element has no "points".
    LumoraEngine::i32 points = -1;
    // Read for plates only.
    std::string iconName;
    bool addScore = true;
};

// The score tables ("score.xml") and the pop-up settings ("score_settings.xml"), with the set of names
// the profile carries. The HUD loads them when it is made; a file that cannot be read ends the run.
class ScoreManager {
public:
    ScoreManager(const std::string& platesFile, const std::string& settingsFile);
    ScoreManager(const ScoreManager&) = delete;
    ScoreManager& operator=(const ScoreManager&) = delete;
    ~ScoreManager();

    void LoadPlates(const std::string& file);
    void LoadSettings(const std::string& file);

    // The names become a copy of the state's manager names, and back.
    void LoadState(const ScoreState& state);
    void SaveState(ScoreState& state) const;

    // The entry of that name, or null.
    const ScoreEntry* FindEntry(const std::string& name) const;
    std::size_t GetEntryCount() const { return m_plates.size(); }
    const LumoraEngine::Vector2& GetPopupDisplacement() const { return m_popupDisplacement; }
    std::set<std::string>& GetNames() { return m_names; }

private:
    std::set<std::string> m_names;
    std::map<std::string, std::unique_ptr<ScoreEntry>> m_plates;
    LumoraEngine::Vector2 m_popupDisplacement;
};

} // namespace TheGame

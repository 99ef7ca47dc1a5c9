#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}
namespace GUITools {
class GUITextTool;
}

namespace QuestEngine {

// A named goal: plain (a negative total, received at once) or counted up to its total, each
// contributing event counted once by its key.
class Achievement {
public:
    Achievement(const std::string& id, LumoraEngine::i32 total);
    virtual ~Achievement();

    // Nothing for a non-empty key already counted; a counted one is filled; the key is recorded.
    void Receive(const std::string& key);
    // Nothing for a key already counted (the empty key too, once recorded); current grows by amount
    // up to the total; received when it reaches the total.
    void SetProgress(const std::string& key, LumoraEngine::i32 amount);

    // The text ids of the title and the description in the text table.
    std::string GetTitleId() const { return "gameplay/achievements/" + m_id + "/title"; }
    std::string GetDescriptionId() const { return "gameplay/achievements/" + m_id + "/description"; }
    // The description text with, for a counted achievement, "%CURRENT_COUNT%", "%TOTAL_COUNT%" and
    // "%PROGRESS%" (whole percent, 0 for a total not above 0) replaced in any letter case; kept and
    // returned.
    const std::wstring& FormatDescription(const std::wstring& text);
    // The title and the formatted description from the text table.
    const std::wstring& GetTitle(const GUITools::GUITextTool& texts) const;
    const std::wstring& GetDescription(const GUITools::GUITextTool& texts);

    bool IsCounted() const { return m_total >= 0; }
    const std::string& GetId() const { return m_id; }
    const std::vector<std::string>& GetKeys() const { return m_keys; }
    bool IsReceived() const { return m_received; }
    const std::wstring& GetDescription() const { return m_description; }
    LumoraEngine::i32 GetTotal() const { return m_total; }
    LumoraEngine::i32 GetCurrent() const { return m_current; }

    // One record of the achievements file: short string id, u8 received, u32 current, u32 total,
    // u32 key count and the keys.
    void Write(LumoraEngine::FileBinary& file) const;
    // Reads a whole record into a new achievement (FileError when it is damaged).
    static std::unique_ptr<Achievement> Read(LumoraEngine::FileBinary& file);

private:
    bool HasKey(const std::string& key) const;

    std::string m_id;
    std::vector<std::string> m_keys;
    bool m_received = false;
    std::wstring m_description;
    LumoraEngine::i32 m_total = 0;
    LumoraEngine::i32 m_current = 0;
};

// A player's achievements, in registration order.
class AchievementManager {
public:
    AchievementManager();
    AchievementManager(const AchievementManager&) = delete;
    AchievementManager& operator=(const AchievementManager&) = delete;
    virtual ~AchievementManager();

    // An id already registered is logged and the existing achievement answered unchanged.
    Achievement* AddAchievement(const std::string& id, LumoraEngine::i32 total);
    Achievement* FindAchievement(const std::string& id) const;
    // An id not registered ends the run.
    void ReceiveAchievement(const std::string& id, const std::string& key);
    // An id not registered is logged.
    void SetProgress(const std::string& id, const std::string& key, LumoraEngine::i32 amount);
    bool IsReceived(const std::string& id) const;
    LumoraEngine::i32 CountReceived() const;
    // Stores the received count; true when exactly one registered achievement is not received.
    bool IsAllButOneReceived();
    // Per achievement, joined by "|": "unlocked", "locked" or current/total.
    std::string GetStateString() const;

    // One record per registered achievement, no count in front.
    void Save(LumoraEngine::FileBinary& file) const;
    // Reads as many records as achievements are registered, all before any is taken; FileError when
    // the file is damaged.
    void Load(LumoraEngine::FileBinary& file);

    LumoraEngine::u32 GetCount() const { return static_cast<LumoraEngine::u32>(m_list.size()); }
    Achievement* GetAchievement(LumoraEngine::u32 index) const { return m_list.at(index).get(); }
    LumoraEngine::i32 GetReceivedCount() const { return m_receivedCount; }

private:
    std::map<std::string, Achievement*> m_byId;
    std::vector<std::unique_ptr<Achievement>> m_list;
    LumoraEngine::i32 m_receivedCount = 0;
};

} // namespace QuestEngine

/*
 * Tracks achievements and their progress and stores them in a binary file. Each Achievement keeps
 * its id, total, current count, received flag and the keys already applied; a key that was used
 * once is not applied again. AchievementManager owns the achievements in a vector in the order
 * they were added and indexes them by id with raw pointers. Save writes them in that order, and
 * Load reads back exactly as many records as are registered, then rebuilds the index.
 */
#include "quest/Achievements.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "guitools/GUITextTool.h"
#include "quest/QuestGraph.h"
#include "quest/SideFiles.h"

namespace QuestEngine {

using LumoraEngine::FileBinary;
using LumoraEngine::i32;
using LumoraEngine::u32;

Achievement::Achievement(const std::string& id, i32 total) : m_id(id), m_total(total) {}

Achievement::~Achievement() = default;

bool Achievement::HasKey(const std::string& key) const
{
    return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

void Achievement::Receive(const std::string& key)
{
    // A non-empty key already seen is ignored; the empty key is never matched here, so it is
    // accepted and stored again on each call.
    if (!key.empty() && HasKey(key)) {
        return;
    }
    // A counted achievement jumps straight to its total when it is received.
    if (IsCounted()) {
        m_current = m_total;
    }
    // The key is checked before it is kept, because Write saves every key to the file.
    LumoraEngine::RequireStorableName(key, "Achievement '" + m_id + "': key");
    m_keys.push_back(key);
    m_received = true;
}

void Achievement::SetProgress(const std::string& key, i32 amount)
{
    // Unlike Receive, any key already present, including the empty one, makes this call do
    // nothing.
    if (HasKey(key)) {
        return;
    }
    // The sum is formed in 64 bits and capped at the total: current 8, amount 5 and total 10 give
    // 10, which marks the achievement received.
    const LumoraEngine::i64 sum = static_cast<LumoraEngine::i64>(m_current) + amount;
    m_current = static_cast<i32>(std::min<LumoraEngine::i64>(sum, m_total));
    LumoraEngine::RequireStorableName(key, "Achievement '" + m_id + "': key");
    m_keys.push_back(key);
    if (m_current == m_total) {
        m_received = true;
    }
}

const std::wstring& Achievement::FormatDescription(const std::wstring& text)
{
    m_description = text;
    if (IsCounted()) {
        // The percentage is rounded, so 2 of 3 gives 67; a total of 0 or less gives 0 and avoids
        // the division.
        const long progress = m_total > 0 ? std::lround(static_cast<double>(m_current) / m_total * 100.0) : 0;
        LumoraEngine::ReplaceAllNoCaseW(m_description, L"%CURRENT_COUNT%", std::to_wstring(m_current));
        LumoraEngine::ReplaceAllNoCaseW(m_description, L"%TOTAL_COUNT%", std::to_wstring(m_total));
        LumoraEngine::ReplaceAllNoCaseW(m_description, L"%PROGRESS%", std::to_wstring(progress));
    }
    // The result lives in m_description, so the returned reference holds until the next formatting
    // call.
    return m_description;
}

const std::wstring& Achievement::GetTitle(const GUITools::GUITextTool& texts) const
{
    return texts.GetText(GetTitleId());
}

const std::wstring& Achievement::GetDescription(const GUITools::GUITextTool& texts)
{
    return FormatDescription(texts.GetText(GetDescriptionId()));
}

void Achievement::Write(FileBinary& file) const
{
    // Read takes the fields back in exactly this order.
    file.WriteString(m_id);
    file.WriteBool(m_received);
    file.WriteInt32(m_current);
    file.WriteInt32(m_total);
    file.WriteStringVector(m_keys);
}

std::unique_ptr<Achievement> Achievement::Read(FileBinary& file)
{
    std::string id = file.ReadString();
    const bool received = file.ReadBool();
    const i32 current = file.ReadInt32();
    const i32 total = file.ReadInt32();
    // The achievement is built with the stored total and then given the stored flag and count.
    auto achievement = std::make_unique<Achievement>(id, total);
    achievement->m_received = received;
    achievement->m_current = current;
    const u32 keys = file.ReadUInt32();
    // The key count is checked against the file before the vector is sized.
    RequireCount(file, keys, 2, "Achievement key");
    achievement->m_keys.resize(keys);
    for (std::string& key : achievement->m_keys) {
        key = file.ReadString();
    }
    return achievement;
}

AchievementManager::AchievementManager() = default;

AchievementManager::~AchievementManager() = default;

Achievement* AchievementManager::AddAchievement(const std::string& id, i32 total)
{
    // A duplicate id is logged and the existing achievement is returned with its total unchanged.
    if (Achievement* existing = FindAchievement(id)) {
        LumoraEngine::LogErrorText(LumoraEngine::StringToWide("Achievement '" + id + "' is already received!"));
        return existing;
    }
    LumoraEngine::RequireStorableName(id, "Achievement"); // the achievements file keeps it
    m_list.push_back(std::make_unique<Achievement>(id, total));
    // m_byId points at objects owned by the unique_ptrs, so their addresses stay valid when m_list
    // grows.
    m_byId[id] = m_list.back().get();
    return m_list.back().get();
}

Achievement* AchievementManager::FindAchievement(const std::string& id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

void AchievementManager::ReceiveAchievement(const std::string& id, const std::string& key)
{
    Achievement* achievement = FindAchievement(id);
    if (achievement == nullptr) {
        // A missing id here goes to QuestFatal, whereas SetProgress only logs it.
        QuestFatal("ReceiveAchievement: Cannot find achievement '" + id + "'");
    }
    achievement->Receive(key);
}

void AchievementManager::SetProgress(const std::string& id, const std::string& key, i32 amount)
{
    Achievement* achievement = FindAchievement(id);
    if (achievement == nullptr) {
        LumoraEngine::LogErrorText(LumoraEngine::StringToWide("Can't find achievement '" + id + "' to set progress!"));
        return;
    }
    achievement->SetProgress(key, amount);
}

bool AchievementManager::IsReceived(const std::string& id) const
{
    const Achievement* achievement = FindAchievement(id);
    return achievement != nullptr && achievement->IsReceived();
}

i32 AchievementManager::CountReceived() const
{
    return static_cast<i32>(std::count_if(m_list.begin(), m_list.end(), [](const auto& a) { return a->IsReceived(); }));
}

bool AchievementManager::IsAllButOneReceived()
{
    // The count is cached in m_receivedCount; for example 10 achievements with 9 received give
    // true.
    m_receivedCount = CountReceived();
    return static_cast<LumoraEngine::i64>(m_list.size()) - m_receivedCount == 1;
}

std::string AchievementManager::GetStateString() const
{
    std::string text;
    for (const auto& achievement : m_list) {
        // The first element is found by comparing addresses, so no "|" comes before it, for
        // example "unlocked|3/10|locked".
        if (&achievement != &m_list.front()) {
            text += "|";
        }
        if (achievement->IsReceived()) {
            text += "unlocked";
        } else if (achievement->IsCounted() && achievement->GetCurrent() != 0) {
            text += std::to_string(achievement->GetCurrent()) + "/" + std::to_string(achievement->GetTotal());
        } else {
            text += "locked";
        }
    }
    return text;
}

void AchievementManager::Save(FileBinary& file) const
{
    for (const auto& achievement : m_list) {
        achievement->Write(file);
    }
}

void AchievementManager::Load(FileBinary& file)
{
    // The records are read into a local vector first, so an exception while reading leaves the
    // list and index as they were.
    std::vector<std::unique_ptr<Achievement>> read;
    read.reserve(m_list.size());
    // Records are read by position and carry their own ids, so the file must hold at least as many
    // records as are registered now.
    for (size_t i = 0; i < m_list.size(); ++i) {
        read.push_back(Achievement::Read(file));
    }
    // The index is rebuilt because its old pointers go away with the replaced list.
    m_byId.clear();
    m_list = std::move(read);
    for (const auto& achievement : m_list) {
        m_byId[achievement->GetId()] = achievement.get();
    }
}

} // namespace QuestEngine

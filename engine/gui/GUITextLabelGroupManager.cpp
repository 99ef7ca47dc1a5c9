/*
 * Keeps named groups of label pointers in a map ordered by name, holding an empty-name entry from
 * construction. Because joining first removes the label from whatever group holds it, a label sits
 * in at most one group; the lookups scan groups in name order and return shared empty statics when
 * nothing matches.
 */
#include "engine/gui/GUITextLabelGroupManager.h"

#include <algorithm>

namespace LumoraEngine {

namespace {
const std::string kNoName;
const std::vector<GUITextLabel*> kNoLabels;
} // namespace

GUITextLabelGroupManager::GUITextLabelGroupManager() { m_groups[std::string()]; }

GUITextLabelGroupManager::~GUITextLabelGroupManager() = default;

void GUITextLabelGroupManager::AddLabel(GUITextLabel* label, const std::string& name)
{
    // Leaving first keeps a label in one group only, so an empty name just removes it.
    RemoveLabel(label);
    if (name.empty()) {
        return;
    }
    std::vector<GUITextLabel*>& members = m_groups[name];
    if (std::find(members.begin(), members.end(), label) == members.end()) {
        members.push_back(label);
    }
}

void GUITextLabelGroupManager::RemoveLabel(GUITextLabel* label)
{
    for (auto& [name, members] : m_groups) {
        const auto it = std::find(members.begin(), members.end(), label);
        if (it != members.end()) {
            members.erase(it);
            return;
        }
    }
}

const std::string& GUITextLabelGroupManager::GetGroupName(const GUITextLabel* label) const
{
    for (const auto& [name, members] : m_groups) {
        if (std::find(members.begin(), members.end(), label) != members.end()) {
            return name;
        }
    }
    return kNoName;
}

const std::vector<GUITextLabel*>& GUITextLabelGroupManager::GetGroup(const std::string& name) const
{
    const auto it = m_groups.find(name);
    return it != m_groups.end() ? it->second : kNoLabels;
}

} // namespace LumoraEngine

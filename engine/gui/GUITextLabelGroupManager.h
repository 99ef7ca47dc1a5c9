#pragma once

#include <map>
#include <string>
#include <vector>

namespace LumoraEngine {

class GUITextLabel;

// Named groups of text labels that show their text at one common fitted scale. The manager does
// not own the labels.
class GUITextLabelGroupManager {
public:
    GUITextLabelGroupManager();
    GUITextLabelGroupManager(const GUITextLabelGroupManager&) = delete;
    GUITextLabelGroupManager& operator=(const GUITextLabelGroupManager&) = delete;
    virtual ~GUITextLabelGroupManager();

    // Leaves any group first; then joins the named one (not the empty name) unless already in it.
    void AddLabel(GUITextLabel* label, const std::string& name);
    // From the first group, in name order, that holds it.
    void RemoveLabel(GUITextLabel* label);
    // The first group, in name order, that holds the label; empty when none.
    const std::string& GetGroupName(const GUITextLabel* label) const;
    // Members in joining order; empty for the empty name and unknown names.
    const std::vector<GUITextLabel*>& GetGroup(const std::string& name) const;

private:
    std::map<std::string, std::vector<GUITextLabel*>> m_groups;
};

} // namespace LumoraEngine

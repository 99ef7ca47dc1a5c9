#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace GameTools {
template <class T>
class XMLNode;
}

namespace GUITools {
class GUITextTool;
}

namespace SceneTools {
class ScenePlayer;
}

namespace QuestEngine {

class ProfileScene;

// One hidden-object item.
class Item {
public:
    Item(const std::string& name, const std::string& layerFullName, const LumoraEngine::Vector2& hintPosition,
         const std::string& silhouetteName);
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    virtual ~Item();

    const std::string& GetName() const { return m_name; }
    const std::string& GetLayerFullName() const { return m_layerFullName; }
    bool IsFound() const { return m_found; }
    void MarkFound() { m_found = true; }
    const LumoraEngine::Vector2& GetHintPosition() const { return m_hintPosition; }
    const std::string& GetSilhouetteName() const { return m_silhouetteName; }

private:
    std::string m_name;
    std::string m_layerFullName;
    bool m_found = false;
    LumoraEngine::Vector2 m_hintPosition;
    std::string m_silhouetteName;
};

// One group of items with its display settings and its title.
class Group {
public:
    Group(const GUITools::GUITextTool* texts, const std::string& sceneName, const std::string& groupName,
          const LumoraEngine::Color& defaultColor);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    virtual ~Group();

    // An item element: adds the item unless the group holds its name, then takes the group
    // settings it carries ("is_inscribable" from every element, default false) and its extra layers.
    void ReadItem(const GameTools::XMLNode<char>& element);

    LumoraEngine::u32 GetItemCount() const { return static_cast<LumoraEngine::u32>(m_items.size()); }
    LumoraEngine::u32 GetRemainingItemCount() const;
    Item* GetItem(LumoraEngine::u32 index) const;
    Item* FindItem(const std::string& name) const;
    Item* GetFirstRemainingItem() const;

    // "gameplay/ho_items/<scene>/<group>/_" + remaining count (0, 1 for a one-item group), else
    // the text of "..._1" followed by " x" and the count; rebuilt when the remaining count changed.
    const std::wstring& GetTitleText();

    void SetHiddenFromList(bool hidden)
    {
        m_hiddenFromList = hidden;
        m_changed = true;
    }
    bool IsHiddenFromList() const { return m_hiddenFromList; }
    bool TakeChangedFlag()
    {
        const bool changed = m_changed;
        m_changed = false;
        return changed;
    }

    const std::string& GetGroupFont() const { return m_groupFont; }
    const LumoraEngine::Color& GetDefaultColor() const { return m_defaultColor; }
    // (-1, -1, -1, -1) until an item element gives "color".
    const LumoraEngine::Color& GetColor() const { return m_color; }
    const std::string& GetRevertColorCondition() const { return m_revertColorCondition; }
    const std::string& GetSilhouetteShader() const { return m_silhouetteShader; }
    const std::string& GetSceneName() const { return m_sceneName; }
    const std::string& GetGroupName() const { return m_groupName; }
    LumoraEngine::i32 GetListId() const { return m_listId; }
    bool IsInscribable() const { return m_inscribable; }
    const std::vector<std::string>& GetExtraLayers() const { return m_extraLayers; }

private:
    std::vector<std::unique_ptr<Item>> m_items;
    std::map<std::string, Item*> m_itemsByName;
    const GUITools::GUITextTool* m_texts = nullptr;
    std::string m_groupFont;
    LumoraEngine::Color m_defaultColor;
    LumoraEngine::Color m_color{-1.0f, -1.0f, -1.0f, -1.0f};
    std::string m_revertColorCondition;
    std::string m_silhouetteShader;
    std::string m_sceneName;
    std::string m_groupName;
    std::wstring m_title;
    LumoraEngine::i32 m_titleCount = -1;
    LumoraEngine::i32 m_listId = 0;
    bool m_inscribable = false;
    std::vector<std::string> m_extraLayers;
    bool m_hiddenFromList = false;
    bool m_changed = false;
};

// The item groups of one hidden-object list, read from its item-groups file.
class GroupManager {
public:
    // An empty path gives a manager without groups. A file that cannot be read, single and
    // silhouette mode together, and an item without "group" are fatal.
    GroupManager(const GUITools::GUITextTool* texts, const std::string& sceneName, const std::string& path);
    GroupManager(const GroupManager&) = delete;
    GroupManager& operator=(const GroupManager&) = delete;
    virtual ~GroupManager();

    Group* GetOrCreateGroup(const std::string& name);
    LumoraEngine::u32 GetRemainingItemCount() const;
    LumoraEngine::u32 GetUnfinishedGroupCount() const;
    Group* GetFirstUnfinishedGroup() const;
    // Swaps the group of that name with the group at the position (the last one when the position
    // lies past the end); an unknown name changes nothing.
    void MoveGroupTo(const std::string& name, LumoraEngine::u32 index);
    Group* FindGroupOfItem(const std::string& itemName) const;
    Item* FindItem(const std::string& itemName) const;

    // The group order and every item's found flag into the state of that index (grown to hold it).
    void SaveState(ProfileScene& scene, LumoraEngine::u32 index) const;
    // Saved group i swaps into position i (names past the group count are skipped); saved found
    // items are marked found (names no group holds are skipped).
    void LoadState(const ProfileScene& scene, LumoraEngine::u32 index);

    // Enables the extra layers of groups whose titles came on screen and disables those of groups
    // whose titles left it (unless a shown group lists them too). True when a group had changed.
    bool Update(SceneTools::ScenePlayer& player);

    // The "block_key" of the layer, or null.
    const char* FindBlockKey(const std::string& layerName) const;

    LumoraEngine::u32 GetGroupCount() const { return static_cast<LumoraEngine::u32>(m_groups.size()); }
    Group* GetGroup(LumoraEngine::u32 index) const { return index < m_groups.size() ? m_groups[index] : nullptr; }
    const LumoraEngine::Color& GetDefaultColor() const { return m_defaultColor; }
    // 0 plain, 1 single group, 2 silhouettes, 3 interactive.
    LumoraEngine::i32 GetListMode() const { return m_listMode; }
    bool IsWaitForFinishMode() const { return m_waitForFinish != 0; }
    bool IsHideAnimationMode() const { return m_hideAnimation != 0; }

private:
    const GUITools::GUITextTool* m_texts = nullptr;
    std::string m_sceneName;
    std::unique_ptr<GameTools::XMLNode<char>> m_root;
    std::map<std::string, std::unique_ptr<Group>> m_groupsByName;
    std::vector<Group*> m_groups;
    LumoraEngine::Color m_defaultColor{0.25f, 0.25f, 0.25f, 1.0f};
    LumoraEngine::i32 m_listMode = 0;
    LumoraEngine::u8 m_waitForFinish = 0;
    LumoraEngine::u8 m_hideAnimation = 0;
    std::vector<std::string> m_pendingLayers;
    std::map<std::string, const GameTools::XMLNode<char>*> m_blockKeys;
    std::set<std::string> m_missingLayers; // extra layers the scene lacks, logged once
};

} // namespace QuestEngine

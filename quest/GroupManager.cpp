/*
 * Reads an item-groups XML file into groups of hidden-object items and keeps, per group, which
 * items are found, its display settings and a cached title built from the text tool. GroupManager
 * owns each Group through m_groupsByName, while m_groups holds raw pointers in display order,
 * which MoveGroupTo, SaveState and LoadState rearrange. Each Group owns its Items and indexes them
 * by name. The parsed root is kept because m_blockKeys points into its nodes. SetHiddenFromList
 * only marks a group changed; the next Update applies the group's extra layers to the scene and
 * clears the mark.
 */
#include "quest/GroupManager.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"
#include "guitools/GUITextTool.h"
#include "quest/GamePartState.h"
#include "quest/QuestGraph.h"
#include "scene/SceneLayer.h"
#include "scene/ScenePlayer.h"

namespace QuestEngine {

using LumoraEngine::i32;
using LumoraEngine::u32;
using Node = GameTools::XMLNode<char>;

Item::Item(const std::string& name, const std::string& layerFullName, const LumoraEngine::Vector2& hintPosition,
           const std::string& silhouetteName)
    : m_name(name), m_layerFullName(layerFullName), m_hintPosition(hintPosition), m_silhouetteName(silhouetteName)
{
}

Item::~Item() = default;

Group::Group(const GUITools::GUITextTool* texts, const std::string& sceneName, const std::string& groupName,
             const LumoraEngine::Color& defaultColor)
    : m_texts(texts), m_defaultColor(defaultColor), m_sceneName(sceneName), m_groupName(groupName)
{
}

Group::~Group() = default;

void Group::ReadItem(const Node& element)
{
    // Item names are unique only within a group: a repeated element adds no item but still updates
    // the group settings and appends its extra layers below.
    const std::string& name = element.GetName();
    if (m_itemsByName.count(name) == 0) {
        std::string layer;
        std::string silhouette;
        LumoraEngine::Vector2 hint;
        element.GetAttribute("layer_full_name", layer);
        element.GetAttribute("silhouette_name", silhouette);
        element.GetAttribute("hint_position", hint);
        m_items.push_back(std::make_unique<Item>(name, layer, hint, silhouette));
        m_itemsByName[name] = m_items.back().get();
    }
    // Each attribute that is present overwrites the group setting, so the last element carrying it
    // wins; an absent attribute leaves the earlier value.
    element.GetAttribute("group_font", m_groupFont);
    element.GetAttribute("color", m_color);
    element.GetAttribute("revert_color_condition", m_revertColorCondition);
    element.GetAttribute("silhouette_shader", m_silhouetteShader);
    // Read as unsigned, then cast, and only when present, so m_listId stays 0 for groups whose
    // elements never name a list.
    unsigned listId = 0;
    if (element.GetAttribute("list_id", listId)) {
        m_listId = static_cast<i32>(listId);
    }
    // Unlike the settings above, this flag is cleared first, so the last element read alone
    // decides it.
    m_inscribable = false;
    element.GetAttribute("is_inscribable", m_inscribable);
    // Every child with "layer" is appended, repeats included.
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const char* layer = element.GetChild(i)->GetAttribute("layer");
        if (layer != nullptr) {
            m_extraLayers.emplace_back(layer);
        }
    }
}

u32 Group::GetRemainingItemCount() const
{
    return static_cast<u32>(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return !item->IsFound(); }));
}

Item* Group::GetItem(u32 index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

Item* Group::FindItem(const std::string& name) const
{
    const auto found = m_itemsByName.find(name);
    return found == m_itemsByName.end() ? nullptr : found->second;
}

Item* Group::GetFirstRemainingItem() const
{
    for (const auto& item : m_items) {
        if (!item->IsFound()) {
            return item.get();
        }
    }
    return nullptr;
}

const std::wstring& Group::GetTitleText()
{
    // m_titleCount starts at -1, so the first call always builds the title; later calls rebuild it
    // only when the remaining count has moved.
    const u32 remaining = GetRemainingItemCount();
    if (static_cast<i32>(remaining) == m_titleCount) {
        return m_title;
    }
    m_titleCount = static_cast<i32>(remaining);
    m_title.clear();
    // The count is recorded before this check, so without a text tool the empty title is cached
    // too.
    if (m_texts == nullptr) {
        return m_title;
    }
    const std::string prefix = "gameplay/ho_items/" + m_sceneName + "/" + m_groupName + "/_";
    // Example: three items with two remaining gives key ".../_2", none remaining gives ".../_0",
    // and a one-item group whose item is still left uses ".../_1".
    const std::string suffix = remaining == 0 ? "0" : GetItemCount() == 1 ? "1" : std::to_string(remaining);
    if (m_texts->HasText(prefix + suffix)) {
        m_title = m_texts->GetText(prefix + suffix);
    } else if (GetItemCount() == 1) {
        m_title = m_texts->GetText(prefix + "1");
    } else {
        m_title = m_texts->GetText(prefix + "1") + L" x" + std::to_wstring(remaining == 0 ? GetItemCount() : remaining);
    }
    return m_title;
}

GroupManager::GroupManager(const GUITools::GUITextTool* texts, const std::string& sceneName, const std::string& path)
    : m_texts(texts), m_sceneName(sceneName)
{
    if (path.empty()) {
        return;
    }
    Node* root = nullptr;
    try {
        // LoadFile fills root; a FileError becomes a fatal error, while a null root leaves the
        // manager empty with its default settings.
        GameTools::XMLParser().LoadFile(path, root);
    } catch (const LumoraEngine::FileError& error) {
        QuestFatal(LumoraEngine::WideToString(error.GetMessage()));
    }
    m_root.reset(root);
    if (m_root == nullptr) {
        return;
    }
    m_root->GetAttribute("default_color", m_defaultColor);
    bool single = false;
    bool silhouette = false;
    bool interactive = false;
    bool flag = false;
    m_root->GetAttribute("single_group_mode", single);
    m_root->GetAttribute("silhouette_mode", silhouette);
    m_root->GetAttribute("interactive_mode", interactive);
    // The three flags are applied in order, so interactive overrides silhouette, which overrides
    // single; only single with silhouette is fatal, and interactive may combine with either.
    if (single) {
        m_listMode = 1;
    }
    if (silhouette) {
        m_listMode = 2;
    }
    if (interactive) {
        m_listMode = 3;
    }
    if (single && silhouette) {
        QuestFatal("Both single_group_mode && silhouette_mode enabled in file:" + path);
    }
    // Both modes change only when their attribute is present and otherwise stay 0.
    if (m_root->GetAttribute("wait_for_finish_mode", flag)) {
        m_waitForFinish = flag ? 1 : 0;
    }
    flag = false;
    if (m_root->GetAttribute("hide_animation_mode", flag)) {
        m_hideAnimation = flag ? 1 : 0;
    }

    // Children are read in file order and a group is created on its first item, so the file fixes
    // the initial display order.
    for (int i = 0; i < m_root->GetChildCount(); ++i) {
        const Node& child = *m_root->GetChild(i);
        if (child.GetName().empty()) {
            continue; // a text piece
        }
        // Each key node with "layer_full_name" is stored as a pointer into m_root; emplace keeps
        // the first node when a layer name repeats.
        if (child.GetName() == "block_keys") {
            for (int k = 0; k < child.GetChildCount(); ++k) {
                const Node* key = child.GetChild(k);
                if (const char* layer = key->GetAttribute("layer_full_name")) {
                    m_blockKeys.emplace(layer, key);
                }
            }
            continue;
        }
        const char* group = child.GetAttribute("group");
        if (group == nullptr) {
            QuestFatal("Group attribute not found in " + path + " file!");
        }
        // The scene's record in the profile keeps both names.
        LumoraEngine::RequireStorableName(group, "Item group", path);
        LumoraEngine::RequireStorableName(child.GetName(), "Hidden-object item", path);
        GetOrCreateGroup(group)->ReadItem(child);
    }
}

GroupManager::~GroupManager() = default;

Group* GroupManager::GetOrCreateGroup(const std::string& name)
{
    // operator[] inserts an empty slot for a new name, which is filled at once, so the map never
    // keeps a null group and each group is appended to the display order exactly once.
    std::unique_ptr<Group>& slot = m_groupsByName[name];
    if (slot == nullptr) {
        slot = std::make_unique<Group>(m_texts, m_sceneName, name, m_defaultColor);
        m_groups.push_back(slot.get());
    }
    return slot.get();
}

u32 GroupManager::GetRemainingItemCount() const
{
    u32 count = 0;
    for (const Group* group : m_groups) {
        count += group->GetRemainingItemCount();
    }
    return count;
}

u32 GroupManager::GetUnfinishedGroupCount() const
{
    return static_cast<u32>(
        std::count_if(m_groups.begin(), m_groups.end(), [](const Group* group) { return group->GetRemainingItemCount() > 0; }));
}

Group* GroupManager::GetFirstUnfinishedGroup() const
{
    for (Group* group : m_groups) {
        if (group->GetRemainingItemCount() > 0) {
            return group;
        }
    }
    return nullptr;
}

void GroupManager::MoveGroupTo(const std::string& name, u32 index)
{
    // Swaps rather than inserts: with A, B, C, MoveGroupTo("A", 5) clamps the position to 2 and
    // yields C, B, A. The clamp runs only after a match, so m_groups is not empty there.
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->GetGroupName() == name) {
            std::swap(m_groups[i], m_groups[std::min<size_t>(index, m_groups.size() - 1)]);
            return;
        }
    }
}

Group* GroupManager::FindGroupOfItem(const std::string& itemName) const
{
    // Searches in display order, so when two groups hold items of the same name, the earlier group
    // wins, here and in FindItem.
    for (Group* group : m_groups) {
        if (group->FindItem(itemName) != nullptr) {
            return group;
        }
    }
    return nullptr;
}

Item* GroupManager::FindItem(const std::string& itemName) const
{
    const Group* group = FindGroupOfItem(itemName);
    return group == nullptr ? nullptr : group->FindItem(itemName);
}

void GroupManager::SaveState(ProfileScene& scene, u32 index) const
{
    // For example, index 3 with one stored state grows the count to 4; the state at the index is
    // overwritten, not merged.
    if (index >= scene.GetStateCount()) {
        scene.SetStateCount(index + 1);
    }
    ProfileScene::State& state = scene.GetState(index);
    state.names.clear();
    state.nameFlags.clear();
    // Names go in display order; flags go group by group in item order, unfound items included.
    for (const Group* group : m_groups) {
        state.names.push_back(group->GetGroupName());
    }
    for (const Group* group : m_groups) {
        for (u32 i = 0; i < group->GetItemCount(); ++i) {
            const Item* item = group->GetItem(i);
            state.nameFlags.emplace_back(item->GetName(), item->IsFound());
        }
    }
}

void GroupManager::LoadState(const ProfileScene& scene, u32 index)
{
    if (index >= scene.GetStateCount()) {
        return;
    }
    const ProfileScene::State& state = scene.GetState(index);
    // Each saved name is swapped into its slot: saved C, A over current A, B, C gives C, B, A
    // after the first step and C, A, B after the second; groups not saved take the remaining
    // slots.
    for (size_t i = 0; i < state.names.size() && i < m_groups.size(); ++i) {
        for (size_t j = 0; j < m_groups.size(); ++j) {
            if (m_groups[j]->GetGroupName() == state.names[i]) {
                std::swap(m_groups[i], m_groups[j]);
                break;
            }
        }
    }
    // Flags are only ever set, never cleared, so items already found stay found.
    for (const auto& [name, found] : state.nameFlags) {
        if (!found) {
            continue;
        }
        if (Item* item = FindItem(name)) {
            item->MarkFound();
        }
    }
}

bool GroupManager::Update(SceneTools::ScenePlayer& player)
{
    // A missing layer is logged only the first time its name is seen, tracked in m_missingLayers,
    // and is otherwise ignored.
    const auto setEnabled = [&](const std::string& name, bool enabled) {
        if (SceneTools::SceneLayer* layer = player.FindLayer(name)) {
            layer->SetEnabled(enabled);
        } else if (m_missingLayers.insert(name).second) {
            LumoraEngine::LogErrorText(LumoraEngine::StringToWide("Item groups of '" + m_sceneName +
                                                                  "': cannot find layer '" + name + "'"));
        }
    };
    bool changed = false;
    for (Group* group : m_groups) {
        if (!group->TakeChangedFlag()) {
            continue;
        }
        changed = true;
        // A newly shown group enables its layers at once; a newly hidden one only queues them,
        // since another group may still need them.
        for (const std::string& layer : group->GetExtraLayers()) {
            if (group->IsHiddenFromList()) {
                m_pendingLayers.push_back(layer);
            } else {
                setEnabled(layer, true);
            }
        }
    }
    // With no change the queue is left as it is and nothing is disabled.
    if (!changed) {
        return false;
    }
    // Every shown group, changed or not, withdraws its layers from the queue: if G1 is shown, G2
    // was just hidden, and both list "door", then "door" stays enabled.
    for (const Group* group : m_groups) {
        if (group->IsHiddenFromList()) {
            continue;
        }
        for (const std::string& layer : group->GetExtraLayers()) {
            m_pendingLayers.erase(std::remove(m_pendingLayers.begin(), m_pendingLayers.end(), layer), m_pendingLayers.end());
        }
    }
    for (const std::string& layer : m_pendingLayers) {
        setEnabled(layer, false);
    }
    m_pendingLayers.clear();
    return true;
}

const char* GroupManager::FindBlockKey(const std::string& layerName) const
{
    const auto found = m_blockKeys.find(layerName);
    // Null both for an unknown layer and for a key node without "block_key".
    return found == m_blockKeys.end() ? nullptr : found->second->GetAttribute("block_key");
}

} // namespace QuestEngine

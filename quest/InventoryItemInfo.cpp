/*
 * Reads one item's element of the inventory file into InventoryItemInfo: its attributes, drop
 * zones, parts and icon tables, and then answers lookups over them. The drop zones' used flags are
 * the only state that changes after construction. MarkDropZoneUsed sets them and recomputes
 * usedUp, while SaveDropZones and LoadDropZones carry them through an InventoryState::Entry as a
 * list of the unused zone names. Zone and icon conditions are evaluated by EvaluateCondition
 * against the scene variable store at the time of each call.
 */
#include "quest/InventoryItemInfo.h"

#include <algorithm>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileBinary.h"
#include "gametools/LogicalExpression.h"
#include "gametools/xml/XMLNode.h"
#include "guitools/GUITextTool.h"
#include "scene/SceneVariableManager.h"

namespace QuestEngine {

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace {

// GetZoneSound returns this by reference for unlisted zones, so it must outlive every caller; a
// namespace-scope object does.
const std::string kEmpty;
const char* const kItemsFile = "data\\inventory\\inventory.xml";

// Each child element of the node (the text between elements is left out), in document order.
template <class F>
void ForEachElement(const XMLNode<char>* node, F&& action)
{
    // A missing child gives null from GetChildByName, so callers pass that result straight in and
    // get no elements.
    if (node == nullptr) {
        return;
    }
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const XMLNode<char>* child = node->GetChild(i);
        if (!child->GetName().empty()) {
            action(*child);
        }
    }
}

} // namespace

bool EvaluateCondition(const std::string& condition, const SceneTools::SceneVariableManager& variables)
{
    GameTools::LogicalExpression expression(condition);
    // Every variable the expression names is filled in by name from the store before evaluation.
    for (u32 i = 0; i < expression.GetVariableCount(); ++i) {
        expression.SetVariableValue(i, variables.GetVariable(expression.GetVariableName(i)));
    }
    return expression.Evaluate();
}

InventoryItemInfo::InventoryItemInfo(const XMLNode<char>& element, const GUITools::GUITextTool* texts)
    : name(element.GetName())
{
    // The inventory's saved state keeps the item and its unused drop zones by name.
    LumoraEngine::RequireStorableName(name, "Inventory item", kItemsFile);
    element.GetAttribute("shader", shader);
    element.GetAttribute("icon_animation_speed", iconAnimationSpeed);
    element.GetAttribute("big_item_animation_speed", bigItemAnimationSpeed);
    element.GetAttribute("interactive", interactive);
    element.GetAttribute("model", model);
    element.GetAttribute("offset_point", offsetPoint);
    element.GetAttribute("sound", sound);
    element.GetAttribute("gears_offset", gearsOffset);
    // Derived even without a "shader" attribute: "key" gives "key_big", and a missing shader gives
    // "_big".
    bigShader = shader + "_big";
    std::string textId = "gameplay/inventory_items/" + name;
    // The "text" attribute replaces the default id; with no text tool, displayText stays empty.
    element.GetAttribute("text", textId);
    if (texts != nullptr) {
        displayText = texts->GetText(textId);
    }

    ForEachElement(element.GetChildByName("drop_zones"), [&](const XMLNode<char>& node) {
        auto zone = std::make_unique<InventoryDropZone>();
        zone->name = node.GetName();
        LumoraEngine::RequireStorableName(zone->name, "Drop zone of '" + name + "'", kItemsFile);
        node.GetAttribute("animated_application", zone->animatedApplication);
        node.GetAttribute("optional", zone->optional);
        node.GetAttribute("sound", zone->sound);
        node.GetAttribute("condition", zone->condition);
        dropZones.push_back(std::move(zone));
    });
    if (const XMLNode<char>* partsNode = element.GetChildByName("parts")) {
        // Without a "parts" node the count stays 1; an empty "parts" node gives 0.
        partCount = 0;
        ForEachElement(partsNode, [&](const XMLNode<char>& node) {
            std::string partShader;
            node.GetAttribute("shader", partShader);
            // A duplicate part name keeps its first shader but is still counted, so partCount can
            // exceed the size of the map.
            parts.emplace(node.GetName(), partShader);
            ++partCount;
        });
    }
    const XMLNode<char>* icons = element.GetChildByName("icon");
    const XMLNode<char>* conditionIcons = element.GetChildByName("icon_by_condition");
    // Only one table may be filled, because GetIcon never consults conditions once icons by count
    // exist.
    if (icons != nullptr && conditionIcons != nullptr) {
        LogFatalText(L"Item '" + StringToWide(name) +
                     L"' in inventory.xml contains both 'icon' and 'icon_by_condition' nodes!");
    }
    ForEachElement(icons, [&](const XMLNode<char>& node) {
        // A missing "count" attribute means 1; a repeated count keeps its first shader.
        int count = 1;
        std::string iconShader;
        node.GetAttribute("count", count);
        node.GetAttribute("shader", iconShader);
        iconsByCount.emplace(count, iconShader);
    });
    ForEachElement(conditionIcons, [&](const XMLNode<char>& node) {
        std::string condition;
        std::string iconShader;
        node.GetAttribute("condition", condition);
        node.GetAttribute("shader", iconShader);
        // A repeated condition text keeps its first shader; the map orders the entries by that
        // text.
        iconsByCondition.emplace(condition, iconShader);
    });
}

InventoryItemInfo::~InventoryItemInfo() = default;

std::string InventoryItemInfo::GetIcon(i32 count, const SceneTools::SceneVariableManager& variables) const
{
    if (!iconsByCount.empty()) {
        // Icons for counts 1 and 3 with a count of 2 give the item's shader.
        const auto it = iconsByCount.find(count);
        return it != iconsByCount.end() ? it->second : shader;
    }
    for (const auto& [condition, iconShader] : iconsByCondition) {
        if (EvaluateCondition(condition, variables)) {
            return iconShader;
        }
    }
    return shader;
}

std::string InventoryItemInfo::GetPartShader(const std::string& part) const
{
    if (part.empty()) {
        return bigShader;
    }
    const auto it = parts.find(part);
    // An unlisted part gives an empty shader.
    return it != parts.end() ? it->second : std::string();
}

const InventoryDropZone* InventoryItemInfo::FindDropZone(const std::string& zone) const
{
    for (const auto& entry : dropZones) {
        if (entry->name == zone) {
            return entry.get();
        }
    }
    return nullptr;
}

const std::string& InventoryItemInfo::GetZoneSound(const std::string& zone) const
{
    const InventoryDropZone* entry = FindDropZone(zone);
    return entry != nullptr ? entry->sound : kEmpty;
}

void InventoryItemInfo::MarkDropZoneUsed(const std::string& zone, bool& animated)
{
    // This starts true and any zone still unused and not optional clears it, so every call fully
    // recomputes the flag. With A required and B optional, marking A gives true. A repeated zone
    // name marks every match, and animated takes the last match's flag.
    usedUp = true;
    for (const auto& entry : dropZones) {
        if (entry->name == zone) {
            entry->used = true;
            animated = entry->animatedApplication;
        }
        if (!entry->used && !entry->optional) {
            usedUp = false;
        }
    }
}

bool InventoryItemInfo::CanApplyOn(const std::string& zone, const SceneTools::SceneVariableManager& variables) const
{
    const InventoryDropZone* entry = FindDropZone(zone);
    // An empty condition means no restriction.
    if (entry == nullptr || entry->condition.empty()) {
        return true;
    }
    return EvaluateCondition(entry->condition, variables);
}

void InventoryItemInfo::SaveDropZones(InventoryState::Entry& entry) const
{
    entry.unusedDropZones.clear();
    for (const auto& zone : dropZones) {
        if (!zone->used) {
            entry.unusedDropZones.push_back(zone->name);
        }
    }
}

void InventoryItemInfo::LoadDropZones(const InventoryState::Entry& entry)
{
    for (const auto& zone : dropZones) {
        // A zone is used exactly when its name is missing from the saved list.
        zone->used = std::find(entry.unusedDropZones.begin(), entry.unusedDropZones.end(), zone->name) ==
                     entry.unusedDropZones.end();
    }
}

} // namespace QuestEngine

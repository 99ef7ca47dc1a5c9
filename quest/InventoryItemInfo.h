#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "quest/GamePartState.h"

namespace GameTools {
template <class T>
class XMLNode;
}
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace QuestEngine {

// One drop zone an item can be used on.
struct InventoryDropZone {
    std::string name;
    bool used = false;
    bool animatedApplication = false;
    bool optional = false;
    std::string sound;
    std::string condition;
};

// True when the condition holds over the variable store (each name stands for its variable's value).
bool EvaluateCondition(const std::string& condition, const SceneTools::SceneVariableManager& variables);

// The description of one held item, read from its element of "data\inventory\inventory.xml" (the
// element's name is the item's name).
class InventoryItemInfo {
public:
    // Fatal when the element has both "icon" and "icon_by_condition".
    InventoryItemInfo(const GameTools::XMLNode<char>& element, const GUITools::GUITextTool* texts);
    InventoryItemInfo(const InventoryItemInfo&) = delete;
    InventoryItemInfo& operator=(const InventoryItemInfo&) = delete;
    virtual ~InventoryItemInfo();

    // The icon for a collected count: by count when the item lists icons by count (the item's own
    // shader for a count it does not list), else the first icon by condition, in byte order of the
    // condition text, whose condition holds, else the item's shader.
    std::string GetIcon(LumoraEngine::i32 count, const SceneTools::SceneVariableManager& variables) const;
    // The big shader for an empty name, the part's shader for a listed part, else "".
    std::string GetPartShader(const std::string& part) const;
    // The zone's sound, or "" for a zone the item does not list.
    const std::string& GetZoneSound(const std::string& zone) const;
    // The zone becomes used (its animated-application flag goes to animated, which is left alone for
    // a zone the item does not list); the item is used up when every zone is used or optional.
    void MarkDropZoneUsed(const std::string& zone, bool& animated);
    bool IsUsedUp() const { return usedUp; }
    // True for a zone the item does not list or one without a condition, else the condition's value.
    bool CanApplyOn(const std::string& zone, const SceneTools::SceneVariableManager& variables) const;
    // The zones not used yet, in order, into the entry's list (cleared first).
    void SaveDropZones(InventoryState::Entry& entry) const;
    // Every zone is used unless the entry lists it; the used-up flag is not recomputed.
    void LoadDropZones(const InventoryState::Entry& entry);

    const InventoryDropZone* FindDropZone(const std::string& zone) const;

    std::string name;
    std::wstring displayText;
    LumoraEngine::i32 partCount = 1;
    std::string shader;
    LumoraEngine::f32 iconAnimationSpeed = 10.0f;
    std::string bigShader;
    LumoraEngine::f32 bigItemAnimationSpeed = 10.0f;
    std::string model = "inventory/models/default_animation";
    LumoraEngine::Vector2 offsetPoint;
    std::vector<std::unique_ptr<InventoryDropZone>> dropZones;
    bool usedUp = false;
    std::map<std::string, std::string> parts;
    std::map<LumoraEngine::i32, std::string> iconsByCount;
    std::map<std::string, std::string> iconsByCondition;
    std::string sound;
    bool interactive = false;
    LumoraEngine::Vector2 gearsOffset;
};

} // namespace QuestEngine

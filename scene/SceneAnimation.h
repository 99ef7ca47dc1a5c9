#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"
#include "scene/SceneSubAnimation.h"

namespace SceneTools {

class SceneAnimationState;

// One child of an animation: its kind (by element name, case-sensitive; an unknown name is fatal)
// and its element, which lives in the scene tree.
class SceneSubAnimationDescription {
public:
    explicit SceneSubAnimationDescription(GameTools::XMLNode<char>* element);
    virtual ~SceneSubAnimationDescription();

    LumoraEngine::i32 GetTypeId() const { return m_typeId; }
    GameTools::XMLNode<char>* GetElement() const { return m_element; }

    // The kind id of an element name, SubAnimationNone when the table has none.
    static LumoraEngine::i32 FindTypeId(const std::string& name);

private:
    LumoraEngine::i32 m_typeId = SubAnimationNone;
    GameTools::XMLNode<char>* m_element = nullptr;
};

// A named animation of the scene's "animations" section: its sub-animations in document order.
class SceneAnimationDescription {
public:
    explicit SceneAnimationDescription(GameTools::XMLNode<char>* element);
    virtual ~SceneAnimationDescription();
    SceneAnimationDescription(const SceneAnimationDescription&) = delete;
    SceneAnimationDescription& operator=(const SceneAnimationDescription&) = delete;

    const std::string& GetName() const { return m_name; }
    LumoraEngine::i32 GetSubAnimationCount() const { return static_cast<LumoraEngine::i32>(m_subAnimations.size()); }
    // Null outside the range.
    SceneSubAnimationDescription* GetSubAnimation(LumoraEngine::i32 index) const;

private:
    std::string m_name;
    std::vector<std::unique_ptr<SceneSubAnimationDescription>> m_subAnimations;
};

// The animations of one scene by name. A duplicate name is fatal.
class SceneAnimationContainer {
public:
    explicit SceneAnimationContainer(GameTools::XMLNode<char>* root);
    virtual ~SceneAnimationContainer();
    SceneAnimationContainer(const SceneAnimationContainer&) = delete;
    SceneAnimationContainer& operator=(const SceneAnimationContainer&) = delete;

    SceneAnimationDescription* FindAnimation(const std::string& name) const;
    size_t GetAnimationCount() const { return m_animations.size(); }

private:
    std::map<std::string, std::unique_ptr<SceneAnimationDescription>> m_animations;
};

// The sub-animations of one layer, one slot per kind. The kinds every layer has are made at once;
// a control kind only when the layer's control is of its type. The window kind and the control kind
// are changed with the layer's own element, so a layer's element carries their attributes.
class SceneAnimation {
public:
    explicit SceneAnimation(const SceneAnimationContext& context);
    virtual ~SceneAnimation();
    SceneAnimation(const SceneAnimation&) = delete;
    SceneAnimation& operator=(const SceneAnimation&) = delete;

    // Updates every slot that has started, after clearing its just-finished flag.
    void Update(LumoraEngine::f32 layerTime);
    void SetPaused(bool paused);
    void SetVariableManager(SceneVariableManager* manager);
    // Hands each sub-animation of the description to the slot of its kind; an empty slot is logged
    // ("not suitable") and skipped.
    void Change(const SceneAnimationDescription& description, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant);

    // Fatal for an empty slot.
    bool IsPlayingSubAnimation(LumoraEngine::i32 typeId) const;
    bool IsSubAnimationComplete(LumoraEngine::i32 typeId) const;
    SceneSubAnimation* GetSubAnimation(LumoraEngine::i32 typeId) const;

    // A new object of the kind; an id outside 0 to 15 is fatal. Null for a kind this build does
    // not make yet.
    static std::unique_ptr<SceneSubAnimation> CreateSubAnimation(LumoraEngine::i32 typeId,
                                                                 const SceneAnimationContext& context);

    std::unique_ptr<SceneAnimationState> CreateState() const;
    void SaveState(SceneAnimationState& state) const;
    void LoadState(const SceneAnimationState& state);

    SceneLayerContainer* GetContainer() const { return m_container; }
    void* GetLayerContext() const { return m_layerContext; }

private:
    SceneLayerContainer* m_container = nullptr;
    void* m_layerContext = nullptr;
    SceneLayer* m_layer = nullptr;
    std::array<std::unique_ptr<SceneSubAnimation>, SubAnimationTypeCount> m_slots;
};

} // namespace SceneTools

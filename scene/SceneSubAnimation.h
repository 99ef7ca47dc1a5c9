#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "gametools/xml/XMLNode.h"

namespace GameTools {
class DataKeeper;
} // namespace GameTools

namespace SceneTools {

class SceneLayer;
class SceneLayerContainer;
class SceneSubAnimationState;
class SceneVariableManager;

// Sub-animation kinds; the id is the row of SubAnimationTypeTable and the slot of a layer's
// animation. SubAnimationNone (16) means no kind.
enum SubAnimationType : LumoraEngine::i32 {
    SubAnimationFade = 0,
    SubAnimationModel = 1,
    SubAnimationShader = 2,
    SubAnimationMovement = 3,
    SubAnimationRotate = 4,
    SubAnimationVideo = 5,
    SubAnimationFollowMouse = 6,
    SubAnimationScenePlayer = 7,
    SubAnimationScale = 8,
    SubAnimationWindow = 9,
    SubAnimationButton = 10,
    SubAnimationCheckBox = 11,
    SubAnimationSlider = 12,
    SubAnimationScrollArea = 13,
    SubAnimationTextLabel = 14,
    SubAnimationEditBox = 15,
    SubAnimationNone = 16,
};

struct SubAnimationTypeEntry {
    const char* name;
    // The sprite control type a kind needs (0 window ... 6 edit box); 8 and above for the kinds that
    // every layer has, never compared.
    LumoraEngine::i32 controlType;
    LumoraEngine::i32 typeId;
};

inline constexpr int SubAnimationTypeCount = 16;

// The sixteen kinds: element name, control type, kind id (equal to the row).
inline constexpr SubAnimationTypeEntry SubAnimationTypeTable[SubAnimationTypeCount] = {
    {"fade", 8, SubAnimationFade},
    {"model", 9, SubAnimationModel},
    {"shader", 10, SubAnimationShader},
    {"movement", 11, SubAnimationMovement},
    {"rotate", 12, SubAnimationRotate},
    {"video", 13, SubAnimationVideo},
    {"follow_mouse", 14, SubAnimationFollowMouse},
    {"scene_player", 15, SubAnimationScenePlayer},
    {"scale", 16, SubAnimationScale},
    {"window", 0, SubAnimationWindow},
    {"button", 1, SubAnimationButton},
    {"check_box", 2, SubAnimationCheckBox},
    {"slider", 3, SubAnimationSlider},
    {"scroll_area", 4, SubAnimationScrollArea},
    {"text_label", 5, SubAnimationTextLabel},
    {"edit_box", 6, SubAnimationEditBox},
};

// What a layer's animation and its sub-animations are made with. The layer context is the scene
// player's opaque value (the text tool that text ids are looked up in).
struct SceneAnimationContext {
    SceneLayerContainer* container = nullptr;
    void* layerContext = nullptr;
    GameTools::DataKeeper* dataKeeper = nullptr;
    SceneVariableManager* variableManager = nullptr;
    SceneLayer* layer = nullptr;
};

// Typed attribute readers. A null value leaves out unchanged and answers false. With a variable
// manager, a value of two or more characters that begins and ends with "%" names a scene variable,
// whose value (empty when it does not exist) is parsed instead. Parsing is the engine's: what does
// not parse reads as 0.
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, std::string& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::f32& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::Color& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, bool& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::u32& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::i32& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::Vector2& out);
bool ReadAttributeValue(const char* value, const SceneVariableManager* variables, LumoraEngine::Point& out);

// Base of the sixteen kinds. A sub-animation is created never started, starts with its first
// Change, plays until its kind turns playing off, and is just finished for the one update after.
class SceneSubAnimation {
public:
    explicit SceneSubAnimation(const SceneAnimationContext& context);
    virtual ~SceneSubAnimation();
    SceneSubAnimation(const SceneSubAnimation&) = delete;
    SceneSubAnimation& operator=(const SceneSubAnimation&) = delete;

    // Base step: just finished turns on when playing went off since the previous update. Kinds run
    // it first and their own step after it.
    virtual void Update(LumoraEngine::f32 layerTime);
    virtual void SetPaused(bool paused);
    virtual bool IsPlaying() const;
    virtual void SetVariableManager(SceneVariableManager* manager);
    // element: the sub-animation's element; layerTime: the layer time now; timeValue: given by the
    // player of the animation; startDelay: from the event map; instant: the kind's shortcut.
    virtual void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                        LumoraEngine::f32 startDelay, bool instant) = 0;
    virtual std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const;
    virtual void SaveState(SceneSubAnimationState& state) const;
    virtual void LoadState(const SceneSubAnimationState& state);

    // What every Change begins with: started, playing, not yet seen playing.
    void Start();
    // The typed readers with this sub-animation's variable manager.
    template <class T>
    bool ReadAttribute(const char* value, T& out) const
    {
        return ReadAttributeValue(value, m_variableManager, out);
    }
    template <class T>
    bool ReadAttribute(const GameTools::XMLNode<char>* element, const char* name, T& out) const
    {
        return element != nullptr && ReadAttributeValue(element->GetAttribute(name), m_variableManager, out);
    }

    // A name the scene's snapshot keeps (a cursor, an embedded-scene word, a model or material name),
    // read like any text; one longer than a saved state holds is fatal, naming the layer and the scene
    // file.
    bool ReadStoredName(const GameTools::XMLNode<char>* element, const char* name, std::string& out) const;

    bool IsNeverStarted() const { return m_neverStarted; }
    bool IsJustFinished() const { return m_justFinished; }
    bool WasPlaying() const { return m_wasPlaying; }
    void ClearJustFinished() { m_justFinished = false; }
    SceneLayer* GetLayer() const { return m_layer; }
    SceneVariableManager* GetVariableManager() const { return m_variableManager; }

protected:
    SceneLayerContainer* m_container = nullptr;
    SceneLayer* m_layer = nullptr;
    GameTools::DataKeeper* m_dataKeeper = nullptr;
    SceneVariableManager* m_variableManager = nullptr;
    bool m_wasPlaying = false;
    bool m_playing = false;
    bool m_justFinished = false;
    bool m_neverStarted = true;
};

} // namespace SceneTools

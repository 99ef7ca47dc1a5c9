#pragma once

#include <string>

#include "scene/SceneSubAnimation.h"

namespace LumoraEngine {
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {

// The kinds that set up the GUI control behind a layer. They apply their attributes at once when
// changed (the layer's own element at creation, an animation's element later), play from then on
// and never complete. Attributes naming another layer are paths relative to this layer.

// Any layer: "enabled", "position", "cursor", "height" (depth offset), "scale", "flip".
class SceneWindowSubAnimation : public SceneSubAnimation {
public:
    explicit SceneWindowSubAnimation(const SceneAnimationContext& context);
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
};

// The kinds that find other layers through the layer container.
class SceneControlSubAnimation : public SceneSubAnimation {
public:
    explicit SceneControlSubAnimation(const SceneAnimationContext& context);

protected:
    // The window of the layer the attribute names (relative to this layer), null when the attribute
    // is absent or names no layer.
    LumoraEngine::GUIWindow* FindWindow(const GameTools::XMLNode<char>* element, const char* name) const;
    LumoraEngine::GUIWindow* FindWindowAt(const std::string& path) const;
    // Starts the change; false (and never started again) when the layer's control is not a T.
    template <class T>
    T* StartOn()
    {
        Start();
        T* control = dynamic_cast<T*>(Window());
        if (control == nullptr) {
            m_neverStarted = true;
        }
        return control;
    }
    LumoraEngine::GUIWindow* Window() const;
};

// A button: "selection" links another layer's window as the button's hover and click area.
class SceneButtonSubAnimation : public SceneControlSubAnimation {
public:
    explicit SceneButtonSubAnimation(const SceneAnimationContext& context);
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;

protected:
    void ApplyButton(const GameTools::XMLNode<char>* element);
};

// A check box: the button attributes, then "checked".
class SceneCheckBoxSubAnimation : public SceneButtonSubAnimation {
public:
    explicit SceneCheckBoxSubAnimation(const SceneAnimationContext& context);
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
};

// A slider: its buttons, thumb travel, direction and ticks.
class SceneSliderSubAnimation : public SceneControlSubAnimation {
public:
    explicit SceneSliderSubAnimation(const SceneAnimationContext& context);
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
};

// A scroll area: place, size, scroll bars (B + "/up", "/down", "/toddler" and, when it exists,
// "/background"), content window and content size.
class SceneScrollAreaSubAnimation : public SceneControlSubAnimation {
public:
    explicit SceneScrollAreaSubAnimation(const SceneAnimationContext& context);
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
};

} // namespace SceneTools

#pragma once

#include <string>

namespace LumoraEngine {
class GUIButton;
class GUICheckBox;
class GUIEditBox;
class GUIScrollArea;
class GUISlider;
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class Sprite2D;
}
namespace SceneTools {
class ScenePlayer;
}

namespace TheGame {

// Layers of a menu scene by full path. A missing layer (or no scene) is fatal with
// "GUI: Cannot find layer '<path>'!"; a layer whose control is not of the kind asked for is fatal
// too, naming the path and the kind: the handlers drive the controls they get without checks.
GameTools::Sprite2D* FindLayerSprite(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUIWindow* FindLayerControl(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUIButton* FindLayerButton(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUICheckBox* FindLayerCheckBox(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUISlider* FindLayerSlider(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUIEditBox* FindLayerEditBox(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUITextLabel* FindLayerLabel(const SceneTools::ScenePlayer* scene, const std::string& path);
LumoraEngine::GUIScrollArea* FindLayerScrollArea(const SceneTools::ScenePlayer* scene, const std::string& path);

// The look-ups as members of a class that owns a scene (Owner::GetScene()).
template <class Owner>
class SceneLayerLookup {
public:
    GameTools::Sprite2D* GetLayerSprite(const std::string& path) const { return FindLayerSprite(Scene(), path); }
    LumoraEngine::GUIWindow* GetLayerControl(const std::string& path) const { return FindLayerControl(Scene(), path); }
    LumoraEngine::GUIButton* GetLayerButton(const std::string& path) const { return FindLayerButton(Scene(), path); }
    LumoraEngine::GUICheckBox* GetLayerCheckBox(const std::string& path) const
    {
        return FindLayerCheckBox(Scene(), path);
    }
    LumoraEngine::GUISlider* GetLayerSlider(const std::string& path) const { return FindLayerSlider(Scene(), path); }
    LumoraEngine::GUIEditBox* GetLayerEditBox(const std::string& path) const { return FindLayerEditBox(Scene(), path); }
    LumoraEngine::GUITextLabel* GetLayerLabel(const std::string& path) const { return FindLayerLabel(Scene(), path); }
    LumoraEngine::GUIScrollArea* GetLayerScrollArea(const std::string& path) const
    {
        return FindLayerScrollArea(Scene(), path);
    }

private:
    const SceneTools::ScenePlayer* Scene() const { return static_cast<const Owner*>(this)->GetScene(); }
};

} // namespace TheGame

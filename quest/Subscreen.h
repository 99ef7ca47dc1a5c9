#pragma once

#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIButton;
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {
class SceneEffectsFactoryBase;
class SceneLayer;
class ScenePlayer;
class ScenePlayersGroup;
} // namespace SceneTools

namespace QuestEngine {

// A close-up scene opened over a location, possibly inside another subscreen (its parent). Its scene
// lives in the location's scene group; a click on its "nightveil" layer or its "close_button" asks
// to close it. The scene's root window fades with the open flag.
class Subscreen {
public:
    static constexpr LumoraEngine::f32 kFadeRate = 4.0f;

    // Adds the scene to the group under the subscreen's name, its root window under the parent window;
    // the root window gets the layer, alpha 0 and is disabled. A scene without the close button (a
    // GUIButton) or the veil layer is fatal.
    Subscreen(const std::string& name, const std::string& sceneFile, SceneTools::ScenePlayersGroup* group,
              Subscreen* parent, LumoraEngine::GUIWindow* parentWindow, LumoraEngine::i32 layer,
              SceneTools::SceneEffectsFactoryBase* effectsFactory = nullptr);
    virtual ~Subscreen();
    Subscreen(const Subscreen&) = delete;
    Subscreen& operator=(const Subscreen&) = delete;

    // Alpha towards 1 while open, towards 0 while closed, at the fade rate; the window is enabled
    // while it shows and no child is open over it.
    void UpdateFade();
    // One step of incremental loading: the scene is complete already.
    bool Load() { return true; }
    bool IsCloseRequested() const;
    void SetOpen(bool open);
    // The close button's window and the veil layer.
    void SetActive(bool on);
    LumoraEngine::i32 GetLayerSpan() const;

    SceneTools::ScenePlayer* GetScenePlayer() const { return m_player; }
    bool IsOpened() const { return m_open; }
    Subscreen* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    LumoraEngine::GUIButton* GetCloseButton() const { return m_closeButton; }
    SceneTools::SceneLayer* GetVeilLayer() const { return m_veil; }

private:
    std::string m_name;
    SceneTools::ScenePlayer* m_player = nullptr;
    bool m_open = false;
    SceneTools::SceneLayer* m_veil = nullptr;
    LumoraEngine::GUIButton* m_closeButton = nullptr;
    Subscreen* m_parent = nullptr;
    // A child is open over this one: its scene stays disabled whatever its fade says.
    bool m_covered = false;
};

} // namespace QuestEngine

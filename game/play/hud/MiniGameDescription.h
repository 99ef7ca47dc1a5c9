#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class DataKeeper;
class GameSoundManager;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class ScenePlayer;
class SceneVariableManager;
} // namespace SceneTools

namespace TheGame {

// The panel with the running mini-game's description: its background slides down into view with a
// small overshoot while shown and back up while hidden; the panel disappears once fully out.
class MiniGameDescription {
public:
    static constexpr const char* kScene = "data\\ingame_ui\\ui_minigame_description.xml";
    static constexpr const char* kParentLayer = "parent";
    static constexpr const char* kBackgroundLayer = "parent/background";
    static constexpr const char* kTextLayer = "parent/background/text";
    // The motion: the background sits at y(h) = a h^2 + b h for the hidden progress h; y(0) = 0,
    // y(1) = the hidden offset, and on the way in it passes the overshoot above its place.
    static constexpr LumoraEngine::f32 kOvershoot = 5.0f;
    static constexpr LumoraEngine::f32 kHiddenOffset = -100.0f;
    static constexpr LumoraEngine::f32 kSpeed = 4.0f;

    // The scene plays on the gameplay variables with the game's sound player (may be null). A
    // missing layer, or a text layer that is no text label, is fatal.
    MiniGameDescription(GameTools::DataKeeper* keeper, GUITools::GUITextTool* texts,
                        SceneTools::SceneVariableManager* variables, LumoraEngine::GUIWindow* parent,
                        GameTools::GameSoundManager* sounds = nullptr);
    MiniGameDescription(const MiniGameDescription&) = delete;
    MiniGameDescription& operator=(const MiniGameDescription&) = delete;
    virtual ~MiniGameDescription();

    void SetText(const std::wstring& text);
    // One frame: the scene, the slide and the panel's visibility.
    void Update();

    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    LumoraEngine::f32 GetHiddenProgress() const { return m_hidden; }
    // The background's height at a hidden progress.
    LumoraEngine::f32 Offset(LumoraEngine::f32 hidden) const { return m_a * hidden * hidden + m_b * hidden; }
    LumoraEngine::f32 GetCurveA() const { return m_a; }
    LumoraEngine::f32 GetCurveB() const { return m_b; }

    SceneTools::ScenePlayer* GetScene() const { return m_scene.get(); }
    LumoraEngine::GUIWindow* GetParentWindow() const { return m_parent; }
    LumoraEngine::GUIWindow* GetBackgroundWindow() const { return m_background; }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label; }

private:
    std::unique_ptr<SceneTools::ScenePlayer> m_scene;
    LumoraEngine::GUIWindow* m_parent = nullptr;
    LumoraEngine::GUIWindow* m_background = nullptr;
    LumoraEngine::GUITextLabel* m_label = nullptr;
    LumoraEngine::f32 m_hidden = 1.0f;
    LumoraEngine::f32 m_a = 0.0f;
    LumoraEngine::f32 m_b = 0.0f;
    bool m_shown = false;
};

} // namespace TheGame

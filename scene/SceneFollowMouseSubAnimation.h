#pragma once

#include "scene/SceneSubAnimation.h"

namespace LumoraEngine {
class GUIWindow;
} // namespace LumoraEngine

namespace SceneTools {

// Lets the player pick the layer's sprite up, carry it with the mouse and drop it back: "pick"
// moves it into a drag window above all layers, where it follows GUI pointer 0; "drop" returns it
// home in half a second; "put" leaves it where it is, back in its home parent. It never stops
// playing and has no completion.
class SceneFollowMouseSubAnimation : public SceneSubAnimation {
public:
    enum State : LumoraEngine::i32 { Idle = 0, Picked = 1, Dropping = 2, Put = 3 };

    // The drag window is made under the scene's overlay window; none without a layer container.
    explicit SceneFollowMouseSubAnimation(const SceneAnimationContext& context);
    ~SceneFollowMouseSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    // Hides the layer while paused, shows it when resumed.
    void SetPaused(bool paused) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;

    // Enters a state: picking and dropping move the sprite into the drag window, put and the end of
    // the return move it back into its home parent; every move keeps its place on the screen.
    void SetState(LumoraEngine::i32 state);

    LumoraEngine::i32 GetState() const { return m_state; }
    const LumoraEngine::Vector2& GetHomePosition() const { return m_homePosition; }
    const LumoraEngine::Vector2& GetOffset() const { return m_offset; }
    LumoraEngine::i32 GetExtraHeight() const { return m_extraHeight; }
    const LumoraEngine::Vector2& GetDropStart() const { return m_dropStart; }
    LumoraEngine::f32 GetReturnProgress() const { return m_returnProgress; }
    LumoraEngine::GUIWindow* GetDragWindow() const { return m_dragWindow; }
    LumoraEngine::GUIWindow* GetHomeParent() const { return m_homeParent; }

private:
    // Moves the sprite under another window, keeping its place on the screen.
    void MoveSprite(LumoraEngine::GUIWindow* parent);
    // Where the home position lies in the drag window's coordinates.
    LumoraEngine::Vector2 HomeInDragWindow() const;

    LumoraEngine::i32 m_state = Idle;
    LumoraEngine::Vector2 m_homePosition;
    LumoraEngine::GUIWindow* m_homeParent = nullptr;
    LumoraEngine::Vector2 m_offset;
    LumoraEngine::i32 m_extraHeight = 0;
    LumoraEngine::Vector2 m_dropStart;
    LumoraEngine::f32 m_returnProgress = 0.0f;
    LumoraEngine::GUIWindow* m_dragWindow = nullptr;
};

} // namespace SceneTools

#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "game/play/hud/UIWindows.h"

namespace GameTools {
class DataKeeper;
class Sprite2D;
} // namespace GameTools

namespace TheGame {

// One short comment at a time over a strip at the edge of the screen: it fades in, stays for a time
// that grows with its length, fades out in its last 0.3 s, and may be cut short by a click.
class CommentBox {
public:
    static constexpr const char* kShader = "gameplay/ui/comment_box";
    static constexpr const char* kFont = "comment_box";
    // Seconds added per character, and the fade-out at the end.
    static constexpr LumoraEngine::f32 kTimePerCharacter = 0.05f;
    static constexpr LumoraEngine::f32 kFadeOutTime = 0.3f;

    CommentBox(GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* window);
    CommentBox(const CommentBox&) = delete;
    CommentBox& operator=(const CommentBox&) = delete;
    virtual ~CommentBox();

    // Replaces the shown comment; lines are split at line feeds.
    void Show(const std::wstring& text, LumoraEngine::f32 seconds, bool dismissible);
    void Update();

    LumoraEngine::f32 GetRemainingTime() const { return m_remaining; }
    LumoraEngine::f32 GetAlpha() const { return m_alpha; }
    bool IsDismissible() const { return m_dismissible; }
    GameTools::Sprite2D* GetBackground() const { return m_background.get(); }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label.get(); }

private:
    void ApplyAlpha();

    std::unique_ptr<GameTools::Sprite2D> m_background;
    OwnedGUITextLabel m_label;
    LumoraEngine::f32 m_remaining = 0.0f;
    LumoraEngine::f32 m_alpha = 0.0f;
    bool m_dismissible = false;
};

} // namespace TheGame

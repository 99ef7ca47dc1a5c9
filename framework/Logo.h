#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class GameSoundManager;
class VideoPlayer;
}

namespace GameFramework {

// One splash logo over 1366 x 768 GUI units at (0, 0) of its parent: a video (name + ".ogv", with a
// soundtrack) or a still picture shown from a 2048 x 1024 texture. Made hidden and stopped; the logos
// handler activates one after the other and moves on when IsFinished answers true.
class Logo {
public:
    static constexpr LumoraEngine::f32 Width = 1366.0f;
    static constexpr LumoraEngine::f32 Height = 768.0f;
    // How long a picture stays, counted from the first update.
    static constexpr LumoraEngine::f32 PictureSeconds = 5.0f;

    Logo(const std::string& fileName, const std::string& soundName, bool video, LumoraEngine::GUIWindow* parent,
         GameTools::GameSoundManager* sounds);
    Logo(const Logo&) = delete;
    Logo& operator=(const Logo&) = delete;
    virtual ~Logo();

    // Adds the last frame's duration, active or not; a video then updates its player.
    void Update();
    // Video: shown and played, or hidden and stopped. Picture: shown or hidden.
    void SetActive(bool on);
    // Video: its player is not playing (also before the start). Picture: above five seconds.
    bool IsFinished() const;

    bool IsActive() const { return m_active != 0; }
    LumoraEngine::f32 GetElapsed() const { return m_elapsed; }
    LumoraEngine::GUIWindow* GetPictureWindow() const { return m_window; }
    GameTools::VideoPlayer* GetVideoPlayer() const { return m_player.get(); }

private:
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::u8 m_active = 0;
    std::unique_ptr<GameTools::VideoPlayer> m_player;
    LumoraEngine::f32 m_elapsed = 0.0f;
    GameTools::GameSoundManager* m_sounds;
};

} // namespace GameFramework

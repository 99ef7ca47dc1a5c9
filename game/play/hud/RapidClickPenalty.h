#pragma once

#include <memory>

namespace LumoraEngine {
class GUIWindow;
}
namespace GameTools {
class DataKeeper;
class GameSoundManager;
class VideoPlayer;
} // namespace GameTools

namespace TheGame {

// The full-screen video the UI bar plays as the penalty for rapid clicking: a colour video with an
// alpha video, over the whole GUI view.
class RapidClickPenalty {
public:
    static constexpr const char* kVideo = "data\\ingame_ui\\video\\rapid_click_penalty.ogv";
    static constexpr const char* kAlphaVideo = "data\\ingame_ui\\video\\rapid_click_penalty_alpha.ogv";
    static constexpr const char* kSound = "sounds/rapid_click_penalty";

    // The keeper is not used (the videos are files of the data tree).
    RapidClickPenalty(GameTools::DataKeeper* keeper, LumoraEngine::GUIWindow* parent,
                      GameTools::GameSoundManager* sounds);
    RapidClickPenalty(const RapidClickPenalty&) = delete;
    RapidClickPenalty& operator=(const RapidClickPenalty&) = delete;
    virtual ~RapidClickPenalty();

    // On: shown, played from the start with its sound; off: hidden and stopped.
    void SetActive(bool on);
    // The active flag follows the video; the ended video hides itself.
    void Update();
    bool IsPlaying() const;
    bool IsActive() const { return m_active; }

    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    GameTools::VideoPlayer* GetPlayer() const { return m_player.get(); }

private:
    LumoraEngine::GUIWindow* m_window = nullptr;
    std::unique_ptr<GameTools::VideoPlayer> m_player;
    GameTools::GameSoundManager* m_sounds;
    bool m_active = false;
};

} // namespace TheGame

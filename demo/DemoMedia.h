#pragma once

#include <memory>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUIWindow;
}

namespace GameTools {
class DataKeeper;
class GameSoundManager;
class MusicBox;
class VideoPlayer;
} // namespace GameTools

namespace Demo {

using LumoraEngine::f32;
using LumoraEngine::u32;
using LumoraEngine::Vector2;

// The demo's media over the demo GUI's 320 x 240 GUI space: the game sound manager over
// "data\\audio\\audio.xml" and the music box playing the looping two-tone playlist; the data keeper
// loading the resource list one step a frame, after which the texture pack's frames are shown side by
// side in the top right corner; the looping video in the top left corner.
// Needs a running engine over the demo data tree with the build's video (and a DemoGUI's resolution).
class DemoMedia {
public:
    // GUI space: the video's lower left corner (its window is the video's size) and the first tile
    // frame's; each further frame lies kTileStep to the right.
    static constexpr f32 kVideoX = 8.0f, kVideoY = 200.0f;
    static constexpr f32 kTileX = 240.0f, kTileY = 200.0f, kTileStep = 40.0f;

    DemoMedia();
    DemoMedia(const DemoMedia&) = delete;
    DemoMedia& operator=(const DemoMedia&) = delete;
    // Gives the windows, the video, the keeper's resources, the music and the sounds back.
    ~DemoMedia();

    // One frame, between the engine's update and its system update: sounds and music, one loading
    // step while the keeper is not done, the video.
    void Update();

    GameTools::GameSoundManager* GetSounds() const { return m_sounds.get(); }
    GameTools::MusicBox* GetMusic() const { return m_music.get(); }
    GameTools::DataKeeper* GetKeeper() const { return m_keeper.get(); }
    GameTools::VideoPlayer* GetVideo() const { return m_video.get(); }
    // The tile frames' windows, frame by frame; empty until the keeper is done.
    const std::vector<LumoraEngine::GUIWindow*>& GetTileWindows() const { return m_tiles; }

private:
    void ShowTiles();

    std::unique_ptr<GameTools::GameSoundManager> m_sounds;
    std::unique_ptr<GameTools::MusicBox> m_music;
    std::unique_ptr<GameTools::DataKeeper> m_keeper;
    std::unique_ptr<GameTools::VideoPlayer> m_video;
    std::vector<LumoraEngine::GUIWindow*> m_tiles;
};

} // namespace Demo

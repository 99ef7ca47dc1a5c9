#pragma once

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "game/session/GameVariables.h"

namespace LumoraEngine {
class FileBinary;
class GUIWindow;
} // namespace LumoraEngine
namespace GameTools {
class GameSoundManager;
class VideoPlayer;
class VideoPlayerState;
} // namespace GameTools
namespace GUITools {
class GUITextTool;
}
namespace SceneTools {
class SceneVariableManager;
}

namespace TheGame {

// The saved form of a full-screen video (the level's ".fvs" file, no header), little-endian:
//   u8 shown, u8 spare flag, u32 frames since stop, short strings status, file name and sound name,
//   f32 height, f32 top, then the video player's 36-byte state.
class VideoManagerState {
public:
    VideoManagerState();
    VideoManagerState(const VideoManagerState&) = delete;
    VideoManagerState& operator=(const VideoManagerState&) = delete;
    virtual ~VideoManagerState();

    virtual void Save(LumoraEngine::FileBinary& file) const;
    // Reads everything before taking any of it: a FileError leaves the state as it was.
    virtual void Load(LumoraEngine::FileBinary& file);

    bool shown = false;
    bool spare = false;
    LumoraEngine::i32 framesSinceStop = 0;
    std::string status;
    std::string fileName;
    std::string soundName;
    LumoraEngine::f32 height;
    LumoraEngine::f32 top;
    std::unique_ptr<GameTools::VideoPlayerState> player;
};

struct VideoPlayOptions {
    bool looping = false;
    bool fade = false;
    LumoraEngine::f32 top;
    LumoraEngine::f32 height;
    VideoPlayOptions();
};

// One full-screen video at a time across the GUI's virtual width, faded in and out at 2 per second,
// and saved and restored while it plays. The state variable "_fullscreen_video_state" of a store
// says "playing" while a saved video is worth restoring.
class VideoManager {
public:
    static constexpr LumoraEngine::f32 DefaultHeight = 528.0f;
    static constexpr LumoraEngine::f32 DefaultTop = 160.0f;
    static constexpr LumoraEngine::i32 WindowLayer = 10;
    static constexpr const char* StateVariable = GameVars::kFullscreenVideoState;

    VideoManager(GameTools::GameSoundManager* sounds, LumoraEngine::GUIWindow* parent, GUITools::GUITextTool* texts);
    VideoManager(const VideoManager&) = delete;
    VideoManager& operator=(const VideoManager&) = delete;
    virtual ~VideoManager();

    // Replaces the current video and starts the new one; with fade its window starts transparent.
    void Play(const std::string& fileName, const std::string& soundName, const VideoPlayOptions& options);
    // Fades out, or without fade vanishes at once. Without a video only the fade target changes.
    void Hide(bool fade);
    bool IsPlaying() const;
    LumoraEngine::GUIWindow* GetWindow() const;
    void SetPaused(bool paused);
    // Fades and advances the video; a video that stopped vanishes one frame after the frame it stopped.
    void Update(bool paused);

    VideoManagerState* CreateState() const;
    // Only while the store says "playing"; otherwise (and without a video) the state stays as it was.
    void SaveState(VideoManagerState& state, const SceneTools::SceneVariableManager& store);
    // Only a state saved while playing: the video starts again at full alpha from its saved time.
    void RestoreState(const VideoManagerState& state, SceneTools::SceneVariableManager& store);

    GameTools::VideoPlayer* GetPlayer() const { return m_player.get(); }
    bool IsShown() const { return m_shown; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetSoundName() const { return m_soundName; }
    LumoraEngine::f32 GetHeight() const { return m_height; }
    LumoraEngine::f32 GetTop() const { return m_top; }
    LumoraEngine::i32 GetFramesSinceStop() const { return m_framesSinceStop; }

private:
    void CreatePlayer(bool looping, LumoraEngine::f32 alpha);

    GameTools::GameSoundManager* m_sounds;
    LumoraEngine::GUIWindow* m_parent;
    std::unique_ptr<GameTools::VideoPlayer> m_player;
    bool m_shown = false;
    bool m_spare = false;
    std::string m_status;
    std::string m_fileName;
    std::string m_soundName;
    LumoraEngine::f32 m_height = DefaultHeight;
    LumoraEngine::f32 m_top = DefaultTop;
    LumoraEngine::i32 m_framesSinceStop = 0;
};

} // namespace TheGame

#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
class GUIWindow;
class Image;
class Texture2D;
class TextureImage;
class Timer;
}

namespace GameTools {

class GameSoundManager;
class VideoFile;

// The saved state of a video player: 36 bytes, little-endian.
class VideoPlayerState {
public:
    static constexpr LumoraEngine::u32 ByteSize = 36;

    VideoPlayerState() = default;
    virtual ~VideoPlayerState();
    virtual void Write(LumoraEngine::FileBinary& file) const;
    virtual void Read(LumoraEngine::FileBinary& file);

    bool looping = false;
    LumoraEngine::f32 speed = 0.0f;
    double diffuseTime = 0.0;
    double alphaTime = 0.0;
    bool hasDiffuse = false;
    bool hasAlpha = false;
    LumoraEngine::u32 playState = 0;
};

struct VideoPlayerFiles {
    std::string diffuse; // a video, or a still image when its extension is not "ogv"
    std::string alpha;   // an alpha video; the diffuse file itself: the alpha is its right half
    std::string mask;    // an 8-bit mask picture
    std::string sound;   // a sound name of the game sound manager
};

// An Ogg Theora video in a GUI window of its own, with transparency from an alpha video, the right
// half of the colour video, a mask picture, or nothing. Its own pausable clock, play states, speed,
// looping and an optional soundtrack. The texture exists only while the window is visible.
class VideoPlayer {
public:
    enum PlayState : LumoraEngine::i32 { New = 0, Playing = 3, PausedState = 4, StoppedState = 5 };

    VideoPlayer(const VideoPlayerFiles& files, GameSoundManager* sounds, const LumoraEngine::Vector2& position,
                const LumoraEngine::Vector2& size, LumoraEngine::GUIWindow* parent);
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;
    virtual ~VideoPlayer();

    void Load();
    void Unload();
    bool IsLoaded() const;
    void Update();
    void Play();
    void Pause();
    void Stop();
    void Freeze(bool frozen);
    void SetVisible(bool visible);
    void SetSpeed(LumoraEngine::f32 speed) { m_speed = speed; }
    LumoraEngine::f32 GetSpeed() const { return m_speed; }
    void SetLooping(bool looping) { m_looping = looping; }
    bool IsLooping() const { return m_looping; }
    bool IsPlaying() const { return m_playState == Playing; }
    LumoraEngine::i32 GetPlayState() const { return m_playState; }
    LumoraEngine::GUIWindow* GetWindow() const { return m_window; }
    void SeekDiffuse(double seconds);
    void SeekAlpha(double seconds);
    double GetDiffuseTime() const;
    double GetAlphaTime() const;
    void SetPlayState(LumoraEngine::i32 state);
    VideoPlayerState* CreateState() const;
    void SaveState(VideoPlayerState& state) const;
    void LoadState(const VideoPlayerState& state);
    static std::wstring FormatSize(LumoraEngine::i32 width, LumoraEngine::i32 height);

    // The video-range YUV to RGB conversion of one sample (each result clamped to 0..255).
    static void ConvertYUV(int y, int u, int v, int& red, int& green, int& blue);

    // Read access for tests.
    LumoraEngine::Texture2D* GetTexture() const { return m_texture; }
    LumoraEngine::Image* GetTextureImage() const;
    VideoFile* GetDiffuseVideo() const { return m_diffuse.get(); }
    VideoFile* GetAlphaVideo() const { return m_alpha.get(); }
    LumoraEngine::i32 GetVideoWidth() const { return m_videoWidth; }
    LumoraEngine::i32 GetVideoHeight() const { return m_videoHeight; }

private:
    void CreateTextures(const LumoraEngine::Vector2& windowSize);
    void ReleaseTextures();
    void LoadMaskImage();
    void LoadDiffuseImage();
    void UploadFrame();
    bool CanRead(const VideoFile* video) const;
    bool HasTextureStage() const;
    VideoFile* Reference() const;
    std::unique_ptr<LumoraEngine::Image> LoadPicture(const std::string& file, LumoraEngine::u32 bits) const;

    GameSoundManager* m_sounds = nullptr;
    VideoPlayerFiles m_files;
    LumoraEngine::i32 m_videoWidth = 0;
    LumoraEngine::i32 m_videoHeight = 0;
    bool m_stillImageMode = false;
    bool m_sameFileMode = false;
    std::unique_ptr<VideoFile> m_diffuse;
    std::unique_ptr<VideoFile> m_alpha;
    std::unique_ptr<LumoraEngine::Image> m_stillImage;
    std::unique_ptr<LumoraEngine::Image> m_maskImage;
    LumoraEngine::i32 m_playState = New;
    bool m_visible = true;
    bool m_looping = false;
    bool m_frozen = false;
    LumoraEngine::f32 m_speed = 1.0f;
    double m_lastSeekTime = 0.0;
    LumoraEngine::Vector2 m_requestedSize;
    LumoraEngine::GUIWindow* m_window = nullptr;
    LumoraEngine::Timer* m_clock = nullptr;
    LumoraEngine::Texture2D* m_texture = nullptr;
    LumoraEngine::TextureImage* m_textureImage = nullptr;
    std::string m_textureName;
    bool m_alphaMismatchWarned = false;
    bool m_stillWarned = false;
};

} // namespace GameTools

#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace GameTools {

class GameSoundManager;
template <class T>
class XMLNode;

// One entry of a playlist: a music sound of the game sound manager or a stretch of silence.
struct MusicTrack {
    enum Kind : LumoraEngine::i32 { Music = 0, Silence = 1 };

    LumoraEngine::i32 kind = Music;
    LumoraEngine::f32 silenceLength = 0.0f;
    std::string soundName;
    LumoraEngine::f32 silenceEndTime = 1000000000.0f; // on the engine's clock; never reached until played

    void Play(GameSoundManager* sounds, LumoraEngine::f32 fadeTime);
    void Pause(GameSoundManager* sounds, LumoraEngine::f32 fadeTime);
    void Stop(GameSoundManager* sounds, LumoraEngine::f32 fadeTime);
    bool IsFinished(const GameSoundManager* sounds) const;
};

// An ordered list of tracks played in order, at random or once, optionally after a silence.
class MusicPlaylist {
public:
    enum State : LumoraEngine::i32 { Stopped = 0, Paused = 1, Playing = 2 };
    enum Mode : LumoraEngine::i32 { Loop = 0, Shuffle = 1, Once = 2 };

    explicit MusicPlaylist(GameSoundManager* sounds);
    MusicPlaylist(const MusicPlaylist&) = delete;
    MusicPlaylist& operator=(const MusicPlaylist&) = delete;
    virtual ~MusicPlaylist();

    void Read(const XMLNode<char>& element);
    void Play(LumoraEngine::f32 fadeTime);
    void Pause(LumoraEngine::f32 fadeTime);
    void Stop(LumoraEngine::f32 fadeTime);
    void Update();
    void NextTrack();
    void PlayTrack(LumoraEngine::f32 fadeTime);
    void PauseTrack(LumoraEngine::f32 fadeTime);
    void StopTrack(LumoraEngine::f32 fadeTime);

    const std::string& GetName() const { return m_name; }
    LumoraEngine::i32 GetState() const { return m_state; }
    LumoraEngine::i32 GetPlayMode() const { return m_playMode; }
    bool IsDisabled() const { return m_disabled; }
    LumoraEngine::i32 GetCurrentIndex() const { return m_currentIndex; }
    const std::vector<MusicTrack>& GetTracks() const { return m_tracks; }
    bool IsWaitingInSilence() const { return m_waiting; }
    LumoraEngine::f32 GetCrossFadeTime() const { return m_crossFadeTime; }

private:
    std::string m_name;
    LumoraEngine::i32 m_state = Stopped;
    LumoraEngine::i32 m_playMode = Once;
    bool m_disabled = true;
    std::vector<MusicTrack> m_tracks;
    LumoraEngine::i32 m_currentIndex = 0;
    bool m_hasInitialSilence = false;
    LumoraEngine::f32 m_initialSilence = 0.0f;
    LumoraEngine::f32 m_silenceElapsed = 0.0f;
    bool m_waiting = false;
    GameSoundManager* m_sounds = nullptr;
    LumoraEngine::f32 m_crossFadeTime = 3.0f;
};

struct MusicPlayOptions {
    bool pausePrevious = false;
    bool immediate = false;
};

// The game's music as named playlists; one is current, and switching fades the old one out and
// the new one in.
class MusicBox {
public:
    explicit MusicBox(GameSoundManager* sounds);
    MusicBox(const MusicBox&) = delete;
    MusicBox& operator=(const MusicBox&) = delete;
    virtual ~MusicBox();

    // Every child element of the root is one playlist. A missing or malformed file, or two
    // playlists of one name, is fatal.
    void LoadPlaylists(const std::string& path);
    MusicPlaylist* FindPlaylist(const std::string& name) const;
    void PlayPlaylist(const std::string& name, const MusicPlayOptions& options = MusicPlayOptions());
    void SetPlaying(bool play, LumoraEngine::f32 fadeTime);
    bool IsPlaying() const;
    void Update();

    MusicPlaylist* GetCurrentPlaylist() const { return m_current; }
    LumoraEngine::f32 GetPlayFadeTime() const { return m_playFadeTime; }
    LumoraEngine::f32 GetSwitchFadeTime() const { return m_switchFadeTime; }

private:
    GameSoundManager* m_sounds = nullptr;
    std::map<std::string, MusicPlaylist*> m_playlists;
    MusicPlaylist* m_current = nullptr;
    LumoraEngine::f32 m_playFadeTime = 10.0f;
    LumoraEngine::f32 m_switchFadeTime = 5.0f;
};

} // namespace GameTools

/*
 * Plays music from XML playlists. MusicBox reads each top-level element of a file into a
 * MusicPlaylist keyed by its name, keeps one playlist current and passes play, pause and update
 * calls to it. A playlist steps through tracks that are either named sounds, played through the
 * game sound manager, or timed silences measured on the timer manager's clock. Update must run
 * every frame: it counts down an optional initial silence, then moves on when the current track
 * finishes, by looping, shuffling or stopping. The MusicBox owns its playlists and deletes them in
 * its destructor.
 */
#include "gametools/MusicBox.h"

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "gametools/GameSoundManager.h"
#include "gametools/xml/XMLNode.h"
#include "gametools/xml/XMLParser.h"

namespace GameTools {

using namespace LumoraEngine;

namespace {

// Without a timer manager the time reads as 0, so a silence then ends at its own length.
f32 Now()
{
    TimerManager* timers = TimerManager::Instance();
    return timers != nullptr ? timers->GetTime() : 0.0f;
}

} // namespace

void MusicTrack::Play(GameSoundManager* sounds, f32 fadeTime)
{
    if (kind == Silence) {
        // The end time is fixed when play starts; Pause and Stop act only on music, so they leave
        // a running silence's end time unchanged.
        silenceEndTime = Now() + silenceLength;
    } else if (sounds != nullptr) {
        sounds->PlaySound(soundName, true, fadeTime);
    }
}

void MusicTrack::Pause(GameSoundManager* sounds, f32 fadeTime)
{
    if (kind == Music && sounds != nullptr) {
        sounds->PauseSound(soundName, true, fadeTime);
    }
}

void MusicTrack::Stop(GameSoundManager* sounds, f32 fadeTime)
{
    if (kind == Music && sounds != nullptr) {
        sounds->StopSound(soundName, true, fadeTime);
    }
}

bool MusicTrack::IsFinished(const GameSoundManager* sounds) const
{
    if (kind == Silence) {
        return silenceEndTime < Now();
    }
    // A track asked to play in this frame is still stopped until the engine's sound update starts it;
    // it has not finished.
    return sounds == nullptr || (sounds->GetSoundState(soundName) == 2 && !sounds->IsPlayRequested(soundName));
}

MusicPlaylist::MusicPlaylist(GameSoundManager* sounds) : m_sounds(sounds) {}

MusicPlaylist::~MusicPlaylist() = default;

void MusicPlaylist::Read(const XMLNode<char>& element)
{
    element.GetAttribute("name", m_name);
    std::string mode;
    element.GetAttribute("play_mode", mode);
    // Any other play_mode value, or none, reads as Once.
    m_playMode = mode == "loop" ? Loop : mode == "shuffle" ? Shuffle : Once;
    f32 silence = 0.0f;
    element.GetAttribute("insert_silence", silence);
    // A zero or negative insert_silence means no initial silence.
    if (silence > 0.0f) {
        m_hasInitialSilence = true;
        m_initialSilence = silence;
    }
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const XMLNode<char>& child = *element.GetChild(i);
        MusicTrack track;
        if (child.GetName() == "track") {
            track.kind = MusicTrack::Music;
            child.GetAttribute("music", track.soundName);
        } else if (child.GetName() == "silence") {
            track.kind = MusicTrack::Silence;
            child.GetAttribute("duration", track.silenceLength);
        } else {
            // Children other than track and silence, such as text between elements, are skipped.
            continue;
        }
        m_tracks.push_back(track);
    }
    // A playlist with no tracks is disabled, so every track call returns before indexing the empty
    // vector.
    m_disabled = m_tracks.empty();
}

void MusicPlaylist::PlayTrack(f32 fadeTime)
{
    if (!m_disabled) {
        m_tracks[static_cast<std::size_t>(m_currentIndex)].Play(m_sounds, fadeTime);
    }
}

void MusicPlaylist::PauseTrack(f32 fadeTime)
{
    if (!m_disabled) {
        m_tracks[static_cast<std::size_t>(m_currentIndex)].Pause(m_sounds, fadeTime);
    }
}

void MusicPlaylist::StopTrack(f32 fadeTime)
{
    if (!m_disabled) {
        m_tracks[static_cast<std::size_t>(m_currentIndex)].Stop(m_sounds, fadeTime);
    }
}

void MusicPlaylist::Play(f32 fadeTime)
{
    if (m_disabled) {
        return;
    }
    // From Stopped, play restarts at the first track, after the initial silence if one is set.
    // From Paused, the current track resumes unless the initial silence was still running; its
    // elapsed time is kept.
    if (m_state == Stopped) {
        m_currentIndex = 0;
        if (m_hasInitialSilence) {
            m_waiting = true;
            m_silenceElapsed = 0.0f;
        } else {
            PlayTrack(fadeTime);
        }
    } else if (m_state == Paused && !m_waiting) {
        PlayTrack(fadeTime);
    }
    m_state = Playing;
}

void MusicPlaylist::Pause(f32 fadeTime)
{
    PauseTrack(fadeTime);
    m_state = Paused;
}

void MusicPlaylist::Stop(f32 fadeTime)
{
    if (m_disabled) {
        return;
    }
    // The index is reset only from Playing. Play from Stopped sets it to 0 anyway.
    if (m_state == Playing) {
        if (!m_waiting) {
            StopTrack(fadeTime);
        }
        m_currentIndex = 0;
    }
    m_state = Stopped;
}

void MusicPlaylist::Update()
{
    if (m_disabled || m_state != Playing) {
        return;
    }
    if (m_waiting) {
        TimerManager* timers = TimerManager::Instance();
        m_silenceElapsed += timers != nullptr ? timers->GetFrameTime() : 0.0f;
        // Written as not-less so the silence ends once the elapsed time reaches the length. With a
        // 2.0 silence and 0.5 frames, the first track starts on the fourth update.
        if (!(m_silenceElapsed < m_initialSilence)) {
            m_waiting = false;
            PlayTrack(m_crossFadeTime);
        }
        return;
    }
    if (m_tracks[static_cast<std::size_t>(m_currentIndex)].IsFinished(m_sounds)) {
        NextTrack();
    }
}

void MusicPlaylist::NextTrack()
{
    if (m_disabled) {
        return;
    }
    // Update calls this only after the track finishes, but a direct call cross-fades out a track
    // that is still sounding.
    if (!m_tracks[static_cast<std::size_t>(m_currentIndex)].IsFinished(m_sounds)) {
        StopTrack(m_crossFadeTime);
    }
    const i32 count = static_cast<i32>(m_tracks.size());
    switch (m_playMode) {
    case Loop:
        // With three tracks the index runs 0, 1, 2, 0.
        m_currentIndex = (m_currentIndex + 1) % count;
        break;
    case Shuffle:
        // The random pick may choose the current track again.
        m_currentIndex = RandomIntRange(0, count - 1);
        break;
    default:
        // In Once mode the playlist stops after the current track, and the index is left
        // unchanged.
        m_state = Stopped;
        return;
    }
    PlayTrack(m_crossFadeTime);
}

MusicBox::MusicBox(GameSoundManager* sounds) : m_sounds(sounds) {}

MusicBox::~MusicBox()
{
    for (auto& entry : m_playlists) {
        delete entry.second;
    }
}

void MusicBox::LoadPlaylists(const std::string& path)
{
    XMLNode<char>* root = nullptr;
    try {
        // LoadFile fills root, and a file error is fatal.
        XMLParser().LoadFile(path, root);
    } catch (const FileError& error) {
        LogFatalText(error.GetMessage());
    }
    if (root == nullptr) {
        return;
    }
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const XMLNode<char>& element = *root->GetChild(i);
        if (element.GetName().empty()) {
            continue; // text between the elements
        }
        auto* playlist = new MusicPlaylist(m_sounds);
        playlist->Read(element);
        // A second playlist with a taken name is fatal, after both allocations are freed.
        if (!m_playlists.emplace(playlist->GetName(), playlist).second) {
            const std::wstring name = StringToWide(playlist->GetName());
            delete playlist;
            delete root;
            LogFatalText(L"MusicBox: Playlist with name '" + name + L"' is already exist!");
        }
    }
    delete root;
}

MusicPlaylist* MusicBox::FindPlaylist(const std::string& name) const
{
    const auto it = m_playlists.find(name);
    return it != m_playlists.end() ? it->second : nullptr;
}

void MusicBox::PlayPlaylist(const std::string& name, const MusicPlayOptions& options)
{
    MusicPlaylist* playlist = FindPlaylist(name);
    if (playlist == nullptr) {
        LogErrorText(L"MusicBox: Cannot find playlist '" + StringToWide(name) + L"'");
        return;
    }
    // Asking for the current playlist does nothing, even when it is paused; SetPlaying resumes it
    // instead.
    if (playlist == m_current) {
        return;
    }
    if (m_current != nullptr) {
        const f32 fade = options.immediate ? 0.0f : m_switchFadeTime;
        // Pausing keeps the old playlist's position, so switching back to it later resumes it.
        if (options.pausePrevious) {
            m_current->Pause(fade);
        } else {
            m_current->Stop(fade);
        }
    }
    m_current = playlist;
    m_current->Play(options.immediate ? 0.0f : m_playFadeTime);
}

void MusicBox::SetPlaying(bool play, f32 fadeTime)
{
    if (m_current == nullptr) {
        return;
    }
    if (play) {
        if (m_current->GetState() != MusicPlaylist::Playing) {
            m_current->Play(fadeTime);
        }
    } else {
        m_current->Pause(fadeTime);
    }
}

bool MusicBox::IsPlaying() const
{
    return m_current != nullptr && m_current->GetState() == MusicPlaylist::Playing;
}

void MusicBox::Update()
{
    if (m_current != nullptr) {
        m_current->Update();
    }
}

} // namespace GameTools

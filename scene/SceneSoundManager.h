#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace GameTools {
class GameSoundManager;
}

namespace SceneTools {

// The sounds of a scene snapshot: the sounds that were restartable when the scene was saved and
// the groups that were muted. Record body: u32 count, per sound its name (short string), group
// (u32) and play position (f32); u32 count and the muted group numbers (u32 each); a reserved u8.
class SceneSoundManagerState {
public:
    struct SavedSound {
        std::string name;
        LumoraEngine::u32 group = 0;
        // Play position in seconds; 0 for sounds not described with "save_state".
        LumoraEngine::f32 time = 0.0f;
    };

    SceneSoundManagerState();
    virtual ~SceneSoundManagerState();
    // Throws FileError (a name over 254 characters).
    virtual void Write(LumoraEngine::FileBinary& file) const;
    // Replaces both lists; on a FileError the state is left as it was.
    virtual void Read(LumoraEngine::FileBinary& file);

    std::vector<SavedSound> sounds;
    std::vector<LumoraEngine::u32> mutedGroups;
};

// The sounds one scene has started, over the game's named sounds: numbered groups that can be
// muted or given a volume multiplier, a pause of every sound of the scene at once, the playing and
// just-completed flags that scripts poll, and the sounds a snapshot keeps. Without a game sound
// manager every operation does nothing.
//
// Pausing all sounds and muting a group each resume only the sounds they paused themselves and
// that the other one does not hold: a sound the script paused, or one of a muted group, stays
// paused when the scene's pause ends.
class SceneSoundManager {
public:
    struct SoundRecord {
        LumoraEngine::i32 group = 0;
        bool wasPlaying = false;
        bool playing = false;
        bool complete = false;
        // Paused by PauseAll(true) / by muting its group, and not played, stopped or paused since.
        bool heldByPause = false;
        bool heldByMute = false;
    };
    struct GroupRecord {
        bool muted = false;
        LumoraEngine::f32 multiplier = 1.0f;
    };

    // The fades of the scene's own stops and pauses, in seconds.
    static constexpr LumoraEngine::f32 DestroyFade = 1.2f;
    static constexpr LumoraEngine::f32 MuteFade = 0.5f;

    explicit SceneSoundManager(GameTools::GameSoundManager* sounds);
    SceneSoundManager(const SceneSoundManager&) = delete;
    SceneSoundManager& operator=(const SceneSoundManager&) = delete;
    // Stops every recorded sound with a fade of 1.2 s.
    virtual ~SceneSoundManager();

    // Ignored while paused or when the group is muted; otherwise plays at once, without a fade,
    // with the group's multiplier as the sound's volume factor.
    void PlaySound(const std::string& name, LumoraEngine::i32 group = 0);
    // Ignored while paused. A fade of 0 stops or pauses at the next sound update.
    void StopSound(const std::string& name, LumoraEngine::f32 fadeTime = 0.0f);
    void PauseSound(const std::string& name, LumoraEngine::f32 fadeTime = 0.0f);
    // Ignored while paused; the third value has no effect.
    void SetSoundVolume(const std::string& name, LumoraEngine::f32 volume, LumoraEngine::f32 unused = 0.0f);
    // Stops every recorded sound, also while paused.
    void StopAll(LumoraEngine::f32 fadeTime);
    void PauseAll(bool pause);
    void SetGroupMuted(bool mute, LumoraEngine::i32 group);
    void SetGroupVolumeMultiplier(LumoraEngine::i32 group, LumoraEngine::f32 multiplier);
    bool IsPlayingSound(const std::string& name) const;
    bool IsSoundComplete(const std::string& name) const;
    bool IsPaused() const { return m_paused; }

    // Per-frame bookkeeping of the playing and complete flags, from the engine's sound states.
    void Update();

    SceneSoundManagerState* CreateState() const;
    void SaveState(SceneSoundManagerState& state) const;
    // Restarts the saved sounds (a "save_state" sound at its saved position) and mutes the saved
    // groups. Records of sounds that still sound are kept, so StopAll and the destructor reach them.
    void LoadState(const SceneSoundManagerState& state);

    GameTools::GameSoundManager* GetGameSoundManager() const { return m_sounds; }
    const SoundRecord* FindSound(const std::string& name) const;
    const GroupRecord* FindGroup(LumoraEngine::i32 group) const;
    size_t GetSoundCount() const { return m_records.size(); }

private:
    SoundRecord& Record(const std::string& name);
    GroupRecord& Group(LumoraEngine::i32 group);
    // Engine state 0 playing, 1 paused, 2 stopped.
    LumoraEngine::u32 StateOf(const std::string& name) const;

    GameTools::GameSoundManager* m_sounds = nullptr;
    std::map<std::string, SoundRecord> m_records;
    std::map<LumoraEngine::i32, GroupRecord> m_groups;
    bool m_paused = false;
};

} // namespace SceneTools

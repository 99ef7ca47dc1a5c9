#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {
class Sound;
class SoundManager;
}

namespace GameTools {

template <class T>
class XMLNode;

// A timed change of a sound's fade factor.
struct SoundFade {
    LumoraEngine::f32 startValue = 1.0f;
    LumoraEngine::f32 targetValue = 1.0f;
    LumoraEngine::f32 duration = 0.0f;
    bool stopAtEnd = false;
    bool pauseAtEnd = false;
};

// One engine sound of a named game sound.
struct GameSoundInstance {
    std::string name;
    LumoraEngine::i32 group = 0;
    LumoraEngine::Sound* sound = nullptr;
    bool looping = false;
    bool fadeActive = false;
    LumoraEngine::f32 fadeProgress = 0.0f;
    LumoraEngine::f32 fadeStart = 1.0f;
    LumoraEngine::f32 fadeTarget = 1.0f;
    LumoraEngine::f32 fadeDuration = 0.0f;
    LumoraEngine::f32 fadeValue = 1.0f;
    bool stopAtEnd = false;
    bool pauseAtEnd = false;
    LumoraEngine::f32 baseVolume = 1.0f;
    LumoraEngine::f32 volume = 1.0f;
    LumoraEngine::f32 lastStartTime = 0.0f;
    bool started = false; // played at least once: only then does the 20 ms guard hold it back
};

struct GameSoundGroup {
    LumoraEngine::f32 fadeStart = 1.0f;
    LumoraEngine::f32 fadeTarget = 1.0f;
    LumoraEngine::f32 fadeProgress = 1.0f;
    LumoraEngine::f32 fadeDuration = 1.0f;
    LumoraEngine::f32 fadeValue = 1.0f;
    LumoraEngine::f32 volume = 1.0f;
    std::string name;
};

// The game's named sounds over the engine's sound manager: several instances per name, volume
// groups whose volumes are saved console variables, fades of sounds and groups, and a guard
// against starting a sound twice within 20 ms. Without an engine sound manager nothing is loaded
// or played and the group volumes stay 1. The manager works with the engine's sound manager and
// settings registry of its own time: once another is in force (a new engine), it leaves that one
// alone.
class GameSoundManager {
public:
    static constexpr const char* GuiGroup = "_GUI_SOUNDS";
    // The most instances one sound description may ask for.
    static constexpr LumoraEngine::i32 MaxInstanceCount = 32;

    GameSoundManager(LumoraEngine::f32 musicDefault, LumoraEngine::f32 soundDefault, LumoraEngine::f32 voiceDefault,
                     LumoraEngine::f32 environmentDefault);
    GameSoundManager(const GameSoundManager&) = delete;
    GameSoundManager& operator=(const GameSoundManager&) = delete;
    virtual ~GameSoundManager();

    // Takes over the engine's sounds of this moment (the GUI sounds) into "_GUI_SOUNDS", then reads
    // the sound list. A list that cannot be read is fatal.
    void LoadSounds(const std::string& path);
    void ReadSoundNode(const XMLNode<char>& node, const std::string& parentPath);
    void AddSound(const std::string& name, const std::string& groupName, const std::string& filePath, bool looping,
                  LumoraEngine::i32 count, bool memory, bool saveState);
    void RemoveSound(const std::string& name);

    void PlaySound(const std::string& name, bool withFade = false, LumoraEngine::f32 fadeTime = 0.0f);
    void PauseSound(const std::string& name, bool withFade = false, LumoraEngine::f32 fadeTime = 0.0f);
    void StopSound(const std::string& name, bool withFade = false, LumoraEngine::f32 fadeTime = 0.0f);
    void StartSoundFade(const std::string& name, const SoundFade& fade);
    // 0 playing, 1 paused, 2 stopped (also for unknown names and without sound).
    LumoraEngine::u32 GetSoundState(const std::string& name) const;
    // Whether the name's first instance was asked to play and the engine has not started it yet (it
    // does at its next sound update).
    bool IsPlayRequested(const std::string& name) const;
    LumoraEngine::f32 GetSoundTime(const std::string& name) const;
    void SetSoundTime(const std::string& name, LumoraEngine::f32 seconds);
    void SetSoundLooping(const std::string& name, bool looping);
    void SetSoundParameter(const std::string& name, LumoraEngine::f32 value);
    bool IsSoundLooping(const std::string& name) const;
    bool IsSoundSaved(const std::string& name) const;
    void SetSoundVolume(const std::string& name, LumoraEngine::f32 volume);
    void SetSoundBaseVolume(const std::string& name, LumoraEngine::f32 baseVolume);

    void SetGroupVolume(const std::string& groupName, LumoraEngine::f32 volume);
    // "_GUI_SOUNDS" takes the volume as given (no clamp); nothing without sound, like the other groups.
    void SetGUISoundsVolume(LumoraEngine::f32 volume);
    LumoraEngine::f32 GetGroupVolume(const std::string& groupName) const;
    void FadeGroupVolume(const std::string& groupName, LumoraEngine::f32 target, LumoraEngine::f32 duration);
    // The default volumes (the variables' default texts).
    LumoraEngine::f32 GetMusicVolumeSetting() const;
    LumoraEngine::f32 GetSoundVolumeSetting() const;
    LumoraEngine::f32 GetVoiceVolumeSetting() const;
    LumoraEngine::f32 GetEnvironmentVolumeSetting() const;

    void Update();
    // Copies the four groups' volumes into their console variables, as each update does; a settings
    // write made between two updates then holds the volumes of this moment.
    void StoreVolumeSettings();
    // Called around a render-device reset; has no effect.
    void SuspendHook(bool pausing, bool resuming, LumoraEngine::f32 fadeTime);

    // Read access for owners and tests.
    LumoraEngine::u32 GetInstanceCount() const { return static_cast<LumoraEngine::u32>(m_instances.size()); }
    const GameSoundInstance& GetInstance(LumoraEngine::u32 index) const { return *m_instances[index]; }
    LumoraEngine::u32 GetGroupCount() const { return static_cast<LumoraEngine::u32>(m_groups.size()); }
    const GameSoundGroup* FindGroup(const std::string& groupName) const;
    // The channel volume an instance's engine sound gets (before the jitter and the clamp).
    LumoraEngine::f32 GetChannelVolume(const GameSoundInstance& instance) const;

private:
    // The engine's sound manager while it is the one the instances' sounds came from (the first one
    // found), else null.
    LumoraEngine::SoundManager* Engine() const;
    // The instance's sound while its sound manager is in force.
    LumoraEngine::Sound* SoundOf(const GameSoundInstance& instance) const;
    bool Playing(const GameSoundInstance& instance) const;
    LumoraEngine::i32 FindGroupIndex(const std::string& groupName) const;
    GameSoundGroup* FindGroup(const std::string& groupName);
    GameSoundInstance* FindFirst(const std::string& name) const;
    void ApplyVolume(GameSoundInstance& instance) const;
    void StartFade(GameSoundInstance& instance, LumoraEngine::f32 target, LumoraEngine::f32 duration, bool stopAtEnd,
                   bool pauseAtEnd) const;
    LumoraEngine::f32 DefaultSetting(const char* variable, LumoraEngine::f32 fallback) const;

    std::vector<GameSoundInstance*> m_instances;
    std::vector<GameSoundGroup*> m_groups;
    LumoraEngine::f32* m_environmentVolume = nullptr;
    LumoraEngine::f32* m_musicVolume = nullptr;
    LumoraEngine::f32* m_soundVolume = nullptr;
    LumoraEngine::f32* m_voiceVolume = nullptr;
    LumoraEngine::i32 m_guiGroup = 0;
    // The sound manager and the settings registry worked with, by their holders' generations (0: none
    // yet).
    mutable std::uint64_t m_soundOwner = 0;
    std::uint64_t m_configOwner = 0;
    // Storage when there is no configuration, and the defaults given.
    LumoraEngine::f32 m_ownVolumes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    LumoraEngine::f32 m_defaults[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Names already reported missing: each is logged once.
    mutable std::set<std::string> m_reportedMissing;
};

} // namespace GameTools

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class Sound;
class SoundManager;

// The engine sounds of one GUI sound group, played in turn.
class GUISoundGroup {
public:
    GUISoundGroup() = default;
    GUISoundGroup(const GUISoundGroup&) = delete;
    GUISoundGroup& operator=(const GUISoundGroup&) = delete;
    // Destroys its sounds through the sound manager that made them, when that one still exists.
    ~GUISoundGroup();

    // Adds a sound of the sound manager in force; sounds of a manager replaced since were deleted with it
    // and leave the group.
    void Add(Sound* sound);
    // Advances to the next sound (wrapping) and returns it; null for an empty group.
    Sound* Next();

    u32 GetSoundCount() const { return static_cast<u32>(m_sounds.size()); }
    Sound* GetSound(u32 index) const { return index < m_sounds.size() ? m_sounds[index] : nullptr; }
    i32 GetIndex() const { return m_index; }
    // True while the sound manager that made the sounds is the one in force.
    bool IsOwnerCurrent() const;

private:
    i32 m_index = 0;
    std::vector<Sound*> m_sounds;
    // The sound manager that made the sounds, and its holder's generation.
    SoundManager* m_owner = nullptr;
    std::uint64_t m_ownerGeneration = 0;
};

// Plays the sounds of GUI controls by group name. Without an engine sound manager (no sound card)
// nothing is added or played.
class GUISoundManager {
public:
    GUISoundManager() = default;
    GUISoundManager(const GUISoundManager&) = delete;
    GUISoundManager& operator=(const GUISoundManager&) = delete;
    virtual ~GUISoundManager();

    // Nothing for an empty group or file name.
    void AddSound(const std::string& group, const std::string& fileName, bool storeInMemory);
    // The group's next sound starts at the sound manager's next update; nothing for an unknown group.
    void Play(const std::string& group);

    // Null for an unknown group.
    const GUISoundGroup* GetGroup(const std::string& group) const;

private:
    std::map<std::string, std::unique_ptr<GUISoundGroup>> m_groups;
};

} // namespace LumoraEngine

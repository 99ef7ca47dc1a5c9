/*
 * Tracks, per sound name, the group and the playing and complete flags of the sounds a scene
 * starts through the game sound manager, along with per-group mute and volume state, and turns
 * both into and back from a saved snapshot. Play, stop, pause and volume calls go to the game
 * manager first and then update the record. PauseAll and SetGroupMuted share the heldByPause and
 * heldByMute flags so that each resumes only what it paused and the other no longer holds. Update
 * brings the flags in line with the engine's states each frame. LoadState prunes silent records,
 * clears the groups, replays the saved sounds and only then mutes the saved groups.
 */
#include "scene/SceneSoundManager.h"

#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "gametools/GameSoundManager.h"

using namespace LumoraEngine;

namespace SceneTools {

namespace {

// A saved sound takes a short string (count and NUL), its group and its position at least.
constexpr u64 kSmallestSound = 2 + 4 + 4;
// Compared with the values StateOf returns.
constexpr u32 kPlaying = 0;
constexpr u32 kPaused = 1;
constexpr u32 kStopped = 2;

} // namespace

// ---- state ------------------------------------------------------------------------------------------

SceneSoundManagerState::SceneSoundManagerState() = default;

SceneSoundManagerState::~SceneSoundManagerState() = default;

void SceneSoundManagerState::Write(FileBinary& file) const
{
    // Write order must match Read exactly: sounds, then muted groups, then the reserved byte.
    file.WriteUInt32(static_cast<u32>(sounds.size()));
    for (const SavedSound& sound : sounds) {
        file.WriteString(sound.name);
        file.WriteUInt32(sound.group);
        file.WriteFloat(sound.time);
    }
    file.WriteUInt32(static_cast<u32>(mutedGroups.size()));
    for (u32 group : mutedGroups) {
        file.WriteUInt32(group);
    }
    file.WriteUInt8(0);
}

void SceneSoundManagerState::Read(FileBinary& file)
{
    const u32 count = file.ReadUInt32();
    // A count that cannot fit in the bytes left is rejected before allocating: 1000 sounds need at
    // least 10000 bytes, so a file with 9000 bytes left throws.
    if (static_cast<u64>(count) * kSmallestSound > file.GetRemaining()) {
        throw FileError(L"Failed to read " + std::to_wstring(count) + L" sounds from '" + file.GetPath() + L"' file");
    }
    // Reads go into locals that are swapped in only at the end, so a throw midway leaves both
    // lists unchanged.
    std::vector<SavedSound> readSounds(count);
    for (SavedSound& sound : readSounds) {
        sound.name = file.ReadString();
        sound.group = file.ReadUInt32();
        sound.time = file.ReadFloat();
    }
    const u32 groupCount = file.ReadUInt32();
    // Each muted group takes 4 bytes, the same test as for the sounds.
    if (static_cast<u64>(groupCount) * 4 > file.GetRemaining()) {
        throw FileError(L"Failed to read " + std::to_wstring(groupCount) + L" muted sound groups from '" +
                        file.GetPath() + L"' file");
    }
    std::vector<u32> readGroups(groupCount);
    for (u32& group : readGroups) {
        group = file.ReadUInt32();
    }
    file.ReadUInt8(); // reserved
    sounds.swap(readSounds);
    mutedGroups.swap(readGroups);
}

// ---- manager ----------------------------------------------------------------------------------------

SceneSoundManager::SceneSoundManager(GameTools::GameSoundManager* sounds) : m_sounds(sounds) {}

SceneSoundManager::~SceneSoundManager()
{
    if (m_sounds == nullptr) {
        return;
    }
    for (const auto& [name, record] : m_records) {
        // StopSound is called for every record, whatever its flags.
        m_sounds->StopSound(name, true, DestroyFade);
    }
}

SceneSoundManager::SoundRecord& SceneSoundManager::Record(const std::string& name)
{
    // operator[] creates a default record (group 0, all flags false) for an unknown name.
    return m_records[name];
}

SceneSoundManager::GroupRecord& SceneSoundManager::Group(i32 group)
{
    // An unknown group gets a default record: not muted, multiplier 1.
    return m_groups[group];
}

u32 SceneSoundManager::StateOf(const std::string& name) const
{
    return m_sounds->GetSoundState(name);
}

void SceneSoundManager::PlaySound(const std::string& name, i32 group)
{
    if (m_sounds == nullptr || m_paused) {
        return;
    }
    // find is used here so that playing a sound never creates a group record.
    const auto found = m_groups.find(group);
    if (found != m_groups.end() && found->second.muted) {
        return;
    }
    m_sounds->PlaySound(name, false, 0.0f);
    if (found != m_groups.end()) {
        // Only a group that has a record applies its multiplier; otherwise the engine's volume is
        // left as it is.
        m_sounds->SetSoundVolume(name, found->second.multiplier);
    }
    const auto existing = m_records.find(name);
    if (existing == m_records.end()) {
        // Fields in order: group, not wasPlaying, playing, not complete, held by neither pause nor
        // mute.
        m_records.emplace(name, SoundRecord{group, false, true, false, false, false});
        return;
    }
    // An existing record keeps its old group, so playing the same name under another group does
    // not move it.
    SoundRecord& record = existing->second;
    record.playing = true;
    record.complete = false;
    record.heldByPause = false;
    record.heldByMute = false;
}

void SceneSoundManager::StopSound(const std::string& name, f32 fadeTime)
{
    if (m_sounds == nullptr || m_paused) {
        return;
    }
    m_sounds->StopSound(name, true, fadeTime);
    // Record creates an entry, so stopping a sound never played here still leaves a record marked
    // complete.
    SoundRecord& record = Record(name);
    record.playing = false;
    record.complete = true;
    record.heldByPause = false;
    record.heldByMute = false;
}

void SceneSoundManager::PauseSound(const std::string& name, f32 fadeTime)
{
    if (m_sounds == nullptr || m_paused) {
        return;
    }
    m_sounds->PauseSound(name, true, fadeTime);
    // The script holds it now: neither the scene's pause nor a group's mute resumes it.
    SoundRecord& record = Record(name);
    record.playing = false;
    record.complete = true;
    record.heldByPause = false;
    record.heldByMute = false;
}

void SceneSoundManager::SetSoundVolume(const std::string& name, f32 volume, f32 /*unused*/)
{
    if (m_sounds == nullptr || m_paused) {
        return;
    }
    m_sounds->SetSoundVolume(name, volume);
}

void SceneSoundManager::StopAll(f32 fadeTime)
{
    if (m_sounds == nullptr) {
        return;
    }
    // Not blocked by m_paused; clearing the held flags keeps a later unpause or unmute from
    // restarting these sounds, while playing and complete are left for Update.
    for (auto& [name, record] : m_records) {
        m_sounds->StopSound(name, true, fadeTime);
        record.heldByPause = false;
        record.heldByMute = false;
    }
}

void SceneSoundManager::PauseAll(bool pause)
{
    // Asking for the current pause state does nothing, so nothing is paused or resumed twice.
    if (m_sounds == nullptr || pause == m_paused) {
        return;
    }
    m_paused = pause;
    for (auto& [name, record] : m_records) {
        const u32 state = StateOf(name);
        if (pause) {
            // Playing sounds pause without a fade; a sound already held by a mute is marked held
            // by the pause too, so unmuting alone will not resume it.
            if (state == kPlaying) {
                m_sounds->PauseSound(name, false, 0.0f);
                record.heldByPause = true;
            } else if (record.heldByMute) {
                record.heldByPause = true;
            }
        } else if (record.heldByPause) {
            record.heldByPause = false;
            // Resumes only when no mute holds it and the engine still has it paused; a sound
            // stopped in the meantime stays stopped.
            if (!record.heldByMute && state == kPaused) {
                m_sounds->PlaySound(name, false, 0.0f);
            }
        }
    }
}

void SceneSoundManager::SetGroupMuted(bool mute, i32 group)
{
    if (m_sounds == nullptr) {
        return;
    }
    // The group record is made even when no sound uses the group, so a later PlaySound into a
    // muted group is refused.
    Group(group).muted = mute;
    for (auto& [name, record] : m_records) {
        if (record.group != group) {
            continue;
        }
        const u32 state = StateOf(name);
        if (mute) {
            // A sound whose start is still waiting for the engine counts as playing.
            if (state == kPlaying || (state == kStopped && record.playing)) {
                m_sounds->PauseSound(name, true, MuteFade);
                record.heldByMute = true;
            } else if (record.heldByPause) {
                record.heldByMute = true;
            }
        } else if (record.heldByMute) {
            record.heldByMute = false;
            // Same rule as the unpause: resumed only when the pause no longer holds it and the
            // engine has it paused.
            if (!record.heldByPause && state == kPaused) {
                m_sounds->PlaySound(name, false, 0.0f);
            }
        }
    }
}

void SceneSoundManager::SetGroupVolumeMultiplier(i32 group, f32 multiplier)
{
    if (m_sounds == nullptr) {
        return;
    }
    // Stored first, so sounds played into this group later also get the multiplier.
    Group(group).multiplier = multiplier;
    for (const auto& [name, record] : m_records) {
        if (record.group == group) {
            m_sounds->SetSoundVolume(name, multiplier);
        }
    }
}

bool SceneSoundManager::IsPlayingSound(const std::string& name) const
{
    const SoundRecord* record = FindSound(name);
    return record != nullptr && record->playing;
}

bool SceneSoundManager::IsSoundComplete(const std::string& name) const
{
    const SoundRecord* record = FindSound(name);
    return record != nullptr && record->complete;
}

const SceneSoundManager::SoundRecord* SceneSoundManager::FindSound(const std::string& name) const
{
    const auto found = m_records.find(name);
    return found == m_records.end() ? nullptr : &found->second;
}

const SceneSoundManager::GroupRecord* SceneSoundManager::FindGroup(i32 group) const
{
    const auto found = m_groups.find(group);
    return found == m_groups.end() ? nullptr : &found->second;
}

void SceneSoundManager::Update()
{
    if (m_sounds == nullptr) {
        return;
    }
    for (auto& [name, record] : m_records) {
        const u32 state = StateOf(name);
        // A paused engine state leaves playing as it was.
        if (state == kPlaying) {
            record.playing = true;
        } else if (state == kStopped) {
            record.playing = false;
        }
        // complete lasts one frame after an engine-playing sound stops: frame 1 playing sets
        // wasPlaying; frame 2 stopped sets playing false and complete true; frame 3, with
        // wasPlaying now false, clears complete.
        if (record.wasPlaying && !record.playing) {
            record.complete = true;
        } else if (!record.wasPlaying && !record.playing && record.complete) {
            record.complete = false;
        }
        record.wasPlaying = state == kPlaying;
    }
}

SceneSoundManagerState* SceneSoundManager::CreateState() const
{
    // The manager keeps no pointer to the new state; the caller owns it.
    return new SceneSoundManagerState();
}

void SceneSoundManager::SaveState(SceneSoundManagerState& state) const
{
    state.sounds.clear();
    state.mutedGroups.clear();
    if (m_sounds != nullptr) {
        for (const auto& [name, record] : m_records) {
            // Only sounds still flagged playing and not complete can be saved.
            if (!record.playing || record.complete) {
                continue;
            }
            const bool saved = m_sounds->IsSoundSaved(name);
            // A looping sound without "save_state" is kept and restarts from 0; any other sound
            // without it is skipped, as is any sound the engine reports stopped.
            if ((saved || m_sounds->IsSoundLooping(name)) && StateOf(name) != kStopped) {
                const f32 time = saved ? m_sounds->GetSoundTime(name) : 0.0f;
                state.sounds.push_back({name, static_cast<u32>(record.group), time});
            }
        }
    }
    // Muted groups are saved even without a game sound manager.
    for (const auto& [group, record] : m_groups) {
        if (record.muted) {
            state.mutedGroups.push_back(static_cast<u32>(group));
        }
    }
}

void SceneSoundManager::LoadState(const SceneSoundManagerState& state)
{
    if (m_sounds == nullptr) {
        return;
    }
    // Records of sounds that still sound stay, so that StopAll and the destructor reach them.
    for (auto it = m_records.begin(); it != m_records.end();) {
        SoundRecord& record = it->second;
        if (StateOf(it->first) == kStopped && !record.playing) {
            it = m_records.erase(it);
            continue;
        }
        // Kept records lose their held flags, so neither an unpause nor an unmute restarts them.
        record.heldByPause = false;
        record.heldByMute = false;
        ++it;
    }
    // The saved groups alone decide what is muted; an earlier mute must not swallow a saved sound.
    m_groups.clear();
    for (const SceneSoundManagerState::SavedSound& sound : state.sounds) {
        const i32 group = static_cast<i32>(sound.group);
        // PlaySound is refused while m_paused, so loading into a paused manager restarts no sound.
        PlaySound(sound.name, group);
        const auto found = m_records.find(sound.name);
        if (found != m_records.end()) {
            // PlaySound keeps an existing record's group, so the saved group is written here.
            found->second.group = group;
        }
        if (m_sounds->IsSoundSaved(sound.name)) {
            // The position is set after the play call; a sound without "save_state" starts from
            // its beginning.
            m_sounds->SetSoundTime(sound.name, sound.time);
        }
    }
    // Groups are muted after the sounds start, so saved sounds of a muted group start and are then
    // paused with the mute fade.
    for (u32 group : state.mutedGroups) {
        SetGroupMuted(true, static_cast<i32>(group));
    }
}

} // namespace SceneTools

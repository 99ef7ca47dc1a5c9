/*
 * Covers the sound layer. SoundSystem is the back end's factory and keeps the listener. Sound
 * tracks play time on its own clock, and may hold a buffer taken from the SoundBufferManager.
 * SoundBufferManager owns buffers in reusable slots that share one scratch block. SoundManager
 * owns the registered sounds under reusable ids, defers requests while off or when not asked to
 * act now, and replays them when switched on.
 */
#include "engine/platform/Sound.h"

#include <algorithm>

#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/platform/SoundBuffer.h"
#include "engine/platform/SoundClock.h"

namespace LumoraEngine {

FileBinary* OpenSoundFile(const std::string& path, u32 threshold)
{
    // Disk before packs through the file manager; without one (tools, tests) the file layer alone.
    if (FileManager* files = FileManager::Instance()) {
        // The caller owns the returned file, released from the manager's unique pointer.
        return files->OpenRead(path, threshold).release();
    }
    return new FileBinary(path, 0, threshold);
}

// ---------------------------------------------------------------------------------------------
// SoundSystem

SoundSystem::~SoundSystem() = default;

// The base back end has nothing to do per frame.
void SoundSystem::Update() {}

void SoundSystem::SetListenerPosition(const Vector3& position)
{
    m_listenerPosition = position;
}

void SoundSystem::SetListenerOrientation(const Vector3& front, const Vector3& up)
{
    m_listenerFront = front;
    m_listenerUp = up;
}

void SoundSystem::ResetListener()
{
    // Default listener: at the origin, facing -Z, with +Y up.
    m_listenerPosition = Vector3(0.0f, 0.0f, 0.0f);
    m_listenerFront = Vector3(0.0f, 0.0f, -1.0f);
    m_listenerUp = Vector3(0.0f, 1.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Sound

Sound::Sound(const std::string& name, SoundBufferManager* bufferManager, bool useBuffer, bool memory, bool keep)
    : m_timer(SoundClock::Create()), m_name(name), m_useBuffer(useBuffer), m_memory(memory),
      m_bufferManager(bufferManager), m_keep(keep)
{
    // Acquire returns null when there is no SoundSystem or creation fails, so m_buffer may stay
    // null; every method below checks it.
    if (m_useBuffer && m_bufferManager != nullptr) {
        m_buffer = m_bufferManager->Acquire(m_name, memory);
    }
}

// The copy gets its own clock and its own buffer. The enabled flag, the state at disable and the
// load-failed flag keep their defaults.
Sound::Sound(const Sound& other)
    : m_timer(SoundClock::Create()), m_name(other.m_name), m_useBuffer(other.m_useBuffer), m_memory(other.m_memory),
      m_bufferManager(other.m_bufferManager), m_loop(other.m_loop), m_volume(other.m_volume),
      m_parameter(other.m_parameter), m_keep(other.m_keep)
{
    if (m_useBuffer && m_bufferManager != nullptr) {
        m_buffer = m_bufferManager->Acquire(m_name, m_memory);
    }
}

Sound::~Sound()
{
    // Giving the buffer back to the manager also deletes it.
    if (m_buffer != nullptr && m_bufferManager != nullptr) {
        m_bufferManager->Release(m_buffer);
    }
    m_buffer = nullptr;
    SoundClock::Delete(m_timer);
    m_timer = nullptr;
}

void Sound::NoteRequestWhileOff()
{
    // An explicit request while sound is off replaces what switching on would restore: a sound stopped
    // or paused while off stays so, one played while off is not started a second time.
    if (!m_enabled) {
        m_stateAtDisable = Stopped;
    }
}

void Sound::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    // Order matters here. The state is saved and Pause runs while m_enabled is still true, so
    // NoteRequestWhileOff does not overwrite the saved Playing.
    if (!enabled) {
        m_stateAtDisable = GetState();
        if (m_stateAtDisable == Playing) {
            Pause();
        }
        m_enabled = false;
    } else {
        // Set before Play for the same reason, so the resumed Play is not taken for a request made
        // while off.
        m_enabled = true;
        if (m_stateAtDisable == Playing) {
            Play();
        }
    }
}

bool Sound::Play()
{
    NoteRequestWhileOff();
    // The base Play only runs the clock and always reports success.
    SoundClock::Run(m_timer, true);
    return true;
}

void Sound::Pause()
{
    NoteRequestWhileOff();
    SoundClock::Run(m_timer, false);
}

void Sound::Stop()
{
    NoteRequestWhileOff();
    // Rewinds the clock to zero, then halts it.
    SoundClock::Set(m_timer, 0.0f);
    SoundClock::Run(m_timer, false);
}

void Sound::SetLoop(bool loop)
{
    m_loop = loop;
    if (m_buffer != nullptr && m_buffer->IsStreamed()) {
        m_buffer->SetLoop(loop);
    }
}

void Sound::SetVolume(f32 volume)
{
    m_volume = volume;
}

void Sound::SetParameter(f32 parameter)
{
    m_parameter = parameter;
}

f32 Sound::GetCurrentTime()
{
    if (m_buffer == nullptr) {
        return 0.0f;
    }
    // Capped at the duration. For example, a position of 2.5 plus an offset of 1 on a 3-second
    // buffer gives 3.
    return std::min(m_buffer->GetDuration(), m_buffer->GetPosition() + m_buffer->GetLastPlayOffset());
}

f32 Sound::GetLength()
{
    return m_buffer != nullptr ? m_buffer->GetDuration() : 0.0f;
}

void Sound::SetStartTime(f32 seconds)
{
    if (m_buffer != nullptr) {
        m_buffer->SetStartTime(seconds);
    }
    // The clock is set even when there is no buffer.
    SoundClock::Set(m_timer, seconds);
}

f32 Sound::GetPlayTime()
{
    return SoundClock::Get(m_timer);
}

void Sound::Update()
{
    // When ApplyStartTime returns false, the clock returns to zero and a sound that does not loop
    // is stopped.
    if (m_buffer != nullptr && !m_buffer->ApplyStartTime()) {
        SoundClock::Set(m_timer, 0.0f);
        if (!m_loop) {
            Stop();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// SoundBufferManager

SoundBufferManager::SoundBufferManager() : m_scratch(new u8[ScratchSize]) {}

SoundBufferManager::~SoundBufferManager()
{
    // Free slots hold nulls; only live slots own buffers.
    m_freeSlots.clear();
    for (u32 slot : m_liveSlots) {
        delete m_buffers[slot];
        m_buffers[slot] = nullptr;
    }
    m_liveSlots.clear();
    m_buffers.clear();
}

SoundBuffer* SoundBufferManager::Acquire(const std::string& name, bool memory)
{
    SoundSystem* system = SoundSystem::Instance();
    if (system == nullptr) {
        return nullptr;
    }
    const SoundBuffer* model = nullptr;
    // Stops at the first live buffer with the name. If that buffer is streamed, nothing is cloned
    // and a fresh buffer is created.
    for (u32 slot : m_liveSlots) {
        if (m_buffers[slot]->GetName() == name) {
            if (!m_buffers[slot]->IsStreamed()) {
                model = m_buffers[slot];
            }
            break;
        }
    }
    SoundBuffer* buffer = model != nullptr ? system->CloneBuffer(model, m_scratch.get())
                                           : system->CreateBuffer(name, m_scratch.get(), memory);
    if (buffer == nullptr) {
        return nullptr;
    }
    u32 slot = 0;
    // Freed slots are reused oldest first; m_buffers grows only when none is free.
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.front();
        m_freeSlots.pop_front();
        m_buffers[slot] = buffer;
    } else {
        slot = static_cast<u32>(m_buffers.size());
        m_buffers.push_back(buffer);
    }
    m_liveSlots.push_back(slot);
    return buffer;
}

void SoundBufferManager::Release(SoundBuffer* buffer)
{
    if (buffer == nullptr) {
        return;
    }
    // A buffer not held in a live slot is ignored and is not deleted.
    auto live = std::find_if(m_liveSlots.begin(), m_liveSlots.end(), [&](u32 slot) { return m_buffers[slot] == buffer; });
    if (live == m_liveSlots.end()) {
        return;
    }
    u32 slot = *live;
    m_liveSlots.erase(live);
    delete buffer;
    m_buffers[slot] = nullptr;
    m_freeSlots.push_back(slot);
}

void SoundBufferManager::NotifyAll()
{
    for (u32 slot : m_liveSlots) {
        m_buffers[slot]->Update();
    }
}

// ---------------------------------------------------------------------------------------------
// SoundManager

SoundManager::SoundManager() : m_bufferManager(new SoundBufferManager())
{
    // Registers with the back end only if a SoundSystem exists at construction.
    if (SoundSystem* system = SoundSystem::Instance()) {
        system->SetBufferManager(m_bufferManager);
    }
}

SoundManager::~SoundManager()
{
    m_deferred.clear();
    m_freeIds.clear();
    m_pausedByPauseAll.clear();
    for (u32 id : m_liveIds) {
        delete m_sounds[id];
        m_sounds[id] = nullptr;
    }
    m_liveIds.clear();
    m_sounds.clear();
    // Detaches only if the system still points at this manager.
    if (SoundSystem* system = SoundSystem::Instance(); system != nullptr && system->GetBufferManager() == m_bufferManager) {
        system->SetBufferManager(nullptr);
    }
    delete m_bufferManager;
}

Sound* SoundManager::Register(Sound* sound)
{
    if (sound == nullptr) {
        return nullptr;
    }
    // Freed ids are reused oldest first. A fresh id always equals m_sounds.size(), so push_back
    // stores it at index id.
    u32 id = 0;
    if (!m_freeIds.empty()) {
        id = m_freeIds.front();
        m_freeIds.pop_front();
    } else {
        id = m_nextId++;
    }
    m_liveIds.push_back(id);
    if (id < m_sounds.size()) {
        m_sounds[id] = sound;
    } else {
        m_sounds.push_back(sound);
    }
    return sound;
}

Sound* SoundManager::CreateSound(const std::string& name, bool memory, bool keep)
{
    SoundSystem* system = SoundSystem::Instance();
    // A null sound returns null without taking an id.
    return Register(system != nullptr ? system->CreateSound(name, memory, keep) : nullptr);
}

Sound* SoundManager::CreateSoundCopy(Sound* sound)
{
    SoundSystem* system = SoundSystem::Instance();
    return Register(system != nullptr && sound != nullptr ? system->CloneSound(sound) : nullptr);
}

u32 SoundManager::GetDeferredOperation(const Sound* sound) const
{
    const auto found = m_deferred.find(const_cast<Sound*>(sound));
    return found != m_deferred.end() ? found->second : ~0u;
}

u32 SoundManager::FindId(const Sound* sound) const
{
    if (sound == nullptr) {
        return ~0u;
    }
    // Linear search over the live ids.
    for (u32 id : m_liveIds) {
        if (m_sounds[id] == sound) {
            return id;
        }
    }
    return ~0u;
}

void SoundManager::DestroySound(Sound* sound)
{
    u32 id = FindId(sound);
    if (id == ~0u) {
        return;
    }
    // Forget every reference first, so no later switch reaches the deleted sound.
    m_deferred.erase(sound);
    m_pausedByPauseAll.erase(std::remove(m_pausedByPauseAll.begin(), m_pausedByPauseAll.end(), sound),
                             m_pausedByPauseAll.end());
    // The manager owns the sound; its id goes to the free list for reuse.
    delete sound;
    m_sounds[id] = nullptr;
    m_freeIds.push_back(id);
    m_liveIds.erase(std::find(m_liveIds.begin(), m_liveIds.end(), id));
}

Sound* SoundManager::GetSound(u32 index) const
{
    // index is a position in m_liveIds, not an id. With live ids [0, 1, 2], destroying id 1 makes
    // index 1 refer to id 2.
    return index < m_liveIds.size() ? m_sounds[m_liveIds[index]] : nullptr;
}

void SoundManager::Request(Sound* sound, u32 operation, bool now)
{
    if (sound == nullptr) {
        return;
    }
    if (!now || !m_enabled) {
        // One pending operation per sound, and the latest wins: Play then Stop while off leaves
        // Stop.
        m_deferred[sound] = operation;
        return;
    }
    if (operation == OpPause) {
        sound->Pause();
        return;
    }
    if (operation == OpStop) {
        sound->Stop();
        return;
    }
    // Play is tried once more after stopping the first candidate, in live-id order.
    if (!sound->Play() && !sound->HasLoadFailed()) {
        // No channel: make room by stopping one other sound that is not stopped and does not loop.
        for (u32 id : m_liveIds) {
            Sound* other = m_sounds[id];
            if (other != nullptr && other != sound && other->GetState() != Sound::Stopped && !other->IsLooping()) {
                other->Stop();
                sound->Play();
                break;
            }
        }
    }
    // Reached only on the play path.
    sound->Update();
}

void SoundManager::Play(Sound* sound, bool now)
{
    Request(sound, OpPlay, now);
}

void SoundManager::Pause(Sound* sound, bool now)
{
    Request(sound, OpPause, now);
}

void SoundManager::Stop(Sound* sound, bool now)
{
    Request(sound, OpStop, now);
}

void SoundManager::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled) {
        std::map<Sound*, u32> deferred;
        // Swapping empties the pending map before replay. Replay follows the map's pointer order,
        // not the order the requests were made in.
        deferred.swap(m_deferred);
        for (const auto& [sound, operation] : deferred) {
            Request(sound, operation, true);
        }
    }
    // Runs both ways: switching off makes each playing sound pause itself.
    for (u32 id : m_liveIds) {
        if (m_sounds[id] != nullptr) {
            m_sounds[id]->SetEnabled(enabled);
        }
    }
    m_bufferManager->NotifyAll();
}

void SoundManager::PauseAll()
{
    // Only sounds this call pauses are remembered, and a second PauseAll replaces the list. Null
    // entries in m_sounds are skipped.
    m_pausedByPauseAll.clear();
    for (Sound* sound : m_sounds) {
        if (sound != nullptr && sound->GetState() == Sound::Playing) {
            m_pausedByPauseAll.push_back(sound);
            sound->Pause();
        }
    }
}

void SoundManager::ResumeAll()
{
    for (Sound* sound : m_pausedByPauseAll) {
        // Resumes only the sounds the last PauseAll paused.
        sound->Play();
    }
    m_pausedByPauseAll.clear();
}

} // namespace LumoraEngine

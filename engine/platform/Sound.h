#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Timer;
class Sound;
class SoundBuffer;
class SoundBufferManager;
class FileBinary;

// Opens a sound file of the data tree for reading (the whole file in memory up to threshold bytes).
// Throws FileError when it cannot be opened.
FileBinary* OpenSoundFile(const std::string& path, u32 threshold);

// The back end's factory of sounds and buffers; keeps the listener.
class SoundSystem : public GlobalPointerHolder<SoundSystem> {
public:
    SoundSystem() = default;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;
    virtual ~SoundSystem();

    virtual void Update();
    // New back-end objects; the caller owns them.
    virtual Sound* CreateSound(const std::string& name, bool memory, bool keep) = 0;
    virtual Sound* CloneSound(const Sound* sound) = 0;
    virtual SoundBuffer* CreateBuffer(const std::string& name, u8* scratch, bool memory) = 0;
    virtual SoundBuffer* CloneBuffer(const SoundBuffer* model, u8* scratch) = 0;
    virtual void SetListenerPosition(const Vector3& position);
    virtual void SetListenerOrientation(const Vector3& front, const Vector3& up);
    virtual void ResetListener();

    void SetBufferManager(SoundBufferManager* manager) { m_bufferManager = manager; }
    SoundBufferManager* GetBufferManager() const { return m_bufferManager; }
    const Vector3& GetListenerPosition() const { return m_listenerPosition; }
    const Vector3& GetListenerFront() const { return m_listenerFront; }
    const Vector3& GetListenerUp() const { return m_listenerUp; }

protected:
    SoundBufferManager* m_bufferManager = nullptr;
    Vector3 m_listenerPosition;
    Vector3 m_listenerFront;
    Vector3 m_listenerUp;
};

// One playable sound of one file.
class Sound {
public:
    enum State : u32 { Playing = 0, Paused = 1, Stopped = 2 };

    // With useBuffer the sound takes a buffer for its name from the buffer manager.
    Sound(const std::string& name, SoundBufferManager* bufferManager, bool useBuffer, bool memory, bool keep);
    // Copies name, use-buffer flag, buffer manager, loop, volume, parameter and keep flag.
    Sound(const Sound& other);
    Sound& operator=(const Sound&) = delete;
    virtual ~Sound();

    // The sound's copy of the global switch: off pauses a playing sound, on resumes it.
    virtual void SetEnabled(bool enabled);
    virtual bool Play();
    virtual void Pause();
    virtual void Stop();
    virtual void SetLoop(bool loop);
    virtual void SetVolume(f32 volume);
    virtual void SetParameter(f32 parameter);
    virtual u32 GetState() = 0;
    virtual f32 GetCurrentTime();
    virtual f32 GetLength();
    virtual void SetStartTime(f32 seconds);
    virtual f32 GetPlayTime();
    virtual void Update();

    bool IsLooping() const { return m_loop; }
    f32 GetVolume() const { return m_volume; }
    f32 GetParameter() const { return m_parameter; }
    bool IsEnabled() const { return m_enabled; }
    bool GetKeep() const { return m_keep; }
    bool UsesBuffer() const { return m_useBuffer; }
    const std::string& GetName() const { return m_name; }
    SoundBuffer* GetBuffer() const { return m_buffer; }
    // True when the last failed Play could not load the file: stopping another sound would not help.
    bool HasLoadFailed() const { return m_loadFailed; }

protected:
    Timer* m_timer = nullptr;
    std::string m_name;
    bool m_useBuffer = false;
    bool m_memory = false;
    SoundBufferManager* m_bufferManager = nullptr;
    SoundBuffer* m_buffer = nullptr;
    bool m_loop = false;
    f32 m_volume = 1.0f;
    f32 m_parameter = 1.0f;
    bool m_enabled = true;
    u32 m_stateAtDisable = Stopped;
    bool m_keep = false;
    bool m_loadFailed = false;

private:
    void NoteRequestWhileOff();
};

// Pool of sound buffers with a shared staging block.
class SoundBufferManager {
public:
    static constexpr u32 ScratchSize = 0x240000;

    SoundBufferManager();
    SoundBufferManager(const SoundBufferManager&) = delete;
    SoundBufferManager& operator=(const SoundBufferManager&) = delete;
    virtual ~SoundBufferManager();

    // A new buffer for the name; built from a live non-streaming buffer of the same name when there is one.
    SoundBuffer* Acquire(const std::string& name, bool memory);
    void Release(SoundBuffer* buffer);
    void NotifyAll();

    u32 GetLiveCount() const { return static_cast<u32>(m_liveSlots.size()); }
    u8* GetScratch() const { return m_scratch.get(); }

private:
    std::deque<u32> m_freeSlots;
    std::vector<u32> m_liveSlots;
    std::vector<SoundBuffer*> m_buffers;
    std::unique_ptr<u8[]> m_scratch;
};

// The registry every user of sound goes through: ids, the global switch and deferred requests.
class SoundManager : public GlobalPointerHolder<SoundManager> {
public:
    enum Operation : u32 { OpPlay = 0, OpPause = 1, OpStop = 2 };

    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    virtual ~SoundManager();

    Sound* CreateSound(const std::string& name, bool memory, bool keep);
    Sound* CreateSoundCopy(Sound* sound);
    void DestroySound(Sound* sound);

    // With now false (or while sound is off) the request waits for the next SetEnabled(true).
    void Play(Sound* sound, bool now);
    void Pause(Sound* sound, bool now);
    void Stop(Sound* sound, bool now);

    u32 GetSoundCount() const { return static_cast<u32>(m_liveIds.size()); }
    Sound* GetSound(u32 index) const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void PauseAll();
    void ResumeAll();

    SoundBufferManager* GetBufferManager() const { return m_bufferManager; }
    // The id under which a sound is registered, or ~0u.
    u32 FindId(const Sound* sound) const;
    u32 GetDeferredCount() const { return static_cast<u32>(m_deferred.size()); }
    // The operation waiting for the sound (OpPlay, OpPause, OpStop), or ~0u for none.
    u32 GetDeferredOperation(const Sound* sound) const;

private:
    Sound* Register(Sound* sound);
    void Request(Sound* sound, u32 operation, bool now);

    SoundBufferManager* m_bufferManager = nullptr;
    u32 m_nextId = 0;
    std::deque<u32> m_freeIds;
    std::vector<u32> m_liveIds;
    std::vector<Sound*> m_sounds;
    std::vector<Sound*> m_pausedByPauseAll;
    std::map<Sound*, u32> m_deferred;
    bool m_enabled = true;
};

} // namespace LumoraEngine

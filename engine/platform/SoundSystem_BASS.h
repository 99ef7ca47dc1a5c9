#pragma once

#include <string>
#include <vector>

#include "engine/platform/Sound.h"
#include "engine/platform/SoundBuffer.h"

namespace LumoraEngine {

// The sound back end over the sound library. Throws Error from the constructor when no output starts.
class SoundSystem_BASS : public SoundSystem {
public:
    static constexpr u32 FileThreshold = 0x200000;

    SoundSystem_BASS();
    ~SoundSystem_BASS() override;

    void Update() override;
    Sound* CreateSound(const std::string& name, bool memory, bool keep) override;
    Sound* CloneSound(const Sound* sound) override;
    SoundBuffer* CreateBuffer(const std::string& name, u8* scratch, bool memory) override;
    SoundBuffer* CloneBuffer(const SoundBuffer* model, u8* scratch) override;

    // A stream over the file (the stream owns the file and closes it); 0 when it cannot be opened or decoded.
    static u32 OpenStream(const std::string& path);
    // The whole file as a sample; 0 (file errors logged) when it cannot be read or decoded.
    static u32 LoadSample(const std::string& path);

private:
    // Logs the shutdown; frees the output only when this system started it.
    static void Shutdown(bool started);
};

// One sound: a stream read from its file as it plays, or (memory flag) a sample loaded whole.
class Sound_BASS : public Sound {
public:
    Sound_BASS(const std::string& name, SoundBufferManager* bufferManager, bool sample, bool keep);
    // A copy starts without a handle and loads its file on its first Play.
    Sound_BASS(const Sound_BASS& other);
    ~Sound_BASS() override;

    void SetEnabled(bool enabled) override;
    bool Play() override;
    void Pause() override;
    void Stop() override;
    void SetLoop(bool loop) override;
    void SetVolume(f32 volume) override;
    void SetParameter(f32 parameter) override;
    u32 GetState() override;
    f32 GetCurrentTime() override;
    f32 GetLength() override;
    void SetStartTime(f32 seconds) override;
    f32 GetPlayTime() override;
    void Update() override;

    u32 GetHandle() const { return m_handle; }
    u32 GetChannel() const { return m_channel; }
    bool IsSample() const { return m_sample; }
    f32 GetStartTime() const { return m_startTime; }

private:
    bool LoadHandle();
    void FreeHandle();

    u32 m_handle = 0;
    u32 m_channel = 0;
    bool m_sample = false;
    u32 m_state = Stopped;
    f32 m_startTime = 0.0f;
};

// Satisfies the buffer interface; holds no audio data.
class SoundBuffer_BASS : public SoundBuffer {
public:
    SoundBuffer_BASS(const std::string& name, u8* scratch, bool memory);
    SoundBuffer_BASS(const SoundBuffer_BASS& model, u8* scratch);
    ~SoundBuffer_BASS() override;

    void Release() override;
    void CreateData(const SoundBuffer* model) override;
    void FreeData() override;
    bool WriteSegment(u32 index, u32 count) override;
    void QueueSegment(u32 index) override;
    void CollectPlayedSegments(std::vector<u32>* played) override;
    f32 GetPlayOffset() override;
};

} // namespace LumoraEngine

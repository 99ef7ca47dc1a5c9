#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace LumoraEngine {

class FileBinary;

// Reads the PCM data of one sound file.
class SoundFileReader {
public:
    explicit SoundFileReader(const std::string& name);
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;
    virtual ~SoundFileReader();

    virtual void Open();
    virtual void Close();
    virtual void Rewind() = 0;
    // Reads up to count bytes; read gets the number delivered, end whether the data is used up.
    virtual void Read(u8* buffer, u32 count, u32& read, bool& end) = 0;
    virtual bool Seek(f32 seconds);
    virtual f32 GetDuration();

    u32 GetDataSize() const { return m_dataSize; }
    u32 GetChannels() const { return m_channels; }
    u32 GetBitsPerSample() const { return m_bitsPerSample; }
    u32 GetSampleRate() const { return m_sampleRate; }
    const std::string& GetName() const { return m_name; }

protected:
    // Opens the file for reading; FileError when it cannot be opened.
    void OpenFile();
    void CloseFile();

    std::string m_name;
    std::string m_path;
    std::unique_ptr<FileBinary> m_file;
    u32 m_dataSize = 0;
    u32 m_channels = 0;
    u32 m_bitsPerSample = 0;
    u32 m_sampleRate = 0;
    u32 m_dataOffset = 0;
};

// RIFF/WAVE integer PCM, mono or stereo, 8 or 16 bits.
class SoundFileReaderWAV : public SoundFileReader {
public:
    static constexpr u32 FileThreshold = 0x200000;

    // Opens and checks the file; FileError (file closed) when it is not a usable WAV.
    explicit SoundFileReaderWAV(const std::string& name);
    void Rewind() override;
    void Read(u8* buffer, u32 count, u32& read, bool& end) override;

private:
    [[noreturn]] void Fail(const char* what);
    // Walks the chunks from byte 12 to the first one named id (with at least minSize bytes when given).
    bool FindChunk(const char* id, u32 minSize, u32& size);

    u32 m_remaining = 0;
};

// Stands in for a file that cannot be read: eight bytes of 8-bit silence.
class SoundFileReaderEMP : public SoundFileReader {
public:
    explicit SoundFileReaderEMP(const std::string& name);
    void Rewind() override;
    void Read(u8* buffer, u32 count, u32& read, bool& end) override;
};

// The data of one sound file for a back end that mixes it itself.
class SoundBuffer {
public:
    static constexpr u32 SegmentSize = 0xC000;
    static constexpr u32 SegmentCount = 48;
    static constexpr u32 StreamThreshold = SegmentSize * SegmentCount; // 0x240000
    enum PlayState : u32 { PlayStopped = 0, PlayPaused = 1, PlayPlaying = 2 };

    SoundBuffer(const std::string& name, u8* scratch, bool memory);
    // Takes the model's name, memory flag, position and duration; the back end then loads it with the model.
    SoundBuffer(const SoundBuffer& model, u8* scratch);
    SoundBuffer& operator=(const SoundBuffer&) = delete;
    virtual ~SoundBuffer();

    virtual void Update();
    virtual void Release();
    virtual void Load(const SoundBuffer* model);

    // Back-end hooks.
    virtual void CreateData(const SoundBuffer* model) = 0;
    virtual void FreeData() = 0;
    virtual bool WriteSegment(u32 index, u32 count) = 0;
    virtual void QueueSegment(u32 index) = 0;
    virtual void CollectPlayedSegments(std::vector<u32>* played) = 0;
    virtual f32 GetPlayOffset() = 0;

    void ChooseReader();
    void SetPlayState(u32 state);
    bool FillSegment(u32 index, u32 count);
    bool ApplyStartTime();

    void SetLoop(bool loop) { m_loop = loop; }
    void SetStartTime(f32 seconds) { m_startTime = seconds; }
    f32 GetPosition() const { return m_position; }
    bool IsStreamed() const { return m_streamed; }
    f32 GetDuration() const { return m_duration; }
    f32 GetLastPlayOffset() const { return m_playOffset; }
    f32 GetBytesPerSecond() const { return m_bytesPerSecond; }
    u32 GetDataSize() const { return m_dataSize; }
    u32 GetSampleRate() const { return m_sampleRate; }
    u32 GetBitsPerSample() const { return m_bitsPerSample; }
    u32 GetChannels() const { return m_channels; }
    u32 GetPlayState() const { return m_playState; }
    bool IsMemory() const { return m_memory; }
    bool IsLooping() const { return m_loop; }
    const std::string& GetName() const { return m_name; }
    SoundFileReader* GetReader() const { return m_reader.get(); }

protected:
    // Fills and queues every segment from the reader's current place; false at the first that fails.
    bool QueueAllSegments();

    std::string m_name;
    u32 m_dataSize = 0;
    u32 m_sampleRate = 0;
    u32 m_bitsPerSample = 0;
    u32 m_channels = 0;
    bool m_streamed = false;
    bool m_loop = false;
    std::unique_ptr<SoundFileReader> m_reader;
    u8* m_scratch = nullptr;
    u32 m_playState = PlayStopped;
    bool m_memory = false;
    f32 m_bytesPerSecond = 0.0f;
    f32 m_position = 0.0f;
    f32 m_duration = 0.0f;
    f32 m_playOffset = 0.0f;
    f32 m_startTime = 0.0f;
};

} // namespace LumoraEngine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theora.h>

#include "engine/core/Types.h"

namespace LumoraEngine {
class FileBinary;
}

namespace GameTools {

// One restart point of a ".vkf" seek file.
struct VideoSeekEntry {
    LumoraEngine::u32 offset = 0; // byte offset of an Ogg page in the video file
    LumoraEngine::u32 carried = 0;
    LumoraEngine::u64 carried64 = 0;
    LumoraEngine::f32 time = 0.0f;
};

// One Ogg Theora video of the data tree, decoded frame by frame on the main thread. Reads the file
// in 16 KiB chunks; only the Theora stream is decoded, other logical streams are skipped. With a
// seek file ("name.vkf", "LMVKF" 100) beside it the video can jump to any time.
//
// Bad data throws LumoraEngine::Error "Incorrect file '<path>' format" from the headers; a missing
// video file is fatal (logged through LogFatal).
class VideoFile {
public:
    enum State : LumoraEngine::i32 { Closed = 0, Open = 1, Ready = 2, Playing = 3, Paused = 4, Stopped = 5 };
    enum SeekPhase : LumoraEngine::i32 { SeekWaiting = 0, SeekRestarted = 1, SeekKeyFrame = 2, SeekDone = 3 };

    static constexpr LumoraEngine::u32 ChunkSize = 16384;
    static constexpr LumoraEngine::u32 ReadBufferSize = 2 * 1024 * 1024;
    static constexpr LumoraEngine::u32 SeekEntrySize = 20;

    explicit VideoFile(const std::string& path);
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;
    virtual ~VideoFile();

    void Play();
    void Stop();
    // Decodes until the video's clock passes speed x clock (or one packet with forceOne); true when
    // a new frame is in the YUV buffer.
    bool Advance(double clock, bool forceOne);
    void Seek(double time);
    void Suspend();
    void Resume();

    double GetTime() const { return m_frameTime; }
    LumoraEngine::i32 GetState() const { return m_state; }
    LumoraEngine::i32 GetFrameNumber() const { return m_frameNumber; }
    void GetFrameSize(LumoraEngine::u32& width, LumoraEngine::u32& height) const;
    void GetPictureSize(LumoraEngine::u32& width, LumoraEngine::u32& height) const;
    void GetPictureOffset(LumoraEngine::u32& x, LumoraEngine::u32& y) const;
    const yuv_buffer& GetYUVBuffer() const { return m_yuv; }
    bool IsSeekDone() const { return m_seekPhase == SeekDone; }
    LumoraEngine::i32 GetSeekPhase() const { return m_seekPhase; }
    bool HasSeekTable() const { return m_seekTableLoaded; }
    const std::vector<VideoSeekEntry>& GetSeekTable() const { return m_seekTable; }
    const VideoSeekEntry& GetCurrentSeekEntry() const { return m_seekEntry; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetSeekFilePath() const { return m_seekFilePath; }
    void SetSpeed(LumoraEngine::f32 speed) { m_speed = speed; }
    LumoraEngine::f32 GetSpeed() const { return m_speed; }

    // The seek file's name: the video path with the file name's extension replaced by "vkf".
    static std::string SeekFilePathFor(const std::string& videoPath);

private:
    LumoraEngine::u32 ReadChunk();
    // Pushes the next page the sync state holds into the Theora stream; false when none waits.
    bool PushWaitingPage();
    // A packet of the Theora stream into m_packet, reading more of the file as needed; false at the
    // end of the data.
    bool NextPacket();
    void ReadHeaders();
    void ReadHeaderPackets();
    void ClearDecoder();
    void RestartAt(LumoraEngine::u32 offset);
    bool DecodeToTime(double target);
    bool FetchFrame();
    void LoadSeekFile();
    [[noreturn]] void ThrowFormat() const;
    void LogFormat() const;

    std::string m_path;
    LumoraEngine::u32 m_frameWidth = 0;
    LumoraEngine::u32 m_frameHeight = 0;
    LumoraEngine::u32 m_pictureWidth = 0;
    LumoraEngine::u32 m_pictureHeight = 0;
    LumoraEngine::f32 m_speed = 1.0f;

    ogg_sync_state m_sync{};
    ogg_stream_state m_stream{};
    ogg_page m_page{};
    ogg_packet m_packet{};
    theora_info m_info{};
    theora_comment m_comment{};
    theora_state m_decoder{};
    yuv_buffer m_yuv{};
    bool m_syncReady = false;
    bool m_streamReady = false;
    bool m_infoReady = false;
    bool m_decoderReady = false;

    LumoraEngine::i32 m_frameNumber = 0;
    std::unique_ptr<LumoraEngine::FileBinary> m_file;
    double m_frameTime = 0.0;
    LumoraEngine::i32 m_state = Closed;
    bool m_resident = true;
    bool m_framePending = false;

    std::vector<VideoSeekEntry> m_seekTable;
    bool m_seekTableLoaded = false;
    VideoSeekEntry m_seekEntry;
    LumoraEngine::i32 m_seekPhase = SeekDone;
    std::string m_seekFilePath;
    std::unique_ptr<LumoraEngine::FileBinary> m_seekFile;
};

} // namespace GameTools

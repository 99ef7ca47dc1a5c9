/*
 * Tests SoundBuffer's file loading and segment streaming through RecordingBuffer, a subclass whose
 * back-end hooks only record the segment indices and scratch bytes they are handed. Load picks a
 * reader: SoundFileReaderWAV for well-formed .wav files, or, after logging one error,
 * SoundFileReaderEMP, which yields eight bytes of 8-bit 22050 Hz silence. Buffers whose data
 * exceeds StreamThreshold are streamed: SetPlayState(PlayPlaying) fills and queues every segment,
 * and Update refills the segments the back end reports as played. The last test drives a Sound
 * whose buffer comes from a SoundBufferManager pool.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/SoundBuffer.h"

#include "support/TestFiles.h"
#include "support/WavWriter.h"

using namespace LumoraEngine;
using LumoraTest::ScratchFolder;
using LumoraTest::WriteFileBytes;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A back end that keeps what the buffer hands it.
class RecordingBuffer : public SoundBuffer {
public:
    // The scratch pointer goes to the base, so m_scratch is where the buffer leaves segment bytes
    // before calling WriteSegment.
    RecordingBuffer(const std::string& name, u8* scratch) : SoundBuffer(name, scratch, true) {}
    // Counted so the tests can check that each Load calls CreateData exactly once, even when it
    // fails.
    void CreateData(const SoundBuffer*) override { ++created; }
    void FreeData() override {}
    bool WriteSegment(u32 index, u32 count) override
    {
        // Copies count bytes out of the scratch area right away, because the same scratch is
        // overwritten for the next segment.
        written.push_back({index, std::vector<u8>(m_scratch, m_scratch + count)});
        return writeOk;
    }
    void QueueSegment(u32 index) override { queued.push_back(index); }
    // A null list means a reset, which is only counted. Otherwise nextPlayed is handed over once
    // and cleared, so each Update sees a played segment only once.
    void CollectPlayedSegments(std::vector<u32>* played) override
    {
        if (played == nullptr) {
            ++resets;
        } else {
            *played = nextPlayed;
            nextPlayed.clear();
        }
    }
    // The value the buffer stores during Update, read back through GetLastPlayOffset.
    f32 GetPlayOffset() override { return offset; }

    struct Segment {
        u32 index;
        std::vector<u8> bytes;
    };
    std::vector<Segment> written;
    std::vector<u32> queued;
    std::vector<u32> nextPlayed;
    int created = 0;
    int resets = 0;
    bool writeOk = true;
    f32 offset = 0.0f;
};

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled with 0xEE so that any byte the buffer writes, including padding, stands out.
        scratch.assign(SoundBufferManager::ScratchSize, 0xEE);
        MessageManager::Instance()->ClearMessages();
    }

    std::string Write(const std::string& name, const std::vector<u8>& bytes)
    {
        fs::path p = dir / name;
        WriteFileBytes(p, bytes);
        return p.string();
    }
    std::unique_ptr<RecordingBuffer> Load(const std::string& path)
    {
        auto b = std::make_unique<RecordingBuffer>(path, scratch.data());
        b->Load(nullptr);
        return b;
    }
    // Returns the error-level texts and clears the log, so each case sees only its own errors.
    std::vector<std::wstring> Errors()
    {
        std::vector<std::wstring> out;
        MessageManager* log = MessageManager::Instance();
        for (u32 i = 0; i < log->GetMessageCount(); ++i) {
            if (log->GetMessage(i).level == MessageManager::LevelError) {
                out.push_back(log->GetMessage(i).text);
            }
        }
        log->ClearMessages();
        return out;
    }

    const ScratchFolder tempFolder{"sound_buffer"};
    const fs::path dir = tempFolder.Path();
    std::vector<u8> scratch;
};

TEST_F(SoundBufferTest, ChoosesTheReaderAndReportsBadFiles)
{
    // 100 bytes of 8-bit mono at 22050 Hz: 22050 bytes per second and a duration of 100 / 22050 s.
    std::vector<u8> mono8 = BuildWav(1, 1, 22050, 8, std::vector<u8>(100, 7));
    // 16-bit stereo at 44100 Hz: 44100 × 2 × 2 = 176400 bytes per second.
    std::vector<u8> stereo16 = BuildWav(1, 2, 44100, 16, std::vector<u8>(400, 1));
    struct Case {
        const char* name;
        std::vector<u8> bytes; // empty: no file written
        const char* error;     // expected end of the error line, or null
        u32 dataSize, rate, bits, channels;
        f32 bytesPerSecond;
    };
    // Every failing row expects the empty reader's values: 8 bytes, 22050 Hz, 8 bits, mono.
    const std::vector<Case> cases = {
        {"a.wav", mono8, nullptr, 100, 22050, 8, 1, 22050},
        {"b.wav", stereo16, nullptr, 400, 44100, 16, 2, 176400},
        {"c.WAV", mono8, "sound file - unknown type", 8, 22050, 8, 1, 22050},
        {"d.ogg", mono8, "sound file - unknown type", 8, 22050, 8, 1, 22050},
        {"nodot", mono8, "sound file - unknown type", 8, 22050, 8, 1, 22050},
        {"missing.wav", {}, "missing.wav'", 8, 22050, 8, 1, 22050},
        {"avi.wav", BuildRiff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", {1, 2}}}, "AVI "), "no RIFF header", 8, 22050, 8, 1, 22050},
        {"zero.wav", BuildRiff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", {1, 2}}}, "WAVE", true, 0), "no RIFF header", 8, 22050, 8, 1, 22050},
        {"b24.wav", BuildWav(1, 1, 22050, 24, std::vector<u8>(30)), "no format chunk", 8, 22050, 8, 1, 22050},
        {"ch3.wav", BuildWav(1, 3, 22050, 16, std::vector<u8>(30)), "no format chunk", 8, 22050, 8, 1, 22050},
        {"adpcm.wav", BuildWav(2, 1, 22050, 16, std::vector<u8>(30)), "no format chunk", 8, 22050, 8, 1, 22050},
        {"ch0.wav", BuildWav(1, 0, 22050, 16, std::vector<u8>(30)), "no format chunk", 8, 22050, 8, 1, 22050},
        {"rate0.wav", BuildWav(1, 1, 0, 16, std::vector<u8>(30)), "no format chunk", 8, 22050, 8, 1, 22050},
        {"nodata.wav", BuildRiff({{"fmt ", FormatBody(1, 1, 22050, 8)}}), "no data chunk", 8, 22050, 8, 1, 22050},
        {"short.wav", {'R', 'I', 'F', 'F', 1}, "' file", 8, 22050, 8, 1, 22050},
        // A chunk whose size points far beyond the file.
        {"huge.wav", [] {
             // With the 12-byte RIFF header first, the empty JUNK chunk's size field sits at bytes
             // 16 to 19.
             std::vector<u8> f = BuildRiff({{"JUNK", {}}, {"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", {1}}});
             // Little-endian 0xFFFFFFF0 sends the chunk walk past the end of the file, so the
             // format chunk is never found.
             f[16] = 0xF0, f[17] = f[18] = f[19] = 0xFF;
             return f;
         }(), "no format chunk", 8, 22050, 8, 1, 22050},
        // Format after data; an odd chunk padded to even before both.
        {"late.wav", BuildRiff({{"LIST", {1, 2, 3}}, {"data", {9, 9, 9, 9}}, {"fmt ", FormatBody(1, 1, 11025, 8)}}), nullptr,
         4, 11025, 8, 1, 11025},
        // A data chunk claiming more than the file holds is cut to the file.
        {"lying.wav", [] {
             // The standard 44-byte header puts the data chunk's size field at byte 40.
             std::vector<u8> f = BuildWav(1, 1, 22050, 8, std::vector<u8>(10, 1));
             f[40] = 0xFF; // the data size field claims 255 bytes
             return f;
         }(), nullptr, 10, 22050, 8, 1, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty byte list writes no file, so the path points at nothing.
        std::string path = c.bytes.empty() ? (dir / c.name).string() : Write(c.name, c.bytes);
        auto b = Load(path);
        std::vector<std::wstring> errors = Errors();
        if (c.error == nullptr) {
            // Prints the first error, narrowing each wide character to char for the failure
            // message.
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : std::string(errors[0].begin(), errors[0].end()));
            EXPECT_NE(dynamic_cast<SoundFileReaderWAV*>(b->GetReader()), nullptr);
        } else {
            ASSERT_EQ(errors.size(), 1u);
            std::wstring want(c.error, c.error + std::strlen(c.error));
            EXPECT_NE(errors[0].find(want), std::wstring::npos) << std::string(errors[0].begin(), errors[0].end());
            // Quoted text comes from the file layer; the buffer's own errors must begin with the
            // full "Failed to load" head and path.
            if (std::string(c.error).find('\'') == std::string::npos) { // our own message, not the file layer's
                std::wstring head = L"Failed to load '" + std::wstring(path.begin(), path.end()) + L"' sound file - ";
                EXPECT_NE(errors[0].find(head), std::wstring::npos);
            }
            EXPECT_NE(dynamic_cast<SoundFileReaderEMP*>(b->GetReader()), nullptr);
        }
        EXPECT_EQ(b->GetDataSize(), c.dataSize);
        EXPECT_EQ(b->GetSampleRate(), c.rate);
        EXPECT_EQ(b->GetBitsPerSample(), c.bits);
        EXPECT_EQ(b->GetChannels(), c.channels);
        EXPECT_EQ(b->GetBytesPerSecond(), c.bytesPerSecond);
        // Duration is data size over bytes per second, e.g. 100 / 22050 s for a.wav.
        EXPECT_FLOAT_EQ(b->GetDuration(), f32(c.dataSize) / c.bytesPerSecond);
        // None of these files reaches StreamThreshold.
        EXPECT_FALSE(b->IsStreamed());
        EXPECT_EQ(b->created, 1);
    }
}

TEST_F(SoundBufferTest, WavReaderDeliversTheDataAndRewinds)
{
    std::vector<u8> data = {1, 2, 3, 4, 5, 6, 7};
    // 7 bytes of 8-bit mono data.
    auto b = Load(Write("r.wav", BuildWav(1, 1, 8000, 8, data)));
    SoundFileReader* r = b->GetReader();
    u8 buf[16] = {};
    u32 got = 0;
    bool end = false;
    // got is the number of bytes delivered; end turns true once the data is used up. 4 of 7 bytes
    // leave end false.
    r->Read(buf, 4, got, end);
    EXPECT_EQ(got, 4u);
    EXPECT_FALSE(end);
    // Asking for 10 returns the remaining 3 and sets end.
    r->Read(buf + 4, 10, got, end);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(end);
    EXPECT_EQ(std::vector<u8>(buf, buf + 7), data);
    // A zero-length read at the end returns nothing and keeps end set.
    r->Read(buf, 0, got, end);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(end);
    r->Rewind();
    r->Read(buf, 1, got, end);
    EXPECT_EQ(buf[0], 1);
    // The WAV reader cannot seek and reports duration 0; the buffer's own duration comes from the
    // header fields.
    EXPECT_FALSE(r->Seek(0.1f));
    EXPECT_EQ(r->GetDuration(), 0.0f);
}

TEST_F(SoundBufferTest, EmptyReaderGivesEightBytesOfSilence)
{
    // An empty name loads the empty reader without logging an error.
    auto b = Load("");
    EXPECT_TRUE(Errors().empty());
    SoundFileReader* r = b->GetReader();
    u8 buf[16];
    std::fill(buf, buf + 16, 0);
    u32 got = 0;
    bool end = false;
    // 3 bytes and then the remaining 5 make eight bytes of 0x80; buf[8] keeps its 0.
    r->Read(buf, 3, got, end);
    EXPECT_EQ(got, 3u);
    EXPECT_FALSE(end);
    r->Read(buf + 3, 10, got, end);
    EXPECT_EQ(got, 5u);
    EXPECT_TRUE(end);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buf[i], 0x80);
    }
    EXPECT_EQ(buf[8], 0);
    EXPECT_FLOAT_EQ(b->GetDuration(), 8.0f / 22050.0f);

    // A segment of it: eight bytes of data, the rest padded with 8-bit silence; short, so false.
    EXPECT_FALSE(b->FillSegment(3, 0));
    // The earlier reads exhausted the reader, so it is rewound to deliver its eight bytes again.
    r->Rewind();
    // 8 data bytes plus 12 bytes of 0x80 padding make 20 bytes; the result is false because the
    // reader ran short.
    EXPECT_FALSE(b->FillSegment(3, 20));
    ASSERT_EQ(b->written.size(), 1u);
    EXPECT_EQ(b->written[0].index, 3u);
    EXPECT_EQ(b->written[0].bytes, std::vector<u8>(20, 0x80));
}

TEST_F(SoundBufferTest, StreamsAboveTheThreshold)
{
    // Data of exactly StreamThreshold bytes stays in memory, so streaming starts only above it.
    auto exact = Load(Write("exact.wav", BuildWav(1, 1, 44100, 16, std::vector<u8>(SoundBuffer::StreamThreshold, 0))));
    EXPECT_FALSE(exact->IsStreamed());
    EXPECT_TRUE(exact->IsMemory());

    std::vector<u8> data(SoundBuffer::StreamThreshold + 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Each byte holds its segment number plus one, so a segment's first byte shows which block
        // of the file it carries.
        data[i] = static_cast<u8>(i / SoundBuffer::SegmentSize + 1); // segment number, 1-based
    }
    auto b = Load(Write("big.wav", BuildWav(1, 1, 44100, 16, data)));
    EXPECT_TRUE(b->IsStreamed());
    EXPECT_FALSE(b->IsMemory()); // a large file is never held whole
    EXPECT_FALSE(b->IsLooping());

    b->SetPlayState(SoundBuffer::PlayPlaying);
    // Starting to play fills and queues every one of the SegmentCount segments at once.
    ASSERT_EQ(b->written.size(), SoundBuffer::SegmentCount);
    EXPECT_EQ(b->queued.size(), SoundBuffer::SegmentCount);
    EXPECT_EQ(b->written[47].bytes[0], 48);
    // Setting the same state again writes nothing more.
    b->SetPlayState(SoundBuffer::PlayPlaying); // no change
    EXPECT_EQ(b->written.size(), SoundBuffer::SegmentCount);

    // Two segments played: the first refill holds the last two bytes then silence, the second has nothing.
    b->written.clear();
    b->queued.clear();
    b->nextPlayed = {5, 9};
    b->offset = 0.25f;
    b->Update();
    ASSERT_EQ(b->written.size(), 2u);
    // The first refill starts with the two bytes left over after the initial fill; the padding
    // after them is 0, the silence value for 16-bit data, not 0x80.
    EXPECT_EQ(b->written[0].bytes[0], 49);
    EXPECT_EQ(b->written[0].bytes[2], 0);
    // The second refill had no data, so it is written but not queued.
    EXPECT_EQ(b->queued, std::vector<u32>{5});
    // Position counts whole played segments: two SegmentSize blocks at 88200 bytes per second
    // (16-bit mono at 44100 Hz).
    EXPECT_FLOAT_EQ(b->GetPosition(), 2.0f * SoundBuffer::SegmentSize / 88200.0f);
    EXPECT_EQ(b->GetLastPlayOffset(), 0.25f);

    // Looping: an exhausted reader starts over within the segment.
    b->SetLoop(true);
    b->written.clear();
    b->queued.clear();
    b->nextPlayed = {1};
    b->Update();
    ASSERT_EQ(b->written.size(), 1u);
    EXPECT_EQ(b->written[0].bytes[0], 1);
    EXPECT_EQ(b->queued, std::vector<u32>{1});

    b->SetPlayState(SoundBuffer::PlayPaused);
    b->SetPlayState(SoundBuffer::PlayStopped);
    // Stop resets the position to 0 and calls CollectPlayedSegments(nullptr) once; the pause
    // before it did not reset.
    EXPECT_EQ(b->GetPosition(), 0.0f);
    EXPECT_EQ(b->resets, 1);

    // A start time needs a seek, which neither reader offers.
    EXPECT_TRUE(b->ApplyStartTime());
    b->SetStartTime(1.0f);
    // Neither reader can seek, so applying 1.0 s fails, and the start time is cleared.
    EXPECT_FALSE(b->ApplyStartTime());
    EXPECT_TRUE(b->ApplyStartTime()); // the start time was dropped
}

// A sound whose buffer cannot move to the start time rewinds its clock and stops unless it loops.
TEST_F(SoundBufferTest, SoundStopsWhenTheStartTimeCannotBeApplied)
{
    struct System : SoundSystem {
        Sound* CreateSound(const std::string&, bool, bool) override { return nullptr; }
        Sound* CloneSound(const Sound*) override { return nullptr; }
        SoundBuffer* CreateBuffer(const std::string& name, u8* s, bool) override
        {
            // Each buffer is loaded at once; the empty name gives the eight-byte empty reader.
            auto* b = new RecordingBuffer(name, s);
            b->Load(nullptr);
            return b;
        }
        SoundBuffer* CloneBuffer(const SoundBuffer* m, u8* s) override { return CreateBuffer(m->GetName(), s, false); }
    };
    struct TestSound : Sound {
        // The third argument asks for a buffer from the pool m.
        TestSound(SoundBufferManager* m) : Sound("", m, true, false, false) {}
        void Stop() override
        {
            Sound::Stop();
            ++stops;
        }
        // Always reports Stopped, so only the start-time path can trigger Stop.
        u32 GetState() override { return Stopped; }
        int stops = 0;
    };
    SoundSystem::Instance(new System());
    SoundBufferManager pool;
    // The pool is registered with the system and unregistered at the end, because it is a local
    // that would otherwise be left dangling.
    SoundSystem::Instance()->SetBufferManager(&pool);
    for (bool loop : {false, true}) {
        TestSound s(&pool);
        ASSERT_NE(s.GetBuffer(), nullptr);
        s.SetLoop(loop);
        // Length comes from the buffer: 8 bytes at 22050 bytes per second.
        EXPECT_FLOAT_EQ(s.GetLength(), 8.0f / 22050.0f);
        // With no start time set, Update does not stop the sound.
        s.Update();
        EXPECT_EQ(s.stops, 0);
        s.SetStartTime(0.5f);
        s.Update();
        // A start time the buffer cannot reach stops a non-looping sound once and leaves a looping
        // one alone.
        EXPECT_EQ(s.stops, loop ? 0 : 1);
        // The live sound holds exactly one pool buffer; it goes back when s leaves scope, so none
        // remain after the loop.
        EXPECT_EQ(pool.GetLiveCount(), 1u);
    }
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    SoundSystem::Instance()->SetBufferManager(nullptr);
}

} // namespace

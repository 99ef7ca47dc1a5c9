/*
 * Tests an audio compatibility layer that offers a BASS-style interface. It covers WAV and Ogg
 * Vorbis decoding through user file callbacks and from sample memory, refusal of input it cannot
 * decode, stereo downmix of multichannel layouts, offline mixing with volume, loop, pause and seek
 * changes, sample channel limits, and real-device threading. Most tests run offline, as the
 * fixture sets up, so BASS_CompatRender produces a requested count of interleaved stereo float
 * frames on the calling thread and the output can be checked sample by sample. MemFile backs the
 * four callbacks in kProcs, and tests read its close count to check that every opened or refused
 * stream closes its file exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "compat/bass/Downmix.h"
#include "compat/bass/bass.h"
#include "compat/support/VorbisWriter.h"
#include "support/WavWriter.h"

using namespace test_support;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A file in memory behind the four user callbacks; counts closes and notes the reading threads.
struct MemFile {
    // The whole file, which FileLength and FileRead serve.
    std::vector<std::uint8_t> data;
    // Read cursor: FileRead advances it and FileSeek sets it.
    std::uint64_t pos = 0;
    int closes = 0;
    // Written by FileRead on whatever thread calls it and read by the test thread, so it is
    // atomic.
    std::atomic<bool> readOffMain{false};
    // Captured when the MemFile is constructed, so the thread that builds it counts as the main
    // one.
    std::thread::id mainThread = std::this_thread::get_id();
};

void FileClose(void* user)
{
    // Only counts the call: the MemFile lives on the test's stack, so the test can still inspect
    // it after the stream is freed.
    static_cast<MemFile*>(user)->closes++;
}

std::uint64_t FileLength(void* user)
{
    return static_cast<MemFile*>(user)->data.size();
}

std::uint32_t FileRead(void* buffer, std::uint32_t length, void* user)
{
    auto* f = static_cast<MemFile*>(user);
    if (std::this_thread::get_id() != f->mainThread) {
        f->readOffMain = true;
    }
    // Bytes left are size minus pos, with pos clamped to size so a cursor past the end gives 0
    // instead of wrapping; n is the smaller of that and length. Example: size 10, pos 8, length 4
    // gives n = 2.
    std::uint64_t n = std::min<std::uint64_t>(length, f->data.size() - std::min<std::uint64_t>(f->pos, f->data.size()));
    if (n > 0) {
        std::memcpy(buffer, f->data.data() + f->pos, n);
        f->pos += n;
    }
    // n never exceeds length, which is a u32, so the narrowing keeps its value; a count short of
    // length tells the reader the file has ended.
    return static_cast<std::uint32_t>(n);
}

int FileSeek(std::uint64_t offset, void* user)
{
    auto* f = static_cast<MemFile*>(user);
    // A seek exactly to the end is accepted; only a seek past it fails, and pos is then left
    // unchanged.
    if (offset > f->data.size()) {
        return 0;
    }
    f->pos = offset;
    return 1;
}

// Initialised by position, so the callbacks must follow the struct's field order: close, length,
// read, seek.
const BASS_FILEPROCS kProcs = {FileClose, FileLength, FileRead, FileSeek};

std::vector<float> Render(std::uint32_t frames)
{
    // Prefilled with 99 so any sample the renderer leaves unwritten fails a comparison instead of
    // passing as silence.
    std::vector<float> out(std::size_t(frames) * 2, 99.0f);
    EXPECT_TRUE(BASS_CompatRender(out.data(), frames));
    return out;
}

class BassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before Init so the device renders only when BASS_CompatRender asks, without an
        // output device.
        BASS_CompatSetOffline(1);
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    }
    void TearDown() override
    {
        BASS_Free();
        // Offline mode is reset so the device tests, which do not use this fixture, start from the
        // default.
        BASS_CompatSetOffline(0);
    }

    // The callbacks receive &f, so f must outlive the returned stream.
    HSTREAM OpenStream(MemFile& f) { return BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &kProcs, &f); }
};

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> file;
    // An empty right vector means the same as left; DecodeCases fills it in before returning.
    std::vector<float> left, right; // expected output per frame
};

std::vector<DecodeCase> DecodeCases()
{
    std::vector<DecodeCase> cases;
    // 8-bit samples are unsigned with 128 as zero, scaled by 1/128: 255 gives 127/128, 0 gives -1
    // and 64 gives -0.5.
    cases.push_back({"8-bit mono", BuildWav(1, 1, 44100, 8, {128, 255, 0, 64}), {0, 127 / 128.f, -1, -0.5f}, {}});
    // Interleaved pairs divided by 32768: frame 1 is (32767, -32768), which gives (32767/32768,
    // -1), and frame 2 is (0, 16384), which gives (0, 0.5).
    cases.push_back({"16-bit stereo", BuildWav(1, 2, 44100, 16, Pcm16({1000, -1000, 32767, -32768, 0, 16384})),
                     {1000 / 32768.f, 32767 / 32768.f, 0}, {-1000 / 32768.f, -1, 0.5f}});
    // Little-endian 24-bit: bytes 00 00 40 are 0x400000, which over 8388608 gives 0.5; FF FF FF is
    // -1; 00 00 80 is -8388608, which gives -1.
    cases.push_back({"24-bit mono", BuildWav(1, 1, 44100, 24, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80}),
                     {0.5f, -1 / 8388608.f, -1}, {}});
    std::vector<std::uint8_t> floats;
    // The raw bit patterns of the floats are written so the format-3 file holds them exactly:
    // frames (0.25, -0.75) and (1.0, 0.125).
    for (float v : {0.25f, -0.75f, 1.0f, 0.125f}) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        PutU32(floats, u);
    }
    cases.push_back({"float stereo", BuildWav(3, 2, 44100, 32, floats), {0.25f, 1.0f}, {-0.75f, 0.125f}});
    // An odd-sized chunk before the format chunk, padded to even as RIFF requires.
    cases.push_back({"odd chunk padded",
                     BuildRiff({{"LIST", {1, 2, 3}}, {"fmt ", FormatBody(1, 1, 44100, 16)}, {"data", Pcm16({8192, -8192})}}),
                     {0.25f, -0.25f}, {}});
    // Format chunk after the data chunk.
    cases.push_back({"format after data", BuildRiff({{"data", Pcm16({-16384})}, {"fmt ", FormatBody(1, 1, 44100, 16)}}),
                     {-0.5f}, {}});
    // Extensible header naming integer PCM.
    cases.push_back({"extensible", BuildRiff({{"fmt ", ExtensibleFormatBody(1, 1, 44100, 16, 4)}, {"data", Pcm16({4096})}}),
                     {0.125f}, {}});
    // Three channels: without a mask left, right and centre (-3 dB to both sides), each side's gains
    // scaled to sum to 1; a mask that names the low-frequency channel third drops it; channels past
    // the mask's bits are dropped.
    const std::vector<std::uint8_t> three = Pcm16({8192, -8192, 16384});
    // The centre sample is 16384/32768 = 0.5 times the -3 dB factor. The side sum is 1 + 0.7071,
    // so left is (0.25 + 0.3536) / 1.7071 ≈ 0.3536 and right is (-0.25 + 0.3536) / 1.7071 ≈
    // 0.0607.
    const float centre = 0.5f * 0.70710678f;
    const float side = 1.0f + 0.70710678f;
    cases.push_back(
        {"3 channels", BuildWav(1, 3, 44100, 16, three), {(0.25f + centre) / side}, {(-0.25f + centre) / side}});
    // With the third channel as LFE, each side has a gain sum of 1, so no scaling applies and the
    // outputs are the raw ±0.25.
    cases.push_back({"3 channels, mask FL FR LFE",
                     BuildRiff({{"fmt ", ExtensibleFormatBody(1, 3, 44100, 16, 0x1 | 0x2 | 0x8)}, {"data", three}}),
                     {0.25f}, {-0.25f}});
    // The mask has only two bits, so the third channel is dropped and the second, back right,
    // reaches the right side at -3 dB. That sum of 0.7071 is below 1, so nothing is scaled up.
    cases.push_back({"3 channels, mask FL BR",
                     BuildRiff({{"fmt ", ExtensibleFormatBody(1, 3, 44100, 16, 0x1 | 0x20)}, {"data", three}}),
                     {0.25f}, {-0.25f * 0.70710678f}});
    for (DecodeCase& c : cases) {
        if (c.right.empty()) {
            c.right = c.left;
        }
    }
    return cases;
}

TEST_F(BassTest, DecodesWavAsStreamAndSampleToTheExpectedFrames)
{
    // Each case runs twice: as a stream read through the callbacks and as a sample loaded from the
    // bytes in memory.
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        for (bool asSample : {false, true}) {
            SCOPED_TRACE(asSample ? "sample" : "stream");
            MemFile f;
            f.data = c.file;
            std::uint32_t channel = 0;
            HSAMPLE sample = 0;
            if (asSample) {
                sample = BASS_SampleLoad(1, f.data.data(), 0, std::uint32_t(f.data.size()), 16, BASS_SAMPLE_OVER_VOL);
                ASSERT_NE(sample, 0u);
                channel = BASS_SampleGetChannel(sample, 0);
            } else {
                channel = OpenStream(f);
            }
            ASSERT_NE(channel, 0u);
            std::uint64_t frames = c.left.size();
            // Bytes per frame are taken from the reported length, so the final position check does
            // not depend on how the channel stores its samples.
            std::uint64_t bytesPerFrame = BASS_ChannelGetLength(channel, BASS_POS_BYTE) / frames;
            EXPECT_EQ(BASS_ChannelGetLength(channel, BASS_POS_BYTE) % frames, 0u);
            ASSERT_TRUE(BASS_ChannelPlay(channel, 0));
            // Two frames more than the file holds, so index `frames` exists to show what follows
            // the end.
            std::vector<float> out = Render(std::uint32_t(frames) + 2);
            for (std::size_t i = 0; i < frames; ++i) {
                EXPECT_NEAR(out[2 * i], c.left[i], 1e-6) << "frame " << i;
                EXPECT_NEAR(out[2 * i + 1], c.right[i], 1e-6) << "frame " << i;
            }
            // Given the 99 prefill, a zero here shows the renderer wrote silence after the channel
            // ended.
            EXPECT_EQ(out[2 * frames], 0.0f); // silence after the end
            EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
            EXPECT_EQ(BASS_ChannelGetPosition(channel, BASS_POS_BYTE), frames * bytesPerFrame);
            if (asSample) {
                EXPECT_TRUE(BASS_SampleFree(sample));
            } else {
                EXPECT_TRUE(BASS_StreamFree(channel));
                // Only the stream uses the callbacks; freeing it must close the file exactly once.
                EXPECT_EQ(f.closes, 1);
            }
        }
    }
}

TEST_F(BassTest, RefusesWhatItCannotDecodeAndClosesTheFileOnce)
{
    // 200 bytes of one repeated byte, which no decoder accepts.
    std::vector<std::uint8_t> junk(200, 0x41);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", junk},
        {"RIFF but not WAVE", BuildRiff({{"fmt ", FormatBody(1, 1, 44100, 16)}, {"data", Pcm16({1})}}, "AVI ")},
        {"zero channels", BuildWav(1, 0, 44100, 16, Pcm16({1, 2}))},
        {"zero rate", BuildWav(1, 1, 0, 16, Pcm16({1, 2}))},
        {"compressed tag", BuildWav(2, 1, 44100, 4, {1, 2, 3, 4})},
        {"12-bit", BuildWav(1, 1, 44100, 12, {1, 2, 3, 4})},
        {"no data chunk", BuildRiff({{"fmt ", FormatBody(1, 1, 44100, 16)}})},
        {"short format chunk", BuildRiff({{"fmt ", {1, 0, 1, 0}}, {"data", Pcm16({1})}})},
        {"OggS garbage", std::vector<std::uint8_t>{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        MemFile f;
        f.data = bytes;
        // A refused open must still close the file, once.
        EXPECT_EQ(OpenStream(f), 0u);
        EXPECT_EQ(f.closes, 1);
        // An empty case passes junk's pointer with length 0, so the call gets a non-null buffer
        // that is still empty.
        EXPECT_EQ(BASS_SampleLoad(1, bytes.empty() ? junk.data() : bytes.data(), 0, std::uint32_t(bytes.size()), 4, 0), 0u);
    }
    // Refused by the arguments: still closed once.
    MemFile f;
    f.data = BuildWav(1, 1, 44100, 16, Pcm16({1}));
    // With a first argument the function does not accept, the call fails, and the file must still
    // be closed once.
    EXPECT_EQ(BASS_StreamCreateFileUser(7, 0, &kProcs, &f), 0u);
    EXPECT_EQ(f.closes, 1);
}

TEST_F(BassTest, DecodesOggVorbisFromStreamAndSample)
{
    // 8820 frames at 44100 Hz is 0.2 s, the duration checked below.
    const int frames = 8820;
    std::vector<float> sine(frames);
    for (int i = 0; i < frames; ++i) {
        sine[i] = 0.5f * static_cast<float>(std::sin(2 * kPi * 441.0 * i / 44100.0));
    }
    MemFile f;
    f.data = EncodeVorbis(sine, 1, 44100, 0.8f, 77);
    ASSERT_GT(f.data.size(), 100u);
    HSTREAM stream = OpenStream(f);
    ASSERT_NE(stream, 0u);
    // The reported length is two bytes per mono frame: 8820 × 2 = 17640.
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), std::uint64_t(frames) * 2);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, BASS_ChannelGetLength(stream, BASS_POS_BYTE)), 0.2, 1e-9);
    HSAMPLE sample = BASS_SampleLoad(1, f.data.data(), 0, std::uint32_t(f.data.size()), 1, 0);
    ASSERT_NE(sample, 0u);
    HCHANNEL channel = BASS_SampleGetChannel(sample, 0);

    // Each alone: the decoded signal is the sine within the codec's error.
    for (std::uint32_t handle : {stream, channel}) {
        // Restarted from the start each time, so stream and sample are each checked from frame 0.
        ASSERT_TRUE(BASS_ChannelPlay(handle, 1));
        std::vector<float> out = Render(frames + 10);
        double err = 0;
        for (int i = 0; i < frames; ++i) {
            err = std::max(err, double(std::fabs(out[2 * i] - sine[i])));
            // Mono reaches both sides equally, so the two samples of each frame must be
            // bit-identical.
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
        // Lossy coding of a 0.5-amplitude sine; the largest error must stay under 0.03.
        EXPECT_LT(err, 0.03);
        EXPECT_EQ(out[2 * frames], 0.0f);
        EXPECT_EQ(BASS_ChannelIsActive(handle), BASS_ACTIVE_STOPPED);
    }
    // Playing to the end does not close the file; only the free below does, and a second free
    // fails without closing it again.
    EXPECT_EQ(f.closes, 0);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_EQ(f.closes, 1);
    EXPECT_FALSE(BASS_StreamFree(stream));
    EXPECT_EQ(f.closes, 1);
}

// Amplitude of a tone of a whole number of cycles in every second sample of out, starting at offset.
double ToneAmplitude(const std::vector<float>& out, std::size_t offset, std::size_t frames, double cyclesPerFrame)
{
    // A single-bin DFT: correlating with a cosine and a sine at the tone's frequency gives a
    // magnitude of A·frames/2 for a sine of amplitude A, so doubling and dividing returns A. Tones
    // of other whole cycle counts cancel out over the span.
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        re += out[2 * i + offset] * std::cos(2 * kPi * cyclesPerFrame * double(i));
        im -= out[2 * i + offset] * std::sin(2 * kPi * cyclesPerFrame * double(i));
    }
    return 2 * std::sqrt(re * re + im * im) / double(frames);
}

// Each channel a tone of its own: the Vorbis file plays every tone on the side its position belongs to,
// and the same decoded channels stored as an extensible WAV (in mask order) and as a plain WAV play alike.
// Every layout a file can name, at full scale on every channel: no side goes past full scale, and the
// louder side reaches it.
TEST(StereoDownmix, FullScaleInputNeverClips)
{
    std::vector<std::pair<std::string, bass_compat::StereoDownmix>> mixes;
    // Every channel count from 1 to 9 in both containers; a WAV mask of 0 selects the default
    // layout.
    for (std::uint32_t n = 1; n <= 9; ++n) {
        mixes.emplace_back("vorbis " + std::to_string(n), bass_compat::StereoDownmix::ForVorbis(n));
        mixes.emplace_back("wav " + std::to_string(n), bass_compat::StereoDownmix::ForWav(n, 0));
    }
    mixes.emplace_back("wav, every top position", bass_compat::StereoDownmix::ForWav(8, 0x3F800));
    // These three bits are the FL, BL and SL positions that the multichannel test below uses, all
    // on the left, so only the left side is loud.
    mixes.emplace_back("wav, left only", bass_compat::StereoDownmix::ForWav(3, 0x1 | 0x10 | 0x200));
    for (const auto& [name, mix] : mixes) {
        SCOPED_TRACE(name);
        for (const float sign : {1.0f, -1.0f}) {
            // Every input channel equals sign, the worst case for one side's sum.
            const std::vector<float> frame(bass_compat::StereoDownmix::kMaxChannels, sign);
            float out[2] = {};
            mix.Mix(frame.data(), out);
            EXPECT_LE(std::fabs(out[0]), 1.0f + 1e-6f);
            EXPECT_LE(std::fabs(out[1]), 1.0f + 1e-6f);
            // Besides not clipping, the louder side must reach full scale, so normalisation does
            // not quieten more than needed.
            EXPECT_NEAR(std::max(std::fabs(out[0]), std::fabs(out[1])), 1.0f, 1e-6f);
        }
    }
}

TEST_F(BassTest, MultichannelLayoutsMixToTheirSidesAlikeInEveryContainer)
{
    enum Side { Left, Right, Both, None };
    struct Speaker {
        std::uint32_t bit;
        Side side;
        float gain;
    };
    // The -3 dB gain, about 1/√2, for channels that are not front left or right.
    const float k = 0.70710678f;
    const Speaker FL{0x1, Left, 1}, FR{0x2, Right, 1}, FC{0x4, Both, k}, LFE{0x8, None, 0}, BL{0x10, Left, k},
        BR{0x20, Right, k}, BC{0x100, Both, k}, SL{0x200, Left, k}, SR{0x400, Right, k};
    // The Vorbis channel orders.
    const std::vector<std::vector<Speaker>> layouts = {
        {{0x4, Both, 1}}, // mono at full level
        {FL, FR},
        {FL, FC, FR},
        {FL, FR, BL, BR},
        {FL, FC, FR, BL, BR},
        {FL, FC, FR, BL, BR, LFE},
        {FL, FC, FR, SL, SR, BC, LFE},
        {FL, FC, FR, SL, SR, BL, BR, LFE},
    };
    const std::size_t frames = 8820;
    const float amplitude = 0.12f;
    for (const std::vector<Speaker>& layout : layouts) {
        const std::size_t n = layout.size();
        SCOPED_TRACE(std::to_string(n) + " channels");
        // Every gain is divided by the louder side's sum when it exceeds 1.
        double leftSum = 0.0;
        double rightSum = 0.0;
        for (const Speaker& s : layout) {
            leftSum += s.side == Left || s.side == Both ? s.gain : 0.0;
            rightSum += s.side == Right || s.side == Both ? s.gain : 0.0;
        }
        // Example: 5 channels {FL, FC, FR, BL, BR} give each side 1 + k + k ≈ 2.414, which becomes
        // the divisor; for stereo both sums are 1 and the scale stays 1.
        const double scale = std::max({1.0, leftSum, rightSum});
        std::vector<float> tones(frames * n);
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c = 0; c < n; ++c) {
                // Channel c carries 120 + 100c whole cycles over the 8820 frames, so ToneAmplitude
                // can pull each channel out of the mix.
                tones[i * n + c] = amplitude * float(std::sin(2 * kPi * double(120 + 100 * c) * double(i) / double(frames)));
            }
        }
        MemFile ogg;
        ogg.data = EncodeVorbis(tones, int(n), 44100, 0.6f, 9);
        int decodedChannels = 0;
        // The test decodes the file itself so the WAV files carry exactly the samples the stream
        // decodes, which makes a 1e-6 comparison possible.
        const std::vector<float> decoded = DecodeVorbis(ogg.data, decodedChannels);
        ASSERT_EQ(std::size_t(decodedChannels), n);
        ASSERT_EQ(decoded.size(), frames * n);

        // The decoded channels in WAV order (ascending position bits) as 32-bit floats.
        std::vector<std::size_t> order(n);
        for (std::size_t c = 0; c < n; ++c) {
            order[c] = c;
        }
        // Example: the 3-channel Vorbis order FL, FC, FR (bits 0x1, 0x4, 0x2) becomes FL, FR, FC.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return layout[a].bit < layout[b].bit; });
        std::uint32_t mask = 0;
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c : order) {
                std::uint32_t u;
                std::memcpy(&u, &decoded[i * n + c], 4);
                PutU32(data, u);
                mask |= layout[c].bit;
            }
        }
        MemFile extensible;
        extensible.data = BuildRiff({{"fmt ", ExtensibleFormatBody(3, std::uint32_t(n), 44100, 32, mask)}, {"data", data}});
        MemFile plain;
        // No mask: the plain file relies on the default layout for n channels, which must match
        // the extensible result exactly (below).
        plain.data = BuildWav(3, std::uint32_t(n), 44100, 32, data);

        std::vector<std::vector<float>> outs;
        for (MemFile* file : {&ogg, &extensible, &plain}) {
            HSTREAM stream = OpenStream(*file);
            ASSERT_NE(stream, 0u);
            ASSERT_TRUE(BASS_ChannelPlay(stream, 0));
            // Each container is rendered to the same frame count from a fresh start, so the three
            // outputs line up sample for sample.
            outs.push_back(Render(std::uint32_t(frames)));
            EXPECT_TRUE(BASS_StreamFree(stream));
        }
        for (std::size_t i = 0; i < frames * 2; ++i) {
            ASSERT_NEAR(outs[1][i], outs[0][i], 1e-6) << "extensible WAV, sample " << i;
            ASSERT_EQ(outs[2][i], outs[1][i]) << "plain WAV, sample " << i;
        }
        for (std::size_t c = 0; c < n; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const Speaker& s = layout[c];
            const double cycles = double(120 + 100 * c) / double(frames);
            const double left = ToneAmplitude(outs[0], 0, frames, cycles);
            const double right = ToneAmplitude(outs[0], 1, frames, cycles);
            // Each tone reaches its side at amplitude × gain / scale and is absent from the other
            // side; LFE is absent from both.
            const double expectLeft = s.side == Left || s.side == Both ? amplitude * s.gain / scale : 0.0;
            const double expectRight = s.side == Right || s.side == Both ? amplitude * s.gain / scale : 0.0;
            EXPECT_NEAR(left, expectLeft, 0.1 * amplitude);
            EXPECT_NEAR(right, expectRight, 0.1 * amplitude);
        }
    }
}

// A looping sample and a one-shot stream mixed, with volume and loop changes between blocks.
TEST_F(BassTest, OfflineMixOfLoopingAndOneShotChannels)
{
    // The loop is 100 frames of i·100, and the one-shot is 150 frames of -i·50.
    std::vector<std::int16_t> loopValues(100), shotValues(150);
    for (int i = 0; i < 100; ++i) {
        loopValues[i] = static_cast<std::int16_t>(i * 100);
    }
    for (int i = 0; i < 150; ++i) {
        shotValues[i] = static_cast<std::int16_t>(-i * 50);
    }
    std::vector<std::uint8_t> loopFile = BuildWav(1, 1, 44100, 16, Pcm16(loopValues));
    HSAMPLE sample = BASS_SampleLoad(1, loopFile.data(), 0, std::uint32_t(loopFile.size()), 16, BASS_SAMPLE_OVER_VOL);
    ASSERT_NE(sample, 0u);
    std::fill(loopFile.begin(), loopFile.end(), 0x55); // the sample holds its own copy
    HCHANNEL loop = BASS_SampleGetChannel(sample, 0);
    // The call returns the resulting flags; here it sets the loop bit on the channel.
    EXPECT_EQ(BASS_ChannelFlags(loop, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), BASS_SAMPLE_LOOP);
    MemFile f;
    f.data = BuildWav(1, 1, 44100, 16, Pcm16(shotValues));
    HSTREAM shot = OpenStream(f);
    ASSERT_NE(shot, 0u);

    ASSERT_TRUE(BASS_ChannelSetAttribute(loop, BASS_ATTRIB_VOL, 0.5f));
    // Both start before the first render, so each begins at output frame 0.
    ASSERT_TRUE(BASS_ChannelPlay(loop, 1));
    ASSERT_TRUE(BASS_ChannelPlay(shot, 1));

    // Expected output, frame by frame, for the volumes in force during each block.
    int frame = 0;
    // frame persists across calls, so each block continues where the last ended; the loop repeats
    // every 100 frames, and the one-shot adds only while frame < 150.
    auto check = [&](std::uint32_t count, float loopVol, float shotVol, bool shotPlays, bool loopPlays) {
        std::vector<float> out = Render(count);
        for (std::uint32_t i = 0; i < count; ++i, ++frame) {
            float expect = 0;
            if (loopPlays) {
                expect += loopVol * loopValues[frame % 100] / 32768.f;
            }
            if (shotPlays && frame < 150) {
                expect += shotVol * shotValues[frame] / 32768.f;
            }
            ASSERT_NEAR(out[2 * i], expect, 1e-6) << "frame " << frame;
            ASSERT_NEAR(out[2 * i + 1], expect, 1e-6) << "frame " << frame;
        }
    };
    check(60, 0.5f, 1.0f, true, true);
    ASSERT_TRUE(BASS_ChannelSetAttribute(shot, BASS_ATTRIB_VOL, 0.25f));
    ASSERT_TRUE(BASS_ChannelSetAttribute(loop, BASS_ATTRIB_VOL, 1.0f));
    check(80, 1.0f, 0.25f, true, true);
    EXPECT_EQ(BASS_ChannelIsActive(shot), BASS_ACTIVE_PLAYING);
    check(60, 1.0f, 0.25f, true, true); // the one-shot ends at frame 150
    EXPECT_EQ(BASS_ChannelIsActive(shot), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(loop), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelGetPosition(loop, BASS_POS_BYTE), 0u); // 200 frames: at the start of the third pass
    // The one-shot has stopped, so its volume no longer matters.
    check(50, 1.0f, 0.0f, false, true);

    // Clearing the loop flag while playing lets the current pass run out.
    EXPECT_EQ(BASS_ChannelFlags(loop, 0, BASS_SAMPLE_LOOP), 0u);
    // After 250 frames the loop is 50 frames into a pass; its last 50 frames play (out[2·49] is
    // value 99·100 at volume 1), then silence, and the position ends at 100 frames × 2 bytes.
    std::vector<float> out = Render(60);
    EXPECT_NEAR(out[2 * 49], 99 * 100 / 32768.f, 1e-6);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(loop), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetPosition(loop, BASS_POS_BYTE), 200u);
    EXPECT_TRUE(BASS_StreamFree(shot));
    EXPECT_EQ(f.closes, 1);
}

TEST_F(BassTest, PauseResumeRestartAndPositions)
{
    // 22050 mono values of i % 1000, made into stereo pairs of (v, -v).
    std::vector<std::int16_t> values(22050);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<std::int16_t>(i % 1000);
    }
    std::vector<std::int16_t> stereo;
    for (std::int16_t v : values) {
        stereo.push_back(v);
        stereo.push_back(static_cast<std::int16_t>(-v));
    }
    MemFile f;
    f.data = BuildWav(1, 2, 22050, 16, Pcm16(stereo)); // one second at half the output rate
    HSTREAM s = OpenStream(f);
    ASSERT_NE(s, 0u);
    // Four bytes per 16-bit stereo frame.
    EXPECT_EQ(BASS_ChannelGetLength(s, BASS_POS_BYTE), 22050u * 4);
    EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(s, 22050u * 4), 1.0);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(s, 0.5), 11025u * 4);
    // 0.25 s is 5512.5 frames, and the result is rounded down to 5512.
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(s, 0.25), 5512u * 4); // whole frames
    // Converting bytes to seconds and back must give the same whole frame.
    for (std::uint64_t frame : {1u, 3u, 4410u, 7777u, 22049u}) {
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(s, BASS_ChannelBytes2Seconds(s, frame * 4)), frame * 4);
    }

    ASSERT_TRUE(BASS_ChannelPlay(s, 1));
    std::vector<float> out = Render(8);
    // Two output frames per file frame: the file frame, then halfway to the next.
    EXPECT_NEAR(out[0], 0.0f, 1e-7);
    // Output frame 1 lies halfway between file frames 0 and 1; output frame 2 is file frame 1,
    // which gives (1, -1)/32768.
    EXPECT_NEAR(out[2], 0.5f / 32768.f, 1e-7);
    EXPECT_NEAR(out[4], 1.0f / 32768.f, 1e-7);
    EXPECT_NEAR(out[5], -1.0f / 32768.f, 1e-7);
    // Eight output frames used four file frames, so the position is 16 bytes.
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 4u * 4);

    EXPECT_TRUE(BASS_ChannelPause(s));
    // A second pause fails because the channel is already paused.
    EXPECT_FALSE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    // While paused the channel renders silence, and its position stays at 4 frames.
    out = Render(100);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 4u * 4);
    EXPECT_TRUE(BASS_ChannelPlay(s, 0)); // resumes
    // Two output frames move one file frame.
    Render(2);
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 5u * 4);

    EXPECT_TRUE(BASS_ChannelSetPosition(s, 999u * 4 + 3, BASS_POS_BYTE)); // rounded down to a frame
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 999u * 4);
    out = Render(2);
    // The first frame after the seek is file frame 999, whose value is 999.
    EXPECT_NEAR(out[0], 999 / 32768.f, 1e-7);
    // Byte 88200 is the length itself; frames run 0 to 22049, so this seek fails.
    EXPECT_FALSE(BASS_ChannelSetPosition(s, 22050u * 4, BASS_POS_BYTE));
    // Playing with the restart argument set rewinds to frame 0.
    EXPECT_TRUE(BASS_ChannelPlay(s, 1));
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 0u);
    EXPECT_TRUE(BASS_ChannelStop(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);

    // Unknown handles.
    EXPECT_FALSE(BASS_ChannelPlay(12345, 0));
    // An unknown handle gives an all-ones value from Flags and GetPosition and a negative duration
    // from Bytes2Seconds.
    EXPECT_EQ(BASS_ChannelFlags(12345, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(BASS_ChannelGetPosition(12345, BASS_POS_BYTE), ~std::uint64_t(0));
    EXPECT_LT(BASS_ChannelBytes2Seconds(12345, 4), 0.0);
    EXPECT_TRUE(BASS_StreamFree(s));
}

TEST_F(BassTest, SampleChannelsAreLimitedAndOverriddenByVolume)
{
    std::vector<std::uint8_t> file = BuildWav(1, 1, 44100, 16, Pcm16(std::vector<std::int16_t>(1000, 100)));
    // Both samples allow at most 2 channels; only the second may take over a busy one.
    HSAMPLE plain = BASS_SampleLoad(1, file.data(), 0, std::uint32_t(file.size()), 2, 0);
    HSAMPLE over = BASS_SampleLoad(1, file.data(), 0, std::uint32_t(file.size()), 2, BASS_SAMPLE_OVER_VOL);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(over, 0u);
    HCHANNEL a = BASS_SampleGetChannel(plain, 0), b = BASS_SampleGetChannel(plain, 0);
    ASSERT_TRUE(BASS_ChannelPlay(a, 1) && BASS_ChannelPlay(b, 1));
    EXPECT_EQ(BASS_SampleGetChannel(plain, 0), 0u); // both busy, no override
    HCHANNEL c = BASS_SampleGetChannel(over, 0), d = BASS_SampleGetChannel(over, 0);
    ASSERT_TRUE(BASS_ChannelPlay(c, 1) && BASS_ChannelPlay(d, 1));
    // This makes c the quieter of the two busy channels.
    BASS_ChannelSetAttribute(c, BASS_ATTRIB_VOL, 0.2f);
    HCHANNEL e = BASS_SampleGetChannel(over, 0);
    EXPECT_NE(e, 0u);
    EXPECT_EQ(BASS_ChannelIsActive(c), BASS_ACTIVE_STOPPED); // the quieter one was taken over
    EXPECT_EQ(BASS_ChannelIsActive(d), BASS_ACTIVE_PLAYING);
    // Freeing a sample stops its channels and makes their handles unusable, so the play and a
    // second free fail.
    EXPECT_TRUE(BASS_SampleFree(plain));
    EXPECT_EQ(BASS_ChannelIsActive(a), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelPlay(a, 1));
    EXPECT_FALSE(BASS_SampleFree(plain));
}

TEST_F(BassTest, FreeClosesOpenStreams)
{
    MemFile f;
    f.data = BuildWav(1, 1, 44100, 16, Pcm16({1, 2, 3}));
    // Left open on purpose: BASS_Free must close it.
    ASSERT_NE(OpenStream(f), 0u);
    BASS_Free();
    EXPECT_EQ(f.closes, 1);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)); // for TearDown
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr)); // already running
}

// The real output over SDL (the dummy driver in CI): the mixer's thread reads the stream.
TEST(BassDeviceTest, MixerThreadReadsStreams)
{
    // Offline mode is turned off so Init opens real output and the mixer runs on its own thread.
    BASS_CompatSetOffline(0);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        GTEST_SKIP() << "no audio output available";
    }
    std::vector<std::int16_t> values(44100, 1000);
    MemFile f;
    f.data = BuildWav(1, 1, 44100, 16, Pcm16(values));
    // Looping, so the stream cannot run out while the test waits.
    HSTREAM s = BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, BASS_SAMPLE_LOOP, &kProcs, &f);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, 0));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s for the mixer thread to move the position.
    while (BASS_ChannelGetPosition(s, BASS_POS_BYTE) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 0u);
    // Reads came from a thread other than the test's, since the MemFile was built on the test
    // thread.
    EXPECT_TRUE(f.readOffMain);
    EXPECT_TRUE(BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.1f));
    EXPECT_TRUE(BASS_StreamFree(s));
    EXPECT_EQ(f.closes, 1);
    EXPECT_TRUE(BASS_Free());
}

// The main thread changes channels while the mixer's thread reads and mixes them.
TEST(BassDeviceTest, ChannelChangesRaceTheMixerSafely)
{
    BASS_CompatSetOffline(0);
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        GTEST_SKIP() << "no audio output available";
    }
    // 4410 frames at 22050 Hz, 0.2 s per pass.
    std::vector<std::int16_t> values(4410, 2000);
    std::vector<std::uint8_t> wav = BuildWav(1, 1, 22050, 16, Pcm16(values));
    HSAMPLE sample = BASS_SampleLoad(1, wav.data(), 0, std::uint32_t(wav.size()), 4, BASS_SAMPLE_OVER_VOL);
    ASSERT_NE(sample, 0u);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // For 300 ms, i varies every call: restart on odd i, volume i % 10 / 10, loop on when bit 1 of
    // i is set, and a position of (i % 4000) × 2 bytes, all within the 8820-byte length.
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        MemFile f;
        f.data = wav;
        HSTREAM s = BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, BASS_SAMPLE_LOOP, &kProcs, &f);
        HCHANNEL c = BASS_SampleGetChannel(sample, 0);
        ASSERT_NE(s, 0u);
        for (std::uint32_t h : {s, c}) {
            BASS_ChannelPlay(h, i & 1);
            BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, float(i % 10) / 10);
            BASS_ChannelFlags(h, (i & 2) != 0 ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
            BASS_ChannelSetPosition(h, std::uint64_t(i % 4000) * 2, BASS_POS_BYTE);
        }
        // Gives the mixer thread time to read both channels between changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        BASS_ChannelPause(c);
        BASS_ChannelGetPosition(s, BASS_POS_BYTE);
        // f goes out of scope at the end of the iteration, so the stream is freed here, while the
        // mixer may still be reading it.
        EXPECT_TRUE(BASS_StreamFree(s));
        EXPECT_EQ(f.closes, 1);
    }
    EXPECT_TRUE(BASS_SampleFree(sample));
    EXPECT_TRUE(BASS_Free());
}

TEST(BassDeviceTest, NoOutputDeviceFailsInit)
{
    // The old value is copied, since later setenv calls may replace the string getenv returned.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    std::string saved = old != nullptr ? old : "";
    // An SDL driver name that matches none, so no output can be opened.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    BASS_CompatSetOffline(0);
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    // Free fails when Init has not succeeded.
    EXPECT_FALSE(BASS_Free());
    MemFile f;
    f.data = BuildWav(1, 1, 44100, 16, Pcm16({1}));
    // Without a device, stream creation fails and the file is still closed once.
    EXPECT_EQ(BASS_StreamCreateFileUser(STREAMFILE_NOBUFFER, 0, &kProcs, &f), 0u);
    EXPECT_EQ(f.closes, 1);
    // Restores the variable as it was, or removes it, so later tests use the same driver.
    if (old != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

} // namespace

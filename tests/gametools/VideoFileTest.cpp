/*
 * Tests VideoFile on Ogg videos and key-frame seek files written by VideoWriter into a temporary
 * media tree. It checks frame and picture sizes and the play states. Advance follows a clock
 * scaled by speed, and forceOne decodes one extra packet. Seek restarts from the table entry at or
 * before its target. Damaged seek files must be ignored without logging. Bad or oversized videos
 * throw the format error, while a file cut inside its frames plays what it holds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Error.h"
#include "gametools/VideoFile.h"
#include "gametools/support/MediaFixture.h"
#include "tools/media/VideoWriter.h"

using namespace GameTools;
using namespace GameToolsTests;
using LumoraEngine::u32;
using LumoraEngine::u8;
using Bytes = std::vector<u8>;

namespace {

// A white square moving over a dark ground: no scene cuts, so key frames come only at the interval.
void PaintMarker(u32 frame, LumoraTools::VideoPicture& p)
{
    p.Fill(20, 20, 40);
    for (u32 y = 8; y < 24; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            // The 16-wide marker covers rows 8 to 23 and moves 3 pixels a frame, wrapping at the
            // picture width; frame 5 starts at x 15.
            p.Set((frame * 3 + x) % p.width, y, 235, 235, 235);
        }
    }
}

LumoraTools::VideoSpec MarkerSpec(u32 frames, u32 keyInterval)
{
    LumoraTools::VideoSpec spec;
    // Only count, key interval and painter are set; the other fields keep their defaults, which
    // the tests take as 10 frames a second.
    spec.frameCount = frames;
    spec.keyInterval = keyInterval;
    spec.paint = PaintMarker;
    return spec;
}

// Writes "data\v.ogv" and, with seek, "data\v.vkf"; answers the key entries.
std::vector<LumoraTools::VideoSeekEntry> WriteVideo(const MediaDataTree& tree, const LumoraTools::VideoSpec& spec,
                                                    bool seek)
{
    std::vector<LumoraTools::VideoSeekEntry> keys;
    // The writer fills keys with one entry per key frame, and the seek file is built from those
    // same entries.
    tree.Write("data\\v.ogv", LumoraTools::WriteVideo(spec, &keys));
    if (seek) {
        tree.Write("data\\v.vkf", LumoraTools::WriteSeekFile(keys));
    }
    return keys;
}

Bytes LumaPlane(const VideoFile& video)
{
    const yuv_buffer& yuv = video.GetYUVBuffer();
    Bytes out;
    for (int y = 0; y < yuv.y_height; ++y) {
        // Copies y_width bytes from each row and skips the stride padding, so two decodes of one
        // picture compare equal byte for byte.
        out.insert(out.end(), yuv.y + y * yuv.y_stride, yuv.y + y * yuv.y_stride + yuv.y_width);
    }
    return out;
}

std::wstring FormatError(const std::string& path)
{
    return L"Incorrect file '" + std::wstring(path.begin(), path.end()) + L"' format";
}

} // namespace

TEST(VideoFile, SizesAndHeaderState)
{
    MediaDataTree tree("video_sizes");
    LumoraTools::VideoSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.frameCount = 2;
    spec.secondStream = true; // skipped while the headers are read
    WriteVideo(tree, spec, false);
    VideoFile video("data\\v.ogv");
    // x and y start at 9 so the test sees GetPictureOffset write them.
    u32 w = 0, h = 0, x = 9, y = 9;
    video.GetFrameSize(w, h);
    // The 40 x 24 picture sits in a 48 x 32 frame, each side rounded up to a multiple of 16.
    EXPECT_EQ(48u, w);
    EXPECT_EQ(32u, h);
    video.GetPictureSize(w, h);
    EXPECT_EQ(40u, w);
    EXPECT_EQ(24u, h);
    video.GetPictureOffset(x, y);
    EXPECT_EQ(0u, x);
    EXPECT_LE(y + 24u, 32u);
    EXPECT_EQ(VideoFile::Ready, video.GetState());
    EXPECT_FALSE(video.HasSeekTable());
    EXPECT_EQ(1, CountLogLines(L"(VideoFile::LoadSeekFile): File 'data\\v.vkf' not found!"));
    video.Play();
    EXPECT_EQ(VideoFile::Playing, video.GetState());
    EXPECT_TRUE(video.Advance(0.0, false)); // the second stream's pages are skipped
    video.Stop();
    EXPECT_EQ(VideoFile::Stopped, video.GetState());
}

// The whole file is shorter than one chunk: pages already held are decoded before more is read.
TEST(VideoFile, AdvanceFollowsTheClockToTheEnd)
{
    MediaDataTree tree("video_advance");
    WriteVideo(tree, MarkerSpec(20, 5), false);
    VideoFile video("data\\v.ogv");
    video.Play();
    struct Step {
        double clock;
        bool frame;
        double time;
    };
    // At 10 frames a second a frame's time is its end: frame n lasts until (n + 1) / 10.
    const Step steps[] = {{0.0, true, 0.1}, {0.05, false, 0.1}, {0.35, true, 0.4}, {1.99, true, 2.0}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.frame, video.Advance(s.clock, false)) << s.clock;
        EXPECT_NEAR(s.time, video.GetTime(), 1e-6) << s.clock;
    }
    EXPECT_EQ(19, video.GetFrameNumber());
    // Past the last frame Advance answers false, stops the file and resets the time to 0; later
    // calls still answer false.
    EXPECT_FALSE(video.Advance(2.5, false));
    EXPECT_EQ(VideoFile::Stopped, video.GetState());
    EXPECT_EQ(0.0, video.GetTime());
    EXPECT_FALSE(video.Advance(3.0, false));
}

TEST(VideoFile, SpeedScalesTheClockAndForceOneDecodesOnePacket)
{
    MediaDataTree tree("video_speed");
    WriteVideo(tree, MarkerSpec(40, 10), false);
    VideoFile video("data\\v.ogv");
    video.Play();
    video.SetSpeed(2.0f);
    // At speed 2 a clock of 1.0 counts as 2.0, so frame 20, ending at 2.1, is shown; then forceOne
    // with clock 0 still decodes frame 21, time 2.2.
    EXPECT_TRUE(video.Advance(1.0, false));
    EXPECT_NEAR(2.1, video.GetTime(), 1e-6);
    EXPECT_TRUE(video.Advance(0.0, true));
    EXPECT_NEAR(2.2, video.GetTime(), 1e-6);
}

TEST(VideoFile, SeekRestartsAtTheEntryBeforeTheTarget)
{
    MediaDataTree tree("video_seek");
    const auto keys = WriteVideo(tree, MarkerSpec(60, 20), true);
    // 60 frames with a key every 20 give entries at frames 0, 20 and 40, times 0, 2 and 4.
    ASSERT_EQ(3u, keys.size());
    // Plain playback's picture at 3.5 s.
    Bytes plain;
    {
        tree.Write("data\\plain.ogv", LumoraTools::WriteVideo(MarkerSpec(60, 20)));
        VideoFile video("data\\plain.ogv");
        video.Play();
        ASSERT_TRUE(video.Advance(3.45, false));
        EXPECT_NEAR(3.5, video.GetTime(), 1e-6);
        plain = LumaPlane(video);
    }
    VideoFile video("data\\v.ogv");
    ASSERT_TRUE(video.HasSeekTable());
    ASSERT_EQ(3u, video.GetSeekTable().size());
    EXPECT_FLOAT_EQ(2.0f, video.GetSeekTable()[1].time);
    video.Play();
    EXPECT_FALSE(video.Advance(1.0, false)); // nothing before the first seek
    EXPECT_FALSE(video.IsSeekDone());

    // Seek(3.5) restarts at entry 2.0, decodes up to the frame for 3.5 and leaves it pending with
    // the file Ready.
    video.Seek(3.5);
    EXPECT_TRUE(video.IsSeekDone());
    EXPECT_FLOAT_EQ(2.0f, video.GetCurrentSeekEntry().time);
    EXPECT_EQ(VideoFile::Ready, video.GetState());
    EXPECT_NEAR(3.5, video.GetTime(), 1e-5);
    EXPECT_TRUE(video.Advance(3.5, false)); // the pending frame, nothing decoded
    EXPECT_EQ(plain, LumaPlane(video));
    EXPECT_TRUE(video.Advance(3.55, false));
    EXPECT_NEAR(3.6, video.GetTime(), 1e-5);

    // An entry exactly at the target is chosen: 4.0 picks the entry at 4.0, and 0.0 the first,
    // leaving time 0.1, frame 0's end.
    video.Seek(4.0);
    EXPECT_FLOAT_EQ(4.0f, video.GetCurrentSeekEntry().time);
    video.Seek(0.0);
    EXPECT_FLOAT_EQ(0.0f, video.GetCurrentSeekEntry().time);
    EXPECT_NEAR(0.1, video.GetTime(), 1e-5);

    // Past the last frame the seek stays unfinished and no frame comes until the next good seek.
    video.Seek(10.0);
    EXPECT_FALSE(video.IsSeekDone());
    EXPECT_FALSE(video.Advance(10.0, false));
    video.Seek(5.0);
    EXPECT_TRUE(video.IsSeekDone());
}

TEST(VideoFile, DamagedSeekFilesLeaveNoTableSilently)
{
    // The cases patch offset 4 for the magic, 9 for the version, 13 for the entry count and 0 for
    // the size.
    const Bytes good = LumoraTools::WriteSeekFile({{100, 0, 0, 0.0f}, {200, 1, 2, 1.0f}});
    auto patched = [&](std::size_t at, u8 value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes countTooBig = patched(13, 3);
    countTooBig[0] = static_cast<u8>(good.size()); // size still right
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"magic", patched(4, 'X')},
                 {"size", longer},
                 {"version", patched(9, 101)},
                 {"count past the data", countTooBig},
                 {"no entries", LumoraTools::WriteSeekFile({})},
                 {"cut in an entry", Bytes(good.begin(), good.end() - 3)}};
    // Each case gets a fresh tree and video; the damaged seek file must log nothing, and playback
    // and Seek(0.0) must work without a table.
    for (const auto& c : cases) {
        MediaDataTree tree("video_bad_seek");
        WriteVideo(tree, MarkerSpec(4, 2), false);
        tree.Write("data\\v.vkf", c.bytes);
        VideoFile video("data\\v.ogv");
        EXPECT_FALSE(video.HasSeekTable()) << c.what;
        EXPECT_EQ(0, CountLogLines(L"LoadSeekFile")) << c.what;
        video.Play();
        EXPECT_TRUE(video.Advance(0.0, false)) << c.what; // plays without seeking
        video.Seek(0.0);
        EXPECT_TRUE(video.IsSeekDone()) << c.what;
    }
}

TEST(VideoFile, SeekFileNameReplacesOnlyTheFileNamesExtension)
{
    // Only the file name's last extension is replaced: a dot in a folder name stays, a bare name
    // gains .vkf, and clip.long.theora becomes clip.long.vkf.
    EXPECT_EQ("data\\v.vkf", VideoFile::SeekFilePathFor("data\\v.ogv"));
    EXPECT_EQ("data\\a.b\\video.vkf", VideoFile::SeekFilePathFor("data\\a.b\\video"));
    EXPECT_EQ("video.vkf", VideoFile::SeekFilePathFor("video"));
    EXPECT_EQ("data\\clip.long.vkf", VideoFile::SeekFilePathFor("data\\clip.long.theora"));
}

TEST(VideoFile, BadFilesThrowTheFormatErrorOrEndEarly)
{
    MediaDataTree tree("video_bad");
    const Bytes video = LumoraTools::WriteVideo(MarkerSpec(20, 5));
    const struct {
        const char* what;
        Bytes bytes;
    } throwing[] = {{"empty", {}},
                    {"not ogg", Bytes(3000, 'x')},
                    {"cut in the first page", Bytes(video.begin(), video.begin() + 40)},
                    {"cut in the headers", Bytes(video.begin(), video.begin() + 300)}};
    for (const auto& c : throwing) {
        tree.Write("data\\bad.ogv", c.bytes);
        try {
            VideoFile v("data\\bad.ogv");
            ADD_FAILURE() << c.what;
        } catch (const LumoraEngine::Error& e) {
            EXPECT_EQ(FormatError("data\\bad.ogv"), e.GetMessage()) << c.what;
        }
    }
    // Cut inside the frames: plays what is there, then ends.
    tree.Write("data\\cut.ogv", Bytes(video.begin(), video.end() - 400));
    VideoFile cut("data\\cut.ogv");
    cut.Play();
    int frames = 0;
    // At most 40 steps of 0.1 s cover the 20 frames twice over; the loop ends once the file stops,
    // having shown some but not all of them.
    for (int i = 0; i < 40 && cut.GetState() != VideoFile::Stopped; ++i) {
        frames += cut.Advance(i * 0.1, false) ? 1 : 0;
    }
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 20);
    EXPECT_EQ(VideoFile::Stopped, cut.GetState());
}

TEST(VideoFile, MissingFileIsFatal)
{
    MediaDataTree tree("video_missing");
    // A missing file throws FatalError rather than the format Error.
    EXPECT_THROW(VideoFile("data\\none.ogv"), LumoraEngine::FatalError);
}

TEST(VideoFile, FramesBeyondTheImageLimitsAreRefused)
{
    MediaDataTree tree("video_huge");
    LumoraTools::VideoSpec spec;
    // A width of 16400 is beyond the image limits, so the constructor refuses it with the format
    // message.
    spec.width = 16400;
    spec.height = 16;
    spec.frameCount = 1;
    tree.Write("data\\wide.ogv", LumoraTools::WriteVideo(spec));
    try {
        VideoFile v("data\\wide.ogv");
        ADD_FAILURE();
    } catch (const LumoraEngine::Error& e) {
        EXPECT_EQ(FormatError("data\\wide.ogv"), e.GetMessage());
    }
}

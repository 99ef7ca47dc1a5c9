// Ogg Theora through the video file: headers and decoding to the end without a seek file, then
// seeking through a seek table whose restart points are the input's Ogg pages (at most 8, half a
// second apart), each sought and decoded on from there.

#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "gametools/VideoFile.h"
#include "tools/media/VideoWriter.h"

namespace {

constexpr std::size_t kMaxRestarts = 8;

void DecodeOn(GameTools::VideoFile& video, double from, int frames)
{
    for (int i = 0; i < frames && video.GetState() != GameTools::VideoFile::Stopped; ++i) {
        video.Advance(from + i * 0.1, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("v.ogv", data, size);
    std::filesystem::remove(FuzzSupport::WorkFolder() + "/v.vkf");
    FuzzSupport::Run([] {
        GameTools::VideoFile video("v.ogv");
        video.Play();
        DecodeOn(video, 0.0, 200);
        video.Play();
        video.Advance(0.0, true);
    });

    std::vector<LumoraTools::VideoSeekEntry> entries;
    for (std::size_t at = 0; at + 4 <= size && entries.size() < kMaxRestarts; ++at) {
        if (std::memcmp(data + at, "OggS", 4) == 0) {
            entries.push_back({static_cast<std::uint32_t>(at), 0, 0, 0.5f * static_cast<float>(entries.size())});
        }
    }
    if (entries.empty()) {
        return 0;
    }
    const std::vector<std::uint8_t> table = LumoraTools::WriteSeekFile(entries);
    FuzzSupport::WriteInput("v.vkf", table.data(), table.size());
    FuzzSupport::Run([&] {
        GameTools::VideoFile video("v.ogv");
        video.Play();
        for (const LumoraTools::VideoSeekEntry& entry : entries) {
            video.Seek(entry.time + 0.05);
            DecodeOn(video, entry.time, 5);
        }
        video.Seek(100.0);
        video.Advance(100.0, true);
    });
    return 0;
}

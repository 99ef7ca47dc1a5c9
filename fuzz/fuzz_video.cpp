// Ogg Theora through the video file: headers, decoding to the end, then seeking through a seek
// table whose restart points lie at fixed fractions of the input.

#include <vector>

#include "engine/files/FileBinary.h"
#include "fuzz/FuzzSupport.h"
#include "gametools/VideoFile.h"
#include "tools/media/VideoWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("v.ogv", data, size);
    std::vector<LumoraTools::VideoSeekEntry> entries;
    for (std::uint32_t i = 0; i < 3; ++i) {
        entries.push_back({static_cast<std::uint32_t>(size * i / 3), 0, 0, static_cast<float>(i)});
    }
    const std::vector<std::uint8_t> table = LumoraTools::WriteSeekFile(entries);
    FuzzSupport::WriteInput("v.vkf", table.data(), table.size());
    FuzzSupport::Run([] {
        GameTools::VideoFile video("v.ogv");
        video.Play();
        video.Seek(0.0);
        for (int i = 0; i < 200 && video.GetState() != GameTools::VideoFile::Stopped; ++i) {
            video.Advance(i * 0.1, false);
        }
        video.Seek(1.5);
        video.Advance(1.6, true);
        video.Seek(100.0);
        video.Advance(100.0, false);
    });
    return 0;
}

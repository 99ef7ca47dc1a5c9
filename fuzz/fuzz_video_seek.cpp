// ".vkf" seek files beside a fixed, valid video: read, then every kind of seek and the decoding
// after it.

#include "fuzz/FuzzSupport.h"
#include "gametools/VideoFile.h"
#include "tools/media/VideoWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    static bool written = false;
    if (!written) {
        LumoraTools::VideoSpec spec;
        spec.frameCount = 6;
        spec.keyInterval = 3;
        const std::vector<std::uint8_t> video = LumoraTools::WriteVideo(spec);
        FuzzSupport::WriteInput("s.ogv", video.data(), video.size());
        written = true;
    }
    FuzzSupport::WriteInput("s.vkf", data, size);
    FuzzSupport::Run([] {
        GameTools::VideoFile video("s.ogv");
        video.Play();
        const double targets[] = {-1.0, 0.0, 0.25, 0.45, 10.0};
        for (double t : targets) {
            video.Seek(t);
            video.Advance(t + 0.2, false);
        }
    });
    return 0;
}

// make_video <output.ogv> [width height fps frames] [--key N] [--no-seek] [--second-stream] [--marker]
// Writes a small Ogg Theora video (each frame one known colour, or a white marker moving over a
// dark ground) and, unless --no-seek, its ".vkf" seek file beside it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "tools/media/VideoWriter.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: make_video <output.ogv> [width height fps frames] [--key N] [--no-seek] "
                     "[--second-stream] [--marker]\n");
        return 2;
    }
    LumoraTools::VideoSpec spec;
    bool seek = true;
    int position = 0;
    // Flags may appear anywhere. Bare values fill width, height, fps and frame count in that
    // order, and a fifth one is an error. A "--key" with no value after it falls through to the
    // positional branch and counts as 0.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--key" && i + 1 < argc) {
            spec.keyInterval = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        } else if (a == "--no-seek") {
            seek = false;
        } else if (a == "--second-stream") {
            spec.secondStream = true;
        } else if (a == "--marker") {
            // The marker painter replaces the default single-colour frames.
            spec.paint = [](std::uint32_t frame, LumoraTools::VideoPicture& p) {
                p.Fill(20, 20, 40);
                // The side is half the height and at least 1, so a height of 64 gives a side of
                // 32.
                const std::uint32_t side = p.height / 2 > 0 ? p.height / 2 : 1;
                // The marker moves 4 pixels per frame and wraps over width minus side. With a
                // width of 128 and a side of 32, frame 30 gives 120 % 96 = 24. Its rows start at
                // height / 4, so rows 16 to 47 for a height of 64.
                const std::uint32_t x0 = (frame * 4) % (p.width > side ? p.width - side : 1);
                for (std::uint32_t y = p.height / 4; y < p.height / 4 + side; ++y) {
                    for (std::uint32_t x = x0; x < x0 + side; ++x) {
                        p.Set(x, y, 235, 235, 235);
                    }
                }
            };
        } else {
            const std::uint32_t v = static_cast<std::uint32_t>(std::atoi(argv[i]));
            switch (position++) {
            case 0: spec.width = v; break;
            case 1: spec.height = v; break;
            case 2: spec.fpsNumerator = v; break;
            case 3: spec.frameCount = v; break;
            default:
                std::fprintf(stderr, "make_video: unexpected argument '%s'\n", argv[i]);
                return 2;
            }
        }
    }
    try {
        // Errors from writing arrive as exceptions and end with exit code 1, while argument errors
        // above return 2.
        LumoraTools::WriteVideoFiles(argv[1], spec, seek);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_video: %s\n", e.what());
        return 1;
    }
    return 0;
}

/*
 * Writes the demo's sounds: each row of a table becomes one WAV tone under data/audio/game. Then
 * the rapid-click penalty's colour and alpha videos go into data/ingame_ui/video.
 */
#include <vector>

#include "tools/demo_art/DemoArt.h"
#include "tools/media/FileWriter.h"
#include "tools/media/ToneWriter.h"
#include "tools/media/VideoWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;

void WriteDemoSounds(const fs::path& base)
{
    const fs::path folder = base / "data" / "audio" / "game";
    fs::create_directories(folder);
    // Each row gives the file name without its suffix, the pitch in hertz, the length in seconds
    // and the amplitude passed to WriteToneWav; "hall" and "study" are the four-second room tunes.
    const struct {
        const char* file;
        float frequency;
        float seconds;
        float amplitude;
    } tones[] = {
        {"good_click", 1200.0f, 0.08f, 0.3f}, {"bad_click", 180.0f, 0.12f, 0.3f}, {"solved", 880.0f, 0.4f, 0.3f},
        {"cross_out", 660.0f, 0.1f, 0.2f},    {"fly", 990.0f, 0.2f, 0.15f},       {"land", 520.0f, 0.08f, 0.25f},
        {"pop_up", 740.0f, 0.15f, 0.25f},     {"pick", 1320.0f, 0.05f, 0.2f},     {"put", 440.0f, 0.05f, 0.2f},
        {"key", 1500.0f, 0.1f, 0.2f},         {"book", 300.0f, 0.15f, 0.2f},      {"hall", 196.0f, 4.0f, 0.15f},
        {"study", 247.0f, 4.0f, 0.15f},       {"logo", 330.0f, 1.5f, 0.2f},
    };
    for (const auto& tone : tones) {
        const std::vector<std::uint8_t> bytes = WriteToneWav(tone.frequency, tone.seconds, tone.amplitude);
        // The suffix is added here, so "good_click" becomes folder/good_click.wav.
        WriteFileBytes(folder / (std::string(tone.file) + ".wav"), bytes);
    }
    // The rapid-click penalty's video and its alpha: half a second.
    const fs::path video = base / "data" / "ingame_ui" / "video";
    fs::create_directories(video);
    VideoSpec spec;
    spec.frameCount = 5;
    // Both names are written from the one spec, so the colour video and its alpha have the same
    // five frames.
    for (const char* name : {"rapid_click_penalty.ogv", "rapid_click_penalty_alpha.ogv"}) {
        WriteVideoFiles((video / name).string(), spec, true);
    }
}

} // namespace LumoraTools

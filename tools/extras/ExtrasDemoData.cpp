/*
 * Builds the extras screen's demo content: sine tones encoded as Ogg Vorbis for the two music
 * tracks, one-colour pictures with a lighter middle band for the concept art and wallpapers, and
 * the menu scene text. The track lengths come from kTrackSeconds and the track buttons' places
 * from kTrackButtonPosition, so the written files and the scene follow the header's constants.
 */
#include "tools/extras/ExtrasDemoData.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "compat/support/VorbisWriter.h"
#include "engine/core/MathTypes.h"
#include "engine/render/Image.h"
#include "tools/media/FileWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;

namespace {

// Samples per second, used both to count a tone's samples and as the rate handed to the encoder.
constexpr int kRate = 22050;

// A picture of one colour with a lighter band across its middle.
void WritePicture(const fs::path& path, unsigned width, unsigned height, const LumoraEngine::Color& colour, bool jpeg)
{
    fs::create_directories(path.parent_path());
    LumoraEngine::Image picture;
    // 24 bits gives three bytes per pixel, which the pixel indexing below relies on.
    picture.Create(width, height, 24, true);
    std::uint8_t* data = picture.GetData();
    for (unsigned y = 0; y < height; ++y) {
        // The band uses integer thirds: for a height of 36, rows 13 to 23 are 1.5 times lighter,
        // and fmin caps each channel at 255, so a channel of 0.4 becomes 153 inside the band.
        const float light = (y > height / 3 && y < 2 * height / 3) ? 1.5f : 1.0f;
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t* pixel = data + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = static_cast<std::uint8_t>(std::fmin(255.0f, colour.r * 255.0f * light));
            pixel[1] = static_cast<std::uint8_t>(std::fmin(255.0f, colour.g * 255.0f * light));
            pixel[2] = static_cast<std::uint8_t>(std::fmin(255.0f, colour.b * 255.0f * light));
        }
    }
    // The jpeg flag picks the format; a false return from either save becomes an exception naming
    // the path.
    const bool saved = jpeg ? picture.SaveJPEG(path.wstring(), 90) : picture.SaveBMP(path.wstring());
    if (!saved) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::uint8_t> Tone(float frequency, float seconds, int serial)
{
    // The length is truncated to whole samples, so 2.5 seconds gives 55125.
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.3f * std::sin(6.2831853f * frequency * static_cast<float>(i) / kRate);
    }
    // One channel; the serial 70 + n gives the two tracks different serials.
    std::vector<std::uint8_t> file = test_support::EncodeVorbis(samples, 1, kRate, 0.1f, serial);
    // An empty result means the encoder failed.
    if (file.empty()) {
        throw std::runtime_error("the Vorbis encoder refused the tone");
    }
    return file;
}

std::string TrackButton(int n)
{
    const std::string name = "button_track_" + std::to_string(n);
    // Positions are cut to whole units, so {40, 300} is written as "40 300"; n must be 0 or 1, the
    // size of the position table.
    const std::string place = std::to_string(static_cast<int>(kTrackButtonPosition[n][0])) + " " +
                              std::to_string(static_cast<int>(kTrackButtonPosition[n][1]));
    // The name label (260 wide) and the time label (at 270, 130 wide) together fill the 400-wide
    // box.
    return "<" + name + " type='check_box' position='" + place + "' size='400 40'>"
           "<text type='text_label' position='0 0' size='260 40' maps='font'/>"
           "<text_time type='text_label' position='270 0' size='130 40' maps='font'/></" + name + ">";
}

} // namespace

std::string ExtrasMenuScene()
{
    // Each label's maps='font' refers to the maps entry that plays the animation "font" on the
    // _init event, and that animation sets text labels to the font "demo".
    return "<main_menu><layers><window_extras position='0 0' size='640 480'>"
           "<controls><button_puzzle position='40 400' size='400 40'>"
           "<title type='text_label' position='0 0' size='400 40' maps='font'/></button_puzzle></controls>"
           "<window_puzzle position='0 0' size='640 480'/>"
           "<window_music><tracks>" +
           TrackButton(0) + TrackButton(1) +
           "</tracks></window_music></window_extras></layers>"
           "<maps><font><a event='_init' animation='font'/></font></maps>"
           "<animations><font><text_label font='demo'/></font></animations></main_menu>\n";
}

void WriteExtrasDemoData(const fs::path& base)
{
    const float frequencies[2] = {330.0f, 495.0f};
    for (int n = 0; n < 2; ++n) {
        // Each tone is encoded once, and the same bytes go to the playlist folder and the bonus
        // music folder; 495 Hz is 1.5 times 330 Hz.
        const std::vector<std::uint8_t> track = Tone(frequencies[n], kTrackSeconds[n], 70 + n);
        const std::string name = "track_" + std::to_string(n) + ".ogg";
        WriteFileBytes(base / "data" / "audio" / "music" / "ho_playlist" / name, track);
        WriteFileBytes(base / "extras" / "music" / name, track);
    }
    WritePicture(base / "extras" / "concepts" / "concept_01.jpg", 64, 48, LumoraEngine::Color(0.5f, 0.3f, 0.1f, 1.0f),
                 true);
    const LumoraEngine::Color grounds[4] = {LumoraEngine::Color(0.1f, 0.2f, 0.4f, 1.0f),
                                            LumoraEngine::Color(0.1f, 0.4f, 0.2f, 1.0f),
                                            LumoraEngine::Color(0.4f, 0.1f, 0.2f, 1.0f),
                                            LumoraEngine::Color(0.3f, 0.3f, 0.1f, 1.0f)};
    // Wallpaper V (0 to 3) takes grounds[V] and is written as wallpaper_V_1.bmp, 64 by 36.
    for (int variant = 0; variant < 4; ++variant) {
        WritePicture(base / "extras" / "wallpapers" / ("wallpaper_" + std::to_string(variant) + "_1.bmp"), 64, 36,
                     grounds[variant], false);
    }
}

} // namespace LumoraTools

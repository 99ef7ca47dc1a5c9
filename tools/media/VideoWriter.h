#pragma once

// Writes small Ogg Theora videos and their ".vkf" seek files for the tests, the fuzz seeds and
// the demo data.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace LumoraTools {

// One picture in RGB, rows top-down, 3 bytes a pixel.
struct VideoPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
    void Set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b);
};

struct VideoSpec {
    std::uint32_t width = 64;  // picture size; the frame is rounded up to multiples of 16
    std::uint32_t height = 32;
    std::uint32_t fpsNumerator = 10;
    std::uint32_t fpsDenominator = 1;
    std::uint32_t frameCount = 10;
    std::uint32_t keyInterval = 5; // a key frame every that many frames
    bool secondStream = false;     // an extra, non-Theora logical stream
    // Paints frame n; the default paints DefaultFrameColour.
    std::function<void(std::uint32_t frame, VideoPicture& picture)> paint;
};

// One restart point of the seek file.
struct VideoSeekEntry {
    std::uint32_t offset = 0;     // byte offset of the page holding the key frame
    std::uint32_t frameIndex = 0; // carried field
    std::uint64_t granule = 0;    // carried field
    float time = 0.0f;
};

// The colour of frame n in the default painting: distinct, well inside video range.
void DefaultFrameColour(std::uint32_t frame, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// Encodes the video; the restart points of the key frames at the forced interval go to keys when
// given (every key frame starts a page). Throws
// std::runtime_error when the encoder refuses the requested settings.
std::vector<std::uint8_t> WriteVideo(const VideoSpec& spec, std::vector<VideoSeekEntry>* keys = nullptr);

// "LMVKF" version 100 seek file of the entries.
std::vector<std::uint8_t> WriteSeekFile(const std::vector<VideoSeekEntry>& entries);

// Writes both files (the seek file beside the video, with the extension ".vkf") when seek is true.
void WriteVideoFiles(const std::string& path, const VideoSpec& spec, bool seek);

} // namespace LumoraTools

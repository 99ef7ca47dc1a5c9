#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// Ogg Vorbis of interleaved float samples (frames x channels), encoded with libvorbisenc.
// Empty when the encoder refuses the settings.
std::vector<std::uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                       int serial);

} // namespace test_support

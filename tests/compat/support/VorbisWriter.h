#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// Ogg Vorbis of interleaved float samples (frames x channels), encoded with libvorbisenc.
// Empty when the encoder refuses the settings.
std::vector<std::uint8_t> EncodeVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                       int serial);

// The interleaved float samples of an Ogg Vorbis file as libvorbisfile decodes them, channels in stored
// order; empty when the file cannot be opened.
std::vector<float> DecodeVorbis(const std::vector<std::uint8_t>& file, int& channels);

} // namespace test_support

#pragma once

// Writes sine tones as WAV files (mono, 16-bit PCM) for the demo's music.

#include <cstdint>
#include <vector>

namespace LumoraTools {

// A sine of the frequency (Hz) and peak amplitude (0 to 1, of full scale) lasting the seconds at the
// rate, faded in and out over its first and last 5 ms so that its ends do not click.
std::vector<std::uint8_t> WriteToneWav(float frequency, float seconds, float amplitude,
                                       std::uint32_t rate = 44100);

} // namespace LumoraTools

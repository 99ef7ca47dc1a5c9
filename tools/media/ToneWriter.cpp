/*
 * Builds a complete mono 16-bit PCM WAV in memory: the 44-byte RIFF header, then one sample per
 * step of a sine whose ends are ramped linearly.
 */
#include "tools/media/ToneWriter.h"

#include <algorithm>
#include <cmath>

namespace LumoraTools {

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

} // namespace

std::vector<std::uint8_t> WriteToneWav(float frequency, float seconds, float amplitude, std::uint32_t rate)
{
    // Negative seconds count as zero and give a header-only file; 0.06 s at 44100 Hz gives 2646
    // samples, or 5292 data bytes.
    const std::uint32_t count = static_cast<std::uint32_t>(std::max(0.0f, seconds) * static_cast<float>(rate));
    const std::uint32_t dataBytes = count * 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and this field.
    Put(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2); // integer PCM
    Put(out, 1, 2); // mono
    Put(out, rate, 4);
    // Byte rate and block align for two bytes per mono sample.
    Put(out, rate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    PutTag(out, "data");
    Put(out, dataBytes, 4);
    const double ramp = 0.005 * rate;
    const double step = 2.0 * 3.14159265358979323846 * frequency / rate;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double edge = std::min({1.0, (i + 0.5) / ramp, (count - i - 0.5) / ramp});
        const double v = std::sin(step * i) * amplitude * edge * 32767.0;
        // The sample is rounded, narrowed to int16 and masked to 16 bits, so negative values go
        // out in two's complement.
        Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(v))) & 0xFFFF, 2);
    }
    return out;
}

} // namespace LumoraTools

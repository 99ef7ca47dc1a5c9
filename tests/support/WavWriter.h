#pragma once

// Builds RIFF/WAVE files in memory for the sound tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {

struct WavChunk {
    std::string id; // four characters
    std::vector<std::uint8_t> body;
};

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A format chunk body: tag, channels, rate, bits (byte rate and block alignment derived).
inline std::vector<std::uint8_t> FormatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                                            std::uint32_t bits)
{
    std::vector<std::uint8_t> b;
    PutU16(b, tag);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * bits / 8);
    PutU16(b, channels * bits / 8);
    PutU16(b, bits);
    return b;
}

// An extensible format chunk body naming sub-format tag (1 integer PCM, 3 float) and a channel mask.
inline std::vector<std::uint8_t> ExtensibleFormatBody(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                                                      std::uint32_t bits, std::uint32_t mask)
{
    std::vector<std::uint8_t> b = FormatBody(0xFFFE, channels, rate, bits);
    PutU16(b, 22);
    PutU16(b, bits);
    PutU32(b, mask);
    PutU16(b, tag);
    b.resize(40, 0);
    return b;
}

// Assembles the chunks; odd-sized bodies get their pad byte unless pad is false. riffSize overrides the
// RIFF size field when not ~0u.
inline std::vector<std::uint8_t> BuildRiff(const std::vector<WavChunk>& chunks, const char* form = "WAVE",
                                           bool pad = true, std::uint32_t riffSize = ~0u)
{
    std::vector<std::uint8_t> body;
    body.insert(body.end(), form, form + 4);
    for (const WavChunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.begin() + 4);
        PutU32(body, static_cast<std::uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (pad && (c.body.size() & 1) != 0) {
            body.push_back(0);
        }
    }
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    PutU32(out, riffSize != ~0u ? riffSize : static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A plain WAV of the given format and raw sample bytes.
inline std::vector<std::uint8_t> BuildWav(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate,
                                          std::uint32_t bits, const std::vector<std::uint8_t>& data)
{
    return BuildRiff({{"fmt ", FormatBody(tag, channels, rate, bits)}, {"data", data}});
}

// 16-bit sample bytes from values.
inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& values)
{
    std::vector<std::uint8_t> out;
    for (std::int16_t v : values) {
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

} // namespace test_support

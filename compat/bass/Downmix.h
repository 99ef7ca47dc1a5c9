#pragma once

// Speaker layouts of multichannel sound and their mix to the stereo output. One set of gains serves every
// container, so a file sounds the same whether WAV or Ogg Vorbis carries it:
// - a single channel is mono and plays at full level on both sides;
// - front left and right (and left and right of centre) go to their own side at full level;
// - every other left or right position (back, side, top) goes to its own side at -3 dB;
// - middle positions (front, back and top centres) go to both sides at -3 dB;
// - the low-frequency channel and channels without a position are dropped;
// - then every gain is divided by the larger of the two sides' sums when that exceeds 1, so a side's
//   gains add up to at most 1 (full-scale input never clips) and the proportions stay.

#include <array>
#include <cstdint>

namespace bass_compat {

// Speaker positions by their bit in a WAV channel mask.
enum Speaker : std::uint32_t {
    kFrontLeft = 0x1,
    kFrontRight = 0x2,
    kFrontCentre = 0x4,
    kLowFrequency = 0x8,
    kBackLeft = 0x10,
    kBackRight = 0x20,
    kFrontLeftOfCentre = 0x40,
    kFrontRightOfCentre = 0x80,
    kBackCentre = 0x100,
    kSideLeft = 0x200,
    kSideRight = 0x400,
    kTopCentre = 0x800,
    kTopFrontLeft = 0x1000,
    kTopFrontCentre = 0x2000,
    kTopFrontRight = 0x4000,
    kTopBackLeft = 0x8000,
    kTopBackCentre = 0x10000,
    kTopBackRight = 0x20000,
};

class StereoDownmix {
public:
    static constexpr std::uint32_t kMaxChannels = 8;

    // A WAV file's channels: by its channel mask (channels take the set bits from the lowest up; a channel
    // past the last bit has no position), or, with mask 0 or no extensible header, the usual layout of
    // the count (3: FL FR FC; 4: FL FR BL BR; 5: FL FR FC BL BR; 6: 5.1; 7: 6.1 with sides; 8: 7.1).
    static StereoDownmix ForWav(std::uint32_t channels, std::uint32_t mask);
    // An Ogg Vorbis file's channels in Vorbis order (1 to 8); above 8 the order is the application's,
    // and the first two are taken as left and right.
    static StereoDownmix ForVorbis(std::uint32_t channels);

    float LeftGain(std::uint32_t channel) const { return channel < kMaxChannels ? m_left[channel] : 0.0f; }
    float RightGain(std::uint32_t channel) const { return channel < kMaxChannels ? m_right[channel] : 0.0f; }

    // One frame of the source's channels (only the first kMaxChannels are read) into left and right.
    void Mix(const float* frame, float* out) const
    {
        float l = 0.0f;
        float r = 0.0f;
        for (std::uint32_t c = 0; c < m_count; ++c) {
            l += m_left[c] * frame[c];
            r += m_right[c] * frame[c];
        }
        out[0] = l;
        out[1] = r;
    }

private:
    static StereoDownmix FromSpeakers(const std::uint32_t* speakers, std::uint32_t channels);

    std::uint32_t m_count = 0;
    std::array<float, kMaxChannels> m_left{};
    std::array<float, kMaxChannels> m_right{};
};

} // namespace bass_compat

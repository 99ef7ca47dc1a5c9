/*
 * Builds the per-channel left and right gains of StereoDownmix from a list of speaker positions.
 * Each position is classed as left, right or middle and given a level, then every gain is scaled
 * so the louder side sums to at most 1. ForWav takes its positions from a channel mask or from the
 * usual layout for the count, and ForVorbis takes them from the Vorbis channel order.
 */
#include "compat/bass/Downmix.h"

#include <algorithm>

namespace bass_compat {

namespace {

// -3 dB in amplitude, that is 1/sqrt(2).
constexpr float kMinus3dB = 0.70710678f;

constexpr std::uint32_t kFrontPair = kFrontLeft | kFrontRight | kFrontLeftOfCentre | kFrontRightOfCentre;
constexpr std::uint32_t kLeftSide = kFrontLeft | kFrontLeftOfCentre | kBackLeft | kSideLeft | kTopFrontLeft | kTopBackLeft;
constexpr std::uint32_t kRightSide =
    kFrontRight | kFrontRightOfCentre | kBackRight | kSideRight | kTopFrontRight | kTopBackRight;
constexpr std::uint32_t kMiddle = kFrontCentre | kBackCentre | kTopCentre | kTopFrontCentre | kTopBackCentre;

// The usual WAV layouts by channel count (index = count), and the Vorbis order of the same layouts.
constexpr std::uint32_t FL = kFrontLeft, FR = kFrontRight, FC = kFrontCentre, LFE = kLowFrequency, BL = kBackLeft,
                        BR = kBackRight, BC = kBackCentre, SL = kSideLeft, SR = kSideRight;
// Indexed by channel count 0 to 8; FromSpeakers reads only the first count entries of a row.
constexpr std::uint32_t kWavLayouts[9][8] = {
    {},
    {FC},
    {FL, FR},
    {FL, FR, FC},
    {FL, FR, BL, BR},
    {FL, FR, FC, BL, BR},
    {FL, FR, FC, LFE, BL, BR},
    {FL, FR, FC, LFE, BC, SL, SR},
    {FL, FR, FC, LFE, BL, BR, SL, SR},
};
constexpr std::uint32_t kVorbisLayouts[9][8] = {
    {},
    {FC},
    {FL, FR},
    {FL, FC, FR},
    {FL, FR, BL, BR},
    {FL, FC, FR, BL, BR},
    {FL, FC, FR, BL, BR, LFE},
    {FL, FC, FR, SL, SR, BC, LFE},
    {FL, FC, FR, SL, SR, BL, BR, LFE},
};

} // namespace

StereoDownmix StereoDownmix::FromSpeakers(const std::uint32_t* speakers, std::uint32_t channels)
{
    StereoDownmix mix;
    mix.m_count = std::min(channels, kMaxChannels);
    // Mono goes to both sides at full level and skips the scaling below.
    if (channels == 1) {
        mix.m_left[0] = mix.m_right[0] = 1.0f;
        return mix;
    }
    for (std::uint32_t c = 0; c < mix.m_count; ++c) {
        const std::uint32_t s = speakers[c];
        const float level = (s & kFrontPair) != 0 ? 1.0f : kMinus3dB;
        // A position in none of the three sets, such as the low-frequency one or 0, keeps gain 0
        // and is silent.
        if ((s & kLeftSide) != 0) {
            mix.m_left[c] = level;
        } else if ((s & kRightSide) != 0) {
            mix.m_right[c] = level;
        } else if ((s & kMiddle) != 0) {
            mix.m_left[c] = mix.m_right[c] = kMinus3dB;
        }
    }
    // One factor for both sides, so that the louder side's gains sum to 1: full-scale input cannot
    // clip, and the balance between channels and sides stays.
    float left = 0.0f;
    float right = 0.0f;
    for (std::uint32_t c = 0; c < mix.m_count; ++c) {
        left += mix.m_left[c];
        right += mix.m_right[c];
    }
    // For 5.1 in WAV order, FL and FR are 1, FC is 0.707 on both sides, LFE is 0, and BL and BR
    // are 0.707, so each side sums to 2.414 and FL becomes about 0.414.
    const float louder = std::max(left, right);
    if (louder > 1.0f) {
        for (std::uint32_t c = 0; c < mix.m_count; ++c) {
            mix.m_left[c] /= louder;
            mix.m_right[c] /= louder;
        }
    }
    return mix;
}

StereoDownmix StereoDownmix::ForWav(std::uint32_t channels, std::uint32_t mask)
{
    channels = std::min(channels, kMaxChannels);
    if (mask == 0) {
        return FromSpeakers(kWavLayouts[channels], channels);
    }
    std::uint32_t speakers[kMaxChannels] = {};
    std::uint32_t c = 0;
    // Channels take the mask's set bits from the lowest up; when the mask has fewer bits than
    // there are channels, the remaining channels stay at 0.
    for (std::uint32_t bit = 0; bit < 32 && c < channels; ++bit) {
        if ((mask & (1u << bit)) != 0) {
            speakers[c++] = 1u << bit;
        }
    }
    return FromSpeakers(speakers, channels);
}

StereoDownmix StereoDownmix::ForVorbis(std::uint32_t channels)
{
    if (channels > kMaxChannels) {
        // Above eight channels only the first two are mixed, as front left and front right.
        StereoDownmix mix = FromSpeakers(kWavLayouts[2], 2);
        mix.m_count = 2;
        return mix;
    }
    return FromSpeakers(kVorbisLayouts[channels], channels);
}

} // namespace bass_compat

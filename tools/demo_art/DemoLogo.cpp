#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tools/demo_art/DemoArt.h"
#include "tools/media/VideoWriter.h"

namespace LumoraTools {

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;

// 0..1 eased at both ends.
float Ease(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The logo's geometry, the same in every frame: each pixel's squared distance from the middle and
// its angle around it (0 at the top, growing clockwise, 0..2 pi).
struct LogoGeometry {
    std::vector<float> distance2;
    std::vector<float> angle;
};

LogoGeometry MakeGeometry(std::uint32_t width, std::uint32_t height)
{
    LogoGeometry g;
    g.distance2.resize(static_cast<std::size_t>(width) * height);
    g.angle.resize(g.distance2.size());
    const float cx = static_cast<float>(width) * 0.5f, cy = static_cast<float>(height) * 0.5f;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            g.distance2[i] = dx * dx + dy * dy;
            const float a = std::atan2(dx, -dy);
            g.angle[i] = a < 0.0f ? a + 2.0f * kPi : a;
        }
    }
    return g;
}

// One frame of the logo at 0..1 of its forming: a lantern's glow waking on the night-blue ground of
// the picture logo, a golden ring drawing itself around it and eight small stars turning slowly. Only
// the glow grows (the frame's mean brightness rises once and never falls), so the screen never flashes.
void PaintLogo(float t, const LogoGeometry& geometry, VideoPicture& picture)
{
    const float s = Ease(t);
    const float unit = static_cast<float>(picture.width) / kScreenWidth; // the sizes are the screen's
    const float glowRadius = (120.0f + 90.0f * s) * unit;
    const float glow = 0.3f + 0.7f * s;
    const float reach2 = 9.0f * glowRadius * glowRadius; // beyond three radii the glow is nothing
    const float ringRadius = 190.0f * unit;
    const float ringArc = 2.0f * kPi * s; // the part of the ring drawn so far, from the top clockwise
    const float ground[3] = {16.0f, 24.0f, 64.0f};
    const float gold[3] = {240.0f, 176.0f, 32.0f};
    const float warm[3] = {255.0f, 226.0f, 150.0f};
    picture.Fill(16, 24, 64);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * picture.width + x;
            const float d2 = geometry.distance2[i];
            if (d2 > reach2) {
                continue;
            }
            float c[3] = {ground[0], ground[1], ground[2]};
            const float g = glow * std::exp(-d2 / (glowRadius * glowRadius));
            for (int k = 0; k < 3; ++k) {
                c[k] += (warm[k] - c[k]) * g;
            }
            const float ring = std::max(0.0f, 1.0f - std::fabs(std::sqrt(d2) - ringRadius) / (4.0f * unit));
            if (ring > 0.0f && geometry.angle[i] <= ringArc) {
                for (int k = 0; k < 3; ++k) {
                    c[k] += (gold[k] - c[k]) * ring;
                }
            }
            picture.Set(x, y, static_cast<std::uint8_t>(std::clamp(c[0], 0.0f, 255.0f)),
                        static_cast<std::uint8_t>(std::clamp(c[1], 0.0f, 255.0f)),
                        static_cast<std::uint8_t>(std::clamp(c[2], 0.0f, 255.0f)));
        }
    }
    const float cx = static_cast<float>(picture.width) * 0.5f, cy = static_cast<float>(picture.height) * 0.5f;
    for (int k = 0; k < 8; ++k) {
        const float a = kPi * 0.25f * static_cast<float>(k) + 0.35f * t;
        const float sx = cx + std::sin(a) * 270.0f * unit, sy = cy - std::cos(a) * 270.0f * unit;
        const int r = std::max(1, static_cast<int>(4.0f * unit));
        for (int oy = -r; oy <= r; ++oy) {
            for (int ox = -r; ox <= r; ++ox) {
                const float f = std::max(0.0f, 1.0f - std::sqrt(static_cast<float>(ox * ox + oy * oy)) / (static_cast<float>(r) + 0.5f)) *
                                (0.4f + 0.6f * s);
                const auto px = static_cast<std::uint32_t>(sx + static_cast<float>(ox));
                const auto py = static_cast<std::uint32_t>(sy + static_cast<float>(oy));
                const auto mix = [f](float from, float to) { return static_cast<std::uint8_t>(from + (to - from) * f); };
                picture.Set(px, py, mix(ground[0], warm[0]), mix(ground[1], warm[1]), mix(ground[2], warm[2]));
            }
        }
    }
}

} // namespace

void WriteDemoLogoVideo(const fs::path& base, std::uint32_t width, std::uint32_t height)
{
    // Two and a half seconds at ten frames a second: the emblem forms over the first 18 frames and
    // then rests.
    constexpr std::uint32_t kFrames = 25;
    constexpr std::uint32_t kForming = 18;
    VideoSpec video;
    video.width = width;
    video.height = height;
    video.frameCount = kFrames;
    const auto geometry = std::make_shared<const LogoGeometry>(MakeGeometry(video.width, video.height));
    video.paint = [geometry](std::uint32_t frame, VideoPicture& picture) {
        PaintLogo(std::min(1.0f, static_cast<float>(frame) / static_cast<float>(kForming - 1)), *geometry, picture);
    };
    fs::create_directories(base / "logos");
    WriteVideoFiles((base / "logos" / "1_logo_big.ogv").string(), video, true);
}

} // namespace LumoraTools

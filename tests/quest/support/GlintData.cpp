/*
 * Builds a four-frame sparkle texture pack, one frame a page, in the given folder and declares the
 * resulting glint.srf as a material in the keeper under the given name.
 */
#include "quest/support/GlintData.h"

#include <cstdlib>

#include "engine/render/ShaderDescriptor.h"
#include "gametools/DataKeeper.h"
#include "tools/media/TexturePackWriter.h"

namespace QuestTest {

void DeclareGlintMaterial(const std::filesystem::path& folder, GameTools::DataKeeper& keeper, const std::string& name)
{
    // A page holds one frame with the writer's border around it.
    constexpr int kSide = 60;
    LumoraTools::PackSpec spec;
    spec.pageSize = 64;
    LumoraTools::PackLayer layer{"glint", 10.0f, {}};
    for (int frame = 0; frame < 4; ++frame) {
        // Each frame starts as a 60 x 60 colour with alpha 0, so only the diamond set below is
        // visible.
        LumoraTools::PackFrame sparkle = LumoraTools::SolidFrame(kSide, kSide, 255, 240, 120, 0);
        const int radius = 10 + 6 * frame;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Pixels with |2x-60| + |2y-60| < 2r form a diamond around the centre; r is 10,
                // 16, 22 and 28 over the four frames, so the last one still fits inside the
                // 60-pixel side.
                if (std::abs(2 * x - kSide) + std::abs(2 * y - kSide) < 2 * radius) {
                    // Byte 3 of each RGBA pixel is its alpha.
                    sparkle.rgba[(y * kSide + x) * 4 + 3] = 255;
                }
            }
        }
        layer.frames.push_back(sparkle);
    }
    spec.layers = {layer};
    LumoraTools::WriteTexturePack(folder / "data" / "glint", "data\\glint", "glint", spec);
    keeper.DeclareShader(name, LumoraEngine::ShaderDescriptor("data\\glint\\glint.srf"), true, false, -1, false, true);
}

} // namespace QuestTest

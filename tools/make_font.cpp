// Bakes a TrueType font into a font folder of the data tree ("font.fnt", "font.png", "font.srf",
// "font.xml").
//
//   make_font <font.ttf> <font folder> <texture name> [--size <pixels>] [--version <202|203|300|301>]
//
// The texture name is the atlas's data-tree name without extension ("data\fonts\demo\font").

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "engine/core/MessageManager.h"
#include "tools/fontbaker/FontBaker.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <font.ttf> <font folder> <texture name> [--size N] [--version V]\n", argv[0]);
        return 2;
    }
    LumoraEngine::MessageManager::Instance(new LumoraEngine::MessageManager(L"make_font", false, false, L"", L""));
    FontBaker::Options options;
    options.fontFile = argv[1];
    options.folder = argv[2];
    options.textureName = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) {
            options.pixelSize = static_cast<LumoraEngine::u32>(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--version") == 0) {
            options.version = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    try {
        const FontBaker::Result result = FontBaker::Bake(options);
        std::printf("%u glyphs, %u kerning pairs, size %g, atlas %ux%u\n", result.glyphCount, result.kerningPairs,
                    static_cast<double>(result.size), result.atlasWidth, result.atlasHeight);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

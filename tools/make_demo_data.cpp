// Writes the demo data tree (the crate model loose, its material and texture in "data/pack0.pak",
// the fonts baked from DejaVu in "data/fonts") under a folder, normally the folder of the program,
// with what the game's start-up reads: the levels file, the picture logo "logos/0_logo_big.jpg" and
// the short video logo "logos/1_logo_big.ogv", the menus' data, the extras screen's content and the
// study's jigsaw.
//
//   make_demo_data <base folder>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "demo/DemoData.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "tools/demo_art/DemoArt.h"
#include "tools/extras/ExtrasDemoData.h"
#include "tools/fontbaker/DemoFonts.h"
#include "tools/menu/MenuDemoData.h"
#include "tools/puzzle/HoPuzzleData.h"

using namespace LumoraEngine;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <base folder>\n", argv[0]);
        return 2;
    }
    MessageManager::Instance(new MessageManager(L"make_demo_data", false, false, L"", L""));
    try {
        Demo::WriteDemoData(std::filesystem::absolute(argv[1]));
        FontBaker::WriteDemoFonts(std::filesystem::absolute(argv[1]));
        Demo::WriteStartUpData(std::filesystem::absolute(argv[1]));
        // The menus: the committed scenes, scripts, lists and texts, with their fonts and pictures.
        LumoraTools::WriteMenuDemoData(std::filesystem::absolute(argv[1]));
        // The extras screen's tracks and the bonus files under "extras".
        LumoraTools::WriteExtrasDemoData(std::filesystem::absolute(argv[1]));
        // The demo game's rooms, objects, icons, map and UI pictures.
        LumoraTools::WriteDemoArt(std::filesystem::absolute(argv[1]));
        LumoraTools::WriteDemoSounds(std::filesystem::absolute(argv[1]));
        LumoraTools::WriteDemoModels(std::filesystem::absolute(argv[1]));
        // The study's jigsaw, cut from the study's picture, over the committed tree's empty
        // "data/ho_puzzle/resources.xml".
        LumoraTools::WriteDemoHoPuzzleData(std::filesystem::absolute(argv[1]), LumoraTools::StudyPicture());
        LumoraTools::WriteDemoLogoVideo(std::filesystem::absolute(argv[1]));
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", WideToString(e.GetMessage()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

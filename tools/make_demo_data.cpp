// Writes the demo data tree (the crate model loose, its material and texture in "data/pack0.pak",
// the fonts baked from DejaVu in "data/fonts") under a folder, normally the folder of the program.
//
//   make_demo_data <base folder>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "demo/DemoData.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "tools/fontbaker/DemoFonts.h"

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
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", WideToString(e.GetMessage()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

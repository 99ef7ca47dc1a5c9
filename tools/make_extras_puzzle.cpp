// Writes the extras puzzle's data (scene, configuration, layout, texture pack and resource list)
// under a base folder: make_extras_puzzle <base folder>.

#include <cstdio>
#include <exception>

#include "tools/puzzle/ExtrasPuzzleData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_extras_puzzle <base folder>\n");
        return 2;
    }
    try {
        LumoraTools::WriteExtrasPuzzleData(argv[1], LumoraTools::ExtrasPuzzleSpec());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_extras_puzzle: %s\n", error.what());
        return 1;
    }
    return 0;
}

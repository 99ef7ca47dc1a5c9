// Writes the hidden-object jigsaw's data (scene, configuration, layout, texture pack, lamp and firefly
// pictures and resource list) under a base folder: make_ho_puzzle <base folder>.

#include <cstdio>
#include <exception>

#include "tools/puzzle/HoPuzzleData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ho_puzzle <base folder>\n");
        return 2;
    }
    try {
        LumoraTools::WriteHoPuzzleData(argv[1], LumoraTools::HoPuzzleSpec());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_ho_puzzle: %s\n", error.what());
        return 1;
    }
    return 0;
}

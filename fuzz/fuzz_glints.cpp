// Glints: the input is the hall's "glints.xml". The hall is played (its glints are attached to the
// layers and quests the file names) long enough for a cycle of glints to show.

#include "fuzz/FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first glint shows after 5 s, the next 6 s later: 8 s of 33 ms frames.
    FuzzSupport::PlayPlaceWithFile("data/scenes/hall/glints.xml", data, size, "hall", 240, false);
    return 0;
}

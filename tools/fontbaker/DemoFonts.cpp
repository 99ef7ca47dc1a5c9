/*
 * Bakes the sans face into data/fonts/demo and the mono face into data/fonts/console, then lists
 * both in fonts.xml. Bake throws on failure, so the list is written only after both fonts have
 * been baked.
 */
#include "tools/fontbaker/DemoFonts.h"

#include "tools/fontbaker/FontBaker.h"

namespace FontBaker {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

void WriteDemoFonts(const std::filesystem::path& baseFolder)
{
    const std::filesystem::path fonts = baseFolder / "data" / "fonts";
    Options demo;
    demo.fontFile = kDejaVuSans;
    demo.folder = fonts / "demo";
    // Bake puts this name, backslashes kept, into the font's material file.
    demo.textureName = "data\\fonts\\demo\\font";
    demo.pixelSize = kDemoPixelSize;
    Bake(demo);
    Options console;
    console.fontFile = kDejaVuSansMono;
    console.folder = fonts / "console";
    console.textureName = "data\\fonts\\console\\font";
    console.pixelSize = kConsolePixelSize;
    Bake(console);
    WriteFontList(fonts / "fonts.xml", {{"demo", "demo"}, {"console", "console"}});
}

} // namespace FontBaker

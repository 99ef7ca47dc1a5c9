// Bitmap font (LMFNT): read into a font, every code looked up, a few kerning pairs asked for.

#include "engine/gui/GUIFont.h"
#include "engine/render/ShaderDescriptor.h"
#include "fuzz/FuzzSupport.h"

using namespace LumoraEngine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::Init();
    FuzzSupport::WriteInput("data/fonts/f/font.fnt", data, size);
    FuzzSupport::Run([] {
        GUIFont font(nullptr, "data\\fonts\\f\\font.fnt", ShaderDescriptor(), false);
        u32 found = 0;
        for (u32 code = 0; code < 0x10000; code += 7) {
            found += font.FindGlyph(static_cast<u16>(code)) != nullptr ? 1 : 0;
        }
        font.GetKerning('A', 'V');
        font.GetKerning(0xFFE9, 'x');
        font.GetGlyphAdvance('a');
        font.ResetPages();
        font.CountPageCharacter(0);
        font.CountPageCharacter(font.GetPageCount());
        (void)found;
    });
    return 0;
}

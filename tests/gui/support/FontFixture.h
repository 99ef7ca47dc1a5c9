#pragma once

// The render tests' small software device with a model manager and a temporary data tree, and
// helpers that write small font files into it.

#include <string>
#include <vector>

#include "engine/gui/GUIFontFileWriter.h"
#include "render/support/ModelFixture.h"
#include "render/support/TempDataTree.h"

namespace GUITest {

class FontFixture : public RenderTest::ModelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Glyphs for the codes given: glyph i at u = i / 16, v = 0, du = 1 / 16, dv = 1 / 8, advance
    // factor 0.5 + i / 100, x offset i, units 10 + i, drawable i % 2 (version 202 keeps it).
    static LumoraEngine::FontFileContents MakeContents(LumoraEngine::i32 version, const std::wstring& codes);
    // Writes the file under a data-tree name.
    void WriteFont(const std::string& name, const LumoraEngine::FontFileContents& contents);
    // Error-level messages logged since SetUp.
    static std::vector<std::wstring> LoggedErrors();

    RenderTests::TempDataTree* tree = nullptr;
};

} // namespace GUITest

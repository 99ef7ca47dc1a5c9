/*
 * Prepares a model-capable test device with a fresh ModelManager and a temporary data tree for
 * each test, builds font file contents whose glyph values follow from their position, writes them
 * into that tree as font files and collects the error-level messages logged since SetUp. WriteFont
 * relies on SetUp having made tree, and TearDown deletes it before the base fixture goes down.
 */
#include "gui/support/FontFixture.h"

#include "engine/core/MessageManager.h"
#include "engine/render/ModelManager.h"

using namespace LumoraEngine;

namespace GUITest {

void FontFixture::SetUp()
{
    ModelFixture::SetUp();
    // A new manager for every test, so no models survive from an earlier test.
    ModelManager::Instance(new ModelManager());
    tree = new RenderTests::TempDataTree("gui_font");
    // Cleared so LoggedErrors sees only this test's messages.
    MessageManager::Instance()->ClearMessages();
}

void FontFixture::TearDown()
{
    // Taken down before the base fixture, the reverse of SetUp's order.
    delete tree;
    tree = nullptr;
    ModelFixture::TearDown();
}

FontFileContents FontFixture::MakeContents(i32 version, const std::wstring& codes)
{
    FontFileContents contents;
    contents.version = version;
    for (size_t i = 0; i < codes.size(); ++i) {
        FontFileGlyph glyph;
        // Position i drives every field: i = 2 gives u 0.125, advance factor 0.52, x offset 2, 12
        // units and drawable 0.
        const f32 k = static_cast<f32>(i);
        glyph.code = static_cast<u16>(codes[i]);
        glyph.u = k / 16.0f;
        glyph.du = 1.0f / 16.0f;
        glyph.dv = 1.0f / 8.0f;
        glyph.advanceFactor = 0.5f + k / 100.0f;
        glyph.xOffset = k;
        glyph.advanceUnits = 10 + static_cast<i32>(i);
        glyph.drawable = static_cast<u8>(i % 2);
        contents.glyphs.push_back(glyph);
    }
    return contents;
}

void FontFixture::WriteFont(const std::string& name, const FontFileContents& contents)
{
    tree->WriteFile(name, BuildFontFile(contents));
}

std::vector<std::wstring> FontFixture::LoggedErrors()
{
    std::vector<std::wstring> errors;
    MessageManager* log = MessageManager::Instance();
    // Walks every stored message and keeps only the error level.
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).level == MessageManager::LevelError) {
            errors.push_back(log->GetMessage(i).text);
        }
    }
    return errors;
}

} // namespace GUITest

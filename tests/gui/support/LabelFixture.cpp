/*
 * Builds two font files on disk for each label test, registers them with a font manager bound to
 * the fixture's camera, and hands out text labels that the fixture owns until teardown. SetUp runs
 * the base font fixture first, writes both files, then loads and sizes the fonts. MakeLabel
 * creates labels over those fonts and the fixture's group manager, and Shown reads back the
 * character codes a label parsed. TearDown releases the labels before the font manager, then runs
 * the base teardown.
 */
#include "gui/support/LabelFixture.h"

#include "engine/gui/GUIFont.h"
#include "engine/render/ShaderDescriptor.h"

using namespace LumoraEngine;

namespace GUITest {

void LabelFixture::SetUp()
{
    FontFixture::SetUp();
    FontFileContents old;
    old.version = 203;
    for (wchar_t c : std::wstring(L"ab!")) {
        FontFileGlyph glyph;
        glyph.code = static_cast<u16>(c);
        glyph.du = 0.25f;
        glyph.dv = 0.25f;
        glyph.advanceFactor = 0.5f;
        old.glyphs.push_back(glyph);
    }
    WriteFont("data\\fonts\\old\\font.fnt", old);
    FontFileContents ext;
    ext.version = 301;
    for (wchar_t c : std::wstring(L"AV")) {
        FontFileGlyph glyph;
        glyph.code = static_cast<u16>(c);
        glyph.du = 0.25f;
        glyph.dv = 0.25f;
        glyph.advanceFactor = 0.6f;
        glyph.xOffset = 1.0f;
        glyph.advanceUnits = 7;
        ext.glyphs.push_back(glyph);
    }
    ext.kerning = {{'A', 'V', -2}};
    WriteFont("data\\fonts\\ext\\font.fnt", ext);

    // The manager is created only after both files are written, because the AddFont calls below
    // name those paths.
    fonts = std::make_unique<GUIFontManager>(camera);
    ShaderDescriptor material;
    material.SetAlphaBlend();
    oldFont = fonts->AddFont("old", "data\\fonts\\old\\font.fnt", material, false);
    oldFont->SetSize(10.0f);
    oldFont->SetSpaceWidth(0.4f);
    extFont = fonts->AddFont("ext", "data\\fonts\\ext\\font.fnt", material, false);
    extFont->SetSize(10.0f);
    extFont->SetSpaceWidth(2.0f);
}

void LabelFixture::TearDown()
{
    // Labels are released before the font manager they were given, and both go before the base
    // teardown.
    labels.clear();
    fonts.reset();
    FontFixture::TearDown();
}

GUITextLabel* LabelFixture::MakeLabel(const Vector2& size, const std::wstring& text, const std::string& font)
{
    labels.push_back(std::make_unique<GUITextLabel>(fonts.get(), &groups, camera, Vector2(0.0f, 0.0f), size, nullptr,
                                                    nullptr, nullptr));
    GUITextLabel* label = labels.back().get();
    // An empty font name skips SetFont and leaves the label on whatever font it starts with.
    if (!font.empty()) {
        label->SetFont(font);
    }
    label->SetText(text);
    return label;
}

std::wstring LabelFixture::Shown(const GUITextLabel& label)
{
    std::wstring text;
    for (const GUITextCharacter& character : label.GetCharacters()) {
        // Each parsed character's code is cast into a single wchar_t.
        text += static_cast<wchar_t>(character.code);
    }
    return text;
}

} // namespace GUITest

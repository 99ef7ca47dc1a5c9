#pragma once

// Two small written fonts and labels made directly (no GUI manager):
// "old" (version 203, size 10): glyphs a, b, '!', advance factor 0.5, space width 0.4;
// "ext" (version 301, size 10): glyphs A, V, advance factor 0.6, x offset 1, 7 units, kerning A V -2,
// space width 2.

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUITextLabelGroupManager.h"
#include "gui/support/FontFixture.h"

namespace GUITest {

class LabelFixture : public FontFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    LumoraEngine::GUITextLabel* MakeLabel(const LumoraEngine::Vector2& size,
                                          const std::wstring& text = std::wstring(),
                                          const std::string& font = "old");
    // The codes of the parsed characters.
    static std::wstring Shown(const LumoraEngine::GUITextLabel& label);

    std::unique_ptr<LumoraEngine::GUIFontManager> fonts;
    LumoraEngine::GUITextLabelGroupManager groups;
    std::vector<std::unique_ptr<LumoraEngine::GUITextLabel>> labels;
    LumoraEngine::GUIFont* oldFont = nullptr;
    LumoraEngine::GUIFont* extFont = nullptr;
};

} // namespace GUITest

#pragma once

#include <string>
#include <vector>

namespace LumoraEngine {
class GUIFontManager;
}

namespace GUITools {

// Fills the GUI's font registry from the data tree at start-up: the fonts listed in
// "data\fonts\fonts.xml" (attributes "name", "font_folder", optional "font_color"), or without that
// file every sub-folder of "data\fonts" under its own name. Each font folder holds "font.xml" (size,
// virtual_size, space, shift_ratio, line_spacing), "font.srf" and "font.fnt". The fonts it loaded
// leave the registry when the tool is deleted.
class GUIFontTool {
public:
    // The GUI manager's font registry.
    GUIFontTool();
    explicit GUIFontTool(LumoraEngine::GUIFontManager* fonts);
    GUIFontTool(const GUIFontTool&) = delete;
    GUIFontTool& operator=(const GUIFontTool&) = delete;
    virtual ~GUIFontTool();

    void LoadFont(const std::string& name, const std::string& folder);
    const std::vector<std::string>& GetLoadedNames() const { return m_names; }

private:
    void LoadAll();

    LumoraEngine::GUIFontManager* m_fonts = nullptr;
    std::vector<std::string> m_names;
};

} // namespace GUITools

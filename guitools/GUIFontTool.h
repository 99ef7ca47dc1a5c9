#pragma once

#include <cstdint>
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
// leave the registry when the tool is deleted, while the GUI manager that owns the registry is still
// the one in force (otherwise they went with it).
class GUIFontTool {
public:
    // The GUI manager's font registry.
    GUIFontTool();
    // A registry of the caller's, which outlives the tool.
    explicit GUIFontTool(LumoraEngine::GUIFontManager* fonts);
    GUIFontTool(const GUIFontTool&) = delete;
    GUIFontTool& operator=(const GUIFontTool&) = delete;
    virtual ~GUIFontTool();

    void LoadFont(const std::string& name, const std::string& folder);
    const std::vector<std::string>& GetLoadedNames() const { return m_names; }

private:
    void LoadAll();

    LumoraEngine::GUIFontManager* m_fonts = nullptr;
    // The GUI manager that owns the registry, by its holder's generation (0: the caller's registry).
    std::uint64_t m_owner = 0;
    std::vector<std::string> m_names;
};

} // namespace GUITools

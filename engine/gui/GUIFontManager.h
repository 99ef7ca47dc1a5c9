#pragma once

#include <map>
#include <string>

namespace LumoraEngine {

class Camera;
class GUIFont;
class ShaderDescriptor;

// The bitmap fonts by name. A glyph file is loaded once and shared by every name that refers to
// it; the manager owns the fonts.
class GUIFontManager {
public:
    explicit GUIFontManager(Camera* camera);
    GUIFontManager(const GUIFontManager&) = delete;
    GUIFontManager& operator=(const GUIFontManager&) = delete;
    // Deletes every font still registered, each once.
    virtual ~GUIFontManager();

    // Null when the name is taken (nothing changes). The description is only read.
    GUIFont* AddFont(const std::string& name, const std::string& path, const ShaderDescriptor& description,
                     bool multiFrame);
    GUIFont* GetFont(const std::string& name) const;
    // Forgets the name; the font dies with its last name. False for an unknown name.
    bool RemoveFont(const std::string& name);

    Camera* GetCamera() const { return m_camera; }
    size_t GetFontCount() const { return m_byFile.size(); }

private:
    Camera* m_camera = nullptr;
    std::map<std::string, GUIFont*> m_byName;
    std::map<std::string, GUIFont*> m_byFile;
};

} // namespace LumoraEngine

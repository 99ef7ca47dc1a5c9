/*
 * Keeps two maps onto the same GUIFont objects, one by name and one by file path, so names that
 * share a path share one font. AddFont creates a font only for a path not seen before. RemoveFont
 * deletes a font only once no other name points to it, and drops its path entry with it. The
 * destructor deletes through the path map so that each font goes once.
 */
#include "engine/gui/GUIFontManager.h"

#include "engine/gui/GUIFont.h"

namespace LumoraEngine {

GUIFontManager::GUIFontManager(Camera* camera) : m_camera(camera) {}

GUIFontManager::~GUIFontManager()
{
    // Every font is listed under its file exactly once.
    for (auto& entry : m_byFile) {
        delete entry.second;
    }
}

GUIFont* GUIFontManager::AddFont(const std::string& name, const std::string& path,
                                 const ShaderDescriptor& description, bool multiFrame)
{
    // A taken name is refused even when it names the same path.
    if (m_byName.count(name) != 0) {
        return nullptr;
    }
    // operator[] inserts a null slot for a new path, which is filled at once; for a path already
    // loaded, this call's description and multiFrame are ignored.
    GUIFont*& font = m_byFile[path];
    if (font == nullptr) {
        font = new GUIFont(m_camera, path, description, multiFrame);
    }
    m_byName[name] = font;
    return font;
}

GUIFont* GUIFontManager::GetFont(const std::string& name) const
{
    const auto it = m_byName.find(name);
    return it != m_byName.end() ? it->second : nullptr;
}

bool GUIFontManager::RemoveFont(const std::string& name)
{
    const auto it = m_byName.find(name);
    if (it == m_byName.end()) {
        return false;
    }
    GUIFont* font = it->second;
    m_byName.erase(it);
    // This linear scan decides whether any other name still shares the font.
    for (const auto& entry : m_byName) {
        if (entry.second == font) {
            return true;
        }
    }
    for (auto fileIt = m_byFile.begin(); fileIt != m_byFile.end(); ++fileIt) {
        if (fileIt->second == font) {
            m_byFile.erase(fileIt);
            break;
        }
    }
    delete font;
    return true;
}

} // namespace LumoraEngine

#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

class Camera;
class Model;
class Shader;
class ShaderDescriptor;
class ShaderManager;
struct ColouredVertex;

// One character of a bitmap font.
struct GUIFontGlyph {
    u32 page = 0;            // material frame holding the glyph
    f32 u = 0.0f;            // texture corner drawn at the lower y
    f32 v = 0.0f;
    f32 du = 0.0f;           // extent in texture coordinates
    f32 dv = 0.0f;
    f32 advanceFactor = 0.0f; // width as a fraction of the font size
    u8 drawable = 1;         // version 202 files only; an edit box takes typed characters with it
    f32 xOffset = 0.0f;      // versions 300 and 301: units at scale 1
    f32 reserved1 = 0.0f;    // versions 300 and 301, not used
    f32 reserved2 = 0.0f;
    i32 advanceUnits = 0;    // versions 300 and 301: the pen advance in units at scale 1
};

// A bitmap font: the glyphs of an "LMFNT" file, the runtime material that holds their images, the
// kerning pairs and the settings of the font folder. Text labels look glyphs up and let the font
// build and fill one quad model per page (material frame) while they build their text.
class GUIFont {
public:
    // The version the deprecation message names as current.
    static constexpr i32 CurrentVersion = 300;
    static constexpr u32 ReadThreshold = 8388608;
    // Page model flags: dynamic vertices, fixed depth, the GUI draw list, coloured vertices,
    // indexed triangle list.
    static constexpr u32 TextModelFlags = 0x200C29;

    // Creates the material, reads the file and sizes the page arrays. Never throws: a bad file is
    // logged and leaves the glyphs read before the error.
    GUIFont(Camera* camera, const std::string& path, const ShaderDescriptor& description, bool multiFrame);
    GUIFont(const GUIFont&) = delete;
    GUIFont& operator=(const GUIFont&) = delete;
    virtual ~GUIFont();

    const GUIFontGlyph* FindGlyph(u16 code) const;
    // 0 for a pair that has no value.
    i32 GetKerning(u16 first, u16 second) const;
    i32 GetGlyphAdvance(u16 code) const;
    bool HasExtendedMetrics() const { return m_version >= 300; }

    f32 GetSize() const { return m_size; }
    f32 GetSpaceWidth() const { return m_spaceWidth; }
    f32 GetShiftRatio() const { return m_shiftRatio; }
    f32 GetVirtualScale() const { return m_virtualScale; }
    f32 GetLineSpacing() const { return m_lineSpacing; }
    const Color& GetColor() const { return m_color; }
    void SetSize(f32 size) { m_size = size; }
    void SetSpaceWidth(f32 width) { m_spaceWidth = width; }
    void SetShiftRatio(f32 ratio) { m_shiftRatio = ratio; }
    void SetVirtualScale(f32 scale) { m_virtualScale = scale; }
    void SetLineSpacing(f32 spacing) { m_lineSpacing = spacing; }
    void SetColor(const Color& color) { m_color = color; }

    // Page passes of a label building its text, in this order: reset, count every character,
    // take one quad per character (the page model is built at its first quad), collect the models.
    void ResetPages();
    void CountPageCharacter(u32 page);
    void TakePageQuad(u32 page, Model*& model, u32& quadIndex);
    void CollectPageModels(std::vector<Model*>& models) const;

    // A registered model of n quads showing the page's material frame; the caller owns it.
    Model* BuildTextModel(u32 quadCount, u32 page);
    // Fills quad q of a page model whose vertices the caller locked; unlocks them after the last
    // quad and recomputes the model's box. Quad indices are 32-bit: a page may hold more than
    // 65,536 characters.
    static void WriteQuad(const GUIFontGlyph& glyph, Model* model, ColouredVertex* vertices, u32 quadIndex, f32 x,
                          f32 y, f32 width, f32 height, const Color& color);

    i32 GetVersion() const { return m_version; }
    u32 GetGlyphCount() const { return static_cast<u32>(m_glyphs.size()); }
    u32 GetPageCount() const { return static_cast<u32>(m_pageModels.size()); }
    u32 GetKerningCount() const { return static_cast<u32>(m_kerning.size()); }
    Shader* GetMaterial() const { return m_material; }
    Camera* GetCamera() const { return m_camera; }
    const std::string& GetPath() const { return m_path; }

private:
    void ReadFile(u32 pageCount);

    Camera* m_camera = nullptr;
    // The material and the manager that made it, with its holder's generation: a manager replaced or
    // taken down before the font has already deleted the materials it registered.
    Shader* m_material = nullptr;
    ShaderManager* m_shaderManager = nullptr;
    std::uint64_t m_shaderManagerGeneration = 0;
    bool m_materialRegistered = false;
    std::string m_path;
    std::vector<std::pair<u16, GUIFontGlyph>> m_glyphs; // sorted by code
    std::map<std::pair<u16, u16>, i32> m_kerning;
    f32 m_size = 1.0f;
    f32 m_spaceWidth = 1.0f;
    f32 m_shiftRatio = 1.0f;
    f32 m_virtualScale = 1.0f;
    f32 m_lineSpacing = 1.2f;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    i32 m_version = 0;
    std::vector<u32> m_pageCharacters;
    std::vector<u32> m_pageQuads;
    std::vector<Model*> m_pageModels;
};

} // namespace LumoraEngine

#pragma once

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class GUITextLabel;
class Image;
struct GUIFontGlyph;
} // namespace LumoraEngine

namespace GameTools {
template <class T>
class XMLNode;
}

namespace GUITools {
class GUITextTool;
}

namespace TheGame {

class Profile;

// Writes a text block (typically the player's name) onto a wallpaper picture: the text is laid out
// by a layout-only text label in a bitmap font, drawn glyph by glyph into a transparent canvas,
// cropped to the drawn pixels, optionally scaled down, tinted and blended into the picture.
//
// Positions on the picture count from its top-left corner, as a person reads the picture; the
// canvas is in the label's own frame (y up, like the engine's bottom-up image rows).
class CustomWallpaperBuilder {
public:
    static constexpr LumoraEngine::u32 kCanvasWidth = 1024;
    static constexpr LumoraEngine::u32 kCanvasHeight = 512;

    // Reads the block's six children "text", "font", "color", "line_spacing", "position" and
    // "scale"; a missing one raises FileError.
    CustomWallpaperBuilder(const std::wstring& picturePath, const GameTools::XMLNode<char>& block,
                           const GUITools::GUITextTool& texts, const Profile& profile);
    CustomWallpaperBuilder(const CustomWallpaperBuilder&) = delete;
    CustomWallpaperBuilder& operator=(const CustomWallpaperBuilder&) = delete;
    ~CustomWallpaperBuilder();

    // Loads the picture and draws the text block into it. False (logged) when the picture cannot be
    // loaded: nothing is drawn and Save writes nothing.
    bool Build();
    // Writes the built picture in the format of the path's extension; without one, logs
    // "Custom Wallpaper not builded" and returns false.
    bool Save(const std::wstring& path);

    // Read access for tests.
    const std::wstring& GetText() const { return m_text; }
    const LumoraEngine::Image* GetPicture() const { return m_picture.get(); }
    const LumoraEngine::Image& GetCanvas() const { return *m_canvas; }
    LumoraEngine::i32 GetX() const { return m_x; }
    LumoraEngine::i32 GetY() const { return m_y; }

    // The steps after drawing, on the canvas and the position (the canvas's pixels must be 32-bit).
    void CropToContent();
    void ScaleCanvas();
    void Tint();
    void BlendIntoPicture();

    // For tests: the canvas to work on.
    LumoraEngine::Image& Canvas() { return *m_canvas; }

private:
    void SubstitutePlaceholders();
    void DrawText();
    void DrawGlyph(const LumoraEngine::GUIFontGlyph& glyph, LumoraEngine::i32 x, LumoraEngine::i32 y,
                   const LumoraEngine::Image& page);

    const Profile* m_profile;
    std::wstring m_picturePath;
    std::wstring m_text;
    std::string m_font;
    LumoraEngine::Color m_color;
    LumoraEngine::f32 m_lineSpacing = 0.0f;
    LumoraEngine::i32 m_x = 0;
    LumoraEngine::i32 m_y = 0;
    LumoraEngine::f32 m_scale = 1.0f;
    std::unique_ptr<LumoraEngine::Image> m_picture;
    std::unique_ptr<LumoraEngine::Image> m_canvas;
    LumoraEngine::GUITextLabel* m_label = nullptr;
};

} // namespace TheGame

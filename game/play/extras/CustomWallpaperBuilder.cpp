/*
 * Draws a text block into a wallpaper picture. The constructor reads the block's text key, font,
 * colour, line spacing, position and scale. Build then loads the picture and runs its steps in a
 * fixed order: substitute the profile placeholders, lay out and draw glyphs into a transparent
 * 1024x512 canvas, crop to the drawn pixels, scale down, tint, and blend into the picture. The
 * steps share the canvas and the m_x/m_y position, which each step may change. Save writes the
 * picture only after Build has loaded it.
 */
#include "game/play/extras/CustomWallpaperBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/ValueText.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/render/Image.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureImage.h"
#include "game/session/Profile.h"
#include "gametools/xml/XMLNode.h"
#include "guitools/GUITextTool.h"

namespace TheGame {

using namespace LumoraEngine;

namespace {

const std::string& ChildText(const GameTools::XMLNode<char>& block, const char* name)
{
    // Every field the constructor reads comes through here, so a missing element stops
    // construction with a FileError that names both the block and the element.
    const GameTools::XMLNode<char>* child = block.GetChildByName(name);
    if (child == nullptr) {
        throw FileError(L"Wallpaper text block '" + CStringToWide(block.GetName().c_str()) + L"' has no element '" +
                        CStringToWide(name) + L"'");
    }
    return child->GetValue();
}

// The glyph's cell of its page picture (u, v at the cell's lower row, as the font's quads map it).
bool CutGlyph(const GUIFontGlyph& glyph, const Image& page, Image& cell)
{
    const f32 w = static_cast<f32>(page.GetWidth());
    const f32 h = static_cast<f32>(page.GetHeight());
    // Turns the glyph's texture coordinates into a pixel rectangle by rounding. For example, on a
    // 256-wide page, u 0.25 and du 0.0625 give columns 64 to 80, a cell 16 pixels wide.
    const i64 x0 = std::lround(glyph.u * w);
    const i64 y0 = std::lround(glyph.v * h);
    const i64 x1 = std::lround((glyph.u + glyph.du) * w);
    const i64 y1 = std::lround((glyph.v + glyph.dv) * h);
    // A cell that is empty, inverted or starts outside the page is rejected, and DrawGlyph then
    // skips that glyph.
    if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0 || x0 >= page.GetWidth() || y0 >= page.GetHeight()) {
        return false;
    }
    page.CropTo(static_cast<u32>(x0), static_cast<u32>(y0), static_cast<u32>(x1 - x0), static_cast<u32>(y1 - y0),
                cell);
    // The crop must also yield a non-empty image for the glyph to count as cut.
    return !cell.IsEmpty() && cell.GetWidth() > 0 && cell.GetHeight() > 0;
}

} // namespace

CustomWallpaperBuilder::CustomWallpaperBuilder(const std::wstring& picturePath,
                                               const GameTools::XMLNode<char>& block,
                                               const GUITools::GUITextTool& texts, const Profile& profile)
    : m_profile(&profile),
      m_picturePath(picturePath),
      m_canvas(std::make_unique<Image>())
{
    // The "text" element holds a key that is looked up in the text tool, not the text to draw.
    m_text = texts.GetText(ChildText(block, "text"));
    m_font = ChildText(block, "font");
    f32 colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // These four values become per-channel multipliers in Tint.
    ParseFloats(ChildText(block, "color").c_str(), colour, 4);
    m_color = Color(colour[0], colour[1], colour[2], colour[3]);
    m_lineSpacing = StringToFloat(ChildText(block, "line_spacing"));
    u32 position[2] = {0, 0};
    // Parsed as unsigned values, then cast to signed. CropToContent subtracts half the cropped
    // size from them, so this position is where the centre of the drawn text lands.
    ParseInts(ChildText(block, "position").c_str(), position, 2);
    m_x = static_cast<i32>(position[0]);
    m_y = static_cast<i32>(position[1]);
    // ScaleCanvas uses this only when it lies strictly between 0.0001 and 0.9999.
    m_scale = StringToFloat(ChildText(block, "scale"));
}

CustomWallpaperBuilder::~CustomWallpaperBuilder()
{
    // The layout label is created by DrawText, and the manager destroys it here, but only if both
    // the label and the manager still exist.
    if (m_label != nullptr) {
        if (GUIManager* gui = GUIManager::Instance()) {
            gui->DestroyTextLabel(m_label);
        }
    }
}

bool CustomWallpaperBuilder::Build()
{
    m_picture = std::make_unique<Image>();
    // A failed load and a picture with no pixels are both treated as a failure.
    if (!m_picture->LoadWide(m_picturePath, true) || m_picture->IsEmpty()) {
        // Nothing to draw into: Save then reports that no wallpaper was built.
        m_picture.reset();
        LogErrorText(L"Custom wallpaper picture '" + m_picturePath + L"' could not be loaded");
        return false;
    }
    // The placeholders are replaced before drawing so the layout measures the final text. The
    // steps after DrawText each rely on the canvas and the position the step before it left
    // behind.
    SubstitutePlaceholders();
    DrawText();
    CropToContent();
    ScaleCanvas();
    Tint();
    BlendIntoPicture();
    return true;
}

bool CustomWallpaperBuilder::Save(const std::wstring& path)
{
    // Set only by a successful Build.
    if (m_picture == nullptr) {
        LogErrorText(L"Custom Wallpaper not builded");
        return false;
    }
    return m_picture->Save(path);
}

void CustomWallpaperBuilder::SubstitutePlaceholders()
{
    // ReplaceAllW runs only when the token is present.
    if (m_text.find(L"%PROFILE_NAME%") != std::wstring::npos) {
        ReplaceAllW(m_text, L"%PROFILE_NAME%", m_profile->GetName());
    }
    if (m_text.find(L"%IMP_NAME%") != std::wstring::npos) {
        ReplaceAllW(m_text, L"%IMP_NAME%", m_profile->GetImpName());
    }
}

void CustomWallpaperBuilder::DrawText()
{
    GUIManager* gui = GUIManager::Instance();
    // The label is used for layout only. It has the canvas size, is centred both ways and wraps
    // words, and its character positions say where each glyph goes.
    m_label = gui->CreateTextLabel(Vector2(0.0f, 0.0f),
                                   Vector2(static_cast<f32>(kCanvasWidth), static_cast<f32>(kCanvasHeight)), nullptr,
                                   nullptr, nullptr);
    m_label->SetFont(m_font);
    m_label->SetAlignment(GUITextLabel::AlignCenter | GUITextLabel::AlignVCenter);
    m_label->SetLineSpacing(m_lineSpacing);
    m_label->SetWordWrap(true);
    m_label->SetText(m_text);

    // The canvas is filled with transparent pixels even when the font is missing. CropToContent
    // then finds nothing drawn and releases the canvas.
    m_canvas->Create(kCanvasWidth, kCanvasHeight, 32, true);
    m_canvas->Fill(Color(0.0f, 0.0f, 0.0f, 0.0f));

    GUIFont* font = gui->GetFontManager()->GetFont(m_font);
    if (font == nullptr) {
        LogErrorText(L"Custom wallpaper font '" + CStringToWide(m_font.c_str()) + L"' not found");
        return;
    }
    m_label->PrepareText();
    // Page pictures by page, loaded once for the whole text.
    std::map<u32, std::unique_ptr<Image>> pages;
    for (const GUITextCharacter& character : m_label->GetCharacters()) {
        const GUIFontGlyph* glyph = font->FindGlyph(character.code);
        if (glyph == nullptr) {
            continue;
        }
        auto found = pages.find(glyph->page);
        if (found == pages.end()) {
            auto page = std::make_unique<Image>();
            Shader* material = font->GetMaterial();
            // The page's image file is found through the font material's stage texture whose index
            // is the glyph's page.
            Texture2D* texture = material != nullptr ? material->GetStageTexture(static_cast<i32>(glyph->page), 0)
                                                     : nullptr;
            TextureImage* image = texture != nullptr ? texture->GetTextureImage() : nullptr;
            if (image == nullptr || !page->Load(image->GetImageFileName(), true)) {
                page.reset();
            }
            found = pages.emplace(glyph->page, std::move(page)).first;
        }
        if (found->second == nullptr) {
            continue;
        }
        // Positions are truncated toward zero, so -0.7 becomes 0 and 3.9 becomes 3.
        DrawGlyph(*glyph, static_cast<i32>(std::trunc(character.x)), static_cast<i32>(std::trunc(character.y)),
                  *found->second);
    }
}

void CustomWallpaperBuilder::DrawGlyph(const GUIFontGlyph& glyph, i32 x, i32 y, const Image& page)
{
    Image picture;
    if (!CutGlyph(glyph, page, picture)) {
        return;
    }
    // For example, at x -5 a 16-wide cell loses its first 5 columns, and the other 11 are drawn at
    // x 0.
    if (x < 0) {
        // A glyph wholly left of the canvas has nothing left to draw.
        if (static_cast<i64>(picture.GetWidth()) + x <= 0) {
            return;
        }
        picture.Crop(static_cast<u32>(-x), 0, picture.GetWidth() - static_cast<u32>(-x), picture.GetHeight());
        x = 0;
    }
    if (y < 0) {
        return; // below the canvas; the blit takes no negative place
    }
    m_canvas->AlphaBlit(static_cast<u32>(x), static_cast<u32>(y), picture);
}

void CustomWallpaperBuilder::CropToContent()
{
    const u32 width = m_canvas->GetWidth();
    const u32 height = m_canvas->GetHeight();
    // Reads byte 3 of each 4-byte pixel as alpha. The bounding box of the non-zero alpha pixels is
    // tracked, with "bottom" as the lowest row index because rows run bottom-up.
    const u8* pixels = m_canvas->GetData();
    if (pixels == nullptr || m_canvas->GetBits() != 32) {
        return;
    }
    u32 left = width;
    u32 right = 0;
    u32 bottom = height;
    u32 top = 0;
    for (u32 row = 0; row < height; ++row) {
        for (u32 column = 0; column < width; ++column) {
            if (pixels[(static_cast<u64>(row) * width + column) * 4 + 3] != 0) {
                left = std::min(left, column);
                right = std::max(right, column);
                bottom = std::min(bottom, row);
                top = std::max(top, row);
            }
        }
    }
    // Nothing was drawn, so the canvas is released. Tint and BlendIntoPicture then see no data and
    // do nothing.
    if (left > right || bottom > top) {
        m_canvas->Release();
        return;
    }
    // For example, drawn columns 100 to 299 and rows 200 to 249 leave a 200x50 canvas.
    m_canvas->Crop(left, bottom, right - left + 1, top - bottom + 1);
    // With that canvas, a position of (512, 300) becomes (412, 275).
    m_x -= static_cast<i32>(m_canvas->GetWidth() / 2);
    m_y -= static_cast<i32>(m_canvas->GetHeight() / 2);
}

void CustomWallpaperBuilder::ScaleCanvas()
{
    // A scale at or above 1, at or below 0, or NaN leaves the canvas as it is.
    if (!(m_scale > 0.0001f && m_scale < 0.9999f)) {
        return;
    }
    const u32 width = m_canvas->GetWidth();
    const u32 height = m_canvas->GetHeight();
    // Sizes are truncated. For example, a width of 200 at scale 0.5 gives 100, and m_x then moves
    // 50 down.
    const u32 newWidth = static_cast<u32>(static_cast<f32>(width) * m_scale);
    const u32 newHeight = static_cast<u32>(static_cast<f32>(height) * m_scale);
    m_x -= static_cast<i32>((width - newWidth) / 2);
    m_y -= static_cast<i32>((height - newHeight) / 2);
    // The position has already been shifted when a scale this small releases the canvas.
    if (newWidth == 0 || newHeight == 0) {
        m_canvas->Release();
        return;
    }
    m_canvas->Resize(newWidth, newHeight, 0);
}

void CustomWallpaperBuilder::Tint()
{
    if (m_canvas->GetBits() != 32 || m_canvas->GetData() == nullptr) {
        return;
    }
    const f32 factors[4] = {m_color.r, m_color.g, m_color.b, m_color.a};
    u8* p = m_canvas->GetData();
    const u64 count = static_cast<u64>(m_canvas->GetWidth()) * m_canvas->GetHeight();
    for (u64 i = 0; i < count; ++i, p += 4) {
        for (int c = 0; c < 4; ++c) {
            // Each byte c is multiplied by factors[c]. For example, alpha 200 with a of 0.5 gives
            // 100. The clamp stops factors above 1 from wrapping: 200 times 1.5 is 300, which
            // gives 255.
            p[c] = static_cast<u8>(std::clamp(static_cast<f32>(p[c]) * factors[c], 0.0f, 255.0f));
        }
    }
}

void CustomWallpaperBuilder::BlendIntoPicture()
{
    // Returns when Build failed or the canvas was released.
    if (m_picture == nullptr || m_canvas->GetData() == nullptr || m_canvas->GetWidth() == 0) {
        return;
    }
    // The position is the canvas's top-left corner counted from the picture's top; the image's rows
    // run bottom-up, so the blit takes the corner below it. Parts off the picture are cut.
    const i64 pictureHeight = m_picture->GetHeight();
    const i64 left = m_x;
    // For example, with a picture 768 high, m_y 100 and a canvas 50 high, the blit row is 618.
    // With m_y 740 it is -22, so 22 rows are cut and the blit goes to row 0.
    const i64 bottom = pictureHeight - m_y - static_cast<i64>(m_canvas->GetHeight());
    const i64 cutLeft = left < 0 ? -left : 0;
    const i64 cutBottom = bottom < 0 ? -bottom : 0;
    // A canvas wholly left of the picture or wholly below it draws nothing.
    if (cutLeft >= m_canvas->GetWidth() || cutBottom >= m_canvas->GetHeight()) {
        return;
    }
    if (cutLeft > 0 || cutBottom > 0) {
        m_canvas->Crop(static_cast<u32>(cutLeft), static_cast<u32>(cutBottom),
                       m_canvas->GetWidth() - static_cast<u32>(cutLeft),
                       m_canvas->GetHeight() - static_cast<u32>(cutBottom));
    }
    m_picture->AlphaBlit(static_cast<u32>(left + cutLeft), static_cast<u32>(bottom + cutBottom), *m_canvas);
}

} // namespace TheGame

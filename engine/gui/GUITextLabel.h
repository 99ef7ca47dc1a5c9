#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/BoundingBox.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/gui/GUITextStyle.h"
#include "engine/gui/GUIWindow.h"

namespace LumoraEngine {

class GUIFont;
class GUIFontManager;
class GUITextLabelGroupManager;
struct GUIFontGlyph;

// The words of the label markup: "{rule" options "}" "{" text "}".
struct GUIMarkup {
    static constexpr const wchar_t* Rule = L"{rule";
    static constexpr const wchar_t* Font = L"font(";
    static constexpr const wchar_t* Scale = L"scale(";
    static constexpr const wchar_t* Color = L"color(";
    static constexpr const wchar_t* Id = L"id(";
};

// One displayed character of a label's parsed text.
struct GUITextCharacter {
    u16 code = 0;
    GUITextStyle* style = nullptr;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 width = 0.0f;
    f32 height = 0.0f;
    Model* pageModel = nullptr;
    u32 quadIndex = 0;
    const GUIFontGlyph* glyph = nullptr;
};

// What a character is drawn with: its place, scale and colour.
struct GUITextRender {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 scale = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

// The GUI element that shows a wide text in bitmap fonts. Its text may hold marked-up runs
// ("{rule" options "}" "{" text "}", options "font(", "scale(", "color(", "id(") with a style each.
// Characters are laid out in the window's box (lines, kerning, word wrap, alignment, auto-fit) and
// drawn as quads of one text model per font page, in front of the window.
//
// Work is deferred: setters mark what they change and PrepareText / PrepareRender run the marked
// steps in order (markup parse, character update, group fitting, layout, colours).
class GUITextLabel : public GUIWindow {
public:
    // Alignment flags.
    enum : u32 {
        AlignCenter = 0x1,
        AlignVCenter = 0x2,
        AlignLeft = 0x4,
        AlignRight = 0x8,
        AlignTop = 0x10,
        AlignBottom = 0x20,
    };

    GUITextLabel(GUIFontManager* fonts, GUITextLabelGroupManager* groups, Camera* camera, const Vector2& position,
                 const Vector2& size, const Model* model, const ShaderDescriptor* material, GUIWindow* parent);
    // Never touches its fonts: they may have died first. Page models go back to the model manager.
    ~GUITextLabel() override;

    void SetSize(const Vector2& size) override;
    void SetCameraRecursive(Camera* camera) override;
    void SetClipper(ModelClipper* clipper) override;
    void RefreshVisibility() override;

    // Text: a trailing line feed gets a blank, carriage returns go, and every pair of line feeds
    // gets a blank between them.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }

    // The default style.
    void SetFont(const std::string& name);
    void SetColor(const Color& color);
    void SetScale(f32 scale);
    void SetShiftRatio(f32 ratio);
    const GUITextStyle& GetDefaultStyle() const { return *m_defaultStyle; }

    // Run styles by id; setters do nothing for an unknown id, getters give white, 1 and 1.
    GUITextStyle* FindStyle(const std::string& id);
    void SetStyleFont(const std::string& id, const std::string& name);
    void SetStyleColor(const std::string& id, const Color& color);
    void SetStyleScale(const std::string& id, f32 scale);
    void SetStyleShiftRatio(const std::string& id, f32 ratio);
    Color GetStyleColor(const std::string& id);
    f32 GetStyleScale(const std::string& id);
    f32 GetStyleShiftRatio(const std::string& id);

    // The alpha of one character (typing effects); an index beyond the characters is ignored.
    void SetCharacterAlpha(u32 index, f32 alpha);

    // Runs the marked steps; the bounds of the laid-out characters.
    const BoundingBox& PrepareText();
    // Once a frame from the GUI manager; false when the window part is not drawn.
    bool PrepareRender();

    // Layout settings.
    void SetAlignment(u32 flags);
    u32 GetAlignment() const { return m_alignment; }
    void SetWordWrap(bool on);
    bool GetWordWrap() const { return m_wordWrap; }
    void SetAutoFit(bool on);
    bool GetAutoFit() const { return m_autoFit; }
    void SetLineSpacing(f32 spacing);
    f32 GetLineSpacing() const { return m_lineSpacing; }
    void SetFittedScale(f32 scale);
    f32 GetFittedScale() const { return m_fittedScale; }
    // The fixed character height (0 = off); takes effect at the next layout.
    void SetFontSize(f32 height) { m_fixedFontHeight = height; }
    f32 GetFontSize() const { return m_fixedFontHeight; }
    void SetHardLineBreak(bool on) { m_hardLineBreak = on; }
    bool GetHardLineBreak() const { return m_hardLineBreak; }
    void SetNoBreakLetters(const std::wstring& letters) { m_noBreakLetters = letters; }
    const std::wstring& GetNoBreakLetters() const { return m_noBreakLetters; }

    void Layout();
    // The bounds the text would have in this label, laid out in a throw-away copy.
    BoundingBox MeasureText(const std::wstring& text) const;
    // Lines of the last layout (laying out first when marked); 0 without characters.
    u32 GetLineCount();

    // Label groups.
    void SetGroup(const std::string& name);
    bool HasGroup() const { return !m_group.empty(); }
    const std::string& GetGroup() const { return m_group; }
    void InvalidateGroup();
    void LayoutGroup();

    // Read access for owners and tests.
    const std::vector<GUITextCharacter>& GetCharacters() const { return m_characters; }
    const std::vector<GUITextRender>& GetRenderRecords() const { return m_render; }
    const std::vector<Model*>& GetPageModels() const { return m_pageModels; }
    const std::vector<std::unique_ptr<GUITextStyle>>& GetRunStyles() const { return m_styles; }
    const BoundingBox& GetTextBounds() const { return m_textBounds; }
    bool IsMeasuringCopy() const { return m_measuring; }
    // Forgets the page models when the model manager that made them is no longer in force.
    void ForgetGonePageModels();

    // The steps themselves.
    void ParseMarkup();
    void UpdateCharacters();
    void WriteQuads();
    void LayoutLines(Vector2& min, Vector2& max);
    void LayoutFitted(Vector2& min, Vector2& max);

protected:
    // Parses the markup when outdated, then gives the colour to the style of the displayed character
    // at index (its whole run); an index beyond the characters is ignored.
    void SetCharacterStyleColor(u32 index, const Color& color);

private:
    struct MeasuringTag {};
    // The measuring copy: position and size only, the label's settings and default style.
    GUITextLabel(const GUITextLabel& source, MeasuringTag);

    void ParseIfMarked();
    void SetStyleFontOn(GUITextStyle& style, const std::string& name);
    void SetStyleColorOn(GUITextStyle& style, const Color& color);
    void SetStyleScaleOn(GUITextStyle& style, f32 scale);
    void SetStyleShiftRatioOn(GUITextStyle& style, f32 ratio);
    void AddPiece(size_t first, size_t end, GUITextStyle* style);
    void DestroyPageModels();
    bool Overflows(const Vector2& min, const Vector2& max) const;

    GUIFontManager* m_fonts = nullptr;
    GUITextLabelGroupManager* m_groups = nullptr;
    std::wstring m_text;
    std::unique_ptr<GUITextStyle> m_defaultStyle;
    std::vector<std::unique_ptr<GUITextStyle>> m_styles;
    std::vector<GUITextCharacter> m_characters;
    std::vector<GUITextRender> m_render;
    std::vector<Model*> m_pageModels;
    // The model manager that made the page models, by its holder's generation.
    std::uint64_t m_pageModelOwner = 0;

    u32 m_alignment = 0;
    f32 m_fittedScale = 1.0f;
    f32 m_fixedFontHeight = 0.0f;
    f32 m_lineSpacing = 1.2f;
    bool m_wordWrap = false;
    bool m_autoFit = false;
    bool m_hardLineBreak = false;
    std::wstring m_noBreakLetters;
    std::string m_group;
    ModelClipper* m_clipRegion = nullptr;

    bool m_markupDirty = false;
    bool m_charactersDirty = false;
    bool m_groupDirty = false;
    bool m_layoutDirty = false;
    bool m_colorDirty = false;
    BoundingBox m_textBounds;
    f32 m_lastAlpha = 1.0f;
    u32 m_lineCount = 0;
    bool m_measuring = false;
};

} // namespace LumoraEngine

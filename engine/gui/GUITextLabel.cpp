/*
 * Turns a wide string with inline markup runs into styled characters, places them as glyph quads
 * on font page models and writes their vertices. Work is deferred by dirty flags that PrepareText
 * clears in order: parse the markup into styles, characters and per-character render entries; give
 * each character a quad on its font's page model; lay out the group; lay out the label.
 * PrepareRender then rewrites vertices only when a colour or the total alpha has changed, and sets
 * the page models' depth and world matrix. A measuring copy shares the layout settings but builds
 * no render entries or page models. The label destroys its page models only while the model
 * manager that made them is still the current one.
 */
#include "engine/gui/GUITextLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <utility>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUIFontManager.h"
#include "engine/gui/GUITextLabelGroupManager.h"
#include "engine/render/Model.h"
#include "engine/render/ModelManager.h"
#include "engine/render/VertexBuffer.h"
#include "engine/render/VertexFormats.h"

namespace LumoraEngine {

namespace {


// Compares floats with a tolerance, so tiny changes of size, scale or alpha cause no new layout or
// vertex write.
bool Changed(f32 a, f32 b) { return std::fabs(a - b) > kEpsilon; }

// The number at the start of the text, as atof reads it (0 when there is none).
f32 ReadFloat(const std::wstring& text)
{
    // For example, "1.5x" gives 1.5 and "x" gives 0.
    return static_cast<f32>(std::wcstod(text.c_str(), nullptr));
}

// Up to four numbers separated by anything but letters, digits, "+", "-" and "."; missing ones are 0.
// The argument starts at from and ends at the first ")" (or the text's end); it is read in place, and
// the scan stops at the fourth number.
Color ReadColor(const std::wstring& text, size_t from)
{
    // For example, the argument "(1, 0.5, 0)" gives Color(1, 0.5, 0, 0): an omitted fourth value
    // leaves alpha at 0. Letters count as number characters, so "1a2" is one token that reads as
    // 1.
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    size_t count = 0;
    size_t i = from;
    const auto inArgument = [&text](size_t at) { return at < text.size() && text[at] != L')'; };
    auto inNumber = [](wchar_t c) { return std::iswalnum(c) != 0 || c == L'+' || c == L'-' || c == L'.'; };
    while (inArgument(i) && count < 4) {
        while (inArgument(i) && !inNumber(text[i])) {
            ++i;
        }
        const size_t start = i;
        while (inArgument(i) && inNumber(text[i])) {
            ++i;
        }
        if (i > start) {
            values[count++] = ReadFloat(text.substr(start, i - start));
        }
    }
    return Color(values[0], values[1], values[2], values[3]);
}

} // namespace

GUITextLabel::GUITextLabel(GUIFontManager* fonts, GUITextLabelGroupManager* groups, Camera* camera,
                           const Vector2& position, const Vector2& size, const Model* model,
                           const ShaderDescriptor* material, GUIWindow* parent)
    : GUIWindow(camera, position, size, model, material, parent), m_fonts(fonts), m_groups(groups),
      m_defaultStyle(std::make_unique<GUITextStyle>())
{
    // Recorded so that the first PrepareRender sees an alpha change only if the alpha has really
    // changed since construction.
    m_lastAlpha = GetTotalAlpha();
}

// A measuring copy has no camera, model, material or parent; it copies the layout settings and the
// default style.
GUITextLabel::GUITextLabel(const GUITextLabel& source, MeasuringTag)
    : GUIWindow(nullptr, source.GetPosition(), source.GetSize(), nullptr, nullptr, nullptr),
      m_fonts(source.m_fonts), m_groups(source.m_groups), m_defaultStyle(std::make_unique<GUITextStyle>())
{
    m_measuring = true;
    m_alignment = source.m_alignment;
    m_fittedScale = source.m_fittedScale;
    m_lineSpacing = source.m_lineSpacing;
    m_wordWrap = source.m_wordWrap;
    m_autoFit = source.m_autoFit;
    m_fixedFontHeight = source.m_fixedFontHeight;
    const GUITextStyle& style = *source.m_defaultStyle;
    m_defaultStyle->font = style.font;
    m_defaultStyle->scale = style.scale;
    m_defaultStyle->shiftRatio = style.shiftRatio;
    // The font's own colour takes precedence over the style's stored colour.
    m_defaultStyle->color = style.font != nullptr ? style.font->GetColor() : style.color;
}

GUITextLabel::~GUITextLabel() { DestroyPageModels(); }

void GUITextLabel::DestroyPageModels()
{
    // Those of a model manager no longer in force went with it; the others are the current one's.
    ForgetGonePageModels();
    // After the call above, only models of the current manager remain.
    for (Model* model : m_pageModels) {
        ModelManager::Instance()->DestroyModel(model);
    }
    m_pageModels.clear();
    m_pageModelOwner = 0;
    // Characters keep no pointer to a destroyed model; UpdateCharacters assigns new ones.
    for (GUITextCharacter& character : m_characters) {
        character.pageModel = nullptr;
    }
}

void GUITextLabel::ForgetGonePageModels()
{
    if (ModelManager::IsCurrent(m_pageModelOwner)) {
        return;
    }
    m_pageModels.clear();
    m_pageModelOwner = 0;
    for (GUITextCharacter& character : m_characters) {
        character.pageModel = nullptr;
    }
}

// ---- Window slots ----------------------------------------------------------------------------------

void GUITextLabel::SetSize(const Vector2& size)
{
    // Sizes that are equal within the tolerance leave the group and the layout untouched.
    if (!Changed(size.x, GetSize().x) && !Changed(size.y, GetSize().y)) {
        return;
    }
    InvalidateGroup();
    m_layoutDirty = true;
    GUIWindow::SetSize(size);
}

void GUITextLabel::SetCameraRecursive(Camera* camera)
{
    GUIWindow::SetCameraRecursive(camera);
    // The page models get the same camera as the window.
    for (Model* model : m_pageModels) {
        model->SetCamera(camera);
    }
}

void GUITextLabel::SetClipper(ModelClipper* clipper)
{
    GUIWindow::SetClipper(clipper);
    // Kept for page models made later by UpdateCharacters, which hands it to each of them.
    // PrepareText rebuilds the page models at once, so the current text is clipped by the new
    // region.
    m_clipRegion = clipper;
    m_markupDirty = true;
    PrepareText();
}

void GUITextLabel::RefreshVisibility()
{
    GUIWindow::RefreshVisibility();
    for (Model* model : m_pageModels) {
        // The page models follow the window's visibility; PrepareRender may still hide them at
        // zero alpha.
        model->SetVisible(IsVisible());
    }
}

// ---- Text and markup -------------------------------------------------------------------------------

void GUITextLabel::SetText(const std::wstring& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    // A trailing line feed gets a blank after it, so the last, empty line has a height.
    if (!m_text.empty() && m_text.back() == L'\n') {
        m_text += L' ';
    }
    m_text.erase(std::remove(m_text.begin(), m_text.end(), L'\r'), m_text.end());
    // Empty lines get a character: an empty line has no height in the layout. Each pair of line
    // feeds becomes line feed, blank, line feed, and the scan goes on behind the pair, in one pass.
    if (m_text.find(L"\n\n") != std::wstring::npos) {
        std::wstring spaced;
        spaced.reserve(m_text.size() + m_text.size() / 2);
        for (size_t i = 0; i < m_text.size(); ++i) {
            spaced += m_text[i];
            if (m_text[i] == L'\n' && i + 1 < m_text.size() && m_text[i + 1] == L'\n') {
                spaced += L" \n";
                ++i;
            }
        }
        m_text = std::move(spaced);
    }
    // Setting text invalidates the group and defers the parse to the next call that needs
    // characters.
    InvalidateGroup();
    m_markupDirty = true;
}

void GUITextLabel::ParseIfMarked()
{
    if (m_markupDirty) {
        m_markupDirty = false;
        ParseMarkup();
    }
}

void GUITextLabel::AddPiece(size_t first, size_t end, GUITextStyle* style)
{
    for (size_t i = first; i < end; ++i) {
        GUITextCharacter character;
        // Text is UTF-32 here; fonts know UTF-16 code units.
        character.code = m_text[i] > 0xFFFF || m_text[i] < 0 ? 0xFFFD : static_cast<u16>(m_text[i]);
        character.style = style;
        // The glyph is looked up once, here. A null glyph marks a character the font lacks, which
        // UpdateCharacters reports.
        character.glyph = style->font != nullptr ? style->font->FindGlyph(character.code) : nullptr;
        m_characters.push_back(character);
        // Render entries are kept index for index with m_characters. WriteQuads writes nothing
        // when the two sizes differ, as they do for a measuring copy.
        if (!m_measuring) {
            GUITextRender render;
            render.scale = style->scale;
            render.color = style->color;
            m_render.push_back(render);
        }
    }
}

void GUITextLabel::ParseMarkup()
{
    m_styles.clear();
    m_characters.clear();
    m_render.clear();
    // The old page models are destroyed because their quads were given to the characters just
    // cleared.
    DestroyPageModels();
    m_characters.reserve(m_text.size());
    if (!m_measuring) {
        m_render.reserve(m_text.size());
    }
    const size_t n = m_text.size();
    size_t p = 0;
    // Markup runs are found by the rule marker; text between runs goes in with the default style.
    size_t rule = m_text.find(GUIMarkup::Rule);
    while (p < n) {
        if (rule == std::wstring::npos) {
            AddPiece(p, n, m_defaultStyle.get());
            break;
        }
        if (rule > p) {
            AddPiece(p, rule, m_defaultStyle.get());
            p = rule;
            continue;
        }
        // "{rule" options "}" then one skipped character, the run's text and "}"; a missing brace
        // stands at the text's last position, and a run whose start lies past its end is empty.
        size_t c = m_text.find(L'}', p);
        // For example, with the header's "}" at index 10 and the run's "}" at 15, the skipped
        // character is 11, the run's text is 12 to 14, and p moves to 16.
        if (c == std::wstring::npos) {
            c = n - 1;
        }
        size_t d = m_text.find(L'}', c + 1);
        if (d == std::wstring::npos) {
            d = n - 1;
        }
        // Each run starts as a copy of the default style, so any option it lacks takes the
        // default's values at parse time. Later changes to the default reach the run only at the
        // next parse.
        auto style = std::make_unique<GUITextStyle>();
        style->font = m_defaultStyle->font;
        style->scale = m_defaultStyle->scale;
        style->shiftRatio = m_defaultStyle->shiftRatio;
        style->color = m_defaultStyle->color;
        // Options count only where they start in the header, before c. An argument runs to the first
        // ")" behind its keyword but no further than the next run's "{rule", so that the arguments of
        // all runs together are never longer than the text.
        const size_t next = d + 1 < n ? m_text.find(GUIMarkup::Rule, d + 1) : std::wstring::npos;
        const size_t limit = next == std::wstring::npos ? n : next;
        auto option = [&](const wchar_t* keyword, size_t& from, std::wstring* argument) {
            const size_t length = std::wcslen(keyword);
            // The search window starts at the rule and ends length - 1 past c, so a keyword must
            // start before c but may run over it.
            const size_t at = std::wstring_view(m_text).substr(rule, c + length - 1 - rule).find(keyword);
            if (at == std::wstring_view::npos) {
                return false;
            }
            from = rule + at + length;
            if (argument != nullptr) {
                const size_t close = std::wstring_view(m_text).substr(0, limit).find(L')', rule + at);
                argument->assign(m_text, from, (close == std::wstring_view::npos ? limit : close) - from);
            }
            return true;
        };
        size_t from = 0;
        std::wstring argument;
        if (option(GUIMarkup::Font, from, &argument)) {
            // An unknown font name or a missing font manager leaves the run with no font, and its
            // characters get no glyphs.
            style->font = m_fonts != nullptr ? m_fonts->GetFont(WideToString(argument)) : nullptr;
        }
        if (option(GUIMarkup::Scale, from, &argument)) {
            style->scale = ReadFloat(argument);
        }
        if (option(GUIMarkup::Color, from, nullptr)) {
            // The colour is read straight from the text at the keyword's end, so ReadColor's own
            // stop at ")" bounds it, not limit.
            style->color = ReadColor(m_text, from);
        }
        if (option(GUIMarkup::Id, from, &argument)) {
            style->id = WideToString(argument);
        }
        GUITextStyle* added = style.get();
        m_styles.push_back(std::move(style));
        // Skips the one character after the header's "}". A run with nothing between that
        // character and its "}" adds no characters but keeps its style, which FindStyle can still
        // find.
        const size_t start = c + 2;
        if (start < d) {
            AddPiece(start, d, added);
        }
        // Goes on behind the run's "}" and reuses the next rule position found above instead of
        // searching again.
        p = d + 1;
        rule = next;
    }
    // A measuring copy does not mark its characters dirty here, so this parse builds it no page
    // models.
    if (!m_measuring) {
        m_charactersDirty = true;
    }
    m_layoutDirty = true;
}

void GUITextLabel::UpdateCharacters()
{
    DestroyPageModels();
    std::vector<GUIFont*> fonts;
    auto list = [&fonts](GUIFont* font) {
        if (font != nullptr && std::find(fonts.begin(), fonts.end(), font) == fonts.end()) {
            fonts.push_back(font);
        }
    };
    // Each distinct font is listed once, default first, so its pages are reset and collected once
    // even when several styles share it.
    list(m_defaultStyle->font);
    for (const auto& style : m_styles) {
        list(style->font);
    }
    for (GUIFont* font : fonts) {
        font->ResetPages();
    }
    for (const GUITextCharacter& character : m_characters) {
        if (character.style->font != nullptr && character.glyph != nullptr) {
            character.style->font->CountPageCharacter(character.glyph->page);
        }
    }
    // Each report quotes the whole text: past the first few of a pass one line counts the rest, so
    // that a long text with many unknown characters costs its length, not its length squared.
    constexpr u32 kReportedUnknown = 16;
    u32 unknown = 0;
    for (GUITextCharacter& character : m_characters) {
        GUIFont* font = character.style->font;
        if (font == nullptr) {
            continue;
        }
        character.pageModel = nullptr;
        character.quadIndex = 0;
        if (character.glyph != nullptr) {
            font->TakePageQuad(character.glyph->page, character.pageModel, character.quadIndex);
        } else if (std::iswgraph(static_cast<wint_t>(character.code)) != 0 && ++unknown <= kReportedUnknown) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%x", character.code);
            LogErrorText(L"GUITextLabel::UpdateCharacters: unknown character '" +
                         std::wstring(1, static_cast<wchar_t>(character.code)) + L"' (code: " + StringToWide(code) +
                         L") in font: " + StringToWide(character.style->id) + L" text: " + m_text);
        }
    }
    if (unknown > kReportedUnknown) {
        LogErrorText(L"GUITextLabel::UpdateCharacters: " + std::to_wstring(unknown - kReportedUnknown) +
                     L" more unknown characters not reported");
    }
    for (GUIFont* font : fonts) {
        font->CollectPageModels(m_pageModels);
    }
    // Records which model manager made these models, for ForgetGonePageModels.
    m_pageModelOwner = ModelManager::Generation();
    for (Model* model : m_pageModels) {
        // New page models take the label's clip region and visibility; PrepareRender sets their
        // depth and world matrix.
        model->SetClipper(m_clipRegion);
        model->SetVisible(IsVisible());
    }
}

void GUITextLabel::WriteQuads()
{
    ParseIfMarked();
    if (m_charactersDirty) {
        m_charactersDirty = false;
        UpdateCharacters();
    }
    // Taken before the size check, so PrepareRender's alpha comparison settles even when no
    // vertices are written.
    m_lastAlpha = GetTotalAlpha();
    if (m_render.size() != m_characters.size()) {
        return;
    }
    // Each page model's vertices are locked once, at its first character; the last quad unlocks
    // them, and whatever a pass left locked is unlocked after it.
    std::vector<std::pair<Model*, ColouredVertex*>> locked;
    for (size_t i = 0; i < m_characters.size(); ++i) {
        const GUITextCharacter& character = m_characters[i];
        if (character.pageModel == nullptr || character.glyph == nullptr) {
            continue;
        }
        VertexBuffer* buffer = character.pageModel->GetVertexBuffer();
        if (buffer == nullptr) {
            continue;
        }
        auto entry = std::find_if(locked.begin(), locked.end(),
                                  [&](const auto& pair) { return pair.first == character.pageModel; });
        if (entry == locked.end()) {
            locked.emplace_back(character.pageModel,
                                buffer->LockVertices<ColouredVertex>(0, buffer->GetVertexCount()));
            entry = locked.end() - 1;
        }
        const GUITextRender& render = m_render[i];
        // The label's total alpha multiplies each character's own alpha: a character at 0.5 in a
        // label at 0.5 draws at 0.25.
        const Color color(render.color.r, render.color.g, render.color.b, render.color.a * m_lastAlpha);
        GUIFont::WriteQuad(*character.glyph, character.pageModel, entry->second, character.quadIndex, render.x,
                           render.y, character.width, character.height, color);
    }
    for (const auto& entry : locked) {
        VertexBuffer* buffer = entry.first->GetVertexBuffer();
        // Only buffers that are still locked are unlocked and get their bounding boxes refreshed.
        if (buffer->IsLocked()) {
            buffer->Unlock();
            entry.first->UpdateBoundingBox();
        }
    }
}

const BoundingBox& GUITextLabel::PrepareText()
{
    ParseIfMarked();
    if (m_charactersDirty) {
        m_charactersDirty = false;
        UpdateCharacters();
    }
    // The group layout runs before the label's own layout, and each step runs only when its flag
    // is set.
    if (m_groupDirty) {
        m_groupDirty = false;
        LayoutGroup();
    }
    if (m_layoutDirty) {
        m_layoutDirty = false;
        Layout();
    }
    return m_textBounds;
}

bool GUITextLabel::PrepareRender()
{
    if (!GUIWindow::PrepareRender()) {
        return false;
    }
    const f32 alpha = GetTotalAlpha();
    // Text work is done while the label is visible. It is also done once more when the label fades
    // to zero with page models present, so that the zero alpha is written into the vertices.
    if (alpha > kEpsilon || (!m_pageModels.empty() && Changed(alpha, m_lastAlpha))) {
        PrepareText();
        // Vertices are rewritten only after a colour change or an alpha change.
        if (m_colorDirty || Changed(alpha, m_lastAlpha)) {
            WriteQuads();
        }
        m_colorDirty = false;
    }
    if (m_pageModels.empty()) {
        return true;
    }
    const f32 n = static_cast<f32>(m_pageModels.size());
    Matrix4 world;
    if (IsTransformEnabled()) {
        world = GetTransform();
    } else {
        const Vector2 origin = GetAbsolutePosition();
        // Without a transform, the models are only moved to the window's absolute position.
        MatrixTranslation(&world, Vector3(origin.x, origin.y, 0.0f));
    }
    for (size_t i = 0; i < m_pageModels.size(); ++i) {
        Model* model = m_pageModels[i];
        if (alpha > kEpsilon) {
            // Each page is offset from the window's depth, by at most 0.005 in all: with two pages
            // and window depth D, they sit at D - 0.0025 and D - 0.005.
            model->SetDepth(GetDepth() - static_cast<f32>(i + 1) * 0.005f / n);
            model->SetWorldMatrix(world);
            model->SetVisible(true);
        } else {
            model->SetVisible(false);
        }
    }
    return true;
}

// ---- Styles ----------------------------------------------------------------------------------------

void GUITextLabel::SetStyleFontOn(GUITextStyle& style, const std::string& name)
{
    GUIFont* font = m_fonts != nullptr && !name.empty() ? m_fonts->GetFont(name) : nullptr;
    style.font = font;
    // Without a font, the shift ratio returns to 1 and the colour stays as it was.
    style.shiftRatio = font != nullptr ? font->GetShiftRatio() : 1.0f;
    if (font != nullptr) {
        style.color = font->GetColor();
    }
    // Line spacing is label-wide, so the font set last, on any style, decides it; without a font
    // it is 1.2.
    m_lineSpacing = font != nullptr ? font->GetLineSpacing() : 1.2f;
    // The reparse looks glyphs up again for the new font.
    m_markupDirty = true;
}

void GUITextLabel::SetStyleColorOn(GUITextStyle& style, const Color& color)
{
    if (!style.color.NotEqual(color)) {
        return;
    }
    style.color = color;
    // Only characters of this style change colour. The bound on both sizes covers a measuring
    // copy, which has no render entries.
    for (size_t i = 0; i < m_characters.size() && i < m_render.size(); ++i) {
        if (m_characters[i].style == &style) {
            m_render[i].color = color;
        }
    }
    // A colour change needs no new layout, only a vertex rewrite at the next PrepareRender.
    m_colorDirty = true;
}

void GUITextLabel::SetStyleScaleOn(GUITextStyle& style, f32 scale)
{
    if (!Changed(style.scale, scale)) {
        return;
    }
    InvalidateGroup();
    style.scale = scale;
    for (size_t i = 0; i < m_characters.size() && i < m_render.size(); ++i) {
        if (m_characters[i].style == &style) {
            m_render[i].scale = scale;
        }
    }
    // Scale changes glyph sizes, so both the group and the layout are redone.
    m_layoutDirty = true;
}

void GUITextLabel::SetStyleShiftRatioOn(GUITextStyle& style, f32 ratio)
{
    if (!Changed(style.shiftRatio, ratio)) {
        return;
    }
    InvalidateGroup();
    style.shiftRatio = ratio;
    m_layoutDirty = true;
}

void GUITextLabel::SetFont(const std::string& name)
{
    InvalidateGroup();
    SetStyleFontOn(*m_defaultStyle, name);
}

void GUITextLabel::SetColor(const Color& color) { SetStyleColorOn(*m_defaultStyle, color); }

void GUITextLabel::SetScale(f32 scale)
{
    // Pending markup is parsed first, so the render entries being updated are those of the current
    // text.
    ParseIfMarked();
    SetStyleScaleOn(*m_defaultStyle, scale);
}

void GUITextLabel::SetShiftRatio(f32 ratio) { SetStyleShiftRatioOn(*m_defaultStyle, ratio); }

GUITextStyle* GUITextLabel::FindStyle(const std::string& id)
{
    ParseIfMarked();
    // The default style is not in this list, and with duplicate ids the first run wins.
    for (const auto& style : m_styles) {
        if (style->id == id) {
            return style.get();
        }
    }
    return nullptr;
}

void GUITextLabel::SetStyleFont(const std::string& id, const std::string& name)
{
    if (GUITextStyle* style = FindStyle(id)) {
        SetStyleFontOn(*style, name);
    }
}

void GUITextLabel::SetStyleColor(const std::string& id, const Color& color)
{
    if (GUITextStyle* style = FindStyle(id)) {
        SetStyleColorOn(*style, color);
    }
}

void GUITextLabel::SetStyleScale(const std::string& id, f32 scale)
{
    if (GUITextStyle* style = FindStyle(id)) {
        SetStyleScaleOn(*style, scale);
    }
}

void GUITextLabel::SetStyleShiftRatio(const std::string& id, f32 ratio)
{
    if (GUITextStyle* style = FindStyle(id)) {
        SetStyleShiftRatioOn(*style, ratio);
    }
}

Color GUITextLabel::GetStyleColor(const std::string& id)
{
    const GUITextStyle* style = FindStyle(id);
    // An unknown id gives white here, and scale 1 and shift ratio 1 from the getters below.
    return style != nullptr ? style->color : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

f32 GUITextLabel::GetStyleScale(const std::string& id)
{
    const GUITextStyle* style = FindStyle(id);
    return style != nullptr ? style->scale : 1.0f;
}

f32 GUITextLabel::GetStyleShiftRatio(const std::string& id)
{
    const GUITextStyle* style = FindStyle(id);
    return style != nullptr ? style->shiftRatio : 1.0f;
}

void GUITextLabel::SetCharacterStyleColor(u32 index, const Color& color)
{
    ParseIfMarked();
    // Changes the whole style the character belongs to, so every character of the same run changes
    // with it, or all unmarked text when it is the default style.
    if (index < m_characters.size() && m_characters[index].style != nullptr) {
        SetStyleColorOn(*m_characters[index].style, color);
    }
}

void GUITextLabel::SetCharacterAlpha(u32 index, f32 alpha)
{
    ParseIfMarked();
    if (index >= m_render.size()) {
        return;
    }
    // Changes only this character's alpha. The next parse rebuilds the render entries from the
    // styles and drops this change.
    if (Changed(m_render[index].color.a, alpha)) {
        m_render[index].color.a = alpha;
        m_colorDirty = true;
    }
}

} // namespace LumoraEngine

// Text label layout: lines, kerning, word wrap, alignment, auto-fit, measuring and label groups.

#include <algorithm>
#include <cmath>

#include "engine/gui/GUIFont.h"
#include "engine/gui/GUITextLabel.h"
#include "engine/gui/GUITextLabelGroupManager.h"

namespace LumoraEngine {

namespace {

constexpr f32 kFar = 100000.0f;
constexpr size_t kNone = static_cast<size_t>(-1);

// Setters compare floats with this, so a change within kEpsilon causes no new layout.
bool Changed(f32 a, f32 b) { return std::fabs(a - b) > kEpsilon; }

} // namespace

void GUITextLabel::SetAlignment(u32 flags)
{
    if (flags == m_alignment) {
        return;
    }
    // Unlike the other setters, alignment lays out at once; group members are marked before the
    // change.
    InvalidateGroup();
    m_alignment = flags;
    Layout();
}

void GUITextLabel::SetWordWrap(bool on)
{
    if (on == m_wordWrap) {
        return;
    }
    InvalidateGroup();
    m_wordWrap = on;
    m_layoutDirty = true;
}

void GUITextLabel::SetAutoFit(bool on)
{
    if (on == m_autoFit) {
        return;
    }
    // Resetting the fitted scale keeps a scale from an earlier fit or group from carrying over.
    m_autoFit = on;
    m_fittedScale = 1.0f;
    m_layoutDirty = true;
}

void GUITextLabel::SetLineSpacing(f32 spacing)
{
    if (!Changed(spacing, m_lineSpacing)) {
        return;
    }
    InvalidateGroup();
    m_lineSpacing = spacing;
    m_layoutDirty = true;
}

void GUITextLabel::SetFittedScale(f32 scale)
{
    if (!Changed(scale, m_fittedScale)) {
        return;
    }
    m_fittedScale = scale;
    m_layoutDirty = true;
}

void GUITextLabel::Layout()
{
    // Steps run in order: markup, the fitted or plain line layout, the vertical shift, the copy
    // into the render records, the bounds, and a colour mark for the next render.
    ParseIfMarked();
    m_textBounds = BoundingBox();
    Vector2 min(kFar, kFar);
    Vector2 max(-kFar, -kFar);
    if (m_autoFit) {
        LayoutFitted(min, max);
    } else {
        LayoutLines(min, max);
    }
    const bool placed = max.x >= min.x;
    if (placed) {
        // Vertical alignment; by default the text's lowest point sits on the bottom of the box.
        const Vector2 extent(max.x - min.x, max.y - min.y);
        // Example: box height 100, text from y -30 to 10. The default dy of 30 puts it on 0..40;
        // top alignment gives dy 90 (60..100); vertical centre gives (100-40)/2+30 = 60 (30..70).
        f32 dy = -min.y;
        if ((m_alignment & AlignTop) != 0) {
            dy = GetSize().y - max.y;
        } else if ((m_alignment & AlignVCenter) != 0) {
            dy = (GetSize().y - extent.y) * 0.5f - min.y;
        }
        if (std::fabs(dy) > kEpsilon) {
            for (GUITextCharacter& character : m_characters) {
                character.y += dy;
            }
            min.y += dy;
            max.y += dy;
        }
    }
    if (m_render.size() == m_characters.size()) {
        for (size_t i = 0; i < m_characters.size(); ++i) {
            m_render[i].x = m_characters[i].x;
            m_render[i].y = m_characters[i].y;
        }
    }
    if (!m_characters.empty() && placed) {
        m_textBounds.Set(Vector3(min.x, min.y, 0.0f), Vector3(max.x, max.y, 0.0f));
    }
    m_colorDirty = true;
}

void GUITextLabel::LayoutLines(Vector2& min, Vector2& max)
{
    // The pen walks right along a line and moves down (negative y) after each line; each line is
    // measured, aligned by endLine, and merged into min and max.
    const size_t n = m_characters.size();
    const f32 width = GetSize().x;
    Vector2 pen(0.0f, 0.0f);
    Vector2 lineMin(kFar, kFar);
    Vector2 lineMax(-kFar, -kFar);
    size_t candidate = kNone;
    size_t blank = kNone; // the line's last blank
    size_t lineStart = 0;
    m_lineCount = 0;

    auto endLine = [&](size_t last) {
        // A line where nothing was placed has zero extent, is not shifted, and moves the pen down
        // by nothing.
        const bool placed = lineMax.x >= lineMin.x;
        const Vector2 extent = placed ? Vector2(lineMax.x - lineMin.x, lineMax.y - lineMin.y) : Vector2(0.0f, 0.0f);
        pen.x = 0.0f;
        f32 dx = 0.0f;
        if ((m_alignment & AlignRight) != 0) {
            dx = width - extent.x;
        } else if ((m_alignment & AlignCenter) != 0) {
            dx = (width - extent.x) * 0.5f;
        }
        if (placed && std::fabs(dx) > kEpsilon) {
            for (size_t k = lineStart; k <= last && k < n; ++k) {
                if (m_characters[k].style->font != nullptr && m_characters[k].code != L'\n') {
                    m_characters[k].x += dx;
                }
            }
            lineMin.x += dx;
            lineMax.x += dx;
        }
        // The next line starts one line height times the spacing lower, e.g. 20 × 1.2 = 24.
        pen.y -= extent.y * m_lineSpacing;
        min.x = std::min(min.x, lineMin.x);
        min.y = std::min(min.y, lineMin.y);
        max.x = std::max(max.x, lineMax.x);
        max.y = std::max(max.y, lineMax.y);
        lineStart = last + 1;
        candidate = kNone;
        blank = kNone;
        lineMin = Vector2(kFar, kFar);
        lineMax = Vector2(-kFar, -kFar);
        ++m_lineCount;
    };

    for (size_t j = 0; j < n; ++j) {
        GUITextCharacter& character = m_characters[j];
        const GUITextStyle& style = *character.style;
        GUIFont* font = style.font;
        // The character's scale is its render record's scale when there is one record per
        // character, else its style's, times the fitted scale; a fixed height rescales it by its
        // ratio to the font size, so 16 for a 32 font halves it.
        f32 s = (m_render.size() == n ? m_render[j].scale : style.scale) * m_fittedScale;
        if (m_fixedFontHeight > 0.0f && font != nullptr && font->GetSize() > 0.0f) {
            s *= m_fixedFontHeight / font->GetSize();
        }
        if (font == nullptr) {
            continue;
        }
        if (character.code == L'\n') {
            endLine(j);
            continue;
        }
        const GUIFontGlyph* glyph = character.glyph;
        f32 wf = 0.0f;
        if (glyph != nullptr) {
            wf = glyph->advanceFactor;
            // With no-break letters set, any glyph not in that list lets the line break before it.
            if (j > 0 && !m_noBreakLetters.empty() && m_noBreakLetters.find(static_cast<wchar_t>(character.code)) ==
                                                           std::wstring::npos) {
                candidate = j - 1;
            }
        } else {
            wf = font->GetSpaceWidth();
        }
        // A blank is where a line may end, whether or not the font carries a glyph for it (fonts
        // baked from outline faces do); a no-break space never is.
        if ((glyph == nullptr && character.code != 160) || character.code == 32) {
            candidate = j;
            blank = j;
        }
        // Height is font size × scale, and width is that height × the advance factor.
        const f32 h = font->GetSize() * s;
        const f32 w = h * wf;
        character.width = w;
        character.height = h;
        character.x = pen.x;
        character.y = pen.y;
        const bool extended = font->HasExtendedMetrics();
        // Extended fonts add the kerning towards the next character to the pen and shift the
        // character by its glyph offset.
        if (extended) {
            if (j + 1 < n) {
                pen.x += static_cast<f32>(font->GetKerning(character.code, m_characters[j + 1].code)) * s;
            }
            character.x += (glyph != nullptr ? glyph->xOffset : 0.0f) * s;
        }
        // The box is centred on the pen's y, spanning pen.y - h/2 to pen.y + h/2.
        character.y -= h * 0.5f;
        lineMin.x = std::min(lineMin.x, character.x);
        lineMin.y = std::min(lineMin.y, character.y);
        lineMax.y = std::max(lineMax.y, character.y + h);
        f32 e = 0.0f;
        // A space in an extended font advances by the space width, another glyph by its advance
        // units × both shift ratios, and other fonts by width × shift ratio; s is added on top, so
        // plain width 10, ratio 1 and s 1 give 11.
        if (extended && character.code == 32) {
            e = font->GetSpaceWidth() * s;
            pen.x += e;
            lineMax.x = std::max(lineMax.x, character.x + e);
        } else if (extended) {
            pen.x += static_cast<f32>(glyph != nullptr ? glyph->advanceUnits : 0) * font->GetShiftRatio() *
                     style.shiftRatio * s;
            lineMax.x = std::max(lineMax.x, character.x + w);
        } else {
            lineMax.x = std::max(lineMax.x, character.x + w);
            e = w * style.shiftRatio;
        }
        pen.x += s + e;

        // Wrapping starts once the line is wider than the box, past the second character, and not
        // on the candidate itself.
        if (m_wordWrap && lineMax.x - lineMin.x > width && j > 1 && j != candidate) {
            if (m_hardLineBreak) {
                // A hard line break ends the line right before the current character.
                candidate = j - 1;
            } else if (blank != kNone && blank >= lineStart) {
                // Words stay whole: the no-break letters' place before any glyph only serves a line
                // without a blank (text in scripts that set no blanks).
                candidate = blank;
            }
            // A candidate before the line's first character would end the same empty line again
            // and again: only one inside the line is used, otherwise the line overflows.
            if (candidate != 0 && candidate != kNone && candidate >= lineStart) {
                const GUITextCharacter& before = m_characters[candidate - 1];
                const f32 right = before.x + (extended ? w : before.width);
                lineMax.x = std::min(lineMax.x, right);
                // The candidate ends the old line; the loop resumes after it, laying the following
                // characters out again on the new line.
                j = candidate;
                endLine(j);
                continue;
            }
        }
    }
    if (n != 0) {
        endLine(n - 1);
    }
}

bool GUITextLabel::Overflows(const Vector2& min, const Vector2& max) const
{
    const f32 width = max.x - min.x;
    const f32 height = max.y - min.y;
    // With wrapping, width is handled by breaking lines, so only height counts.
    if (m_wordWrap) {
        return height > GetSize().y;
    }
    return width > GetSize().x || height > GetSize().y;
}

void GUITextLabel::LayoutFitted(Vector2& min, Vector2& max)
{
    ParseIfMarked();
    // Scale 1 is tried first; only an overflow starts the search over percent scales from lo to
    // 99.
    m_fittedScale = 1.0f;
    min = Vector2(kFar, kFar);
    max = Vector2(-kFar, -kFar);
    LayoutLines(min, max);
    if (!Overflows(min, max)) {
        return;
    }
    f32 smallest = kFar;
    if (m_defaultStyle->font != nullptr) {
        smallest = std::min(smallest, m_defaultStyle->font->GetSize() * m_defaultStyle->scale);
    }
    for (const auto& style : m_styles) {
        if (style->font != nullptr) {
            smallest = std::min(smallest, style->font->GetSize() * style->scale);
        }
    }
    // A character should stay at least 8 units high; a size or scale of 0 or below has no such
    // bound and starts from 1%.
    i32 lo = smallest > 0.0f ? static_cast<i32>(std::min(98.0f, 800.0f / smallest)) : 1;
    // lo comes from the smallest style height: 40 gives 800/40 = 20 (0.20 × 40 = 8 units), while 4
    // gives 200, capped at 98.
    i32 hi = 99;
    // best starts at lo, so lo is the result even when it still overflows.
    i32 best = lo;
    i32 mid = 0;
    do {
        mid = (lo + hi) / 2;
        // Binary search: a fitting mid raises lo and best, an overflowing one lowers hi.
        m_fittedScale = static_cast<f32>(mid) / 100.0f;
        min = Vector2(kFar, kFar);
        max = Vector2(-kFar, -kFar);
        LayoutLines(min, max);
        if (Overflows(min, max)) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
            best = std::max(best, mid);
        }
    } while (hi >= lo);
    // The characters hold the last tried scale, so they are laid out again when that was not the
    // best.
    if (mid != best) {
        m_fittedScale = static_cast<f32>(best) / 100.0f;
        min = Vector2(kFar, kFar);
        max = Vector2(-kFar, -kFar);
        LayoutLines(min, max);
    }
}

BoundingBox GUITextLabel::MeasureText(const std::wstring& text) const
{
    // The work is done in a measuring copy, so this label's characters, records and models stay as
    // they are.
    GUITextLabel copy(*this, MeasuringTag{});
    copy.SetText(text);
    return copy.PrepareText();
}

u32 GUITextLabel::GetLineCount()
{
    if (m_markupDirty || m_charactersDirty || m_groupDirty || m_layoutDirty) {
        PrepareText();
    }
    return m_characters.empty() ? 0 : m_lineCount;
}

// ---- Label groups ----------------------------------------------------------------------------------

void GUITextLabel::SetGroup(const std::string& name)
{
    if (m_groups == nullptr) {
        return;
    }
    if (name.empty()) {
        if (!m_group.empty()) {
            m_groups->RemoveLabel(this);
            m_group.clear();
        }
    } else {
        if (!m_group.empty()) {
            m_groups->RemoveLabel(this);
        }
        m_group = name;
        m_groups->AddLabel(this, name);
        // Marks every member, this label too, for a new group fit.
        InvalidateGroup();
    }
    if (!m_text.empty()) {
        m_markupDirty = true;
    }
}

void GUITextLabel::InvalidateGroup()
{
    if (m_group.empty() || m_groups == nullptr) {
        return;
    }
    for (GUITextLabel* member : m_groups->GetGroup(m_group)) {
        member->m_groupDirty = true;
    }
}

void GUITextLabel::LayoutGroup()
{
    if (m_group.empty() || m_groups == nullptr) {
        return;
    }
    // Each member is fitted alone, then all take the smallest fitted scale with auto-fit off: fits
    // of 0.8, 0.6 and 0.9 give each label 0.6.
    const std::vector<GUITextLabel*> members = m_groups->GetGroup(m_group);
    f32 smallest = kFar;
    for (GUITextLabel* member : members) {
        member->SetAutoFit(true);
        Vector2 min;
        Vector2 max;
        member->LayoutFitted(min, max);
        smallest = std::min(smallest, member->m_fittedScale);
    }
    for (GUITextLabel* member : members) {
        // SetAutoFit(false) resets the fitted scale to 1, so the shared scale must be set after
        // it.
        member->SetAutoFit(false);
        member->SetFittedScale(smallest);
    }
}

} // namespace LumoraEngine

/*
 * A one-line text entry built on GUITextLabel. It keeps the edit text, the caret index and the
 * view start (the first shown character). Each update reads at most one typed key and character
 * from Controls and edits the text or moves the caret. Once an edit marks the display outdated, it
 * rebuilds the label from the visible slice with the caret inserted through markup. The view start
 * is kept so that the text from it to the caret, plus the caret glyph, fits m_maxVisibleWidth,
 * while MaxCount and m_maxTextWidth limit insertion. The caret blinks by recolouring its
 * character.
 */
#include "engine/gui/GUIEditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TimerManager.h"
#include "engine/gui/GUIFont.h"
#include "engine/gui/GUISoundManager.h"
#include "engine/platform/Controls.h"

namespace LumoraEngine {

namespace {

// Refused in restricted boxes (the exclamation mark stands twice in the list it comes from).
constexpr wchar_t kRestricted[] = L"~!@#$%^&*()[]{};:-=+_|\\/><.,`\u2116?!";

// Backspace, tab, carriage return and escape codes.
bool IsControlCharacter(u16 c) { return c == 8 || c == 9 || c == 13 || c == 27; }

} // namespace

GUIEditBox::GUIEditBox(GUISoundManager* sounds, GUIFontManager* fonts, Camera* camera, const Vector2& position,
                       const Vector2& size, const Model* model, const ShaderDescriptor* material, GUIWindow* parent)
    : GUITextLabel(fonts, nullptr, camera, position, size, model, material, parent), m_sounds(sounds)
{
}

f32 GUIEditBox::Width(const std::wstring& text) const
{
    const BoundingBox bounds = MeasureText(text);
    return bounds.GetMax().x - bounds.GetMin().x;
}

// ---- settings --------------------------------------------------------------------------------------

void GUIEditBox::SetText(const std::wstring& text)
{
    m_editText = text;
    // The caret stays below MaxCount: with MaxCount 10 and a 12-character text it lands on 9.
    m_caret = std::min(Length(), MaxCount() - 1);
    m_viewStart = 0;
    UpdateView();
    m_displayOutdated = true;
}

void GUIEditBox::SetMaxVisibleTextLength(f32 width)
{
    m_maxVisibleWidth = width;
    // Reapplies the text so the view is recomputed for the new width.
    SetText(m_editText);
}

void GUIEditBox::SetCaretCharacter(u16 character)
{
    m_caretCharacter = character;
    m_caretText = std::wstring(1, static_cast<wchar_t>(character));
    m_displayOutdated = true;
}

// ---- per frame -------------------------------------------------------------------------------------

bool GUIEditBox::Update(const Vector2& cursor, bool mouseDown, bool mousePressed)
{
    m_refused = false;
    if (!GUITextLabel::Update(cursor, mouseDown, mousePressed)) {
        return false;
    }
    bool changed = false;
    if (Controls* controls = Controls::Instance()) {
        u16 character = 0;
        // Without a character, 0 is passed on, and Insert refuses it through IsTyped.
        if (!controls->GetTypedChar(character)) {
            character = 0;
        }
        u16 key = 0;
        if (controls->GetTypedKey(key)) {
            changed = HandleKey(key, character);
        }
    }
    if (m_displayOutdated) {
        RebuildDisplay();
    }
    UpdateCaretColor();
    // The sound follows text changes only (delete, backspace, insert), not caret moves.
    if (changed && m_sounds != nullptr) {
        m_sounds->Play(m_printSound);
    }
    return true;
}

bool GUIEditBox::HandleKey(u16 key, u16 character)
{
    switch (key) {
    case KeyInsert:
        m_overwrite = !m_overwrite;
        return false;
    case KeyDelete:
        if (m_caret >= Length()) {
            return false;
        }
        m_editText.erase(static_cast<size_t>(m_caret), 1);
        m_displayOutdated = true;
        return true;
    case KeyBackspace:
        if (m_caret <= 0) {
            return false;
        }
        m_editText.erase(static_cast<size_t>(m_caret - 1), 1);
        --m_caret;
        if (m_caret == m_viewStart) {
            // Scrolls back up to five characters (view 12 becomes 7, view 3 becomes 0), then
            // UpdateView narrows it so the caret still fits.
            m_viewStart -= std::min(5, m_viewStart);
            UpdateView();
        }
        m_displayOutdated = true;
        return true;
    case KeyLeft:
        if (m_caret > 0) {
            --m_caret;
            if (m_caret == m_viewStart) {
                m_viewStart -= std::min(5, m_viewStart);
                UpdateView();
            }
            m_displayOutdated = true;
        }
        return false;
    case KeyRight:
        if (m_caret < Length()) {
            AdvanceCaret();
            m_displayOutdated = true;
        }
        return false;
    case KeyHome:
        m_caret = 0;
        m_viewStart = 0;
        m_displayOutdated = true;
        return false;
    case KeyEnd:
        m_caret = std::min(Length(), MaxCount() - 1);
        UpdateView();
        m_displayOutdated = true;
        return false;
    default:
        return Insert(character);
    }
}

bool GUIEditBox::IsTyped(u16 c)
{
    if (c == 0 || IsControlCharacter(c)) {
        return false;
    }
    const Controls* controls = Controls::Instance();
    // Characters typed with either Alt held are ignored; without Controls every one passes.
    return controls == nullptr || (!controls->IsKeyDown("LALT") && !controls->IsKeyDown("RALT"));
}

bool GUIEditBox::TakesCharacter(u16 c) const
{
    const GUIFont* font = GetDefaultStyle().font;
    const GUIFontGlyph* glyph = font != nullptr ? font->FindGlyph(c) : nullptr;
    if (glyph == nullptr || glyph->drawable == 0) {
        // A glyph-less or non-drawable character passes only if it is a plain space in an
        // unrestricted box.
        if (c != ' ' || m_restricted) {
            return false;
        }
    }
    return !m_restricted || std::wstring_view(kRestricted).find(static_cast<wchar_t>(c)) == std::wstring_view::npos;
}

bool GUIEditBox::IsInputLetter(u16 c) const
{
    // An empty letter list or m_acceptAny lets every character through.
    return m_acceptAny || m_inputLetters.empty() || m_inputLetters.find(static_cast<wchar_t>(c)) != std::wstring::npos;
}

bool GUIEditBox::CanInsert(u16 c) const
{
    if (!IsInputLetter(c)) {
        return false;
    }
    // At most MaxCount - 1 characters are kept.
    if (Length() >= MaxCount() - 1) {
        return false;
    }
    // Measured as if appended, so the whole text's width must fit wherever the caret is.
    return Width(m_editText + static_cast<wchar_t>(c)) <= m_maxTextWidth;
}

bool GUIEditBox::Insert(u16 c)
{
    if (!IsTyped(c)) {
        return false;
    }
    // A character of the wrong kind is reported; one that finds the box full is not.
    if (!TakesCharacter(c)) {
        m_refused = true;
        return false;
    }
    const wchar_t w = static_cast<wchar_t>(c);
    m_caret = std::clamp(m_caret, 0, Length());
    // Overwriting replaces the character under the caret without the length or width checks; at
    // the text's end it falls through to insertion.
    if (m_overwrite && m_caret < Length()) {
        m_editText[static_cast<size_t>(m_caret)] = w;
    } else if (CanInsert(c)) {
        m_editText.insert(static_cast<size_t>(m_caret), 1, w);
    } else {
        m_refused = !IsInputLetter(c);
        return false;
    }
    m_displayOutdated = true;
    AdvanceCaret();
    return true;
}

// ---- caret and view --------------------------------------------------------------------------------

void GUIEditBox::AdvanceCaret()
{
    const i32 oldCaret = m_caret;
    // AdvanceCaret works out where the view would be with the caret at the end (endView), then
    // moves the caret one right. It keeps the old view when the text from there through the new
    // caret position, plus the caret glyph, fits. Otherwise it scrolls up to five characters, but
    // never past endView.
    const i32 oldView = std::clamp(m_viewStart, 0, Length());
    // The view start that shows the end of the text.
    m_caret = std::min(Length(), MaxCount() - 1);
    m_viewStart = 0;
    UpdateView();
    const i32 endView = m_viewStart;

    m_caret = std::min(oldCaret + 1, MaxCount() - 1);
    const i32 count = std::max(0, m_caret - oldView + 1);
    const std::wstring shown = m_editText.substr(static_cast<size_t>(oldView), static_cast<size_t>(count)) + m_caretText;
    m_viewStart = Width(shown) <= m_maxVisibleWidth ? oldView : std::min(endView, oldView + 5);
    // A narrow box: the view never starts past the caret.
    m_viewStart = std::clamp(m_viewStart, 0, std::max(0, m_caret));
}

void GUIEditBox::UpdateView()
{
    m_caret = std::clamp(m_caret, 0, Length());
    m_viewStart = std::clamp(m_viewStart, 0, m_caret);
    auto tail = [this](i32 start) {
        return m_editText.substr(static_cast<size_t>(start), static_cast<size_t>(m_caret - start)) + m_caretText;
    };
    // Already fits, or the caret is at the view start: nothing to scroll.
    if (m_viewStart >= m_caret || Width(tail(m_viewStart)) <= m_maxVisibleWidth) {
        return;
    }
    // The tail's width shrinks as the start grows, so a binary search finds the smallest start
    // whose tail is narrower than the limit; if none is, best stays at the caret.
    i32 lo = m_viewStart;
    i32 hi = m_caret;
    i32 best = m_caret;
    while (lo <= hi) {
        const i32 mid = lo + (hi - lo) / 2;
        if (Width(tail(mid)) >= m_maxVisibleWidth) {
            lo = mid + 1;
        } else {
            best = std::min(best, mid);
            hi = mid - 1;
        }
    }
    m_viewStart = best;
}

void GUIEditBox::RebuildDisplay()
{
    m_displayOutdated = false;
    m_viewStart = std::clamp(m_viewStart, 0, Length());
    std::wstring shown = m_editText.substr(static_cast<size_t>(m_viewStart));
    // Cut to the longest prefix that fits, found by binary search; at least one character is kept
    // even when none fits.
    if (Width(shown) > m_maxVisibleWidth) {
        i32 lo = 1;
        i32 hi = static_cast<i32>(shown.size());
        i32 best = 1;
        while (lo <= hi) {
            const i32 mid = lo + (hi - lo) / 2;
            if (Width(shown.substr(0, static_cast<size_t>(mid))) <= m_maxVisibleWidth) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        shown.resize(static_cast<size_t>(best));
    }
    const i32 at = std::clamp(m_caret - m_viewStart, 0, static_cast<i32>(shown.size()));
    // Recorded so UpdateCaretColor colours the inserted caret character.
    m_caretIndex = at;
    // The caret text is wrapped in GUIMarkup::Rule markup inside the label's text.
    shown.insert(static_cast<size_t>(at), std::wstring(GUIMarkup::Rule) + L"}{" + m_caretText + L"}");
    GUITextLabel::SetText(shown);
}

void GUIEditBox::UpdateCaretColor()
{
    TimerManager* timers = TimerManager::Instance();
    const f32 now = timers != nullptr ? timers->GetTime() : 0.0f;
    // The phase changes every 0.5 s: time 1.2 gives phase 2 (shown in the default colour), 0.7
    // gives phase 1 (fully transparent). Without a timer, the time stays 0 and the caret stays
    // shown.
    const i64 phase = static_cast<i64>(std::floor(now / 0.5f));
    const Color color = phase % 2 == 0 ? GetDefaultStyle().color : Color(0.0f, 0.0f, 0.0f, 0.0f);
    SetCharacterColor(static_cast<u32>(m_caretIndex), color);
}

} // namespace LumoraEngine

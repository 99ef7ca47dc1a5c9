/*
 * Reads label settings from scene XML elements into GUI text labels and edit boxes, and animates
 * those labels. The free helpers resolve a "text" value, insert "#name#" variables and turn
 * alignment words into flags, and ApplyTextLabelAttributes applies them to a control in one call.
 * SceneTextLabelSubAnimation uses the same helpers on each Change, which may also start a typing
 * effect. Each Update then rotates the label about its centre and reveals the typed characters by
 * frame time. SaveState and LoadState carry the typing time and progress, plus the text when the
 * layer asks for it, and SceneEditBoxSubAnimation routes that text through the edit box and adds
 * its caret and limits.
 */
#include "scene/SceneTextLabelSubAnimation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/core/TimerManager.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUITextLabel.h"
#include "gametools/Sprite2D.h"
#include "guitools/GUITextTool.h"
#include "scene/SceneAnimationState.h"
#include "scene/SceneLayer.h"
#include "scene/SceneVariableManager.h"

using namespace LumoraEngine;
using GameTools::XMLNode;

namespace SceneTools {

namespace {

// Pairs inserted into one text before the rest is left as written.
constexpr int MaxTextInsertions = 100;

// A lone apostrophe has size 1 and is not treated as quoted, so "'" stays a text id rather than
// becoming empty text; "'ab'" is quoted.
bool Quoted(const std::string& value)
{
    return value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
}

// Plain substring search, so a word such as "top_left" also matches "left".
bool Has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Font, colour, wrapping, fitting, group and font size, in the attribute order of a label element.
void ApplyFontAndColor(GUITextLabel& label, const XMLNode<char>* element, const SceneVariableManager* variables)
{
    std::string font;
    // Each setter runs only when its attribute was read, so an absent attribute leaves the label's
    // current setting alone.
    if (ReadAttributeValue(element->GetAttribute("font"), variables, font)) {
        label.SetFont(font);
    }
    Color color;
    if (ReadAttributeValue(element->GetAttribute("text_color"), variables, color)) {
        label.SetColor(color);
    }
}

void ApplyLayout(GUITextLabel& label, const XMLNode<char>* element, const SceneVariableManager* variables)
{
    bool flag = false;
    f32 number = 0.0f;
    if (ReadAttributeValue(element->GetAttribute("multilined"), variables, flag)) {
        label.SetWordWrap(flag);
    }
    if (ReadAttributeValue(element->GetAttribute("line_spacing"), variables, number)) {
        label.SetLineSpacing(number);
    }
    if (ReadAttributeValue(element->GetAttribute("inscribable_in_bounds"), variables, flag)) {
        label.SetAutoFit(flag);
    }
    if (ReadAttributeValue(element->GetAttribute("intersymbol_factor"), variables, number)) {
        label.SetShiftRatio(number);
    }
    std::string group;
    // A non-empty group turns auto-fit on even after "inscribable_in_bounds" set it false, because
    // it is applied later.
    if (ReadAttributeValue(element->GetAttribute("inscribable_in_bounds_group"), variables, group) && !group.empty()) {
        label.SetAutoFit(true);
        label.SetGroup(group);
    }
    // Font size is applied after the fitting and group settings.
    if (ReadAttributeValue(element->GetAttribute("font_size"), variables, number)) {
        label.SetFontSize(number);
    }
}

} // namespace

// Worked example: "Hello #who#!" with who = "World" finds open 6 and close 10, reads the name
// "who" and replaces the 5 characters "#who#", which gives "Hello World!".
std::wstring InsertTextVariables(const SceneVariableManager* variables, const std::wstring& text)
{
    std::wstring result = text;
    for (int inserted = 0;; ++inserted) {
        // A single '#' with no partner after it ends the loop and stays in the text.
        const size_t open = result.find(L'#');
        const size_t close = open == std::wstring::npos ? std::wstring::npos : result.find(L'#', open + 1);
        if (close == std::wstring::npos) {
            break;
        }
        // The limit is checked before a replacement, so exactly 100 pairs are replaced before the
        // loop stops.
        if (inserted == MaxTextInsertions) {
            LogWarningText(L"InsertTextVariables: too many variable insertions in '" + text +
                           L"'; the rest is left as written");
            break;
        }
        const std::string name = WideToString(result.substr(open + 1, close - open - 1));
        std::wstring value;
        if (!name.empty() && variables != nullptr) {
            value = StringToWide(variables->GetVariable(name));
        }
        result.replace(open, close - open + 1, value);
    }
    return result;
}

// For example, "'Hi'" gives Hi, while "menu_title" gives the text tool's entry when a text tool is
// passed.
std::wstring ResolveLabelText(const std::string& value, const GUITools::GUITextTool* textTool,
                              const SceneVariableManager* variables)
{
    std::wstring text;
    if (Quoted(value)) {
        text = StringToWide(value.substr(1, value.size() - 2));
    } else if (textTool != nullptr) {
        text = textTool->GetText(value);
    } else {
        text = StringToWide(value);
    }
    // Variables are inserted into all three forms, quoted literals included.
    return InsertTextVariables(variables, text);
}

// The horizontal flag is assigned and the vertical flag is added, so "left" with "bottom" gives 4
// + 0x20 = 0x24; empty or unknown words give 0.
u32 TextAlignmentFlags(const std::string& horizontal, const std::string& vertical)
{
    u32 flags = 0;
    if (Has(horizontal, "left")) {
        flags = 4;
    } else if (Has(horizontal, "right")) {
        flags = 8;
    } else if (Has(horizontal, "center")) {
        flags = 1;
    }
    if (Has(vertical, "top")) {
        flags += 0x10;
    } else if (Has(vertical, "bottom")) {
        flags += 0x20;
    } else if (Has(vertical, "center")) {
        flags += 2;
    }
    return flags;
}

void ApplyTextLabelAttributes(const GUITools::GUITextTool* textTool, const SceneVariableManager* variables,
                              GUIWindow* control, const XMLNode<char>* element)
{
    // The dynamic_cast lets any window be passed; controls that are not text labels are ignored.
    auto* label = dynamic_cast<GUITextLabel*>(control);
    if (label == nullptr || element == nullptr) {
        return;
    }
    std::string horizontal;
    std::string vertical;
    // The results are not checked, so the alignment is set on every call, even when neither
    // attribute is present.
    ReadAttributeValue(element->GetAttribute("alignment_h"), variables, horizontal);
    ReadAttributeValue(element->GetAttribute("alignment_v"), variables, vertical);
    label->SetAlignment(TextAlignmentFlags(horizontal, vertical));
    ApplyFontAndColor(*label, element, variables);
    ApplyLayout(*label, element, variables);
    std::string value;
    if (ReadAttributeValue(element->GetAttribute("text"), variables, value)) {
        const std::wstring text = ResolveLabelText(value, textTool, variables);
        // An edit box is also a GUITextLabel, so the cast is tried first to give it its text
        // through GUIEditBox::SetText.
        if (auto* edit = dynamic_cast<GUIEditBox*>(label)) {
            edit->SetText(text);
        } else {
            label->SetText(text);
        }
    }
}

// A null sprite does nothing; otherwise the sprite's window goes through the control overload.
void ApplyTextLabelAttributes(const GUITools::GUITextTool* textTool, const SceneVariableManager* variables,
                              GameTools::Sprite2D* sprite, const XMLNode<char>* element)
{
    if (sprite != nullptr) {
        ApplyTextLabelAttributes(textTool, variables, sprite->GetWindow(), element);
    }
}

// ---------------------------------------------------------------------------------------------

SceneTextLabelSubAnimation::SceneTextLabelSubAnimation(const SceneAnimationContext& context)
    : SceneSubAnimation(context), m_textTool(static_cast<const GUITools::GUITextTool*>(context.layerContext))
{
    // The layer element decides once, at construction, whether SaveState keeps the label text.
    if (m_layer != nullptr && m_layer->GetElement() != nullptr) {
        m_layer->GetElement()->GetAttribute("store_text_in_state", m_storeText);
    }
}

SceneTextLabelSubAnimation::~SceneTextLabelSubAnimation() = default;

// Returns null when there is no layer or its window is not a text label, so each caller checks the
// result.
GUITextLabel* SceneTextLabelSubAnimation::Label() const
{
    return m_layer != nullptr ? dynamic_cast<GUITextLabel*>(m_layer->GetWindow()) : nullptr;
}

std::wstring SceneTextLabelSubAnimation::GetLabelText() const
{
    const GUITextLabel* label = Label();
    return label != nullptr ? label->GetText() : std::wstring();
}

void SceneTextLabelSubAnimation::SetLabelText(const std::wstring& text)
{
    if (GUITextLabel* label = Label()) {
        label->SetText(text);
    }
}

// Start() runs before anything else, even when no label can be found.
void SceneTextLabelSubAnimation::Change(XMLNode<char>* element, f32, f32, f32, bool instant)
{
    Start();
    GUITextLabel* label = Label();
    if (label == nullptr) {
        // A missing label marks the animation so that SaveState and LoadState skip their text
        // fields.
        m_neverStarted = true;
        return;
    }
    // Alignment is kept in members rather than locals, unlike ApplyTextLabelAttributes.
    ReadAttribute(element, "alignment_h", m_alignmentH);
    ReadAttribute(element, "alignment_v", m_alignmentV);
    label->SetAlignment(TextAlignmentFlags(m_alignmentH, m_alignmentV));
    ReadAttribute(element, "angle", m_angle);
    // A null element still had its alignment and angle read above; it then only completes the
    // change at once.
    if (element == nullptr) {
        CompleteAtOnce();
        return;
    }
    ApplyFontAndColor(*label, element, m_variableManager);
    // Progress is reset on each change, so typing starts again from no visible characters.
    m_typingProgress = 0.0f;
    // Typing runs only when "typing_time" is present and the change is not instant.
    if (!ReadAttribute(element, "typing_time", m_typingTime) || instant) {
        CompleteAtOnce();
    }
    ApplyLayout(*label, element, m_variableManager);
    std::string value;
    // The text is set last; typing counts the characters on the next Update, so it uses this new
    // text.
    if (ReadAttribute(element, "text", value)) {
        SetLabelText(ResolveLabelText(value, m_textTool, m_variableManager));
    }
}

void SceneTextLabelSubAnimation::CompleteAtOnce()
{
    // Without typing, or typed at once, the change completes in the next update: seen as playing,
    // so the base step reports it just finished.
    m_typingTime = 0.0f;
    m_playing = false;
    m_wasPlaying = true;
}

// The base update runs first; rotation is applied every frame, and typing only while a typing time
// is set.
void SceneTextLabelSubAnimation::Update(f32 layerTime)
{
    SceneSubAnimation::Update(layerTime);
    GUITextLabel* label = Label();
    if (label == nullptr) {
        return;
    }
    UpdateRotation(*label);
    if (m_typingTime > 0.0f) {
        UpdateTyping(*label);
    }
}

void SceneTextLabelSubAnimation::UpdateRotation(GUITextLabel& label) const
{
    // Angles within 0.0001 of zero switch the transform off instead of building a near-identity
    // matrix.
    if (std::fabs(m_angle) <= 0.0001f) {
        label.SetTransformEnabled(false);
        return;
    }
    // Minus half the size first, then the turn, then back and to the window's place.
    const Vector2 half = label.GetSize() / 2.0f;
    const Vector2 origin = label.GetAbsolutePosition();
    Matrix4 toCentre;
    Matrix4 turn;
    Matrix4 back;
    Matrix4 place;
    MatrixTranslation(&toCentre, Vector3(-half.x, -half.y, 0.0f));
    MatrixRotationZ(&turn, m_angle);
    MatrixTranslation(&back, Vector3(half.x, half.y, 0.0f));
    MatrixTranslation(&place, Vector3(origin.x, origin.y, 0.0f));
    label.SetTransform(place * back * turn * toCentre);
    label.SetTransformEnabled(true);
}

void SceneTextLabelSubAnimation::UpdateTyping(GUITextLabel& label)
{
    const TimerManager* timers = TimerManager::Instance();
    // With no timer manager the step is 0 and the typing stands still.
    const f32 step = timers != nullptr ? timers->GetFrameTime() : 0.0f;
    m_typingProgress = std::clamp(m_typingProgress + step, 0.0f, m_typingTime);
    // Division is defined because Update calls this only when m_typingTime > 0.
    const f32 fraction = m_typingProgress / m_typingTime;
    const size_t count = label.GetText().size();
    // Truncated: with a typing time of 2, progress 0.5 and 10 characters, the fraction is 0.25 and
    // shown is 2 (2.5 truncated).
    const size_t shown = static_cast<size_t>(static_cast<f32>(count) * fraction);
    // The UINT32_MAX bound keeps each index inside the u32 that SetCharacterAlpha takes.
    for (size_t i = 0; i < count && i <= UINT32_MAX; ++i) {
        label.SetCharacterAlpha(static_cast<u32>(i), i < shown ? 1.0f : 0.0f);
    }
    // Playing stops once every character is shown; empty text gives 0 == 0 and stops at once.
    m_playing = shown != count;
}

std::unique_ptr<SceneSubAnimationState> SceneTextLabelSubAnimation::CreateState(i32 typeId) const
{
    // Only the base part is filled here; the text fields are written by SaveState.
    auto state = std::make_unique<SceneTextLabelSubAnimationState>(typeId);
    SceneSubAnimation::SaveState(*state);
    return state;
}

void SceneTextLabelSubAnimation::SaveState(SceneSubAnimationState& state) const
{
    SceneSubAnimation::SaveState(state);
    auto* record = dynamic_cast<SceneTextLabelSubAnimationState*>(&state);
    // A record of another type, or an animation that never found its label, gets only the base
    // part.
    if (m_neverStarted || record == nullptr) {
        return;
    }
    record->storeText = m_storeText;
    // The virtual getter is used, so an edit box saves its edit text.
    record->text = m_storeText ? GetLabelText() : std::wstring();
    record->typingTime = m_typingTime;
    record->typingProgress = m_typingProgress;
}

void SceneTextLabelSubAnimation::LoadState(const SceneSubAnimationState& state)
{
    SceneSubAnimation::LoadState(state);
    const auto* record = dynamic_cast<const SceneTextLabelSubAnimationState*>(&state);
    if (m_neverStarted || record == nullptr) {
        return;
    }
    m_storeText = record->storeText;
    // The record's storeText replaces the member, and the text is restored only when that flag is
    // set.
    if (m_storeText) {
        SetLabelText(record->text);
    }
    m_typingTime = record->typingTime;
    m_typingProgress = record->typingProgress;
}

// ---------------------------------------------------------------------------------------------

SceneEditBoxSubAnimation::SceneEditBoxSubAnimation(const SceneAnimationContext& context)
    : SceneTextLabelSubAnimation(context)
{
}

SceneEditBoxSubAnimation::~SceneEditBoxSubAnimation() = default;

std::wstring SceneEditBoxSubAnimation::GetLabelText() const
{
    const auto* edit = dynamic_cast<const GUIEditBox*>(Label());
    return edit != nullptr ? edit->GetText() : std::wstring();
}

void SceneEditBoxSubAnimation::SetLabelText(const std::wstring& text)
{
    if (auto* edit = dynamic_cast<GUIEditBox*>(Label())) {
        edit->SetText(text);
    }
}

void SceneEditBoxSubAnimation::Change(XMLNode<char>* element, f32 layerTime, f32 timeValue, f32 startDelay,
                                      bool instant)
{
    // The base Change already sets the text through the virtual SetLabelText, so an edit box gets
    // it as its edit text.
    SceneTextLabelSubAnimation::Change(element, layerTime, timeValue, startDelay, instant);
    auto* edit = dynamic_cast<GUIEditBox*>(Label());
    if (edit == nullptr) {
        m_neverStarted = true;
        return;
    }
    std::string text;
    if (ReadAttribute(element, "cursor", text) && !text.empty()) {
        const std::wstring wide = StringToWide(text);
        // Only the first character is used, and only when it fits in 16 bits; larger code points
        // are ignored.
        if (!wide.empty() && static_cast<u32>(wide[0]) <= 0xFFFF) {
            edit->SetCaretCharacter(static_cast<u16>(wide[0]));
        }
    }
    u32 count = 0;
    if (ReadAttribute(element, "max_text_character_count", count)) {
        // One more than the read count is stored, so 10 becomes 11; counts of INT32_MAX or more
        // are clamped so the +1 cannot overflow.
        edit->SetMaxTextCharacterCount(count >= INT32_MAX ? INT32_MAX : static_cast<i32>(count + 1));
    }
    f32 length = 0.0f;
    if (ReadAttribute(element, "max_text_length", length)) {
        edit->SetMaxTextLength(length);
    }
    if (ReadAttribute(element, "max_visible_text_length", length)) {
        edit->SetMaxVisibleTextLength(length);
    }
    // The edit text is read as written, without variable references.
    if (const char* value = element != nullptr ? element->GetAttribute("text") : nullptr) {
        edit->SetText(ResolveLabelText(value, m_textTool, m_variableManager));
    }
}

} // namespace SceneTools

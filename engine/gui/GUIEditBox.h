#pragma once

#include <string>

#include "engine/gui/GUITextLabel.h"

namespace LumoraEngine {

class GUISoundManager;

// A one-line text entry on a text label. It keeps its own edit text and caret, takes the frame's
// editing key and typed character from the input service, shows the part of the text around the
// caret that fits its width with a blinking caret character (a markup run of its own), and plays its
// print sound group for every change.
class GUIEditBox : public GUITextLabel {
public:
    // Windows virtual-key codes of the editing keys.
    enum Key : u16 {
        KeyBackspace = 8,
        KeyEnd = 35,
        KeyHome = 36,
        KeyLeft = 37,
        KeyRight = 39,
        KeyInsert = 45,
        KeyDelete = 46,
    };
    static constexpr u16 kNumeroSign = 8470;

    GUIEditBox(GUISoundManager* sounds, GUIFontManager* fonts, Camera* camera, const Vector2& position,
               const Vector2& size, const Model* model, const ShaderDescriptor* material, GUIWindow* parent);

    bool Update(const Vector2& cursor, bool mouseDown, bool mousePressed) override;

    // The edit text; the caret goes to its end (at most the maximum count - 1), the view to its start.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_editText; }
    // Below 1 counts as 1 (scene data's n + 1 can wrap).
    void SetMaxTextCharacterCount(i32 count) { m_maxCharacters = count; }
    i32 GetMaxTextCharacterCount() const { return m_maxCharacters; }
    void SetMaxTextLength(f32 width) { m_maxTextWidth = width; }
    // Then the text is set again.
    void SetMaxVisibleTextLength(f32 width);
    void SetCaretCharacter(u16 character);
    u16 GetCaretCharacter() const { return m_caretCharacter; }
    void SetInputLetters(const std::wstring& letters) { m_inputLetters = letters; }
    const std::wstring& GetInputLetters() const { return m_inputLetters; }
    // With it on, the input letters are not asked (the console's command line); the control, ALT and
    // glyph filters stay.
    void SetAcceptAnyCharacter(bool on) { m_acceptAny = on; }
    bool GetAcceptAnyCharacter() const { return m_acceptAny; }
    void SetPrintSound(const std::string& group) { m_printSound = group; }
    bool IsRestricted() const { return m_restricted; }
    void SetRestricted(bool restricted) { m_restricted = restricted; }
    bool IsOverwrite() const { return m_overwrite; }

    // The input-letters, count and width limits for appending the character.
    bool CanInsert(u16 character) const;
    // True for the update in which a typed character was not taken for what it is (no glyph, a
    // symbol of a restricted box, not among the input letters); a full box refuses silently.
    bool WasCharacterRefused() const { return m_refused; }

    i32 GetCaret() const { return m_caret; }
    i32 GetViewStart() const { return m_viewStart; }
    // The label text last built for display (the shown part with the caret run).
    const std::wstring& GetDisplayedText() const { return GUITextLabel::GetText(); }

private:
    // Acts on a key of this frame; true when the edit text changed.
    bool HandleKey(u16 key, u16 character);
    bool Insert(u16 character);
    // A character a player typed: not a control character, not with an ALT key held.
    static bool IsTyped(u16 character);
    // The glyph rule and a restricted box's symbols.
    bool TakesCharacter(u16 character) const;
    bool IsInputLetter(u16 character) const;
    void AdvanceCaret();
    void UpdateView();
    void RebuildDisplay();
    void UpdateCaretColor();
    void SetCharacterColor(u32 index, const Color& color) { SetCharacterStyleColor(index, color); }
    // Width of a text as the label would lay it out (right minus left of its bounds).
    f32 Width(const std::wstring& text) const;
    // The maximum character count, at least 1.
    i32 MaxCount() const { return m_maxCharacters < 1 ? 1 : m_maxCharacters; }
    i32 Length() const { return static_cast<i32>(m_editText.size()); }

    GUISoundManager* m_sounds = nullptr;
    u16 m_caretCharacter = '|';
    std::wstring m_caretText = L"|";
    i32 m_maxCharacters = 1024;
    f32 m_maxTextWidth = 1024.0f;
    f32 m_maxVisibleWidth = 1024.0f;
    bool m_overwrite = false;
    std::wstring m_inputLetters;
    i32 m_caret = 0;
    i32 m_viewStart = 0;
    i32 m_caretIndex = 0; // the caret run's index among the displayed characters
    std::wstring m_editText;
    bool m_displayOutdated = true;
    std::string m_printSound = "gui_default_edit_box_print";
    bool m_restricted = false;
    bool m_acceptAny = false;
    bool m_refused = false;
};

} // namespace LumoraEngine

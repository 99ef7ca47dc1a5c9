#pragma once

#include <string>

#include "scene/SceneSubAnimation.h"

namespace LumoraEngine {
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine

namespace GameTools {
class Sprite2D;
} // namespace GameTools

namespace GUITools {
class GUITextTool;
} // namespace GUITools

namespace SceneTools {

// Inserts scene variables into a text: every "#name#" pair becomes the variable's value (empty
// when the variable or the manager is missing); "##" is removed. The search starts again from the
// beginning after each pair, so a value may hold further pairs; after 100 pairs the rest of the
// text is left as written (one warning), so values that name themselves end.
std::wstring InsertTextVariables(const SceneVariableManager* variables, const std::wstring& text);

// The displayed text of a "text" value: a value of two or more characters between apostrophes is
// the text itself; otherwise a text id looked up in the text tool ("***" when it holds none), or the
// value itself without a text tool. Variables are inserted afterwards.
std::wstring ResolveLabelText(const std::string& value, const GUITools::GUITextTool* textTool,
                              const SceneVariableManager* variables);

// Alignment flags from the "alignment_h" and "alignment_v" texts: left 4, else right 8, else
// center 1; top 0x10, else bottom 0x20, else center 2.
LumoraEngine::u32 TextAlignmentFlags(const std::string& horizontal, const std::string& vertical);

// The label attributes of an element (font, colour, wrapping, fitting, group, size and text;
// alignment from this element alone; no angle and no typing) applied to a control that is a text
// label; other controls are left alone.
void ApplyTextLabelAttributes(const GUITools::GUITextTool* textTool, const SceneVariableManager* variables,
                              LumoraEngine::GUIWindow* control, const GameTools::XMLNode<char>* element);
void ApplyTextLabelAttributes(const GUITools::GUITextTool* textTool, const SceneVariableManager* variables,
                              GameTools::Sprite2D* sprite, const GameTools::XMLNode<char>* element);

// The text label behind a layer: its label attributes, a rotation of the whole label about its
// centre and a typing effect that reveals the characters one after another. It plays while typing.
class SceneTextLabelSubAnimation : public SceneSubAnimation {
public:
    explicit SceneTextLabelSubAnimation(const SceneAnimationContext& context);
    ~SceneTextLabelSubAnimation() override;

    void Update(LumoraEngine::f32 layerTime) override;
    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;
    std::unique_ptr<SceneSubAnimationState> CreateState(LumoraEngine::i32 typeId) const override;
    void SaveState(SceneSubAnimationState& state) const override;
    void LoadState(const SceneSubAnimationState& state) override;

    LumoraEngine::f32 GetAngle() const { return m_angle; }
    LumoraEngine::f32 GetTypingTime() const { return m_typingTime; }
    LumoraEngine::f32 GetTypingProgress() const { return m_typingProgress; }
    bool IsStoringText() const { return m_storeText; }

protected:
    LumoraEngine::GUITextLabel* Label() const;
    // The label's text as the "text" attribute and the record set it; for an edit box, its edit text.
    virtual std::wstring GetLabelText() const;
    virtual void SetLabelText(const std::wstring& text);

    const GUITools::GUITextTool* m_textTool = nullptr;

private:
    void CompleteAtOnce();
    void UpdateRotation(LumoraEngine::GUITextLabel& label) const;
    void UpdateTyping(LumoraEngine::GUITextLabel& label);

    std::string m_alignmentH;
    std::string m_alignmentV;
    LumoraEngine::f32 m_angle = 0.0f;
    bool m_storeText = false;
    LumoraEngine::f32 m_typingTime = 0.0f;
    LumoraEngine::f32 m_typingProgress = 0.0f;
};

// The edit box behind a layer: the label attributes, then caret, limits and the edit text.
class SceneEditBoxSubAnimation : public SceneTextLabelSubAnimation {
public:
    explicit SceneEditBoxSubAnimation(const SceneAnimationContext& context);
    ~SceneEditBoxSubAnimation() override;

    void Change(GameTools::XMLNode<char>* element, LumoraEngine::f32 layerTime, LumoraEngine::f32 timeValue,
                LumoraEngine::f32 startDelay, bool instant) override;

protected:
    std::wstring GetLabelText() const override;
    void SetLabelText(const std::wstring& text) override;
};

} // namespace SceneTools

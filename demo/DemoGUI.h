#pragma once

#include <memory>

#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {
class Console;
class Engine;
class GUIButton;
class GUITextLabel;
class GUIWindow;
} // namespace LumoraEngine

namespace GUITools {
class GUIFontTool;
class GUITextTool;
}

namespace Demo {

using LumoraEngine::f32;
using LumoraEngine::Vector2;

// The demo's GUI at a virtual resolution of 320 x 240 whatever the window's size: a textured panel
// in the middle layer with a three-frame button on it (normal, hovered, pressed) whose label, centred
// on it, is set in the font "demo" (DejaVuSans, registered from "data\fonts" as the framework does)
// and taken from the text table, which is loaded first as the framework does.
// Needs a running engine over the demo data tree.
class DemoGUI {
public:
    static constexpr f32 kWidth = 320.0f;
    static constexpr f32 kHeight = 240.0f;
    // GUI space: the panel's place and size; the button's place on the panel and its size.
    static constexpr f32 kPanelX = 100.0f, kPanelY = 16.0f, kPanelW = 120.0f, kPanelH = 64.0f;
    static constexpr f32 kButtonX = 30.0f, kButtonY = 12.0f, kButtonW = 60.0f, kButtonH = 32.0f;

    // The button label's id in the text table.
    static constexpr const char* kButtonTextId = "demo/play_button";

    DemoGUI();
    // Over a running game's text table and fonts (the framework loads both): no tables of its own.
    explicit DemoGUI(const GUITools::GUITextTool& texts);
    DemoGUI(const DemoGUI&) = delete;
    DemoGUI& operator=(const DemoGUI&) = delete;
    // Gives the label, the fonts, the button, the panel and the text table back.
    ~DemoGUI();

    LumoraEngine::GUIWindow* GetPanel() const { return m_panel; }
    LumoraEngine::GUIButton* GetButton() const { return m_button; }
    LumoraEngine::GUITextLabel* GetLabel() const { return m_label; }
    const GUITools::GUITextTool* GetTexts() const { return m_textsUsed; }

private:
    void Build();

    std::unique_ptr<GUITools::GUITextTool> m_texts;
    std::unique_ptr<GUITools::GUIFontTool> m_fonts;
    const GUITools::GUITextTool* m_textsUsed = nullptr;
    LumoraEngine::GUIWindow* m_panel = nullptr;
    LumoraEngine::GUIButton* m_button = nullptr;
    LumoraEngine::GUITextLabel* m_label = nullptr;
};

// The developer console as the framework creates it: the engine's title, "data\\console\\console",
// the font "console", prompt "]", probe "^", key "~", alpha 0.95, size 308, speed 1000; enabled.
// Needs the fonts registered (a DemoGUI).
LumoraEngine::Console* CreateDemoConsole(LumoraEngine::Engine& engine);

} // namespace Demo

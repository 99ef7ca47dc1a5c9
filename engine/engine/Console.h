#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"
#include "engine/render/ShaderDescriptor.h"

namespace LumoraEngine {

class GUIEditBox;
class GUITextLabel;
class GUIWindow;

// One line of the console's output.
struct ConsoleLine {
    Color color;
    std::wstring text;
};

// The drop-down developer console: a translucent panel that slides down from the top of the GUI when
// its key is pressed, shows the log's messages in their levels' colours, and runs console-variable
// lines typed into its edit box, with a history, Tab completion, paste and scrolling back. Built from
// GUI elements that the GUI manager owns; its enabled flag is the game's cheat mode.
class Console : public GlobalPointerHolder<Console> {
public:
    enum State : i32 { StateOpening = 0, StateOpen = 1, StateClosing = 2, StateClosed = 3 };
    // The newest output lines kept; older ones are dropped.
    static constexpr size_t MaxOutputLines = 10000;
    // The marker run: between 1 and this many probe characters.
    static constexpr u32 MaxMarkerLength = 254;

    // Registers "ui_console_alpha", "ui_console_size", "ui_console_speed" and "ui_console_key" and
    // builds the panel (hidden) under the GUI manager's front layer window.
    Console(const std::wstring& title, const ShaderDescriptor& material, const std::string& fontName, wchar_t prompt,
            wchar_t probe, const std::string& keyName, f32 alpha, f32 size, f32 speed);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    // The GUI elements belong to the GUI manager: nothing of them is touched here.
    virtual ~Console();

    // Once a frame, after the GUI update and before the log's frame messages are dropped.
    void Update();
    void Open();
    void Close();
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    bool IsCheatModeOn() const { return m_enabled; }

    void AddLine(const Color& color, const std::wstring& text);
    // Enter: runs the line, echoes it and replies.
    void ExecuteLine(const std::wstring& text);
    // Tab: the completed text (listing the candidates when several match).
    std::wstring Complete(const std::wstring& text);

    i32 GetState() const { return m_state; }
    u32 GetScrollOffset() const { return m_scrollOffset; }
    const std::vector<ConsoleLine>& GetOutputLines() const { return m_lines; }
    const std::vector<std::wstring>& GetHistory() const { return m_history; }
    u32 GetHistoryIndex() const { return m_historyIndex; }
    const std::wstring& GetMarkerText() const { return m_markerText; }
    f32 GetMargin() const { return m_margin; }
    f32 GetLineHeight() const { return m_lineHeight; }
    GUIWindow* GetBackground() const { return m_background; }
    GUIEditBox* GetEditBox() const { return m_editBox; }
    GUITextLabel* GetTitleLabel() const { return m_titleLabel; }
    GUITextLabel* GetPromptLabel() const { return m_promptLabel; }
    GUITextLabel* GetMarkerLabel() const { return m_markerLabel; }
    const std::vector<GUITextLabel*>& GetOutputLabels() const { return m_outputLabels; }

private:
    void Slide(f32 width, f32 height);
    void HandleKey(u16 key);
    void RebuildOutput(f32 width);

    i32 m_state = StateClosed;
    f32* m_alpha = nullptr;
    f32* m_size = nullptr;
    f32* m_speed = nullptr;
    std::string* m_key = nullptr;
    f32 m_givenSpeed = 0.0f;
    std::wstring m_prompt;
    std::wstring m_markerText;
    std::wstring m_title;
    std::string m_fontName;
    GUIWindow* m_background = nullptr;
    GUITextLabel* m_titleLabel = nullptr;
    GUITextLabel* m_promptLabel = nullptr;
    GUIEditBox* m_editBox = nullptr;
    GUITextLabel* m_markerLabel = nullptr;
    std::vector<GUITextLabel*> m_outputLabels;
    u32 m_scrollOffset = 0;
    std::vector<ConsoleLine> m_lines;
    std::vector<std::wstring> m_history;
    u32 m_historyIndex = 0;
    f32 m_margin = 0.0f;
    f32 m_lineHeight = 0.0f;
    bool m_enabled = true;
    bool m_dirty = false;
};

} // namespace LumoraEngine

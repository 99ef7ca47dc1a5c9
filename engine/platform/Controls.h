#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/GlobalPointerHolder.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Types.h"

namespace LumoraEngine {

// Input by key name. For each name of the key-name table it keeps whether the key is down and whether
// it went down during the current frame, and answers queries by name (any case). A back end feeds the
// states once per frame in Update; EndFrame ends the frame. Also the pointer position, the system
// cursor, and the typed key and character of the frame (from the window).
class Controls : public GlobalPointerHolder<Controls> {
public:
    Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;
    virtual ~Controls();

    // Per-frame bookkeeping: swap setting, cursor, the Alt+Enter full-screen shortcut, queued click.
    virtual void Update();
    // Every pressed flag false; the window's typed key of the frame cleared.
    virtual void EndFrame();

    // Queries answer false (0) while blocked and for names not in the table.
    bool IsKeyDown(const std::string& name) const;
    bool IsKeyPressed(const std::string& name) const;
    bool IsAnyKeyDown() const;
    bool IsAnyKeyPressed() const;
    // Counted on the first call after each Update, then cached until the next Update.
    u32 CountKeysDown();

    void ClearAll();
    // Clears the key's pressed flag; its down flag stays.
    void ClearKey(const std::string& name);
    // Every query answers as if nothing were held until the next Update, which releases the devices
    // and reads nothing.
    void Block();

    bool GetTypedKey(u16& key) const;
    bool GetTypedChar(u16& character) const;

    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return m_cursorVisible; }
    // Keeps the system cursor's display counter within 0..10 while visible and -10..-1 while hidden.
    void ApplyCursorVisibility();
    // In client pixels, truncated toward zero.
    void SetCursorPosition(const Vector2& point);
    // In client pixels: x to the right, y downward. The pointer index is ignored.
    Vector2 GetCursorPosition(u32 pointer = 0) const;
    u32 GetPointerCount() const { return 1; }
    // The second Update after this marks "MOUSE1" pressed.
    void QueueClick();

protected:
    // The system's left and right buttons swapped (Controls_WinOS.cpp, with the cursor calls).
    static bool SystemSwapsButtons();
    // Down or pressed.
    bool IsHeld(const std::string& upperName) const;
    bool IsPressedFlag(const std::string& upperName) const;
    // A back end's report that the key went from up to down, in the order the keys arrived: Enter
    // going down while an Alt key is held (or an Alt key while Enter is held) is the full-screen
    // chord, even when the Alt key is let go again before the frame's bookkeeping.
    void NoteKeyWentDown(const std::string& upperName);

    bool m_swapped = false;
    bool m_cursorVisible = true;
    std::map<std::string, bool> m_down;
    std::map<std::string, bool> m_pressed;
    bool m_countDirty = true;
    u32 m_count = 0;
    std::vector<std::string> m_mouseNames;
    bool m_blocked = false;
    u32 m_clickCountdown = 0;
    bool m_fullScreenChord = false;
};

} // namespace LumoraEngine

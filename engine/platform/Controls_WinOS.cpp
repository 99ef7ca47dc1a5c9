// The system side of Controls: the cursor and the button swap, through the Win32 user interface.
#include "engine/platform/Controls.h"

#include "compat/win32/win32.h"
#include "engine/platform/Window.h"

namespace LumoraEngine {

// Non-zero when the user has swapped the primary and secondary buttons.
bool Controls::SystemSwapsButtons() { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }

// ShowCursor keeps a display counter where 0 or above means shown. Each loop drives that counter
// across zero. If the counter has drifted beyond ±10, one opposite call pulls it back a step.
void Controls::ApplyCursorVisibility()
{
    if (m_cursorVisible) {
        int counter = ShowCursor(TRUE);
        while (counter < 0) {
            counter = ShowCursor(TRUE);
        }
        if (counter > 10) {
            ShowCursor(FALSE);
        }
    } else {
        int counter = ShowCursor(FALSE);
        while (counter >= 0) {
            counter = ShowCursor(FALSE);
        }
        if (counter < -10) {
            ShowCursor(TRUE);
        }
    }
}

void Controls::SetCursorPosition(const Vector2& point)
{
    POINT p;
    p.x = static_cast<LONG>(point.x);
    p.y = static_cast<LONG>(point.y);
    Window* window = Window::Instance();
    // Converts the point from client to screen coordinates before moving the cursor.
    ClientToScreen(window != nullptr ? window->GetHandle() : nullptr, &p);
    SetCursorPos(p.x, p.y);
}

// The pointer index is ignored. The result is in client coordinates and may lie outside the
// window.
Vector2 Controls::GetCursorPosition(u32 /*pointer*/) const
{
    POINT p;
    GetCursorPos(&p);
    Window* window = Window::Instance();
    ScreenToClient(window != nullptr ? window->GetHandle() : nullptr, &p);
    return Vector2(static_cast<f32>(p.x), static_cast<f32>(p.y));
}

} // namespace LumoraEngine

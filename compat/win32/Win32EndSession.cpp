// The session's end when the display goes away (the connection's side is Win32DisplayLoss.cpp).

#include "compat/win32/Win32DisplayLoss.h"
#include "compat/win32/Win32Internal.h"

namespace win32compat::detail {

// The display went away: the windows forget their SDL windows (no video call may reach the dead
// connection again, their destruction included) and hear that the session ends, once, as on Windows
// when the user's session ends; the program then ends as on quit.
void EndSessionOnDisplayLoss()
{
    State& st = GetState();
    if (st.displayLossHandled) {
        return;
    }
    st.displayLossHandled = true;
    for (auto& [id, rec] : st.windows) {
        rec.sdl = nullptr;
    }
    for (auto& [id, rec] : st.windows) {
        if (rec.parent == nullptr) {
            Post(ToHandle(id), WM_ENDSESSION, TRUE, 0);
        }
    }
}

} // namespace win32compat::detail

using namespace win32compat::detail;

namespace win32compat {

void SimulateDisplayLoss(bool lost)
{
    SetDisplayLost(lost);
    if (!lost) {
        GetState().displayLossHandled = false;
    }
}

} // namespace win32compat

#pragma once

// The display connection under SDL's video driver. Kept apart from the stand-in's other files, whose
// Win32 names would meet the X11 headers it needs.

struct SDL_Window;

namespace win32compat::detail {

// Watches the connection that shows the window (X11): when it breaks, the loss is noted and the
// call that met it returns, instead of the Xlib default of ending the process from inside that call.
void WatchDisplay(SDL_Window* window);
// The connection broke (or a test said so): no SDL video call may be made any more, since the
// driver can wait for ever on a dead connection.
bool DisplayLost();
void SetDisplayLost(bool lost);
// Ends the process once a while has passed without its ending on its own: the way out when a wait
// inside the video driver can never end.
void ArmDisplayLossWatchdog();

} // namespace win32compat::detail

#pragma once

// The display connection under SDL's video driver. Kept apart from the stand-in's other files, whose
// Win32 names would meet the X11 headers it needs.

struct SDL_Window;

namespace win32compat::detail {

// Before SDL's video starts, or anything else opens the display (X11): loads Xlib and makes its
// handlers ours, so that a connection that breaks while SDL opens and queries the display ends the
// process with the game's line too, never with Xlib's own words. SDL's later load finds this copy.
// False when X11 would draw and its display cannot be opened (no server, or one that refuses): then
// nothing may try to open it, since Xlib writes the server's refusal on stderr at every attempt.
bool WatchConnectionFromTheStart();
// Once SDL's video is up (X11): a connection that breaks before any window exists ends the process at
// once with status 1 and a line on stderr, instead of Xlib's exit(), whose exit-time destructors would
// run on the dead connection in the middle of the start. Sets the handlers again over the one SDL's
// video put in place for protocol errors.
void WatchConnection();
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

// Makes a call into the video driver that may meet the display's loss halfway: false when the
// connection broke during it, noticed by Xlib or met by a fault of the driver on the broken
// connection (a GL library reading a reply that never came, or a request buffer Xlib gave up), and
// the call is left where it stood. The display then counts as lost and the watchdog is armed. A fault
// with the connection intact is not caught. Only for the thread that pumps the window's messages; the
// frames the call leaves that way must own nothing (the driver's are C, ours plain data).
bool CallVideoDriver(void (*call)(void* context), void* context);

} // namespace win32compat::detail

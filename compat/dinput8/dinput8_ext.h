#pragma once

// What the DirectInput stand-in offers beyond the interface: its key and button mapping, and hooks
// for tests. Events reach the devices through the Win32 stand-in's pump (win32compat::Inject*, then
// PeekMessageW), exactly as events of a real display do.

namespace dinput8compat {

// The DIK_ code of an SDL scancode (its position on a US keyboard); 0 for a key without one.
int KeyCodeFromSdl(int scancode);
// The DirectInput button index (0 left, 1 right, 2 middle, 3 and 4 the side buttons) of an SDL mouse
// button; -1 for a button the mouse format does not carry.
int ButtonFromSdl(int button);

// Test hooks.
// While set, DIPROP_BUFFERSIZE is refused (DIERR_UNSUPPORTED), as by a device without a buffer.
void SetBufferSizeFailure(bool fail);
// Every key and button up, without events (a fresh keyboard and mouse).
void ResetPhysicalState();

} // namespace dinput8compat

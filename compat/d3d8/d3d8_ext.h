#pragma once

// Calls of the software Direct3D 8 device that Direct3D 8 itself does not have. Unlike the test hooks
// (D3D8Test.h) they are part of the production stand-in and the engine may call them.

#include "compat/d3d8/d3d8.h"

// Copies the frame of the last successful Present into pixels the way Present shows it in the device
// window: scaled (nearest) to width x height when the sizes differ. Pixels are X8R8G8B8 words (bytes
// B, G, R, X in memory), rows from the top, pitch bytes apart. Works with any video driver, headless
// too. D3DERR_DEVICELOST while the device is lost or not reset; D3DERR_INVALIDCALL for a device that is
// not this stand-in's, no frame presented yet, a null buffer, a size of 0 or above 16384, or a pitch
// below 4 x width.
HRESULT D3D8Ext_CopyPresentedFrame(IDirect3DDevice8* device, UINT width, UINT height, void* pixels, UINT pitch);

// Receives the device's warnings (a drawing worker that could not be started, said once); null
// removes the hook. Called on the thread that uses the device.
using D3D8Ext_WarningHook = void (*)(const char* message);
void D3D8Ext_SetWarningHook(D3D8Ext_WarningHook hook);

#pragma once

// Hooks into the software Direct3D 8 device that a driver never offers: the capabilities and
// formats the next interface reports, scripted results of device calls (a lost device, a failing
// reset), a log of the calls made, and read-back of the back buffer and of the presented frame.
// They live in the test-support library (compat_d3d8_test), which tests and tools link and the game
// does not; it observes the device through compat/d3d8/Observer.h.

#include "compat/d3d8/Observer.h"
#include "compat/d3d8/Pacing.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace D3D8Test {

// What Direct3DCreate8 and the interfaces it makes report. Applies to interfaces created afterwards.
using Config = D3D8Soft::Config;

void SetConfig(const Config& config);
Config GetConfig();
void ResetConfig();

// Every call of the interface, device and textures, in order.
using Call = D3D8Soft::Call;

const char* CallName(Call call);

struct CallRecord {
    Call call = Call::Count;
    // Integer arguments in the order of the call (state, value, stage, ...). Textures appear as their
    // serial number (1, 2, ... in creation order; 0 for null).
    std::vector<std::uint64_t> args;
    // Float arguments: matrices (16, row by row), materials (17), lights (Type as float then the rest).
    std::vector<float> values;
    HRESULT result = D3D_OK;

    // "SetRenderState(D3DRS_ZENABLE, 1)" style text, for assertions and failure messages.
    std::string ToString() const;
};

// The log is off until enabled (a running game would grow it without end).
void EnableCallLog(bool enable);
const std::vector<CallRecord>& CallLog();
void ClearCallLog();
// The log's records of one kind, as text.
std::vector<std::string> CallLogText(Call only = Call::Count);

// Scripted results, taken one per call in order. TestCooperativeLevel and CheckDeviceFormat answer
// the scripted code as it is. Other calls: a scripted failure is returned and the call does nothing;
// a scripted success lets the call run as usual (with its own result), except that Reset and Present
// then ignore the device's loss state. Interface calls (CreateDevice, CheckDeviceFormat,
// GetDeviceCaps) and texture calls (LockRect, UnlockRect) are scripted with device == null.
void ScriptResults(IDirect3DDevice8* device, Call call, std::vector<HRESULT> results);
void ClearScripts();

// The device's own loss state (see D3D8Soft::DeviceState).
using DeviceState = D3D8Soft::DeviceState;
void SetDeviceState(IDirect3DDevice8* device, DeviceState state);
DeviceState GetDeviceState(IDirect3DDevice8* device);

// A picture read back from the device: 0xAARRGGBB words, row by row from the top; alpha is 0xFF
// (the back buffer has none).
struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(UINT x, UINT y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image ReadBackBuffer(IDirect3DDevice8* device);
// The frame of the last successful Present (empty before the first one).
Image ReadPresentedFrame(IDirect3DDevice8* device);
unsigned PresentCount(IDirect3DDevice8* device);
// Shows the last presented frame on a surface the way Present shows it in the device window (scaled
// when the sizes differ); false when there is no frame or nothing was copied.
bool ShowPresentedFrameOn(IDirect3DDevice8* device, SDL_Surface* surface);
// Depth values (0 to 65535) row by row from the top; empty without a depth buffer.
std::vector<std::uint16_t> ReadDepthBuffer(IDirect3DDevice8* device);

// Device state as last set.
DWORD GetRenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state);
DWORD GetTextureStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type);
D3DMATRIX GetTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state);
IDirect3DBaseTexture8* GetTexture(IDirect3DDevice8* device, DWORD stage); // no reference added
D3DPRESENT_PARAMETERS GetPresentParameters(IDirect3DDevice8* device);
HWND GetFocusWindow(IDirect3DDevice8* device);
DWORD GetBehaviorFlags(IDirect3DDevice8* device);
ULONG GetRefCount(IDirect3DBaseTexture8* texture);
ULONG GetRefCount(IDirect3DDevice8* device);
// Live objects, for leak checks.
unsigned LiveTextureCount();
unsigned LiveDeviceCount();

// Specialised span routines on (default) or off, to check that they match the general one.
void SetFastPaths(bool enabled);
// The fast routines' AVX2 copies (default, where available) or their SSE2 baseline.
void SetWideSpans(bool enabled);
bool WideSpansAvailable();

// Threads that draw the device's large frames from now on (the calling one included); 1 draws at once.
// What the configuration gave: Config::renderWorkers, LM_RENDER_WORKERS, or one per free core.
void SetRenderWorkers(IDirect3DDevice8* device, int workers);
int GetRenderWorkers(IDirect3DDevice8* device);
// True while the device records its frames (more than one worker), and while it splits them among
// its workers in bands (large frames).
bool RecordsFrames(IDirect3DDevice8* device);
bool DrawsInBands(IDirect3DDevice8* device);
// Rows the last presented recorded frame drew (the rest were kept from the frame before).
int RowsDrawnByLastPresent(IDirect3DDevice8* device);
// The clock the device's presentation pacing reads and sleeps on (null: the system's).
void SetPaceClock(IDirect3DDevice8* device, D3D8Soft::PaceClock* clock);

// Texture level sizes and the format.
D3DFORMAT GetTextureFormat(IDirect3DBaseTexture8* texture);
void GetLevelSize(IDirect3DBaseTexture8* texture, UINT level, UINT* width, UINT* height);

} // namespace D3D8Test

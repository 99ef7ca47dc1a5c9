#pragma once

// What the device reports, and the one place every entry point of the interface, the device and the
// textures passes through. An observer may be installed (the test-support library does); without one,
// as in the game, an entry point is its body and nothing else.

#include "compat/d3d8/d3d8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace D3D8Soft {

// What Direct3DCreate8 and the interfaces it makes report.
struct Config {
    DWORD maxSimultaneousTextures = 8; // kept within 4 to 8
    DWORD maxTextureWidth = 4096;
    DWORD maxTextureHeight = 4096;
    DWORD maxAnisotropy = 16;
    bool hardwareTransformAndLight = true;
    bool failCreate = false;           // Direct3DCreate8 returns null
    // Threads that draw a large frame, the calling one included; 0: the number in the environment
    // variable LM_RENDER_WORKERS, else one per free core.
    unsigned renderWorkers = 0;
    // Rows per band (0: chosen from the frame and the workers), and the smallest frame, in pixels,
    // drawn in bands; smaller ones are drawn at once on the calling thread.
    UINT bandRows = 0;
    UINT bandMinPixels = 1500000;
    int failWorkerStart = -1; // the start of this worker (1, 2, ...) fails
    std::vector<D3DFORMAT> textureFormats{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT2,
                                          D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
};

// The entry points of the interface, device and textures.
enum class Call {
    GetDeviceCaps,
    CheckDeviceFormat,
    CreateDevice,
    TestCooperativeLevel,
    Reset,
    Present,
    CreateTexture,
    BeginScene,
    EndScene,
    Clear,
    SetTransform,
    SetMaterial,
    SetLight,
    LightEnable,
    SetRenderState,
    SetTexture,
    SetTextureStageState,
    SetVertexShader,
    DrawIndexedPrimitiveUP,
    LockRect,
    UnlockRect,
    Count
};

// The device's loss state. Lost: TestCooperativeLevel and Present answer D3DERR_DEVICELOST, Reset
// fails, drawing is skipped. NotReset: as lost, but TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET and Reset succeeds.
enum class DeviceState { Operational, Lost, NotReset };

enum class ObjectKind { Device, Texture };

// The arguments of one call as an observer sees them: integers in the order of the call (textures as
// their serial numbers), and float values (a matrix, a material, a light).
struct CallArgs {
    static constexpr std::size_t kMaxArgs = 8;
    static constexpr std::size_t kMaxValues = 26;
    std::array<std::uint64_t, kMaxArgs> args{};
    std::size_t argCount = 0;
    std::array<float, kMaxValues> values{};
    std::size_t valueCount = 0;

    CallArgs() = default;
    CallArgs(std::initializer_list<std::uint64_t> list, const float* floats = nullptr, std::size_t floatCount = 0);
};

class Observer {
public:
    // The configuration of the next interface Direct3DCreate8 makes.
    virtual const Config& NextConfig() = 0;
    // True, with the code in *result, when a result is scripted for this call of this object (null for
    // interface and texture calls); the script is used up.
    virtual bool TakeScripted(const void* object, Call call, HRESULT* result) = 0;
    // A device goes away: what is scripted for it is dropped.
    virtual void Forget(const void* object) = 0;
    virtual bool Logging() = 0;
    virtual void Log(Call call, const CallArgs& args, HRESULT result) = 0;
    virtual void Counted(ObjectKind kind, int delta) = 0;
    // Specialised span routines on (the default) or off, read at each draw.
    virtual bool FastPaths() = 0;
    // The AVX2 copies of the fast routines where available (the default), or the SSE2 ones.
    virtual bool WideSpans() = 0;

protected:
    ~Observer() = default;
};

// Installs the observer (null removes it); not thread-safe, done before any device exists.
void InstallObserver(Observer* observer);
Observer* CurrentObserver();

// The configuration for a new interface: the observer's, or the defaults.
const Config& NextConfig();
void CountObject(ObjectKind kind, int delta);
void ForgetObject(const void* object);

// The scripted result of one call, as the entry's body sees it.
struct Script {
    bool taken = false;
    HRESULT result = D3D_OK;

    // The answer of a call that succeeds: D3D_OK, or the success code scripted for it.
    HRESULT Success() const { return result; }
};

// Every entry point: takes the scripted result, runs the body unless a failure was scripted (the
// failure is the answer then; with runOnFailure the body runs anyway and decides), and logs the call
// with the arguments args() gives. Body: HRESULT(const Script&); args: CallArgs().
template <typename Body, typename Args>
HRESULT Entry(const void* object, Call call, Body&& body, Args&& args, bool runOnFailure = false)
{
    Observer* observer = CurrentObserver();
    Script script;
    if (observer != nullptr)
        script.taken = observer->TakeScripted(object, call, &script.result);
    const HRESULT hr = script.taken && FAILED(script.result) && !runOnFailure ? script.result : body(script);
    if (observer != nullptr && observer->Logging())
        observer->Log(call, args(), hr);
    return hr;
}

} // namespace D3D8Soft

#pragma once

// The software device: states, back buffer, depth buffer, the presented frame and the loss state.

#include "compat/d3d8/Bands.h"
#include "compat/d3d8/Observer.h"
#include "compat/d3d8/Pacing.h"
#include "compat/d3d8/Pipeline.h"
#include "compat/d3d8/Texture8.h"

#include <cstdint>
#include <vector>

namespace D3D8Soft {

// Hands a warning of the device to the hook the program installed (D3D8Ext_SetWarningHook).
void ReportWarning(const char* message);

// The threads that draw a large frame when the configuration leaves it open: LM_RENDER_WORKERS
// (1 to 256), else one per free core.
int DefaultRenderWorkers();

class Device8 final : public IDirect3DDevice8 {
public:
    // Checks the present parameters; D3D_OK and *device, or the failure code.
    static HRESULT Create(HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters,
                          const Config& config, Device8** device);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertexIndices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                   const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;

    // State, read by the test-support library.
    static constexpr DWORD kMaxVertexIndex = 0xFFFFFF; // bounds the per-draw vertex tables
    static constexpr int kRenderStates = 256;
    static constexpr int kStageStates = 32;
    static constexpr int kTransforms = 24; // view, projection, textures 0-7 at their own numbers
    DeviceState m_lossState = DeviceState::Operational;
    ULONG m_refs = 1;
    D3DPRESENT_PARAMETERS m_parameters{};
    HWND m_focusWindow = nullptr;
    DWORD m_behaviorFlags = 0;
    Config m_config;
    DWORD m_renderStates[kRenderStates]{};
    DWORD m_stageStates[kMaxStages][kStageStates]{};
    D3DMATRIX m_world{};
    D3DMATRIX m_transforms[kTransforms]{};
    D3DMATERIAL8 m_material{};
    struct LightSlot {
        D3DLIGHT8 light{};
        bool enabled = false;
    };
    std::vector<LightSlot> m_lights;
    Texture8* m_textures[kMaxStages]{};
    DWORD m_fvf = 0;
    bool m_inScene = false;
    UINT m_width = 0;
    UINT m_height = 0;
    std::vector<std::uint32_t> m_backBuffer;
    std::vector<std::uint16_t> m_depthBuffer;
    std::vector<std::uint32_t> m_presented;
    UINT m_presentedWidth = 0;
    UINT m_presentedHeight = 0;
    unsigned m_presentCount = 0;
    BandFrame m_bands;
    FramePacer m_pacer;
    bool m_rendererWaits = false;

    // Draws whatever is recorded for the frame, so the back and depth buffers hold it.
    void FinishDrawing() { m_bands.Finish(); }
    // Threads that draw large frames from now on (the calling one included).
    void SetRenderWorkers(int workers);

private:
    Device8();
    ~Device8() override;
    static HRESULT CheckParameters(const D3DPRESENT_PARAMETERS& parameters);
    void ApplyParameters(const D3DPRESENT_PARAMETERS& parameters);
    void SetDefaultStates();
    void ReleaseTextures();
    void ShowInWindow();
    void BuildDrawState(DrawState& state) const;
    bool Drawing() const { return m_lossState == DeviceState::Operational; }
    void ClearRects(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z);
    static bool IndicesInRange(const DrawCall& call);

    Pipeline m_pipeline;
    DrawState m_drawState;
};

} // namespace D3D8Soft

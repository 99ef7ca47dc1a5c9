#pragma once

#include <string>

#include "compat/d3d8/d3d8.h"
#include "engine/render/RenderSystem.h"

namespace LumoraEngine {

class AdapterInfo_D3D8 : public AdapterInfo {};
class DeviceInfo_D3D8 : public DeviceInfo {};
class ModeInfo_D3D8 : public ModeInfo {};

// The Direct3D 8 back end: the interface and the device, the back-buffer size, the capability log,
// the device test and the reset after a loss or a full-screen change, the frame calls, the render
// states (RenderStates_D3D8.cpp), the resource factories and the draw call.
class RenderSystem_D3D8 : public RenderSystem {
public:
    // Milliseconds of a monotonic tick counter; tests replace it.
    using TickSource = u32 (*)();

    static constexpr u32 kMaxResetTries = 15;
    static constexpr u32 kResetRetryMs = 3000;

    // Ends the program through the fatal-error path when Direct3D or the device cannot be made.
    RenderSystem_D3D8(bool firstFlag, bool secondFlag);
    ~RenderSystem_D3D8() override;

    void Update() override;
    void BeginScene() override;
    void EndScene() override;
    void SwapBuffers() override;
    void RestoreDevice(u32 flags) override;
    void DrawIndexedPrimitive(i32 kind, IndexBuffer* indices, VertexBuffer* vertices, u32 primitiveCount) override;

    Camera* CreateCamera(i32 orthographic) override;
    VertexBuffer* CreateVertexBuffer(i32 dynamic, i32 coloured, u32 count) override;
    VertexBuffer* CreateVertexBufferCopy(i32 dynamic, i32 coloured, VertexBuffer* source) override;
    VertexBuffer* CloneVertexBuffer(VertexBuffer* source) override;
    IndexBuffer* CreateIndexBuffer(i32 dynamic, u32 count) override;
    IndexBuffer* CreateIndexBufferCopy(i32 dynamic, IndexBuffer* source) override;
    IndexBuffer* CloneIndexBuffer(IndexBuffer* source) override;
    Texture2D* CreateTexture2DFromImages(const std::string& name, Image* colour, Image* alpha, bool mipmaps,
                                         bool deferred, i32 idleLimit, bool showMipMaps) override;
    Texture2D* CreateTexture2D(const std::string& name, bool mipmaps, bool skipSizeProbe, bool deferred,
                               i32 idleLimit, bool showMipMaps) override;
    Light* CreateLight(u32 deviceLightIndex) override;
    void TakeScreenshot(Image& image) override;
    bool CaptureWindow(Image& image) override;

    void SetDefaultStates() override;
    void SetMaterial(const Color& ambient, const Color& diffuse, const Color& specular, const Color& emissive,
                     f32 power) override;

    IDirect3DDevice8* GetDevice() const { return m_device; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }
    bool IsExclusiveFullScreenAllowed() const { return m_exclusiveFullScreen; }
    u32 GetFailedResetCount() const { return m_failedResetCount; }
    bool IsResetGivenUp() const { return m_resetGivenUp; }
    const ModeInfo* GetCurrentMode() const;
    const DeviceInfo* GetCurrentDevice() const;

    // Logs a failed result at error level: "Direct3D Subsystem (" + operation + "): " + its text.
    static void LogResult(const char* operation, HRESULT result);
    // The short description of a result code.
    static std::wstring GetErrorText(HRESULT result);

    // Null restores the system's counter.
    static void SetTickSource(TickSource source);
    static u32 GetTicks();

    // Colour channel to byte: x 255 truncated, low 8 bits kept.
    static u32 ColorToArgb(const Color& color);

protected:
    void UpdateProjectionMatrix() override;
    void UpdateViewMatrix() override;
    void UpdateWorldMatrix() override;
    void UpdateAmbientColor() override;
    void UpdateAlphaBlend() override;
    void UpdateBlend() override;
    void UpdateTexture(u32 unit) override;
    void UpdateMaxTextureAnisotropy(u32 unit) override;
    void UpdateTextureFilter(u32 unit) override;
    void UpdateTextureAdressU(u32 unit) override;
    void UpdateTextureAdressV(u32 unit) override;
    void UpdateTextureMatrix(u32 unit) override;
    void UpdateCullMode() override;
    void UpdateLighting() override;
    void UpdateNormalizeNormals() override;
    void UpdateZ() override;
    void UpdateZWrite() override;
    void UpdateStencil() override;

private:
    // One adapter with one device with one mode, all current; old records deleted first.
    bool BuildAdapters();
    // Fills the current mode and the device's full-screen flag.
    bool SelectVideoMode();
    void FillPresentParameters(bool exclusiveFullScreen);
    bool CreateDevice();
    // Releases the interface and the device, then ends through the fatal-error path.
    [[noreturn]] void Fail(const wchar_t* message);
    // A failing begin, end or present call.
    void FrameCallFailed(HRESULT result);
    ModeInfo* CurrentMode();
    DeviceInfo* CurrentDevice();
    bool FullScreenSetting() const;

    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_presentParameters{};
    bool m_exclusiveFullScreen = false;
};

} // namespace LumoraEngine

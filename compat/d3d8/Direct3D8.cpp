#include "compat/d3d8/Device8.h"
#include "compat/d3d8/Hooks.h"

#include <algorithm>

namespace D3D8Soft {

using D3D8Test::Call;

namespace {

class Direct3D8 final : public IDirect3D8 {
public:
    explicit Direct3D8(const D3D8Test::Config& config) : m_config(config) {}

    ULONG AddRef() override { return ++m_refs; }

    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override
    {
        HRESULT hr = D3D_OK;
        if (TakeScripted(nullptr, Call::GetDeviceCaps, &hr) && FAILED(hr)) {
        } else if (caps == nullptr || adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL) {
            hr = D3DERR_INVALIDCALL;
        } else {
            *caps = D3DCAPS8{};
            caps->DeviceType = D3DDEVTYPE_HAL;
            caps->AdapterOrdinal = 0;
            caps->DevCaps = m_config.hardwareTransformAndLight ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0u;
            caps->MaxTextureWidth = m_config.maxTextureWidth;
            caps->MaxTextureHeight = m_config.maxTextureHeight;
            caps->MaxAnisotropy = m_config.maxAnisotropy;
            caps->MaxTextureBlendStages = kMaxStages;
            caps->MaxSimultaneousTextures = m_config.maxSimultaneousTextures;
            caps->MaxActiveLights = 8;
            caps->MaxVertexIndex = Device8::kMaxVertexIndex;
        }
        if (CallLogEnabled())
            LogCall(Call::GetDeviceCaps, {adapter, static_cast<std::uint64_t>(deviceType)}, nullptr, 0, hr);
        return hr;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        HRESULT hr = D3D_OK;
        const auto& formats = m_config.textureFormats;
        if (TakeScripted(nullptr, Call::CheckDeviceFormat, &hr)) {
        } else if (adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL) {
            hr = D3DERR_INVALIDCALL;
        } else if (adapterFormat != D3DFMT_X8R8G8B8 || usage != 0 || resourceType != D3DRTYPE_TEXTURE ||
                   std::find(formats.begin(), formats.end(), checkFormat) == formats.end()) {
            hr = D3DERR_NOTAVAILABLE;
        }
        if (CallLogEnabled())
            LogCall(Call::CheckDeviceFormat,
                    {adapter, static_cast<std::uint64_t>(deviceType), static_cast<std::uint64_t>(adapterFormat), usage,
                     static_cast<std::uint64_t>(resourceType), static_cast<std::uint64_t>(checkFormat)},
                    nullptr, 0, hr);
        return hr;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        HRESULT hr = D3D_OK;
        Device8* created = nullptr;
        if (device != nullptr)
            *device = nullptr;
        const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
        if (TakeScripted(nullptr, Call::CreateDevice, &hr) && FAILED(hr)) {
        } else if (device == nullptr || parameters == nullptr || adapter != D3DADAPTER_DEFAULT ||
                   deviceType != D3DDEVTYPE_HAL ||
                   (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
                    processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                    processing != D3DCREATE_MIXED_VERTEXPROCESSING)) {
            hr = D3DERR_INVALIDCALL;
        } else if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !m_config.hardwareTransformAndLight) {
            hr = D3DERR_NOTAVAILABLE;
        } else {
            hr = Device8::Create(focusWindow, behaviorFlags, *parameters, m_config, &created);
            *device = created;
        }
        if (CallLogEnabled()) {
            if (parameters != nullptr)
                LogCall(Call::CreateDevice,
                        {adapter, static_cast<std::uint64_t>(deviceType), behaviorFlags, parameters->BackBufferWidth,
                         parameters->BackBufferHeight, static_cast<std::uint64_t>(parameters->Windowed)},
                        nullptr, 0, hr);
            else
                LogCall(Call::CreateDevice, {adapter, static_cast<std::uint64_t>(deviceType), behaviorFlags}, nullptr,
                        0, hr);
        }
        return hr;
    }

private:
    ~Direct3D8() override = default;

    D3D8Test::Config m_config;
    ULONG m_refs = 1;
};

} // namespace

} // namespace D3D8Soft

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    const D3D8Test::Config& config = D3D8Soft::CurrentConfig();
    if (config.failCreate || (sdkVersion != 120 && sdkVersion != D3D_SDK_VERSION))
        return nullptr;
    return new D3D8Soft::Direct3D8(config);
}

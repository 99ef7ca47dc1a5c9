/*
 * Creates the interface object and answers its queries. Direct3DCreate8 takes the next
 * configuration and, unless that configuration or the SDK version forbids it, returns an interface
 * holding its own copy. The interface reports capabilities from that copy, checks texture formats
 * against its list, and builds devices through Device8::Create. Every method goes through Entry
 * with a null object, so a scripted result applies to the call kind. The count of references
 * starts at one; the destructor is private, so Release is the only way to free the object.
 */
#include "compat/d3d8/Device8.h"

#include <algorithm>

namespace D3D8Soft {

namespace {

class Direct3D8 final : public IDirect3D8 {
public:
    explicit Direct3D8(const Config& config) : m_config(config) {}

    ULONG AddRef() override { return ++m_refs; }

    // Deletes the object when the count reaches zero and returns the count that is left.
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) override
    {
        return Entry(
            nullptr, Call::GetDeviceCaps,
            [&](const Script& script) -> HRESULT {
                // Only the default adapter and the HAL type are answered. The structure is zeroed
                // first, so every field not set below reports zero.
                if (caps == nullptr || adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL)
                    return D3DERR_INVALIDCALL;
                *caps = D3DCAPS8{};
                caps->DeviceType = D3DDEVTYPE_HAL;
                caps->AdapterOrdinal = 0;
                caps->DevCaps = m_config.hardwareTransformAndLight ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0u;
                caps->MaxTextureWidth = m_config.maxTextureWidth;
                caps->MaxTextureHeight = m_config.maxTextureHeight;
                caps->MaxAnisotropy = m_config.maxAnisotropy;
                caps->MaxTextureBlendStages = kMaxStages;
                caps->MaxSimultaneousTextures = m_config.maxSimultaneousTextures;
                // The number of lights is fixed at 8, whatever the configuration says.
                caps->MaxActiveLights = 8;
                caps->MaxVertexIndex = Device8::kMaxVertexIndex;
                // With no script this is D3D_OK; a scripted success code is passed through in its
                // place.
                return script.Success();
            },
            [&] { return CallArgs{adapter, static_cast<std::uint64_t>(deviceType)}; });
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        return Entry(
            nullptr, Call::CheckDeviceFormat,
            [&](const Script& script) -> HRESULT {
                const auto& formats = m_config.textureFormats;
                // Entry has already returned any scripted failure without running this body, so a
                // taken script here always holds a success code.
                if (script.taken)
                    return script.result; // a scripted code is the answer as it is
                if (adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL)
                    return D3DERR_INVALIDCALL;
                // A format passes only as a plain texture on an X8R8G8B8 adapter format with no
                // usage flags, and only if the configuration lists it. With the default list,
                // D3DFMT_R5G6B5 gets NOTAVAILABLE.
                if (adapterFormat != D3DFMT_X8R8G8B8 || usage != 0 || resourceType != D3DRTYPE_TEXTURE ||
                    std::find(formats.begin(), formats.end(), checkFormat) == formats.end())
                    return D3DERR_NOTAVAILABLE;
                return D3D_OK;
            },
            [&] {
                return CallArgs{adapter,
                                static_cast<std::uint64_t>(deviceType),
                                static_cast<std::uint64_t>(adapterFormat),
                                usage,
                                static_cast<std::uint64_t>(resourceType),
                                static_cast<std::uint64_t>(checkFormat)};
            });
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        // Nulled before Entry, because a scripted failure skips the body and would otherwise leave
        // the caller's pointer untouched.
        if (device != nullptr)
            *device = nullptr;
        return Entry(
            nullptr, Call::CreateDevice,
            [&](const Script&) -> HRESULT {
                // Exactly one of the three processing flags must be set: none, or any two
                // together, gives INVALIDCALL.
                const DWORD processing =
                    behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                     D3DCREATE_MIXED_VERTEXPROCESSING);
                if (device == nullptr || parameters == nullptr || adapter != D3DADAPTER_DEFAULT ||
                    deviceType != D3DDEVTYPE_HAL ||
                    (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
                     processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING))
                    return D3DERR_INVALIDCALL;
                // Hardware and mixed processing are refused when the configuration has no hardware
                // transform and lighting.
                if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !m_config.hardwareTransformAndLight)
                    return D3DERR_NOTAVAILABLE;
                Device8* created = nullptr;
                const HRESULT hr = Device8::Create(focusWindow, behaviorFlags, *parameters, m_config, &created);
                *device = created;
                return hr;
            },
            [&] {
                // Without parameters, only the first three integers are logged.
                if (parameters == nullptr)
                    return CallArgs{adapter, static_cast<std::uint64_t>(deviceType), behaviorFlags};
                return CallArgs{adapter,
                                static_cast<std::uint64_t>(deviceType),
                                behaviorFlags,
                                parameters->BackBufferWidth,
                                parameters->BackBufferHeight,
                                static_cast<std::uint64_t>(parameters->Windowed)};
            });
    }

private:
    // Private, so that only Release can destroy the interface.
    ~Direct3D8() override = default;

    Config m_config;
    ULONG m_refs = 1;
};

} // namespace

} // namespace D3D8Soft

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    const D3D8Soft::Config& config = D3D8Soft::NextConfig();
    // Both 120 and D3D_SDK_VERSION are accepted; any other version, or a configuration that sets
    // failCreate, gives null.
    if (config.failCreate || (sdkVersion != 120 && sdkVersion != D3D_SDK_VERSION))
        return nullptr;
    return new D3D8Soft::Direct3D8(config);
}

/*
 * Holds the process-wide warning hook that ReportWarning forwards to. It also copies a device's
 * last presented frame into a caller buffer: the buffer is wrapped in an SDL surface, and the
 * shared window-copy helper scales the frame into it.
 */
#include "compat/d3d8/d3d8_ext.h"

#include <SDL.h>

#include "compat/d3d8/Device8.h"
#include "compat/win32/win32_ext.h"

namespace {

D3D8Ext_WarningHook g_warningHook = nullptr;

} // namespace

void D3D8Ext_SetWarningHook(D3D8Ext_WarningHook hook)
{
    g_warningHook = hook;
}

void D3D8Soft::ReportWarning(const char* message)
{
    if (g_warningHook != nullptr)
        g_warningHook(message);
}

HRESULT D3D8Ext_CopyPresentedFrame(IDirect3DDevice8* device, UINT width, UINT height, void* pixels, UINT pitch)
{
    constexpr UINT kMaxSide = 16384;
    auto* d = dynamic_cast<D3D8Soft::Device8*>(device);
    // The size cap keeps width * 4 in the pitch check far from overflow.
    if (d == nullptr || pixels == nullptr || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        pitch < width * 4)
        return D3DERR_INVALIDCALL;
    if (d->m_lossState != D3D8Soft::DeviceState::Operational)
        return D3DERR_DEVICELOST;
    if (d->m_presented.empty() || d->m_presentedWidth == 0 || d->m_presentedHeight == 0)
        return D3DERR_INVALIDCALL;
    // The surface only borrows pixels, so freeing it afterwards leaves the caller's buffer and the
    // copied frame intact.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, static_cast<int>(width), static_cast<int>(height),
                                                             32, static_cast<int>(pitch), SDL_PIXELFORMAT_RGB888);
    if (target == nullptr)
        return D3DERR_INVALIDCALL;
    const bool copied = win32compat::CopyFrameToSurface(d->m_presented.data(), static_cast<int>(d->m_presentedWidth),
                                                        static_cast<int>(d->m_presentedHeight), target);
    SDL_FreeSurface(target);
    return copied ? D3D_OK : D3DERR_INVALIDCALL;
}

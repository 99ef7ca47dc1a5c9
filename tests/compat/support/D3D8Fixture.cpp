/*
 * Sets up a Direct3D 8 device of a given size and draws indexed vertices on it in pixel
 * coordinates, then reads the back buffer back for checks. A test builds a Device, calls
 * ScreenSpace once so the transforms map pixels to clip space, sets blending, then does Clear,
 * Draw and finally Read or CountMap. V and ScreenProjection build the vertices and the matrix that
 * ScreenSpace installs.
 */
#include "compat/support/D3D8Fixture.h"

namespace D3D8Fixture {

Vertex V(float x, float y, D3DCOLOR color, float z, float u, float v)
{
    // The normal is fixed at (0, 0, -1); with lighting off in ScreenSpace it does not affect the
    // colour.
    return Vertex{x, y, z, 0.0f, 0.0f, -1.0f, color, u, v};
}

D3DMATRIX Identity()
{
    // Value-initialising zeroes every element, so only the diagonal needs setting.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX ScreenProjection(UINT width, UINT height)
{
    // Row-vector form, so x' = x*_11 + _41: with width 640, x = 0 gives -1 and x = 640 gives 1; y
    // = 0 gives 1 and y = height gives -1, which flips y so it points down.
    D3DMATRIX m = Identity();
    m._11 = 2.0f / static_cast<float>(width);
    m._22 = -2.0f / static_cast<float>(height);
    m._41 = -1.0f;
    m._42 = 1.0f;
    return m;
}

Device::Device(UINT w, UINT h, bool depth) : width(w), height(h)
{
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    EXPECT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    pp.Windowed = TRUE;
    // The depth flag only decides whether the auto depth-stencil exists; its D16 format is set
    // either way.
    pp.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
}

Device::~Device()
{
    // Releases the device before the IDirect3D8 that created it, the reverse of creation order.
    if (device != nullptr)
        device->Release();
    if (d3d != nullptr)
        d3d->Release();
}

void Device::ScreenSpace()
{
    const D3DMATRIX identity = Identity();
    const D3DMATRIX projection = ScreenProjection(width, height);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetVertexShader(kFvfColoured);
}

void Device::SetBlend(DWORD src, DWORD dst)
{
    // Blending is switched on by every call and never switched off here.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, src);
    device->SetRenderState(D3DRS_DESTBLEND, dst);
}

HRESULT Device::Draw(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices,
                     D3DPRIMITIVETYPE type)
{
    // A triangle list of 6 indices gives 2 primitives; any other type counts as a strip or fan,
    // where 4 indices also give 2.
    const UINT primitives = type == D3DPT_TRIANGLELIST ? static_cast<UINT>(indices.size() / 3)
                                                       : static_cast<UINT>(indices.size() - 2);
    // BeginScene and EndScene are checked inline, while the draw's own result goes back to the
    // caller to assert on.
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    const HRESULT hr = device->DrawIndexedPrimitiveUP(type, 0, static_cast<UINT>(vertices.size()), primitives,
                                                      indices.data(), D3DFMT_INDEX16, vertices.data(), sizeof(Vertex));
    EXPECT_EQ(device->EndScene(), D3D_OK);
    return hr;
}

HRESULT Device::Clear(D3DCOLOR color)
{
    // The depth buffer is cleared only when reading it returns data, so a device made without
    // depth clears just the target.
    return device->Clear(0, nullptr, D3DCLEAR_TARGET | (D3D8Test::ReadDepthBuffer(device).empty() ? 0u : D3DCLEAR_ZBUFFER),
                         color, 1.0f, 0);
}

D3D8Test::Image Device::Read() const
{
    return D3D8Test::ReadBackBuffer(device);
}

std::string Device::CountMap() const
{
    const D3D8Test::Image image = Read();
    std::string map;
    for (UINT y = 0; y < image.height; ++y) {
        for (UINT x = 0; x < image.width; ++x) {
            // Only the low byte, the blue channel, is looked at: blue 3 prints '3' and blue 10 or
            // more prints '#'.
            const std::uint32_t blue = image.At(x, y) & 0xFFu;
            map += blue == 0 ? '.' : (blue < 10 ? static_cast<char>('0' + blue) : '#');
        }
        map += '\n';
    }
    return map;
}

} // namespace D3D8Fixture

// How each cached render state reaches the Direct3D 8 device.

#include "compat/d3d8/d3d8.h"
#include "engine/render/d3d8/RenderSystem_D3D8.h"
#include "engine/render/d3d8/Texture2D_D3D8.h"

namespace LumoraEngine {

namespace {

// Element i of the Matrix4 goes to row i / 4, column i % 4, so the matrix is passed in its stored
// order. Callers transpose or negate it first where the device needs that.
D3DMATRIX ToD3D(const Matrix4& m)
{
    D3DMATRIX d{};
    for (int i = 0; i < 16; ++i) {
        d.m[i / 4][i % 4] = m.m[i];
    }
    return d;
}

// Any factor not named here, including unknown values, becomes D3DBLEND_ZERO.
D3DBLEND MapBlend(u32 factor)
{
    switch (factor) {
    case BlendOne:
        return D3DBLEND_ONE;
    case BlendDestColor:
        return D3DBLEND_DESTCOLOR;
    case BlendInvDestColor:
        return D3DBLEND_INVDESTCOLOR;
    case BlendSrcAlpha:
        return D3DBLEND_SRCALPHA;
    case BlendInvSrcAlpha:
        return D3DBLEND_INVSRCALPHA;
    case BlendDestAlpha:
        return D3DBLEND_DESTALPHA;
    case BlendInvDestAlpha:
        return D3DBLEND_INVDESTALPHA;
    case BlendSrcAlphaSat:
        return D3DBLEND_SRCALPHASAT;
    case BlendSrcColor:
        return D3DBLEND_SRCCOLOR;
    case BlendInvSrcColor:
        return D3DBLEND_INVSRCCOLOR;
    default:
        return D3DBLEND_ZERO;
    }
}

} // namespace

void RenderSystem_D3D8::SetDefaultStates()
{
    // Base defaults run first. The stage states below are then sent for every texture unit the
    // device reported in CreateDevice.
    RenderSystem::SetDefaultStates();
    const char* op = "RenderSystem_D3D8::SetDefaultStates";
    for (u32 unit = 0; unit < m_textureUnitCount; ++unit) {
        // With a two-component texture transform, row 3 of the matrix from UpdateTextureMatrix
        // shifts u and v.
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2));
        // Every unit reads texture coordinate set 0.
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, 0));
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_MODULATE));
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE));
        // Only unit 0 combines texture alpha with vertex alpha.
        LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_ALPHAOP, unit == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE));
    }
    // Vertex colour feeds the diffuse and ambient material, so lit geometry takes on its
    // per-vertex colour.
    LogResult(op, m_device->SetRenderState(D3DRS_COLORVERTEX, TRUE));
    LogResult(op, m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1));
    LogResult(op, m_device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1));
}

void RenderSystem_D3D8::SetMaterial(const Color& ambient, const Color& diffuse, const Color& specular,
                                    const Color& emissive, f32 power)
{
    D3DMATERIAL8 material{};
    material.Diffuse = D3DCOLORVALUE{diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    material.Ambient = D3DCOLORVALUE{ambient.r, ambient.g, ambient.b, ambient.a};
    material.Specular = D3DCOLORVALUE{specular.r, specular.g, specular.b, specular.a};
    material.Emissive = D3DCOLORVALUE{emissive.r, emissive.g, emissive.b, emissive.a};
    material.Power = power;
    LogResult("RenderSystem_D3D8::SetMaterial", m_device->SetMaterial(&material));
}

// m_projection is sent as stored, without the transpose the world matrix gets.
void RenderSystem_D3D8::UpdateProjectionMatrix()
{
    const D3DMATRIX m = ToD3D(m_projection);
    LogResult("RenderSystem_D3D8::UpdateProjectionMatrix", m_device->SetTransform(D3DTS_PROJECTION, &m));
}

void RenderSystem_D3D8::UpdateViewMatrix()
{
    // The camera's view is in the device's layout already; the device looks down +z.
    Matrix4 view = m_view;
    // Indices 2, 6, 10 and 14 form column 3 of the device matrix, so every view-space z changes
    // sign. m_view itself is left unchanged.
    view.m[2] = -view.m[2];
    view.m[6] = -view.m[6];
    view.m[10] = -view.m[10];
    view.m[14] = -view.m[14];
    const D3DMATRIX m = ToD3D(view);
    LogResult("RenderSystem_D3D8::UpdateViewMatrix", m_device->SetTransform(D3DTS_VIEW, &m));
}

void RenderSystem_D3D8::UpdateWorldMatrix()
{
    Matrix4 world = m_world;
    // The world matrix is transposed before the copy, unlike the view and projection matrices.
    world.Transpose();
    const D3DMATRIX m = ToD3D(world);
    LogResult("RenderSystem_D3D8::UpdateWorldMatrix", m_device->SetTransform(D3DTS_WORLD, &m));
}

void RenderSystem_D3D8::UpdateAmbientColor()
{
    LogResult("RenderSystem_D3D8::UpdateAmbientColor", m_device->SetRenderState(D3DRS_AMBIENT, ColorToArgb(m_ambient)));
}

void RenderSystem_D3D8::UpdateAlphaBlend()
{
    LogResult("RenderSystem_D3D8::UpdateAlphaBlend",
              m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, m_alphaBlend ? 1 : 0));
}

void RenderSystem_D3D8::UpdateBlend()
{
    // The source factor is sent, then the destination factor, each mapped through MapBlend.
    LogResult("RenderSystem_D3D8::UpdateBlend", m_device->SetRenderState(D3DRS_SRCBLEND, MapBlend(m_sourceBlend)));
    LogResult("RenderSystem_D3D8::UpdateBlend",
              m_device->SetRenderState(D3DRS_DESTBLEND, MapBlend(m_destinationBlend)));
}

void RenderSystem_D3D8::UpdateTexture(u32 unit)
{
    // A non-null m_textures[unit] must be a Texture2D_D3D8, as the factory in this system makes.
    Texture2D* texture = m_textures[unit];
    IDirect3DTexture8* deviceTexture = nullptr;
    if (texture != nullptr) {
        deviceTexture = static_cast<Texture2D_D3D8*>(texture)->GetD3DTexture();
    }
    LogResult("RenderSystem_D3D8::UpdateTexture", m_device->SetTexture(unit, deviceTexture));
    // Identity 0 is recorded when no device texture is bound, including a texture whose device
    // texture is null.
    SetBoundTextureIdentity(unit, deviceTexture != nullptr ? texture->GetDeviceIdentity() : 0);
}

void RenderSystem_D3D8::UpdateMaxTextureAnisotropy(u32 unit)
{
    // The unit's cached value is sent whatever its filter; the device uses it only with the
    // anisotropic filter.
    LogResult("RenderSystem_D3D8::UpdateMaxTextureAnisotropy",
              m_device->SetTextureStageState(unit, D3DTSS_MAXANISOTROPY, m_anisotropy[unit]));
}

void RenderSystem_D3D8::UpdateTextureFilter(u32 unit)
{
    DWORD mag = 0;
    DWORD min = 0;
    DWORD mip = 0;
    switch (m_filters[unit]) {
    case FilterPoint:
        mag = min = mip = D3DTEXF_POINT;
        break;
    case FilterLinear:
        mag = min = D3DTEXF_LINEAR;
        mip = D3DTEXF_NONE;
        break;
    case FilterMipmapped:
        // The option itself, after the frame's clamp, not the unit's cached anisotropy.
        mag = min = GetAnisotropySetting() > 1 ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
        mip = D3DTEXF_LINEAR;
        break;
    default:
        // Unknown filters send nothing, so the unit keeps the filters it had before.
        return;
    }
    const char* op = "RenderSystem_D3D8::UpdateTextureFilter";
    LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_MAGFILTER, mag));
    LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_MINFILTER, min));
    LogResult(op, m_device->SetTextureStageState(unit, D3DTSS_MIPFILTER, mip));
}

void RenderSystem_D3D8::UpdateTextureAdressU(u32 unit)
{
    // Any non-zero setting wraps; zero clamps.
    LogResult("RenderSystem_D3D8::UpdateTextureAdressU",
              m_device->SetTextureStageState(unit, D3DTSS_ADDRESSU,
                                             m_addressU[unit] != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP));
}

void RenderSystem_D3D8::UpdateTextureAdressV(u32 unit)
{
    LogResult("RenderSystem_D3D8::UpdateTextureAdressV",
              m_device->SetTextureStageState(unit, D3DTSS_ADDRESSV,
                                             m_addressV[unit] != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP));
}

void RenderSystem_D3D8::UpdateTextureMatrix(u32 unit)
{
    // t holds u scale, v scale, u offset and v offset. With {2, 2, 0.5, 0}, u' = 2u + 0.5 and v' =
    // 2v.
    const f32* t = m_textureTransforms[unit].v;
    D3DMATRIX m{};
    m._11 = t[0];
    m._22 = t[1];
    m._31 = t[2];
    m._32 = t[3];
    m._33 = 1.0f;
    m._44 = 1.0f;
    LogResult("RenderSystem_D3D8::UpdateTextureMatrix",
              m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + unit), &m));
}

void RenderSystem_D3D8::UpdateCullMode()
{
    // Any mode other than the two winding orders turns culling off.
    DWORD cull = D3DCULL_NONE;
    if (m_cullMode == CullClockwise) {
        cull = D3DCULL_CW;
    } else if (m_cullMode == CullCounterClockwise) {
        cull = D3DCULL_CCW;
    }
    LogResult("RenderSystem_D3D8::UpdateCullMode", m_device->SetRenderState(D3DRS_CULLMODE, cull));
}

void RenderSystem_D3D8::UpdateLighting()
{
    // This and the flag setters below send the cached booleans to the device as 1 or 0.
    LogResult("RenderSystem_D3D8::UpdateLighting", m_device->SetRenderState(D3DRS_LIGHTING, m_lighting ? 1 : 0));
}

void RenderSystem_D3D8::UpdateNormalizeNormals()
{
    LogResult("RenderSystem_D3D8::UpdateNormalizeNormals",
              m_device->SetRenderState(D3DRS_NORMALIZENORMALS, m_normalizeNormals ? 1 : 0));
}

void RenderSystem_D3D8::UpdateZ()
{
    LogResult("RenderSystem_D3D8::UpdateZ", m_device->SetRenderState(D3DRS_ZENABLE, m_z ? 1 : 0));
}

void RenderSystem_D3D8::UpdateZWrite()
{
    LogResult("RenderSystem_D3D8::UpdateZWrite", m_device->SetRenderState(D3DRS_ZWRITEENABLE, m_zWrite ? 1 : 0));
}

void RenderSystem_D3D8::UpdateStencil()
{
    LogResult("RenderSystem_D3D8::UpdateStencil", m_device->SetRenderState(D3DRS_STENCILENABLE, m_stencil ? 1 : 0));
}

} // namespace LumoraEngine

/*
 * Sets up and reads the device's state tables. SetDefaultStates fills the render-state and
 * stage-state arrays, resets every matrix to identity, clears the material and lights, and unbinds
 * textures. BuildDrawState only reads those members and the device's buffers, and gathers them
 * into the DrawState the pipeline draws with. Because the draw state points straight into the back
 * and depth buffers, they must already have the frame's size when it is built.
 */
#include "compat/d3d8/Device8.h"

// The device's states: their defaults (at creation and after Reset) and their translation into the
// pipeline's draw state at each draw.

#include <algorithm>

namespace D3D8Soft {

namespace {

// A zeroed matrix with ones on the diagonal: the value of the world matrix and of every transform
// slot after a reset.
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// Every render state not set below stays zero, which turns off the boolean states (alpha blending,
// normal normalisation) and makes the global ambient black. The depth test follows
// EnableAutoDepthStencil, so m_parameters must already hold the parameters in effect.
void Device8::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    DWORD* rs = m_renderStates;
    rs[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILFAIL] = 1; // keep
    rs[D3DRS_STENCILZFAIL] = 1;
    rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_COLORWRITEENABLE] = 0xFu;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    // Only stage 0 gets an operation (texture times current colour, alpha from the texture); the
    // later stages are disabled, so the default chain ends after stage 0. Each stage reads the
    // coordinate set with its own number.
    for (int stage = 0; stage < kMaxStages; ++stage) {
        DWORD* ts = m_stageStates[stage];
        std::fill(ts, ts + kStageStates, 0u);
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    m_world = Identity();
    for (D3DMATRIX& m : m_transforms)
        m = Identity();
    m_material = D3DMATERIAL8{};
    // An empty table means there is no light until one is set; BuildDrawState passes on only
    // enabled slots.
    m_lights.clear();
    // Stage bindings are dropped, so a device that has just been reset holds no texture.
    ReleaseTextures();
    m_fvf = 0;
}

void Device8::BuildDrawState(DrawState& s) const
{
    // The const_cast is needed because the draw state writes pixels through these pointers. They
    // stay valid only while the buffers are not reallocated.
    s.target.color = const_cast<std::uint32_t*>(m_backBuffer.data());
    // With no depth buffer the pointer is null, and zTest (below) is then false, so no span
    // routine touches it.
    s.target.depth = m_depthBuffer.empty() ? nullptr : const_cast<std::uint16_t*>(m_depthBuffer.data());
    s.target.width = static_cast<int>(m_width);
    s.target.height = static_cast<int>(m_height);

    const DWORD* rs = m_renderStates;
    s.world = m_world;
    s.view = m_transforms[D3DTS_VIEW];
    s.projection = m_transforms[D3DTS_PROJECTION];
    s.lighting = rs[D3DRS_LIGHTING] != FALSE;
    s.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
    s.colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    s.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
    s.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
    s.specularSource = rs[D3DRS_SPECULARMATERIALSOURCE];
    s.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
    s.ambient = rs[D3DRS_AMBIENT];
    s.material = m_material;
    s.lights.clear();
    // With lighting off the list stays empty, and the pipeline uses the vertex colour as it is.
    if (s.lighting)
        for (const LightSlot& slot : m_lights)
            if (slot.enabled)
                s.lights.push_back(LightState{slot.light});

    // The chain up to the first disabled colour operation. A stage without a texture (it reads opaque
    // white) whose operations give back the current colour and alpha changes no pixel and is left out:
    // the engine enables MODULATE on every unit, mostly with nothing bound.
    s.stageCount = 0;
    for (int i = 0; i < kMaxStages; ++i) {
        const DWORD* ts = m_stageStates[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        // A stage at or beyond maxSimultaneousTextures counts as untextured even when a texture is
        // bound. For example, with a configured limit of 4, a texture on stage 5 is sampled as
        // opaque white.
        const Texture8* texture = i < static_cast<int>(m_config.maxSimultaneousTextures) ? m_textures[i] : nullptr;
        if (texture == nullptr) {
            // While no stage has been kept, the current colour is still the diffuse colour,
            // because any skipped earlier stage changed nothing. DIFFUSE then counts as CURRENT,
            // even when i is above 0.
            const bool diffuseIsCurrent = s.stageCount == 0;
            auto isCurrent = [&](DWORD arg) {
                return arg == D3DTA_CURRENT || (diffuseIsCurrent && arg == D3DTA_DIFFUSE);
            };
            auto identity = [&](DWORD op, DWORD arg1, DWORD arg2) {
                switch (op) {
                case D3DTOP_SELECTARG1: return isCurrent(arg1);
                case D3DTOP_SELECTARG2: return isCurrent(arg2);
                // On an untextured stage TEXTURE reads 255 in every channel, and MODULATE by 255
                // gives the other argument back unchanged.
                case D3DTOP_MODULATE:
                    return (arg1 == D3DTA_TEXTURE && isCurrent(arg2)) || (isCurrent(arg1) && arg2 == D3DTA_TEXTURE);
                default: return false;
                }
            };
            // A disabled alpha operation counts as the identity, because Shade keeps the current
            // alpha then.
            const bool alphaIdentity = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ||
                                       identity(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]);
            if (alphaIdentity && identity(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]))
                continue;
        }
        // Kept stages are packed by stageCount, while textures and matrices are still taken by the
        // original index i. If stage 0 is skipped and stage 1 is textured, stages[0] holds stage
        // 1's settings and its TEXTURE1 matrix.
        StageState& st = s.stages[s.stageCount++];
        st.colorOp = ts[D3DTSS_COLOROP];
        st.colorArg1 = ts[D3DTSS_COLORARG1];
        st.colorArg2 = ts[D3DTSS_COLORARG2];
        st.alphaOp = ts[D3DTSS_ALPHAOP];
        st.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        st.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        st.addressU = ts[D3DTSS_ADDRESSU];
        st.addressV = ts[D3DTSS_ADDRESSV];
        st.magFilter = ts[D3DTSS_MAGFILTER];
        st.minFilter = ts[D3DTSS_MINFILTER];
        st.mipFilter = ts[D3DTSS_MIPFILTER];
        st.hasTexture = texture != nullptr;
        st.texture = texture;
        st.levelCount = 0;
        if (texture != nullptr) {
            // Only the first kMaxLevels mip levels fit the stage's table; any deeper levels are
            // never sampled.
            st.levelCount = static_cast<int>(std::min<UINT>(texture->LevelCountValue(), kMaxLevels));
            for (int k = 0; k < st.levelCount; ++k)
                st.levels[k] = texture->Level(static_cast<UINT>(k));
        }
        // Only the low byte, the coordinate count, is tested: any value other than disable turns
        // the transform on. Only the 2D part of the matrix (rows 0-2, columns 0-1) is copied.
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFFu;
        st.transform = flags != D3DTTFF_DISABLE;
        const D3DMATRIX& m = m_transforms[D3DTS_TEXTURE0 + i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                st.matrix[r][c] = m.m[r][c];
    }
    s.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    s.cull = rs[D3DRS_CULLMODE];
    // The depth test needs both the state and a depth buffer. zWrite depends on zTest, so turning
    // ZENABLE off also stops depth writes.
    s.zTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE && !m_depthBuffer.empty();
    s.zWrite = s.zTest && rs[D3DRS_ZWRITEENABLE] != FALSE;
    s.zFunc = rs[D3DRS_ZFUNC];
    s.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    s.srcBlend = rs[D3DRS_SRCBLEND];
    s.destBlend = rs[D3DRS_DESTBLEND];
    // These switches are read afresh at each draw. Without an observer the fast paths are on, and
    // the wide spans are used wherever they are available.
    Observer* observer = CurrentObserver();
    s.fastPaths = observer == nullptr || observer->FastPaths();
    s.wideSpans = WideSpansAvailable() && (observer == nullptr || observer->WideSpans());
}

} // namespace D3D8Soft

/*
 * Implements the test hooks through a single HookState that registers itself as the device's
 * observer during static initialization. The device asks that observer for its configuration,
 * scripted results, logging, rendering switches and live-object counts. The test functions reach
 * into the concrete Device8 and Texture8 classes through dynamic_cast. For a null or foreign
 * object they return zero, null or empty values.
 */
#include "compat/d3d8/D3D8Test.h"

#include "compat/d3d8/Device8.h"
#include "compat/d3d8/Pipeline.h"
#include "compat/d3d8/Texture8.h"
#include "compat/win32/win32_ext.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <utility>

namespace {

// The hook state, installed as the device's observer before main runs (whenever this library is
// linked into a program that uses any hook).
class HookState final : public D3D8Soft::Observer {
public:
    // Returned by NextConfig; SetConfig stores only sanitised values here.
    D3D8Test::Config config;
    // For each object and call, a queue of results still to be handed out in order. The null
    // object key is shared by ScriptResults calls with no recognised device.
    std::map<std::pair<const void*, D3D8Test::Call>, std::deque<HRESULT>> scripts;
    bool logging = false;
    std::vector<D3D8Test::CallRecord> records;
    // Signed, because Counted adds negative deltas when objects are destroyed.
    int liveTextures = 0;
    int liveDevices = 0;
    bool fastPaths = true;
    bool wideSpans = true;

    const D3D8Test::Config& NextConfig() override { return config; }

    // The empty-map check keeps the common case cheap. For example, after scripting {DEVICELOST,
    // OK} for Present, the first Present gets DEVICELOST and the second gets OK. The entry is then
    // erased, and the third Present falls through to normal behaviour.
    bool TakeScripted(const void* object, D3D8Test::Call call, HRESULT* result) override
    {
        if (scripts.empty())
            return false;
        auto it = scripts.find({object, call});
        if (it == scripts.end() || it->second.empty())
            return false;
        *result = it->second.front();
        it->second.pop_front();
        if (it->second.empty())
            scripts.erase(it);
        return true;
    }

    // Drops every queue for the object, whatever the call, so a later object at the same address
    // cannot inherit them. erase returns the next iterator, which keeps the loop valid.
    void Forget(const void* object) override
    {
        for (auto it = scripts.begin(); it != scripts.end();)
            it = it->first.first == object ? scripts.erase(it) : std::next(it);
    }

    bool Logging() override { return logging; }

    // The arrays in CallArgs have fixed size; only the first argCount and valueCount entries are
    // meaningful and copied.
    void Log(D3D8Test::Call call, const D3D8Soft::CallArgs& args, HRESULT result) override
    {
        D3D8Test::CallRecord record;
        record.call = call;
        record.args.assign(args.args.begin(), args.args.begin() + static_cast<std::ptrdiff_t>(args.argCount));
        record.values.assign(args.values.begin(), args.values.begin() + static_cast<std::ptrdiff_t>(args.valueCount));
        record.result = result;
        records.push_back(std::move(record));
    }

    bool FastPaths() override { return fastPaths; }
    bool WideSpans() override { return wideSpans; }

    void Counted(D3D8Soft::ObjectKind kind, int delta) override
    {
        (kind == D3D8Soft::ObjectKind::Device ? liveDevices : liveTextures) += delta;
    }
};

// A function-local static is built on first use, so it exists before g_installed's initializer
// runs, even across translation units.
HookState& Hooks()
{
    static HookState state;
    return state;
}

// The comma expression runs InstallObserver during static initialization; the bool exists only to
// force that call.
const bool g_installed = (D3D8Soft::InstallObserver(&Hooks()), true);

D3D8Soft::Device8* AsDevice(IDirect3DDevice8* device)
{
    return dynamic_cast<D3D8Soft::Device8*>(device);
}

D3D8Soft::Texture8* AsTexture(IDirect3DBaseTexture8* texture)
{
    return dynamic_cast<D3D8Soft::Texture8*>(texture);
}

// Returns null for unlisted states, so Named falls back to the plain number.
const char* RenderStateName(std::uint64_t state)
{
    switch (state) {
    case D3DRS_ZENABLE: return "D3DRS_ZENABLE";
    case D3DRS_FILLMODE: return "D3DRS_FILLMODE";
    case D3DRS_SHADEMODE: return "D3DRS_SHADEMODE";
    case D3DRS_ZWRITEENABLE: return "D3DRS_ZWRITEENABLE";
    case D3DRS_ALPHATESTENABLE: return "D3DRS_ALPHATESTENABLE";
    case D3DRS_LASTPIXEL: return "D3DRS_LASTPIXEL";
    case D3DRS_SRCBLEND: return "D3DRS_SRCBLEND";
    case D3DRS_DESTBLEND: return "D3DRS_DESTBLEND";
    case D3DRS_CULLMODE: return "D3DRS_CULLMODE";
    case D3DRS_ZFUNC: return "D3DRS_ZFUNC";
    case D3DRS_ALPHAREF: return "D3DRS_ALPHAREF";
    case D3DRS_ALPHAFUNC: return "D3DRS_ALPHAFUNC";
    case D3DRS_DITHERENABLE: return "D3DRS_DITHERENABLE";
    case D3DRS_ALPHABLENDENABLE: return "D3DRS_ALPHABLENDENABLE";
    case D3DRS_FOGENABLE: return "D3DRS_FOGENABLE";
    case D3DRS_SPECULARENABLE: return "D3DRS_SPECULARENABLE";
    case D3DRS_STENCILENABLE: return "D3DRS_STENCILENABLE";
    case D3DRS_TEXTUREFACTOR: return "D3DRS_TEXTUREFACTOR";
    case D3DRS_CLIPPING: return "D3DRS_CLIPPING";
    case D3DRS_LIGHTING: return "D3DRS_LIGHTING";
    case D3DRS_AMBIENT: return "D3DRS_AMBIENT";
    case D3DRS_COLORVERTEX: return "D3DRS_COLORVERTEX";
    case D3DRS_LOCALVIEWER: return "D3DRS_LOCALVIEWER";
    case D3DRS_NORMALIZENORMALS: return "D3DRS_NORMALIZENORMALS";
    case D3DRS_DIFFUSEMATERIALSOURCE: return "D3DRS_DIFFUSEMATERIALSOURCE";
    case D3DRS_SPECULARMATERIALSOURCE: return "D3DRS_SPECULARMATERIALSOURCE";
    case D3DRS_AMBIENTMATERIALSOURCE: return "D3DRS_AMBIENTMATERIALSOURCE";
    case D3DRS_EMISSIVEMATERIALSOURCE: return "D3DRS_EMISSIVEMATERIALSOURCE";
    case D3DRS_COLORWRITEENABLE: return "D3DRS_COLORWRITEENABLE";
    case D3DRS_BLENDOP: return "D3DRS_BLENDOP";
    default: return nullptr;
    }
}

const char* StageStateName(std::uint64_t type)
{
    switch (type) {
    case D3DTSS_COLOROP: return "D3DTSS_COLOROP";
    case D3DTSS_COLORARG1: return "D3DTSS_COLORARG1";
    case D3DTSS_COLORARG2: return "D3DTSS_COLORARG2";
    case D3DTSS_ALPHAOP: return "D3DTSS_ALPHAOP";
    case D3DTSS_ALPHAARG1: return "D3DTSS_ALPHAARG1";
    case D3DTSS_ALPHAARG2: return "D3DTSS_ALPHAARG2";
    case D3DTSS_TEXCOORDINDEX: return "D3DTSS_TEXCOORDINDEX";
    case D3DTSS_ADDRESSU: return "D3DTSS_ADDRESSU";
    case D3DTSS_ADDRESSV: return "D3DTSS_ADDRESSV";
    case D3DTSS_MAGFILTER: return "D3DTSS_MAGFILTER";
    case D3DTSS_MINFILTER: return "D3DTSS_MINFILTER";
    case D3DTSS_MIPFILTER: return "D3DTSS_MIPFILTER";
    case D3DTSS_MAXANISOTROPY: return "D3DTSS_MAXANISOTROPY";
    case D3DTSS_TEXTURETRANSFORMFLAGS: return "D3DTSS_TEXTURETRANSFORMFLAGS";
    default: return nullptr;
    }
}

// Only D3DTS_WORLD among the world slots has a name. State 18 gives "D3DTS_TEXTURE2", while 257
// returns null and prints as a number.
const char* TransformName(std::uint64_t state)
{
    static const char* const textures[] = {"D3DTS_TEXTURE0", "D3DTS_TEXTURE1", "D3DTS_TEXTURE2", "D3DTS_TEXTURE3",
                                           "D3DTS_TEXTURE4", "D3DTS_TEXTURE5", "D3DTS_TEXTURE6", "D3DTS_TEXTURE7"};
    if (state == D3DTS_VIEW)
        return "D3DTS_VIEW";
    if (state == D3DTS_PROJECTION)
        return "D3DTS_PROJECTION";
    if (state == D3DTS_WORLD)
        return "D3DTS_WORLD";
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return textures[state - D3DTS_TEXTURE0];
    return nullptr;
}

std::string Number(std::uint64_t v)
{
    return std::to_string(v);
}

std::string Named(const char* name, std::uint64_t v)
{
    return name != nullptr ? std::string(name) : Number(v);
}

// %g drops trailing zeros, so 1.0f prints as "1" and 0.5f as "0.5".
std::string FloatText(float f)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(f));
    return buffer;
}

} // namespace

namespace D3D8Test {

void SetConfig(const Config& config)
{
    Config c = config;
    // Counts are clamped into range rather than rejected. For example, 2 simultaneous textures
    // becomes 4 and 12 becomes 8.
    c.maxSimultaneousTextures = std::clamp<DWORD>(c.maxSimultaneousTextures, 4, 8);
    c.maxTextureWidth = std::clamp<DWORD>(c.maxTextureWidth, 1, 16384);
    c.maxTextureHeight = std::clamp<DWORD>(c.maxTextureHeight, 1, 16384);
    c.maxAnisotropy = std::max<DWORD>(c.maxAnisotropy, 1);
    // Only the formats the device can store and sample.
    const Config defaults;
    std::vector<D3DFORMAT> formats;
    // Keeps a requested format only if the default Config lists it and it is not already taken,
    // preserving the caller's order. If nothing survives, the list is left empty.
    for (D3DFORMAT f : c.textureFormats)
        if (std::find(defaults.textureFormats.begin(), defaults.textureFormats.end(), f) !=
                defaults.textureFormats.end() &&
            std::find(formats.begin(), formats.end(), f) == formats.end())
            formats.push_back(f);
    c.textureFormats = formats;
    Hooks().config = c;
}

Config GetConfig()
{
    return Hooks().config;
}

void ResetConfig()
{
    Hooks().config = Config{};
}

const char* CallName(Call call)
{
    switch (call) {
    case Call::GetDeviceCaps: return "GetDeviceCaps";
    case Call::CheckDeviceFormat: return "CheckDeviceFormat";
    case Call::CreateDevice: return "CreateDevice";
    case Call::TestCooperativeLevel: return "TestCooperativeLevel";
    case Call::Reset: return "Reset";
    case Call::Present: return "Present";
    case Call::CreateTexture: return "CreateTexture";
    case Call::BeginScene: return "BeginScene";
    case Call::EndScene: return "EndScene";
    case Call::Clear: return "Clear";
    case Call::SetTransform: return "SetTransform";
    case Call::SetMaterial: return "SetMaterial";
    case Call::SetLight: return "SetLight";
    case Call::LightEnable: return "LightEnable";
    case Call::SetRenderState: return "SetRenderState";
    case Call::SetTexture: return "SetTexture";
    case Call::SetTextureStageState: return "SetTextureStageState";
    case Call::SetVertexShader: return "SetVertexShader";
    case Call::DrawIndexedPrimitiveUP: return "DrawIndexedPrimitiveUP";
    case Call::LockRect: return "LockRect";
    case Call::UnlockRect: return "UnlockRect";
    case Call::Count: break;
    }
    return "?";
}

// Args {7, 1} for SetRenderState print as "SetRenderState(D3DRS_ZENABLE, 1)". Float values follow
// in braces. A failing result appends its code, for example " -> 0x8876086C", while successes
// print none.
std::string CallRecord::ToString() const
{
    std::string text = CallName(call);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i != 0)
            text += ", ";
        if (i == 0 && call == Call::SetRenderState)
            text += Named(RenderStateName(args[i]), args[i]);
        else if (i == 1 && call == Call::SetTextureStageState)
            text += Named(StageStateName(args[i]), args[i]);
        else if (i == 0 && call == Call::SetTransform)
            text += Named(TransformName(args[i]), args[i]);
        else
            text += Number(args[i]);
    }
    if (!values.empty()) {
        text += args.empty() ? "{" : ", {";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i != 0)
                text += ' ';
            text += FloatText(values[i]);
        }
        text += '}';
    }
    text += ')';
    if (FAILED(result)) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, " -> 0x%08X", static_cast<unsigned>(result));
        text += buffer;
    }
    return text;
}

void EnableCallLog(bool enable)
{
    Hooks().logging = enable;
}

const std::vector<CallRecord>& CallLog()
{
    return Hooks().records;
}

void ClearCallLog()
{
    Hooks().records.clear();
}

// Call::Count works as "every call" here, not as a real call.
std::vector<std::string> CallLogText(Call only)
{
    std::vector<std::string> lines;
    for (const CallRecord& r : Hooks().records)
        if (only == Call::Count || r.call == only)
            lines.push_back(r.ToString());
    return lines;
}

void ScriptResults(IDirect3DDevice8* device, Call call, std::vector<HRESULT> results)
{
    // A device that is not a Device8 maps to the null key, the same as a null device.
    const void* key = device != nullptr ? static_cast<const void*>(AsDevice(device)) : nullptr;
    auto& queue = Hooks().scripts[{key, call}];
    // Appends to any queue already scripted, rather than replacing it.
    queue.insert(queue.end(), results.begin(), results.end());
}

void ClearScripts()
{
    Hooks().scripts.clear();
}

void SetDeviceState(IDirect3DDevice8* device, DeviceState state)
{
    if (auto* d = AsDevice(device))
        d->m_lossState = state;
}

DeviceState GetDeviceState(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_lossState : DeviceState::Operational;
}

Image ReadBackBuffer(IDirect3DDevice8* device)
{
    Image image;
    if (auto* d = AsDevice(device)) {
        image.width = d->m_width;
        image.height = d->m_height;
        // Finishes queued drawing first, so the copy holds every pixel drawn so far.
        d->FinishDrawing();
        image.pixels = d->m_backBuffer;
        // Alpha is forced to 0xFF in the copy only; the device's buffer keeps its own top bytes.
        for (std::uint32_t& p : image.pixels)
            p |= 0xFF000000u;
    }
    return image;
}

Image ReadPresentedFrame(IDirect3DDevice8* device)
{
    Image image;
    if (auto* d = AsDevice(device)) {
        image.width = d->m_presentedWidth;
        image.height = d->m_presentedHeight;
        image.pixels = d->m_presented;
        for (std::uint32_t& p : image.pixels)
            p |= 0xFF000000u;
    }
    return image;
}

unsigned PresentCount(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_presentCount : 0;
}

bool ShowPresentedFrameOn(IDirect3DDevice8* device, SDL_Surface* surface)
{
    D3D8Soft::Device8* d = AsDevice(device);
    // False before the first Present, when there is no frame to show.
    if (d == nullptr || d->m_presented.empty())
        return false;
    return win32compat::CopyFrameToSurface(d->m_presented.data(), static_cast<int>(d->m_presentedWidth),
                                           static_cast<int>(d->m_presentedHeight), surface);
}

std::vector<std::uint16_t> ReadDepthBuffer(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    if (d == nullptr)
        return {};
    d->FinishDrawing();
    return d->m_depthBuffer;
}

DWORD GetRenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state)
{
    auto* d = AsDevice(device);
    // Out-of-range states return 0, which cannot be told apart from a stored 0.
    if (d == nullptr || state >= static_cast<DWORD>(D3D8Soft::Device8::kRenderStates))
        return 0;
    return d->m_renderStates[state];
}

DWORD GetTextureStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type)
{
    auto* d = AsDevice(device);
    if (d == nullptr || stage >= static_cast<DWORD>(D3D8Soft::kMaxStages) ||
        type >= static_cast<DWORD>(D3D8Soft::Device8::kStageStates))
        return 0;
    return d->m_stageStates[stage][type];
}

D3DMATRIX GetTransform(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE state)
{
    auto* d = AsDevice(device);
    if (d == nullptr)
        return D3DMATRIX{};
    // The world matrix is kept apart from the indexed table, so it is checked before the bounds
    // test. Any other slot beyond the table yields a zero matrix.
    if (state == D3DTS_WORLD)
        return d->m_world;
    if (state < static_cast<DWORD>(D3D8Soft::Device8::kTransforms))
        return d->m_transforms[state];
    return D3DMATRIX{};
}

IDirect3DBaseTexture8* GetTexture(IDirect3DDevice8* device, DWORD stage)
{
    auto* d = AsDevice(device);
    if (d == nullptr || stage >= static_cast<DWORD>(D3D8Soft::kMaxStages))
        return nullptr;
    return d->m_textures[stage];
}

D3DPRESENT_PARAMETERS GetPresentParameters(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_parameters : D3DPRESENT_PARAMETERS{};
}

HWND GetFocusWindow(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_focusWindow : nullptr;
}

DWORD GetBehaviorFlags(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_behaviorFlags : 0;
}

ULONG GetRefCount(IDirect3DBaseTexture8* texture)
{
    auto* t = AsTexture(texture);
    return t != nullptr ? t->RefCount() : 0;
}

ULONG GetRefCount(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_refs : 0;
}

unsigned LiveTextureCount()
{
    return static_cast<unsigned>(Hooks().liveTextures);
}

unsigned LiveDeviceCount()
{
    return static_cast<unsigned>(Hooks().liveDevices);
}

void SetFastPaths(bool enabled)
{
    Hooks().fastPaths = enabled;
}

void SetWideSpans(bool enabled)
{
    Hooks().wideSpans = enabled;
}

bool WideSpansAvailable()
{
    return D3D8Soft::WideSpansAvailable();
}

void SetRenderWorkers(IDirect3DDevice8* device, int workers)
{
    if (auto* d = AsDevice(device))
        d->SetRenderWorkers(workers);
}

int GetRenderWorkers(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr ? d->m_bands.Workers() : 0;
}

bool RecordsFrames(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr && d->m_bands.Recording();
}

bool DrawsInBands(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    return d != nullptr && d->m_bands.Splitting();
}

int RowsDrawnByLastPresent(IDirect3DDevice8* device)
{
    auto* d = AsDevice(device);
    // -1 marks a null or foreign device, since 0 is a valid row count.
    return d != nullptr ? d->m_bands.RowsDrawn() : -1;
}

void SetPaceClock(IDirect3DDevice8* device, D3D8Soft::PaceClock* clock)
{
    if (auto* d = AsDevice(device))
        d->m_pacer.SetClock(clock);
}

D3DFORMAT GetTextureFormat(IDirect3DBaseTexture8* texture)
{
    auto* t = AsTexture(texture);
    return t != nullptr ? t->Format() : D3DFMT_UNKNOWN;
}

void GetLevelSize(IDirect3DBaseTexture8* texture, UINT level, UINT* width, UINT* height)
{
    auto* t = AsTexture(texture);
    // Both outputs are optional. They become 0 when the texture is foreign or the level is not
    // below the level count.
    const bool ok = t != nullptr && level < t->LevelCountValue();
    if (width != nullptr)
        *width = ok ? t->LevelWidth(level) : 0;
    if (height != nullptr)
        *height = ok ? t->LevelHeight(level) : 0;
}

} // namespace D3D8Test
